// The editor's controls and learned controllers side by side: each command worked through its
// control in the window and sent as a controller value from the same state, with all mode off and
// on, over riffs made unequal on purpose; plus the undo steps each control makes.
#include "BottomPanel.h"
#include "ControlPanel.h"
#include "EditorFixture.h"
#include "FastPresetsPanel.h"
#include "SequencerPanel.h"
#include "SequencerSlider.h"

using namespace zt;

namespace
{
/** What an edit may change: the riffs, selection, modes and the loaded fast preset. */
struct State
{
    // The settings of each of the four riffs, indexed by riff number, compared whole by the
    // equality below.
    std::array<RiffSettings, 4> riffs;
    int selected = 0;
    bool all = false;
    LockMode lock = LockMode::none;
    int fastPreset = -1;

    // Equal only when all four riffs and the four global fields match; EXPECT_EQ and ASSERT_EQ on
    // two states use this.
    bool operator== (const State& o) const
    {
        return riffs == o.riffs && selected == o.selected && all == o.all && lock == o.lock && fastPreset == o.fastPreset;
    }

    bool operator!= (const State& o) const { return ! operator== (o); }

    /** The riffs that differ from another state's, as a mask: riff i is bit i. */
    int changedRiffs (const State& o) const
    {
        // Bit i is set when riff i differs; for example, if riffs 1 and 3 differ, the mask is
        // 0b1010, which is 10.
        int mask = 0;

        for (int i = 0; i < 4; ++i)
            mask |= riffs[(size_t) i] != o.riffs[(size_t) i] ? 1 << i : 0;

        return mask;
    }

    friend std::ostream& operator<< (std::ostream& os, const State& s)
    {
        // Prints the globals only, since riff settings have no printer here; the tests add
        // changedRiffs to their failure messages to show which riffs differ.
        return os << "selected " << s.selected << ", all " << s.all << ", lock " << (int) s.lock << ", fast preset " << s.fastPreset;
    }
};

// Builds four riffs that differ from each other, selects riff 1, saves two fast presets and opens
// the editor, so every row starts from a state where a command can visibly change something.
struct EditsAndControllers : EditorFixture
{
    // The riff every row edits through its page, and the one the constructor leaves selected.
    static constexpr int selected = 1;

