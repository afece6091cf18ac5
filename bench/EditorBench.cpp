// The editor's costs, in a window on an X display (run it as xvfb-run -a build/bench/EditorBench):
// opening it with its first full paint (the first editor of a process, each in a fresh process:
// opened at once after the plug-in is made, or once its artwork is prepared; and later editors), a full repaint with the software renderer at two sizes,
// the message thread's work per second while the transport plays with the editor open (and, for
// comparison, with an empty window instead; and for 10 s with four busy riffs), and the piano roll's full paint and per-step band
// repaint at the default size with 64 steps and 128 rows.
#include "Artwork.h"
#include "BenchMain.h"
#include "Editor.h"
#include "SequencerView.h"
#include "Processor.h"
#include "RiffSupport.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

// Xlib's error handler, declared here: Xlib's own header clashes with JUCE's names.
extern "C"
{
    using XErrorHandlerFunction = int (*) (void* display, void* event);
    XErrorHandlerFunction XSetErrorHandler (XErrorHandlerFunction);
}

using namespace zarvel;

namespace
{
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Paints the whole component with the software renderer, as a window's first paint does. */
void paintWhole (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}

juce::Image imageFor (juce::Component& c)
{
    return juce::Image (juce::Image::RGB, c.getWidth(), c.getHeight(), false, juce::SoftwareImageType());
}

/** Opens an editor and paints it whole; the milliseconds it took. */
double openAndPaint (Processor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    const auto start = std::chrono::steady_clock::now();
    editor.reset (processor.createEditor());
    auto image = imageFor (*editor);
    paintWhole (*editor, image);
    return 1000.0 * secondsSince (start);
}

const char* const firstEditorOption = "--first-editor=";

/** The measurement of a fresh process started by FirstEditorInAProcess: the processor made as a
    plug-in format makes it (which starts preparing the artwork), then the editor opened at once
    (as the Standalone does) or, "prepared", once the artwork is ready while the message loop runs
    (as a host that opens the window after loading the project). Prints the milliseconds. */
int firstEditorInThisProcess (const juce::String& mode)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    Processor processor;

    if (mode == "prepared")
    {
        for (int waited = 0; ! Artwork::isPrepared(); waited += 5)
        {
            if (waited > 20000)
                return 1;

            pump (5);
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::printf ("%.3f\n", openAndPaint (processor, editor));
    editor.reset();
    pump (1);
    return 0;
}

/** The first editor of a process: each iteration this program started again in a process of its
    own. range 0: opened at once; 1: once the artwork is prepared. */
void FirstEditorInAProcess (benchmark::State& state)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    double least = 1.0e9, most = 0.0;

    for (auto _ : state)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { self, firstEditorOption + juce::String (state.range (0) == 0 ? "at-once" : "prepared") }))
        {
            state.SkipWithError ("could not start the measuring process");
            return;
        }

        const auto lines = juce::StringArray::fromLines (child.readAllProcessOutput().trim());
        const double ms = lines[lines.size() - 1].getDoubleValue();

        if (ms <= 0.0)
        {
            state.SkipWithError ("the measuring process printed no time");
            return;
        }

        least = juce::jmin (least, ms);
        most = juce::jmax (most, ms);
        state.SetIterationTime (ms / 1000.0);
    }

    state.SetLabel (state.range (0) == 0 ? "opened at once after the plug-in is made" : "opened once the artwork is prepared");
    state.counters["min_ms"] = least;
    state.counters["max_ms"] = most;
}

/** Later editors of the process: one opened and closed before the timing. */
void EditorOpenAndFirstPaint (benchmark::State& state)
{
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    openAndPaint (processor, editor);
    editor.reset();
    pump (1);

    for (auto _ : state)
    {
        state.SetIterationTime (openAndPaint (processor, editor) / 1000.0);
        editor.reset();
        pump (1);
    }
}

void EditorFullRepaint (benchmark::State& state)
{
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setSize ((int) state.range (0), (int) state.range (0) * 3 / 4);
    auto image = imageFor (*editor);
    paintWhole (*editor, image);

    for (auto _ : state)
        paintWhole (*editor, image);

    state.SetLabel ((juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight())).toStdString());
}

/** The window's top component: counts the area and time of every paint the window does. */
struct PaintMeter : juce::Component
{
    explicit PaintMeter (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
    }

