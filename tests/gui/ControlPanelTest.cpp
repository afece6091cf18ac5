// The control panel in the editor's window: construction (z-order, learn registrations, what it
// shows), every command on the selected riff and on all four in all mode with its history, the
// lock modes, motion, lock dice, and following the model.
#include "EditorFixture.h"
#include "MidiMappingPanel.h"

using namespace zt;

namespace
{
// Fixture for the control panel tests. panel() dereferences editor->controlPanel, so it works only
// after open(). Each reopen builds a new panel, so the tests fetch it again through panel() rather
// than keeping an old reference.
struct Panel : EditorFixture
{
    ControlPanel& panel() { return *editor->controlPanel; }

    // Copies the settings of all four riffs into an array. Two snapshots taken before and after a
    // command are then compared by changed().
    std::array<RiffSettings, 4> settings()
    {
        std::array<RiffSettings, 4> s;

        for (int i = 0; i < 4; ++i)
            s[(size_t) i] = riff (i).getSettings();

        return s;
    }

    /** Every riff with notes that no command leaves alone: an off-scale note, a locked step,
        an uneven pattern, infinity off. */
    void prepareRiffs()
    {
        for (int i = 0; i < 4; ++i)
        {
            Step note;
            note.initialized = 1;
            note.pitch = 61; // C#: off the minor scale
            note.lockPitch = 1;
            riff (i).setStep (0, note);
            note.pitch = 64;
            note.lockPitch = 0;
            // The same Step object is reused for step 3, with pitch 64 and no pitch lock.
            riff (i).setStep (3, note);
        }

        // Pending notifications are handled first and the history is then emptied. That way the
        // set-up edits never count in undoSteps(), and one undo can never go back past the
        // prepared state.
        drainMessages();
        manager().undoManager.clear();
    }

    // Acts like typing into the active-notes box: the entry is shown, the text is set without a
    // change notification, and commit() applies it as one command.
    void typeActiveNotes (int n)
    {
        auto& box = *panel().activeNotesBox;
        box.entry().setVisible (true);
        box.entry().setText (juce::String (n), false);
        box.commit();
    }
};

/** The riffs that differ between two snapshots, as a bit set. */
int changed (const std::array<RiffSettings, 4>& a, const std::array<RiffSettings, 4>& b)
{
    // Bit i is set when riff i differs. For example, only riff 1 changing gives 0b0010 = 2, and
    // all four changing gives 0b1111 = 15.
    int bits = 0;

    for (size_t i = 0; i < 4; ++i)
        bits |= a[i] != b[i] ? 1 << i : 0;

    return bits;
}
} // namespace