    EditsAndControllers()
    {
        // Four riffs unlike each other in everything a command's arithmetic reads.
        const std::array<u8, 4> steps { 16, 8, 24, 16 }, starts { 2, 3, 5, 0 }, ends { 13, 6, 20, 15 };
        // One edit page, motion and active-note count per riff, so no two riffs agree on what a
        // command reads.
        const std::array<Mode, 4> pages { Mode::pitch, Mode::duration, Mode::density, Mode::velocity };
        const std::array<Motion, 4> motions { Motion::backwards, Motion::forward, Motion::pingPong, Motion::forward };
        const std::array<u8, 4> activeNotes { 10, 6, 12, 16 };

        for (int i = 0; i < 4; ++i)
        {
            auto& r = riff (i);
            // Riffs 0 to 3 get 16, 8, 24 and 16 steps, with ranges 2–13, 3–6, 5–20 and 0–15.
            r.setStepsCount (steps[(size_t) i]);
            r.setRange ({ starts[(size_t) i], ends[(size_t) i] });
            r.setMode (pages[(size_t) i]);
            r.setMotion (motions[(size_t) i]);
            // Keys 0, 2, 4 and 6, so riff 1's key is 2; the key row's members leave 2 out for that
            // reason.
            r.setKey ((u8) (2 * i));
            r.setQuantization ((NoteLength) (5 + i));
            // Shuffle 0, 25, 50 and 75, and tie on for riffs 0 and 2 only.
            r.setShuffle (25.0 * i);
            r.setTie (i % 2 == 0);
            // The selected riff starts at 31, so one press of the infinity stepper's increment
            // reaches 32, the value the "infinity 32" row expects controller value 127 to reach
            // too.
            r.setInfinityTimes (i == selected ? 31 : (u8) (3 + i));
            // Octave states 1, 2, 3 and 1 for riffs 0 to 3, passed with false as the second
            // argument.
            r.setOctaveState ((u8) (1 + i % 3), false);
            r.getDice().setActiveNotes (activeNotes[(size_t) i]);
            // One root note fewer than the active notes; for riff 1 that is 5 of 6, leaving
            // exactly one step of room for the "root notes up" row.
            r.getDice().setRootNotes ((u8) (activeNotes[(size_t) i] - 1));
            // Only riff 3 has the dice's pitch lock on.
            r.getDice().setLockPitch (i == 3);

            // Notes, an off-scale one and a locked one among them.
            for (u8 c = 0; c < 6; ++c)
            {
                Step s;
                s.initialized = 1;
                s.active = 1;
                // Pitch rises by 2 per note and by 1 per riff; riff 1's note c = 2 gets 60 + 4 + 1
                // = 65.
                s.pitch = 60 + 2 * c + i;
                s.duration = (u8) (40 + 10 * c);
                s.volume = (u8) (50 + 5 * c);
                // Density cycles 1, 2, 3, 1, 2, 3, so the density reset row has non-default values
                // to reset.
                s.density = (u8) (1 + c % 3);
                // The fifth note of each riff is pitch-locked, which lock-related rows and fit to
                // scale must respect.
                s.lockPitch = c == 4 ? 1 : 0;
                // Notes go at steps i to i + 5, so each riff's notes are shifted one step from the
                // previous riff's.
                r.setStep ((u8) (c + i), s);
            }
        }

        // Riff 2 is made inactive, so the riff active row toggles riffs in both directions.
        riff (2).setActive (false);
        manager().setSelectedRiff (selected);

        // Two fast presets that differ from the state the rows start from.
        riff (selected).setStepsCount (12);
        manager().setSelectedRiff (2);
        manager().saveFastPreset (0);
        manager().saveFastPreset (15);
        manager().setSelectedRiff (selected);
        riff (selected).setStepsCount (8);
        // Posted changes are delivered before the editor is built, so it opens on the settled
        // state.
        drainMessages();
        open();
    }

    ControlPanel& panel() { return *editor->controlPanel; }
    SequencerPanel& page() { return editor->page (selected); }
    BottomPanel& bottom() { return *editor->bottomPanel; }

    // Snapshots everything an edit may change, reading the riffs through their settings and the
    // globals from the manager's atomics.
    State take()
    {
        State s;

        for (int i = 0; i < 4; ++i)
            s.riffs[(size_t) i] = riff (i).getSettings();

        s.selected = manager().selectedRiff.load();
        s.all = manager().allMode.load();
        s.lock = manager().lockMode.load();
        s.fastPreset = manager().loadedFastPreset.load();
        return s;
    }

    // Saves the whole manager state as XML; the tests restore from it before each path so both
    // paths start from the same state.
    std::unique_ptr<juce::XmlElement> save()
    {
        auto e = std::make_unique<juce::XmlElement> ("State");
        manager().saveStateToXml (e.get(), false);
        return e;
    }

    /** Back to a saved state; the history starts empty. */
    void restore (juce::XmlElement& e)
    {
        // Loading also empties the undo history, which undoSteps counts on to see only the steps
        // the row itself makes.
        manager().loadStateFromXml (&e, false);
        settle();
    }

    /** A controller value as the audio callback hands it over. */
    void send (CommandId command, int value)
    {
        {
            // The processor's callback lock is held only while the value is handed over, as in the
            // audio callback, and is released before settle, so the message loop runs without it.
            const juce::ScopedLock sl (processor->getCallbackLock());
            processor->commands.controllerValueChanged ((u8) command, (u8) value);
        }

        settle();
    }

    /** A number typed into a box's field and committed. */
    static void type (SliderBox& box, int n)
    {
        box.entry().setText (juce::String (n), juce::dontSendNotification);
        box.commit();
    }

