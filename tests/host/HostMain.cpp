#include <juce_events/juce_events.h>
#include <gtest/gtest.h>
#include <cstdlib>

int main (int argc, char** argv)
{
    // The plug-ins write their presets and scales files under the user's folders: point those at
    // a folder of our own, so the tests never touch the real ones.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("zarvel-host-tests-" + juce::String (juce::Time::currentTimeMillis())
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
