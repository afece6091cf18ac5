/*
 * Builds the shared picture catalogue. The constructor decodes each member from the compiled-in
 * binary data through one helper, which lets JUCE choose the decoder from the bytes, so SVG and
 * PNG entries take the same path. Images::images only forwards to Artwork, the friend that may run
 * the private constructor, so decoding happens when Artwork does it.
 */
#include "Images.h"
#include "Artwork.h"
#include "ZarvelBinaryData.h"

namespace zarvel
{

namespace
{
    // Yields whatever juce::Drawable::createFromImageData makes of the bytes, which is null when
    // they cannot be decoded. The look classes test each pointer before drawing it.
    std::unique_ptr<juce::Drawable> parse (const char* data, int size)
    {
        // The int size from the binary data is widened to the size_t the JUCE call takes.
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }
} // namespace

// No instance is kept here; the object lives in Artwork and every caller gets a reference to it.
const Images& Images::images() { return Artwork::images(); }

// Each member from the compiled-in file of its own name, in the order of declaration.
#define IMAGE(name, kind) parse (BinaryData::name##_##kind, BinaryData::name##_##kind##Size)

// IMAGE (diceNormal, svg) expands to parse (BinaryData::diceNormal_svg,
// BinaryData::diceNormal_svgSize). Only modeGlow and greenGlow come from PNG data; all others are
// SVG. Adding a picture takes the file compiled into BinaryData under that name, a member in the
// header and a line here.
Images::Images()
    : diceNormal (IMAGE (diceNormal, svg)),
      diceDown (IMAGE (diceDown, svg)),
      infinityOn (IMAGE (infinityOn, svg)),
      infinityOff (IMAGE (infinityOff, svg)),
      lockDiceOn (IMAGE (lockDiceOn, svg)),
      lockDiceOff (IMAGE (lockDiceOff, svg)),
      logo (IMAGE (logo, svg)),
      headerBadge (IMAGE (headerBadge, svg)),
      eraseNormal (IMAGE (eraseNormal, svg)),
      eraseDown (IMAGE (eraseDown, svg)),
      comboArrowActive (IMAGE (comboArrowActive, svg)),
      comboArrow (IMAGE (comboArrow, svg)),
      sliderBoxArrow (IMAGE (sliderBoxArrow, svg)),
      decrementNormal (IMAGE (decrementNormal, svg)),
      decrementDown (IMAGE (decrementDown, svg)),
      incrementNormal (IMAGE (incrementNormal, svg)),
      incrementDown (IMAGE (incrementDown, svg)),
      presetsNormal (IMAGE (presetsNormal, svg)),
      presetsDown (IMAGE (presetsDown, svg)),
      settingsNormal (IMAGE (settingsNormal, svg)),
      settingsDown (IMAGE (settingsDown, svg)),
      closeNormal (IMAGE (closeNormal, svg)),
      closeDown (IMAGE (closeDown, svg)),
      collapseDown (IMAGE (collapseDown, svg)),
      collapseNormal (IMAGE (collapseNormal, svg)),
      rootNoteOn (IMAGE (rootNoteOn, svg)),
      rootNoteOff (IMAGE (rootNoteOff, svg)),
      rangeIncrementNormal (IMAGE (rangeIncrementNormal, svg)),
      rangeDecrementNormal (IMAGE (rangeDecrementNormal, svg)),
      rangeIncrementDown (IMAGE (rangeIncrementDown, svg)),
      rangeDecrementDown (IMAGE (rangeDecrementDown, svg)),
      notesIcon (IMAGE (notesIcon, svg)),
      fitToScaleNormal (IMAGE (fitToScaleNormal, svg)),
      fitToScaleDown (IMAGE (fitToScaleDown, svg)),
      fitToScaleOver (IMAGE (fitToScaleOver, svg)),
      lockNotesOn (IMAGE (lockNotesOn, svg)),
      lockOff (IMAGE (lockOff, svg)),
      lockStepsOn (IMAGE (lockStepsOn, svg)),
      resetNormal (IMAGE (resetNormal, svg)),
      resetDown (IMAGE (resetDown, svg)),
      chevronLeft (IMAGE (chevronLeft, svg)),
      chevronRight (IMAGE (chevronRight, svg)),
      chevronDown (IMAGE (chevronDown, svg)),
      arrowUp (IMAGE (arrowUp, svg)),
      trashNormal (IMAGE (trashNormal, svg)),
      trashDown (IMAGE (trashDown, svg)),
      presetRowMarker (IMAGE (presetRowMarker, svg)),
      fastPresetsToggleOn (IMAGE (fastPresetsToggleOn, svg)),
      fastPresetsToggleOff (IMAGE (fastPresetsToggleOff, svg)),
      modePitchOn (IMAGE (modePitchOn, svg)),
      modePitchOff (IMAGE (modePitchOff, svg)),
      modeDurationOn (IMAGE (modeDurationOn, svg)),
      modeDurationOff (IMAGE (modeDurationOff, svg)),
      modeVelocityOn (IMAGE (modeVelocityOn, svg)),
      modeVelocityOff (IMAGE (modeVelocityOff, svg)),
      midiExportDown (IMAGE (midiExportDown, svg)),
      midiExportNormal (IMAGE (midiExportNormal, svg)),
      motionForwardNormal (IMAGE (motionForwardNormal, svg)),
      motionForwardOn (IMAGE (motionForwardOn, svg)),
      motionBackwardsNormal (IMAGE (motionBackwardsNormal, svg)),
      motionBackwardsOn (IMAGE (motionBackwardsOn, svg)),
      motionPingPongNormal (IMAGE (motionPingPongNormal, svg)),
      motionPingPongOn (IMAGE (motionPingPongOn, svg)),
      modeDensityOff (IMAGE (modeDensityOff, svg)),
      modeDensityOn (IMAGE (modeDensityOn, svg)),
      sliderBoxIcon (IMAGE (sliderBoxIcon, svg)),
      modeGlow (IMAGE (modeGlow, png)),
      greenGlow (IMAGE (greenGlow, png)),
      panelShape (IMAGE (panelShape, svg)),
      midiKeyboardModeNormal (IMAGE (midiKeyboardModeNormal, svg)),
      midiKeyboardModeOn (IMAGE (midiKeyboardModeOn, svg)),
      exportNormal (IMAGE (exportNormal, svg)),
      exportDown (IMAGE (exportDown, svg)),
      removeMapping (IMAGE (removeMapping, svg))
{
}

#undef IMAGE

} // namespace zarvel
