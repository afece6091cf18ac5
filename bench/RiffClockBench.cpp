/*
 * Times how long four riffs sharing one playhead take to write their MIDI for a host block. Each
 * iteration sets the playhead's time, clears and refills every riff's buffer, then advances time
 * by the block size, so the riffs run through successive blocks as in playback.
 */
#include "Riff.h"
#include <benchmark/benchmark.h>

using namespace zarvel;

// One host block of four busy riffs: what the audio callback spends on the clock.
static void RiffClockFourRiffsPerBlock (benchmark::State& state)
{
    Playhead playhead;
    playhead.setSamplesPerBar (88200.0);
    playhead.isPlaying = true;

    std::vector<std::unique_ptr<Riff>> riffs;
    juce::MidiBuffer midi[4];

    for (u8 r = 0; r < 4; ++r)
    {
        riffs.push_back (std::make_unique<Riff> (playhead, r));
        riffs.back()->setPitchForAllSteps ((u8) (48 + 12 * r));
        riffs.back()->setQuantization ((NoteLength) (5 + 2 * r));
        riffs.back()->setShuffle (25.0 * r);

        for (int i = 0; i < 64; i += 3)
            riffs.back()->setDensityForOneStep ((u8) i, (u8) (1 + i % 8));

        // Reserving room up front keeps buffer growth out of the timed loop.
        midi[r].ensureSize (4096);
    }

    const int blockSize = (int) state.range (0);
    i64 t = 0;

    for (auto _ : state)
    {
        playhead.timeInSamples = t;

        for (size_t r = 0; r < 4; ++r)
        {
            midi[r].clear();
            riffs[r]->getNextAudioBlock (juce::AudioSourceChannelInfo (nullptr, 0, blockSize), midi[r]);
            benchmark::DoNotOptimize (midi[r].getNumEvents());
        }

        t += blockSize;
    }

    // Counting samples makes the reported rate samples per second, so the 64 and 512 block sizes
    // compare directly.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (RiffClockFourRiffsPerBlock)->Arg (64)->Arg (512);

BENCHMARK_MAIN();
