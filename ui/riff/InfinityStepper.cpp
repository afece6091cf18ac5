/*
 * Turns arrow clicks and vertical drags into a new loop count, and draws that count in a circle.
 * The arrows go through step, which moves the value by one only inside the bounds. A drag
 * recomputes the value from the gesture's start value through the static dragged, so the result
 * depends only on the total distance from mouse-down. Both paths pass the new value to change.
 */
#include "InfinityStepper.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"
#include "Rounding.h"

namespace zarvel
{

InfinityStepper::InfinityStepper (Manager& m)
    : ArrowStepper (m, 1)
{
    incButton->onClick = [this] { step (1); };
    decButton->onClick = [this] { step (-1); };
}

void InfinityStepper::step (int delta)
{
    const int n = (int) value + delta;

    // Steps out of range are dropped, not clamped: at 32, +1 does nothing.
    if (n < minValue || n > maxValue)
        return;

    change (n);
}

int InfinityStepper::dragged (int startValue, int dy, int minValue, int maxValue, float pixelsPerRange)
{
    // A zero or negative distance falls back to 1, so the division below always has a positive
    // divisor.
    const float perRange = pixelsPerRange > 0.0f ? pixelsPerRange : 1.0f;
    // ceil rounds every partial step upwards. With the range 1 to 32 over 100 pixels, dy 10 gives
    // ceil (3.1) = 4, so the value falls by 4; dy -10 gives -3, so it rises by 3.
    const int delta = Rounding::truncated (std::ceil ((float) dy * (float) (maxValue - minValue) / perRange), -100000, 100000);
    const int candidate = startValue - delta;
    return candidate < minValue ? minValue : juce::jmin (candidate, maxValue);
}

void InfinityStepper::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging())
        return;

    const auto rel = e.getEventRelativeTo (this);
    // dy is measured from the mouse-down position, not from the previous drag event.
    const int dy = Rounding::halfToEven (rel.position.y - rel.mouseDownPosition.y, -100000, 100000);
    const int candidate = dragged (getDragStartValue(), dy, minValue, maxValue, dragPixelsPerRange);

    if (candidate != value)
    {
        change (candidate);
        repaint();
    }
}

void InfinityStepper::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The circle is 90 % of the height, centred vertically and pushed right of centre by 18 % of
    // the width.
    const int s = (int) (0.9f * (float) h);
    const int y0 = (h - s) / 2;
    const int x0 = (int) (0.18f * (float) w) + (w - s) / 2;

    const float inset = 0.1f * (float) h;
    const float d = juce::jmax (0.0f, (float) s - 0.2f * (float) h);
    g.setColour (Colours::controlBackground);
    g.fillEllipse ((float) x0 + inset, (float) y0 + inset, d, d);

    g.setColour (Colours::whiteText);
    g.setFont (Fonts::extrabold (Percent::of ((float) h, 37.0f), 0.1f));
    g.drawFittedText (juce::String ((int) value), x0 + (int) (0.005f * (float) w), y0 + (int) (0.005f * (float) h), s, s,
                      juce::Justification::centred, 1, 0.8f);
}

void InfinityStepper::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = (int) (0.2f * (float) h);
    // Each arrow button is 30 % of the width less both margins.
    const int bw = Percent::size (Percent::size ((int) (0.3f * (float) w)) - 2 * m);
    const int bh = Percent::size (h - 2 * m);

    decButton->setBounds (m - (int) (0.04f * (float) w), m, bw, bh);
    incButton->setBounds (w - bw, m, bw, bh);

    // JUCE keeps an indent within 30 % of the button: the arrows fill its middle 40 %.
    for (auto* b : { incButton.get(), decButton.get() })
        b->setEdgeIndent ((int) (0.5f * (float) w));
}

} // namespace zarvel