TEST_F (Panel, ChildrenInZOrderAndTwentyTwoRegistrationsInOrder)
{
    std::vector<std::pair<int, juce::Component*>> registered;
    // The hook is set only around open(), so it records what construction registers. It is cleared
    // straight after because the lambda writes into a local vector that would no longer exist in
    // later tests.
    MidiMappingPanel::onRegistration = [&] (u8 id, juce::Component* c) { registered.emplace_back ((int) id, c); };
    open();
    MidiMappingPanel::onRegistration = nullptr;

    auto& p = panel();

    // The other panels register their own controls too.
    registered.erase (std::remove_if (registered.begin(), registered.end(), [&] (auto& r) { return r.second->getParentComponent() != &p; }),
                      registered.end());

    // The expected z-order is 4 riff buttons, 5 buttons, bevels 0 to 2, the motion buttons, bevels
    // 3 to 5, and 9 more controls. With three motion buttons that adds up to 4 + 5 + 3 + 3 + 3 + 9
    // = 27.
    std::vector<juce::Component*> expected;

    for (auto& b : p.riffButtons)
        expected.push_back (b.get());

    for (juce::Component* c : { (juce::Component*) p.allButton.get(), (juce::Component*) p.diceButton.get(), (juce::Component*) p.resetLocksButton.get(),
                                (juce::Component*) p.lockNotesButton.get(), (juce::Component*) p.lockStepsButton.get() })
        expected.push_back (c);

    for (size_t i = 0; i < 3; ++i)
        expected.push_back (p.bevels[i].get());

    for (auto& b : p.motionButtons)
        expected.push_back (b.get());

    for (size_t i = 3; i < 6; ++i)
        expected.push_back (p.bevels[i].get());

    for (juce::Component* c : { (juce::Component*) p.reverseButton.get(), (juce::Component*) p.lockDiceButton.get(), (juce::Component*) p.eraseButton.get(),
                                (juce::Component*) p.activeNotesBox.get(), (juce::Component*) p.bevels[6].get(), (juce::Component*) p.infinityStepper.get(),
                                (juce::Component*) p.infinityButton.get(), (juce::Component*) p.fitToScaleButton.get(), (juce::Component*) p.scaleCombo.get() })
        expected.push_back (c);

    // This is an ASSERT, not an EXPECT, so the loop below never indexes expected out of range.
    ASSERT_EQ (p.getNumChildComponents(), 27);

    for (int i = 0; i < 27; ++i)
        EXPECT_EQ (p.getChildComponent (i), expected[(size_t) i]) << "child " << i;

    // Each riff button registers twice: ids 1 and 5 for the first, up to 4 and 8 for the last.
    // Only the first motion button registers (id 20), for 22 entries in all. Comparing the whole
    // vector checks both the ids and their order.
    const std::vector<std::pair<int, juce::Component*>> order {
        { 1, p.riffButtons[0].get() }, { 5, p.riffButtons[0].get() }, { 2, p.riffButtons[1].get() }, { 6, p.riffButtons[1].get() }, { 3, p.riffButtons[2].get() }, { 7, p.riffButtons[2].get() }, { 4, p.riffButtons[3].get() }, { 8, p.riffButtons[3].get() }, { 9, p.allButton.get() }, { 0, p.diceButton.get() }, { 73, p.resetLocksButton.get() }, { 70, p.lockNotesButton.get() }, { 71, p.lockStepsButton.get() }, { 20, p.motionButtons[0].get() }, { 21, p.reverseButton.get() }, { 72, p.lockDiceButton.get() }, { 22, p.eraseButton.get() }, { 74, p.activeNotesBox.get() }, { 76, p.infinityStepper.get() }, { 75, p.infinityButton.get() }, { 23, p.fitToScaleButton.get() }, { 24, p.scaleCombo.get() }
    };
    EXPECT_EQ (registered, order);

    // The panel itself takes no clicks; its children do.
    bool self = true, children = false;
    p.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    // The panel sits right below the header panel, spans the full 1024 width and is 119 high.
    EXPECT_EQ (p.getBounds(), juce::Rectangle<int> (0, editor->headerPanel->getBottom(), 1024, 119));
}

