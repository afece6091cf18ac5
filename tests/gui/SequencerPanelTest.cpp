// The riff pages in the editor's window: the piano roll, its controls and their edits.
#include "BottomPanel.h"
#include "ControlPanel.h"
#include "MidiMappingPanel.h"
#include "PianoRollFixture.h"
#include <sstream>

using namespace zt;

namespace
{
struct Page : EditorFixture
{
    Page()
    {
        for (int r = 0; r < 4; ++r)
            riff (r).getDice().setPitch ({ 60, 72 });

        drainMessages();
        open();
    }

    SequencerPanel& page (int i) { return editor->page ((size_t) i); }

    /** The middle of a cell of a page's view, in the view's coordinates. */
    juce::Point<int> cell (int i, int column, int pitch)
    {
        const auto& l = page (i).sequencerView->getLayout();
        return { (int) (l.keyWidth + ((float) column + 0.5f) * l.stepWidth), (int) (((float) (l.topPitch - pitch) + 0.5f) * l.rowHeight) };
    }

    void clickCell (int i, int column, int pitch)
    {
        Mouse (*page (i).sequencerView).click (cell (i, column, pitch));
        drainMessages();
    }
};
} // namespace

TEST_F (Page, TheShownRiffIsEditedWithTheMouse)
{
    clickCell (0, 3, 64);
    EXPECT_EQ (riff (0).getStep (3).initialized, 1);
    EXPECT_EQ (riff (0).getStep (3).pitch, 64);
    EXPECT_EQ (undoSteps(), 1);

    manager().setSelectedRiff (1);
    settle();
    ASSERT_TRUE (page (1).isShowing());
    clickCell (1, 5, 70);
    EXPECT_EQ (riff (1).getStep (5).pitch, 70);
    EXPECT_EQ (riff (0).getStep (5).initialized, 0);
    EXPECT_EQ (undoSteps(), 2);

    // Undo takes the note back out, and the column shows it.
    click (*editor->headerPanel->undoButton);
    drainMessages();
    EXPECT_EQ (riff (1).getStep (5).initialized, 0);
    const auto image = snapshot (*page (1).sequencerView);
    EXPECT_NE (pixel (image, cell (1, 5, 70).x, cell (1, 5, 70).y), zarvel::Colours::notes);
}

TEST_F (Page, PageButtonsShowTheValueBars)
{
    click (*page (0).modeButtons[1]);
    drainMessages();
    EXPECT_EQ (riff (0).getMode(), Mode::duration);
    auto& view = *page (0).sequencerView;
    EXPECT_TRUE (view.sliders[0]->isVisible());
    EXPECT_TRUE (view.sliders[16]->getBounds().isEmpty()); // beyond the steps

    // The top of a bar is 100, its bottom 0.
    Mouse (view).click ({ cell (0, 2, 60).x, view.getHeight() - 1 });
    drainMessages();
    EXPECT_EQ (riff (0).getStep (2).duration, 0);

    click (*page (0).modeButtons[0]);
    drainMessages();
    EXPECT_EQ (riff (0).getMode(), Mode::pitch);
    EXPECT_FALSE (view.sliders[0]->isVisible());
}

