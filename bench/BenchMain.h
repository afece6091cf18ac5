#pragma once

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <cstdlib>

namespace zb
{
/** Runs the program's benchmarks with JUCE's message manager, in a fresh data folder that is
    removed afterwards: a run never reads or writes the user's own presets and scales. */
inline int runInFreshHome (int argc, char** argv, const char* folderPrefix)
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (folderPrefix + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();

        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return result;
}
} // namespace zb
