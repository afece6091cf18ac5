// The value bars of the duration, velocity and density pages through a real window: the value
// under a press, drawn ramps, Shift copies, Ctrl resets, the lock presses, typed entry; one undo
// step each gesture. And their paint: level, lock marks, grey wash.
#include "PianoRollFixture.h"

using namespace zt;

namespace
{
struct ValueBars : PianoRoll
{
    ValueBars() { show(); }

    const Step& step (int c) { return riff0().getStep (c); }
    int field (int c) { return SequencerSlider::fieldOf (step (c), riff0().getMode()); }

    /** A point over bar c at a share of its track (0 top, 1 bottom) on the current page. */
    juce::Point<int> at (int c, float share) { return { cell (c, 60).x, barY (share, riff0().getMode()) }; }

    void clickAt (juce::Point<int> p, juce::ModifierKeys mods = {})
    {
        auto m = mouse();
        m.move (p, mods);
        m.press (p, mods);
        m.release (p, mods);
        drainMessages();
    }

    void setLockMode (LockMode m)
    {
        manager().setLockMode (m);
        drainMessages();
    }

    SliderBox& box (int c) { return *view->sliders[(size_t) c]->box; }

    void type (int c, const juce::String& text)
    {
        for (auto ch : text)
            key (*box (c).textEditor, juce::KeyPress ((int) ch, {}, ch));
    }
};

using zt::names::ctrl;
using zt::names::shift;
} // namespace

TEST_F (ValueBars, PressSetsTheValueUnderThePointer)
{
    const struct
    {
        Mode page;
        float share; // of the track from its top; outside 0..1 above or below it
        int value;
    } cases[] = {
        { Mode::duration, 0.0f, 100 },
        { Mode::duration, 1.0f, 0 },
        { Mode::duration, 0.5f, 50 },
        { Mode::duration, -0.009f, 100 },
        { Mode::duration, 1.006f, 0 },
        { Mode::velocity, 0.0f, 100 },
        { Mode::velocity, 1.0f, 0 },
        { Mode::velocity, 0.5f, 50 },
        { Mode::velocity, 0.9f, 10 },
        { Mode::density, 0.0f, 8 },
        { Mode::density, 1.0f, 1 },
        { Mode::density, 0.5f, 4 }, // 4.5 goes to the even neighbour
        { Mode::density, 0.1f, 7 },
    };

    int steps = 0;

    for (auto& c : cases)
    {
        setMode (c.page);
        const bool changes = field (3) != c.value; // a press that changes nothing is no undo step
        clickAt (at (3, c.share));
        EXPECT_EQ (field (3), c.value) << "page " << (int) c.page << " share " << c.share;
        steps += changes ? 1 : 0;
        EXPECT_EQ (undoSteps(), juce::jmin (steps, UndoManager::historySize));
    }

    // Duration 0 is reachable; the bar's note flag is not touched.
    EXPECT_EQ (step (3).initialized, 0);
}

TEST_F (ValueBars, APressBeforeTheFirstPaintMapsAgainstTheBounds)
{
    shown.reset();
    view = std::make_unique<SequencerView> (manager(), (u8) 0);
    view->setBounds (0, 0, width, height);
    setMode (Mode::duration);
    auto& bar = *view->sliders[2];
    ASSERT_TRUE (bar.isVisible());

    const auto top = juce::Point<float> (10.0f, (float) barY (0.0f, Mode::duration));
    auto& source = *juce::Desktop::getInstance().getMouseSource (0);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (source, top, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &bar, &bar, now, top, now, 1, false);
    auto s = step (2);
    s.duration = 10;
    riff0().setStep (2, s);

    bar.mouseDown (e);
    bar.mouseUp (e);
    EXPECT_EQ (step (2).duration, 100);
}

