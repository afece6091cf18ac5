/*
 * Runs the presets side panel: a name field with Save, a ListBox of presets whose Row components
 * hold a fast-preset slot combo, export and delete buttons, and buttons to import preset files and
 * to export the sequence as a MIDI file. The panel is the list's model and a listener of the
 * Manager. The manager's notifications rebind the rows, hide the loading label once the presets
 * are read, and report failed writes through reportFailure. Deleting, importing and reloading keep
 * the highlight on the same preset by name through updateRows, and the name field mirrors the
 * highlighted row. File dialogs go through launch, which holds one FileChooser, and
 * rememberFolder.
 */
#include "PresetsPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "NotWrittenMessage.h"
#include "Percent.h"
#include "PresetFile.h"
#include "Xml.h"

namespace zarvel
{
namespace
{
    using Percent::truncated;

    // The start folder, and the fallback after a cancelled dialog.
    juce::File documentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    // Save dialogs ask before overwriting and keep the typed name when the folder changes.
    constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
        | juce::FileBrowserComponent::warnAboutOverwriting
        | juce::FileBrowserComponent::doNotClearFileNameOnRootChange;
} // namespace

PresetsPanel::PresetsPanel (Manager& m)
    : manager (m),
      lastFolder (documentsFolder())
{
    // Shows each failed write as an asynchronous warning box, so nothing waits for the user.
    reportFailure = [this] (const juce::String& title, const juce::String& message) {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, this);
    };

    titleLabel.setText ("Presets", juce::dontSendNotification);
    titleLabel.setColour (juce::Label::textColourId, Colours::whiteText);
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    closeButton.setLookAndFeel (&headerButtonLAF);
    addAndMakeVisible (closeButton);

    presetsList.setMultipleSelectionEnabled (false);
    presetsList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetsList.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, Colours::panelBackground);
    // Printable keys and Backspace typed while the list has focus go into the field (see
    // TypingToField::keyPressed).
    presetsList.addKeyListener (&typingToField);
    addAndMakeVisible (presetsList);

    // None of these buttons takes the keyboard, so focus stays with the list or the name field.
    for (auto* b : { &saveButton, &importButton, &saveMidiButton })
    {
        b->setWantsKeyboardFocus (false);
        b->setLookAndFeel (&panelButtonLAF);
    }

    saveButton.onClick = [this] { save(); };
    addAndMakeVisible (saveButton);

    nameEditor.setColour (juce::TextEditor::backgroundColourId, Colours::controlBackground);
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    nameEditor.setColour (juce::TextEditor::textColourId, Colours::whiteText);
    nameEditor.setColour (juce::CaretComponent::caretColourId, Colours::whiteText);
    // Return goes through the button, so it takes the same path as a click.
    nameEditor.onReturnKey = [this] { saveButton.triggerClick(); };
    nameEditor.setInputRestrictions (Xml::maxNameLength); // typing or pasting stops at the longest name
    addAndMakeVisible (nameEditor);

    importButton.onClick = [this] { importPresets(); };
    addAndMakeVisible (importButton);

    saveMidiButton.onClick = [this] { saveMidiFile(); };
    addAndMakeVisible (saveMidiButton);

    // A large library takes seconds to read: an empty list would say there are no presets.
    loadingLabel.setColour (juce::Label::textColourId, Colours::whiteText);
    loadingLabel.setJustificationType (juce::Justification::centred);
    loadingLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (loadingLabel);
    // Shown only while the manager's presets are not yet read; presetsLoaded hides it.
    loadingLabel.setVisible (! manager.presets->isLoaded());

    // Registered last, so no notification arrives before the children are set up.
    manager.addListener (this);
}

PresetsPanel::~PresetsPanel()
{
    // Stops notifications, then drops any open dialog, whose callback captures this.
    manager.removeListener (this);
    fileChooser.reset();

    // The rows and controls go before the looks they draw with.
    presetsList.removeKeyListener (&typingToField);
    // Without a model the list asks this panel for no more rows while it is torn down.
    presetsList.setModel (nullptr);
    for (auto* c : { (juce::Component*) &closeButton, (juce::Component*) &saveButton, (juce::Component*) &importButton,
                     (juce::Component*) &saveMidiButton })
        c->setLookAndFeel (nullptr);
}

