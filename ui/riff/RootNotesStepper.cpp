/*
 * Gives the root-notes stepper its limits, button steps, sideways drag and drawing. Both buttons
 * and the drag end in stepTo, which reports through ArrowStepper's change and repaints. The drag
 * maps the distance from the drag start through dragged, starting from the value the drag began
 * at.
 */
#include "RootNotesStepper.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"
#include "Rounding.h"

namespace zarvel
{

RootNotesStepper::RootNotesStepper (Manager& m, const juce::Range<u8>& range)
    : ArrowStepper (m, 4),
      minimum (range.getStart()),
      maximum (range.getEnd())
{
    // The checks keep a button at a limit from reporting a change.
    incButton->onClick = [this] { if (value < maximum) stepTo (value + 1); };
    decButton->onClick = [this] { if (value > minimum) stepTo (value - 1); };
}

void RootNotesStepper::stepTo (int newValue)
{
    change (newValue);
    repaint();
}

int RootNotesStepper::dragged (int startValue, int dx, int minimum, int maximum, float pixelsPerRange)
{
    // In int before the limit, so a far drag never wraps.
    const float perRange = pixelsPerRange > 0.0f ? pixelsPerRange : 1.0f;
    // With limits 1 to 8 and 100 pixels per range, dx 1 gives ceil(0.07) = 1, dx -1 gives
    // ceil(-0.07) = 0, and dx -15 gives ceil(-1.05) = -1, which is the asymmetry the header
    // describes.
    const int delta = Rounding::truncated (std::ceil ((float) dx * (float) (maximum - minimum) / perRange), -100000, 100000);
    // The upper limit is never taken below the minimum, so crossed limits give the minimum.
    return juce::jlimit (minimum, juce::jmax (minimum, maximum), startValue + delta);
}

void RootNotesStepper::mouseDrag (const juce::MouseEvent& event)
{
    if (! isDragging())
        return;

    const auto e = event.getEventRelativeTo (this);
    const int dx = juce::roundToInt ((float) e.getDistanceFromDragStartX());
    const int next = dragged (getDragStartValue(), dx, minimum, maximum, pixelsPerFullRange);

    // A drag that stays on the same value reports nothing.
    if (next != value)
        stepTo (next);
}

void RootNotesStepper::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int margin = Percent::truncated (w, 3.0f);

    g.setColour (Colours::controlBackground);
    g.fillRoundedRectangle (juce::Rectangle<int> (margin, 0, Percent::size (w - 2 * margin), h).toFloat(), Percent::of ((float) h, 20.0f));

    const int textMargin = Percent::truncated (w, 30.0f);
    g.setColour (Colours::greenActive);
    g.setFont (Fonts::bold (Percent::of ((float) h, 60.0f), 0.1f));
    g.drawFittedText (juce::String ((int) value), { textMargin, 0, Percent::size (w - 2 * textMargin), h }, juce::Justification::centred, 1, 0.8f);
}

void RootNotesStepper::resized()
{
    const int w = getWidth(), h = getHeight();
    // Each button takes 30% of the width, the decrement at the left and the increment at the
    // right, with the number between them.
    const int side = juce::jmin (w, Percent::truncated (w, 30.0f));
    const int pad = Percent::truncated (h, 10.0f);
    const int height = Percent::size (h - 2 * pad);

    incButton->setBounds (w - side, pad, side, height);
    decButton->setBounds (0, pad, Percent::size (juce::jmin (w - side, Percent::truncated (w, 30.0f))), height);

    for (auto* b : { incButton.get(), decButton.get() })
        b->setEdgeIndent (Percent::truncated (h, 90.0f));
}

} // namespace zarvel
