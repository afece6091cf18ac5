#pragma once

#include "ComboLAF.h"
#include "HeaderButtonLAF.h"
#include "Manager.h"
#include "MidiMappingComboLAF.h"
#include "PanelButtonLAF.h"
#include "PanelCloseButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    The slide-in panel of the MIDI settings: the channel incoming controllers and keys are taken
    on, which riff (or all) goes to the host's MIDI output, an external device and a channel for
    each riff, and the controller of every learnable command, with "Clear" for all mappings.

    It edits the MIDI manager and the controller map through their setters, which take the locks
    they need themselves (a device change may wait for the old device's thread, so none is held
    here), and follows their notifications. Message thread only.
*/
class SettingsPanel : public juce::Component,
                      public juce::ComboBox::Listener,
                      private MidiManager::Listener,
                      private MidiMapping::Listener
{
public:
    explicit SettingsPanel (Manager&);
    ~SettingsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** One external output: the riff's name, its device and its channel. */
    struct OutputRow : juce::Component
    {
        OutputRow (SettingsPanel&, int riff);
        ~OutputRow() override;
        void resized() override;

        SettingsPanel& owner;
        juce::Label nameLabel;
        juce::ComboBox deviceCombo, channelCombo;
    };

    /** One learnable command: its name and its controller ("-" for none). Rows are reused for
        other commands as the list scrolls. */
    struct MappingRow : juce::Component
    {
        explicit MappingRow (SettingsPanel&);
        ~MappingRow() override;
        void resized() override;

        SettingsPanel& owner;
        juce::Label nameLabel;
        juce::ComboBox ccCombo;
    };

    /** Gives the lists their rows: until the panel first opens they have none, since their combo
        boxes cost a sixth of opening the window, which mostly never shows them. */
    void fillLists();

    /** Rebuilds a riff's device list from the last polled devices and shows its connection. */
    void refreshOutputRow (OutputRow&, int riff);
    void refreshMappingRow (MappingRow&, int row);

private:
    struct OutputsModel : juce::ListBoxModel
    {
        explicit OutputsModel (SettingsPanel& o)
            : owner (o)
        {}
        int getNumRows() override { return 4; }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override;
        SettingsPanel& owner;
    };

    struct MappingsModel : juce::ListBoxModel
    {
        explicit MappingsModel (SettingsPanel& o)
            : owner (o)
        {}
        int getNumRows() override;
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override;
        SettingsPanel& owner;
    };

    void midiInputsUpdated() override;
    void midiOutputsUpdated() override;
    void midiConnectionsUpdated() override;
    void midiMappingUpdated (u8) override;
    void midiMapUpdated() override;

    void showRouting();

    // The looks first: they outlive every control drawn with them.
    ComboLAF comboLAF;
    MidiMappingComboLAF mappingComboLAF;
    HeaderButtonLAF headerButtonLAF;
    PanelButtonLAF panelButtonLAF;

    OutputsModel outputsModel { *this };
    MappingsModel mappingsModel { *this };

public:
    Manager& manager;
    MidiManager& midiManager;
    MidiMapping& midiMapping;

    PanelCloseButton closeButton;
    juce::Label titleLabel, pluginOutputLabel, midiChannelLabel, outputsLabel, mappingsLabel;
    juce::ComboBox pluginOutputCombo, midiChannelCombo;
    juce::ListBox outputsList { "outputs", nullptr };
    juce::ListBox mappingsList { "mappings", nullptr };
    juce::TextButton clearButton { "Clear" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};

} // namespace zarvel