//==============================================================================
void PresetsPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();

    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), Percent::of (w, 2.0f));

    // The list's backdrop is painted here, behind the transparent ListBox, and only while the list
    // shows.
    if (presetsList.isVisible())
    {
        const auto r = presetsList.getBounds().toFloat();
        g.setColour (Colours::controlBackground);
        g.fillRoundedRectangle (r, Percent::of (w, 1.0f));
        g.drawRoundedRectangle (r, Percent::of (w, 1.0f), 2.0f);
    }
}

void PresetsPanel::resized()
{
    const int w = getWidth(), h = getHeight();

    const int t = juce::jmin (h, truncated (h, 10.0f));
    titleLabel.setBounds (0, 0, w, t);
    titleLabel.setFont (Fonts::extrabold (Percent::of ((float) t, 27.0f), 0.1f));

    const int m = truncated (w, 3.0f), v = truncated (t, 30.0f);
    const int rw = Percent::size (w - 2 * m), rh = Percent::size (t - 2 * v);
    const int s = juce::jmin (rw, rh);
    closeButton.setBounds (w - m - s, v, s, rh);

    // Example with w = 400, h = 1000: the title band is 100 and the close button sits at (348,
    // 30), 40 square. Fields are 368 wide at x = 16: the name field at y = 100, Save at 165,
    // Import at 880 and the MIDI export at 935, each 45 high. The list sits at (8, 240), 384 by
    // 620, with rows 50 high.
    const int a = truncated (w, 2.0f), n = truncated (h, 1.0f);
    const int x0 = a, cw = Percent::size (w - 2 * a);
    int y = t + n, ch = Percent::size (h - t - 2 * n);
    const int innerWidth = Percent::size (cw - 2 * a);

    const int e = juce::jmin (ch, truncated (h, 4.5f));
    nameEditor.setBounds (2 * a, y - n, innerWidth, e);
    y += e;
    ch -= e;

    const auto font = Fonts::bold (Percent::of ((float) e, 53.0f), 0.1f);
    nameEditor.setFont (font);
    nameEditor.applyFontToAllText (font);
    // The left indent is half the field height; the top indent centres the font's line in the
    // field and is held at zero when font and border are taller.
    nameEditor.setIndents (truncated (e, 50.0f), juce::jmax (0, (int) (((float) e - font.getHeight() - (float) (nameEditor.getBorder().getTopAndBottom())) * 0.5f)));

    const int gap = juce::jmin (ch, truncated (h, 2.0f));
    y += gap;
    ch -= gap;

    int b = juce::jmin (ch, truncated (h, 4.5f));
    saveButton.setBounds (2 * a, y - n, innerWidth, b);
    y += b;
    ch -= b;

    // The two lower buttons stack up from the bottom of what remains, MIDI export lowest, each
    // with a 1 % gap; the list takes what is left between them and Save.
    ch = Percent::size (ch - n);
    b = juce::jmin (ch, truncated (h, 4.5f));
    saveMidiButton.setBounds (2 * a, y + ch - b, innerWidth, b);
    ch -= b;

    ch = Percent::size (ch - n);
    b = juce::jmin (ch, truncated (h, 4.5f));
    importButton.setBounds (2 * a, y + ch - b, innerWidth, b);
    ch -= b;

    const int k = truncated (h, 2.0f);
    presetsList.setBounds (x0, y + k, cw, Percent::size (ch - 2 * k));
    // At least 1, so a tiny panel still gives the list a row height.
    presetsList.setRowHeight (juce::jmax (1, truncated (h, 5.0f)));
    presetsList.updateContent();

    const int rowHeight = presetsList.getRowHeight();
    // The loading message covers the first row only.
    loadingLabel.setBounds (presetsList.getBounds().withHeight (juce::jmin (presetsList.getHeight(), rowHeight)));
    loadingLabel.setFont (Fonts::extrabold (Percent::of ((float) rowHeight, 42.5f), 0.1f));
}

