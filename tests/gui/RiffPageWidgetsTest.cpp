// The riff page's own widgets: the randomiser range slider, the root-notes stepper, the switches,
// the density labels and the page's looks.
#include "Colours.h"
#include "EditorFixture.h"
#include "Look.h"
#include "ModeButtonLAF.h"
#include "PitchScrollBarLAF.h"
#include "QuantizeComboLAF.h"
#include "RangeSlider.h"
#include "RangeSliderLAF.h"
#include "RootNotesStepper.h"
#include "SequencerLabels.h"
#include "SliderLAF.h"
#include "SwitchButton.h"
#include "SwitchButtonOctave.h"

using namespace zt;
using zarvel::Colours::blueButtonsAndSliders;
using zarvel::Colours::controlBackground;
using zarvel::Colours::controlWhite;
using zarvel::Colours::editorBackground;

namespace
{
// Opens the editor in a window before each test; page (i) reaches page i's panel and strip (i)
// that page's range slider.
struct Pages : EditorFixture
{
    Pages() { open(); }

    zarvel::SequencerPanel& page (int i) { return editor->page ((size_t) i); }
    zarvel::RangeSlider& strip (int i) { return *page (i).rangeSlider; }
};
} // namespace

TEST (RangeSliderSpan, KeepsTheSpanAndEndsAt127AtMost)
{
    // Each case gives a window, a span and the range spanned() must return. Traced: 120 plus 10
    // would end at 130, so the range is pushed down to end at 127 and starts at 117; span 20 from
    // 60 keeps the start and ends at 80; 100 plus 27 ends exactly at 127 and stays; span 127
    // covers 0 to 127.
    const struct
    {
        juce::Range<int> window;
        int span;
        juce::Range<int> expected;
    } cases[] = {
        { { 120, 125 }, 10, { 117, 127 } },
        { { 60, 72 }, 127, { 0, 127 } },
        { { 60, 72 }, 0, { 60, 60 } },
        { { 60, 72 }, 20, { 60, 80 } },
        { { 100, 110 }, 27, { 100, 127 } },
    };

    // The streamed text names the failing case by its window start and span.
    for (const auto& c : cases)
        EXPECT_EQ (zarvel::RangeSlider::spanned (c.window, c.span), c.expected) << c.window.getStart() << " + " << c.span;
}

TEST_F (Pages, RangeSliderShowsTheLaneOfItsRiffsPage)
{
    // Strip 1 sits on a page that is not shown. In its starting mode, lane 0 and its increment
    // button show and the top label does not.
    auto& s = strip (1);
    EXPECT_TRUE (s.sliders[0]->isVisible());
    EXPECT_TRUE (s.incButton->isVisible());
    EXPECT_FALSE (s.topLabel->isVisible());

    // A hidden page's strip follows its riff; a range wholly above the old one is shown whole.
    riff (1).setMode (Mode::duration);
    // Each change is drained on its own so the strip sees two updates, the second wholly above the
    // first.
    riff (1).getDice().setDuration ({ 10, 20 });
    drainMessages();
    riff (1).getDice().setDuration ({ 50, 80 });
    drainMessages();
    EXPECT_TRUE (s.sliders[1]->isVisible());
    EXPECT_FALSE (s.sliders[0]->isVisible());
    EXPECT_FALSE (s.incButton->isVisible());
    EXPECT_EQ (s.sliders[1]->getMinValue(), 50.0);
    EXPECT_EQ (s.sliders[1]->getMaxValue(), 80.0);
    EXPECT_EQ (s.bottomLabel->getText(), "50");
    EXPECT_EQ (s.topLabel->getText(), "80");

    // In density mode the bottom label copies the riff's density start instead of a fixed text.
    riff (1).setMode (Mode::density);
    drainMessages();
    EXPECT_EQ (s.bottomLabel->getText(), juce::String (riff (1).getDice().getDensity().getStart()));

    // Another riff's mode leaves the strip alone.
    riff (0).setMode (Mode::velocity);
    drainMessages();
    EXPECT_TRUE (s.sliders[3]->isVisible());
}

