#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/** The pitch window's scroll bar: a thin dark track and a thin white thumb, no buttons. */
class PitchScrollBarLAF : public juce::LookAndFeel_V4
{
public:
    bool areScrollbarButtonsVisible() override { return false; }
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool) override {}
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
};

} // namespace zarvel
