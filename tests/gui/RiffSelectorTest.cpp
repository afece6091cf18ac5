// The riff selector buttons through the window's peer: selecting, switching riffs on and off,
// and copying one riff onto another by dragging its button.
#include "EditorFixture.h"

using namespace zt;

namespace
{
struct Selector : EditorFixture
{
    RiffSelectorButton& button (int i) { return *editor->controlPanel->riffButtons[(size_t) i]; }

    /** From the middle of one button to the middle of another, in the panel's coordinates. */
    void dragButton (int from, juce::Point<int> to)
    {
        auto& panel = *editor->controlPanel;
        Mouse (panel).dragAndRelease (button (from).getBounds().getCentre(), to, 12);
        drainMessages();
    }
};
} // namespace

TEST_F (Selector, ClickSelectsCtrlClickAndASecondClickSwitchOnAndOff)
{
    open();

    // A click on another riff selects it and changes nothing else.
    click (button (1));
    drainMessages();
    EXPECT_EQ (manager().selectedRiff.load(), 1);
    EXPECT_TRUE (button (1).getToggleState());
    EXPECT_FALSE (button (0).getToggleState());
    EXPECT_TRUE (riff (1).isActive());
    EXPECT_EQ (undoSteps(), 0);

    // A click on the selected riff switches it off, and one undo on again.
    click (button (1));
    drainMessages();
    EXPECT_FALSE (riff (1).isActive());
    EXPECT_FALSE (button (1).isRiffActive());
    EXPECT_EQ (undoSteps(), 1);
    click (*editor->headerPanel->undoButton);
    drainMessages();
    EXPECT_TRUE (riff (1).isActive());
    EXPECT_TRUE (button (1).isRiffActive());

    // Ctrl (Cmd) switches an unselected riff, which stays unselected.
    Mouse (button (3)).click ({ 5, 5 }, juce::ModifierKeys::commandModifier);
    drainMessages();
    EXPECT_FALSE (riff (3).isActive());
    EXPECT_EQ (manager().selectedRiff.load(), 1);

    // A press that wanders inside the button and comes back is still a click.
    Mouse (button (2)).dragAndRelease ({ 3, 3 }, { 20, 20 });
    drainMessages();
    EXPECT_EQ (manager().selectedRiff.load(), 2);
}

TEST_F (Selector, DropCopiesTheRiffButItsPageAndActiveFlagInOneUndoStep)
{
    riff (0).setStepsCount (24);
    riff (0).randomizeAll();
    riff (0).setMotion (Motion::pingPong);
    riff (0).setInfinity (true);
    riff (0).setInfinityTimes (7);
    riff (0).setQuantization (noteLength1_8);
    riff (0).getScale().setType (6);
    riff (0).getScale().setKey (5);
    riff (0).getDice().setLockDuration (true);
    riff (0).setMode (Mode::density);
    riff (2).setMode (Mode::velocity);
    riff (2).setActive (false);
    drainMessages();
    manager().undoManager.clear();
    open();

    auto expected = riff (0).getSettings();
    expected.mode = Mode::velocity;
    expected.active = false;
    const auto before = riff (2).getSettings();

    // Hovering over riff 2 lights it; the drop copies.
    auto& panel = *editor->controlPanel;
    Mouse mouse (panel);
    const auto from = button (0).getBounds().getCentre(), to = button (2).getBounds().getCentre();
    mouse.move (from);
    mouse.press (from);

    for (int i = 1; i <= 12; ++i)
        mouse.drag (from + (to - from) * i / 12);

    pumpUntil ([&] { return button (2).isDragHover(); }, 500);
    EXPECT_TRUE (button (2).isDragHover());
    mouse.release (to);
    drainMessages();

    EXPECT_FALSE (button (2).isDragHover());
    EXPECT_TRUE (riff (2).getSettings() == expected);
    EXPECT_EQ (riff (2).getMode(), Mode::velocity);
    EXPECT_FALSE (riff (2).isActive());
    EXPECT_EQ (manager().selectedRiff.load(), 0); // the drag selected nothing
    EXPECT_EQ (undoSteps(), 1);

    manager().undoManager.undo();
    drainMessages();
    auto restored = riff (2).getSettings();
    EXPECT_TRUE (restored.steps == before.steps);
    EXPECT_EQ (restored.stepsCount, before.stepsCount);
}

TEST_F (Selector, NoDropOnItselfOrOutsideTheButtons)
{
    open();
    const auto before = riff (0).getSettings();
    riff (1).randomizeAll();
    drainMessages();
    manager().undoManager.clear();

    // Out of riff 1's button and back over it: no highlight, no copy, no click.
    auto& panel = *editor->controlPanel;
    const auto start = button (1).getBounds().getCentre();
    Mouse mouse (panel);
    mouse.move (start);
    mouse.press (start);

    for (int dy : { 10, 30, 60, 30, 10, 0 })
        mouse.drag (start + juce::Point<int> (0, dy));

    pump (50);
    EXPECT_FALSE (button (1).isDragHover());
    mouse.release (start);
    drainMessages();

    // Released over the dice: nothing.
    dragButton (1, panel.diceButton->getBounds().getCentre());
    EXPECT_TRUE (riff (0).getSettings() == before);
    EXPECT_EQ (manager().selectedRiff.load(), 0);
    EXPECT_TRUE (riff (1).isActive());
    EXPECT_EQ (undoSteps(), 0);
}
