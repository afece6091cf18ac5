// The settings panel in the editor: every choice changes the MIDI manager or the controller map as
// its table says, the rows follow the manager's notifications (devices coming and going, state
// loads, mappings learnt elsewhere), and the rows are laid out readably.
#include "EditorFixture.h"
#include "FakeMidiDevices.h"
#include "Global.h"
#include "Xml.h"

using namespace zt;

namespace
{
struct Settings : EditorFixture
{
    /** Two outputs the riffs can be connected to. */
    void useFakeDevices()
    {
        auto fake = std::make_unique<FakeMidiDevices>();
        fake->outputs.add ({ "Synth A", "a" });
        fake->outputs.add ({ "Synth B", "b" });
        devices = fake.get();
        processor = std::make_unique<Processor> (std::move (fake));
        drainMessages();
    }

    SettingsPanel& panel() { return *editor->settingsPanel; }

    /** Slides the panel in, as the header's button does. */
    void openPanel()
    {
        click (*editor->headerPanel->settingsButton);
        settle();
    }
    MidiManager& midi() { return manager().midiManager; }

    /** Chooses an item as the combo's popup does. */
    static void choose (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
            {
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
                return;
            }

        ADD_FAILURE() << "no item " << text;
    }

    SettingsPanel::OutputRow& outputRow (int riff)
    {
        auto* row = dynamic_cast<SettingsPanel::OutputRow*> (panel().outputsList.getComponentForRowNumber (riff));
        jassert (row != nullptr);
        return *row;
    }

    /** The mapping row of a command, scrolled into view. */
    SettingsPanel::MappingRow& mappingRow (CommandId command)
    {
        int index = 0;
        while (Global::midiCommands[(size_t) index].id != command)
            ++index;

        panel().mappingsList.scrollToEnsureRowIsOnscreen (index);
        auto* row = dynamic_cast<SettingsPanel::MappingRow*> (panel().mappingsList.getComponentForRowNumber (index));
        jassert (row != nullptr);
        return *row;
    }

    FakeMidiDevices* devices = nullptr;
};
} // namespace

TEST_F (Settings, TopChoicesSetTheInputChannelAndTheRouting)
{
    open();

    const struct
    {
        const char* channel;
        int inputChannel;
        const char* routing;
        int routedRiff;
    } cases[] = { { "OMNI", 0, "All", MidiManager::allRiffs }, { "16", 16, "Riff 3", 2 }, { "1", 1, "Riff 1", 0 }, { "OMNI", 0, "All", 4 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channel) + " / " + c.routing);
        choose (panel().midiChannelCombo, c.channel);
        choose (panel().pluginOutputCombo, c.routing);
        EXPECT_EQ (midi().inputChannel.load(), c.inputChannel);
        EXPECT_EQ (midi().pluginMidiOutputRiff.load(), c.routedRiff);
    }

    // A state loaded while the panel exists shows its channel and its routing.
    auto state = std::make_unique<juce::XmlElement> ("KestravaZarvel_State");
    manager().saveStateToXml (state.get(), false);
    auto* midiElement = Xml::findChild (*state, "Midi");
    Xml::findChild (*midiElement, "Inputs")->setAttribute ("channel", 7);
    Xml::findChild (*midiElement, "Outputs")->setAttribute ("output-riff", 1);
    manager().loadStateFromXml (state.get(), false);
    drainMessages();
    EXPECT_EQ (panel().midiChannelCombo.getText(), "7");
    EXPECT_EQ (panel().pluginOutputCombo.getText(), "Riff 2");
}

