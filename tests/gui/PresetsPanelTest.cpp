// The presets panel in the editor: saving from the name field, loading by double-click, deleting,
// fast-preset slots, the order of the rows, and what the file dialogs do with their results
// (export, import, MIDI file), failures included, without showing a dialog.
#include "EditorFixture.h"
#include "Colours.h"
#include "FileWriteFaults.h"
#include "PresetFile.h"
#include "Storage.h"
#include "Xml.h"

using namespace zt;

namespace
{
struct PresetsFlow : EditorFixture
{
    PresetsPanel& panel() { return *editor->presetsPanel; }

    void openPanel()
    {
        click (*editor->headerPanel->presetsButton);
        settle();
        ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::presets);
    }

    PresetsPanel::Row& row (int index)
    {
        auto* r = dynamic_cast<PresetsPanel::Row*> (panel().presetsList.getComponentForRowNumber (index));
        jassert (r != nullptr);
        return *r;
    }

    std::vector<juce::String> rowNames()
    {
        std::vector<juce::String> names;
        for (int i = 0; i < panel().presetsList.getModel()->getNumRows(); ++i)
            names.push_back (row (i).nameLabel.getText());
        return names;
    }

    /** A point of a row that belongs to the list (between the slot combo and the name). */
    juce::Point<int> emptyPartOf (PresetsPanel::Row& r)
    {
        return panel().presetsList.getLocalPoint (&r, juce::Point<int> (r.slotCombo.getRight() + 2, r.getHeight() / 2));
    }

    void type (juce::Component& c, const juce::String& text)
    {
        for (auto ch : text)
            key (c, juce::KeyPress (0, {}, ch));
    }

    std::vector<std::pair<juce::String, juce::String>> failures;

    void catchFailures()
    {
        panel().reportFailure = [this] (const juce::String& title, const juce::String& message) { failures.emplace_back (title, message); };
    }

    juce::File outside (const juce::String& name) const { return user.root.getChildFile ("exchange").getChildFile (name); }
};
} // namespace

TEST_F (PresetsFlow, TypeANameAndReturnSavesAndCloses)
{
    open();
    openPanel();
    EXPECT_TRUE (panel().nameEditor.hasKeyboardFocus (false));

    riff (0).setStepsCount (5);
    type (panel().nameEditor, "Groove");
    key (panel().nameEditor, juce::KeyPress (juce::KeyPress::returnKey));
    settle();

    EXPECT_EQ (manager().getNumPresets(), 1);
    EXPECT_EQ (manager().getPresetName (0), "Groove");
    EXPECT_EQ (manager().loadedPreset, "Groove");
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);

    // Opened again, the field holds the loaded preset's name; emptied, "Save" does nothing.
    openPanel();
    EXPECT_EQ (panel().nameEditor.getText(), "Groove");
    panel().nameEditor.clear();
    click (panel().saveButton);
    settle();
    EXPECT_EQ (manager().getNumPresets(), 1);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::presets);
}

// 11,200 characters of Russian on the clipboard, Ctrl+V in the field, Return, a restart: the
// preset is there, under the name the field took.
TEST_F (PresetsFlow, APastedNameOfAnyLengthIsThereAtTheNextStart)
{
    open();
    openPanel();

    const auto russian = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 "), 1600);
    juce::SystemClipboard::copyTextToClipboard (russian);
    ASSERT_TRUE (key (panel().nameEditor, juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)));
    const auto name = panel().nameEditor.getText();
    ASSERT_TRUE (name.isNotEmpty() && russian.startsWith (name));

    key (panel().nameEditor, juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    ASSERT_EQ (manager().getNumPresets(), 1);

    close();
    processor.reset();
    processor = std::make_unique<Processor>();
    manager().presets->waitUntilLoaded();

    ASSERT_EQ (manager().getNumPresets(), 1);
    EXPECT_EQ (manager().getPresetName (0), name);
    EXPECT_FALSE (user.folder().getChildFile ("presets.xml.bad").exists());
    EXPECT_EQ (name.length(), Xml::maxNameLength) << "pasting stops at the longest name";
}

