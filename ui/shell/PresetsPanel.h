#pragma once

#include "FastPresetComboLAF.h"
#include "HeaderButtonLAF.h"
#include "Manager.h"
#include "PanelButtonLAF.h"
#include "PanelCloseButton.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{

/**
    The slide-in panel of the presets: the list of presets sorted by name, each row with its
    fast-preset slot, export and delete; a name field with "Save" above it; "Import presets.." and
    "Save as MIDI file.." below it. A double-click loads a preset.

    The dialogs are asynchronous file choosers; what happens with their result is in functions of
    its own (exportChosen, importChosen, midiFileChosen), which the tests call without a dialog.
    Message thread only.
*/
class PresetsPanel : public juce::Component,
                     private juce::ListBoxModel,
                     private Manager::Listener,
                     private juce::ComboBox::Listener
{
public:
    explicit PresetsPanel (Manager&);
    ~PresetsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Saves the current state under the name in the field, then closes; an empty name does nothing. */
    void save();

    /** The dialogs. */
    void exportPreset (int row);
    void importPresets();
    void saveMidiFile();

    /** What the dialogs do with their result; an empty file or list is a cancelled dialog. */
    void exportChosen (const juce::String& presetName, const juce::File& result);
    void importChosen (const juce::Array<juce::File>& results);
    void midiFileChosen (const juce::File& result);

    /** Where the next dialog starts. */
    juce::File getLastFolder() const { return lastFolder; }

    /** Tells the user an operation failed; an alert window unless replaced. */
    std::function<void (const juce::String& title, const juce::String& message)> reportFailure;

    /** What the user is told when a preset could not be written to the presets file. */
    static juce::String notWrittenMessage (const Manager&, const juce::String& presetName);

    /** One preset: slot combo, marker, name, export and delete. */
    struct Row : juce::Component
    {
        explicit Row (PresetsPanel&);
        ~Row() override;
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Label nameLabel;
        juce::ComboBox slotCombo;
        juce::DrawableButton exportButton { "export", juce::DrawableButton::ImageFitted };
        juce::DrawableButton removeButton { "remove", juce::DrawableButton::ImageFitted };
        bool selected = false;
    };

private:
    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void deleteKeyPressed (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void assignedFastPresetChanged (int, int) override;
    void loadedPresetChanged (juce::String) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void launch (const juce::String& title, const juce::File& start, const juce::String& pattern, int flags, std::function<void (const juce::FileChooser&)>);

    /** The folder of a dialog's result; the documents folder after a cancelled one. */
    void rememberFolder (const juce::File& result);

    Manager& manager;

    HeaderButtonLAF headerButtonLAF;
    PanelButtonLAF panelButtonLAF;
    FastPresetComboLAF fastPresetComboLAF;

public:
    PanelCloseButton closeButton;
    juce::Label titleLabel;
    juce::ListBox presetsList { "presets", this };
    juce::TextEditor nameEditor;
    juce::TextButton saveButton { "Save" }, importButton { "Import presets.." }, saveMidiButton { "Save as MIDI file.." };

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsPanel)
};

} // namespace zarvel
