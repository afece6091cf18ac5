// MIDI learn end to end as a host runs it, through JUCE's VST3 and LV2 hosting: Learn switched on
// and a learn box pressed with the X server's own pointer inside the plug-in's view, then a
// controller sent by the host is learnt and kept in the plug-in's state.
#include "HostedPlugin.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using zh::Format;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** The command the state maps controller cc to; -1 for none. */
int mappedCommand (Format f, juce::AudioPluginInstance& plugin, int cc)
{
    const auto xml = zh::readPluginXml (f, plugin);

    if (xml == nullptr)
        return -1;

    for (auto* midi : xml->getChildWithTagNameIterator ("Midi"))
        if (auto* mapping = midi->getChildByName ("Mapping"))
            if (auto* entry = mapping->getChildByName ("CC" + juce::String (cc)))
                return entry->getIntAttribute ("cId", -1);

    return -1;
}

class HostedLearning : public ::testing::TestWithParam<Format>
{};

std::string nameOf (const ::testing::TestParamInfo<Format>& info) { return zh::formatName (info.param); }
} // namespace

TEST_P (HostedLearning, AnArmedBoxLearnsTheControllerTheHostSends)
{
    juce::String error;
    auto plugin = zh::loadPlugin (GetParam(), sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto sendController = [&plugin] (int cc, int value) {
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
        plugin->processBlock (audio, midi);
    };

    // Nothing is being learnt before a box is pressed: a controller is not learnt.
    sendController (20, 100);
    EXPECT_EQ (mappedCommand (GetParam(), *plugin, 20), -1);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // The header's Learn toggle, and the learn box the overlay puts over the bottom bar's Shift
    // Left (52), in the 1024 x 768 window.
    const auto origin = editor->getScreenPosition();
    const auto learnToggle = origin + juce::Point<int> (837, 40);
    const auto learnBox = origin + juce::Point<int> (186, 728);
    const auto hostWindow = (unsigned long) (juce::pointer_sized_uint) editor->getWindowHandle();
    const auto embedded = [&] (juce::Point<int> p) {
        const auto w = zh::windowAt (p.x, p.y);
        return w != 0 && w != hostWindow;
    };
    const auto around = [] (juce::Point<int> p) { return zh::screenPixels (p.x - 6, p.y - 6, 13, 13); };
    const auto painted = [&] (juce::Point<int> p) {
        const auto pixels = around (p);
        return std::any_of (pixels.begin(), pixels.end(), [] (auto c) { return (c & 0xffffff) != 0; });
    };

    // Waits until the state is reached, pumping both message loops. JUCE 7.0.5's X11 input can
    // leave a pointer event in Xlib's queue until the next one arrives, as a hand on the mouse
    // always sends: the pointer is moved by a pixel at `p` now and then while waiting.
    const auto waitFor = [&] (const std::function<bool()>& reached, juce::Point<int> p) {
        for (int i = 1; i <= 600; ++i)
        {
            if (reached())
                return true;

            pump (50);

            if (i % 20 == 0)
                zh::fakeMove (p.x + (i / 20) % 2, p.y);
        }

        return reached();
    };

    // The plug-in's view is up and has painted both places, and what it shows there has settled.
    const auto settled = [&] (std::vector<unsigned long>& last) {
        pump (250);
        auto now = around (learnToggle);
        const auto box = around (learnBox);
        now.insert (now.end(), box.begin(), box.end());
        return std::exchange (last, now) == now;
    };
    std::vector<unsigned long> view;
    ASSERT_TRUE (waitFor ([&] { return embedded (learnToggle) && embedded (learnBox) && painted (learnToggle) && painted (learnBox) && settled (view); },
                          learnToggle))
        << "the plug-in's view did not show";
    zh::drainMessages();
    ASSERT_EQ (editor->getBounds().getHeight(), 768) << "the places clicked are those of the 1024 x 768 window";

    // Learn on: the overlay's box covers Shift Left. The next click is made once the overlay has
    // painted and the view is idle, so that it reaches the box and not the button under it.
    const auto withoutOverlay = around (learnBox);
    ASSERT_TRUE (zh::fakeClick (learnToggle.x, learnToggle.y));
    ASSERT_TRUE (waitFor ([&] { return around (learnBox) != withoutOverlay; }, learnToggle)) << "Learn did not show its overlay";

    ASSERT_TRUE (waitFor ([&] { return settled (view); }, learnToggle));

    // The press arms the box (at once, on mouse-down); the host's next block with a controller
    // learns it.
    ASSERT_TRUE (zh::fakeClick (learnBox.x, learnBox.y));
    int command = -1;
    waitFor (
        [&] {
            sendController (20, 100);
            command = mappedCommand (GetParam(), *plugin, 20);
            return command != -1;
        },
        learnBox);

    EXPECT_EQ (command, 52);

    zh::closeEditor (editor);
    pump (50);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedLearning, ::testing::Values (Format::vst3, Format::lv2), nameOf);
