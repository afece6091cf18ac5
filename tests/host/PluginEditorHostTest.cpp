// The plug-in's own editor as a host shows it, through JUCE's VST3 and LV2 hosting, while the
// plug-in plays on a thread of its own: opened, resized, closed and opened again, projects restored
// from another thread, the plug-in torn down with its editor open, and the MIDI it sends the host
// untouched by the editor.
#include "HostStates.h"
#include <gtest/gtest.h>
#include <atomic>
#include <limits>
#include <thread>

using zh::Format;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** Runs the message loop until `done` holds or `ms` passed; whether it holds. */
template <typename Condition>
bool pumpUntil (Condition done, int ms = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pump (10);
    }

    return true;
}

/** The editor size the plug-in keeps in its state. */
juce::Point<int> storedEditorSize (Format f, juce::AudioPluginInstance& plugin)
{
    const auto xml = zh::readPluginXml (f, plugin);
    return xml == nullptr ? juce::Point<int>() : juce::Point<int> (xml->getIntAttribute ("editor-width"), xml->getIntAttribute ("editor-height"));
}

juce::Point<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }

/** Plays the host timeline in blocks on a thread of its own, as a host's audio thread does, up to
    `until` and then waits for more; keeps the MIDI the plug-in sends back. */
struct AudioThread
{
    explicit AudioThread (juce::AudioPluginInstance& p, juce::int64 untilTime = std::numeric_limits<juce::int64>::max())
        : plugin (p),
          until (untilTime),
          thread ([this] { run(); })
    {}

    ~AudioThread()
    {
        if (thread.joinable())
            finish();
    }

    /** Plays on up to `time`, running the message loop meanwhile; false when it took too long. */
    bool playUntil (juce::int64 time)
    {
        until = time;
        return pumpUntil ([this, time] { return played.load() >= time; }, 30000);
    }

    /** Stops the thread; what it played. */
    zh::Run finish()
    {
        stop = true;
        thread.join();
        return result;
    }

    void run()
    {
        zt::TestPlayHead head;
        plugin.setPlayHead (&head);
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;

        while (! stop)
        {
            if (head.time >= until.load())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }

            for (int c = 0; c < audio.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (audio.getWritePointer (c), 0.25f, blockSize);

            midi.clear();
            plugin.processBlock (audio, midi);

            if (audio.getMagnitude (0, blockSize) != 0.0f)
                result.silent = false;

            for (const auto m : midi)
                result.events.push_back (zh::describe (head.time + m.samplePosition, m.getMessage()));

            head.time += blockSize;
            played = head.time;
            blocks += 1;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        plugin.setPlayHead (nullptr);
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<juce::int64> until;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<juce::int64> played { 0 };
    zh::Run result; // read once the thread is gone
    std::thread thread;
};

class HostedEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = zh::loadPlugin (GetParam(), sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->hasEditor());
        prepare (*plugin);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    static void prepare (juce::AudioPluginInstance& instance)
    {
        instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
    }

    /** The editor in a window of its own on the desktop, as a host shows it. */
    static std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }

        return editor;
    }

    /** Lets an open editor settle: JUCE's X embedding posts callbacks with a plain pointer to the
        host's view while the plug-in's window is configured (see zh::closeEditor), and a test that
        destroys the view without running the loop must find none of them still queued. */
    static void settle()
    {
        pump (200);
        zh::drainMessages();
        pump (50);
        zh::drainMessages();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::string nameOf (const ::testing::TestParamInfo<Format>& info) { return zh::formatName (info.param); }
} // namespace

TEST_P (HostedEditor, OpensWhilePlayingResizesClosesAndReopens)
{
    {
        AudioThread audio (*plugin);

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE ("opening " + std::to_string (round + 1));
            const int blocksBefore = audio.blocks;
            auto editor = openEditor (*plugin);
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);

            pump (200);
            EXPECT_EQ (editor->getWidth(), round == 0 ? 1024 : 820);
            EXPECT_EQ (editor->getHeight(), round == 0 ? 768 : 615);

            // The host resizes the view; the plug-in keeps the size for its next editor.
            editor->setSize (820, 615);
            pump (200);
            EXPECT_EQ (storedEditorSize (GetParam(), *plugin), juce::Point<int> (820, 615));

            EXPECT_GT (audio.blocks.load(), blocksBefore); // it played while the editor was open

            zh::closeEditor (editor);
            pump (50);
        }

        // And plays on without it; a busy machine may hold the audio thread back for a while.
        const int before = audio.blocks;
        EXPECT_TRUE (pumpUntil ([&] { return audio.blocks.load() > before; }, 2000));
    }
}