TEST_F (Page, RangeBarAndStepsBoxEditTheModel)
{
    auto& bar = *page (0).rangeBar;
    const float cellWidth = (float) bar.getWidth() / 16.0f;
    auto at = [&] (int c) { return juce::Point<int> ((int) (cellWidth * ((float) c + 0.5f)), bar.getHeight() / 2); };

    // In all mode the page applies the bar's range to every riff.
    manager().setAllMode (true);
    drainMessages();
    Mouse (bar).dragAndRelease (at (15), at (10), 5);
    drainMessages();

    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (riff (r).getRange(), (SequencerRange { 0, 10 })) << r;

    EXPECT_EQ (bar.getEnd(), 10);
    EXPECT_EQ (undoSteps(), 1);

    // The steps box: a click opens its field, Return commits 8; the view lays out 8 columns.
    manager().setAllMode (false);
    auto& steps = *page (0).stepsBox;
    Mouse (steps).click (steps.getLocalBounds().getCentre());
    ASSERT_TRUE (steps.isEntryOpen());
    key (*steps.textEditor, juce::KeyPress ('8', {}, '8'));
    key (*steps.textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();
    EXPECT_EQ (riff (0).getStepsCount(), 8);
    EXPECT_EQ (page (0).sequencerView->getLayout().shownSteps, 8);
    EXPECT_TRUE (page (0).sequencerView->stepViews[8]->getBounds().isEmpty());
    EXPECT_EQ (undoSteps(), 2);
}

// Real keys into the steps box and a value bar's box, each opened with its number selected: a
// key the field refuses changes nothing, so Return finds the number unchanged and commits nothing;
// what the field shows is what Return commits.
TEST_F (Page, RefusedKeysLeaveTheNumberFieldAsItWas)
{
    auto& p = page (0);
    auto& view = *p.sequencerView;
    riff (0).setMode (Mode::velocity);
    drainMessages();

    auto typeReally = [this] (const juce::String& keys) {
        for (auto ch : keys)
            ASSERT_TRUE (pressRealKey (*editor, juce::KeyPress ((int) ch, {}, ch)));

        ASSERT_TRUE (pressRealKey (*editor, juce::KeyPress (juce::KeyPress::returnKey)));
        drainMessages();
    };

    // The steps box opens with a click; a value bar's box with a double-click, whose clicks set
    // the velocity under the pointer first.
    const struct
    {
        const char* name;
        std::function<SliderBox&()> open;
        std::function<int()> value;
    } fields[] = {
        { "steps",
          [&]() -> SliderBox& {
              Mouse (*p.stepsBox).click (p.stepsBox->getLocalBounds().getCentre());
              return *p.stepsBox;
          },
          [this] { return (int) riff (0).getStepsCount(); } },
        { "velocity bar",
          [&]() -> SliderBox& {
              pump (juce::MouseEvent::getDoubleClickTimeout() + 50); // no third click
              const auto bar = cell (0, 3, 66); // the columns widen as the steps count falls
              Mouse (view).click (bar);
              Mouse (view).click (bar);
              drainMessages();
              return *view.sliders[3]->box;
          },
          [this] { return (int) riff (0).getStep (3).volume; } },
    };

    // Riff 0's randomiser counts, which a smaller steps count pulls down with it.
    auto counts = [this] {
        const auto& d = riff (0).getDice();
        return std::array<int, 3> { d.getActiveNotes(), d.getRootNotes(), d.getDensitySteps() };
    };
    ASSERT_EQ (counts(), (std::array<int, 3> { 16, 4, 2 }));

    for (const auto& f : fields)
    {
        SCOPED_TRACE (f.name);

        // Letters only: the field keeps its number, all selected, and Return changes nothing.
        auto& box = f.open();
        ASSERT_TRUE (box.isEntryOpen());
        const int value = f.value();
        const auto shown = juce::String (value);
        ASSERT_EQ (box.textEditor->getHighlightedText(), shown);
        const int steps = undoSteps();
        const auto countsBefore = counts();

        typeReally ("abc");
        EXPECT_EQ (f.value(), value);
        EXPECT_EQ (counts(), countsBefore);
        EXPECT_EQ (undoSteps(), steps);
        EXPECT_TRUE (box.isEntryOpen());
        EXPECT_EQ (box.textEditor->getText(), shown);
        EXPECT_EQ (box.textEditor->getHighlightedText(), shown);
        ASSERT_TRUE (pressRealKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey)));
        drainMessages();
        EXPECT_FALSE (box.isEntryOpen());

        // A letter between digits is dropped alone: "12" is committed, in one undo step.
        f.open();
        const int opened = undoSteps();
        typeReally ("1x2");
        EXPECT_EQ (f.value(), 12);
        EXPECT_EQ (undoSteps(), opened + 1);
        EXPECT_FALSE (box.isEntryOpen());
    }

    // Only the steps count of 12 reached the counts.
    EXPECT_EQ (counts(), (std::array<int, 3> { 12, 4, 2 }));
}