TEST_F (PresetsFlow, RowsLoadDeleteAndHoldSlotsInNameOrder)
{
    for (auto* name : { "b", "B", "a", "Pad" })
        manager().savePreset (name);
    riff (1).setStepsCount (3);
    manager().savePreset ("Zed");
    riff (1).setStepsCount (16);
    open();
    openPanel();
    drainMessages();

    // Code point order: capitals first.
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "B", "Pad", "Zed", "a", "b" }));

    // A click selects a row and puts its name in the field; a double-click loads it and closes.
    Mouse mouse (panel().presetsList);
    mouse.click (emptyPartOf (row (2)));
    EXPECT_EQ (panel().nameEditor.getText(), "Zed");
    mouse.click (emptyPartOf (row (2)));
    settle();
    EXPECT_EQ (riff (1).getStepsCount(), 3);
    EXPECT_EQ (manager().loadedPreset, "Zed");
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);

    openPanel();
    EXPECT_EQ (textColour (recordGlyphs (row (2).nameLabel)), Colours::blueText);
    EXPECT_EQ (textColour (recordGlyphs (row (1).nameLabel)), Colours::whiteText);

    // Slot "3" to "Pad", then to "a": "Pad" loses it.
    auto chooseSlot = [this] (int r, int index) {
        row (r).slotCombo.setSelectedItemIndex (index, juce::sendNotificationSync);
        drainMessages();
    };
    chooseSlot (1, 3);
    EXPECT_EQ (manager().presets->slotOf ("Pad"), 2);
    chooseSlot (3, 3);
    EXPECT_EQ (manager().presets->slotOf ("a"), 2);
    EXPECT_EQ (manager().presets->slotOf ("Pad"), -1);
    EXPECT_EQ (row (1).slotCombo.getText(), "-");
    EXPECT_EQ (row (3).slotCombo.getText(), "3");
    chooseSlot (3, 0);
    EXPECT_EQ (manager().presets->slotOf ("a"), -1);

    // The trash button deletes its own row's preset; rows past the end have no component.
    click (row (0).removeButton);
    drainMessages();
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Pad", "Zed", "a", "b" }));
    EXPECT_EQ (panel().presetsList.getComponentForRowNumber (4), nullptr);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::presets);
}

TEST_F (PresetsFlow, OnlyDeleteDeletesAndTheFieldFollowsTheHighlight)
{
    for (auto* name : { "Bass", "Lead 9", "Zeta", "alpha", "bass" })
        manager().savePreset (name);
    open();
    openPanel();
    drainMessages();
    ASSERT_EQ (rowNames(), (std::vector<juce::String> { "Bass", "Lead 9", "Zeta", "alpha", "bass" }));

    Mouse mouse (panel().presetsList);
    auto clickRow = [&] (int index) {
        // Apart from the last click, so that two on one row stay two clicks.
        pump (juce::MouseEvent::getDoubleClickTimeout() + 50);
        mouse.click (emptyPartOf (row (index)));
    };
    // A real key, and time for it to act: presets or the field change.
    auto press = [this] (int keyCode) {
        const auto presets = manager().getNumPresets();
        const auto text = panel().nameEditor.getText();
        ASSERT_TRUE (pressRealKey (panel(), juce::KeyPress (keyCode)));
        pumpUntil ([&] { return manager().getNumPresets() != presets || panel().nameEditor.getText() != text; });
    };
    auto selected = [this] { return panel().presetsList.getSelectedRow(); };

    // Delete on the clicked row deletes it; the highlight stays in place, on the next preset, and
    // the field follows it.
    clickRow (2);
    ASSERT_EQ (panel().nameEditor.getText(), "Zeta");
    press (juce::KeyPress::deleteKey);
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Bass", "Lead 9", "alpha", "bass" }));
    EXPECT_EQ (selected(), 2);
    EXPECT_EQ (panel().nameEditor.getText(), "alpha");

    // Backspace after a click edits the name, never the presets.
    clickRow (2);
    EXPECT_EQ (panel().nameEditor.getText(), "alpha");
    press (juce::KeyPress::backspaceKey);
    ASSERT_EQ (manager().getNumPresets(), 4);
    EXPECT_EQ (panel().nameEditor.getText(), "alph");
    EXPECT_TRUE (panel().nameEditor.hasKeyboardFocus (false));

    // A click on the highlighted row shows its name again.
    clickRow (2);
    EXPECT_EQ (panel().nameEditor.getText(), "alpha");

    // The last row deleted: the highlight moves up to the new last row.
    clickRow (3);
    press (juce::KeyPress::deleteKey);
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Bass", "Lead 9", "alpha" }));
    EXPECT_EQ (selected(), 2);
    EXPECT_EQ (panel().nameEditor.getText(), "alpha");

    // A trash button above the highlight: the highlight stays on its preset.
    click (row (0).removeButton);
    drainMessages();
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Lead 9", "alpha" }));
    EXPECT_EQ (selected(), 1);
    EXPECT_EQ (panel().nameEditor.getText(), "alpha");

    // A double-click still loads and closes.
    clickRow (0);
    mouse.click (emptyPartOf (row (0)));
    settle();
    EXPECT_EQ (manager().loadedPreset, "Lead 9");
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
}