//==============================================================================
int PresetsPanel::getNumRows()
{
    return manager.getNumPresets();
}

juce::Component* PresetsPanel::refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing)
{
    // A reused component that is a Row is rebound; anything else is deleted and replaced.
    auto* item = dynamic_cast<Row*> (existing);

    if (row < 0 || row >= getNumRows())
    {
        // Rows past the end get no component, and the old one is deleted because the list hands it
        // over.
        delete existing;
        return nullptr;
    }

    if (item == nullptr)
    {
        delete existing;
        item = new Row (*this);
    }

    // Rows are reused for other presets as the list scrolls: everything is bound again.
    const auto name = manager.getPresetName (row);
    int slot = -1;

    {
        // Read under the presets lock; -1 means no slot, so the combo index slot + 1 is 0 for "-"
        // and 1 to 16 for slots 0 to 15.
        const juce::ScopedLock sl (manager.presets->lock);
        slot = manager.presets->slotOf (name);
    }

    item->selected = isRowSelected;
    item->presetName = name;
    // No notification, so binding a row does not call slotChosen.
    item->slotCombo.setSelectedItemIndex (slot + 1, juce::dontSendNotification);
    // The loaded preset's name is shown in blue.
    item->nameLabel.setColour (juce::Label::textColourId, name == manager.loadedPreset ? Colours::blueText : Colours::whiteText);
    item->nameLabel.setText (name, juce::dontSendNotification);
    item->repaint();
    return item;
}

void PresetsPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // A click on the highlighted row changes no selection, yet shows its name again.
    selectedRowsChanged (row);
}

void PresetsPanel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (row < 0)
        return;

    // Loads by the name the row shows rather than by index, then closes through the close button's
    // listeners.
    manager.loadPreset (nameShownIn (row));
    closeButton.triggerClick();
}

void PresetsPanel::deleteKeyPressed (int row)
{
    if (row >= 0)
        removePreset (nameShownIn (row));
}

// Tries three sources in order: the live Row's stored name, the remembered highlight if this is
// the selected row, and last the manager's name at that index.
juce::String PresetsPanel::nameShownIn (int row) const
{
    if (auto* item = dynamic_cast<Row*> (presetsList.getComponentForRowNumber (row)))
        return item->presetName;

    // The list may have changed under it since: the highlight stays with its preset.
    if (row >= 0 && row == presetsList.getSelectedRow() && highlightedName.isNotEmpty())
        return highlightedName;

    return manager.getPresetName (row);
}

void PresetsPanel::removePreset (juce::String name)
{
    // Taken before the removal, which shifts the rows below.
    const int selectedRow = presetsList.getSelectedRow();
    const auto selectedName = nameShownIn (selectedRow);

    manager.removePreset (name);
    updateRows (selectedRow, selectedName);

    // Saved again, a deleted name left in the field would bring the preset back, whether it was
    // highlighted or typed over another highlighted preset.
    if (nameEditor.getText() == name)
        nameEditor.clear();
}

// Selects the highlighted preset again by name. If it is gone, the same row index is kept, clamped
// to the new last row; an empty list selects nothing. Example: rows A, B, C with B selected and B
// removed gives row = min(1, 1) = 1, so C is highlighted and its name fills the field.
void PresetsPanel::updateRows (int selectedRow, const juce::String& selectedName)
{
    presetsList.updateContent();
    presetsList.repaint();

    if (selectedRow < 0)
        return;

    int row = -1;

    {
        const juce::ScopedLock sl (manager.presets->lock);
        row = manager.presets->indexOfPreset (selectedName);
    }

    if (row < 0)
        row = juce::jmin (selectedRow, getNumRows() - 1);

    if (row < 0)
        return;

    // The same preset on another row keeps what was typed; another preset shows its name.
    const auto typed = nameEditor.getText();
    const auto name = manager.getPresetName (row);
    // selectRow may call selectedRowsChanged, which writes highlightedName and the field; both are
    // set again right after.
    presetsList.selectRow (row);
    highlightedName = name;
    nameEditor.setText (name == selectedName ? typed : name, juce::dontSendNotification);
}