namespace
{
/** How many undo steps an action adds. */
template <typename Action>
int undoStepsOf (Page& p, Action action)
{
    const int before = p.undoSteps();
    action();
    drainMessages();
    return p.undoSteps() - before;
}

int keyOf (Riff& r) { return r.getScale().getKey(); }
} // namespace

TEST_F (Page, ClickControlsEditThePagesRiffOrAllFour)
{
    auto& p = page (0);

    for (bool all : { false, true })
    {
        manager().setAllMode (all);
        drainMessages();
        auto reached = [&] (auto test) {
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ (test (riff (r)), r == 0 || all) << "riff " << r << (all ? " in all mode" : "");
        };

        EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.tieSwitch); }), 1);
        reached ([] (Riff& r) { return r.isTieOn(); });
        EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.sustainSwitch); }), 1);
        reached ([] (Riff& r) { return r.isSustainOn(); });
        EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.rootNotesSwitch); }), 1);
        reached ([] (Riff& r) { return ! r.getDice().isRootNotesOn(); });

        const int key = all ? 5 : 2;
        EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.keyButtons[(size_t) key]); }), 1);
        reached ([key] (Riff& r) { return keyOf (r) == key; });

        // The key already set changes nothing: no undo step.
        EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.keyButtons[(size_t) key]); }), 0);
        EXPECT_TRUE (p.keyButtons[(size_t) key]->getToggleState());

        for (int r = 0; r < 4; ++r)
            riff (r).setDensityForOneStep (0, 3);

        EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.densityResetButton); }), 1);
        reached ([] (Riff& r) { return r.getStep (0).density == 1; });

        const int length = all ? 4 : 2;
        EXPECT_EQ (undoStepsOf (*this, [&] { p.quantizeCombo->setSelectedId (length + 1, juce::sendNotificationSync); }), 1);
        reached ([length] (Riff& r) { return (int) r.getQuantization() == length; });

        // Every page's combo follows its riff in all mode.
        EXPECT_EQ (page (3).quantizeCombo->getSelectedId(), all ? length + 1 : 8);

        // Undo the switches: the page follows the model back.
        EXPECT_TRUE (p.tieSwitch->getToggleState());
        for (int i = 0; i < 6; ++i)
            manager().undoManager.undo();

        drainMessages();
        EXPECT_FALSE (p.tieSwitch->getToggleState());
        EXPECT_FALSE (p.sustainSwitch->getToggleState());
        EXPECT_TRUE (p.rootNotesSwitch->getToggleState());
        EXPECT_FALSE (riff (0).isTieOn());
    }
}

TEST_F (Page, ModeAndKeyButtonsEditTheSelectedRiffWithoutUndo)
{
    // The label over a mode button forwards the press; the edit page makes no undo step.
    auto& p = page (0);
    EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.labelModeButtons[2]); }), 0);
    EXPECT_EQ (riff (0).getMode(), Mode::velocity);
    EXPECT_TRUE (p.modeButtons[2]->getToggleState());
    EXPECT_TRUE (p.labelModeButtons[2]->getToggleState());
    EXPECT_FALSE (p.modeButtons[0]->getToggleState());

    // Another riff's mode leaves this page's buttons alone.
    riff (1).setMode (Mode::density);
    drainMessages();
    EXPECT_TRUE (p.modeButtons[2]->getToggleState());
    EXPECT_TRUE (page (1).modeButtons[3]->getToggleState());

    manager().setAllMode (true);
    click (*p.labelModeButtons[1]);
    drainMessages();

    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (riff (r).getMode(), Mode::duration) << r;
}

