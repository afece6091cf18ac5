/*
 * Declares the editor's picture catalogue as a flat set of public Drawable pointers, one per
 * picture. Many come in pairs for a control's rest and pressed or off and on states. Only Artwork,
 * a friend, can construct it, and copying is disabled. Look-and-feel code therefore reaches the
 * pictures through images() and reads members by name without owning them. Any pointer may be null
 * when its data did not decode.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace zarvel
{

/**
    Every icon, glyph and background shape of the editor, parsed once from the image data compiled
    into the program and shared by every editor of the process. Message thread only.
*/
class Images
{
public:
    /** The catalogue, from Artwork (built once, or waited for while another thread builds it). */
    static const Images& images();

    // Pairs named Normal and Down, or On and Off, are alternatives for one control. Drawing code
    // picks one per paint from the button state, as LockButtonLAF and ModeButtonLAF do, then calls
    // get().
    std::unique_ptr<juce::Drawable> diceNormal;
    std::unique_ptr<juce::Drawable> diceDown;
    std::unique_ptr<juce::Drawable> infinityOn;
    std::unique_ptr<juce::Drawable> infinityOff;
    std::unique_ptr<juce::Drawable> lockDiceOn;
    std::unique_ptr<juce::Drawable> lockDiceOff;
    std::unique_ptr<juce::Drawable> logo;
    std::unique_ptr<juce::Drawable> headerBadge;
    std::unique_ptr<juce::Drawable> eraseNormal;
    std::unique_ptr<juce::Drawable> eraseDown;
    std::unique_ptr<juce::Drawable> comboArrowActive;
    std::unique_ptr<juce::Drawable> comboArrow;
    std::unique_ptr<juce::Drawable> sliderBoxArrow;
    std::unique_ptr<juce::Drawable> decrementNormal;
    std::unique_ptr<juce::Drawable> decrementDown;
    std::unique_ptr<juce::Drawable> incrementNormal;
    std::unique_ptr<juce::Drawable> incrementDown;
    std::unique_ptr<juce::Drawable> presetsNormal;
    std::unique_ptr<juce::Drawable> presetsDown;
    std::unique_ptr<juce::Drawable> settingsNormal;
    std::unique_ptr<juce::Drawable> settingsDown;
    std::unique_ptr<juce::Drawable> closeNormal;
    std::unique_ptr<juce::Drawable> closeDown;
    std::unique_ptr<juce::Drawable> collapseDown;
    std::unique_ptr<juce::Drawable> collapseNormal;
    std::unique_ptr<juce::Drawable> rootNoteOn;
    std::unique_ptr<juce::Drawable> rootNoteOff;
    std::unique_ptr<juce::Drawable> rangeIncrementNormal;
    std::unique_ptr<juce::Drawable> rangeDecrementNormal;
    std::unique_ptr<juce::Drawable> rangeIncrementDown;
    std::unique_ptr<juce::Drawable> rangeDecrementDown;
    std::unique_ptr<juce::Drawable> notesIcon;
    std::unique_ptr<juce::Drawable> fitToScaleNormal;
    std::unique_ptr<juce::Drawable> fitToScaleDown;
    // fitToScaleOver is the only member for a third, hover state.
    std::unique_ptr<juce::Drawable> fitToScaleOver;
    std::unique_ptr<juce::Drawable> lockNotesOn;
    // lockOff is shared: LockButtonLAF draws it for both "Notes" and "Steps" when unlit, while
    // lockNotesOn and lockStepsOn are their lit icons.
    std::unique_ptr<juce::Drawable> lockOff;
    std::unique_ptr<juce::Drawable> lockStepsOn;
    std::unique_ptr<juce::Drawable> resetNormal;
    std::unique_ptr<juce::Drawable> resetDown;
    std::unique_ptr<juce::Drawable> chevronLeft;
    std::unique_ptr<juce::Drawable> chevronRight;
    std::unique_ptr<juce::Drawable> chevronDown;
    std::unique_ptr<juce::Drawable> arrowUp;
    std::unique_ptr<juce::Drawable> trashNormal;
    std::unique_ptr<juce::Drawable> trashDown;
    std::unique_ptr<juce::Drawable> presetRowMarker;
    std::unique_ptr<juce::Drawable> fastPresetsToggleOn;
    std::unique_ptr<juce::Drawable> fastPresetsToggleOff;
    std::unique_ptr<juce::Drawable> modePitchOn;
    std::unique_ptr<juce::Drawable> modePitchOff;
    std::unique_ptr<juce::Drawable> modeDurationOn;
    std::unique_ptr<juce::Drawable> modeDurationOff;
    std::unique_ptr<juce::Drawable> modeVelocityOn;
    std::unique_ptr<juce::Drawable> modeVelocityOff;
    std::unique_ptr<juce::Drawable> midiExportDown;
    std::unique_ptr<juce::Drawable> midiExportNormal;
    std::unique_ptr<juce::Drawable> motionForwardNormal;
    std::unique_ptr<juce::Drawable> motionForwardOn;
    std::unique_ptr<juce::Drawable> motionBackwardsNormal;
    std::unique_ptr<juce::Drawable> motionBackwardsOn;
    std::unique_ptr<juce::Drawable> motionPingPongNormal;
    std::unique_ptr<juce::Drawable> motionPingPongOn;
    std::unique_ptr<juce::Drawable> modeDensityOff;
    std::unique_ptr<juce::Drawable> modeDensityOn;
    std::unique_ptr<juce::Drawable> sliderBoxIcon;
    // ModeButtonLAF draws modeGlow around a lit mode icon at 90 % opacity.
    std::unique_ptr<juce::Drawable> modeGlow;
    std::unique_ptr<juce::Drawable> greenGlow;
    std::unique_ptr<juce::Drawable> panelShape;
    std::unique_ptr<juce::Drawable> midiKeyboardModeNormal;
    std::unique_ptr<juce::Drawable> midiKeyboardModeOn;
    std::unique_ptr<juce::Drawable> exportNormal;
    std::unique_ptr<juce::Drawable> exportDown;
    std::unique_ptr<juce::Drawable> removeMapping;

private:
    // Friendship lets Artwork call the private constructor, so no other code can build a
    // catalogue.
    friend class Artwork;
    Images();
    // Callers share one catalogue by reference, and its members are unique_ptrs, so copies are
    // ruled out.
    JUCE_DECLARE_NON_COPYABLE (Images)
};

} // namespace zarvel
