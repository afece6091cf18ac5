#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvel
{

/**
    Where the editor puts its children at one window size: a pure function of the size, so every
    size can be checked without a window. The extra panels have a place where they stand when open
    and places where they wait when closed.
*/
struct EditorLayout
{
    static EditorLayout forSize (int width, int height);

    int width = 0, height = 0;

    juce::Rectangle<int> mask, topMask, header, controlPanel, pages, bottom;

    /** Where the settings and presets panels stand when open. */
    juce::Rectangle<int> sidePanel;

    /** Where the tempo and user-scale panels stand when open. */
    juce::Rectangle<int> smallPanel;

    /** Where the information panel stands when open. */
    juce::Rectangle<int> infoPanel;

    juce::Rectangle<int> fastPresetsToggle;

    /** Where the fast-preset bar stands when shown. */
    juce::Rectangle<int> fastPresets;

    /** The card behind the riff page, joined to the control panel's tabs. */
    juce::Rectangle<int> card;

    /** The waiting places: just outside the right edge, behind the header, above the top edge,
        below the bottom edge. */
    juce::Rectangle<int> sidePanelHidden() const { return sidePanel.withX (width); }
    juce::Rectangle<int> smallPanelBehindHeader() const { return smallPanel.withY (header.getBottom() - smallPanel.getHeight()); }
    juce::Rectangle<int> smallPanelAbove() const { return smallPanel.withY (-smallPanel.getHeight()); }
    juce::Rectangle<int> infoPanelHidden() const { return infoPanel.withY (-infoPanel.getHeight()); }
    juce::Rectangle<int> fastPresetsHidden() const { return fastPresets.withY (height); }
};

} // namespace zarvel
