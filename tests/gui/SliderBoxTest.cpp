// The numeric box through a real window: drag arithmetic, typed entry (Return, Escape, a focus
// change), the digit limits, the arrows at the ends of 0 to 127, and one undo step per change.
#include "Colours.h"
#include "EditorFixture.h"
#include "SliderBox.h"

using namespace zt;

namespace
{
/** A box of 80 x 30 beside a text field that takes the focus, in a window. */
struct SliderBoxFixture : EditorFixture, SliderBox::Listener
{
    void build (juce::Range<int> range, int value, bool noteName, bool typed, bool popup = false)
    {
        window.reset();
        box = std::make_unique<SliderBox> (manager(), range, noteName, typed, false, false, popup);
        box->value = value;
        box->addListener (this);
        box->setBounds (10, 10, 80, 30);
        other.setBounds (10, 60, 80, 30);
        parent.addAndMakeVisible (*box);
        parent.addAndMakeVisible (other);
        window = std::make_unique<Window> (parent, juce::Rectangle<int> (40, 40, 200, 100));
    }

    ~SliderBoxFixture() override
    {
        window.reset();
        box.reset();
    }

    /** As the pitch box on a page: the value goes to a riff, whose change the history keeps. */
    void sliderBoxChanged (SliderBox* b) override
    {
        reported.push_back (b->value);
        riff (0).setPitchForAllSteps ((u8) b->value, false);
    }

    Mouse mouse() { return Mouse (*box); }
    juce::Point<int> centre() const { return { 40, 15 }; }

    void type (const juce::String& text)
    {
        for (auto ch : text)
            key (*box->textEditor, juce::KeyPress ((int) ch, {}, ch));
    }

    void press (int keyCode)
    {
        key (*box->textEditor, juce::KeyPress (keyCode));
        drainMessages();
    }

    juce::Component parent;
    juce::TextEditor other;
    std::unique_ptr<SliderBox> box;
    std::unique_ptr<Window> window;
    std::vector<int> reported;
};
} // namespace

TEST (SliderBoxArithmetic, DragDistanceToValue)
{
    const struct
    {
        int start, dy;
        juce::Range<int> range;
        float pixelsPerRange;
        int value;
    } cases[] = {
        { 10, 1, { 1, 64 }, 100.0f, 9 }, // ceil (0.63) = 1
        { 10, -1, { 1, 64 }, 100.0f, 10 }, // ceil (-0.63) = 0
        { 10, -2, { 1, 64 }, 100.0f, 11 }, // ceil (-1.26) = -1
        { 60, 10, { 0, 127 }, 100.0f, 47 }, // ceil (12.7) = 13
        { 60, -100, { 0, 127 }, 100.0f, 127 },
        { 10, 1000000, { 1, 64 }, 100.0f, 1 },
        { 10, -1000000, { 1, 64 }, 100.0f, 64 },
        { 10, 2000000000, { 1, 64 }, 0.001f, 1 },
        { 10, -2000000000, { 1, 64 }, 0.001f, 64 },
    };

    for (auto& c : cases)
        EXPECT_EQ (SliderBox::dragged (c.start, c.dy, c.range, c.pixelsPerRange), c.value) << c.start << " by " << c.dy;

    EXPECT_EQ (SliderBox::noteName (60), "C3");
    EXPECT_EQ (SliderBox::noteName (0), "C-2");
    EXPECT_EQ (SliderBox::noteName (127), "G8");
    EXPECT_EQ (SliderBox::noteName (128), "");
    EXPECT_EQ (SliderBox::noteName (-1), "");
}