// The list changes while the panel shows it: another instance saves a preset that sorts first, as
// the store's thread takes in another program's, and every preset moves down a row before the rows
// are refreshed. A row's slot, bin, export and double-click act on the preset it shows, not on
// the one now at its index.
TEST_F (PresetsFlow, ARowActsOnThePresetItShowsAfterTheListChangedUnderIt)
{
    for (auto* name : { "Bass", "Lead", "Pad" })
        manager().savePreset (name);
    auto other = std::make_unique<Processor>();
    open();
    openPanel();
    catchFailures();
    drainMessages();

    int saved = 0;
    const auto listMovesDown = [&] {
        panel().presetsList.updateContent();
        other->manager.savePreset ("A" + juce::String (++saved));
    };

    listMovesDown();
    ASSERT_EQ (row (1).nameLabel.getText(), "Lead");
    ASSERT_EQ (manager().getPresetName (1), "Bass");
    row (1).slotCombo.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (manager().presets->slotOf ("Lead"), 2);
    EXPECT_EQ (manager().presets->slotOf ("Bass"), -1);
    EXPECT_EQ (row (1).slotCombo.getText(), "3");

    listMovesDown();
    ASSERT_EQ (row (1).nameLabel.getText(), "Bass");
    click (row (1).removeButton);
    EXPECT_EQ (manager().presets->findPreset ("Bass"), nullptr);
    EXPECT_NE (manager().presets->findPreset ("A2"), nullptr);

    // The export dialog proposes the row's preset, and exports it when confirmed.
    listMovesDown();
    ASSERT_EQ (row (3).nameLabel.getText(), "Pad");
    const auto exported = panel().getLastFolder().getChildFile ("Pad.kzp");
    click (row (3).exportButton);
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    dialog->exitModalState (1);
    EXPECT_TRUE (pumpUntil ([&] { return exported.existsAsFile(); }));
    const auto preset = PresetFile::readPreset (exported);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("name"), "Pad");
    EXPECT_TRUE (failures.empty());

    // A click selects a row (which refreshes the rows); the list moves before the second click.
    pump (juce::MouseEvent::getDoubleClickTimeout() + 50); // apart from the export click
    panel().presetsList.updateContent();
    ASSERT_EQ (row (3).nameLabel.getText(), "Lead");
    Mouse mouse (panel().presetsList);
    mouse.click (emptyPartOf (row (3)));
    ASSERT_EQ (panel().nameEditor.getText(), "Lead");
    listMovesDown();
    mouse.click (emptyPartOf (row (3)));
    settle();
    EXPECT_EQ (manager().loadedPreset, "Lead");

    other.reset();
    drainMessages();
}

