// The control panel's scale menu: its items with and without user scales, choosing a user scale
// from its row, and deleting one from its row while the list is open, with the fall-back of the
// riffs that used it in this instance and in another.
#include "EditorFixture.h"
#include "FileWriteFaults.h"
#include "Global.h"
#include "ScalePopupItem.h"
#include "UserScales.h"

using namespace zt;

namespace
{
struct ScaleMenu : EditorFixture
{
    ~ScaleMenu() override { UserScales::getInstance().setScales ({}); }

    juce::ComboBox& combo() { return *editor->controlPanel->scaleCombo; }

    /** The open popup windows (every desktop window but the editor's). */
    std::vector<juce::Component*> popups()
    {
        std::vector<juce::Component*> found;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != editor.get() && c->isShowing())
                found.push_back (c);

        return found;
    }

    /** The user-scale rows shown in the open popups. */
    std::vector<ScalePopupItem*> shownRows()
    {
        std::vector<ScalePopupItem*> rows;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c) {
            if (auto* row = dynamic_cast<ScalePopupItem*> (&c); row != nullptr && row->isShowing())
                rows.push_back (row);

            for (auto* child : c.getChildren())
                visit (*child);
        };

        for (auto* p : popups())
            visit (*p);

        return rows;
    }

    ScalePopupItem* shownRow (int id)
    {
        for (auto* row : shownRows())
            if (row->getScaleId() == id)
                return row;

        return nullptr;
    }

    /** The ids of the menu in order, 0 for a separator. */
    std::vector<int> menuIds()
    {
        std::vector<int> ids;

        for (juce::PopupMenu::MenuItemIterator it (*combo().getRootMenu()); it.next();)
            ids.push_back (it.getItem().isSeparator ? 0 : it.getItem().itemID);

        return ids;
    }

    std::vector<int> expectedIds (std::vector<int> userIds)
    {
        std::vector<int> ids;

        for (auto& s : Global::factoryScales)
            ids.push_back (s.id);

        ids.push_back (0);
        ids.insert (ids.end(), userIds.begin(), userIds.end());
        ids.push_back (ControlPanel::saveNewScaleId);
        return ids;
    }

    void addUserScales()
    {
        ASSERT_EQ (UserScales::addUserScale ("Odd", { 0, 3, 6, 9 }, 0), 58);
        ASSERT_EQ (UserScales::addUserScale ("Even", { 0, 2, 4, 8 }, 0), 59);
    }
};
} // namespace

TEST_F (ScaleMenu, ItemsWithAndWithoutUserScales)
{
    open();
    EXPECT_EQ (menuIds(), expectedIds ({}));
    EXPECT_EQ (combo().getItemText (0), "Chromatic");
    EXPECT_EQ (combo().getItemText (combo().getNumItems() - 1), "Save new scale..");
    EXPECT_EQ (combo().getSelectedId(), (int) Scale::defaultTypeId);

    close();

    // Two user scales, the selected riff on the second.
    addUserScales();
    riff (0).getScale().setType (59);
    drainMessages();
    open();
    EXPECT_EQ (menuIds(), expectedIds ({ 58, 59 }));
    EXPECT_EQ (combo().getSelectedId(), 59);
    EXPECT_EQ (combo().getText(), "Even");

    // A scale saved meanwhile: the list is rebuilt with it, selected for the riff that made it.
    manager().saveUserScale ("Third");
    drainMessages();
    EXPECT_EQ (menuIds(), expectedIds ({ 58, 59, 60 }));
    EXPECT_EQ (combo().getSelectedId(), 60);

    int rows = 0;

    for (juce::PopupMenu::MenuItemIterator it (*combo().getRootMenu()); it.next();)
        rows += dynamic_cast<ScalePopupItem*> (it.getItem().customComponent.get()) != nullptr ? 1 : 0;

    EXPECT_EQ (rows, 3);
}

// A user row draws, left of its trash button, as the scale look draws a row: it takes the look
// from the menu's window.
TEST_F (ScaleMenu, AUserRowDrawsWithTheScaleLook)
{
    addUserScales();
    open();
    combo().showPopup();
    ASSERT_TRUE (pumpUntil ([&] { return shownRow (58) != nullptr; }));

    auto& row = *shownRow (58);
    const int w = row.getWidth(), h = row.getHeight();
    auto& look = editor->controlPanel->scaleComboLAF;
    const auto drawn = snapshot (row);
    const auto expected = render (w, h, [&] (juce::Graphics& g) {
        look.drawPopupMenuBackground (g, w, h);
        look.drawPopupMenuItem (g, { 0, 0, w - h, h }, false, true, row.isItemHighlighted(), false, false, "Odd", {}, nullptr, nullptr);
    });

    int differing = 0;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w - h; ++x)
            differing += sameColour (drawn.getPixelAt (x, y), expected.getPixelAt (x, y)) ? 0 : 1;

    EXPECT_EQ (differing, 0);
    combo().hidePopup();
}

// Scales another program saved or deleted show as the list opens: the scales file is read again
// when it changed.
TEST_F (ScaleMenu, OpeningTakesInScalesSavedElsewhere)
{
    addUserScales();
    open();
    EXPECT_EQ (menuIds(), expectedIds ({ 58, 59 }));

    const auto file = user.folder().getChildFile ("scales.xml");
    ASSERT_TRUE (file.replaceWithText (R"(<KestravaZarvel_Scales><Scale id="59" name="Even"/><Scale id="64" name="Theirs"><I>5</I></Scale></KestravaZarvel_Scales>)"));
    combo().showPopup();
    settle();
    EXPECT_EQ (menuIds(), expectedIds ({ 59, 64 }));
    EXPECT_NE (shownRow (64), nullptr);
    combo().hidePopup();
}

