#include "BenchMain.h"
#include "Processor.h"
#include "SharedFile.h"
#include "Storage.h"
#include "RiffSupport.h"
#include "TestPlayHead.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

using namespace zarvel;

// The plug-in's own costs: the audio callback with four empty and four busy riffs and the cost of
// one output event, building an instance against a full user folder, changing a large library,
// and a host's state save plus load.
namespace
{
constexpr double sampleRate = 48000.0;

void makeAllBusy (Processor& processor)
{
    for (int r = 0; r < 4; ++r)
        zt::makeBusy (*processor.manager.sequencers[(size_t) r], r, Motion::pingPong);
}

void drainMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** A user data folder with this many presets (16 of them on fast-preset slots) and 50 user scales;
    written once for each count. */
void fillUserFolder (int numPresets)
{
    static int filledWith = 0;

    if (filledWith == numPresets)
        return;

    filledWith = numPresets;
    const auto folder = Storage::storage();
    folder.createDirectory();

    juce::XmlElement presets ("KestravaZarvel_Presets");

    for (int s = 0; s < 16; ++s)
        presets.setAttribute ("f-" + juce::String (s), "Preset " + juce::String (s * 31 + 1).paddedLeft ('0', 4));

    {
        Processor source;
        makeAllBusy (source);

        for (int p = 1; p <= numPresets; ++p)
        {
            auto* preset = presets.createNewChildElement ("Preset");
            preset->setAttribute ("name", "Preset " + juce::String (p).paddedLeft ('0', 4));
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

    Storage::writeXml (presets, folder.getChildFile ("presets.xml"));
    Storage::writeXml (scales, folder.getChildFile ("scales.xml"));
}
}

namespace
{
/** A processor on a playing host transport at 120 BPM, ready for blocks of blockSize. */
struct Playing
{
    explicit Playing (int blockSize)
        : audio (2, blockSize)
    {
        processor.setPlayHead (&host);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (16384);
    }

    ~Playing()
    {
        processor.setPlayHead (nullptr);
        drainMessages();
    }

    /** One block; returns the events it gave the host. */
    int block()
    {
        midi.clear();
        processor.processBlock (audio, midi);
        host.time += audio.getNumSamples();
        return midi.getNumEvents();
    }

    Processor processor;
    zt::TestPlayHead host;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};

/** Four riffs of sixteen sixteenths with a note on every step, half a step long. */
void makeSixteenths (Processor& processor)
{
    for (int r = 0; r < 4; ++r)
    {
        auto& riff = *processor.manager.sequencers[(size_t) r];

        for (u8 i = 0; i < 16; ++i)
        {
            Step s;
            s.initialized = 1;
            s.pitch = (u8) (48 + r * 7 + i % 12);
            s.duration = 50;
            s.volume = 90;
            riff.setStep (i, s);
        }
    }
}

/** Busy riffs whose steps are all muted: the same clock work, no notes. */
void muteAll (Processor& processor)
{
    for (auto& riff : processor.manager.sequencers)
        for (u8 i = 0; i < 64; ++i)
        {
            auto s = riff->getStep (i);
            s.active = 0;
            riff->setStep (i, s);
        }
}

void runBlocks (benchmark::State& state, Playing& playing)
{
    const int blockSize = playing.audio.getNumSamples();
    i64 events = 0;

    for (auto _ : state)
        events += playing.block();

    // Audio seconds rendered per second of work: the factor faster than real time.
    state.counters["xRealtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                      benchmark::Counter::kIsRate);
    state.counters["eventsPerBlock"] = (double) events / (double) state.iterations();
}
}

static void ProcessBlockFourEmptyRiffs (benchmark::State& state)
{
    Playing playing ((int) state.range (0));
    drainMessages();
    runBlocks (state, playing);
}

BENCHMARK (ProcessBlockFourEmptyRiffs)->Arg (32)->Arg (512);

static void ProcessBlockFourBusyRiffs (benchmark::State& state)
{
    Playing playing ((int) state.range (0));
    makeAllBusy (playing.processor);
    drainMessages();
    runBlocks (state, playing);
}

BENCHMARK (ProcessBlockFourBusyRiffs)->Arg (32)->Arg (512);

static void ProcessBlockFourSixteenthRiffs (benchmark::State& state)
{
    Playing playing ((int) state.range (0));
    makeSixteenths (playing.processor);
    drainMessages();
    runBlocks (state, playing);
}

BENCHMARK (ProcessBlockFourSixteenthRiffs)->Arg (32)->Arg (512);

static void ProcessBlockFourMutedRiffs (benchmark::State& state)
{
    Playing playing ((int) state.range (0));
    makeAllBusy (playing.processor);
    muteAll (playing.processor);
    drainMessages();
    runBlocks (state, playing);
}

BENCHMARK (ProcessBlockFourMutedRiffs)->Arg (32)->Arg (512);

// What one more output event costs: the busy riffs against the same riffs with every step muted,
// which walk the same steps and send nothing. Blocks of each alternate in slices so that a change
// of machine load hits both alike.
static void ProcessBlockCostPerEvent (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    Playing busy (blockSize), muted (blockSize);
    makeAllBusy (busy.processor);
    makeAllBusy (muted.processor);
    muteAll (muted.processor);
    drainMessages();

    constexpr int slice = 2000;
    double busySeconds = 0.0, mutedSeconds = 0.0;
    i64 events = 0, mutedEvents = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < slice; ++i)
            events += busy.block();

        const double busyPart = secondsSince (start);
        const auto mutedStart = std::chrono::steady_clock::now();

        for (int i = 0; i < slice; ++i)
            mutedEvents += muted.block();

        busySeconds += busyPart;
        mutedSeconds += secondsSince (mutedStart);
        state.SetIterationTime (secondsSince (start));
    }

    const double blocks = (double) state.iterations() * slice;
    state.counters["busyNsPerBlock"] = busySeconds * 1.0e9 / blocks;
    state.counters["mutedNsPerBlock"] = mutedSeconds * 1.0e9 / blocks;
    state.counters["eventsPerBlock"] = (double) events / blocks;
    state.counters["mutedEvents"] = (double) mutedEvents;
    state.counters["nsPerEvent"] = events > 0 ? (busySeconds - mutedSeconds) * 1.0e9 / (double) events : 0.0;
}

BENCHMARK (ProcessBlockCostPerEvent)->Arg (32)->Arg (512)->UseManualTime()->Unit (benchmark::kMicrosecond);

// One construction per repetition, timed until the presets file is read (its loader thread holds
// the presets until then); the constructor's own part, which the host waits for, is a counter.
// Each construction reads the whole file again, so a repeated iteration would cost seconds.
static void ConstructUntilThePresetsAreLoaded (benchmark::State& state)
{
    fillUserFolder ((int) state.range (0));

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<Processor>();
        const auto built = secondsSince (start);
        processor->manager.presets->waitUntilLoaded();
        state.SetIterationTime (secondsSince (start));
        state.counters["constructorMs"] = built * 1.0e3;

        processor.reset();
        drainMessages();
    }
}