    void paint (juce::Graphics& g) override
    {
        start = std::chrono::steady_clock::now();
        area += (double) g.getClipBounds().getWidth() * (double) g.getClipBounds().getHeight();
    }

    void paintOverChildren (juce::Graphics&) override { seconds += secondsSince (start); }

    std::chrono::steady_clock::time_point start;
    double area = 0.0, seconds = 0.0;
};

/** A host playing the processor on a thread of its own at a tempo that holds or moves. */
struct PlayingHost : juce::AudioPlayHead
{
    PlayingHost (Processor& p, bool rampIn)
        : processor (p),
          ramp (rampIn)
    {
        processor.setPlayHead (this);
        processor.prepareToPlay (48000.0, 512);
        thread = std::thread ([this] { run(); });
    }

    ~PlayingHost() override
    {
        stop = true;
        thread.join();
        processor.setPlayHead (nullptr);
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (time);
        return info;
    }

    void run()
    {
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;

        while (! stop)
        {
            midi.clear();
            processor.processBlock (audio, midi);
            time += 512;

            if (ramp)
                bpm = 100.0 + (double) (time / 512 % 400) * 0.25;

            // Blocks at the pace of 48 kHz.
            std::this_thread::sleep_for (std::chrono::microseconds (10667));
        }
    }

    Processor& processor;
    const bool ramp;
    double bpm = 120.0;
    juce::int64 time = 0;
    std::atomic<bool> stop { false };
    std::thread thread;
};

void EditorWhilePlaying (benchmark::State& state)
{
    Processor processor;

    // 3: a fast preset loaded, so that its slot pulses with the beat in the bar, slid in.
    if (state.range (0) == 3)
        processor.manager.saveFastPreset (0);

    // 4: four busy riffs, every step a note, each at its own length and motion.
    if (state.range (0) == 4)
        for (int r = 0; r < 4; ++r)
            zt::makeBusy (*processor.manager.sequencers[(size_t) r], r, Motion::pingPong);

    std::unique_ptr<juce::Component> editor (state.range (0) == 2 ? new juce::Component() : processor.createEditor());

    if (state.range (0) == 3)
        static_cast<Editor*> (editor.get())->fastPresetsToggle->triggerClick();

    editor->setSize (1024, 768);
    PaintMeter meter (*editor);
    meter.addToDesktop (0);
    meter.setVisible (true);
    PlayingHost host (processor, state.range (0) == 1 || state.range (0) == 2); // 2: the same without the editor, for comparison
    pump (500); // the first paint and the window's settling are not counted

    double area = 0.0, paintSeconds = 0.0, cpuSeconds = 0.0, wallSeconds = 0.0;

    for (auto _ : state)
    {
        meter.area = meter.seconds = 0.0;
        const auto start = std::chrono::steady_clock::now();
        const auto cpu = threadCpuSeconds();
        pump (1000);
        cpuSeconds += threadCpuSeconds() - cpu;
        wallSeconds += secondsSince (start);
        area += meter.area;
        paintSeconds += meter.seconds;
        state.SetIterationTime (secondsSince (start));
    }

    meter.removeFromDesktop();
    meter.removeChildComponent (editor.get());

    const char* labels[] = { "editor, tempo steady", "editor, tempo moving", "no editor, tempo moving", "editor, tempo steady, fast-preset bar with a lit slot", "editor, tempo steady, four busy riffs" };
    state.SetLabel (labels[state.range (0)]);
    state.counters["repainted_px_per_s"] = area / wallSeconds;
    state.counters["paint_ms_per_s"] = 1000.0 * paintSeconds / wallSeconds;
    state.counters["message_thread_cpu_percent"] = 100.0 * cpuSeconds / wallSeconds;
}

/** The editor at 1024 x 768 with riff 0 at 64 steps, the pitch window 0 to 127 and a note on every
    step: its piano roll is the one measured. */
struct FullPianoRoll
{
    FullPianoRoll()
    {
        auto& riff = *processor.manager.sequencers[0];
        riff.setStepsCount (64);
        riff.setRange ({ 0, 63 });
        riff.getDice().setPitch ({ 0, 127 });
        riff.setTie (true);

        for (int i = 0; i < 64; ++i)
        {
            Step s;
            s.initialized = 1;
            s.active = i % 5 != 0 ? 1 : 0;
            s.pitch = 30 + (i * 7) % 60;
            riff.setStep ((u8) i, s);
        }

        editor.reset (static_cast<Editor*> (processor.createEditor()));
        editor->setSize (1024, 768);
        pump (20); // the notifications
    }