// A host that opens and closes the editor again and again while the plug-in plays, and restores
// projects from a loader thread of its own meanwhile: the open editor takes the size each project
// holds, and the plug-in keeps the last project loaded.
TEST_P (HostedEditor, OpensAndClosesAgainAndAgainWhileProjectsLoadFromAnotherThread)
{
    // Two projects that differ in their riffs and in the editor's size.
    auto riffs = zh::twoRiffs();
    auto small = zh::stateXml (riffs);
    small->setAttribute ("editor-width", 820);
    small->setAttribute ("editor-height", 615);

    riffs[0].stepsCount = 8;
    riffs[2] = riffs[1];
    riffs[2].channel = 3;
    auto large = zh::stateXml (riffs);
    large->setAttribute ("editor-width", 1024);
    large->setAttribute ("editor-height", 768);

    const juce::MemoryBlock blobs[] = { zh::makeStateBlob (GetParam(), *plugin, *small), zh::makeStateBlob (GetParam(), *plugin, *large) };
    const juce::Point<int> sizes[] = { { 820, 615 }, { 1024, 768 } };
    ASSERT_FALSE (blobs[0].isEmpty() || blobs[1].isEmpty());

    AudioThread audio (*plugin);
    int last = -1;

    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE ("opening " + std::to_string (round + 1));
        const int blocksBefore = audio.blocks;
        auto editor = openEditor (*plugin);
        ASSERT_NE (editor, nullptr);
        pump (100);

        if (round % 3 == 1)
        {
            // Three projects in a row, each under the host's message lock: JUCE's hosting may only
            // be called on the message thread or under its lock (its LV2 hosting maps URIs in
            // tables the message thread uses too; its VST3 hosting takes the lock itself). The loop
            // runs between the loads.
            std::atomic<bool> done { false };
            std::thread loader ([&] {
                for (int i = 0; i < 3; ++i)
                {
                    const auto& blob = blobs[(round + i) % 2];
                    const juce::MessageManagerLock lock;
                    plugin->setStateInformation (blob.getData(), (int) blob.getSize());
                }

                done = true;
            });

            while (! done)
                pump (10);

            loader.join();
            last = (round + 2) % 2;

            EXPECT_TRUE (pumpUntil ([&] { return sizeOf (*editor) == sizes[last]; })) << sizeOf (*editor).toString();
            EXPECT_EQ (storedEditorSize (GetParam(), *plugin), sizes[last]);
        }

        EXPECT_TRUE (pumpUntil ([&] { return audio.blocks.load() > blocksBefore; }, 2000));
        zh::closeEditor (editor);
    }

    const auto xml = zh::readPluginXml (GetParam(), *plugin);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("Sequencer0"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Sequencer0")->getIntAttribute ("steps-count"), last == 0 ? 16 : 8);
    EXPECT_EQ (xml->getChildByName ("Sequencer2")->getIntAttribute ("sequencer-Active"), last == 0 ? 0 : 1);
}

// The host resizes its window to sizes a user may drag it to, and beyond: the plug-in's editor keeps
// 4:3 within a pixel and its limits (256 x 144 to 4096 x 2304, so 256 x 192 to 3072 x 2304 at 4:3).
// Through VST3 the host's window takes the size the plug-in allows; JUCE's LV2 client leaves the
// host's window at the size the host asked for and fits the editor inside it.
TEST_P (HostedEditor, HostResizesKeepTheAspectAndTheLimits)
{
    AudioThread audio (*plugin);
    auto editor = openEditor (*plugin);
    ASSERT_NE (editor, nullptr);
    pump (200);

    // An expected size of 0 x 0: only the aspect and the limits are checked.
    struct Case
    {
        int width, height;
        juce::Point<int> expected;
    };

    for (const auto c : { Case { 820, 615, { 820, 615 } },
                          Case { 1000, 700, {} },
                          Case { 600, 900, {} },
                          Case { 100, 50, { 256, 192 } },
                          Case { 5000, 5000, { 3072, 2304 } },
                          Case { 4000, 1000, {} },
                          Case { 200, 3000, {} },
                          Case { 1280, 960, { 1280, 960 } } })
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        editor->setSize (c.width, c.height);
        pump (50);

        const auto size = storedEditorSize (GetParam(), *plugin);
        EXPECT_LE (std::abs (size.x * 3 - size.y * 4), 4) << size.toString();
        EXPECT_TRUE (size.x >= 256 && size.x <= 3072 && size.y >= 192 && size.y <= 2304) << size.toString();

        if (c.expected != juce::Point<int>())
        {
            EXPECT_EQ (size, c.expected);
        }

        if (GetParam() == Format::vst3)
        {
            EXPECT_EQ (sizeOf (*editor), size);
        }
    }

    zh::closeEditor (editor);
}

