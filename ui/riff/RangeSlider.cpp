/*
 * Builds the randomiser strip for one riff and keeps it and the riff's dice in step in both
 * directions. A slider's change goes through laneChanged to the dice's setter. The dice's
 * notifications come back through showRange and updateLabels, which never notify the sliders
 * again. Only the slider whose index matches the riff's edit mode is visible, and modeChanged
 * switches it together with either the pitch buttons or the end labels. The undo gesture opens at
 * a slider's button-down drag start or at the strip's mouseDown, and closes in mouseUp after a
 * two-value lane's last values are written.
 */
#include "RangeSlider.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"
#include "RepeatingImageButton.h"

namespace zarvel
{

RangeSlider::RangeSlider (Manager& m, u8 index)
    : riffIndex (index),
      manager (m),
      sequencer (m.sequencers[index].get()),
      randomiser (&m.sequencers[index]->getDice())
{
    // One entry per slider index: the pitch span is a single-value slider from 0 to 127, and the
    // other three are two-value sliders with their own limits. The loop below indexes this array
    // up to sliders.size(), so it must keep four entries.
    const struct
    {
        juce::Slider::SliderStyle style;
        double low, high;
    } lanes[] = { { juce::Slider::LinearVertical, 0.0, 127.0 },
                  { juce::Slider::TwoValueVertical, 1.0, 100.0 },
                  { juce::Slider::TwoValueVertical, 0.0, 100.0 },
                  { juce::Slider::TwoValueVertical, 1.0, 8.0 } };

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        auto s = std::make_unique<juce::Slider> (lanes[i].style, juce::Slider::NoTextBox);
        s->setRange (lanes[i].low, lanes[i].high, 1.0);
        s->setWantsKeyboardFocus (false);
        s->setLookAndFeel (&look);
        sliders[i] = std::move (s);
    }

    // The current values are shown without notification, so building the strip writes nothing back
    // to the dice; the pitch lane shows only the window's length.
    const auto pitch = randomiser->getPitch();
    sliders[0]->setValue (pitch.getLength(), juce::dontSendNotification);
    showRange (Mode::duration, randomiser->getDuration());
    showRange (Mode::velocity, randomiser->getVolume());
    showRange (Mode::density, randomiser->getDensity());

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        // The slider index is used as the Mode, so slider i serves edit mode i.
        sliders[i]->onValueChange = [this, i] { laneChanged ((Mode) i); };

        // A click moves the slider inside its own mouseDown, before the strip hears of the press.
        // The wheel's drag start has no button down and makes no undo step.
        sliders[i]->onDragStart = [this, i] {
            if (sliders[i]->isMouseButtonDown())
                gesture.open (manager.undoManager);
        };
        // The strip also hears presses and releases on each child, so its mouseDown and mouseUp
        // open and close the step for them.
        sliders[i]->addMouseListener (this, false);
        addChildComponent (*sliders[i]);
    }

    const auto& images = Images::images();
    incButton = makeRepeatingImageButton ("inc", images.rangeIncrementNormal.get(), images.rangeIncrementDown.get(), 50);
    decButton = makeRepeatingImageButton ("dec", images.rangeDecrementNormal.get(), images.rangeDecrementDown.get(), 50);
    // Synchronous notification runs laneChanged inside the held button's open step; the slider
    // keeps the value within 0 to 127, so a step past either limit changes nothing.
    incButton->onClick = [this] { sliders[0]->setValue (sliders[0]->getValue() + 1.0, juce::sendNotificationSync); };
    decButton->onClick = [this] { sliders[0]->setValue (sliders[0]->getValue() - 1.0, juce::sendNotificationSync); };

    for (auto* b : { incButton.get(), decButton.get() })
    {
        b->addMouseListener (this, false);
        addChildComponent (*b);
    }

    bottomLabel = std::make_unique<juce::Label>();
    topLabel = std::make_unique<juce::Label>();

    for (auto* l : { bottomLabel.get(), topLabel.get() })
    {
        l->setColour (juce::Label::textColourId, Colours::whiteText);
        l->setJustificationType (juce::Justification::centred);
        l->setInterceptsMouseClicks (false, false);
        addChildComponent (*l);
    }

    // Everything starts hidden (addChildComponent), so this call makes the current mode's controls
    // visible.
    sequencer->addListener (this);
    randomiser->addListener (this);
    manager.addListener (this);
    modeChanged (riffIndex, sequencer->getMode());
}

RangeSlider::~RangeSlider()
{
    // Unregistered before the children are destroyed, so no notification arrives while they are
    // being reset.
    sequencer->removeListener (this);
    manager.removeListener (this);
    randomiser->removeListener (this);

    incButton.reset();
    decButton.reset();

    for (auto& s : sliders)
        s.reset();

    bottomLabel.reset();
    topLabel.reset();
}

// The window's start is kept unless the span would pass 127. Start 10 with span 20 gives 10 to 30;
// start 100 with span 40 would end at 140, so it gives 87 to 127.
juce::Range<int> RangeSlider::spanned (juce::Range<int> window, int span)
{
    const int start = window.getStart();
    return start + span <= 127 ? juce::Range<int> (start, start + span) : juce::Range<int> (127 - span, 127);
}