    SequencerView& view() { return *editor->page (0).sequencerView; }

    Processor processor;
    std::unique_ptr<Editor> editor;
};

void PianoRollFullPaint (benchmark::State& state)
{
    FullPianoRoll roll;
    auto& view = roll.view();
    auto image = imageFor (view);

    for (auto _ : state)
        paintWhole (view, image);

    state.SetLabel ((juce::String (view.getWidth()) + " x " + juce::String (view.getHeight()) + " view, 64 steps, 128 rows").toStdString());
}

/** The transport plays on the message thread, one step per iteration; the band repaints what it
    asks for (the view painted under that clip, as the window would), and the area is checked
    against the two columns the band leaves and enters. */
void PianoRollBandStep (benchmark::State& state)
{
    struct Host : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setTimeInSamples (time);
            return info;
        }

        juce::int64 time = 0;
    } host;

    FullPianoRoll roll;
    auto& view = roll.view();
    auto& band = *view.position;
    roll.processor.setPlayHead (&host);
    roll.processor.prepareToPlay (48000.0, 500);
    juce::AudioBuffer<float> audio (2, 500);
    juce::MidiBuffer midi;
    auto image = imageFor (view);

    // A sixteenth at 120 BPM is 6000 samples: twelve blocks.
    auto nextStep = [&] {
        for (int i = 0; i < 12; ++i)
        {
            midi.clear();
            roll.processor.processBlock (audio, midi);
            host.time += 500;
        }
    };

    nextStep();
    band.update();
    double area = 0.0, seconds = 0.0, outside = 0.0;
    int repaints = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const int from = band.getPlayingStep();
        nextStep();
        const auto dirty = band.update();
        const int to = band.getPlayingStep();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        {
            juce::Graphics g (image);
            juce::RectangleList<int> clip (dirty);
            clip.offsetAll (band.getPosition());
            g.reduceClipRegion (clip);
            view.paintEntireComponent (g, true);
        }
        seconds += secondsSince (start);

        juce::RectangleList<int> allowed;
        allowed.add (band.columnArea (from));
        allowed.add (band.columnArea (to));
        juce::RectangleList<int> extra (dirty);
        extra.subtract (allowed);

        for (auto& r : dirty)
            area += (double) r.getWidth() * (double) r.getHeight();

        for (auto& r : extra)
            outside += (double) r.getWidth() * (double) r.getHeight();

        repaints += dirty.isEmpty() ? 0 : 1;
    }

    roll.processor.releaseResources();
    roll.processor.setPlayHead (nullptr);

    const double viewArea = (double) view.getWidth() * (double) view.getHeight();
    state.SetLabel ("one step, band repaint");
    state.counters["band_paint_us"] = 1.0e6 * seconds / juce::jmax (1, repaints);
    state.counters["repainted_share_of_view"] = area / juce::jmax (1, repaints) / viewArea;
    state.counters["px_outside_old_and_new_columns"] = outside;
}
} // namespace

BENCHMARK (FirstEditorInAProcess)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (EditorOpenAndFirstPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->Name ("EditorOpenAndFirstPaint/later_editor");
BENCHMARK (EditorFullRepaint)->Arg (1024)->Arg (2048)->Unit (benchmark::kMillisecond);
BENCHMARK (EditorWhilePlaying)->Arg (2)->Arg (0)->Arg (1)->Arg (3)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (EditorWhilePlaying)->Arg (4)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10); // 10 s
BENCHMARK (PianoRollFullPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (PianoRollBandStep)->Unit (benchmark::kMicrosecond)->Iterations (64);

int main (int argc, char** argv)
{
    // Without a JUCE application no X error handler is installed, and Xlib's own ends the process
    // on the first harmless error of a bare X server.
    XSetErrorHandler ([] (void*, void*) { return 0; });

    if (argc == 2 && juce::String (argv[1]).startsWith (firstEditorOption))
        return firstEditorInThisProcess (juce::String (argv[1]).fromFirstOccurrenceOf (firstEditorOption, false, false));

    return zb::runInFreshHome (argc, argv, "zarvel-bench-");
}
