// MIDI learn end to end as a host runs it, through JUCE's VST3 and LV2 hosting: Learn switched on
// and a learn box pressed with the X server's own pointer inside the plug-in's view, then a
// controller sent by the host is learnt and kept in the plug-in's state.
#include "HostedPlugin.h"
#include <gtest/gtest.h>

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

    // A machine under load may lose a click of a view that is still settling (the LV2 view more
    // often than the VST3 one): then the editor is opened afresh, Learn off again, and the two
    // clicks are made once more.
    int command = -1;

    for (int attempt = 0; attempt < 3 && command == -1; ++attempt)
    {
        SCOPED_TRACE ("attempt " + std::to_string (attempt + 1));
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // The plug-in's own window, inside the host's, shows at the places clicked below.
        const auto origin = editor->getScreenPosition();
        const auto hostWindow = (unsigned long) (juce::pointer_sized_uint) editor->getWindowHandle();
        const auto embedded = [&] (int x, int y) {
            const auto w = zh::windowAt (origin.x + x, origin.y + y);
            return w != 0 && w != hostWindow;
        };

        for (int i = 0; i < 100 && ! (embedded (837, 40) && embedded (186, 728)); ++i)
            pump (50);

        pump (300);
        zh::drainMessages();
        ASSERT_EQ (editor->getBounds().getHeight(), 768) << "the places below are those of the 1024 x 768 window";

        // The header's Learn toggle, then the learn box over the bottom bar's Shift Left (52).
        ASSERT_TRUE (zh::fakeClick (origin.x + 837, origin.y + 40));
        pump (500);
        ASSERT_TRUE (zh::fakeClick (origin.x + 186, origin.y + 728));

        // The press reaches the plug-in when its window's events are read: until then a
        // controller is not learnt, and is sent again.
        for (int i = 0; i < 40 && command == -1; ++i)
        {
            pump (50);
            sendController (20, 100);
            command = mappedCommand (GetParam(), *plugin, 20);
        }

        zh::closeEditor (editor);
        pump (50);
    }

    EXPECT_EQ (command, 52);

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedLearning, ::testing::Values (Format::vst3, Format::lv2), nameOf);
