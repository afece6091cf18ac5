#include "InfinityStepper.h"
#include "RepeatingImageButton.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"
#include "Rounding.h"

namespace zarvel
{

InfinityStepper::InfinityStepper (Manager& m)
    : manager (m)
{
    const auto& images = Images::images();

    incButton = makeRepeatingImageButton ("inc", images.incrementNormal.get(), images.incrementDown.get(), 150);
    decButton = makeRepeatingImageButton ("dec", images.decrementNormal.get(), images.decrementDown.get(), 150);

    for (auto* b : { incButton.get(), decButton.get() })
    {
        b->addMouseListener (this, false);
        addAndMakeVisible (*b);
    }

    incButton->onClick = [this] { step (1); };
    decButton->onClick = [this] { step (-1); };
}

InfinityStepper::~InfinityStepper()
{
    // A gesture cut short by the window closing still closes its undo step.
    if (pressed)
        manager.undoManager.endUndoableAction();

    incButton->removeMouseListener (this);
    decButton->removeMouseListener (this);
}

void InfinityStepper::change (int newValue)
{
    auto& undo = manager.undoManager;
    undo.startUndoableAction();
    value = (u8) newValue;

    if (onChange)
        onChange (value);

    if (! pressed)
        undo.endUndoableAction();
}

void InfinityStepper::step (int delta)
{
    const int n = (int) value + delta;

    if (n < minValue || n > maxValue)
        return;

    change (n);
}

int InfinityStepper::dragged (int startValue, int dy, int minValue, int maxValue, float pixelsPerRange)
{
    const float perRange = pixelsPerRange > 0.0f ? pixelsPerRange : 1.0f;
    const int delta = Rounding::truncated (std::ceil ((float) dy * (float) (maxValue - minValue) / perRange), -100000, 100000);
    const int candidate = startValue - delta;
    return candidate < minValue ? minValue : juce::jmin (candidate, maxValue);
}

void InfinityStepper::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    const auto p = e.getEventRelativeTo (this).getPosition();

    if (incButton->getBounds().contains (p) || decButton->getBounds().contains (p))
    {
        // Open even if nothing changes: the release closes it, and every repeat lands in it.
        manager.undoManager.startUndoableAction();
        return;
    }

    dragging = true;
    dragStartValue = value;
}

void InfinityStepper::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto rel = e.getEventRelativeTo (this);
    const int dy = Rounding::halfToEven (rel.position.y - rel.mouseDownPosition.y, -100000, 100000);
    const int candidate = dragged (dragStartValue, dy, minValue, maxValue, dragPixelsPerRange);

    if (candidate != value)
    {
        change (candidate);
        repaint();
    }
}

void InfinityStepper::mouseUp (const juce::MouseEvent&)
{
    // The arrow's own release click (and any repeat) has run by now: JUCE calls the button's
    // mouseUp before its listeners'.
    if (pressed)
        manager.undoManager.endUndoableAction();

    pressed = false;
    dragging = false;
}

void InfinityStepper::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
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
    const int bw = Percent::size (Percent::size ((int) (0.3f * (float) w)) - 2 * m);
    const int bh = Percent::size (h - 2 * m);

    decButton->setBounds (m - (int) (0.04f * (float) w), m, bw, bh);
    incButton->setBounds (w - bw, m, bw, bh);

    // JUCE keeps an indent within 30 % of the button: the arrows fill its middle 40 %.
    for (auto* b : { incButton.get(), decButton.get() })
        b->setEdgeIndent ((int) (0.5f * (float) w));
}

} // namespace zarvel