// The highlighted preset scrolled out of view while the list moves under it: Delete takes the
// preset the field shows, both before the rows are read again (another instance in this process
// saved) and after the store read what another program saved (the highlight follows its preset).
TEST_F (PresetsFlow, TheHighlightOffScreenStaysWithItsPresetWhenTheListMoves)
{
    for (int i = 0; i < 40; ++i)
        manager().savePreset ("P" + juce::String (i).paddedLeft ('0', 2));
    auto other = std::make_unique<Processor>();
    open();
    openPanel();
    drainMessages();

    const auto highlightAndScrollAway = [&] (int index, const char* name) {
        panel().presetsList.scrollToEnsureRowIsOnscreen (index);
        pump (juce::MouseEvent::getDoubleClickTimeout() + 50); // apart from an earlier click
        Mouse (panel().presetsList).click (emptyPartOf (row (index)));
        drainMessages();
        ASSERT_EQ (panel().nameEditor.getText(), name);
        panel().presetsList.scrollToEnsureRowIsOnscreen (manager().getNumPresets() - 1);
        ASSERT_EQ (panel().presetsList.getComponentForRowNumber (index), nullptr);
    };

    highlightAndScrollAway (0, "P00");
    other->manager.savePreset ("A1");
    ASSERT_EQ (manager().getPresetName (0), "A1");
    ASSERT_TRUE (pressRealKey (panel(), juce::KeyPress (juce::KeyPress::deleteKey)));
    drainMessages();
    EXPECT_EQ (manager().presets->findPreset ("P00"), nullptr);
    EXPECT_NE (manager().presets->findPreset ("A1"), nullptr);

    highlightAndScrollAway (1, "P01");
    ASSERT_TRUE (manager().presets->flush());
    auto xml = juce::parseXML (manager().presetsFile);
    ASSERT_NE (xml, nullptr);
    auto* first = new juce::XmlElement ("Preset");
    first->setAttribute ("name", "A0");
    xml->insertChildElement (first, 0);
    ASSERT_TRUE (Storage::writeXml (*xml, manager().presetsFile));
    manager().presets->checkForChanges();
    EXPECT_TRUE (pumpUntil ([&] { return panel().presetsList.getSelectedRow() == 2; }, 5000));
    ASSERT_EQ (manager().getPresetName (0), "A0");
    EXPECT_EQ (panel().nameEditor.getText(), "P01");

    ASSERT_TRUE (pressRealKey (panel(), juce::KeyPress (juce::KeyPress::deleteKey)));
    drainMessages();
    EXPECT_EQ (manager().presets->findPreset ("P01"), nullptr);
    EXPECT_NE (manager().presets->findPreset ("A1"), nullptr);

    other.reset();
    drainMessages();
}

