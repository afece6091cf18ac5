// The infinity switch and its loop-count stepper in the control panel: limits, drag, auto-repeat
// held in one history entry, and the switch's two images.
#include "EditorFixture.h"
#include "Images.h"

using namespace zt;

namespace
{
struct Infinity : EditorFixture
{
    InfinityStepper& stepper() { return *editor->controlPanel->infinityStepper; }

    void setTimes (u8 loops)
    {
        riff (0).setInfinityTimes (loops);
        drainMessages();
        manager().undoManager.clear();
    }
};
} // namespace

TEST_F (Infinity, ArrowsStopAtTheLimitsAndAPressIsOneEntryWhenItChangesTheCount)
{
    open();
    int calls = 0;
    auto apply = stepper().onChange;
    stepper().onChange = [&] (u8 v) { ++calls; apply (v); };

    struct Case
    {
        u8 start;
        bool inc;
        u8 expected;
        int calls;
    };

    for (auto c : std::vector<Case> { { 32, true, 32, 0 }, { 1, false, 1, 0 }, { 31, true, 32, 1 }, { 2, false, 1, 1 } })
    {
        setTimes (c.start);
        calls = 0;
        click (c.inc ? *stepper().incButton : *stepper().decButton);
        drainMessages();
        EXPECT_EQ (riff (0).getInfinityTimes(), c.expected) << (int) c.start;
        EXPECT_EQ (stepper().value, c.expected);
        EXPECT_EQ (calls, c.calls);
        EXPECT_EQ (undoSteps(), c.calls);
        EXPECT_FALSE (manager().undoManager.actionStarted);
    }
}

TEST_F (Infinity, HoldingAnArrowRepeatsInOneUndoStep)
{
    open();
    setTimes (10);

    Mouse mouse (*stepper().incButton);
    const juce::Point<int> middle = stepper().incButton->getLocalBounds().getCentre();

    // The repeat timer asks where the real pointer is: put it over the arrow.
    juce::Desktop::setMousePosition (stepper().incButton->localPointToGlobal (middle));
    pump (20);
    mouse.move (middle);
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    mouse.press (middle);

    // Nothing at first, then one every 150 ms. JUCE's timer thread counts a new timer down from its
    // own last wake (up to 100 ms earlier), so the first repeat may come up to that much early.
    pump (100);
    drainMessages();

    if (juce::Time::getMillisecondCounterHiRes() - pressed < 140.0)
    {
        EXPECT_EQ (riff (0).getInfinityTimes(), 10);
    }

    ASSERT_TRUE (pumpUntil ([&] { return riff (0).getInfinityTimes() >= 13; }, 2000));
    EXPECT_TRUE (manager().undoManager.actionStarted);
    mouse.release (middle);
    drainMessages();

    const int reached = riff (0).getInfinityTimes();
    EXPECT_GT (reached, 13);
    EXPECT_EQ (stepper().value, reached);
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_FALSE (manager().undoManager.actionStarted);

    manager().undoManager.undo();
    drainMessages();
    EXPECT_EQ (riff (0).getInfinityTimes(), 10);
}

TEST_F (Infinity, DragUpAndDownInOneEntryAndAllModeGoesToEveryRiff)
{
    open();
    setTimes (10);
    manager().setAllMode (true);
    drainMessages();

    auto& s = stepper();
    // On the number's circle, right of the infinity switch that lies over the stepper's middle.
    const int side = (int) (0.9f * (float) s.getHeight());
    const juce::Point<int> middle { (int) (0.18f * (float) s.getWidth()) + (s.getWidth() - side) / 2 + side / 2, s.getHeight() / 2 };
    ASSERT_EQ (editor->controlPanel->getComponentAt (s.getPosition() + middle), &s);
    const int up = InfinityStepper::dragged (10, -40, 1, 32, s.dragPixelsPerRange);
    ASSERT_GT (up, 10);

    Mouse mouse (s);
    mouse.move (middle);
    mouse.press (middle);
    mouse.drag (middle + juce::Point<int> (0, -20));
    mouse.drag (middle + juce::Point<int> (0, -40));
    EXPECT_EQ (s.value, up);
    mouse.release (middle + juce::Point<int> (0, -40));
    drainMessages();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (riff (i).getInfinityTimes(), up) << i;

    EXPECT_EQ (undoSteps(), 1);

    // A press and release without movement writes nothing.
    Mouse (s).click (middle);
    drainMessages();
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (Infinity, SwitchShowsTheOnImageExactlyWhileOn)
{
    open();
    auto& button = *editor->controlPanel->infinityButton;
    const auto& images = Images::images();
    const auto drawn = [&] (const std::unique_ptr<juce::Drawable>& d) {
        return render (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
            d->drawWithin (g, button.getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        });
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_FALSE (same (drawn (images.infinityOn), drawn (images.infinityOff)));

    for (bool on : { true, false })
    {
        click (button);
        drainMessages();
        EXPECT_EQ (button.getToggleState(), on);
        EXPECT_EQ (riff (0).isInfinityOn(), on);
        EXPECT_TRUE (same (snapshot (button), drawn (on ? images.infinityOn : images.infinityOff)));
    }
}