    // Sends a click with the Ctrl modifier; the riff active row uses this on a riff button to
    // toggle the riff instead of selecting it.
    static void ctrlClick (juce::Component& c) { Mouse (c).click (c.getLocalBounds().getCentre(), names::ctrl); }

    /** A press and release on a cell of the page's range bar. */
    void clickRangeBar (int cell)
    {
        auto& bar = *page().rangeBar;
        // A cell's width is the bar width divided by the step count; with a 480-pixel bar and 8
        // steps, a cell is 60 wide and cell 1's centre lies at x = 90.
        const float width = (float) bar.getWidth() / (float) riff (selected).getStepsCount();
        Mouse (bar).click ({ (int) (width * ((float) cell + 0.5f)), bar.getHeight() / 2 });
    }

    /** A click on a slider where it shows value. */
    static void clickAt (juce::Slider& s, double value)
    {
        // The pixel for the value is used as y on a vertical slider and as x on a horizontal one,
        // with the other coordinate in the middle.
        const int p = juce::roundToInt (s.getPositionOfValue (value));
        Mouse (s).click (s.isVertical() ? juce::Point<int> (s.getWidth() / 2, p) : juce::Point<int> (p, s.getHeight() / 2));
    }

    /** A click in the page's view at a column, a share of its height from the top. */
    void clickView (int column, float share)
    {
        auto& view = *page().sequencerView;
        const auto& l = view.getLayout();
        // Columns start after the key strip; column 1's centre lies at keyWidth + 1.5 × stepWidth.
        Mouse (view).click ({ (int) (l.keyWidth + ((float) column + 0.5f) * l.stepWidth), (int) (share * (float) view.getHeight()) });
    }