TEST_F (Page, SliderGesturesAreOneUndoStepEach)
{
    auto& p = page (0);
    auto& shuffle = *p.shuffleSlider;
    const int y = shuffle.getHeight() / 2;

    EXPECT_EQ (undoStepsOf (*this, [&] { Mouse (shuffle).dragAndRelease ({ shuffle.getWidth() / 10, y }, { shuffle.getWidth() * 6 / 10, y }, 8); }), 1);
    EXPECT_NEAR (riff (0).getShuffle(), 60.0, 3.0);
    EXPECT_EQ (riff (1).getShuffle(), 0.0);
    EXPECT_EQ (p.shuffleLabel->getText(), juce::String ((int) p.shuffleSlider->getValue()));

    // One click on the duration slider, in all mode: every riff, and the hidden pages follow.
    manager().setAllMode (true);
    auto& duration = *p.durationSlider;
    EXPECT_EQ (undoStepsOf (*this, [&] { Mouse (duration).click ({ duration.getWidth() / 4, duration.getHeight() / 2 }); }), 1);
    const int d = riff (0).getDurationForAllSteps();
    EXPECT_NE (d, 100);

    for (int r = 1; r < 4; ++r)
    {
        EXPECT_EQ (riff (r).getDurationForAllSteps(), d) << r;
        EXPECT_EQ ((int) page (r).durationSlider->getValue(), d) << r;
        EXPECT_EQ (page (r).durationLabel->getText(), juce::String (d)) << r;
    }

    EXPECT_EQ (riff (2).getStep (0).duration, d);
}

