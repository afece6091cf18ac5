#include "BenchMain.h"
#include "Processor.h"
#include "UserScales.h"
#include "FakeMidiDevices.h"
#include "RiffSupport.h"
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace zarvel;

// How long each message-thread operation holds a lock the audio thread also takes: the callback
// lock, a riff's lock, a dice's lock, the MIDI output lock. The audio thread can wait that long.
//
// The bench links with --wrap for pthread_mutex_lock and pthread_mutex_unlock, so every juce
// CriticalSection of the linked plug-in code passes through the two wrappers below. They time the
// holds of the watched locks on the measuring thread, from the moment the lock is got (its wait
// is not counted) to its last release; production code is built as it ships. The counters are in
// microseconds; "riff" and "dice" stand for any riff's and any dice's lock.
namespace
{
enum LockKind
{
    callbackLock,
    riffLock,
    diceLock,
    outputLock,
    numLockKinds
};
constexpr const char* kindNames[numLockKinds] { "callback", "riff", "dice", "output" };

using Clock = std::chrono::steady_clock;

struct Watched
{
    const void* mutex = nullptr;
    LockKind kind = callbackLock;
    int depth = 0;
    Clock::time_point start;
};

std::array<Watched, 16> watched;
int numWatched = 0;
std::array<double, numLockKinds> longestHoldUs {}; // of the operation being measured
thread_local bool measuring = false;

Watched* find (const void* mutex) noexcept
{
    for (int i = 0; i < numWatched; ++i)
        if (watched[(size_t) i].mutex == mutex)
            return &watched[(size_t) i];

    return nullptr;
}

void watch (const juce::CriticalSection& lock, LockKind kind)
{
    // A CriticalSection is its pthread mutex.
    watched[(size_t) numWatched++] = { &lock, kind, 0, {} };
}
}

extern "C"
{
    int __real_pthread_mutex_lock (pthread_mutex_t*);
    int __real_pthread_mutex_unlock (pthread_mutex_t*);

    int __wrap_pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        const int result = __real_pthread_mutex_lock (mutex);

        if (measuring && result == 0)
            if (auto* w = find (mutex); w != nullptr && w->depth++ == 0)
                w->start = Clock::now();

        return result;
    }

    int __wrap_pthread_mutex_unlock (pthread_mutex_t* mutex)
    {
        if (measuring)
        {
            if (auto* w = find (mutex); w != nullptr && w->depth > 0 && --w->depth == 0)
            {
                const double us = std::chrono::duration<double, std::micro> (Clock::now() - w->start).count();
                longestHoldUs[(size_t) w->kind] = std::max (longestHoldUs[(size_t) w->kind], us);
            }
        }

        return __real_pthread_mutex_unlock (mutex);
    }
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

void drainMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** One plug-in instance over quiet devices, with four busy riffs, every output connected and
        every lock the audio thread takes watched. */
struct Instance
{
    Instance()
        : processor (std::make_unique<zt::QuietMidiDevices>())
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        numWatched = 0;
        watch (processor.getCallbackLock(), callbackLock);
        watch (manager().midiManager.outputLock, outputLock);

        for (auto& riff : manager().sequencers)
        {
            watch (riff->getLock(), riffLock);
            watch (riff->getDice().getLock(), diceLock);
        }

        for (int r = 0; r < 4; ++r)
        {
            zt::varyEverything (riff (r), r, 0);
            manager().midiManager.setOutputConnectionDevice ((u8) r, (u8) (r + 1));
        }

        // A state load looks up the loaded preset: let the presets file finish loading first.
        manager().presets->waitUntilLoaded();
        settle();
    }

    ~Instance()
    {
        settle();
        numWatched = 0;
    }

    Manager& manager() { return processor.manager; }
    Riff& riff (int r) { return *manager().sequencers[(size_t) r]; }

    void varyAll (int variant)
    {
        for (int r = 0; r < 4; ++r)
            zt::varyEverything (riff (r), r, variant + r);
    }

    /** What the audio thread and the message loop would do between two operations. */
    void settle()
    {
        juce::MidiBuffer midi;
        manager().midiManager.takePendingHostMidi (midi);
        drainMessages();
    }

    Processor processor;
};

long involuntarySwitches()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

/** The longest hold of each kind of lock in each run of an operation. A hold stretched by the
        scheduler taking the core away says nothing about the code, and a busy machine does that
        often: runs preempted while they ran are counted apart, and their holds are left out
        unless every run was preempted. The report gives the median, the 99th percentile and the
        longest of the runs' holds, for each kind of lock the operation takes.

        The 99th percentile stands for the code's longest hold; the longest run, for the machine. An
        interrupt or a hypervisor taking the virtual core is no involuntary switch of the thread
        and stretches a hold of 10 us to 50 or 300 in a run or two of 300, at any run and in every
        operation, so the longest moves by ten times between two runs of the same build while the
        median and the 99th percentile stay. */