// A host closing a project or quitting: the editor's window goes and the plug-in right after it,
// without the message loop running in between, while the plug-in's own notifications of a project
// just loaded may still be queued. The window goes first: JUCE's hosting calls into the plug-in's
// view and processor when it destroys its editor window, so no host can free the instance first.
TEST_P (HostedEditor, GoesWithItsEditorOpenAsAProjectCloses)
{
    zh::PluginType type (GetParam());
    ASSERT_TRUE (type.error.isEmpty()) << type.error;

    struct Teardown
    {
        const char* what;
        bool loadProject, hideWindow, audioRunsOn;
    };

    for (const auto t : { Teardown { "audio stopped, editor, plug-in", false, false, false },
                          Teardown { "project loaded, window hidden, editor gone while playing", true, true, true },
                          Teardown { "project loaded, editor gone while playing", true, false, true },
                          Teardown { "project loaded, audio stopped, editor, plug-in", true, false, false } })
    {
        SCOPED_TRACE (t.what);
        auto instance = type.create (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr) << type.error;
        prepare (*instance);

        auto project = zh::stateXml (zh::twoRiffs());
        project->setAttribute ("editor-width", 820);
        project->setAttribute ("editor-height", 615);
        const auto blob = zh::makeStateBlob (GetParam(), *instance, *project);
        ASSERT_FALSE (blob.isEmpty());

        auto audio = std::make_unique<AudioThread> (*instance);
        auto editor = openEditor (*instance);
        ASSERT_NE (editor, nullptr);
        settle();

        // From here on no message is delivered until both are gone.
        if (t.loadProject)
            instance->setStateInformation (blob.getData(), (int) blob.getSize());

        if (t.hideWindow)
            editor->setVisible (false);

        if (! t.audioRunsOn)
            audio.reset();

        editor.reset();
        audio.reset();
        instance->releaseResources();
        instance.reset();

        // What the plug-in or the X server still had queued arrives now.
        pump (200);
        zh::drainMessages();
    }
}

// The notes the plug-in sends the host are the same, at the same samples, with its editor open and
// used while it plays (another riff selected by a click in its window, the window resized by the
// host) as without the editor.
TEST_P (HostedEditor, MidiStaysSampleExactWithTheEditorOpenAndUsed)
{
    using zh::bar;
    const auto project = zh::stateXml (zh::twoRiffs());

    const auto selectedRiff = [this] {
        const auto xml = zh::readPluginXml (GetParam(), *plugin);
        return xml == nullptr ? -1 : xml->getIntAttribute ("selectedRiff", -1);
    };

    const auto session = [&] (bool withEditor) {
        SCOPED_TRACE (withEditor ? "with the editor" : "without the editor");
        EXPECT_TRUE (zh::writePluginXml (GetParam(), *plugin, *project));

        // A stopped block first, as a host's transport before it starts.
        zt::TestPlayHead stopped;
        stopped.playing = false;
        plugin->setPlayHead (&stopped);
        zh::play (*plugin, stopped, 0, blockSize, blockSize);
        plugin->setPlayHead (nullptr);

        AudioThread audio (*plugin, 0);
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        if (withEditor)
        {
            editor = openEditor (*plugin);
            EXPECT_NE (editor, nullptr);
            EXPECT_EQ (sizeOf (*editor), juce::Point<int> (1024, 768)) << "the click below is placed for 1024 x 768";
        }

        EXPECT_TRUE (audio.playUntil (bar / 2));

        if (editor != nullptr)
        {
            // The third riff's selector button, once the plug-in's own window shows inside the
            // host's. A click lost by a view still settling is made once more.
            const auto at = editor->getScreenPosition() + juce::Point<int> (258, 97);
            const auto hostWindow = (unsigned long) (juce::pointer_sized_uint) editor->getWindowHandle();
            pumpUntil ([&] { const auto w = zh::windowAt (at.x, at.y); return w != 0 && w != hostWindow; }, 5000);
            settle();

            bool selected = false;

            for (int attempt = 0; attempt < 2 && ! selected; ++attempt)
            {
                EXPECT_TRUE (zh::fakeClick (at.x, at.y));
                selected = pumpUntil ([&] { return selectedRiff() == 2; }, 4000);
            }

            EXPECT_TRUE (selected);
        }

        EXPECT_TRUE (audio.playUntil (bar));

        if (editor != nullptr)
        {
            editor->setSize (820, 615);
            pump (100);
            EXPECT_EQ (storedEditorSize (GetParam(), *plugin), juce::Point<int> (820, 615));
        }

        EXPECT_TRUE (audio.playUntil (2 * bar));

        if (editor != nullptr)
            zh::closeEditor (editor);

        return audio.finish();
    };

    const auto without = session (false);
    const auto with = session (true);
    EXPECT_TRUE (without.silent && with.silent);
    EXPECT_EQ (without.events, zh::expectedNotes (zh::twoRiffs(), 2 * bar));
    EXPECT_EQ (with.events, without.events);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (Format::vst3, Format::lv2), nameOf);