TEST_F (Pages, RangeSliderClicksAreOneUndoStepOnItsOwnRiff)
{
    // With all-mode set, riff 1 is still checked below, to show the click reaches only riff 0.
    manager().setAllMode (true);
    riff (0).getDice().setPitch ({ 60, 72 });
    drainMessages();
    auto& s = strip (0);

    // A click on the span slider moves it inside its own press: one undo takes it back.
    auto& span = *s.sliders[0];
    // A click at a quarter of the height from the top moves the span within the press; a pitch
    // length above 12, which is 72 minus 60, proves it moved.
    Mouse (span).click ({ span.getWidth() / 2, span.getHeight() / 4 });
    drainMessages();
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_GT (riff (0).getDice().getPitch().getLength(), 12);
    EXPECT_EQ (riff (1).getDice().getPitch(), juce::Range<int> (60, 72));
    // The undo brings back 60 to 72, and the span slider follows it back to 12.
    manager().undoManager.undo();
    drainMessages();
    EXPECT_EQ (riff (0).getDice().getPitch(), juce::Range<int> (60, 72));
    EXPECT_EQ ((int) span.getValue(), 12);

    // The increment button: one step, one undo step.
    click (*s.incButton);
    drainMessages();
    EXPECT_EQ (riff (0).getDice().getPitch(), juce::Range<int> (60, 73));
    EXPECT_EQ (undoSteps(), 1);

    // The wheel turns the span with no press, so no undo step.
    Mouse (span).wheel (span.getLocalBounds().getCentre(), 1.0f);
    drainMessages();
    EXPECT_NE (riff (0).getDice().getPitch(), juce::Range<int> (60, 73));
    EXPECT_EQ (undoSteps(), 1);

    // A two-value lane takes (min, max).
    riff (0).setMode (Mode::velocity);
    drainMessages();
    // Lane 2 is a two-value slider: the riff's volume must match its min and max, which makes a
    // second undo step.
    auto& velocity = *s.sliders[2];
    Mouse (velocity).click ({ velocity.getWidth() / 2, velocity.getHeight() / 2 });
    drainMessages();
    EXPECT_EQ (undoSteps(), 2);
    const auto v = riff (0).getDice().getVolume();
    EXPECT_EQ (v.getStart(), (int) velocity.getMinValue());
    EXPECT_EQ (v.getEnd(), (int) velocity.getMaxValue());
}