// After a click on a row, real keys: the arrows walk the highlight with the name in the field
// following it, and change no preset's slot; letters and digits go on the end of the name.
TEST_F (PresetsFlow, AfterARowClickTheArrowsWalkTheRowsAndLettersGoToTheField)
{
    for (auto* name : { "Alpha", "Beta", "Delta", "Gamma" })
        manager().savePreset (name);
    open();
    openPanel();
    drainMessages();

    const auto stored = manager().presetsFile.loadFileAsString();
    Mouse (panel().presetsList).click (emptyPartOf (row (1)));
    drainMessages();
    ASSERT_EQ (panel().nameEditor.getText(), "Beta");
    EXPECT_FALSE (row (1).slotCombo.hasKeyboardFocus (true));

    const struct
    {
        int keyCode;
        int row;
        const char* field;
    } walk[] = {
        { juce::KeyPress::downKey, 2, "Delta" },
        { juce::KeyPress::downKey, 3, "Gamma" },
        { juce::KeyPress::downKey, 3, "Gamma" },
        { juce::KeyPress::upKey, 2, "Delta" },
        { juce::KeyPress::upKey, 1, "Beta" },
    };

    for (const auto& step : walk)
    {
        ASSERT_TRUE (pressRealKey (panel(), juce::KeyPress (step.keyCode)));
        drainMessages();
        EXPECT_EQ (panel().presetsList.getSelectedRow(), step.row);
        EXPECT_EQ (panel().nameEditor.getText(), step.field);
    }

    for (auto* name : { "Alpha", "Beta", "Delta", "Gamma" })
        EXPECT_EQ (manager().presets->slotOf (name), -1) << name;

    EXPECT_EQ (manager().presetsFile.loadFileAsString(), stored);

    // Typed after the click: the name grows in the field, and Return saves it.
    for (auto ch : juce::String ("s2"))
        ASSERT_TRUE (pressRealKey (panel(), juce::KeyPress ((int) ch, {}, ch)));
    drainMessages();
    EXPECT_EQ (panel().nameEditor.getText(), "Betas2");
    EXPECT_TRUE (panel().nameEditor.hasKeyboardFocus (false));
    ASSERT_TRUE (pressRealKey (panel(), juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ (manager().getPresetName (2), "Betas2");
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
}

// A name typed into the field over another highlighted preset, then that named preset deleted by
// its bin: the field lets go of the name, so a later Save cannot bring the preset back.
TEST_F (PresetsFlow, ADeletedPresetsNameDoesNotStayInTheField)
{
    for (auto* name : { "Alpha", "Beta", "Delta" })
        manager().savePreset (name);
    open();
    openPanel();
    drainMessages();

    Mouse (panel().presetsList).click (emptyPartOf (row (0)));
    drainMessages();
    ASSERT_EQ (panel().nameEditor.getText(), "Alpha");

    // Backspace after the click edits the field; then the name of another preset is typed.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (pressRealKey (panel(), juce::KeyPress (juce::KeyPress::backspaceKey)));
    for (auto k : { juce::KeyPress ('d', names::shift, 'D'), juce::KeyPress ('e'), juce::KeyPress ('l'), juce::KeyPress ('t'), juce::KeyPress ('a') })
        ASSERT_TRUE (pressRealKey (panel(), k));
    drainMessages();
    ASSERT_EQ (panel().nameEditor.getText(), "Delta");
    ASSERT_EQ (panel().presetsList.getSelectedRow(), 0);

    click (row (2).removeButton);
    drainMessages();
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Alpha", "Beta" }));
    EXPECT_EQ (panel().presetsList.getSelectedRow(), 0);
    EXPECT_EQ (panel().nameEditor.getText(), "");
}

TEST_F (PresetsFlow, ExportImportAndMidiFileResults)
{
    manager().savePreset ("Bass");
    open();
    openPanel();
    catchFailures();
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (panel().getLastFolder(), documents);

    // Export: the extension is added, the panel stays open, the next dialog starts beside the file.
    panel().exportChosen ("Bass", outside ("Mine"));
    EXPECT_TRUE (outside ("Mine.kzp").existsAsFile());
    EXPECT_EQ (panel().getLastFolder(), outside ("Mine").getParentDirectory());
    EXPECT_TRUE (failures.empty());

    // A cancelled dialog: the next one starts in the documents folder again.
    panel().exportChosen ("Bass", {});
    EXPECT_EQ (panel().getLastFolder(), documents);

    // Re-imported it is a copy, listed at once.
    panel().importChosen ({ outside ("Mine.kzp") });
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Bass", "Bass_2" }));
    EXPECT_EQ (panel().getLastFolder(), outside ("Mine").getParentDirectory());

    // A failed export says so.
    const auto blocker = outside ("blocker");
    blocker.replaceWithText ("x");
    panel().exportChosen ("Bass", blocker.getChildFile ("Bass.kzp"));
    ASSERT_EQ (failures.size(), 1u);
    EXPECT_TRUE (failures[0].second.contains ("Bass"));

    // A failed MIDI save says so and leaves the panel open; a good one closes it.
    panel().midiFileChosen (blocker.getChildFile ("riff.mid"));
    settle();
    EXPECT_EQ (failures.size(), 2u);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::presets);

    panel().midiFileChosen (outside ("riff"));
    settle();
    EXPECT_TRUE (outside ("riff.mid").existsAsFile());
    EXPECT_EQ (failures.size(), 2u);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);
}

TEST (PresetsPanelFiles, TheExtensionIsAddedUnlessTheNameEndsWithIt)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const struct
    {
        const char* chosen;
        const char* extension;
        const char* expected;
    } cases[] = {
        { "Zarvel Sequence (2026.12.15-08.04)", ".mid", "Zarvel Sequence (2026.12.15-08.04).mid" },
        { "riff", ".mid", "riff.mid" },
        { "riff.MID", ".mid", "riff.MID" },
        { "riff.midi", ".mid", "riff.midi.mid" },
        { "Pad v1.2", ".kzp", "Pad v1.2.kzp" },
        { "Pad v1.2.Kzp", ".kzp", "Pad v1.2.Kzp" },
        { "Bass.kzp.bak", ".kzp", "Bass.kzp.bak.kzp" },
        { "kzp", ".kzp", "kzp.kzp" },
    };

    for (auto& c : cases)
        EXPECT_EQ (PresetsPanel::withExtension (folder.getChildFile (c.chosen), c.extension).getFileName(), c.expected);
}