TEST_F (ValueBars, DragDrawsALineAcrossSkippedColumns)
{
    setMode (Mode::duration);

    // From column 2 at 100 straight to column 6 at 20 in one event: 80, 60, 40 between.
    auto m = mouse();
    m.move (at (2, 0.0f));
    m.press (at (2, 0.0f));
    m.drag (at (6, 0.8f));
    m.release (at (6, 0.8f));
    drainMessages();

    const int expected[] = { 100, 80, 60, 40, 20 };

    for (int c = 2; c <= 6; ++c)
        EXPECT_EQ (step (c).duration, expected[c - 2]) << c;

    EXPECT_EQ (undoSteps(), 1);

    // Three columns on: the values between lean to the value the drag comes from (the step from
    // it truncated toward zero), down and up alike.
    const struct
    {
        float from, to;
        int first, second;
    } lines[] = { { 0.0f, 0.8f, 74, 47 }, { 0.8f, 0.0f, 46, 73 } };

    for (auto& l : lines)
    {
        m.move (at (8, l.from));
        m.press (at (8, l.from));
        m.drag (at (11, l.to));
        m.release (at (11, l.to));
        EXPECT_EQ (step (9).duration, l.first);
        EXPECT_EQ (step (10).duration, l.second);
    }

    EXPECT_EQ (SequencerSlider::interpolated (100, 20, 1, 3), 74);
    EXPECT_EQ (SequencerSlider::interpolated (20, 100, 2, 3), 73);
    EXPECT_EQ (undoSteps(), 3);

    // Far outside the view the drag stops at the end columns and never wraps.
    m.move (at (1, 0.5f));
    m.press (at (1, 0.5f));
    m.drag ({ -100000, barY (0.0f, Mode::duration) });
    m.drag ({ 100000000, barY (1.0f, Mode::duration) });
    m.release ({ 0, 0 });
    EXPECT_EQ (step (0).duration, 100);
    EXPECT_EQ (step (15).duration, 0);
    EXPECT_EQ (step (16).duration, 100); // beyond the steps count: untouched
    EXPECT_EQ (undoSteps(), 4);
}

TEST_F (ValueBars, ShiftCopiesThePressedColumnAndCtrlResets)
{
    for (auto [page, reset] : { std::pair { Mode::duration, 100 }, std::pair { Mode::velocity, 80 }, std::pair { Mode::density, 1 } })
    {
        setMode (page);
        // Shift-press sets column 5 from the pointer; the Shift-drag copies it onward.
        auto m = mouse();
        m.move (at (5, 0.7f), shift);
        m.press (at (5, 0.7f), shift);
        const int v = field (5);
        EXPECT_EQ (v, page == Mode::density ? 3 : 30);
        m.drag (at (8, 0.1f), shift);
        m.release (at (8, 0.1f), shift);
        EXPECT_EQ (field (6), v);
        EXPECT_EQ (field (8), v);

        // Ctrl resets every column passed.
        m.move (at (5, 0.5f), ctrl);
        m.press (at (5, 0.5f), ctrl);
        m.drag (at (7, 0.5f), ctrl);
        m.release (at (7, 0.5f), ctrl);
        EXPECT_EQ (field (5), reset);
        EXPECT_EQ (field (7), reset);
        EXPECT_EQ (field (8), v);
    }

    EXPECT_EQ (undoSteps(), 6);
}

TEST_F (ValueBars, LockPressesToggleThePagesLockOfNotes)
{
    note (2, 64);
    note (4, 64);
    setMode (Mode::velocity);
    setLockMode (LockMode::lockNotes);

    // On a note: its volume lock, its value kept.
    const int volume = step (2).volume;
    clickAt (at (2, 0.0f));
    EXPECT_EQ (step (2).lockVolume, 1);
    EXPECT_EQ (step (2).lockPitch, 0);
    EXPECT_EQ (step (2).volume, volume);

    // A drag from there spreads it to the notes passed over.
    clickAt (at (2, 0.3f)); // off again (far enough not to be a double-click)
    auto m = mouse();
    m.move (at (2, 0.5f));
    m.press (at (2, 0.5f));
    m.drag (at (5, 0.5f));
    m.release (at (5, 0.5f));
    EXPECT_EQ (step (2).lockVolume, 1);
    EXPECT_EQ (step (4).lockVolume, 1);
    EXPECT_EQ (step (3).lockVolume, 0); // no note

    // On an empty step: nothing, and no undo step; a drag from there clears.
    clickAt (at (3, 0.2f));
    EXPECT_EQ (step (3), Step());
    m.move (at (3, 0.5f));
    m.press (at (3, 0.5f));
    m.drag (at (4, 0.5f));
    m.release (at (4, 0.5f));
    EXPECT_EQ (step (4).lockVolume, 0);
    EXPECT_EQ (undoSteps(), 4);

    // Lock steps: all four locks.
    setLockMode (LockMode::lockSteps);
    clickAt (at (4, 0.5f));
    EXPECT_TRUE (step (4).lockPitch && step (4).lockDuration && step (4).lockVolume && step (4).lockDensity);
}