TEST_F (Page, BoxesAndStepperEditTheirRiffs)
{
    auto& p = page (0);
    riff (1).setStepsCount (8);
    drainMessages();

    // In all mode the loop reaches every riff, each kept inside its own steps.
    manager().setAllMode (true);
    riff (0).setRange ({ 4, 15 });
    drainMessages();
    auto& loop = *p.loopBox;
    Mouse (loop).click (loop.getLocalBounds().getCentre());
    ASSERT_TRUE (loop.isEntryOpen());
    key (*loop.textEditor, juce::KeyPress ('6', {}, '6'));
    key (*loop.textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();
    EXPECT_EQ (riff (0).getRange(), (SequencerRange { 4, 9 }));
    EXPECT_EQ (riff (2).getRange(), (SequencerRange { 4, 9 }));
    EXPECT_EQ (riff (1).getRange(), (SequencerRange { 4, 7 }));
    EXPECT_EQ (page (1).loopBox->value, 4);

    // The pitch box's drag: every riff takes the pitch and the hidden pages show it.
    auto& pitch = *p.pitchBox;
    const int before = undoSteps();
    Mouse (pitch).dragAndRelease (pitch.getLocalBounds().getCentre(), pitch.getLocalBounds().getCentre() - juce::Point<int> (0, 40), 8);
    drainMessages();
    EXPECT_EQ (undoSteps() - before, 1);
    const int shown = riff (0).getPitchForAllSteps();
    EXPECT_GT (shown, 60);

    for (int r = 1; r < 4; ++r)
    {
        EXPECT_EQ (riff (r).getPitchForAllSteps(), shown) << r;
        EXPECT_EQ (page (r).pitchBox->value, shown) << r;
    }

    // The stepper never sets more root notes than a riff places notes.
    riff (0).getDice().setActiveNotes (8);
    riff (3).getDice().setActiveNotes (4);
    riff (0).getDice().setRootNotes (4);
    riff (3).getDice().setRootNotes (4);
    drainMessages();
    EXPECT_EQ (p.rootNotesStepper->maximum, 8);
    EXPECT_EQ (undoStepsOf (*this, [&] { click (*p.rootNotesStepper->incButton); }), 1);
    EXPECT_EQ (riff (0).getDice().getRootNotes(), 5);
    EXPECT_EQ (riff (3).getDice().getRootNotes(), 4);
    EXPECT_EQ (p.rootNotesStepper->value, 5);
}

TEST_F (Page, FollowsEveryModelChange)
{
    auto& p = page (2);
    auto& r = riff (2);

    r.setRange ({ 4, 7 });
    r.getDice().setDensitySteps (14);
    r.setShuffle (40.7);
    r.setQuantization (NoteLength::noteLength1_8);
    r.setTie (true);
    r.setDurationForAllSteps (33);
    r.setVolumeForAllSteps (44);
    r.getScale().setKey (9);
    r.getDice().setRootNotes (3);
    r.getDice().setRootNotesOn (false);
    r.getDice().setPitch ({ 60, 72 });
    drainMessages();
    r.setStepsCount (12);
    drainMessages();

    EXPECT_EQ (p.stepsBox->value, 12);
    EXPECT_EQ (p.loopBox->value, 4);
    EXPECT_EQ (p.loopBox->range, juce::Range<int> (1, 8));
    EXPECT_EQ (p.densityStepsBox->value, 12);
    EXPECT_EQ (p.densityStepsBox->range, juce::Range<int> (0, 8));
    EXPECT_EQ (p.shuffleLabel->getText(), "40");
    EXPECT_EQ (p.quantizeCombo->getSelectedId(), (int) NoteLength::noteLength1_8 + 1);
    EXPECT_TRUE (p.tieSwitch->getToggleState());
    EXPECT_EQ (p.durationLabel->getText(), "33");
    EXPECT_EQ (p.velocityLabel->getText(), "44");
    EXPECT_TRUE (p.keyButtons[9]->getToggleState());
    EXPECT_FALSE (p.keyButtons[0]->getToggleState());
    EXPECT_EQ (p.rootNotesStepper->value, 3);
    EXPECT_FALSE (p.rootNotesSwitch->getToggleState());
    EXPECT_EQ (p.pitchScrollBar->getCurrentRange(), juce::Range<double> (55.0, 67.0));

    // The steps cut the range first; the page reads the start as the model left it.
    r.setRange ({ 4, 15 });
    r.setStepsCount (8);
    drainMessages();
    EXPECT_EQ (p.loopBox->value, 4);
    EXPECT_EQ (p.loopBox->range, juce::Range<int> (1, 4));

    // A state load reaches the page as well.
    juce::XmlElement state ("S");
    manager().saveStateToXml (&state, false);
    r.setTie (false);
    drainMessages();
    manager().loadStateFromXml (&state, false);
    drainMessages();
    EXPECT_TRUE (p.tieSwitch->getToggleState());
}

namespace
{
/** What a control of riff i's page, of the control panel or of the bottom bar (both on riff i,
    the selected one) shows that the riff does not hold; empty when every control agrees. Density
    steps show as far as the riff's steps go. */
std::string mismatches (Page& f, int i)
{
    auto& p = f.page (i);
    auto& c = *f.editor->controlPanel;
    const auto& r = f.riff (i);
    const auto& d = r.getDice();
    const int steps = r.getStepsCount();
    const auto range = r.getRange();
    std::ostringstream o;

    const auto check = [&o] (const char* what, auto shown, auto held) {
        if (shown != held)
            o << what << " shows " << shown << ", the riff holds " << held << "; ";
    };

    check ("steps", p.stepsBox->value, steps);
    check ("loop", p.loopBox->value, range.end - range.start + 1);
    check ("loop's end", p.loopBox->range.getEnd(), juce::jmax (1, steps - range.start));
    check ("range bar start", p.rangeBar->getStart(), (int) range.start);
    check ("range bar end", p.rangeBar->getEnd(), (int) range.end);
    check ("density steps", p.densityStepsBox->value, juce::jmin ((int) d.getDensitySteps(), steps));
    check ("pitch", p.pitchBox->value, (int) r.getPitchForAllSteps());
    check ("root notes", (int) p.rootNotesStepper->value, (int) d.getRootNotes());
    check ("root notes' maximum", (int) p.rootNotesStepper->maximum, (int) d.getActiveNotes());
    check ("root notes switch", p.rootNotesSwitch->getToggleState(), d.isRootNotesOn());
    check ("tie", p.tieSwitch->getToggleState(), r.isTieOn());
    check ("sustain", p.sustainSwitch->getToggleState(), r.isSustainOn());
    check ("note length", p.quantizeCombo->getSelectedId() - 1, (int) r.getQuantization());
    check ("shuffle", p.shuffleSlider->getValue(), r.getShuffle());
    check ("duration", (int) p.durationSlider->getValue(), (int) r.getDurationForAllSteps());
    check ("velocity", (int) p.velocitySlider->getValue(), (int) r.getVolumeForAllSteps());
    check ("key", p.keyButtons[(size_t) r.getScale().getKey()]->getToggleState(), true);
    check ("edit page", p.modeButtons[(size_t) r.getMode()]->getToggleState(), true);
    const auto window = zarvel::SequencerPanel::windowFromScroll (p.pitchScrollBar->getCurrentRange());
    check ("pitch window's start", window.getStart(), d.getPitch().getStart());
    check ("pitch window's end", window.getEnd(), d.getPitch().getEnd());
    check ("active notes", c.activeNotesBox->value, (int) d.getActiveNotes());
    check ("active notes' end", c.activeNotesBox->range.getEnd(), juce::jmax (1, steps));
    check ("infinity", c.infinityButton->getToggleState(), r.isInfinityOn());
    check ("infinity loops", (int) c.infinityStepper->value, (int) r.getInfinityTimes());
    check ("motion", c.motionButtons[(size_t) r.getMotion()]->getToggleState(), true);
    check ("scale", c.scaleCombo->getSelectedId(), (int) r.getScale().getTypeId());
    check ("octave", f.editor->bottomPanel->octaveRadioButtons[r.getOctaveState()]->getToggleState(), true);
    return o.str();
}
} // namespace

TEST_F (Page, EveryControlShowsItsRiffAfterAnUndoAPresetLoadOrAStateLoad)
{
    // Counts that other values limit: density steps, loop, active notes (by the steps) and root
    // notes (by the active notes).
    auto& r = riff (0);
    r.getDice().setActiveNotes (12);
    r.getDice().setRootNotes (10);
    r.getDice().setDensitySteps (5);
    drainMessages();
    ASSERT_EQ (mismatches (*this, 0), "");

    juce::XmlElement initial ("S");
    manager().saveStateToXml (&initial, false);

    const struct
    {
        const char* name;
        std::function<void (Riff&)> edit; // one undo step, as a control makes it
    } limits[] = {
        { "steps 1", [] (Riff& x) { x.setStepsCount (1); } },
        { "steps 3 from loop start 2", [] (Riff& x) { x.setRange ({ 2, 15 }); x.setStepsCount (3); } },
        { "active notes 2", [] (Riff& x) { x.getDice().setActiveNotes (2); } },
    };

    enum class Route
    {
        undo,
        preset,
        state
    };

    for (const auto& limit : limits)
    {
        for (auto route : { Route::undo, Route::preset, Route::state })
        {
            SCOPED_TRACE (::testing::Message() << limit.name << ", back by " << (route == Route::undo ? "Undo" : route == Route::preset ? "a preset load"
                                                                                                                                        : "a state load"));
            manager().loadStateFromXml (&initial, false);
            drainMessages();
            const auto before = r.getSettings();

            juce::XmlElement state ("S");
            manager().saveStateToXml (&state, false);
            manager().savePreset ("Before");
            drainMessages();

            EditPath::applyInOneStep (manager(), EditTargets::ofRiff (manager(), 0), limit.edit);
            drainMessages();
            ASSERT_NE (r.getSettings(), before);
            EXPECT_EQ (mismatches (*this, 0), "") << "after the edit";

            switch (route)
            {
                case Route::undo: manager().undoManager.undo(); break;
                case Route::preset: manager().loadPreset ("Before"); break;
                case Route::state: manager().loadStateFromXml (&state, false); break;
            }

            drainMessages();
            ASSERT_TRUE (r.getSettings() == before);
            EXPECT_EQ (mismatches (*this, 0), "");
        }
    }
}

// Density steps 5 under Steps 1 shows 1; typing 1 there stores 1, so Steps back at 16 shows the
// number typed, not the 5 the box hid.
TEST_F (Page, ANumberTypedAsTheBoxShowsItCutToItsLimitIsStored)
{
    auto& r = riff (0);
    r.getDice().setDensitySteps (5);
    r.setStepsCount (1);
    drainMessages();

    auto& box = *page (0).densityStepsBox;
    ASSERT_EQ (box.value, 1);
    Mouse (box).click (box.getLocalBounds().getCentre());
    ASSERT_TRUE (box.isEntryOpen());
    ASSERT_TRUE (pressRealKey (*editor, juce::KeyPress ('1', {}, '1')));
    ASSERT_TRUE (pressRealKey (*editor, juce::KeyPress (juce::KeyPress::returnKey)));
    drainMessages();

    EXPECT_FALSE (box.isEntryOpen());
    EXPECT_EQ (r.getDice().getDensitySteps(), 1);
    r.setStepsCount (16);
    drainMessages();
    EXPECT_EQ (box.value, 1);
}

TEST_F (Page, PitchScrollBarMovesTheWindowWithoutUndo)
{
    auto& bar = *page (0).pitchScrollBar;
    manager().setAllMode (true);
    riff (2).getDice().setPitch ({ 30, 40 });
    drainMessages();

    // Thumb up by 10: the window goes up by 10, on every riff in all mode.
    EXPECT_EQ (undoStepsOf (*this, [&] { bar.setCurrentRange (45.0, 12.0, juce::sendNotificationSync); }), 0);

    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (riff (r).getDice().getPitch(), juce::Range<int> (70, 82)) << r;

    EXPECT_EQ (zarvel::SequencerPanel::windowFromScroll ({ 44.5, 56.5 }), juce::Range<int> (70, 82));
    EXPECT_EQ (zarvel::SequencerPanel::windowFromScroll ({ 60.0, 60.0 }), juce::Range<int> (67, 67));
}

TEST_F (EditorFixture, AllModeOpeningWritesNoPitchWindow)
{
    const juce::Range<int> windows[] = { { 60, 72 }, { 40, 47 }, { 10, 70 }, { 100, 127 } };

    for (int r = 0; r < 4; ++r)
        riff (r).getDice().setPitch (windows[r]);

    manager().setAllMode (true);
    drainMessages();
    open();
    manager().setSelectedRiff (2);
    settle();
    pump (50);

    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (riff (r).getDice().getPitch(), windows[r]) << r;

    EXPECT_EQ (undoSteps(), 0);

    // The user's wheel writes the shown page's window to all four.
    auto& p = editor->page (2);
    Mouse (p).wheel (p.sequencerView->getBounds().getCentre(), -2.0f);
    drainMessages();

    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (riff (r).getDice().getPitch(), riff (2).getDice().getPitch()) << r;

    EXPECT_NE (riff (2).getDice().getPitch(), windows[2]);
}

TEST_F (Page, StepsAndLoopActOnlyOnTheSelectedRiffsPage)
{
    // Riff 0 is selected: page 1's steps and loop boxes keep their number but change nothing.
    page (1).stepsBox->step (-4);
    page (1).loopBox->step (-2);
    drainMessages();
    EXPECT_EQ (riff (1).getStepsCount(), 16);
    EXPECT_EQ (riff (1).getRange(), (SequencerRange { 0, 15 }));
    EXPECT_EQ (page (1).stepsBox->value, 12);

    // In all mode the selected page's steps, velocity and density steps reach every riff.
    manager().setAllMode (true);
    page (0).stepsBox->step (-4);
    page (0).densityStepsBox->step (3);
    drainMessages();

    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ (riff (r).getStepsCount(), 12) << r;
        EXPECT_EQ (riff (r).getDice().getDensitySteps(), page (0).densityStepsBox->value) << r;
        EXPECT_EQ (page (r).densityStepsBox->value, page (0).densityStepsBox->value) << r;
    }

    auto& velocity = *page (0).velocitySlider;
    EXPECT_EQ (undoStepsOf (*this, [&] { Mouse (velocity).click ({ velocity.getWidth() / 2, velocity.getHeight() / 2 }); }), 1);

    for (int r = 1; r < 4; ++r)
        EXPECT_EQ ((int) page (r).velocitySlider->getValue(), riff (0).getVolumeForAllSteps()) << r;

    EXPECT_NE (riff (3).getVolumeForAllSteps(), 80);
}