// Each case passes a start, a pixel move, bounds and the expected value, with 100.0f as the last
// argument. One pixel right already adds one, while a move left takes one off only from 7 pixels
// on; huge moves stop at the bounds, equal bounds hold the value, and 250 plus a large move stops
// at 255.
TEST (RootNotesStepperDrag, RoundsUpToTheRightAndNeverWraps)
{
    const struct
    {
        int start, dx, minimum, maximum, expected;
    } cases[] = {
        { 4, 1, 0, 16, 5 },
        { 4, -6, 0, 16, 4 },
        { 4, -7, 0, 16, 3 },
        { 4, 100000, 0, 16, 16 },
        { 4, -100000, 0, 16, 0 },
        { 4, 50, 4, 4, 4 },
        { 250, 300, 0, 255, 255 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (zarvel::RootNotesStepper::dragged (c.start, c.dx, c.minimum, c.maximum, 100.0f), c.expected) << c.start << " " << c.dx;
}

TEST_F (EditorFixture, RootNotesStepperButtonsAndDrags)
{
    // A stepper bounded by 0 and 4, starting at the maximum.
    zarvel::RootNotesStepper stepper (manager(), { 0, 4 });
    int calls = 0;

    // As on a page: each change goes to the riff (whose root notes are 4 too), and the history
    // keeps the riffs.
    stepper.onChange = [&] (u8 n) {
        ++calls;
        riff (0).getDice().setRootNotes (n);
    };
    Window shown (stepper, { 40, 40, 120, 30 });

    // At the maximum the increment does nothing, and the press leaves no undo step.
    click (*stepper.incButton);
    drainMessages();
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (stepper.value, 4);
    EXPECT_EQ (undoSteps(), 0);

    // The decrement reports once, so the riff changes and the history keeps its first step.
    click (*stepper.decButton);
    drainMessages();
    EXPECT_EQ (stepper.value, 3);
    EXPECT_EQ (calls, 1);

    // A drag that comes back to its start changes nothing and leaves no undo step.
    const auto centre = stepper.getLocalBounds().getCentre();
    Mouse m (stepper);
    m.press (centre);
    m.drag (centre + juce::Point<int> (-2, 0));
    m.release (centre + juce::Point<int> (-2, 0));
    drainMessages();
    EXPECT_EQ (stepper.value, 3);
    EXPECT_EQ (undoSteps(), 1);

    // 30 pixels right brings the value from 3 back up to the maximum, 4, as one more undo step.
    m.dragAndRelease (centre, centre + juce::Point<int> (30, 0));
    drainMessages();
    EXPECT_EQ (stepper.value, 4);
    EXPECT_EQ (undoSteps(), 2);
}

TEST (PageSwitches, DrawTheKnobAtTheActiveEnd)
{
    constexpr int w = 100, h = 40;

    for (bool octave : { false, true })
    {
        const auto track = zarvel::SwitchButton::track ((float) w, (float) h);
        const auto trackColour = octave ? controlBackground : controlWhite;
        const auto knobColour = octave ? editorBackground : controlBackground;
        const int y = (int) track.getCentreY();
        const int nearLeft = (int) track.getX() + 4, nearRight = (int) track.getRight() - 4;

        for (bool on : { true, false })
        {
            std::unique_ptr<juce::Button> b;

            if (octave)
                b = std::make_unique<zarvel::SwitchButtonOctave>();
            else
                b = std::make_unique<zarvel::SwitchButton>();

            b->setSize (w, h);
            b->setToggleState (on, juce::dontSendNotification);
            const auto image = snapshot (*b);
            // On puts the knob near the left end and leaves the right end in the track colour; off
            // swaps them.
            EXPECT_TRUE (pixelIs (image, on ? nearLeft : nearRight, y, knobColour)) << octave << on;
            EXPECT_TRUE (pixelIs (image, on ? nearRight : nearLeft, y, trackColour)) << octave << on;

            // Hover and press draw nothing different.
            b->setState (juce::Button::buttonDown);
            const auto pressed = snapshot (*b);
            // Only the left sample is compared, since the knob or track there is enough to show
            // that the pressed state changed nothing.
            EXPECT_EQ (pixel (pressed, nearLeft, y), pixel (image, nearLeft, y));

            // Only the tie kind has its light.
            const auto light = zarvel::SwitchButton::lightBox ((float) w, (float) h, on).getCentre().toInt();
            // The light's centre is drawn, with some alpha, only for the plain switch, on or off.
            EXPECT_EQ (pixel (image, light.x, light.y).getAlpha() > 0, ! octave) << octave << on;
        }
    }
}

TEST_F (Pages, DensityLabelsColourTheLoopRange)
{
    auto& p = page (0);
    riff (0).setRange ({ 4, 7 });
    drainMessages();
    // The labels follow riff 0's loop range, set to 4 to 7 above; in the starting mode they draw
    // no glyphs.
    zarvel::SequencerLabels labels (riff (0), *p.sequencerView);
    labels.setSize (p.sequencerView->getWidth(), 60);
    EXPECT_TRUE (recordGlyphs (labels).empty());

    riff (0).setMode (Mode::density);
    drainMessages();
    const auto glyphs = recordGlyphs (labels);
    ASSERT_EQ (glyphs.size(), 16u);
    const float cw = p.sequencerView->getLayout().stepWidth;

    for (const auto& g : glyphs)
    {
        // A glyph's column is its x divided by the step width, so columns 4 to 7 inside the range
        // must be white and the rest grey.
        const int column = (int) (g.position.x / cw);
        EXPECT_EQ (g.colour, column >= 4 && column <= 7 ? zarvel::Colours::whiteText : zarvel::Colours::greyText) << column;
    }
}

// Value 50 of 100 on a 200-pixel bar fills blue up to x 100, so of the samples 30 and 90 are blue,
// and 110 and 170 stay background; at 0 none are blue, at 100 all are.
TEST (PageLooks, BarSliderFillsItsValueShare)
{
    zarvel::SliderLAF look;
    juce::Slider s (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    s.setRange (0.0, 100.0, 0.0);
    s.setLookAndFeel (&look);
    s.setSize (200, 20);

    for (auto [value, blueTo] : { std::pair { 0.0, 0 }, std::pair { 50.0, 100 }, std::pair { 100.0, 200 } })
    {
        s.setValue (value, juce::dontSendNotification);
        const auto image = snapshot (s);

        for (int x : { 30, 90, 110, 170 })
            EXPECT_TRUE (pixelIs (image, x, 10, x < blueTo ? blueButtonsAndSliders : editorBackground)) << value << " at " << x;
    }

    // The look is detached before the slider and the look go out of scope.
    s.setLookAndFeel (nullptr);
}

TEST (PageLooks, RangeLaneFillsFromItsMinimumToItsMaximum)
{
    zarvel::RangeSliderLAF look;
    juce::Slider s (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    s.setRange (0.0, 127.0, 1.0);
    s.setLookAndFeel (&look);
    s.setSize (20, 200);
    // A thumb radius of 7 sets the bar drawn for span 0 and the inset of the lane's fill.
    EXPECT_EQ (look.getSliderThumbRadius (s), 7);

    // Span 0: a bar of the thumb radius at the bottom.
    s.setValue (0.0, juce::dontSendNotification);
    auto image = snapshot (s);
    EXPECT_TRUE (pixelIs (image, 10, 197, blueButtonsAndSliders));
    EXPECT_TRUE (pixelIs (image, 10, 150, editorBackground));
    EXPECT_EQ (pixel (image, 2, 150).getAlpha(), 0); // outside the track

    juce::Slider two (juce::Slider::TwoValueVertical, juce::Slider::NoTextBox);
    two.setRange (0.0, 100.0, 1.0);
    two.setLookAndFeel (&look);
    two.setSize (20, 200);
    two.setMinAndMaxValues (25.0, 75.0, juce::dontSendNotification);
    image = snapshot (two);
    // With 25 to 75 on a 200-pixel lane, y 100 lies near value 50 inside the fill, while y 190 and
    // y 20 lie below 25 and above 75.
    EXPECT_TRUE (pixelIs (image, 10, 100, blueButtonsAndSliders));
    EXPECT_TRUE (pixelIs (image, 10, 190, editorBackground));
    EXPECT_TRUE (pixelIs (image, 10, 20, editorBackground));

    s.setLookAndFeel (nullptr);
    two.setLookAndFeel (nullptr);
}

TEST (PageLooks, ModeButtonsComboAndScrollBar)
{
    zarvel::ModeButtonLAF modeLook;
    juce::TextButton mode ("Pitch");
    // Both draws use one 50 by 50 size and differ only in button state, so any change at (25, 3)
    // comes from the press.
    const auto off = drawButton (mode, modeLook, { 50, 50, false, juce::Button::buttonNormal });
    EXPECT_TRUE (pixelIs (off, 25, 3, editorBackground));
    const auto held = drawButton (mode, modeLook, { 50, 50, false, juce::Button::buttonDown });
    // Held, the top edge must differ from the background by more than a tolerance of 8.
    EXPECT_FALSE (pixelIs (held, 25, 3, editorBackground, 8));

    zarvel::QuantizeComboLAF comboLook;
    juce::ComboBox combo;
    combo.setLookAndFeel (&comboLook);
    combo.addItemList (zarvel::Look::quantizationStrings, 1);
    combo.setSize (110, 40);
    // The combo's top row is background and row 36 the control colour.
    const auto face = snapshot (combo);
    EXPECT_TRUE (pixelIs (face, 55, 0, editorBackground));
    EXPECT_TRUE (pixelIs (face, 55, 36, controlBackground));
    combo.setLookAndFeel (nullptr);

    zarvel::PitchScrollBarLAF barLook;
    juce::ScrollBar bar (true);
    bar.setSize (30, 300);
    // The pitch scroll bar keeps its thumb at least 30 pixels long and draws no arrow buttons.
    EXPECT_EQ (barLook.getMinimumScrollbarThumbSize (bar), 30);
    EXPECT_FALSE (barLook.areScrollbarButtonsVisible());
}