TEST_F (PresetsFlow, DottedNamesAreWrittenWithTheirExtensionAndReadBack)
{
    manager().savePreset ("Pad v1.2");
    manager().savePreset ("Zed");
    open();
    openPanel();
    catchFailures();

    panel().exportChosen ("Pad v1.2", outside ("Pad v1.2"));
    EXPECT_TRUE (outside ("Pad v1.2.kzp").existsAsFile());
    panel().exportChosen ("Pad v1.2", outside ("Pad v1.2 copy.KZP"));
    EXPECT_TRUE (outside ("Pad v1.2 copy.KZP").existsAsFile());
    EXPECT_FALSE (outside ("Pad v1.2 copy.KZP.kzp").exists());

    // Read back as "Pad v1.3" above the highlighted "Zed": the highlight stays on "Zed".
    panel().presetsList.selectRow (1);
    panel().importChosen ({ outside ("Pad v1.2 copy.KZP") });
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Pad v1.2", "Pad v1.3", "Zed" }));
    EXPECT_EQ (panel().presetsList.getSelectedRow(), 2);
    EXPECT_EQ (panel().nameEditor.getText(), "Zed");

    panel().midiFileChosen (outside ("Zarvel Sequence (2026.12.15-08.04)"));
    settle();
    EXPECT_TRUE (outside ("Zarvel Sequence (2026.12.15-08.04).mid").existsAsFile());
    EXPECT_TRUE (failures.empty());
}

// The presets file cannot be written (a full disk): the save says so once the store's thread has
// tried, the preset stays listed and loaded, and the next save that can write stores it too.
TEST_F (PresetsFlow, AFailedSaveSaysSoAndALaterSaveStoresThePreset)
{
    manager().savePreset ("Keep");
    open();
    openPanel();
    catchFailures();

    {
        ScopedFileSizeLimit full (100);
        panel().nameEditor.setText ("Lost", juce::dontSendNotification);
        click (panel().saveButton);
        manager().presets->flush();
        settle();
    }

    ASSERT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0].first, "Preset not saved");
    EXPECT_TRUE (failures[0].second.contains ("\"Lost\"")) << failures[0].second;
    EXPECT_TRUE (failures[0].second.contains (manager().presetsFile.getFullPathName()));
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Keep", "Lost" }));
    EXPECT_EQ (manager().loadedPreset, "Lost");

    openPanel();
    panel().nameEditor.setText ("Later", juce::dontSendNotification);
    click (panel().saveButton);
    manager().presets->flush();
    settle();
    EXPECT_EQ (failures.size(), 1u);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::none);

    const auto onDisk = juce::parseXML (manager().presetsFile);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_EQ (onDisk->getNumChildElements(), 3);
    EXPECT_NE (onDisk->getChildByAttribute ("name", "Lost"), nullptr);
}

// Something other than a lock file stands where the presets file's lock file goes: the failed
// save says which file is in the way and what it is, not only that the presets file was not written.
TEST_F (PresetsFlow, ALockFileInTheWayIsNamedInTheMessage)
{
    const auto lockFile = manager().presetsFile.getSiblingFile (".presets.xml.lock");
    ASSERT_TRUE (lockFile.deleteFile() && lockFile.createDirectory().wasOk());
    open();
    openPanel();
    catchFailures();
    panel().nameEditor.setText ("Lost", juce::dontSendNotification);
    click (panel().saveButton);
    manager().presets->flush();
    settle();

    ASSERT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0].second, "\"Lost\" is kept for this session, but " + manager().presetsFile.getFullPathName() + " could not be written: the lock file " + lockFile.getFullPathName() + " is a folder, not a plain file.");
}