TEST_F (Panel, StartsOnTheSelectedRiffAndFollowsASelectionChange)
{
    // Riffs 1 and 2 are set up before open() with riff 2 selected, so construction has to read the
    // selected riff rather than riff 0. Riff 1 differs only in its step count, so after switching
    // to it every other control should show defaults.
    riff (1).setStepsCount (12);
    riff (2).setStepsCount (24);
    riff (2).getDice().setActiveNotes (7);
    riff (2).setInfinity (true);
    riff (2).setInfinityTimes (9);
    riff (2).setMotion (Motion::pingPong);
    riff (2).getScale().setType (3);
    riff (2).setMode (Mode::velocity);
    riff (2).getDice().setLockVolume (true);
    manager().setSelectedRiff (2);
    drainMessages();
    open();

    auto& p = panel();
    // One set of expectations, used both after construction and after reselecting riff 2, so both
    // paths into the panel are checked the same way.
    const auto showsRiff2 = [&] {
        EXPECT_TRUE (p.riffButtons[2]->getToggleState());
        EXPECT_FALSE (p.riffButtons[0]->getToggleState());
        // The upper end of the active-notes range follows the riff's step count: 24 steps give 1
        // to 24.
        EXPECT_EQ (p.activeNotesBox->range, juce::Range<int> (1, 24));
        EXPECT_EQ (p.activeNotesBox->value, 7);
        EXPECT_TRUE (p.infinityButton->getToggleState());
        EXPECT_EQ (p.infinityStepper->value, 9);
        EXPECT_TRUE (p.motionButtons[2]->getToggleState());
        EXPECT_FALSE (p.motionButtons[0]->getToggleState());
        EXPECT_EQ (p.scaleCombo->getSelectedId(), 3);
        EXPECT_TRUE (p.lockDiceButton->getToggleState());
    };

    {
        SCOPED_TRACE ("after construction");
        showsRiff2();
    }

    manager().setSelectedRiff (1);
    drainMessages();
    EXPECT_TRUE (p.riffButtons[1]->getToggleState());
    EXPECT_FALSE (p.riffButtons[2]->getToggleState());
    // Riff 1's 12 steps narrow the range to 1 to 12.
    EXPECT_EQ (p.activeNotesBox->range, juce::Range<int> (1, 12));
    EXPECT_FALSE (p.infinityButton->getToggleState());
    EXPECT_TRUE (p.motionButtons[0]->getToggleState());
    EXPECT_EQ (p.scaleCombo->getSelectedId(), (int) Scale::defaultTypeId);
    EXPECT_FALSE (p.lockDiceButton->getToggleState());

    manager().setSelectedRiff (2);
    drainMessages();
    SCOPED_TRACE ("selected again");
    showsRiff2();
}

TEST_F (Panel, EveryCommandOnTheSelectedRiffOrOnAllFourWithOneHistoryEntry)
{
    // Each case on a new instance: the panel is rebuilt, so the commands find it anew.
    auto& p = *this;
    struct Command
    {
        const char* name;
        std::function<void()> run;
    };

    // Each command is one user action on a single control. Motion uses the second button and
    // infinity times uses the stepper's increment, so both differ from the riff's current state.
    const std::vector<Command> commands {
        { "dice", [&] { click (*p.panel().diceButton); } },
        { "reset locks", [&] { click (*p.panel().resetLocksButton); } },
        { "erase", [&] { click (*p.panel().eraseButton); } },
        { "fit to scale", [&] { click (*p.panel().fitToScaleButton); } },
        { "reverse", [&] { click (*p.panel().reverseButton); } },
        { "lock dice", [&] { click (*p.panel().lockDiceButton); } },
        { "infinity", [&] { click (*p.panel().infinityButton); } },
        { "motion", [&] { click (*p.panel().motionButtons[1]); } },
        { "infinity times", [&] { click (*p.panel().infinityStepper->incButton); } },
        { "active notes", [&] { typeActiveNotes (3); } },
        { "scale", [&] { p.panel().scaleCombo->setSelectedId (3, juce::sendNotificationSync); } },
    };

    // Eleven commands, each run twice (once on the selected riff and once in all mode), give 22
    // runs. Each run starts from a fresh Processor with riff 1 selected.
    for (bool all : { false, true })
    {
        for (auto& c : commands)
        {
            SCOPED_TRACE (std::string (c.name) + (all ? " in all mode" : ""));
            // The old editor is closed before the processor it was opened on is replaced.
            close();
            processor = std::make_unique<Processor>();
            manager().setSelectedRiff (1);
            manager().setAllMode (all);
            // Riffs are prepared after selection and all mode are set, because prepareRiffs clears
            // the history; undoSteps() then counts the command alone.
            prepareRiffs();
            open();

            const auto before = settings();
            c.run();
            drainMessages();
            // With riff 1 selected, only bit 1 may change (0b0010); in all mode every riff changes
            // (0b1111). Either way the command must be exactly one undo step.
            EXPECT_EQ (changed (before, settings()), all ? 0b1111 : 0b0010);
            EXPECT_EQ (undoSteps(), 1);

            // One undo brings them all back.
            manager().undoManager.undo();
            drainMessages();
            EXPECT_EQ (changed (before, settings()), 0);
        }
    }
}

