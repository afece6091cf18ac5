#pragma once

#include "Notifier.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <cstdlib>

namespace zt
{
using namespace zarvel;

/** Delivers every notification flagged and every message posted so far: posts a marker and
        runs the loop until it arrives, and collects the flagged ones before and after. */
inline void drainMessages()
{
    Notifications::deliverFlagged();

    auto done = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });

    for (int i = 0; i < 10000 && ! *done; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

    Notifications::deliverFlagged();
}
}

namespace zt
{
/** Points the user data folder at a fresh, empty temporary folder for as long as it lives, so
        presets and scales files never leak from one test into another. */
struct ScopedUserFolder
{
    ScopedUserFolder()
        : previous (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})),
          root (juce::File::createTempFile ("zarvel-user"))
    {
        root.createDirectory();
        setenv ("XDG_CONFIG_HOME", root.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolder()
    {
        setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
        root.deleteRecursively();
    }

    /** The folder that holds "presets.xml" and "scales.xml". */
    juce::File folder() const { return root.getChildFile ("Kestrava").getChildFile ("Zarvel"); }

    juce::String previous;
    juce::File root;
};
}