void PresetsPanel::selectedRowsChanged (int lastRowSelected)
{
    // Cleared first, so nameShownIn reads the row or the manager, not the old highlight; with no
    // row selected the field keeps what was typed.
    highlightedName = {};

    if (lastRowSelected >= 0)
    {
        highlightedName = nameShownIn (lastRowSelected);
        nameEditor.setText (highlightedName, juce::dontSendNotification);
    }
}

void PresetsPanel::assignedFastPresetChanged (int, int)
{
    // A slot moving from one preset to another changes two rows: every row reads its slot again.
    presetsList.updateContent();
}

void PresetsPanel::loadedPresetChanged (juce::String)
{
    // updateContent rebinds every row, so the name colours follow the loaded preset.
    presetsList.updateContent();
}

void PresetsPanel::presetsLoaded()
{
    loadingLabel.setVisible (false);

    // Presets another program saved or deleted move the rows: the highlight stays on its preset.
    const int selectedRow = presetsList.getSelectedRow();
    updateRows (selectedRow, nameShownIn (selectedRow));
}

void PresetsPanel::presetChangeStored (const PresetChange& change, bool written)
{
    // Successful writes need no message.
    if (written)
        return;

    using Kind = PresetChange::Kind;

    switch (change.kind)
    {
        case Kind::save: reportFailure ("Preset not saved", notWrittenMessage (manager, change)); break;
        case Kind::remove: reportFailure ("Preset not deleted", notWrittenMessage (manager, change, "deleted")); break;
        case Kind::import: reportFailure ("Presets not saved", notWrittenMessage (manager, change)); break;

        case Kind::slot:
            reportFailure ("Fast preset not saved",
                           notWrittenMessage (manager, change, change.slot < 0 ? juce::String ("in no slot") : "in slot " + juce::String (change.slot + 1)));
            break;

        // The fast-preset bar tells its own.
        case Kind::none:
        case Kind::fastSave:
        case Kind::fastOverwrite: break;
    }
}

void PresetsPanel::slotChosen (Row& item)
{
    // Combo index 0 ("-") becomes -1, and index n becomes slot n - 1.
    manager.setAssignedFastPresetForPreset (item.presetName, item.slotCombo.getSelectedItemIndex() - 1);

    // The manager may refuse (a preset without a name has no slot, a deleted one none): show
    // what it holds.
    const juce::ScopedLock sl (manager.presets->lock);
    // Read under the lock, as every slotOf call here is.
    item.slotCombo.setSelectedItemIndex (manager.presets->slotOf (item.presetName) + 1, juce::dontSendNotification);
}

//==============================================================================
void PresetsPanel::save()
{
    const auto name = nameEditor.getText();

    // An empty name saves nothing and leaves the panel open.
    if (name.isEmpty())
        return;

    manager.savePreset (name);
    presetsList.updateContent();
    closeButton.triggerClick();
}

juce::String PresetsPanel::notWrittenMessage (const Manager& m, const PresetChange& stored, const juce::String& change)
{
    return zarvel::notWrittenMessage (stored.name, change, m.presetsFile, stored.why);
}

void PresetsPanel::launch (const juce::String& title, const juce::File& start, const juce::String& pattern, int chooserFlags,
                           std::function<void (const juce::FileChooser&)> done)
{
    // One dialog at a time: a new one replaces the last.
    fileChooser = std::make_unique<juce::FileChooser> (title, start, pattern);
    // The previous chooser is destroyed when fileChooser is replaced; done runs later with the
    // dialog's result.
    fileChooser->launchAsync (chooserFlags, std::move (done));
}

void PresetsPanel::rememberFolder (const juce::File& result)
{
    // A cancelled dialog (an empty File) sends the next one back to Documents rather than to the
    // last folder.
    lastFolder = result == juce::File() ? documentsFolder() : result.getParentDirectory();
}

