#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    Whether nothing between a component and its top-level parent hides it: each of them is visible
    and, once it has a size, lies at least partly inside its parent. The top-level component itself
    is not asked (a host shows it when it likes). An animation that cannot be seen need not run.
*/
inline bool isInSight (const juce::Component& c)
{
    for (auto* p = &c; p->getParentComponent() != nullptr; p = p->getParentComponent())
    {
        if (! p->isVisible())
            return false;

        if (const auto bounds = p->getBoundsInParent(); ! bounds.isEmpty() && ! p->getParentComponent()->getLocalBounds().intersects (bounds))
            return false;
    }

    return true;
}

} // namespace zarvel
