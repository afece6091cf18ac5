#pragma once

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zt
{
/** Runs the tests with HOME, XDG_CONFIG_HOME and TMPDIR in a new temporary folder of this
    process alone: the plug-in writes its presets and scales files under the user's folders, and
    the tests never touch the real ones, nor those of the test processes CTest runs at the same
    time. */
inline int runAllTestsInTemporaryHome (int argc, char** argv, const juce::String& prefix)
{
    // mkdtemp makes a folder no other process has, even one started in the same millisecond.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 1;
    }

    const juce::File home (pattern);
    const auto setFolder = [] (const char* name, const juce::File& folder) {
        folder.createDirectory();
        setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    };
    setFolder ("HOME", home);
    setFolder ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    setFolder ("TMPDIR", home.getChildFile ("tmp"));

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
} // namespace zt
