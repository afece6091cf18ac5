// Where the keyboard focus sits in the editor's window, with real keys: on the editor itself
// whenever no field, list or menu box holds it, so Return and Space click no button unseen; never
// on a control of a closed panel.
#include "EditorFixture.h"
#include "MidiMappingPanel.h"
#include "UserScales.h"

using namespace zt;

namespace
{
struct KeyboardFocus : EditorFixture
{
    juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

    /** The name of the focused component's class, for the failure message. */
    std::string focusedName()
    {
        auto* f = focused();
        return f == nullptr ? "nothing" : typeid (*f).name();
    }

    bool editorHasTheFocus() { return focused() == editor.get(); }

    void pressReally (const juce::KeyPress& k)
    {
        ASSERT_TRUE (pressRealKey (*editor, k));
        settle();
    }

    /** The fields of the panels that are closed now hold nothing typed. */
    void expectClosedFieldsEmpty()
    {
        EXPECT_EQ (editor->presetsPanel->nameEditor.getText(), "");
        EXPECT_EQ (editor->userScalePanel->nameEditor.getText(), "");
    }
};
} // namespace

// Return and Space, the keys that click a focused button, with a panel or the learn overlay open:
// the panel stays, and so does the armed learn box.
TEST_F (KeyboardFocus, ReturnAndSpaceLeaveTheOpenPanelAndTheArmedLearnBox)
{
    open();
    const u8 armed = 52;

    const struct
    {
        const char* name;
        std::function<void()> open;
        int panel;
    } cases[] = {
        { "settings", [this] { click (*editor->headerPanel->settingsButton); }, Editor::settings },
        { "learn overlay",
          [this] {
              click (*editor->headerPanel->learnButton);
              settle();
              auto* box = editor->midiMappingPanel->getBox (armed);
              ASSERT_NE (box, nullptr);
              click (*box);
          },
          Editor::midiLearn },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        settle();
        ASSERT_EQ (editor->getCurrentExtraPanel(), c.panel);

        for (int k : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
        {
            pressReally (juce::KeyPress (k));
            EXPECT_EQ (editor->getCurrentExtraPanel(), c.panel);
            EXPECT_TRUE (editorHasTheFocus()) << focusedName();
        }

        if (c.panel == Editor::midiLearn)
        {
            EXPECT_EQ (manager().midiManager.mapping.learnCommandId.load(), armed);
            EXPECT_TRUE (editor->midiMappingPanel->getBox (armed)->getToggleState());
            EXPECT_TRUE (editor->midiMappingPanel->isVisible());
        }

        // Ends with the header's button, as a user would.
        click (c.panel == Editor::settings ? (juce::Component&) *editor->headerPanel->settingsButton : *editor->headerPanel->learnButton);
        settle();
    }
}

// The editor takes the focus as the window gets it, and again whenever the control that held it
// goes away (a preset loaded by a double-click closes the presets panel, a number field closes on
// Return); letters typed then reach no field of a closed panel.
TEST_F (KeyboardFocus, TheEditorTakesTheFocusWhenItOpensAndWhenTheFocusedControlGoesAway)
{
    manager().savePreset ("Alpha");
    open();

    pressReally (juce::KeyPress ('q', {}, 'q'));
    EXPECT_TRUE (editorHasTheFocus()) << focusedName();
    expectClosedFieldsEmpty();

    // A double-click on a row, whose first click gives the list the focus.
    click (*editor->headerPanel->presetsButton);
    settle();
    auto& list = editor->presetsPanel->presetsList;
    auto* row = dynamic_cast<PresetsPanel::Row*> (list.getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    const auto inRow = list.getLocalPoint (row, juce::Point<int> (row->slotCombo.getRight() + 2, row->getHeight() / 2));
    Mouse (list).click (inRow);
    EXPECT_TRUE (list.hasKeyboardFocus (true)) << focusedName();
    Mouse (list).click (inRow);
    settle();
    ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::none);
    ASSERT_EQ (manager().loadedPreset, "Alpha");
    EXPECT_TRUE (editorHasTheFocus()) << focusedName();

    editor->presetsPanel->nameEditor.clear();
    pressReally (juce::KeyPress ('q', {}, 'q'));
    EXPECT_TRUE (editorHasTheFocus()) << focusedName();
    expectClosedFieldsEmpty();

    // The steps box's field, opened by a click and closed by Return.
    auto& steps = *editor->page (0).stepsBox;
    Mouse (steps).click (steps.getLocalBounds().getCentre());
    ASSERT_TRUE (steps.isEntryOpen());
    EXPECT_TRUE (steps.textEditor->hasKeyboardFocus (false));
    pressReally (juce::KeyPress ('8', {}, '8'));
    pressReally (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (riff (0).getStepsCount(), 8);
    EXPECT_FALSE (steps.isEntryOpen());
    EXPECT_TRUE (editorHasTheFocus()) << focusedName();
}

// The window's focus coming back returns to the control that held it before: not when that
// control's panel closed meanwhile, where letters typed next would go unseen. Return in the
// user-scale field closes its panel a message later, after another window may have taken the
// focus.
TEST_F (KeyboardFocus, TheWindowsFocusComingBackSkipsAClosedPanelsField)
{
    UserScales::getInstance().setScales ({});
    open();
    juce::Component other;
    Window otherWindow (other, { 0, 0, 60, 40 });

    editor->openUserScalePanel();
    settle();
    auto& field = editor->userScalePanel->nameEditor;
    pressReally (juce::KeyPress ('z', {}, 'z'));
    ASSERT_TRUE (field.hasKeyboardFocus (false));

    ASSERT_TRUE (sendRealKey (*editor, juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (sendRealKey (other, juce::KeyPress ('x', {}, 'x')));
    ASSERT_TRUE (pumpUntil ([this] { return editor->getCurrentExtraPanel() == Editor::none && ! editor->getAnimator().isAnimating(); }));
    ASSERT_TRUE (field.isShowing()); // where the panel hides
    ASSERT_EQ (focused(), nullptr) << focusedName();

    pressReally (juce::KeyPress ('q', {}, 'q'));
    EXPECT_TRUE (editorHasTheFocus()) << focusedName();
    EXPECT_EQ (field.getText(), "z");
    ASSERT_EQ (UserScales::getInstance().getScales().size(), 1u);
    EXPECT_EQ (UserScales::getInstance().getScales()[0].name, "z");
    UserScales::getInstance().setScales ({});
}

// A click on a control that takes no keys leaves them with the editor: JUCE's own rule gives them
// to the first field, list or menu box near that control, where Return opens a menu.
TEST_F (KeyboardFocus, AClickOnAControlThatTakesNoKeysLeavesThemWithTheEditor)
{
    open();
    auto& settings = *editor->settingsPanel;

    // The settings panel's own background, above its first menu box.
    const juce::Point<int> background (settings.getWidth() / 2, 2);
    ASSERT_EQ (settings.getComponentAt (background), &settings);

    const struct
    {
        const char* name;
        int panel; // open while the click lands
        std::function<void()> clickIt;
    } clicks[] = {
        { "fit to scale", Editor::none, [this] { click (*editor->controlPanel->fitToScaleButton); } },
        { "settings panel", Editor::settings, [&] { Mouse (settings).click (background); } },
    };

    for (auto& c : clicks)
    {
        SCOPED_TRACE (c.name);

        if (c.panel == Editor::settings)
        {
            click (*editor->headerPanel->settingsButton);
            settle();
        }

        c.clickIt();
        settle();
        EXPECT_TRUE (editorHasTheFocus()) << focusedName();

        pressReally (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ (editor->getCurrentExtraPanel(), c.panel);
    }

    juce::PopupMenu::dismissAllActiveMenus();
}

// In a window that holds controls of its own beside the editor (the Standalone's options button
// above it), the editor takes the focus the window gets, and keeps it from the button.
TEST_F (KeyboardFocus, TheEditorTakesTheFocusFromTheControlsOfItsWindow)
{
    editor.reset (static_cast<Editor*> (processor->createEditor()));
    juce::Component host;
    juce::TextButton options ("Options");
    int optionClicks = 0;
    options.onClick = [&] { ++optionClicks; };
    host.addAndMakeVisible (options);
    host.addAndMakeVisible (*editor);
    options.setBounds (8, 4, 60, 20);
    editor->setTopLeftPosition (0, 30);
    host.setSize (editor->getWidth(), editor->getBottom());

    {
        Window hostWindow (host);
        ASSERT_TRUE (pressRealKey (host, juce::KeyPress ('q', {}, 'q')));
        drainMessages();
        EXPECT_TRUE (editorHasTheFocus()) << focusedName();

        ASSERT_TRUE (pressRealKey (host, juce::KeyPress (juce::KeyPress::returnKey)));
        drainMessages();
        EXPECT_EQ (optionClicks, 0);
        EXPECT_TRUE (editorHasTheFocus()) << focusedName();
    }

    host.removeAllChildren();
}

// A number field left open, then a panel opened from the header: the keys typed next are the
// panel's, not the field's under its mask (the field commits what it held as the focus leaves).
TEST_F (KeyboardFocus, AnOpenNumberFieldGivesUpTheKeysToAPanelThatOpens)
{
    open();
    auto& steps = *editor->page (0).stepsBox;
    Mouse (steps).click (steps.getLocalBounds().getCentre());
    ASSERT_TRUE (steps.isEntryOpen());

    click (*editor->headerPanel->settingsButton);
    settle();
    ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::settings);
    EXPECT_FALSE (steps.isEntryOpen());

    pressReally (juce::KeyPress ('4', {}, '4'));
    pressReally (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (riff (0).getStepsCount(), 16);
    EXPECT_EQ (editor->getCurrentExtraPanel(), Editor::settings);
}

// Tab from the editor, where the focus rests, goes into the open panel's controls and walks them
// without leaving the panel. The editor sits in a wrapper, as every plug-in format and the
// Standalone put it (JUCE moves the focus on Tab only below a parent).
TEST_F (KeyboardFocus, TabFromTheEditorWalksTheOpenPanelsControls)
{
    editor.reset (static_cast<Editor*> (processor->createEditor()));
    juce::Component wrapper;
    wrapper.addAndMakeVisible (*editor);
    wrapper.setSize (editor->getWidth(), editor->getHeight());

    {
        Window shown (wrapper);
        drainMessages();
        click (*editor->headerPanel->settingsButton);
        settle();
        ASSERT_EQ (editor->getCurrentExtraPanel(), Editor::settings);
        ASSERT_TRUE (editorHasTheFocus()) << focusedName();

        auto& settings = *editor->settingsPanel;

        for (int i = 0; i < 12; ++i)
        {
            ASSERT_TRUE (pressRealKey (wrapper, juce::KeyPress (juce::KeyPress::tabKey)));
            settle();
            EXPECT_TRUE (settings.isParentOf (focused())) << "Tab " << i + 1 << ": " << focusedName();
        }
    }

    wrapper.removeAllChildren();
}