BENCHMARK (ConstructUntilThePresetsAreLoaded)->Arg (500)->Arg (2000)->Iterations (1)->Repetitions (5)->UseManualTime()->Unit (benchmark::kMillisecond);

// The editor opened at once after construction, while the loader thread still reads the presets:
// how long its opening holds the message thread, against the time until the presets are read.
static void OpenTheEditorWhileThePresetsLoad (benchmark::State& state)
{
    fillUserFolder ((int) state.range (0));

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<Processor>();
        const auto editorStart = std::chrono::steady_clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        state.SetIterationTime (secondsSince (editorStart));
        processor->manager.presets->waitUntilLoaded();
        state.counters["presetsReadMs"] = secondsSince (start) * 1.0e3;

        editor.reset();
        processor.reset();
        drainMessages();
    }
}

BENCHMARK (OpenTheEditorWhileThePresetsLoad)->Arg (2000)->Iterations (1)->Repetitions (3)->UseManualTime()->Unit (benchmark::kMillisecond);

// A change to a large library from the message thread (delete a preset, put one into a fast-preset
// slot, save one, import 200 preset files): how long the call holds the message thread, whose
// window answers nothing meanwhile, and (fileMs) how long until the presets file holds the change,
// seen as a new file in its place. Each iteration makes another change of the kind: every one
// writes the whole file.
namespace
{
/** The file's identity and times: a change shows as soon as a new file stands in its place. */
std::string fileStamp (const juce::File& file)
{
    struct stat info = {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return std::to_string (info.st_ino) + ":" + std::to_string (info.st_size) + ":" + std::to_string (info.st_mtim.tv_sec) + "."
        + std::to_string (info.st_mtim.tv_nsec);
}

bool waitForNewFile (const juce::File& file, const std::string& before)
{
    for (int i = 0; i < 120000; ++i)
    {
        if (fileStamp (file) != before)
            return true;

        juce::Thread::sleep (1);
    }

    return false;
}

enum PresetChangeKind
{
    deletePreset,
    slotChange,
    savePreset,
    importPresets
};

constexpr int presetsPerImport = 200;

/** A copy of one of the store's presets. */
PresetsDocument::Element presetOf (PresetStore& store, const juce::String& name)
{
    const juce::ScopedLock sl (store.lock);
    return std::make_shared<const juce::XmlElement> (*store.findPreset (name));
}

/** Saves a copy of model under name, and waits until the file holds it. */
void saveCopy (PresetStore& store, const juce::XmlElement& model, const juce::String& name)
{
    auto preset = std::make_shared<juce::XmlElement> (model);
    preset->setAttribute ("name", name);
    store.apply (PresetStore::Operation::save (name, std::move (preset)));
    store.flush();
}
} // namespace

static void PresetChangeOnTheMessageThread (benchmark::State& state)
{
    const int numPresets = (int) state.range (0);
    const auto kind = (PresetChangeKind) state.range (1);
    fillUserFolder (numPresets);

    Processor processor;
    makeAllBusy (processor); // a save stores a preset of the usual size
    processor.manager.presets->waitUntilLoaded();
    drainMessages();

    auto& manager = processor.manager;
    const auto file = manager.presetsFile;
    double fileSeconds = 0.0;
    int n = 0;

    const auto model = presetOf (*manager.presets, "Preset 0001");

    for (auto _ : state)
    {
        ++n;

        // Read from their files before the timing starts, as the import reads them.
        std::vector<std::unique_ptr<juce::XmlElement>> imported;

        if (kind == importPresets)
        {
            for (int i = 0; i < presetsPerImport; ++i)
            {
                auto preset = std::make_unique<juce::XmlElement> (*model);
                preset->setAttribute ("name", "Imported " + juce::String (n) + "." + juce::String (i));
                imported.push_back (std::move (preset));
            }
        }

        const auto before = fileStamp (file);
        const auto start = std::chrono::steady_clock::now();

        if (kind == deletePreset)
            manager.removePreset ("Preset " + juce::String (100 + n).paddedLeft ('0', 4));
        else if (kind == slotChange)
            manager.setAssignedFastPresetForPreset (100 + n, 3);
        else if (kind == savePreset)
            manager.savePreset ("Bench " + juce::String (n));
        else
            manager.addPresets (std::move (imported));

        state.SetIterationTime (secondsSince (start));

        if (! waitForNewFile (file, before))
            state.SkipWithError ("the presets file was not written");

        fileSeconds += secondsSince (start);
        drainMessages();
    }

    state.counters["fileMs"] = fileSeconds * 1.0e3 / juce::jmax (1, n);
    state.counters["presets"] = numPresets;
}

BENCHMARK (PresetChangeOnTheMessageThread)
    ->ArgsProduct ({ { 500, 2000 }, { deletePreset, slotChange, savePreset, importPresets } })
    ->ArgNames ({ "presets", "change" })
    ->Iterations (5)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

// Where a write's hold of the presets file's lock goes with a large library: the store writes a
// save, after another program (a second store) changed one preset of the file (elsewhere:1) or
// with the file as this store last wrote it (elsewhere:0). The time is the hold; the counters,
// in ms: waiting for the lock, and under it reading the file, parsing it into the list, applying
// the changes and writing; freedMs: freeing what the write replaced, after the lock.
static void LockHoldOfAWrite (benchmark::State& state)
{
    fillUserFolder ((int) state.range (0));
    const bool elsewhere = state.range (1) != 0;
    const auto file = Storage::storage().getChildFile ("presets.xml");
    PresetStore store (file), other (file);
    store.waitUntilLoaded();
    other.waitUntilLoaded();

    const auto model = presetOf (store, "Preset 0001");
    const auto save = [&model] (PresetStore& s, const juce::String& name) { saveCopy (s, *model, name); };

    // Each store once, so that the next writes find the file as they know it.
    save (store, "Bench");
    save (other, "Other");
    save (store, "Bench");

    PresetStore::HoldTimes sum;
    int n = 0;

    for (auto _ : state)
    {
        if (elsewhere)
            save (other, "Other " + juce::String (n % 50));

        save (store, "Bench " + juce::String (n % 50));
        const auto t = store.lastHoldTimes();
        state.SetIterationTime (t.held / 1000.0);
        sum.wait += t.wait;
        sum.read += t.read;
        sum.parse += t.parse;
        sum.apply += t.apply;
        sum.write += t.write;
        sum.freed += t.freed;
        ++n;
    }

    const auto mean = [n] (double total) { return total / juce::jmax (1, n); };
    state.counters["waitMs"] = mean (sum.wait);
    state.counters["readMs"] = mean (sum.read);
    state.counters["parseMs"] = mean (sum.parse);
    state.counters["applyMs"] = mean (sum.apply);
    state.counters["writeMs"] = mean (sum.write);
    state.counters["freedMs"] = mean (sum.freed);
}

BENCHMARK (LockHoldOfAWrite)
    ->ArgsProduct ({ { 2000 }, { 0, 1 } })
    ->ArgNames ({ "presets", "elsewhere" })
    ->Iterations (5)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

// A save while another program takes the presets file's lock for 0.5 s at a time with 1 ms
// between: the time until the file holds it (the message thread's part is nothing).
static void SaveWhileAnotherProgramKeepsTakingTheLock (benchmark::State& state)
{
    fillUserFolder ((int) state.range (0));
    Processor processor;
    auto& manager = processor.manager;
    manager.presets->waitUntilLoaded();
    drainMessages();

    std::atomic<bool> stop { false };
    std::thread busy ([&stop, file = manager.presetsFile] {
        while (! stop)
        {
            {
                const FileLock lock (file, 60000);
                juce::Thread::sleep (500);
            }

            juce::Thread::sleep (1);
        }
    });

    double longest = 0.0;
    int n = 0;

    for (auto _ : state)
    {
        const auto before = fileStamp (manager.presetsFile);
        const auto start = std::chrono::steady_clock::now();
        manager.savePreset ("Busy " + juce::String (n++));

        if (! waitForNewFile (manager.presetsFile, before))
            state.SkipWithError ("the presets file was not written");

        const auto seconds = secondsSince (start);
        longest = juce::jmax (longest, seconds);
        state.SetIterationTime (seconds);
        drainMessages();

        // Each save at another point of the other program's holds.
        juce::Thread::sleep (137);
    }

    stop = true;
    busy.join();
    state.counters["longestMs"] = longest * 1.0e3;
}

BENCHMARK (SaveWhileAnotherProgramKeepsTakingTheLock)->Arg (2000)->ArgName ("presets")->Iterations (8)->UseManualTime()->Unit (benchmark::kMillisecond);

// The window's calls on the message thread while another program (a second store) saves into a
// large library every second and this instance takes each change in, as opening the presets panel
// does: looking at the file, the rows of the list, and a save and a load now and then. The time
// is the longest call; over16ms counts the calls that took longer than a frame.
static void WindowWhileAnotherProgramWrites (benchmark::State& state)
{
    fillUserFolder ((int) state.range (0));
    Processor processor;
    auto& manager = processor.manager;
    manager.presets->waitUntilLoaded();
    drainMessages();

    PresetStore other (manager.presetsFile);
    other.waitUntilLoaded();
    const auto model = presetOf (other, "Preset 0001");

    std::atomic<bool> stop { false };
    std::thread writer ([&] {
        for (int n = 0; ! stop; ++n)
        {
            saveCopy (other, *model, "Other " + juce::String (n % 20));

            for (int i = 0; i < 100 && ! stop; ++i)
                juce::Thread::sleep (10);
        }
    });

    for (auto _ : state)
    {
        double longest = 0.0;
        int over = 0, calls = 0;

        const auto timed = [&] (auto&& call) {
            const auto start = std::chrono::steady_clock::now();
            call();
            const auto ms = secondsSince (start) * 1.0e3;
            longest = juce::jmax (longest, ms);
            over += ms > 16.0 ? 1 : 0;
            ++calls;
        };

        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
        {
            timed ([&] { manager.checkPresetsFile(); });
            timed ([&] {
                const int rows = manager.getNumPresets();

                for (int r = 0; r < 20; ++r)
                    manager.getPresetName ((i + r) % juce::jmax (1, rows));
            });

            if (i % 100 == 0)
                timed ([&] { manager.savePreset ("Mine " + juce::String (i % 30)); });

            if (i % 100 == 50)
                timed ([&] { manager.loadPreset ("Preset 0002"); });

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        state.SetIterationTime (longest / 1.0e3);
        state.counters["over16ms"] = over;
        state.counters["calls"] = calls;
    }

    stop = true;
    writer.join();
}

BENCHMARK (WindowWhileAnotherProgramWrites)->Arg (2000)->ArgName ("presets")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

// Closing an instance that made a change in a large library (what a host waits for as it closes
// a project), with the lock free, while another program holds it and never lets go (held:1), and
// while another program holds it, has rewritten the file and lets go 1.4 s into the close
// (held:2): when the close cannot write the change within its time, it keeps it beside the file
// (keptAside counts those iterations).
static void CloseAfterAChange (benchmark::State& state)
{
    fillUserFolder ((int) state.range (0));
    const auto held = state.range (1);
    int keptAside = 0;

    for (auto _ : state)
    {
        auto processor = std::make_unique<Processor>();
        auto& manager = processor->manager;
        manager.presets->waitUntilLoaded();
        drainMessages();
        const auto file = manager.presetsFile;
        const auto prefix = manager.presets->keptAsidePrefix();
        auto holder = held != 0 ? std::make_unique<FileLock> (file, 1000) : nullptr;
        manager.savePreset ("Closing");
        std::thread letGo;

        if (held == 2)
        {
            file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1.0));
            letGo = std::thread ([&holder] {
                juce::Thread::sleep (1400);
                holder.reset();
            });
        }

        const auto start = std::chrono::steady_clock::now();
        processor.reset();
        state.SetIterationTime (secondsSince (start));
        drainMessages();

        if (letGo.joinable())
            letGo.join();

        // The next instance takes what was kept aside in.
        const auto aside = namesStartingWith (file.getParentDirectory(), prefix);
        keptAside += aside.empty() ? 0 : 1;
        holder.reset();

        for (auto& name : aside)
            file.getSiblingFile (name).deleteFile();
    }