TEST_F (Panel, SchemeDetailsOfTheCommands)
{
    prepareRiffs();
    open();
    auto& p = panel();

    // Lock dice locks the lane of the selected riff's page on all four, whatever their pages.
    manager().setSelectedRiff (1);
    manager().setAllMode (true);
    riff (1).setMode (Mode::velocity);
    riff (3).setMode (Mode::pitch);
    drainMessages();
    click (*p.lockDiceButton);
    drainMessages();

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (riff (i).getDice().isLockVolumeOn()) << i;
        EXPECT_FALSE (riff (i).getDice().isLockPitchOn()) << i;
    }

    // All mode and the lock modes make no history entry.
    manager().undoManager.clear();
    // All mode is already on from the step above, so this first click turns it off and the second
    // turns it back on.
    click (*p.allButton);
    drainMessages();
    EXPECT_FALSE (manager().allMode.load());
    EXPECT_FALSE (p.allButton->getToggleState());
    click (*p.allButton);
    drainMessages();
    EXPECT_TRUE (manager().allMode.load());
    EXPECT_EQ (undoSteps(), 0);

    // Infinity set by the panel posts nothing: the toggle already shows it.
    click (*p.infinityButton);
    drainMessages();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (riff (i).isInfinityOn()) << i;
    EXPECT_TRUE (p.infinityButton->getToggleState());

    // "Save new scale.." calls back once, changes no riff and leaves the menu on the scale.
    int calls = 0;
    p.onSaveNewScale = [&] { ++calls; };
    manager().undoManager.clear();
    const auto before = settings();
    // The id is chosen with a synchronous notification, so the callback has run before the checks.
    // The menu falls back to the selected riff's scale, which here is still the default.
    p.scaleCombo->setSelectedId (ControlPanel::saveNewScaleId, juce::sendNotificationSync);
    drainMessages();
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (changed (before, settings()), 0);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_EQ (p.scaleCombo->getSelectedId(), (int) Scale::defaultTypeId);
}