// The presets file cannot be written: a deletion or a slot change says so and holds for this
// session, and the next save that can write stores it too.
TEST_F (PresetsFlow, AFailedDeleteOrSlotChangeSaysSoAndALaterSaveStoresIt)
{
    const struct
    {
        const char* name;
        std::function<void (PresetsFlow&)> act;
        const char* title;
        const char* says;
        std::vector<juce::String> rows;
        int slotOfB;
    } cases[] = {
        { "delete", [] (PresetsFlow& t) { t.click (t.row (0).removeButton); }, "Preset not deleted", "\"A\" is deleted for this session", { "B" }, -1 },
        { "slot", [] (PresetsFlow& t) { t.row (1).slotCombo.setSelectedItemIndex (5, juce::sendNotificationSync); }, "Fast preset not saved", "\"B\" is in slot 5 for this session", { "A", "B" }, 4 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        failures.clear();
        manager().savePreset ("A");
        manager().savePreset ("B");
        manager().setAssignedFastPresetForPreset (1, -1);
        manager().removePreset ("C");
        open();
        openPanel();
        catchFailures();

        {
            ScopedFileSizeLimit full (100);
            c.act (*this);
            manager().presets->flush();
            drainMessages();
        }

        ASSERT_EQ (failures.size(), 1u);
        EXPECT_EQ (failures[0].first, c.title);
        EXPECT_TRUE (failures[0].second.contains (c.says)) << failures[0].second;
        EXPECT_TRUE (failures[0].second.contains (manager().presetsFile.getFullPathName()));
        EXPECT_EQ (rowNames(), c.rows);
        EXPECT_EQ (manager().presets->slotOf ("B"), c.slotOfB);
        EXPECT_EQ (row (c.rows.size() - 1).slotCombo.getSelectedItemIndex(), c.slotOfB + 1);

        manager().savePreset ("C");
        EXPECT_TRUE (manager().savePresetsToStorage());
        const auto onDisk = juce::parseXML (manager().presetsFile);
        ASSERT_NE (onDisk, nullptr);
        EXPECT_EQ (onDisk->getNumChildElements(), (int) c.rows.size() + 1);
        EXPECT_EQ (onDisk->getStringAttribute ("f-4"), c.slotOfB == 4 ? "B" : "");
        close();
    }
}

// The import lists the files it could not read; a preset without a name gets one; a slot the
// manager refuses is not shown.
TEST_F (PresetsFlow, ImportListsRefusedFilesAndCombosShowOnlyHeldSlots)
{
    {
        auto nameless = std::make_shared<juce::XmlElement> ("Preset");
        nameless->setAttribute ("name", ""); // as an old file may hold
        manager().presets->apply (PresetStore::Operation::add ("", nameless));
    }

    const auto good = outside ("good.kzp"), nameless = outside ("nameless.kzp"), bad = outside ("bad.kzp");
    good.getParentDirectory().createDirectory();
    good.replaceWithText ("<KestravaZarvel_Preset v=\"10.0.0\"><Preset name=\"Good\"/></KestravaZarvel_Preset>");
    nameless.replaceWithText ("<KestravaZarvel_Preset v=\"3.1.1\"><Preset/></KestravaZarvel_Preset>");
    bad.replaceWithText ("<KestravaZarvel_Preset v=\"3.1.0\"><Preset name=\"Old\"/></KestravaZarvel_Preset>");

    open();
    openPanel();
    catchFailures();
    panel().importChosen ({ good, nameless, bad });
    drainMessages();

    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "", "Good", "Imported" }));
    ASSERT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0].first, "Some presets not imported");
    EXPECT_TRUE (failures[0].second.contains (bad.getFullPathName())) << failures[0].second;
    EXPECT_FALSE (failures[0].second.contains (good.getFullPathName()));

    // All refused: said so too; nothing refused: nothing said.
    panel().importChosen ({ bad });
    EXPECT_EQ (failures.size(), 2u);
    EXPECT_EQ (failures[1].first, "Presets not imported");
    panel().importChosen ({ good });
    EXPECT_EQ (failures.size(), 2u);
    drainMessages();

    // The nameless preset cannot hold a slot: its combo goes back to "-". The imported one can.
    row (0).slotCombo.setSelectedItemIndex (4, juce::sendNotificationSync);
    drainMessages();
    EXPECT_EQ (row (0).slotCombo.getText(), "-");
    row (3).slotCombo.setSelectedItemIndex (4, juce::sendNotificationSync);
    drainMessages();
    EXPECT_EQ (manager().getPresetName (3), "Imported");
    EXPECT_EQ (row (3).slotCombo.getText(), "4");
    EXPECT_EQ (manager().presets->slotOf ("Imported"), 3);
}
