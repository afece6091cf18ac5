#include "HoverTooltips.h"

namespace zarvel
{

HoverTooltips::HoverTooltips (juce::Component& w, int delay)
    : window (w),
      delayMs (delay),
      self (std::make_shared<HoverTooltips*> (this))
{
    window.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    *self = nullptr;
    window.removeMouseListener (this);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent&)
{
    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (&window, delayMs);
}

void HoverTooltips::mouseExit (const juce::MouseEvent&)
{
    // Later: from one child to the next the pointer leaves before it enters, and the pointer may
    // be leaving the tooltip itself.
    juce::MessageManager::callAsync ([weak = std::weak_ptr<HoverTooltips*> (self)] {
        if (auto alive = weak.lock(); alive != nullptr && *alive != nullptr)
            if (auto& t = **alive; ! t.window.isMouseOver (true))
                t.tooltipWindow.reset();
    });
}

} // namespace zarvel
