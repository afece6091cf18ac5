#include "VLProcessor.h"
#include "VLStorage.h"
#include "RiffSupport.h"
#include "TestPlayHead.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

// The plug-in's own costs: the audio callback with four busy riffs, building an instance against a
// full user folder, and a host's state save plus load.
namespace
{
    constexpr double sampleRate = 48000.0;

    void makeAllBusy (VLProcessor& processor)
    {
        for (int r = 0; r < 4; ++r)
            zt::makeBusy (*processor.manager.sequencers[(size_t) r], r, VLMotion::pingPong);
    }

    void drainMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** A user data folder with 500 presets (16 of them on fast-preset slots) and 50 user scales. */
    void fillUserFolder()
    {
        const auto folder = VLStorage::storage();
        folder.createDirectory();

        juce::XmlElement presets ("KestravaZarvel_Presets");

        for (int s = 0; s < 16; ++s)
            presets.setAttribute ("f-" + juce::String (s), "Preset " + juce::String (s * 31 + 1).paddedLeft ('0', 3));

        {
            VLProcessor source;
            makeAllBusy (source);

            for (int p = 1; p <= 500; ++p)
            {
                auto* preset = presets.createNewChildElement ("Preset");
                preset->setAttribute ("name", "Preset " + juce::String (p).paddedLeft ('0', 3));
                source.manager.saveStateToXml (preset, true);
            }

            drainMessages();
        }

        juce::XmlElement scales ("KestravaZarvel_Scales");

        for (int i = 0; i < 50; ++i)
        {
            auto* scale = scales.createNewChildElement ("Scale");
            scale->setAttribute ("id", 58 + i);
            scale->setAttribute ("name", "Scale " + juce::String (i));

            for (int c = 0; c < 12; c += 1 + i % 3)
                scale->createNewChildElement ("I")->addTextElement (juce::String (c));
        }

        VLStorage::writeXml (presets, folder.getChildFile ("presets.xml"));
        VLStorage::writeXml (scales, folder.getChildFile ("scales.xml"));
    }
}

static void ProcessBlockFourBusyRiffs (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);

    VLProcessor processor;
    zt::TestPlayHead host;
    processor.setPlayHead (&host);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    makeAllBusy (processor);
    drainMessages();

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);
    i64 events = 0;

    for (auto _ : state)
    {
        midi.clear();
        processor.processBlock (audio, midi);
        events += midi.getNumEvents();
        host.time += blockSize;
    }

    // Audio seconds rendered per second of work: the factor faster than real time.
    state.counters["xRealtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                      benchmark::Counter::kIsRate);
    state.counters["eventsPerBlock"] = (double) events / (double) state.iterations();

    processor.setPlayHead (nullptr);
    drainMessages();
}

BENCHMARK (ProcessBlockFourBusyRiffs)->Arg (32)->Arg (512);

static void ConstructWith500PresetsAnd50Scales (benchmark::State& state)
{
    fillUserFolder();

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<VLProcessor>();
        state.SetIterationTime (secondsSince (start));

        benchmark::DoNotOptimize (processor->manager.getNumPresets());
        processor.reset();
        drainMessages();
    }
}

BENCHMARK (ConstructWith500PresetsAnd50Scales)->UseManualTime()->Unit (benchmark::kMillisecond);

static void StateSaveAndLoad (benchmark::State& state)
{
    VLProcessor processor;
    makeAllBusy (processor);
    drainMessages();

    // A state load looks up the loaded preset: let the presets file finish loading first.
    benchmark::DoNotOptimize (processor.manager.getNumPresets());

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        state.SetIterationTime (secondsSince (start));
        state.counters["bytes"] = (double) blob.getSize();
        drainMessages();
    }
}

BENCHMARK (StateSaveAndLoad)->UseManualTime()->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // Never the user's own presets: a fresh data folder for this run.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("zarvel-bench-" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return 0;
}
