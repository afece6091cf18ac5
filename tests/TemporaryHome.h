#pragma once

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>
#include <cstdlib>

namespace zt
{
    /** Runs every test with HOME and XDG_CONFIG_HOME in a new temporary folder: the plug-in writes
        its presets and scales files under the user's folders, and the tests never touch the real
        ones. */
    inline int runAllTestsInTemporaryHome (int argc, char** argv, const juce::String& prefix)
    {
        auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile (prefix + "-" + juce::String (juce::Time::currentTimeMillis())
                                       + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

        int result = 0;
        {
            juce::ScopedJuceInitialiser_GUI juce;
            ::testing::InitGoogleTest (&argc, argv);
            result = RUN_ALL_TESTS();
        }

        home.deleteRecursively();
        return result;
    }
}