void PresetsPanel::exportPreset (const juce::String& name)
{
    // The lambda copies name, so it still holds when the dialog ends, whatever the row shows by
    // then.
    launch ("Export preset file..", lastFolder.getChildFile (PresetFile::fileNameFor (name)), PresetFile::pattern, saveFlags,
            [this, name] (const juce::FileChooser& chooser) { exportChosen (name, chooser.getResult()); });
}

void PresetsPanel::exportChosen (const juce::String& presetName, const juce::File& result)
{
    rememberFolder (result);

    if (result == juce::File())
        return;

    // Adds the extension when the chosen name lacks it.
    const auto file = withExtension (result, PresetFile::extension);

    if (! PresetFile::exportPreset (manager, presetName, file))
        reportFailure ("Preset not exported", "\"" + presetName + "\" could not be written to " + file.getFullPathName() + ".");
}

void PresetsPanel::importPresets()
{
    launch ("Import preset files..", lastFolder, PresetFile::pattern,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems,
            [this] (const juce::FileChooser& chooser) { importChosen (chooser.getResults()); });
}

void PresetsPanel::importChosen (const juce::Array<juce::File>& results)
{
    if (results.isEmpty())
    {
        // Cancelling an import also sends the next dialog back to Documents.
        rememberFolder ({});
        return;
    }

    rememberFolder (results.getFirst());
    const int selectedRow = presetsList.getSelectedRow();
    const auto selectedName = nameShownIn (selectedRow);
    juce::Array<juce::File> refused;
    // importFiles fills refused with the files it could not read; the highlight is then restored
    // by name.
    PresetFile::importFiles (manager, results, &refused);
    updateRows (selectedRow, selectedName);

    if (refused.isEmpty())
        return;

    juce::StringArray lines ("These files are not preset files this version can read:");

    for (auto& f : refused)
        lines.add (f.getFullPathName());

    // The title says whether every file or only some were refused.
    reportFailure (refused.size() == results.size() ? "Presets not imported" : "Some presets not imported", lines.joinIntoString ("\n"));
}

void PresetsPanel::saveMidiFile()
{
    // The default name carries the current time; withExtension adds ".mid" after the dialog.
    const auto name = "Zarvel Sequence " + juce::Time::getCurrentTime().formatted ("(%Y.%m.%d-%H.%M)");
    launch ("Export sequence as MIDI file..", lastFolder.getChildFile (name), "*.mid", saveFlags,
            [this] (const juce::FileChooser& chooser) { midiFileChosen (chooser.getResult()); });
}

void PresetsPanel::midiFileChosen (const juce::File& result)
{
    rememberFolder (result);

    if (result == juce::File())
        return;

    const auto file = withExtension (result, ".mid");

    if (! manager.exportToMidiFile (file))
    {
        reportFailure ("MIDI file not saved", "The riffs could not be written to " + file.getFullPathName() + ".");
        return;
    }

    // Closes only on success, so the panel stays open for another try after a failure message.
    closeButton.triggerClick();
}

juce::File PresetsPanel::withExtension (const juce::File& chosen, const juce::String& extension)
{
    // Only the extension itself counts: "Pad v1.2" or a name with the date in it holds dots too.
    if (chosen.getFileName().endsWithIgnoreCase (extension))
        return chosen;

    // Example with ".mid": "Riff.MID" is kept as chosen, and "Pad v1.2" becomes "Pad v1.2.mid".
    return chosen.getSiblingFile (chosen.getFileName() + extension);
}

bool PresetsPanel::TypingToField::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Delete comes with the character 0x7f on X: it stays the list's.
    const auto c = key.getTextCharacter();
    const auto mods = key.getModifiers();
    // Return and the other control characters fall below ' ', so only printable text without
    // Command, Ctrl or Alt counts as typed.
    const bool typed = c >= ' ' && c != 0x7f && ! (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown());

    if (! key.isKeyCode (juce::KeyPress::backspaceKey) && ! typed)
        return false;

    // The key is replayed in the field at the end of its text; every other key returns false and
    // stays with the list.
    field.grabKeyboardFocus();
    field.moveCaretToEnd();
    field.keyPressed (key);
    return true;
}