struct Holds
{
    std::array<std::vector<double>, numLockKinds> quiet, preempted;

    template <typename Operation>
    double measure (Operation&& operation)
    {
        longestHoldUs = {};
        const auto switches = involuntarySwitches();
        const auto start = Clock::now();
        measuring = true;
        operation();
        measuring = false;
        const double seconds = std::chrono::duration<double> (Clock::now() - start).count();
        auto& into = involuntarySwitches() == switches ? quiet : preempted;

        for (size_t k = 0; k < numLockKinds; ++k)
            into[k].push_back (longestHoldUs[k]);

        return seconds;
    }

    void report (benchmark::State& state)
    {
        auto& runs = quiet[0].empty() ? preempted : quiet;

        for (size_t k = 0; k < numLockKinds; ++k)
        {
            auto& holds = runs[k];
            std::sort (holds.begin(), holds.end());

            if (holds.empty() || holds.back() == 0.0)
                continue;

            const auto at = [&holds] (double q) { return holds[(size_t) (q * (double) (holds.size() - 1))]; };
            const std::string name = kindNames[k];
            state.counters[name + "_p50_us"] = at (0.5);
            state.counters[name + "_p99_us"] = at (0.99);
            state.counters[name + "_max_us"] = holds.back();
        }

        state.counters["preempted"] = (double) preempted[0].size();
    }
};

template <typename Setup, typename Operation>
void run (benchmark::State& state, Instance& instance, Setup&& setup, Operation&& operation)
{
    Holds holds;
    int i = 0;

    for (auto _ : state)
    {
        setup (i);
        instance.settle();
        state.SetIterationTime (holds.measure ([&] { operation (i); }));
        instance.settle();
        ++i;
    }

    holds.report (state);
}

juce::File scratchFile (const char* name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
}
}

static void Undo (benchmark::State& state)
{
    Instance instance;
    auto& history = instance.manager().undoManager;

    run (
        state, instance,
        [&] (int i) {
            history.startUndoableAction();
            instance.varyAll (i + 1);
            history.endUndoableAction();
        },
        [&] (int) { history.undo(); });
}

static void PresetLoad (benchmark::State& state)
{
    Instance instance;
    instance.varyAll (0);
    instance.manager().savePreset ("Bench A");
    instance.varyAll (1);
    instance.manager().savePreset ("Bench B");

    run (
        state, instance, [] (int) {},
        [&] (int i) { instance.manager().loadPreset (i % 2 == 0 ? "Bench A" : "Bench B"); });
}

static void StateLoad (benchmark::State& state)
{
    Instance instance;
    auto& midi = instance.manager().midiManager;
    std::array<juce::MemoryBlock, 2> blobs;

    for (int b = 0; b < 2; ++b)
    {
        instance.varyAll (b);

        for (u8 cc = 0; cc < 120; ++cc)
            midi.mapping.setCCForCommandId ((u8) ((cc + b) % 80), cc);

        for (u8 r = 0; r < 4; ++r)
        {
            midi.setOutputConnectionDevice (r, (u8) ((r + b) % 4 + 1));
            midi.setOutputConnectionChannel (r, (u8) (r + 5 * b + 1));
        }

        midi.setPluginMidiOutputRiff ((u8) (b == 0 ? 4 : 2));
        instance.processor.getStateInformation (blobs[(size_t) b]);
    }

    run (
        state, instance, [] (int) {},
        [&] (int i) {
            const auto& blob = blobs[(size_t) (i % 2)];
            instance.processor.setStateInformation (blob.getData(), (int) blob.getSize());
        });
}

static void MidiExport (benchmark::State& state)
{
    Instance instance;
    const bool allRiffs = state.range (0) != 0;
    instance.manager().setAllMode (allRiffs);
    const auto file = scratchFile ("zarvel-lock-hold.mid");

    run (
        state, instance, [] (int) {}, [&] (int) { instance.manager().exportToMidiFile (file); });
    file.deleteFile();
}

static void UserScaleSave (benchmark::State& state)
{
    Instance instance;
    auto& manager = instance.manager();

    for (int i = 0; i < 50; ++i)
        manager.saveUserScale ("Scale " + juce::String (i));

    run (
        state, instance, [] (int) {},
        [&] (int) { manager.saveUserScale ("Bench"); });

    for (auto& scale : UserScales::getInstance().getScales())
        manager.removeUserScale (scale.id);
}

