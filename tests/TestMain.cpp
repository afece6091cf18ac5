/*
 * Runs every test with HOME and XDG_CONFIG_HOME pointing into a new temporary folder, named from
 * the current time and a random number. The folder is deleted after the run.
 */
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstdlib>

int main (int argc, char** argv)
{
    // Tests never touch the real user data folder.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("zarvel-tests-" + juce::String (juce::Time::currentTimeMillis()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // The initialiser's scope closes before the folder is deleted, so JUCE has shut down
        // first.
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