void RangeSlider::laneChanged (Mode lane)
{
    auto& s = *sliders[(size_t) lane];

    if (lane == Mode::pitch)
    {
        // Only the span comes from the slider; the start comes from the dice's current window.
        randomiser->setPitch (spanned (randomiser->getPitch(), (int) s.getValue()));
        return;
    }

    const int low = (int) s.getMinValue();
    // A maximum below the minimum collapses to an empty range at the minimum: min 5 with max 3
    // gives 5 to 5.
    const juce::Range<int> range (low, juce::jmax (low, (int) s.getMaxValue()));

    if (lane == Mode::duration)
        randomiser->setDuration (range);
    else if (lane == Mode::velocity)
        randomiser->setVolume (range);
    else
        randomiser->setDensity (range);
}

void RangeSlider::mouseDown (const juce::MouseEvent&)
{
    // A press on a child arrives here after the child has handled it; the sliders' drag start
    // has opened the step by then (opening twice is harmless).
    gesture.open (manager.undoManager);
}

void RangeSlider::mouseUp (const juce::MouseEvent& e)
{
    // A two-value lane tells of its last move by a message after the release: its values go to
    // the riff here, inside the step, which would otherwise close on no change and be dropped.
    const auto lane = sequencer->getMode();

    if (gesture.isOpen() && lane != Mode::pitch && e.eventComponent == sliders[(size_t) lane].get())
        laneChanged (lane);

    gesture.close();
}

void RangeSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    // The top button is 80% of the width high, but never more than the height; the bottom button
    // takes the same from what is left; the sliders fill the rest within a 2% pad. With w 50 and h
    // 300 that is 40 for each button and a slider 208 high at y 46.
    const int top = juce::jmin (h, Percent::truncated (w, 80.0f));
    int rest = h - top;
    const int bottom = juce::jmin (rest, Percent::truncated (w, 80.0f));
    rest -= bottom;
    const int indent = Percent::truncated (w, 33.0f);
    const int side = Percent::truncated (w, 5.0f);

    incButton->setBounds (0, 0, w, top);
    incButton->setEdgeIndent (indent);
    decButton->setBounds (side, h - bottom, Percent::size (w - 2 * side), Percent::size (bottom));
    decButton->setEdgeIndent (indent);

    const int pad = Percent::truncated (h, 2.0f);

    for (auto& s : sliders)
        s->setBounds (0, top + pad, w, Percent::size (rest - 2 * pad));

    // The labels lie over the buttons; pitch mode shows the buttons and the other modes show the
    // labels, so both never show at once.
    bottomLabel->setBounds (decButton->getBounds());
    topLabel->setBounds (incButton->getBounds());

    for (auto* l : { bottomLabel.get(), topLabel.get() })
        l->setFont (Fonts::extrabold (Percent::of ((float) l->getHeight(), 60.0f), 0.1f));
}

//==============================================================================
void RangeSlider::modeChanged (u8 riff, Mode mode)
{
    // The manager reports mode changes for every riff; only this strip's riff matters.
    if (riff != riffIndex)
        return;

    const bool pitch = mode == Mode::pitch;
    incButton->setVisible (pitch);
    decButton->setVisible (pitch);

    for (size_t i = 0; i < sliders.size(); ++i)
        sliders[i]->setVisible ((int) i == (int) mode);

    updateLabels();
    topLabel->setVisible (! pitch);
    bottomLabel->setVisible (! pitch);
}

void RangeSlider::pitchChanged (const juce::Range<int>& range)
{
    // No notification, so echoing the dice's own change does not write back to it.
    sliders[0]->setValue (range.getLength(), juce::dontSendNotification);
}

void RangeSlider::durationChanged (const juce::Range<int>& range)
{
    showRange (Mode::duration, range);
    updateLabels();
}

void RangeSlider::volumeChanged (const juce::Range<int>& range)
{
    showRange (Mode::velocity, range);
    updateLabels();
}

void RangeSlider::densityChanged (const juce::Range<int>& range)
{
    showRange (Mode::density, range);
    updateLabels();
}

void RangeSlider::showRange (Mode lane, const juce::Range<int>& range)
{
    // Both ends at once, so a range wholly above or below the shown one is shown whole.
    sliders[(size_t) lane]->setMinAndMaxValues (range.getStart(), range.getEnd(), juce::dontSendNotification);
}

void RangeSlider::updateLabels()
{
    // Read from the dice rather than the sliders, so the labels show what was stored; the pitch
    // mode has no labels and returns unchanged.
    juce::Range<int> range;

    switch (sequencer->getMode())
    {
        case Mode::duration: range = randomiser->getDuration(); break;
        case Mode::velocity: range = randomiser->getVolume(); break;
        case Mode::density: range = randomiser->getDensity(); break;
        case Mode::pitch:
        default: return;
    }

    bottomLabel->setText (juce::String (range.getStart()), juce::dontSendNotification);
    topLabel->setText (juce::String (range.getEnd()), juce::dontSendNotification);
}

} // namespace zarvel