TEST_F (ScaleMenu, ARowChoosesItsScaleAndItsTrashDeletesItWithTheListReopenedOnce)
{
    addUserScales();
    riff (2).getScale().setType (58);
    riff (3).getScale().setType (59);
    manager().saveUserScalesToStorage();
    drainMessages();

    // Another instance in the process, with a riff on the scale about to go.
    Processor other;
    other.manager.sequencers[1]->getScale().setType (58);
    const auto otherMask = other.manager.sequencers[1]->getScale().getNotesMask();
    open();

    // A press on the row (not on its trash) chooses the scale for the selected riff.
    combo().showPopup();
    ASSERT_TRUE (pumpUntil ([&] { return shownRow (58) != nullptr; }));
    Mouse (*shownRow (58)).click ({ 4, shownRow (58)->getHeight() / 2 });
    ASSERT_TRUE (pumpUntil ([&] { return riff (0).getScale().getTypeId() == 58; }));
    EXPECT_EQ (undoSteps(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return popups().empty(); }));

    // Open again and press the trash of 58.
    combo().showPopup();
    ASSERT_TRUE (pumpUntil ([&] { return shownRow (58) != nullptr; }));
    ASSERT_EQ (popups().size(), 1u);
    auto& trash = *shownRow (58)->removeButton;
    Mouse (trash).click (trash.getLocalBounds().getCentre());

    ASSERT_TRUE (pumpUntil ([&] { return shownRow (59) != nullptr && shownRow (58) == nullptr; }));
    pump (100);
    EXPECT_EQ (popups().size(), 1u);
    EXPECT_TRUE (combo().isPopupActive());
    EXPECT_EQ (menuIds(), expectedIds ({ 59 }));

    // This instance's riffs on 58 fall back to "Chromatic", unrefitted; the others keep theirs.
    EXPECT_EQ (riff (0).getScale().getTypeId(), 1);
    EXPECT_EQ (riff (2).getScale().getTypeId(), 1);
    EXPECT_EQ (riff (3).getScale().getTypeId(), 59);
    EXPECT_EQ (riff (1).getScale().getTypeId(), Scale::defaultTypeId);
    EXPECT_EQ (combo().getSelectedId(), 1);
    EXPECT_EQ (undoSteps(), 1); // the deletion makes no entry

    // The other instance keeps the pitch classes it holds; the file lists only 59.
    EXPECT_EQ (other.manager.sequencers[1]->getScale().getNotesMask(), otherMask);
    EXPECT_FALSE (UserScales::getInstance().contains (58));
    auto file = juce::parseXML (user.folder().getChildFile ("scales.xml"));
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getNumChildElements(), 1);

    combo().hidePopup();
    drainMessages();
}

// The scales file cannot be written: the deletion says so and holds for this session; the file
// keeps both scales until a write can go through.
TEST_F (ScaleMenu, AFailedDeletionSaysSo)
{
    addUserScales();
    ASSERT_TRUE (manager().saveUserScalesToStorage());
    open();
    std::vector<std::pair<juce::String, juce::String>> failures;
    editor->reportFailure = [&failures] (const juce::String& title, const juce::String& message) { failures.emplace_back (title, message); };

    combo().showPopup();
    ASSERT_TRUE (pumpUntil ([&] { return shownRow (58) != nullptr; }));

    {
        ScopedFileSizeLimit full (10);
        auto& trash = *shownRow (58)->removeButton;
        Mouse (trash).click (trash.getLocalBounds().getCentre());
        ASSERT_TRUE (pumpUntil ([&] { return ! failures.empty(); }));
    }

    ASSERT_EQ (failures.size(), 1u);
    EXPECT_EQ (failures[0].first, "Scale not deleted");
    EXPECT_TRUE (failures[0].second.contains ("\"Odd\" is deleted for this session")) << failures[0].second;
    EXPECT_TRUE (failures[0].second.contains (manager().scalesFile.getFullPathName()));
    EXPECT_FALSE (UserScales::getInstance().contains (58));

    auto file = juce::parseXML (manager().scalesFile);
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getNumChildElements(), 2);

    combo().hidePopup();
    drainMessages();
    ASSERT_TRUE (manager().saveUserScalesToStorage());
    file = juce::parseXML (manager().scalesFile);
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getNumChildElements(), 1);
}

// A scale this instance could not write took id 58, which another program's scale then took in
// the file. After the next write the menu lists both, and shows the riff's scale under the id the
// file gave it.
TEST_F (ScaleMenu, ShowsTheRiffsScaleUnderTheIdTheFileGaveIt)
{
    open();

    {
        ScopedFileSizeLimit full (10);
        EXPECT_FALSE (manager().saveUserScale ("Mine"));
    }

    drainMessages();
    ASSERT_EQ (combo().getSelectedId(), 58);

    ASSERT_TRUE (manager().scalesFile.replaceWithText (R"(<KestravaZarvel_Scales><Scale id="58" name="Theirs"><I>5</I></Scale></KestravaZarvel_Scales>)"));
    EXPECT_TRUE (manager().saveUserScalesToStorage());
    drainMessages();
    EXPECT_EQ (menuIds(), expectedIds ({ 58, 59 }));
    EXPECT_EQ (combo().getSelectedId(), 59);
    EXPECT_EQ (combo().getText(), "Mine");
}
