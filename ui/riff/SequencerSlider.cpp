/*
 * Edits and draws one step's value on the duration, velocity and density pages. A press opens an
 * edit through StepColumn and then either writes values or toggles locks. Later drag events reach
 * new columns through dragTo, which keeps lastColumn and anchorColumn between events, and mouseUp
 * ends the gesture. The static helpers map a pointer height to a value through the same track that
 * paint draws on, and pick a step's field, reset value and lock for the page. A double-click shows
 * the SliderBox, and its change is written to the selected riff.
 */
#include "SequencerSlider.h"
#include "Colours.h"
#include "Percent.h"
#include "Rounding.h"
#include "SequencerView.h"

namespace zarvel
{

SequencerSlider::SequencerSlider (SequencerView& v, u8 c)
    : StepColumn (v, c)
{
    riffActive = sequencer->isActive();

    const bool density = sequencer->getMode() == Mode::density;
    // The box's range matches what valueAt yields on the page: 1 to 8 for density and 0 to 100
    // otherwise. modeChanged keeps it matched when the page changes.
    box = std::make_unique<SliderBox> (manager, density ? juce::Range<int> (1, 8) : juce::Range<int> (0, 100), false, true, false, false, true);
    addChildComponent (*box);
    box->addListener (this);
    sequencer->addListener (this);
}

SequencerSlider::~SequencerSlider()
{
    // Both listeners are removed before the box is destroyed.
    box->removeListener (this);
    sequencer->removeListener (this);
    box.reset();
}

//==============================================================================
int SequencerSlider::fieldOf (const Step& s, Mode page)
{
    switch (page)
    {
        case Mode::duration: return s.duration;
        case Mode::velocity: return s.volume;
        case Mode::density: return s.density;
        case Mode::pitch:
        default: return s.pitch;
    }
}

void SequencerSlider::setField (Step& s, Mode page, int value)
{
    switch (page)
    {
        // Each value is clamped before the u8 cast, so out-of-range input never wraps.
        case Mode::duration: s.duration = (u8) juce::jlimit (0, Limits::maxPercent, value); break;
        case Mode::velocity: s.volume = (u8) juce::jlimit (0, Limits::maxPercent, value); break;
        case Mode::density: s.density = (u8) juce::jlimit (Limits::minDensity, Limits::maxDensity, value); break;
        // Pitch is left untouched, because this bar does not edit it.
        case Mode::pitch:
        default: break;
    }
}

int SequencerSlider::resetValue (Mode page)
{
    // These are the values SequencerStepView::newNote gives a fresh note. Density and pitch both
    // get 1.
    return page == Mode::duration ? 100 : page == Mode::velocity ? 80
                                                                 : 1;
}

bool SequencerSlider::lockOf (const Step& s, Mode page)
{
    switch (page)
    {
        case Mode::duration: return s.lockDuration != 0;
        case Mode::velocity: return s.lockVolume != 0;
        case Mode::density: return s.lockDensity != 0;
        case Mode::pitch:
        default: return s.lockPitch != 0;
    }
}

juce::Rectangle<float> SequencerSlider::track (float w, float h, Mode page)
{
    // The track is the bar less 10% of the width on each side and 1% of the height at the top and
    // bottom.
    juce::Rectangle<float> area (Percent::of (w, 10.0f), Percent::of (h, 1.0f),
                                 juce::jmax (0.0f, w - Percent::of (w, 20.0f)), juce::jmax (0.0f, h - Percent::of (h, 2.0f)));

    if (page == Mode::velocity)
    {
        // The dot's centre runs along the track.
        const float dot = juce::jmin (Percent::of (h, 7.0f), Percent::of (w, 50.0f));
        // Half a dot comes off the top and half off the bottom. At width 40 and height 500 the
        // track is (4, 5, 32, 490), the dot is min(35, 20) = 20, and the velocity track becomes
        // (4, 15, 32, 470).
        area = area.withTrimmedTop (0.5f * dot).withHeight (juce::jmax (0.0f, area.getHeight() - dot));
    }

    return area;
}

int SequencerSlider::valueAt (float y, juce::Rectangle<float> t, Mode page)
{
    // v is 1 at the track's top and 0 at its bottom. A track with no height gives 1 at or above
    // its top and 0 below it. At mid-height the density page gets 0.5 * 7 + 1 = 4.5, which rounds
    // half to even as 4.
    float v = t.getHeight() > 0.0f ? 1.0f - (y - t.getY()) / t.getHeight() : (y <= t.getY() ? 1.0f : 0.0f);
    v = juce::jlimit (0.0f, 1.0f, v);

    if (page == Mode::density)
        return Rounding::halfToEven (v * 7.0f + 1.0f, Limits::minDensity, Limits::maxDensity);

    return Rounding::halfToEven (v * 100.0f, 0, Limits::maxPercent);
}

int SequencerSlider::interpolated (int from, int to, int k, int n)
{
    // When there are no columns between, or k is at or past the end, the target itself is
    // returned, so the pointer's column always gets it exactly.
    if (n <= 0 || k >= n)
        return to;

    // The step from the last column's value is truncated toward zero, so the columns between lean
    // to the value the drag comes from, whichever way it goes.
    return from + (int) ((float) (to - from) * (float) juce::jmax (0, k) / (float) n);
}

//==============================================================================
void SequencerSlider::mouseDown (const juce::MouseEvent& e)
{
    // The press is begun even on the pitch page, where this bar edits nothing.
    beginPress (e);

    const auto page = sequencer->getMode();

    if (page == Mode::pitch)
        return;

    const int c = view.getLayout().columnAt (inView (e).x);
    // lastColumn is kept even when the press falls outside the steps.
    lastColumn = c;

    if (c < 0 || c >= (int) sequencer->getStepsCount())
        return;

    openStep();

    if (! isLockGesture (e))
    {
        // The pressed column becomes the anchor whose value a Shift drag copies.
        anchorColumn = c;

        if (e.mods.isShiftDown())
        {
            auto copy = sequencer->getStep (c);
            setField (copy, page, valueAt (e.getEventRelativeTo (this).position.y, track ((float) getWidth(), (float) getHeight(), page), page));
            setStep (c, copy);
        }
        else
        {
            // Because lastColumn equals c here, dragTo sets only this column, to the value under
            // the pointer.
            dragTo (e);
        }

        return;
    }

    auto copy = sequencer->getStep (c);

    // An empty step takes no lock, and lockValue keeps whatever it held before.
    if (copy.initialized == 0)
        return;

    // The new lock state is the opposite of the page's current lock. In lockSteps mode all four
    // flags take it; otherwise only the page's own flag does, and the final branch serves density
    // because pitch returned earlier.
    const bool value = ! lockOf (copy, page);
    const u8 flag = value ? 1 : 0;

    if (manager.lockMode.load() == LockMode::lockSteps)
        copy.lockPitch = copy.lockDuration = copy.lockVolume = copy.lockDensity = flag;
    else if (page == Mode::duration)
        copy.lockDuration = flag;
    else if (page == Mode::velocity)
        copy.lockVolume = flag;
    else
        copy.lockDensity = flag;

    // lockValue is what the following drag spreads to each column it passes.
    lockValue = value;
    setStep (c, copy);
    repaint();
}

void SequencerSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isEditing() && sequencer->getMode() != Mode::pitch)
        dragTo (e);
}