TEST_F (EditorFixture, EveryPageRegistersItsLearnableControlsInOrderAndTheFirstPageKeepsTheBoxes)
{
    std::vector<std::pair<int, juce::Component*>> registered;
    MidiMappingPanel::onRegistration = [&] (u8 id, juce::Component* c) { registered.emplace_back ((int) id, c); };
    open();

    // The other pages are built when first asked for: here in turn.
    for (size_t i = 1; i < 4; ++i)
        editor->page (i);

    MidiMappingPanel::onRegistration = nullptr;

    const auto expectedFor = [] (SequencerPanel& p) {
        std::vector<std::pair<int, juce::Component*>> e;

        for (size_t i = 0; i < 12; ++i)
            e.emplace_back (25 + (int) i, p.keyButtons[i].get());

        e.insert (e.end(), { { 37, p.rangeBar.get() }, { 38, p.rangeBar.get() }, { 81, p.rangeSlider.get() }, { 82, p.rangeSlider.get() }, { 39, p.quantizeCombo.get() }, { 40, p.shuffleSlider.get() }, { 41, p.stepsBox.get() }, { 42, p.loopBox.get() }, { 77, p.densityStepsBox.get() }, { 78, p.densityResetButton.get() } });

        for (size_t i = 0; i < 4; ++i)
            e.emplace_back (45 + (int) i, p.modeButtons[i].get());

        e.insert (e.end(), { { 49, p.pitchBox.get() }, { 50, p.durationSlider.get() }, { 51, p.velocitySlider.get() }, { 43, p.tieSwitch.get() }, { 44, p.sustainSwitch.get() }, { 79, p.rootNotesSwitch.get() }, { 80, p.rootNotesStepper.get() } });
        return e;
    };

    // The pages are built for riffs 0 to 3 in turn; the other panels' registrations are left out.
    std::vector<std::pair<int, juce::Component*>> expected, pageRegistrations;

    for (auto& page : editor->sequencerPanels)
    {
        const auto e = expectedFor (*page);
        ASSERT_EQ (e.size(), 33u);
        expected.insert (expected.end(), e.begin(), e.end());
    }

    for (auto& r : registered)
        for (auto& page : editor->sequencerPanels)
            if (page->isParentOf (r.second))
                pageRegistrations.push_back (r);

    EXPECT_EQ (pageRegistrations, expected);

    // The first registration of a command wins: every box lies over riff 0's control.
    auto* overlay = MidiMappingPanel::instance;
    ASSERT_NE (overlay, nullptr);

    for (auto& [id, control] : expectedFor (editor->page (0)))
    {
        auto* box = overlay->getBox ((u8) id);
        ASSERT_NE (box, nullptr) << id;
        EXPECT_EQ (box->control.get(), control) << id;
    }
}