    state.counters["keptAside"] = keptAside;
}

BENCHMARK (CloseAfterAChange)
    ->ArgsProduct ({ { 2000 }, { 0, 1, 2 } })
    ->ArgNames ({ "presets", "held" })
    ->Iterations (3)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

static void StateSaveAndLoad (benchmark::State& state)
{
    Processor processor;
    makeAllBusy (processor);
    drainMessages();

    // A state load looks up the loaded preset: let the presets file finish loading first.
    processor.manager.presets->waitUntilLoaded();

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

//==============================================================================
// For an instruction count (scripts/block-instructions.sh): "--blocks=N --riffs=empty|sixteenths|
// busy|muted" plays a bar and a half of 32-sample blocks and then N more inside measuredBlocks,
// which callgrind is told to count. Two runs with different N give the exact cost of a block.
namespace
{
__attribute__ ((noinline)) i64 measuredBlocks (Playing& playing, int blocks)
{
    i64 events = 0;

    for (int i = 0; i < blocks; ++i)
        events += playing.block();

    return events;
}

int countBlocks (int blocks, const juce::String& riffs)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Playing playing (32);

    if (riffs == "sixteenths")
        makeSixteenths (playing.processor);
    else if (riffs == "busy" || riffs == "muted")
        makeAllBusy (playing.processor);
    else if (riffs != "empty")
        return 2;

    if (riffs == "muted")
        muteAll (playing.processor);

    drainMessages();

    for (int i = 0; i < 4500; ++i)
        playing.block();

    std::printf ("events %lld\n", (long long) measuredBlocks (playing, blocks));
    return 0;
}
}

int main (int argc, char** argv)
{
    int blocks = -1;
    juce::String riffs = "empty";

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg.startsWith ("--blocks="))
            blocks = arg.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        else if (arg.startsWith ("--riffs="))
            riffs = arg.fromFirstOccurrenceOf ("=", false, false);
    }

    if (blocks >= 0)
        return countBlocks (blocks, riffs);

    return zb::runInFreshHome (argc, argv, "zarvel-bench-");
}