void SequencerSlider::dragTo (const juce::MouseEvent& e)
{
    const auto page = sequencer->getMode();
    // dragColumn turns the pointer's column into the column to edit, and a negative result stops
    // the event.
    const int c = dragColumn (view.getLayout().columnAt (inView (e).x));

    if (c < 0)
        return;

    // d is the direction from the last edited column to this one, and it is +1 when they are
    // equal.
    const int d = c >= lastColumn ? 1 : -1;

    if (isLockGesture (e))
    {
        const bool allLocks = manager.lockMode.load() == LockMode::lockSteps;
        const u8 flag = lockValue ? 1 : 0;

        // The lock walk starts one past the last column, which already has the lock. It runs only
        // when the column changed, and it skips empty steps.
        for (int i = lastColumn + d; c != lastColumn; i += d)
        {
            auto s = sequencer->getStep (i);

            if (s.initialized != 0)
            {
                if (allLocks)
                    s.lockPitch = s.lockDuration = s.lockVolume = s.lockDensity = flag;
                else if (page == Mode::duration)
                    s.lockDuration = flag;
                else if (page == Mode::velocity)
                    s.lockVolume = flag;
                else
                    s.lockDensity = flag;

                setStep (i, s);
            }

            if (i == c)
                break;
        }

        lastColumn = c;
        return;
    }

    const int value = valueAt (e.getEventRelativeTo (this).position.y, track ((float) getWidth(), (float) getHeight(), page), page);
    // from is the last column's current value, the start of the line to the pointer's value. When
    // no press set an anchor, anchor falls back to the last column.
    const int from = fieldOf (sequencer->getStep (lastColumn), page);
    const int anchor = fieldOf (sequencer->getStep (anchorColumn >= 0 ? anchorColumn : lastColumn), page);
    const int n = std::abs (c - lastColumn);

    // The walk covers lastColumn through c. Command resets every column passed, and Shift copies
    // the anchor's value. Within a single column the pointer's value is set. Otherwise each column
    // after lastColumn takes the line's value and c takes the pointer's value exactly, while
    // lastColumn is written back unchanged. From 100 at column 2 to 20 at column 5 this writes 74,
    // 47 and 20.
    for (int i = lastColumn;; i += d)
    {
        auto copy = sequencer->getStep (i);

        if (e.mods.isCommandDown())
            setField (copy, page, resetValue (page));
        else if (e.mods.isShiftDown())
            setField (copy, page, anchor);
        else if (c == lastColumn)
            setField (copy, page, value);
        else if (i != lastColumn)
            setField (copy, page, interpolated (from, value, std::abs (i - lastColumn), n));

        setStep (i, copy);

        if (i == c)
            break;
    }

    lastColumn = c;
}

