// The Standalone's CPU use with its window open, measured from outside the program: user and
// system time of the whole process (every thread) over a span of wall time, read from /proc.
// Two cases: at rest (no audio device, so nothing plays) and four busy riffs playing through an
// audio device with the preview synthesiser sounding. The machine has no sound card: ALSA's
// "null" device, paced to real time by the ZarvelAlsaPacer library, stands in for one. For
// comparison, a third: this program showing an empty JUCE window of the same size, which is what
// JUCE itself costs at rest.
//
// Run it through scripts/standalone-cpu.sh, which builds it and gives it an X display.
// ZARVEL_CPU_SECONDS sets the span (default 20).
#include "BenchMain.h"
#include "Processor.h"
#include "RiffSupport.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace ze::x11
{
void ignoreErrors();
unsigned long windowOfProcess (long pid);
} // namespace ze::x11

using namespace zarvel;

namespace
{
double seconds()
{
    const char* s = std::getenv ("ZARVEL_CPU_SECONDS");
    return s != nullptr && std::atof (s) > 0.0 ? std::atof (s) : 20.0;
}

/** CPU seconds (user + system) of each thread of a process, by thread id, with their names. */
struct ThreadTimes
{
    std::map<int, double> cpu;
    std::map<int, juce::String> names;

    static ThreadTimes of (pid_t pid)
    {
        ThreadTimes t;
        const double ticks = (double) sysconf (_SC_CLK_TCK);

        for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
        {
            // The fields after the name, which may hold spaces, start after its closing bracket.
            const auto stat = task.getChildFile ("stat").loadFileAsString();
            auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
            fields.removeEmptyStrings();

            if (fields.size() < 13)
                continue;

            const int tid = task.getFileName().getIntValue();
            t.cpu[tid] = (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / ticks; // utime, stime
            t.names[tid] = task.getChildFile ("comm").loadFileAsString().trim();
        }

        return t;
    }

    double total() const
    {
        double sum = 0.0;

        for (auto& [tid, s] : cpu)
            sum += s;

        return sum;
    }
};

/** The Standalone started in a home folder of its own, with four busy riffs in its saved state;
    or this program with an empty window. */
struct Standalone
{
    enum Kind
    {
        atRest,
        playing,
        emptyWindow
    };

    explicit Standalone (Kind kind)
    {
        const bool withAudioDevice = kind == playing;
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvel-cpu-", {}, false);
        home.getChildFile (".config").createDirectory();
        writeSettings();

        std::vector<std::string> env;

        for (auto** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            const auto key = entry.upToFirstOccurrenceOf ("=", false, false);

            if (key != "HOME" && ! key.startsWith ("XDG_") && key != "LD_PRELOAD")
                env.emplace_back (*e);
        }

        env.push_back ("HOME=" + home.getFullPathName().toStdString());
        env.push_back ("XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName().toStdString());
        env.push_back ("XDG_DATA_HOME=" + home.getChildFile (".local/share").getFullPathName().toStdString());

        if (withAudioDevice)
        {
            // The default PCM is the null device; the pacer makes it take audio in real time.
            home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type null }\n");
            env.push_back (std::string ("LD_PRELOAD=") + ZARVEL_ALSA_PACER);
        }

        std::vector<char*> envp;

        for (auto& e : env)
            envp.push_back (e.data());

        envp.push_back (nullptr);

        std::string program = kind == emptyWindow ? juce::File ("/proc/self/exe").getLinkedTarget().getFullPathName().toStdString()
                                                  : std::string (ZARVEL_STANDALONE);
        std::string flag = emptyWindowFlag;
        std::string log = home.getChildFile ("standalone.log").getFullPathName().toStdString();
        char* argv[] = { program.data(), kind == emptyWindow ? flag.data() : nullptr, nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        if (posix_spawn (&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
    }

    ~Standalone()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }

        home.deleteRecursively();
    }

    /** Four riffs with a note on every 64th, each with its own shuffle and pitches. */
    void writeSettings()
    {
        juce::MemoryBlock state;

        {
            Processor processor;

            for (int r = 0; r < 4; ++r)
                zt::makeBusy (*processor.manager.sequencers[(size_t) r], r, Motion::pingPong);

            processor.getStateInformation (state);
        }

        juce::PropertiesFile::Options options;
        juce::PropertiesFile settings (home.getChildFile (".config/Zarvel.settings"), options);
        settings.setValue ("filterState", state.toBase64Encoding());
        settings.saveIfNeeded();
    }

    bool waitForWindow() const
    {
        for (int i = 0; i < 600 && pid > 0; ++i)
        {
            if (ze::x11::windowOfProcess (pid) != 0)
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return false;
    }

    static constexpr const char* emptyWindowFlag = "--empty-window";

    juce::File home;
    pid_t pid = -1;
};

/** What the flag runs: a plain JUCE window of the editor's size, until the process is killed. */
int showEmptyWindow()
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::DocumentWindow window ("empty", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (true);
    window.setSize (1024, 768);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}

void StandaloneCpu (benchmark::State& state)
{
    const auto kind = (Standalone::Kind) state.range (0);
    const bool playing = kind == Standalone::playing;
    Standalone standalone (kind);

    if (! standalone.waitForWindow())
    {
        state.SkipWithError ("the Standalone did not open its window");
        return;
    }

    // The first paints, the device start and the window manager's settling are not counted.
    std::this_thread::sleep_for (std::chrono::seconds (3));

    double load[3] {};
    getloadavg (load, 3);
    ThreadTimes before, after;
    double wall = 0.0;

    for (auto _ : state)
    {
        before = ThreadTimes::of (standalone.pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::duration<double> (seconds()));
        after = ThreadTimes::of (standalone.pid);
        wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (wall);
    }

    // Each thread's share, busiest first; threads that came and went meanwhile count as nothing.
    std::vector<std::pair<double, juce::String>> threads;

    for (auto& [tid, s] : after.cpu)
        if (before.cpu.count (tid) != 0)
            threads.emplace_back (100.0 * (s - before.cpu[tid]) / wall, after.names[tid]);

    std::sort (threads.begin(), threads.end(), [] (auto& a, auto& b) { return a.first > b.first; });
    const char* labels[] = { "at rest, no audio device", "four busy riffs playing", "an empty JUCE window, for comparison" };
    juce::String label (labels[kind]);

    for (size_t i = 0; i < threads.size() && i < 4; ++i)
        label << "; " << threads[i].second << " " << juce::String (threads[i].first, 2) << " %";

    const bool audioThread = std::any_of (threads.begin(), threads.end(), [] (auto& t) { return t.second.contains ("ALSA") && t.first > 0.0; });

    if (playing && ! audioThread)
        state.SkipWithError ("no audio thread ran: nothing played");

    state.SetLabel (label.toStdString());
    state.counters["cpu_percent"] = 100.0 * (after.total() - before.total()) / wall;
    state.counters["load_1min"] = load[0];
}
} // namespace

BENCHMARK (StandaloneCpu)->Arg (Standalone::atRest)->Arg (Standalone::playing)->Arg (Standalone::emptyWindow)->UseManualTime()->Iterations (1)->Unit (benchmark::kSecond);

int main (int argc, char** argv)
{
    ze::x11::ignoreErrors();

    if (argc == 2 && juce::String (argv[1]) == Standalone::emptyWindowFlag)
        return showEmptyWindow();

    return zb::runInFreshHome (argc, argv, "zarvel-cpu-bench-");
}
