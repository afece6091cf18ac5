#pragma once

#include <juce_events/juce_events.h>
#include <atomic>

namespace zt
{
    /** Delivers every message posted so far: posts a marker and runs the loop until it arrives. */
    inline void drainMessages()
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });

        for (int i = 0; i < 10000 && ! *done; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}