void SequencerSlider::mouseUp (const juce::MouseEvent&)
{
    endGesture();
    // Clearing the anchor means a later press starts without one.
    anchorColumn = -1;
}

void SequencerSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    const auto page = sequencer->getMode();

    if (page == Mode::pitch)
        return;

    box->setVisible (true);
    auto& editor = box->entry();
    editor.setVisible (true);
    // The box starts from this column's current value, and the editor's text is then taken from
    // box->value.
    box->show (fieldOf (sequencer->getStep (column), page));
    editor.setText (juce::String (box->value), juce::dontSendNotification);
    editor.selectAll();

    // Keyboard focus is grabbed only while the bar is on screen.
    if (isShowing())
        editor.grabKeyboardFocus();
}

//==============================================================================
void SequencerSlider::sliderBoxChanged (SliderBox* b)
{
    if (b != box.get())
        return;

    // The riff whose page is shown; inside the box's undo step.
    auto& target = manager.selected();
    // Only the low eight bits of the box's value are written.
    const auto v = (u8) (box->value & 0xFF);

    // The page decides which field changes. On the pitch page nothing changes, although repaint
    // still runs.
    switch (sequencer->getMode())
    {
        case Mode::duration: target.setDurationForOneStep (column, v); break;
        case Mode::velocity: target.setVolumeForOneStep (column, v); break;
        case Mode::density: target.setDensityForOneStep (column, v); break;
        case Mode::pitch:
        default: break;
    }

    repaint();
}

void SequencerSlider::modeChanged (u8 riff, Mode mode)
{
    // Only a mode change of this bar's own riff updates the box's range.
    if (riff == sequencer->getRiffIndex())
        box->range = mode == Mode::density ? juce::Range<int> (1, 8) : juce::Range<int> (0, 100);
}

void SequencerSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    // The box is a square as wide as the bar, centred vertically.
    box->setBounds (0, (h - w) / 2, w, w);
    barArea = track ((float) w, (float) h, sequencer->getMode());
}