    // Opens the fast-preset bar, clicks the slot, then closes the bar, settling after each click
    // so no slide is left running when the state is taken.
    void clickFastPreset (int slot)
    {
        click (*editor->fastPresetsToggle);
        settle();
        click (*editor->fastPresetsPanel->presetButtons[(size_t) slot]);
        settle();
        click (*editor->fastPresetsToggle);
        settle();
    }
};

using Fixture = EditsAndControllers;

// How the state reached by the control and the state reached by the controller value are compared
// for a row.
enum class Agreement
{
    same, // both paths leave the same state
    sameRiffsChanged, // random values: the same riffs change
    selectedRiffOnlyInAllMode, // in all mode the paths' rules differ: only the selected riff agrees
    ownRiffOnly // no command: the editor changes the page's riff alone, also in all mode
};

// One control of the editor and the controller command meaning the same.
struct Row
{
    const char* name;
    CommandId command;
    std::vector<int> members; // command + k, control k
    std::function<void (Fixture&, int k)> act; // through the control in the window
    std::function<int (Fixture&, int k)> value; // the controller value meaning the same
    int editorSteps; // undo steps the control makes
    Agreement agreement = Agreement::same;
    // When false, the command itself receives every member's value, as with motion, where k only
    // changes the value sent.
    bool family = true; // member k is the command k places after this one; else one command for all
    // Runs after the restore on both paths, so the controller path starts from the prepared state
    // as well.
    std::function<void (Fixture&)> prepare = nullptr; // after the state is restored, for both paths
};

// The controller value that flips a switch, 0 when it is on and 127 when it is off, so the
// controller path does what one click on the switch does.
int toggled (bool on) { return on ? 0 : 127; }

std::vector<Row> rows()
{
    using C = CommandId;
    using F = Fixture;
    // A press value for commands that act on any trigger.
    const auto trigger = [] (F&, int) { return 127; };
    // Wraps a function that finds a control into an act that clicks that control's centre.
    const auto clicking = [] (auto control) { return [control] (F& f, int k) { f.click (*control (f, k)); }; };
    const std::vector<int> one { 0 };

    // Members leave out what is already current: riff 1 for select riff, and key 2 for the key
    // row.
    return {
        { "global dice", C::globalDice, one, clicking ([] (F& f, int) { return f.panel().diceButton; }), trigger, 1, Agreement::sameRiffsChanged },
        { "select riff", C::selectRiff1, { 0, 2, 3 }, clicking ([] (F& f, int k) { return f.panel().riffButtons[(size_t) k]; }), trigger, 0 },
        { "riff active", C::riff1Active, { 0, 1, 2, 3 }, [] (F& f, int k) { F::ctrlClick (*f.panel().riffButtons[(size_t) k]); }, [] (F& f, int k) { return toggled (f.riff (k).isActive()); }, 1 },
        { "all mode", C::allMode, one, clicking ([] (F& f, int) { return f.panel().allButton; }),
          [] (F& f, int) { return toggled (f.manager().allMode.load()); }, 0 },
        { "motion", C::motionDirection, { 1, 2 }, clicking ([] (F& f, int k) { return f.panel().motionButtons[(size_t) k]; }), [] (F&, int k) { return 43 * k; }, 1, Agreement::same, false },
        { "reverse", C::reverseRiff, one, clicking ([] (F& f, int) { return f.panel().reverseButton; }), trigger, 1 },
        { "erase", C::eraseRiff, one, clicking ([] (F& f, int) { return f.panel().eraseButton; }), trigger, 1 },
        { "fit to scale", C::fitToScale, one, clicking ([] (F& f, int) { return f.panel().fitToScaleButton; }), trigger, 1 },
        { "scale 5", C::scaleType, one, [] (F& f, int) { f.panel().scaleCombo->setSelectedId (5, juce::sendNotificationSync); },
          [] (F&, int) { return 9; }, 1 },
        { "key", C::keyC, { 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, clicking ([] (F& f, int k) { return f.page().keyButtons[(size_t) k]; }), trigger, 1 },
        { "range start", C::rangeStart, one, [] (F& f, int) { f.clickRangeBar (1); }, [] (F&, int) { return 16; }, 1,
          Agreement::selectedRiffOnlyInAllMode },
        { "range end", C::rangeEnd, one, [] (F& f, int) { f.clickRangeBar (7); }, [] (F&, int) { return 112; }, 1,
          Agreement::selectedRiffOnlyInAllMode },
        { "note length 1/4", C::quantization, one, [] (F& f, int) { f.page().quantizeCombo->setSelectedId (4, juce::sendNotificationSync); },
          [] (F&, int) { return 32; }, 1 },
        { "shuffle 0", C::shuffle, one, [] (F& f, int) { Mouse (*f.page().shuffleSlider).click ({ 0, f.page().shuffleSlider->getHeight() / 2 }); },
          [] (F&, int) { return 0; }, 1 },
        { "steps 64", C::steps, one, [] (F& f, int) { F::type (*f.page().stepsBox, 64); }, [] (F&, int) { return 127; }, 1 },
        { "loop 5", C::loop, one, [] (F& f, int) { F::type (*f.page().loopBox, 5); }, [] (F&, int) { return 127; }, 1,
          Agreement::selectedRiffOnlyInAllMode },
        { "tie", C::tieNotes, one, clicking ([] (F& f, int) { return f.page().tieSwitch; }),
          [] (F& f, int) { return toggled (f.riff (F::selected).isTieOn()); }, 1 },
        { "sustain", C::sustainNotes, one, clicking ([] (F& f, int) { return f.page().sustainSwitch; }),
          [] (F& f, int) { return toggled (f.riff (F::selected).isSustainOn()); }, 1 },
        { "edit page", C::modePitch, { 0, 2, 3 }, clicking ([] (F& f, int k) { return f.page().modeButtons[(size_t) k]; }), trigger, 0 },
        { "pitch up", C::pitch, one, clicking ([] (F& f, int) { return f.page().pitchBox->incButton.get(); }),
          [] (F& f, int) { return f.riff (F::selected).getPitchForAllSteps() + 1; }, 1 },
        { "duration 50", C::duration, one, [] (F& f, int) { F::clickAt (*f.page().durationSlider, 50.0); }, [] (F&, int) { return 64; }, 1 },
        { "velocity 50", C::velocity, one, [] (F& f, int) { F::clickAt (*f.page().velocitySlider, 50.0); }, [] (F&, int) { return 64; }, 1 },
        { "shift left", C::shiftLeft, one, clicking ([] (F& f, int) { return f.bottom().shiftLeftButton; }), trigger, 0 },
        { "shift right", C::shiftRight, one, clicking ([] (F& f, int) { return f.bottom().shiftRightButton; }), trigger, 0 },
        { "transpose down", C::transposeDown, one, clicking ([] (F& f, int) { return f.bottom().transposeDownButton; }), trigger, 0 },
        { "transpose up", C::transposeUp, one, clicking ([] (F& f, int) { return f.bottom().transposeUpButton; }), trigger, 0 },
        { "octave +12", C::octaveTranspose, one, clicking ([] (F& f, int) { return f.bottom().octaveRadioButtons[3]; }),
          [] (F&, int) { return 90; }, 0 },
        { "lock notes", C::lockNotes, one, clicking ([] (F& f, int) { return f.panel().lockNotesButton; }), trigger, 0 },
        { "lock steps", C::lockSteps, one, clicking ([] (F& f, int) { return f.panel().lockStepsButton; }), trigger, 0 },
        { "lock dice", C::lockDice, one, clicking ([] (F& f, int) { return f.panel().lockDiceButton; }),
          [] (F& f, int) { return toggled (f.riff (F::selected).getDice().isLockDurationOn()); }, 1, Agreement::selectedRiffOnlyInAllMode },
        { "reset locks", C::resetLocks, one, clicking ([] (F& f, int) { return f.panel().resetLocksButton; }), trigger, 1 },
        { "active notes 8", C::diceActiveNotes, one, [] (F& f, int) { F::type (*f.panel().activeNotesBox, 8); },
          [] (F&, int) { return 127; }, 1, Agreement::selectedRiffOnlyInAllMode },
        { "infinity", C::infinityOnOff, one, clicking ([] (F& f, int) { return f.panel().infinityButton; }),
          [] (F& f, int) { return toggled (f.riff (F::selected).isInfinityOn()); }, 1 },
        { "infinity 32", C::infinityFactor, one, clicking ([] (F& f, int) { return f.panel().infinityStepper->incButton.get(); }),
          [] (F&, int) { return 127; }, 1 },
        { "density steps 4", C::densitySteps, one, [] (F& f, int) { F::type (*f.page().densityStepsBox, 4); },
          [] (F&, int) { return 64; }, 1, Agreement::selectedRiffOnlyInAllMode },
        { "density reset", C::densityReset, one, clicking ([] (F& f, int) { return f.page().densityResetButton; }), trigger, 1 },
        { "root notes", C::rootNotesActive, one, clicking ([] (F& f, int) { return f.page().rootNotesSwitch; }),
          [] (F& f, int) { return toggled (f.riff (F::selected).getDice().isRootNotesOn()); }, 1 },
        { "root notes up to the active notes", C::rootNotesCount, one,
          clicking ([] (F& f, int) { return f.page().rootNotesStepper->incButton.get(); }), [] (F&, int) { return 127; }, 1,
          Agreement::selectedRiffOnlyInAllMode },
        { "dice range start 30", C::diceRangeStart, one, [] (F& f, int) { F::clickAt (*f.page().rangeSlider->sliders[1], 30.0); },
          [] (F&, int) { return 38; }, 1, Agreement::selectedRiffOnlyInAllMode },
        { "dice range end 90", C::diceRangeEnd, one, [] (F& f, int) { F::clickAt (*f.page().rangeSlider->sliders[1], 90.0); },
          [] (F&, int) { return 114; }, 1, Agreement::selectedRiffOnlyInAllMode },
        { "fast preset", C::fastPreset1, { 0, 15 }, [] (F& f, int k) { f.clickFastPreset (k); }, trigger, 0 },

        // Not commands: the mouse edits of the step grid and the value bars.
        { "value bar press", C::globalDice, one, [] (F& f, int) { f.clickView (1, 0.5f); }, nullptr, 1, Agreement::ownRiffOnly },
        { "grid note press", C::globalDice, one, [] (F& f, int) { f.clickView (7, 0.5f); }, nullptr, 1, Agreement::ownRiffOnly, true,
          [] (F& f) { f.riff (F::selected).setMode (Mode::pitch); } },
    };
}
} // namespace

TEST_F (EditsAndControllers, ReachTheSameRiffsWhereTheirRulesAgree)
{
    // Saved before all mode is touched, so each pass of the loop starts from the fixture's state.
    const auto initial = save();

    for (bool all : { false, true })
    {
        restore (*initial);
        manager().setAllMode (all);
        settle();
        // Saved after all mode is set, so every row in this pass starts from the same state.
        const auto start = save();

        for (const auto& row : rows())
        {
            for (int k : row.members)
            {
                SCOPED_TRACE (::testing::Message() << row.name << " " << k << (all ? ", all mode" : ""));
                // Each member starts again from the pass's state, so edits never build on each
                // other.
                restore (*start);

                if (row.prepare != nullptr)
                    row.prepare (*this);

                settle();
                const auto before = take();
                // Saved after prepare, so the controller path below restarts from exactly what the
                // control saw.
                const auto prepared = save();

                row.act (*this, k);
                settle();
                const auto byEditor = take();
                // The history was emptied by restore, so it now holds only the steps the control
                // made.
                EXPECT_EQ (undoSteps(), row.editorSteps);
                EXPECT_FALSE (manager().undoManager.actionStarted) << "the control left its step open";

                // Mouse edits of the grid and value bars have no command to compare with; the only
                // check is that the page's riff alone changed, which is mask 2 for riff 1.
                if (row.agreement == Agreement::ownRiffOnly)
                {
                    EXPECT_EQ (byEditor.changedRiffs (before), 1 << selected);
                    continue;
                }

                restore (*prepared);
                // Shows that the restore really returned to the pre-edit state, so any difference
                // below comes from the two paths.
                ASSERT_EQ (take(), before);
                // A family row sends the command k places after its first one; for example, select
                // riff with k = 3 sends the fourth riff's command.
                send (row.family ? commandAt (row.command, k) : row.command, row.value (*this, k));
                const auto byController = take();
                // Controller values make no undo steps, unlike most controls.
                EXPECT_EQ (undoSteps(), 0);

                switch (row.agreement)
                {
                    case Agreement::same:
                        // A row that changes nothing would pass the equality trivially, so this
                        // check is made first.
                        EXPECT_NE (byEditor, before) << "the row shows nothing";
                        EXPECT_EQ (byEditor, byController) << "riffs that differ: " << byEditor.changedRiffs (byController);
                        break;

                    case Agreement::sameRiffsChanged:
                        // Random results cannot be compared value by value, so only which riffs
                        // changed is compared: all four (0b1111) in all mode, else bit 1 alone.
                        EXPECT_EQ (byEditor.changedRiffs (before), all ? 0b1111 : 1 << selected);
                        EXPECT_EQ (byController.changedRiffs (before), byEditor.changedRiffs (before));
                        break;

                    case Agreement::selectedRiffOnlyInAllMode:
                        EXPECT_NE (byEditor, before);
                        EXPECT_TRUE (byEditor.riffs[selected] == byController.riffs[selected]);
                        // Outside all mode the whole states must match; in all mode the paths'
                        // rules differ, so the whole states must not match.
                        EXPECT_EQ (byEditor == byController, ! all) << "riffs that differ: " << byEditor.changedRiffs (byController);
                        break;

                    case Agreement::ownRiffOnly:
                        break;
                }
            }
        }
    }
}

TEST_F (EditsAndControllers, AClickThatChangesNothingLeavesTheHistoryAsItWas)
{
    using F = Fixture;
    // The selected riff, whose sustain state is checked after the second real edit.
    auto& r = riff (selected);

    // Each entry sets up a riff with prepare so that the clicked control has nothing to change,
    // for example a stepper already at its limit or a riff already erased.
    const struct
    {
        const char* name;
        std::function<void (F&)> prepare; // by the setters, before the history starts
        std::function<void (F&)> act;
    } rows[] = {
        { "the key already set", nullptr, [] (F& f) { f.click (*f.page().keyButtons[2]); } },
        { "the motion already set", nullptr, [] (F& f) { f.click (*f.panel().motionButtons[0]); } },
        { "the octave already set", nullptr, [] (F& f) { f.click (*f.bottom().octaveRadioButtons[2]); } },
        { "root notes up at the active notes", [] (F& f) { f.riff (F::selected).getDice().setRootNotes (6); },
          [] (F& f) { f.click (*f.page().rootNotesStepper->incButton); } },
        { "root notes down at 0", [] (F& f) { f.riff (F::selected).getDice().setRootNotes (0); },
          [] (F& f) { f.click (*f.page().rootNotesStepper->decButton); } },
        { "infinity up at 32", [] (F& f) { f.riff (F::selected).setInfinityTimes (32); },
          [] (F& f) { f.click (*f.panel().infinityStepper->incButton); } },
        { "fit to scale on fitted notes", [] (F& f) { f.riff (F::selected).fitToScale(); }, [] (F& f) { f.click (*f.panel().fitToScaleButton); } },
        { "reset locks without locks", [] (F& f) { f.riff (F::selected).resetLocks(); }, [] (F& f) { f.click (*f.panel().resetLocksButton); } },
        { "erase an empty riff", [] (F& f) { f.riff (F::selected).erase(); }, [] (F& f) { f.click (*f.panel().eraseButton); } },
        { "reverse an empty riff", [] (F& f) { f.riff (F::selected).erase(); }, [] (F& f) { f.click (*f.panel().reverseButton); } },
        { "density reset at one note a step", [] (F& f) { f.riff (F::selected).resetAllDensitySteps(); },
          [] (F& f) { f.click (*f.page().densityResetButton); } },
        { "the steps typed as they are", nullptr, [] (F& f) { F::type (*f.page().stepsBox, 8); } },
        { "Ctrl+click on an empty step", [] (F& f) { f.riff (F::selected).setMode (Mode::pitch); },
          [] (F& f) {
              auto& view = *f.page().sequencerView;
              const auto& l = view.getLayout();
              Mouse (view).click ({ (int) (l.keyWidth + 0.5f * l.stepWidth), view.getHeight() / 2 }, names::ctrl);
          } },
    };

    // Every row restores from this, which also empties the history.
    const auto start = save();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        restore (*start);

        if (row.prepare != nullptr)
            row.prepare (*this);

        settle();
        const auto before = take();

        // A real edit first: the click must not take its place as the next Undo's.
        click (*page().tieSwitch);
        settle();
        const auto edited = take();
        // The tie click must leave exactly one step, so that the unchanging click that follows has
        // a step it might merge into or replace.
        ASSERT_EQ (undoSteps(), 1);

        row.act (*this);
        settle();
        // Both the state and the step count must stay unchanged, and no action may be left open
        // for the next edit to join.
        EXPECT_EQ (take(), edited) << "the row changes something";
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_FALSE (manager().undoManager.actionStarted);

        // A real change after it is a step of its own, and Undo takes the edits back in turn.
        click (*page().sustainSwitch);
        settle();
        EXPECT_EQ (undoSteps(), 2);
        EXPECT_TRUE (r.isSustainOn());
        // The first Undo takes back the sustain step and gives the edited state; the second takes
        // back the tie step and gives the state from before either edit, proving the no-change
        // click left no step in between.
        manager().undoManager.undo();
        settle();
        EXPECT_EQ (take(), edited);
        manager().undoManager.undo();
        settle();
        EXPECT_EQ (take(), before);
    }
}
