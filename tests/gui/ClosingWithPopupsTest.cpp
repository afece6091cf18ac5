// The editor closed (as a host closes the plug-in's view: the window and the editor go, the
// processor stays) while one of its menus, alerts or dialogs is open. JUCE deletes a dismissed
// menu's window on a later message, and until then the window can still be painted: here every
// desktop window is painted at once, before any message, so whatever such a window still reads of
// the editor is read (AddressSanitizer reports it) without depending on when a repaint comes.
#include "EditorFixture.h"
#include "ScalePopupItem.h"
#include "UserScales.h"

using namespace zt;

namespace
{
struct ClosedWithPopup;

/** The first row of a list of rows of that kind. */
template <typename Row>
Row& rowOf (juce::ListBox& list)
{
    auto* row = dynamic_cast<Row*> (list.getComponentForRowNumber (0));
    jassert (row != nullptr);
    return *row;
}

struct OpenPopup
{
    const char* name;
    std::function<void (ClosedWithPopup&)> open;
    bool outlivesEditor = false; // an alert stays until the user dismisses it
};

struct ClosedWithPopup : EditorFixture, ::testing::WithParamInterface<OpenPopup>
{
    ~ClosedWithPopup() override { UserScales::getInstance().setScales ({}); }

    static std::vector<juce::Component*> desktopWindows()
    {
        std::vector<juce::Component*> found;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            found.push_back (desktop.getComponent (i));

        return found;
    }

    /** The showing desktop windows but the editor's. */
    std::vector<juce::Component*> popups()
    {
        std::vector<juce::Component*> found;

        for (auto* c : desktopWindows())
            if (c != editor.get() && c->isShowing())
                found.push_back (c);

        return found;
    }

    /** Whether a showing popup is or holds a showing component of that kind. */
    template <typename Kind>
    bool showing()
    {
        std::function<bool (juce::Component&)> isOrHolds = [&] (juce::Component& c) {
            if (dynamic_cast<Kind*> (&c) != nullptr && c.isShowing())
                return true;

            for (auto* child : c.getChildren())
                if (isOrHolds (*child))
                    return true;

            return false;
        };

        for (auto* c : popups())
            if (isOrHolds (*c))
                return true;

        return false;
    }

    /** Shows the combo's list and waits until its window is on the desktop. */
    void drop (juce::ComboBox& box)
    {
        box.showPopup();
        ASSERT_TRUE (pumpUntil ([&] { return box.isPopupActive() && ! popups().empty(); }));
    }

    void openPanel (juce::Button& headerButton, int panel)
    {
        click (headerButton);
        settle();
        ASSERT_EQ (editor->getCurrentExtraPanel(), panel);
    }

    SettingsPanel& settings()
    {
        openPanel (*editor->headerPanel->settingsButton, Editor::settings);
        return *editor->settingsPanel;
    }

    /** What the vertical-blank timer paints when it comes: every desktop window, through its peer
        as the timer does it, and into an image too, which paints whatever the peer's state. */
    static void paintEveryWindowNow()
    {
        for (auto* c : desktopWindows())
        {
            c->repaint();

            if (auto* peer = c->getPeer())
            {
                peer->repaint (c->getLocalBounds());
                peer->performAnyPendingRepaintsNow();
            }

            snapshot (*c);
        }
    }
};

const OpenPopup popupsOfTheEditor[] = {
    { "ScaleMenuWithUserScales",
      [] (ClosedWithPopup& t) {
          ASSERT_EQ (UserScales::addUserScale ("Odd", { 0, 3, 6, 9 }, 0), 58);
          ASSERT_EQ (UserScales::addUserScale ("Even", { 0, 2, 4, 8 }, 0), 59);
          t.drop (*t.editor->controlPanel->scaleCombo);
          ASSERT_TRUE (t.showing<ScalePopupItem>());
      } },
    { "QuantizeCombo", [] (ClosedWithPopup& t) { t.drop (*t.editor->page (t.manager().selectedRiff.load()).quantizeCombo); } },
    { "SettingsInputChannel", [] (ClosedWithPopup& t) { t.drop (t.settings().midiChannelCombo); } },
    { "SettingsHostOutput", [] (ClosedWithPopup& t) { t.drop (t.settings().pluginOutputCombo); } },
    { "SettingsOutputDevice",
      [] (ClosedWithPopup& t) { t.drop (rowOf<SettingsPanel::OutputRow> (t.settings().outputsList).deviceCombo); } },
    { "SettingsOutputChannel",
      [] (ClosedWithPopup& t) { t.drop (rowOf<SettingsPanel::OutputRow> (t.settings().outputsList).channelCombo); } },
    { "SettingsControllerMapping",
      [] (ClosedWithPopup& t) { t.drop (rowOf<SettingsPanel::MappingRow> (t.settings().mappingsList).ccCombo); } },
    { "PresetSlot",
      [] (ClosedWithPopup& t) {
          t.manager().savePreset ("Groove");
          drainMessages();
          t.openPanel (*t.editor->headerPanel->presetsButton, Editor::presets);
          t.drop (rowOf<PresetsPanel::Row> (t.editor->presetsPanel->presetsList).slotCombo);
      } },
    { "FailureAlert",
      [] (ClosedWithPopup& t) {
          t.editor->reportFailure ("Scale not saved", "The scales file could not be written.");
          ASSERT_TRUE (pumpUntil ([&] { return t.showing<juce::AlertWindow>(); }));
      },
      true },
    { "PresetsImportDialog",
      [] (ClosedWithPopup& t) {
          if (juce::FileChooser::isPlatformDialogAvailable())
              GTEST_SKIP() << "the desktop's own file dialog runs in a process of its own";

          t.openPanel (*t.editor->headerPanel->presetsButton, Editor::presets);
          t.editor->presetsPanel->importPresets();
          ASSERT_TRUE (pumpUntil ([&] { return t.showing<juce::FileChooserDialogBox>(); }));
      } },
};
} // namespace

TEST_P (ClosedWithPopup, TheWindowsLeftReadNothingOfTheEditor)
{
    open();
    GetParam().open (*this);

    if (HasFatalFailure() || IsSkipped())
        return;

    close();
    paintEveryWindowNow();
    drainMessages();

    // Menus and dialogs are gone with the editor; an alert stays until it is dismissed.
    if (GetParam().outlivesEditor)
    {
        auto windows = desktopWindows();
        ASSERT_EQ (windows.size(), 1u);
        ASSERT_NE (dynamic_cast<juce::AlertWindow*> (windows.front()), nullptr);
        EXPECT_TRUE (windows.front()->isShowing());
        windows.front()->exitModalState (0);
    }

    EXPECT_TRUE (pumpUntil ([] { return juce::Desktop::getInstance().getNumComponents() == 0; }));
}

INSTANTIATE_TEST_SUITE_P (EveryPopup, ClosedWithPopup, ::testing::ValuesIn (popupsOfTheEditor),
                          [] (const ::testing::TestParamInfo<OpenPopup>& p) { return std::string (p.param.name); });
