#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace zarvel
{

/**
    The tooltips of a window, shown by JUCE's tooltip window only while the pointer is over the
    window. JUCE's tooltip window asks the X server where the pointer is on a 123 ms timer and
    makes the desktop poll it every 100 ms as well, wherever the pointer is: here both run only
    between the pointer entering the window and leaving it. Message thread only.
*/
class HoverTooltips : private juce::MouseListener
{
public:
    HoverTooltips (juce::Component& window, int delayMs);
    ~HoverTooltips() override;

    /** Whether the tooltip window exists (and polls). */
    bool isWatching() const noexcept { return tooltipWindow != nullptr; }

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    juce::Component& window;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::shared_ptr<HoverTooltips*> self;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};

} // namespace zarvel