TEST_F (Panel, LockModesSwitchEachOtherOffThroughTheModel)
{
    open();
    auto& p = panel();
    struct Case
    {
        juce::Button* clicked;
        LockMode mode;
        bool notes, steps;
    };

    // Worked sequence: notes on; steps on and notes off; steps again turns everything off; steps
    // on; notes on and steps off. The toggles are read back from the model's lockMode after each
    // click.
    for (auto c : std::vector<Case> { { p.lockNotesButton.get(), LockMode::lockNotes, true, false },
                                      { p.lockStepsButton.get(), LockMode::lockSteps, false, true },
                                      { p.lockStepsButton.get(), LockMode::none, false, false },
                                      { p.lockStepsButton.get(), LockMode::lockSteps, false, true },
                                      { p.lockNotesButton.get(), LockMode::lockNotes, true, false } })
    {
        click (*c.clicked);
        drainMessages();
        EXPECT_EQ (manager().lockMode.load(), c.mode);
        EXPECT_EQ (p.lockNotesButton->getToggleState(), c.notes);
        EXPECT_EQ (p.lockStepsButton->getToggleState(), c.steps);
    }

    // None of the five clicks adds a history entry.
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (Panel, MotionOneEntryPerChangeAndNoneForAClickThatChangesNothing)
{
    open();
    auto& p = panel();

    // Riff 0 is selected by default. The second motion button sets it to backwards as one entry,
    // and the radio group moves with it.
    click (*p.motionButtons[1]);
    drainMessages();
    EXPECT_EQ (riff (0).getMotion(), Motion::backwards);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_TRUE (p.motionButtons[1]->getToggleState());
    EXPECT_FALSE (p.motionButtons[0]->getToggleState());

    // Clicking the button that is already on changes nothing, so the count stays at 1.
    click (*p.motionButtons[1]);
    drainMessages();
    EXPECT_EQ (undoSteps(), 1);

    // In all mode the button already on brings the other riffs to its motion.
    manager().setAllMode (true);
    drainMessages();
    click (*p.motionButtons[1]);
    drainMessages();
    EXPECT_EQ (riff (3).getMotion(), Motion::backwards);
    EXPECT_EQ (undoSteps(), 2);

    // A model change of the selected riff moves the radio group; one of another riff does not.
    riff (2).setMotion (Motion::pingPong);
    drainMessages();
    EXPECT_TRUE (p.motionButtons[1]->getToggleState());
    riff (0).setMotion (Motion::pingPong);
    drainMessages();
    EXPECT_TRUE (p.motionButtons[2]->getToggleState());
    EXPECT_FALSE (p.motionButtons[1]->getToggleState());
}

TEST_F (Panel, FollowsTheSelectedRiffOnlyAndTheLockDiceNeverLies)
{
    open();
    auto& p = panel();

    // Another riff's notifications leave the panel on the selected riff.
    riff (3).setInfinity (true);
    riff (3).setInfinityTimes (20);
    riff (3).getDice().setActiveNotes (2);
    riff (3).getScale().setType (5);
    riff (3).setStepsCount (4);
    riff (3).getDice().setLockPitch (true);
    drainMessages();
    EXPECT_FALSE (p.infinityButton->getToggleState());
    EXPECT_EQ (p.infinityStepper->value, riff (0).getInfinityTimes());
    EXPECT_EQ (p.activeNotesBox->value, riff (0).getDice().getActiveNotes());
    EXPECT_EQ (p.activeNotesBox->range, juce::Range<int> (1, 16));
    EXPECT_EQ (p.scaleCombo->getSelectedId(), (int) Scale::defaultTypeId);
    EXPECT_FALSE (p.lockDiceButton->getToggleState());

    // The selected riff's own.
    riff (0).setInfinityTimes (20);
    // Cutting the selected riff to 8 steps narrows the range to 1 to 8, and the active notes of 5
    // fit inside it.
    riff (0).setStepsCount (8);
    riff (0).getDice().setActiveNotes (5);
    riff (0).getScale().setType (5);
    riff (0).getDice().setLockPitch (true);
    drainMessages();
    EXPECT_EQ (p.infinityStepper->value, 20);
    EXPECT_EQ (p.activeNotesBox->range, juce::Range<int> (1, 8));
    EXPECT_EQ (p.activeNotesBox->value, 5);
    EXPECT_EQ (p.scaleCombo->getSelectedId(), 5);
    EXPECT_TRUE (p.lockDiceButton->getToggleState());

    // A copy onto another riff clears that riff's lock: the toggle still shows the selected one's.
    riff (3).copyFromOther (&riff (1));
    drainMessages();
    EXPECT_TRUE (p.lockDiceButton->getToggleState());

    // A page change of the selected riff shows that page's lock.
    riff (0).setMode (Mode::duration);
    drainMessages();
    EXPECT_FALSE (p.lockDiceButton->getToggleState());
    riff (0).getDice().setLockDuration (true);
    drainMessages();
    EXPECT_TRUE (p.lockDiceButton->getToggleState());

    // All mode and lock mode set elsewhere (mapped controllers, state loads).
    manager().setAllMode (true);
    manager().setLockMode (LockMode::lockSteps);
    drainMessages();
    EXPECT_TRUE (p.allButton->getToggleState());
    EXPECT_TRUE (p.lockStepsButton->getToggleState());
}