TEST_F (Settings, DeviceRowsConnectAndFollowTheDeviceList)
{
    useFakeDevices();
    open();

    // A closed panel has no rows yet: they are made when it first opens, showing the state then.
    EXPECT_EQ (panel().outputsList.getComponentForRowNumber (0), nullptr);
    EXPECT_EQ (panel().mappingsList.getComponentForRowNumber (0), nullptr);
    midi().setOutputConnectionChannel (0, 7);
    openPanel();
    EXPECT_EQ (outputRow (0).channelCombo.getText(), "Ch. 7");

    auto& row = outputRow (1);
    EXPECT_EQ (row.nameLabel.getText(), "R 2");
    ASSERT_EQ (row.deviceCombo.getNumItems(), 3);
    EXPECT_EQ (row.deviceCombo.getText(), "-");
    EXPECT_EQ (row.channelCombo.getText(), "Ch. 2");

    choose (row.deviceCombo, "Synth B");
    choose (row.channelCombo, "Ch. 9");
    EXPECT_EQ (midi().getConnectionDevice (1).identifier, "b");
    EXPECT_EQ (midi().getOutputChannel (1), 9);
    EXPECT_EQ (midi().getConnectionDevice (0).identifier, "");

    // A device plugged in before the connected one: the row still shows its device.
    devices->outputs.insert (0, { "Synth C", "c" });
    midi().pollDevices();
    drainMessages();
    EXPECT_EQ (outputRow (1).deviceCombo.getNumItems(), 4);
    EXPECT_EQ (outputRow (1).deviceCombo.getText(), "Synth B");
    EXPECT_EQ (outputRow (0).deviceCombo.getText(), "-");

    // The connected device unplugged: "-" shows, the connection itself stays.
    devices->outputs.removeIf ([] (auto& d) { return d.identifier == "b"; });
    midi().pollDevices();
    drainMessages();
    EXPECT_EQ (outputRow (1).deviceCombo.getText(), "-");
    EXPECT_EQ (midi().getConnectionDevice (1).identifier, "b");

    // "-" disconnects.
    choose (outputRow (0).deviceCombo, "Synth C");
    EXPECT_EQ (midi().getConnectionDevice (0).identifier, "c");
    choose (outputRow (0).deviceCombo, "-");
    EXPECT_EQ (midi().getConnectionDevice (0).identifier, "");
}

TEST_F (Settings, MappingRowsShowChangeAndClear)
{
    open();
    openPanel();
    auto& mapping = midi().mapping;

    // Learnt elsewhere: the row shows it after the notification.
    mapping.setCCForCommandId ((u8) CommandId::globalDice, 20);
    drainMessages();
    EXPECT_EQ (mappingRow (CommandId::globalDice).nameLabel.getText(), "Global Dice");
    EXPECT_EQ (mappingRow (CommandId::globalDice).ccCombo.getText(), "CC20");

    // A controller another command holds moves to the edited row only.
    choose (mappingRow (CommandId::allMode).ccCombo, "CC20");
    drainMessages();
    EXPECT_EQ (mapping.getCommandForCC (20), (int) CommandId::allMode);
    EXPECT_EQ (mappingRow (CommandId::allMode).ccCombo.getText(), "CC20");
    EXPECT_EQ (mappingRow (CommandId::globalDice).ccCombo.getText(), "-");

    // A row far down the list, reached by scrolling (rows are reused for other commands).
    choose (mappingRow (CommandId::fastPreset16).ccCombo, "CC127");
    drainMessages();
    EXPECT_EQ (mapping.getCCForCommandId ((u8) CommandId::fastPreset16), 127);
    EXPECT_EQ (mappingRow (CommandId::fastPreset16).nameLabel.getText(), Global::midiCommands.back().name);

    // "-" frees the controller.
    choose (mappingRow (CommandId::fastPreset16).ccCombo, "-");
    drainMessages();
    EXPECT_EQ (mapping.getCCForCommandId ((u8) CommandId::fastPreset16), -1);
    EXPECT_EQ (mappingRow (CommandId::fastPreset16).ccCombo.getText(), "-");

    click (panel().clearButton);
    drainMessages();
    EXPECT_TRUE (mapping.getEntries().empty());
    EXPECT_EQ (mappingRow (CommandId::allMode).ccCombo.getText(), "-");
}

TEST_F (Settings, LayoutAtTheDefaultSize)
{
    open();
    click (*editor->headerPanel->settingsButton);
    settle();

    auto& p = panel();
    const int h = p.getHeight();
    ASSERT_GT (h, 0);

    // Mapping rows are 5 % of the panel's height, so their text is readable.
    EXPECT_EQ (p.mappingsList.getRowHeight(), (int) ((float) h * 5.0f * 0.01f));
    EXPECT_EQ (p.outputsList.getRowHeight(), (int) ((float) p.outputsList.getHeight() * 25.0f * 0.01f));
    EXPECT_GE (mappingRow (CommandId::globalDice).nameLabel.getFont().getHeight(), 10.0f);

    // Top to bottom without overlap, the lists inside the panel, "Clear" at the right of its label.
    EXPECT_LE (p.midiChannelCombo.getBottom(), p.pluginOutputLabel.getY());
    EXPECT_LE (p.pluginOutputCombo.getBottom(), p.outputsLabel.getY());
    EXPECT_LE (p.outputsList.getBottom(), p.mappingsLabel.getY());
    EXPECT_LE (p.mappingsList.getBottom(), h);
    EXPECT_EQ (p.clearButton.getRight(), p.mappingsLabel.getRight());

    // The close button closes the panel through the editor.
    click (p.closeButton);
    settle();
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
}