void SequencerSlider::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto page = sequencer->getMode();

    // The last step's bar is clipped so that its two right-hand corners are rounded, with a radius
    // of 1% of its height.
    if ((int) column == (int) sequencer->getStepsCount() - 1)
    {
        const float r = Percent::of (h, 1.0f);
        juce::Path outline;
        outline.addRoundedRectangle (0.0f, 0.0f, w, h, r, r, false, true, false, true);
        g.reduceClipRegion (outline);
    }

    g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x80));

    const auto step = sequencer->getStep (column);
    const auto range = sequencer->getRange();
    // The range is inclusive at both ends. An empty step, or one outside the range, uses the
    // paused colour.
    const bool inRange = column >= range.start && column <= range.end;
    g.setColour (step.initialized != 0 && inRange ? Colours::notes : Colours::notesPaused);

    // The duration and density bars and the velocity dot use the untrimmed track.
    barArea = track (w, h, Mode::duration);

    switch (page)
    {
        case Mode::duration:
        case Mode::density:
        {
            // share is the percentage of the track left empty above the bar. Duration 100 gives 0,
            // a full bar. Density 1 gives 100, no bar, and density 8 gives a full bar. Density 4
            // gives about 57.1, which fills the lower 42.9%.
            const float share = page == Mode::duration ? (float) (100 - step.duration) : 100.0f - (float) ((int) step.density - 1) * 100.0f / 7.0f;
            const float top = barArea.getY() + Percent::of (barArea.getHeight(), share);
            g.fillRect (barArea.withTop (top));
            break;
        }

        case Mode::velocity:
        {
            dotSize = juce::jmin (Percent::of (h, 7.0f), Percent::of (w, 50.0f));
            const float x = barArea.getX() + 0.5f * (barArea.getWidth() - dotSize);
            // The dot's top moves over the track's height less one dot, so at volume 100 it
            // touches the top and at 0 the bottom.
            const float y = barArea.getY() + Percent::of (barArea.getHeight() - dotSize, (float) (100 - step.volume));
            g.fillEllipse (x, y, dotSize, dotSize);

            // The thin line in the middle uses the trimmed velocity track, which spans the path of
            // the dot's centre.
            barArea = track (w, h, Mode::velocity);
            const float s = juce::jmin (Percent::of (h, 0.3f), Percent::of (w, 4.0f));
            g.fillRect (juce::Rectangle<float> (barArea.getX() + 0.5f * (barArea.getWidth() - s), barArea.getY(), s, barArea.getHeight()));
            break;
        }

        case Mode::pitch:
        default:
            break;
    }

    const auto& dice = *view.dice;
    // A dice lock for the page draws the stripes on every step as well.
    const bool diceLock = page == Mode::duration ? dice.isLockDurationOn() : page == Mode::velocity ? dice.isLockVolumeOn()
                                                                                                    : page == Mode::density && dice.isLockDensityOn();

    if (page != Mode::pitch && (lockOf (step, page) || diceLock))
    {
        // The stripe thickness is 20% of a pitch row or 1% of the bar's height, whichever is
        // larger, and never more than the bar's height.
        const int t = juce::jmin (getHeight(), (int) juce::jmax (Percent::of (view.getLayout().rowHeight, 20.0f), Percent::of (h, 1.0f)));
        const bool allLocks = step.lockPitch != 0 && step.lockDuration != 0 && step.lockVolume != 0 && step.lockDensity != 0;
        // Stripes are grey outside the range, one colour when all four locks are set, and the
        // other colour otherwise.
        g.setColour (! inRange ? juce::Colour (0xFF666666) : allLocks ? Colours::gradientLeft
                                                                      : Colours::gradientRight);
        g.fillRect (0, 0, getWidth(), t);
        g.fillRect (0, getHeight() - t, getWidth(), t);
    }

    // The grey wash is painted last so that it lies over the bar and the stripes.
    if (! riffActive)
        g.fillAll (Colours::greyText.withAlpha ((juce::uint8) 0x4C));
}

} // namespace zarvel