TEST_F (ValueBars, TypedEntryAfterADoubleClick)
{
    setMode (Mode::density);
    auto& b = box (4);
    EXPECT_EQ (b.range, juce::Range<int> (1, 8));
    auto m = mouse();

    // A double-click somewhere else in the bar each time, so that no third click follows one.
    int dx = -12;
    auto openBox = [&] {
        const auto p = at (4, 0.5f) + juce::Point<int> (dx, 0);
        m.click (p);
        m.click (p);
        drainMessages();
        dx += 12;
    };

    openBox(); // each click sets the density under the pointer: 4 (an undo step when it changes)
    ASSERT_TRUE (b.isVisible());
    ASSERT_TRUE (b.textEditor->hasKeyboardFocus (false));
    EXPECT_EQ (b.textEditor->getText(), "4");
    EXPECT_EQ (b.textEditor->getHighlightedText(), "4");
    const int clicks = undoSteps();

    // 9 is above the range: 8 is stored, in one undo step, and the box goes.
    type (4, "9");
    key (*b.textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();
    EXPECT_EQ (step (4).density, 8);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (undoSteps(), clicks + 1);

    // The number already there: nothing changes and the box stays open; Escape then discards.
    openBox();
    type (4, "4");
    key (*b.textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();
    EXPECT_TRUE (b.isVisible());
    type (4, "2");
    key (*b.textEditor, juce::KeyPress (juce::KeyPress::escapeKey));
    drainMessages();
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (step (4).density, 4);
    const int afterEscape = undoSteps();
    EXPECT_EQ (afterEscape, clicks + 2);

    // A press elsewhere moves the focus first: the typed number is committed, not lost.
    openBox();
    type (4, "6");
    m.click (at (10, 0.0f));
    drainMessages();
    EXPECT_EQ (step (4).density, 6);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (step (10).density, 8);
    EXPECT_EQ (undoSteps(), afterEscape + 1 + 1); // the double-click's 4 was there already

    // Another page: the range follows, the box's value does not.
    setMode (Mode::duration);
    EXPECT_EQ (b.range, juce::Range<int> (0, 100));
    EXPECT_EQ (b.value, 6);
}

TEST_F (ValueBars, PaintLevelLockMarksAndWash)
{
    setMode (Mode::duration);
    note (3, 64);
    riff0().setStep (3, [&] { auto s = step (3); s.duration = 50; return s; }());
    riff0().getDice().setLockDuration (true);
    drainMessages();
    auto image = snapshot (*view);
    const auto white = juce::Colour (0xFFF5F5F5).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    const int x3 = cell (3, 60).x, x5 = cell (5, 60).x;

    // Column 3: half filled; column 5 (no note) full, in the paused colour; both with lock marks.
    EXPECT_TRUE (pixelIs (image, x3, 80, white)); // row 69, a white key
    EXPECT_TRUE (pixelIs (image, x3, 200, Colours::notes));
    EXPECT_TRUE (pixelIs (image, x5, 200, Colours::notesPaused));
    EXPECT_TRUE (pixelIs (image, x3 - 16, 80, white)); // beside the track
    EXPECT_TRUE (pixelIs (image, x5, 1, Colours::gradientRight));
    EXPECT_TRUE (pixelIs (image, x5, 298, Colours::gradientRight));

    riff0().setActive (false);
    drainMessages();
    image = snapshot (*view);
    const auto wash = Colours::greyText.withAlpha ((juce::uint8) 0x4C);
    const auto washed = juce::Colour (0xFFF5F5F5).overlaidWith (wash).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (pixelIs (image, x3, 80, washed.overlaidWith (wash)));
}