TEST_F (SliderBoxFixture, DragChangesInOneUndoStepAndStopsAtTheRange)
{
    build ({ 1, 64 }, 10, false, true);
    auto m = mouse();

    // A press without change opens no undo step (and, typed entry, opens the field).
    m.click (centre());
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_TRUE (box->isEntryOpen());
    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (box->isEntryOpen());

    m.move (centre());
    m.press (centre());
    m.drag (centre() + juce::Point<int> (0, 1));
    EXPECT_EQ (box->value, 9);
    EXPECT_TRUE (manager().undoManager.actionStarted);
    m.drag (centre() + juce::Point<int> (0, 100000));
    EXPECT_EQ (box->value, 1);
    m.drag (centre() + juce::Point<int> (0, -100000));
    EXPECT_EQ (box->value, 64);
    m.release (centre() + juce::Point<int> (0, -100000));
    EXPECT_FALSE (manager().undoManager.actionStarted);
    EXPECT_FALSE (box->isEntryOpen()); // a drag that changed the value opens no field
    EXPECT_EQ (reported, (std::vector<int> { 9, 1, 64 }));
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (SliderBoxFixture, TypedEntryCommitsOnReturnAndOnFocusLossAndEscapeDiscards)
{
    build ({ 1, 64 }, 10, false, true);
    auto m = mouse();

    // Return: the number, limited to the range, in one undo step; the field closes.
    m.click (centre());
    ASSERT_TRUE (box->textEditor->hasKeyboardFocus (false));
    EXPECT_EQ (box->textEditor->getHighlightedText(), "10");
    type ("99");
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (box->value, 64);
    EXPECT_FALSE (box->isEntryOpen());
    EXPECT_EQ (undoSteps(), 1);

    // The same number: nobody is told, the field stays open. An empty text is the range start.
    m.click (centre());
    type ("64");
    press (juce::KeyPress::returnKey);
    EXPECT_TRUE (box->isEntryOpen());
    EXPECT_EQ (reported.size(), 1u);
    press (juce::KeyPress::backspaceKey);
    press (juce::KeyPress::backspaceKey);
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (box->value, 1);
    EXPECT_EQ (undoSteps(), 2);

    // Escape keeps the value, also when the focus loss that follows arrives.
    m.click (centre());
    type ("33");
    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (box->isEntryOpen());
    EXPECT_EQ (box->value, 1);
    EXPECT_EQ (undoSteps(), 2);

    // A press on a control that takes the focus: the focus moves first, the number commits.
    m.click (centre());
    type ("42");
    Mouse (other).click ({ 5, 5 });
    drainMessages();
    EXPECT_EQ (box->value, 42);
    EXPECT_FALSE (box->isEntryOpen());
    EXPECT_EQ (undoSteps(), 3);
    EXPECT_EQ (reported, (std::vector<int> { 64, 1, 42 }));
}

TEST_F (SliderBoxFixture, DigitLimits)
{
    build ({ 1, 64 }, 10, false, true);
    mouse().click (centre());
    type ("123");
    EXPECT_EQ (box->textEditor->getText(), "12");
    type ("x");
    EXPECT_EQ (box->textEditor->getText(), "12");

    build ({ 0, 100 }, 5, false, true, true);
    EXPECT_TRUE (box->isEntryOpen()); // a popup box starts open
    box->textEditor->grabKeyboardFocus();
    box->textEditor->selectAll();
    type ("100");
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (box->value, 100);
    EXPECT_FALSE (box->isVisible()); // the popup box goes as a whole

    // A popup box does not drag.
    box->setVisible (true);
    auto m = mouse();
    m.move (centre());
    m.press (centre());
    m.drag (centre() + juce::Point<int> (0, 20));
    m.release (centre() + juce::Point<int> (0, 20));
    EXPECT_EQ (box->value, 100);
}

TEST_F (SliderBoxFixture, ArrowsStopAt0And127AndCloseTheirUndoStepAtRelease)
{
    build ({ 0, 127 }, 126, true, false);
    auto& inc = *box->incButton;
    auto& dec = *box->decButton;

    click (inc);
    EXPECT_EQ (box->value, 127);
    EXPECT_FALSE (manager().undoManager.actionStarted);
    EXPECT_EQ (undoSteps(), 1);
    click (inc); // at the top: nothing, no undo step
    EXPECT_EQ (box->value, 127);
    EXPECT_EQ (undoSteps(), 1);

    box->value = 1;
    click (dec);
    click (dec);
    EXPECT_EQ (box->value, 0);
    EXPECT_EQ (undoSteps(), 2);
    EXPECT_EQ (reported, (std::vector<int> { 127, 0 }));

    // The arrows ignore the range: a range of 10 to 20 does not stop them.
    box->range = { 10, 20 };
    box->value = 20;
    click (inc);
    EXPECT_EQ (box->value, 21);
}

TEST_F (SliderBoxFixture, FillFollowsTheFlags)
{
    const struct
    {
        bool noteName, controlFill;
        juce::Colour fill;
    } cases[] = {
        { false, false, zarvel::Colours::editorBackground },
        { false, true, zarvel::Colours::controlBackground },
        { true, false, zarvel::Colours::controlBackground.overlaidWith (zarvel::Colours::greyText.withAlpha ((juce::uint8) 0x33)) },
    };

    for (auto& c : cases)
    {
        SliderBox b (manager(), { 0, 127 }, c.noteName, ! c.noteName, c.controlFill, false, false);
        b.value = 60;
        b.setSize (80, 30);
        const auto image = snapshot (b);

        // At the left edge, clear of the corners and the text (the note-name band is clear there
        // too); in the middle of a note-name box the band is at its strongest.
        EXPECT_TRUE (pixelIs (image, c.noteName ? 40 : 3, c.noteName ? 2 : 15, c.fill, 3)) << c.noteName << c.controlFill;
    }
}
