// The plug-in's own editor as a host shows it, through JUCE's VST3 and LV2 hosting: opened while
// the plug-in plays on another thread, resized, closed and opened again.
#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using zh::Format;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** The editor size the plug-in keeps in its state. */
juce::Point<int> storedEditorSize (Format f, juce::AudioPluginInstance& plugin)
{
    const auto xml = zh::readPluginXml (f, plugin);
    return xml == nullptr ? juce::Point<int>() : juce::Point<int> (xml->getIntAttribute ("editor-width"), xml->getIntAttribute ("editor-height"));
}

/** Plays blocks on a thread of its own, as a host's audio thread does, until it is destroyed. */
struct AudioThread
{
    explicit AudioThread (juce::AudioPluginInstance& p)
        : plugin (p),
          thread ([this] { run(); })
    {}

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    void run()
    {
        zt::TestPlayHead head;
        plugin.setPlayHead (&head);
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;

        while (! stop)
        {
            midi.clear();
            plugin.processBlock (audio, midi);
            head.time += blockSize;
            blocks += 1;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        plugin.setPlayHead (nullptr);
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

class HostedEditor : public ::testing::TestWithParam<Format>
{};

std::string nameOf (const ::testing::TestParamInfo<Format>& info) { return zh::formatName (info.param); }
} // namespace

TEST_P (HostedEditor, OpensWhilePlayingResizesClosesAndReopens)
{
    juce::String error;
    auto plugin = zh::loadPlugin (GetParam(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    {
        AudioThread audio (*plugin);

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE ("opening " + std::to_string (round + 1));
            const int blocksBefore = audio.blocks;
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);

            editor->addToDesktop (0);
            editor->setVisible (true);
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
        const auto end = juce::Time::getMillisecondCounter() + 2000;

        do
            pump (20);
        while (audio.blocks.load() <= before && juce::Time::getMillisecondCounter() < end);

        EXPECT_GT (audio.blocks.load(), before);
    }

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (Format::vst3, Format::lv2), nameOf);