static void UserScaleDelete (benchmark::State& state)
{
    Instance instance;
    auto& manager = instance.manager();

    for (int i = 0; i < 50; ++i)
        manager.saveUserScale ("Scale " + juce::String (i));

    u16 id = 0;

    run (
        state, instance,
        [&] (int) {
            manager.saveUserScale ("Bench");
            id = UserScales::getInstance().getScales().back().id;

            // Every riff uses the scale that goes.
            for (auto& riff : manager.sequencers)
                riff->getScale().setType (id);
        },
        [&] (int) { manager.removeUserScale (id); });

    for (auto& scale : UserScales::getInstance().getScales())
        manager.removeUserScale (scale.id);
}

static void UserScalesStore (benchmark::State& state)
{
    Instance instance;
    run (
        state, instance, [] (int) {}, [&] (int) { instance.manager().saveUserScalesToStorage(); });
}

static void MappingChanges (benchmark::State& state)
{
    Instance instance;
    auto& mapping = instance.manager().midiManager.mapping;

    juce::XmlElement element ("Mapping");

    for (int cc = 0; cc < 128; ++cc)
        element.createNewChildElement ("CC" + juce::String (cc))->setAttribute ("cId", cc % 82);

    run (
        state, instance, [] (int) {},
        [&] (int i) {
            mapping.loadFromXml (&element);
            mapping.setCCForCommandId ((u8) (i % 80), (u8) (i % 120));
            mapping.removeMappingForCommandId ((u8) ((i + 7) % 80));
            mapping.removeMappingForCC ((u8) ((i + 11) % 120));
            mapping.clear();
        });
}

static void RoutingAndChannels (benchmark::State& state)
{
    Instance instance;
    auto& midi = instance.manager().midiManager;

    run (
        state, instance,
        [&] (int) {
            for (auto& riff : instance.manager().sequencers)
                zt::play (*riff).noteOn = true;
        },
        [&] (int i) {
            midi.setPluginMidiOutputRiff ((u8) (i % 5));
            midi.setPluginMidiOutputRiff (MidiManager::allRiffs);

            for (u8 r = 0; r < 4; ++r)
                midi.setOutputConnectionChannel (r, (u8) ((i + r) % 16 + 1));
        });
}

static void DeviceChanges (benchmark::State& state)
{
    Instance instance;
    auto& midi = instance.manager().midiManager;

    run (
        state, instance,
        [&] (int) {
            for (auto& riff : instance.manager().sequencers)
                zt::play (*riff).noteOn = true;
        },
        [&] (int i) {
            for (u8 r = 0; r < 4; ++r)
                midi.setOutputConnectionDevice (r, (u8) ((i + r) % 5));
        });
}

static void DiceRoll (benchmark::State& state)
{
    Instance instance;
    auto& riff = instance.riff (0);
    riff.setStepsCount (64);
    riff.setRange ({ 0, 63 });
    riff.getDice().setLockPitch (false);
    riff.getDice().setLockDuration (false);
    riff.getDice().setLockVolume (false);
    riff.getDice().setLockDensity (false);
    riff.getDice().setActiveNotes (48);
    riff.getDice().setDensitySteps (20);
    riff.getDice().setPitch ({ 0, 127 });

    run (
        state, instance,
        [&] (int i) { riff.getDice().setRootNotesOn (i % 2 == 0); },
        [&] (int) { riff.randomizeAll(); });
}

static void RiffEdits (benchmark::State& state)
{
    Instance instance;
    auto& manager = instance.manager();

    run (
        state, instance, [] (int) {},
        [&] (int i) {
            auto& riff = instance.riff (i % 4);
            const bool odd = (i & 1) != 0;
            riff.setStep ((u8) (i % 48), zt::note (60 + i % 12));
            riff.setStepsCount ((u8) (odd ? 40 : 64));
            riff.setRange ({ 0, (u8) (odd ? 30 : 63) });
            riff.setKey ((u8) (i % 12));
            riff.setOctaveState ((u8) (odd ? 1 : 3), true);
            riff.setPitchForAllSteps ((u8) (50 + i % 20));
            riff.fitToScale();
            riff.transpose (odd ? 1 : -1);
            riff.getDice().setActiveNotes ((u8) (10 + i % 20));
            riff.copyFromOther (&instance.riff ((i + 1) % 4));
            manager.setSelectedRiff ((u8) (i % 4));
            manager.setAllMode (odd);
        });
}

BENCHMARK (Undo)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (PresetLoad)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (StateLoad)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (MidiExport)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300)->ArgName ("allRiffs")->Arg (0)->Arg (1);
BENCHMARK (UserScaleSave)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (UserScaleDelete)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (UserScalesStore)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (MappingChanges)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (RoutingAndChannels)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (DeviceChanges)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (DiceRoll)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);
BENCHMARK (RiffEdits)->UseManualTime()->Unit (benchmark::kMicrosecond)->Iterations (300);

int main (int argc, char** argv)
{
    return zb::runInFreshHome (argc, argv, "zarvel-lock-bench-");
}