//==============================================================================
PresetsPanel::Row::Row (PresetsPanel& owner)
{
    // Clicks on the row's empty parts reach the list: selection and double-click.
    setInterceptsMouseClicks (false, true);

    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    // Item ids are index + 1: "-" has id 1 and index 0, and slot n has index n, matching the slot
    // + 1 used when rows are bound.
    slotCombo.addItem ("-", 1);
    for (int s = 1; s <= 16; ++s)
        slotCombo.addItem (juce::String (s), s + 1);
    slotCombo.setSelectedId (1, juce::dontSendNotification);
    // Rows draw with the owner's looks, so the destructor below detaches them before the owner's
    // looks go.
    slotCombo.setLookAndFeel (&owner.fastPresetComboLAF);
    // Reports to the panel that owns the list this row lives in.
    slotCombo.onChange = [this, &owner] { owner.slotChosen (*this); };

    // A click on the row would give it the keyboard (the first control of the row that wants it),
    // and the arrow keys would change the slot: the list keeps the keyboard instead.
    slotCombo.setWantsKeyboardFocus (false);
    addAndMakeVisible (slotCombo);

    const auto& images = Images::images();
    exportButton.setImages (images.exportNormal.get(), nullptr, images.exportDown.get());
    removeButton.setImages (images.trashNormal.get(), nullptr, images.trashDown.get());
    // presetName is read at click time, so a reused row acts on the preset it shows now.
    exportButton.onClick = [this, &owner] { owner.exportPreset (presetName); };
    removeButton.onClick = [this, &owner] { owner.removePreset (presetName); };

    for (auto* b : { &exportButton, &removeButton })
    {
        b->setLookAndFeel (&owner.headerButtonLAF);
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
    }
}

PresetsPanel::Row::~Row()
{
    for (auto* c : { (juce::Component*) &slotCombo, (juce::Component*) &exportButton, (juce::Component*) &removeButton })
        c->setLookAndFeel (nullptr);
}

void PresetsPanel::Row::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    if (selected)
    {
        // The selection band is inset 5 % at top and bottom.
        const int k = truncated (h, 5.0f);
        g.setColour (Colours::panelBackground);
        g.fillRect (0, k, w, Percent::size (h - 2 * k));
    }

    const auto hf = (float) h;
    // The marker box starts at 19 % of the width, is half the height wide, and spans 35 % to 65 %
    // of the height; the image is only ever shrunk to fit.
    const juce::Rectangle<float> marker (Percent::of ((float) w, 19.0f), Percent::of (hf, 35.0f), Percent::of (hf, 50.0f),
                                         hf - Percent::of (hf, 70.0f));
    Images::images().presetRowMarker->drawWithin (g, marker, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

void PresetsPanel::Row::resized()
{
    // Example with w = 400, h = 50: the combo is at (12, 12), 56 by 26, the delete button at x =
    // 362 and the export button at x = 328, both 26 square. The name label is at x = 104, 212
    // wide.
    const int w = getWidth(), h = getHeight();
    const int m = truncated (w, 3.0f), v = truncated (h, 25.0f);
    const int rw = Percent::size (w - 2 * m), rh = Percent::size (h - 2 * v);

    const int c = juce::jmin (rw, truncated (w, 14.0f));
    slotCombo.setBounds (m, v, c, rh);
    int r = rw - c;

    int s = juce::jmin (r, rh);
    removeButton.setBounds (m + rw - s, v, s, rh);
    r -= s;

    r = Percent::size (r - truncated (w, 2.0f));
    s = juce::jmin (r, rh);
    exportButton.setBounds (m + c + r - s, v, s, rh);
    r -= s;

    const int x = m + c + truncated (w, 3.0f) + truncated (w, 6.0f);
    nameLabel.setBounds (x, v, Percent::size (Percent::size (r - 2 * truncated (w, 3.0f)) - truncated (w, 6.0f)), rh);
    nameLabel.setFont (Fonts::extrabold (Percent::of ((float) rh, 85.0f), 0.1f));
}

} // namespace zarvel
