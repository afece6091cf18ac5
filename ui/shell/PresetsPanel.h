#pragma once

#include "FastPresetComboLAF.h"
#include "FocusCaretTextEditor.h"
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
    Until the presets file has been read the list is empty and says so. A change that the presets
    file could not take is told when the store's thread has tried. Message thread only.
    A row acts on the preset it shows, by name: the store's thread may change the list (another
    program's preset taken in) between the rows' last refresh and a click.
*/
class PresetsPanel : public juce::Component,
                     private juce::ListBoxModel,
                     private Manager::Listener
{
public:
    explicit PresetsPanel (Manager&);
    ~PresetsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Saves the current state under the name in the field, then closes; an empty name does nothing. */
    void save();

    /** The dialogs. */
    void exportPreset (const juce::String& presetName);
    void importPresets();
    void saveMidiFile();

    /** What the dialogs do with their result; an empty file or list is a cancelled dialog. */
    void exportChosen (const juce::String& presetName, const juce::File& result);
    void importChosen (const juce::Array<juce::File>& results);
    void midiFileChosen (const juce::File& result);

    /** The file a save dialog chose, with the extension (".kzp", ".mid") added unless its name
        already ends with it in any letter case. */
    static juce::File withExtension (const juce::File& chosen, const juce::String& extension);

    /** Where the next dialog starts. */
    juce::File getLastFolder() const { return lastFolder; }

    /** Tells the user an operation failed (a change the presets file could not take, too, when
        the store's thread has tried); an alert window unless replaced. */
    std::function<void (const juce::String& title, const juce::String& message)> reportFailure;

    /** What the user is told when a change to a preset ("kept", "deleted", "in slot 3"..) could
        not be written to the presets file, with why when that is known. */
    static juce::String notWrittenMessage (const Manager&, const PresetChange&, const juce::String& change = "kept");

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

        /** The preset the row shows, set when it is refreshed. */
        juce::String presetName;
    };

private:
    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void deleteKeyPressed (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void assignedFastPresetChanged (int, int) override;
    void loadedPresetChanged (juce::String) override;
    void presetsLoaded() override;
    void presetChangeStored (const PresetChange&, bool written) override;

    /** The preset a row shows: its component's; for the highlighted row off screen, the one it
        was highlighted on; for another row off screen, the one at its index. */
    juce::String nameShownIn (int row) const;

    /** By value: the row that asked may be bound to another preset before it returns. */
    void removePreset (juce::String name);
    void slotChosen (Row&);

    void launch (const juce::String& title, const juce::File& start, const juce::String& pattern, int chooserFlags, std::function<void (const juce::FileChooser&)>);

    /** The folder of a dialog's result; the documents folder after a cancelled one. */
    void rememberFolder (const juce::File& result);

    /** Re-reads the rows after presets came or went. The highlight stays on the preset it was on
        (given by its row and name from before), or, when that one is gone, goes to the row that
        took its place; the field then shows the highlighted name. */
    void updateRows (int selectedRow, const juce::String& selectedName);

    /** JUCE's list deletes on Backspace as on Delete: Backspace goes to the name field instead,
        as do the characters typed while the list has the keyboard (the arrows walk the rows). */
    struct TypingToField : juce::KeyListener
    {
        explicit TypingToField (juce::TextEditor& f)
            : field (f)
        {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        juce::TextEditor& field;
    };

    Manager& manager;

    HeaderButtonLAF headerButtonLAF;
    PanelButtonLAF panelButtonLAF;
    FastPresetComboLAF fastPresetComboLAF;

public:
    PanelCloseButton closeButton;
    juce::Label titleLabel;
    juce::ListBox presetsList { "presets", this };
    FocusCaretTextEditor nameEditor;
    juce::TextButton saveButton { "Save" }, importButton { "Import presets.." }, saveMidiButton { "Save as MIDI file.." };

    /** Over the list while the presets file is being read. */
    juce::Label loadingLabel { {}, "Loading presets.." };

private:
    TypingToField typingToField { nameEditor };
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastFolder;

    /** The preset the highlight was put on. */
    juce::String highlightedName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsPanel)
};

} // namespace zarvel
