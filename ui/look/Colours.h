/*
 * Names the editor's colours as inline constants, each fully opaque, so every translation unit
 * including them shares one definition of each.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvel
{

/** The editor's palette: every panel and look takes its colours from here. */
namespace Colours
{
    // Also used to cover the bevel pill, as the widget background of the default look's scheme,
    // and behind document window title bars.
    inline const juce::Colour editorBackground { 0xFF29303A };
    // Same value as headerSeparator; the two names can change apart.
    inline const juce::Colour panelBackground { 0xFF1A1D24 };
    inline const juce::Colour popupBackground { 0xFF242A33 };
    // Same value as controlBackground.
    inline const juce::Colour notes { 0xFF1D242C };
    inline const juce::Colour notesPaused { 0xFF7D8289 };
    inline const juce::Colour greenActive { 0xFF00FFBE };
    // Same value as transportPlay.
    inline const juce::Colour gradientLeft { 0xFF0068FF };
    inline const juce::Colour gradientRight { 0xFF50D2A0 };
    // Same value as activePresetButton.
    inline const juce::Colour blueButtonsAndSliders { 0xFF0247FE };
    inline const juce::Colour controlBackground { 0xFF1D242C };
    inline const juce::Colour controlInactive { 0xFF4C4F58 };
    // Same value as whiteText.
    inline const juce::Colour controlWhite { 0xFFEEEEEE };
    inline const juce::Colour controlDown { 0xFF262B35 };
    inline const juce::Colour panelControl { 0xFF16181E };
    inline const juce::Colour whiteText { 0xFFEEEEEE };
    inline const juce::Colour greyText { 0xFF545D67 };
    inline const juce::Colour blueText { 0xFF1792D9 };
    // Same value as fastPresetsInactive.
    inline const juce::Colour sliderInactive { 0xFF808B97 };
    inline const juce::Colour headerSeparator { 0xFF1A1D24 };
    inline const juce::Colour transportPlay { 0xFF0068FF };
    inline const juce::Colour transportStop { 0xFFFF5A50 };
    inline const juce::Colour availablePresetButton { 0xFF353D48 };
    inline const juce::Colour activePresetButton { 0xFF0247FE };
    inline const juce::Colour fastPresetsBlinking { 0xFF1876FF };
    inline const juce::Colour fastPresetsInactive { 0xFF808B97 };
    inline const juce::Colour keyInactive { 0xFF606472 };
    inline const juce::Colour savePresetButton { 0xFF333C48 };
} // namespace Colours

} // namespace zarvel
