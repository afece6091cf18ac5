/*
 * Builds and paints one riff's piano roll. The constructor creates the step columns, grid, tie
 * marks, value bars and play band as children, copies the riff's steps into drawnSteps and then
 * subscribes to the riff, its randomiser and the manager. Each later change arrives through a
 * listener callback, which repaints only the columns, marks or overlay it touches, or calls
 * resized when the step count or pitch window reshapes the layout. Grid, Ties and Position draw
 * over the columns from the shared layout in their own coordinates, whose x 0 is the left edge of
 * the first column. The band's tick calls refresh, which updates the band and the ties' walk
 * direction and then starts or stops the tick.
 */
#include "SequencerView.h"
#include "Colours.h"
#include "Fonts.h"
#include "InSight.h"
#include "Percent.h"
#include "Rounding.h"
#include "SequencerSlider.h"
#include "SequencerStepView.h"

namespace zarvel
{

namespace
{
    juce::String noteName (int pitch)
    {
        // Sharps with the octave number, with middle C (60) named C3.
        return juce::MidiMessage::getMidiNoteName (pitch, true, true, 3);
    }

    /** A label on the key column: 10 % to 90 % of its width, whole pixels. */
    void drawKeyLabel (juce::Graphics& g, int pitch, float keyWidth, float y, float height, float fontHeight)
    {
        g.setColour (SequencerViewLayout::keyTextColour (SequencerViewLayout::isBlackKey (pitch)));
        g.setFont (Fonts::bold (fontHeight, 0.1f));
        // The text box starts at 10 % of the key width and spans 80 % of it, truncated to whole
        // pixels, on one line.
        g.drawFittedText (noteName (pitch),
                          (int) Percent::of (keyWidth, 10.0f), (int) y, (int) Percent::of (keyWidth, 80.0f), (int) height,
                          juce::Justification::centred, 1);
    }
} // namespace

SequencerView::SequencerView (Manager& m, u8 index)
    : riffIndex (index),
      manager (m),
      sequencer (m.sequencers[index].get()),
      dice (&sequencer->getDice()),
      midiManager (&m.midiManager)
{
    riffActive = sequencer->isActive();

    // Created first, so the grid, ties, bars and band added after them lie above them in z-order.
    for (size_t i = 0; i < stepViews.size(); ++i)
    {
        stepViews[i] = std::make_unique<SequencerStepView> (*this, (u8) i);
        addAndMakeVisible (*stepViews[i]);
    }

    // The grid, ties and band take no clicks, so presses fall through to the step columns beneath.
    grid = std::make_unique<Grid> (*this);
    addAndMakeVisible (*grid);
    ties = std::make_unique<Ties> (*this);
    addAndMakeVisible (*ties);

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        sliders[i] = std::make_unique<SequencerSlider> (*this, (u8) i);
        // Added hidden; the modeChanged call below sets their visibility for the current page.
        addChildComponent (*sliders[i]);
    }

    position = std::make_unique<Position> (*this);
    addAndMakeVisible (*position);

    // All maxSteps are copied, not only the shown ones, so repaintChangedSteps can compare every
    // step.
    for (size_t i = 0; i < drawnSteps.size(); ++i)
        drawnSteps[i] = sequencer->getStep (i);

    modeChanged (riffIndex, sequencer->getMode());

    // Listeners come last, once every child the callbacks touch exists.
    sequencer->addListener (this);
    dice->addListener (this);
    manager.addListener (this);
}

SequencerView::~SequencerView()
{
    // Listeners go first, so no notification reaches a child that is already destroyed; the
    // children then go in reverse order of creation.
    manager.removeListener (this);
    sequencer->removeListener (this);
    dice->removeListener (this);

    position.reset();

    for (auto& s : sliders)
        s.reset();

    ties.reset();
    grid.reset();

    for (auto& s : stepViews)
        s.reset();
}

//==============================================================================
void SequencerView::resized()
{
    // Columns from the steps count on come back empty, so hidden step columns and bars get zero
    // bounds.
    layout = SequencerViewLayout::forSize (getWidth(), getHeight(), sequencer->getStepsCount(), dice->getPitch());

    grid->setBounds (layout.overlay);
    ties->setBounds (layout.overlay);
    position->setBounds (layout.overlay);

    for (size_t c = 0; c < stepViews.size(); ++c)
    {
        stepViews[c]->setBounds (layout.columns[c]);
        sliders[c]->setBounds (layout.columns[c]);
    }
}

juce::Rectangle<int> SequencerView::columnsArea (int first, int last) const
{
    // Clamped to the shown steps. For example, step 0's neighbour -1 becomes 0, and a range wholly
    // outside gives an empty area.
    first = juce::jmax (0, first);
    last = juce::jmin (layout.shownSteps - 1, last);

    if (last < first)
        return {};

    // With keyWidth 40 and stepWidth 12.5, columns 2 to 3 give x 65 and width 25. The rectangle is
    // then widened to whole pixels.
    const float x = layout.keyWidth + (float) first * layout.stepWidth;
    return juce::Rectangle<float> (x, 0.0f, (float) (last - first + 1) * layout.stepWidth, (float) getHeight())
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

void SequencerView::paint (juce::Graphics& g)
{
    const auto& l = layout;
    const float h = (float) getHeight();
    const auto clip = g.getClipBounds();

    // The rounded corners clip only the paints that reach them: a band repaint does not.
    const int corner = (int) std::ceil (Percent::of (h, 1.0f));

    // With h 300, corner is 3. A column repaint spanning the full height at x 100 to 112 lies
    // inside the bounds shrunk by 3 horizontally, so the path clip is skipped.
    if (! getLocalBounds().reduced (corner, 0).contains (clip) && ! getLocalBounds().reduced (0, corner).contains (clip))
    {
        juce::Path outline;
        outline.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), h, Percent::of (h, 1.0f));
        g.reduceClipRegion (outline);
    }

    const auto range = sequencer->getRange();
    const auto length = sequencer->getQuantization();
    const bool labels = l.labelsOnEveryRow();
    const float rh = l.rowHeight, sw = l.stepWidth, kw = l.keyWidth;

    // Only the rows and columns the clip reaches; every cell is filled 2 pixels wider and taller
    // than its place, so one before the clip may reach into it.
    const int firstRow = Rounding::floored (((float) clip.getY() - 2.0f) / rh, 0, l.shownRows - 1);
    const int lastRow = Rounding::floored ((float) clip.getBottom() / rh, 0, l.shownRows - 1);
    // The key fill also runs 2 pixels past the key width.
    const bool keysInClip = (float) clip.getX() < kw + 2.0f;
    int firstColumn = 0, lastColumn = l.shownSteps - 1;

    // With no shown steps, sw is 0, first stays 0 and last stays -1, so no cell is drawn.
    if (sw > 0.0f)
    {
        // The upper bound here is maxSteps. The next line's jmin then keeps lastColumn within the
        // shown steps, and if firstColumn ends up past it the cell loop does not run.
        firstColumn = Rounding::floored (((float) clip.getX() - kw - 2.0f) / sw, 0, Limits::maxSteps);
        // The lower bound of -1 makes a clip that ends left of the first column draw no cells.
        lastColumn = juce::jmin (lastColumn, Rounding::floored (((float) clip.getRight() - kw) / sw, -1, Limits::maxSteps));
    }

    for (int r = firstRow; r <= lastRow; ++r)
    {
        const float y = (float) r * rh;
        const int pitch = l.topPitch - r;
        const bool black = SequencerViewLayout::isBlackKey (pitch);

        if (keysInClip)
        {
            g.setColour (SequencerViewLayout::keyColour (black));
            g.fillRect (juce::Rectangle<float> (0.0f, y, kw + 2.0f, rh + 2.0f));

            if (labels)
                drawKeyLabel (g, pitch, kw, y, rh, Percent::of (h, r == 0 || r == l.shownRows - 1 ? 3.75f : 3.0f));
        }

        // Cells of one colour side by side are filled as one: the same pixels as one by one.
        for (int c = firstColumn; c <= lastColumn;)
        {
            const auto colour = SequencerViewLayout::cellColour (c, range, length, black);
            int end = c;

            // Colours change only at beat-group and play-range borders, so runs can span several
            // columns.
            while (end + 1 <= lastColumn && SequencerViewLayout::cellColour (end + 1, range, length, black) == colour)
                ++end;

            const float x = kw + (float) c * sw;
            g.setColour (colour);
            // The width is (end - c + 1) * sw + 2. With sw 10, columns 0 to 3 give one rect 42
            // wide, the union of four 12-wide fills spaced 10 apart.
            g.fillRect (juce::Rectangle<float> (x, y, kw + (float) end * sw + sw + 2.0f - x, rh + 2.0f));
            c = end + 1;
        }
    }

    // Rows too short for names get two boxes instead, each 5 % of the height: one at the top with
    // the window's top pitch, and one at 95 % with its bottom pitch.
    if (! labels && keysInClip)
    {
        const float box = Percent::of (h, 5.0f);

        for (auto [pitch, y] : { std::pair<int, float> { l.topPitch, 0.0f }, std::pair<int, float> { l.topPitch - l.shownRows + 1, Percent::of (h, 95.0f) } })
        {
            g.setColour (SequencerViewLayout::keyColour (SequencerViewLayout::isBlackKey (pitch)));
            g.fillRect (juce::Rectangle<float> (0.0f, y, kw, box));
            drawKeyLabel (g, pitch, kw, y, box, Percent::of (h, 3.75f));
        }
    }

    // The wash covers only what this paint drew; the children paint after it.
    if (! riffActive)
        g.fillAll (Colours::greyText.withAlpha ((juce::uint8) 0x4C));
}

//==============================================================================
void SequencerView::repaintStep (int step)
{
    // Without tie or sustain marks, only the step's own column can change.
    repaint (columnsArea (step, step));

    if (! marksShown())
        return;

    // A join straddles the borders of its two columns; the loop-point marks hang outside the range.
    repaint (columnsArea (step - 1, step + 1));
    const auto range = sequencer->getRange();

    // The wrap-around tie compares the first and last steps of the range, so a change at either
    // end can move marks at both loop points.
    if (step == range.start || step == range.end)
    {
        repaint (columnsArea (range.start - 1, range.start));
        repaint (columnsArea (range.end, range.end + 1));
    }
}

void SequencerView::repaintChangedSteps()
{
    const int count = sequencer->getStepsCount();

    // Every step's copy is kept current, but only shown steps are repainted. A change to step 20
    // with 16 steps only updates the copy; a later steps-count change repaints everything anyway.
    for (int i = 0; i < Limits::maxSteps; ++i)
    {
        const auto now = sequencer->getStep (i);

        if (now == drawnSteps[(size_t) i])
            continue;

        drawnSteps[(size_t) i] = now;

        if (i < count)
            repaintStep (i);
    }
}

void SequencerView::repaintBarsOn (Mode page)
{
    // Only the page of that lock mode draws its lock state, so other pages skip the repaint.
    if (sequencer->getMode() == page)
        repaint (layout.overlay);
}

void SequencerView::activeStateChanged (bool active)
{
    // The full repaint shows or removes the grey wash. The refresh moves the band, which is hidden
    // while the riff is inactive, and starts or stops its tick.
    riffActive = active;

    for (auto& s : sliders)
        s->riffActive = active;

    repaint();
    position->refresh();
}

void SequencerView::transportChanged()
{
    position->refresh();
}

void SequencerView::modeChanged (u8 riff, Mode mode)
{
    // Changes to other riffs' pages are ignored.
    if (riff != riffIndex)
        return;

    // The value bars show on every page except pitch.
    for (auto& s : sliders)
        s->setVisible (mode != Mode::pitch);

    repaint();
}

void SequencerView::patternUpdated() { repaintChangedSteps(); }

void SequencerView::stepChanged (u8 step)
{
    // Set without a change check, a value typed into a bar still posts: the bar repaints itself.
    if (step < Limits::maxSteps)
        repaintChangedSteps();
}

void SequencerView::stepsCountChanged (u8)
{
    // A new step count changes the step width and the columns, so the layout is rebuilt before
    // repainting.
    resized();
    repaint();
}

void SequencerView::rangeChanged (const SequencerRange&) { repaint(); }
void SequencerView::quantizationChanged (NoteLength) { repaint(); }
void SequencerView::sustainChanged (bool) { ties->repaintAll(); }
void SequencerView::tieChanged (bool) { ties->repaintAll(); }

void SequencerView::motionChanged (Motion) { ties->motionChanged(); }

void SequencerView::lockPitchChanged (bool)
{
    if (sequencer->getMode() == Mode::pitch)
        repaint (layout.overlay);
}

void SequencerView::lockDurationChanged (bool) { repaintBarsOn (Mode::duration); }
void SequencerView::lockVolumeChanged (bool) { repaintBarsOn (Mode::velocity); }
void SequencerView::lockDensityChanged (bool) { repaintBarsOn (Mode::density); }

void SequencerView::pitchChanged (const juce::Range<int>&)
{
    // A new pitch window changes the rows and the top pitch.
    resized();
    repaint();
}

//==============================================================================
SequencerView::Grid::Grid (SequencerView& v)
    : view (v)
{
    setInterceptsMouseClicks (false, false);
}

void SequencerView::Grid::paint (juce::Graphics& g)
{
    const auto& l = view.getLayout();
    const float w = (float) getWidth(), h = (float) getHeight();
    // The line thickness is 0.15 % of the width.
    const float t = Percent::of (w, 0.15f);
    const auto clip = g.getClipBounds().toFloat();

    g.setColour (juce::Colour (0xFFB2B2B2));

    if (l.stepWidth > 0.0f)
    {
        // Lines sit at k step widths, centred, with k from 1 to shownSteps - 1: only the borders
        // between columns, never the outer edges. The range reaches a line past each side of the
        // clip.
        const int first = Rounding::floored ((clip.getX() - t) / l.stepWidth, 1, l.shownSteps);
        const int last = Rounding::floored ((clip.getRight() + t) / l.stepWidth + 1.0f, 0, l.shownSteps - 1);

        for (int k = first; k <= last; ++k)
            g.fillRect (juce::Rectangle<float> ((float) k * l.stepWidth - 0.5f * t, 0.0f, t, h));
    }

    // The same applies to rows: inner row borders 1 to shownRows - 1 only.
    const int first = Rounding::floored ((clip.getY() - t) / l.rowHeight, 1, l.shownRows);
    const int last = Rounding::floored ((clip.getBottom() + t) / l.rowHeight + 1.0f, 0, l.shownRows - 1);

    for (int k = first; k <= last; ++k)
        g.fillRect (juce::Rectangle<float> (0.0f, (float) k * l.rowHeight - 0.5f * t, w, t));
}

//==============================================================================
SequencerView::Ties::Ties (SequencerView& v)
    : view (v),
      drawnDirection (walkDirection (*v.sequencer)),
      drawnMotion (v.sequencer->getMotion())
{
    setInterceptsMouseClicks (false, false);
}

int SequencerView::Ties::walkDirection (const Riff& riff) noexcept
{
    switch (riff.getMotion())
    {
        // Backwards walks down; forward and any other motion walk up.
        case Motion::backwards: return -1;
        case Motion::pingPong: return riff.getUiDirection() < 0 ? -1 : 1;
        case Motion::forward:
        default: return 1;
    }
}

std::vector<SequencerView::Ties::Mark> SequencerView::Ties::marks (const Riff& riff, juce::Range<int> window, int direction)
{
    std::vector<Mark> result;
    // Limited to the last step, so c + d and the wrap read only real steps.
    const int start = riff.getRange().start, end = juce::jmin ((int) riff.getRange().end, Limits::lastStep);

    if (! (riff.isTieOn() || riff.isSustainOn()) || start > end)
        return result;

    const int d = direction < 0 ? -1 : 1;
    const int first = d > 0 ? start : end;
    const int last = d > 0 ? end : start;
    // Only forward and backwards wrap from the last step to the first; ping-pong turns instead, so
    // it has no loop-point marks.
    const bool loops = riff.getMotion() != Motion::pingPong;

    auto sounds = [&] (int c) { return riff.getStep (c).isPlayingNote(); };
    auto pitch = [&] (int c) { return (int) riff.getStep (c).pitch; };
    auto inRows = [&] (int p) { return p >= window.getStart() && p <= window.getEnd(); };
    // Both steps must sound at the same pitch, and that pitch must lie in the window's rows.
    auto tied = [&] (int a, int b) { return sounds (a) && sounds (b) && pitch (a) == pitch (b) && inRows (pitch (a)); };

    // Towards the side the walk goes on to: the border after c.
    const auto after = [d] (int c) { return (float) c + 0.25f + 0.5f * (float) d; };

    if (riff.isTieOn() && loops && tied (last, first))
    {
        // The wrap tie is drawn as two halves. One hangs left of the range start (start - 0.25)
        // and one right of its end (end + 0.75).
        result.push_back ({ (float) start - 0.25f, pitch (first) });
        result.push_back ({ (float) end + 0.75f, pitch (first) });
    }

    // A sustained last note runs on into a silent first step. This happens only in a looping
    // motion, with the mark on the far side of the last step.
    if (riff.isSustainOn() && loops && sounds (last) && ! sounds (first) && inRows (pitch (last)))
        result.push_back ({ after (last), pitch (last) });

    // Each adjacent pair is visited in walk order, end - start pairs in all. A tie implies the
    // next step sounds, so a step gets either a tie mark or a sustain mark, never both.
    for (int c = first; c != last; c += d)
    {
        if (riff.isTieOn() && tied (c, c + d))
            result.push_back ({ after (c), pitch (c) });
        else if (riff.isSustainOn() && sounds (c) && inRows (pitch (c)) && ! sounds (c + d))
            result.push_back ({ after (c), pitch (c) });
    }

    return result;
}

juce::Rectangle<float> SequencerView::Ties::markBounds (const Mark& m, const SequencerViewLayout& l)
{
    const float t = Percent::of (l.rowHeight, 20.0f);
    // With rh 10, topPitch 72 and pitch 70, the row is 2 and its centre 25. The thickness is 2, so
    // the mark spans y 24 to 26.
    return { m.x0 * l.stepWidth, l.rowHeight * ((float) l.topPitch + 0.5f - (float) m.pitch) - 0.5f * t, 0.5f * l.stepWidth, t };
}

juce::Rectangle<int> SequencerView::Ties::markArea (const Mark& m) const
{
    // Clipped, because marks at start - 0.25 reach left of the first column.
    return markBounds (m, view.getLayout()).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void SequencerView::Ties::motionChanged()
{
    // Posted at every ping-pong turn too: then only the marks that turn with it repaint.
    if (view.sequencer->getMotion() == drawnMotion)
        update();
    else
        repaintAll();
}

void SequencerView::Ties::repaintAll()
{
    // Recorded before the repaint, so the paint and later updates compare against this motion and
    // direction.
    drawnMotion = view.sequencer->getMotion();
    drawnDirection = walkDirection (*view.sequencer);
    repaint();
}

juce::RectangleList<int> SequencerView::Ties::update()
{
    juce::RectangleList<int> dirty;
    const int now = walkDirection (*view.sequencer);

    // Without a turn, nothing was redrawn and nothing is returned.
    if (now == drawnDirection)
        return dirty;

    // Stored even when no marks show, so drawnDirection keeps following the riff.
    const int before = std::exchange (drawnDirection, now);

    if (! view.marksShown())
        return dirty;

    const auto window = view.dice->getPitch();
    const auto was = marks (*view.sequencer, window, before);
    const auto is = marks (*view.sequencer, window, now);

    // Only marks present in one list repaint. Tie marks fall on the same border either way: pair
    // 2,3 forward and pair 3,2 backwards both give 2.75.
    auto addMissing = [&] (const std::vector<Mark>& from, const std::vector<Mark>& in) {
        for (const auto& m : from)
            if (std::find (in.begin(), in.end(), m) == in.end())
                dirty.add (markArea (m));
    };

    addMissing (was, is);
    addMissing (is, was);

    for (const auto& r : dirty)
        repaint (r);

    return dirty;
}

void SequencerView::Ties::paint (juce::Graphics& g)
{
    const auto& l = view.getLayout();
    g.setColour (Colours::gradientLeft);

    // The way last drawn: a turn repaints through update, which moves it.
    for (const auto& m : marks (*view.sequencer, view.dice->getPitch(), drawnDirection))
        g.fillRect (markBounds (m, l));
}

//==============================================================================
SequencerView::Position::Position (SequencerView& v)
    : view (v)
{
    setInterceptsMouseClicks (false, false);
    colour = colourFor (false, true, false);
}

SequencerView::Position::~Position() = default;

juce::Colour SequencerView::Position::colourFor (bool keyboardMode, bool editTarget, bool keyHeld)
{
    // The band is full strength outside keyboard mode; in keyboard mode it is full only while this
    // riff is the edit target and a key is held.
    const bool faint = keyboardMode && (! editTarget || ! keyHeld);
    return Colours::transportPlay.withAlpha ((juce::uint8) (faint ? 0x33 : 0x80));
}

juce::Rectangle<int> SequencerView::Position::columnArea (int step) const
{
    const float sw = view.getLayout().stepWidth;
    // Band coordinates: step 0 starts at x 0, the overlay's left edge.
    return juce::Rectangle<float> ((float) step * sw, 0.0f, sw, (float) getHeight())
        .getSmallestIntegerContainer()
        .getIntersection (getLocalBounds());
}

juce::RectangleList<int> SequencerView::Position::update()
{
    const auto& head = view.manager.playhead;
    int step = -1;

    // Only the atomics: the sample position is the audio thread's own. No band in a pre-roll.
    if (head.isPlaying.load (std::memory_order_relaxed) && ! head.beforeStart.load (std::memory_order_relaxed) && view.riffActive)
        step = view.sequencer->getUiStep();

    const auto& midi = *view.midiManager;
    const auto now = colourFor (midi.midiKeyboardMode.load (std::memory_order_relaxed),
                                view.sequencer->isEditTarget(),
                                midi.keyHeld.load (std::memory_order_relaxed));

    juce::RectangleList<int> dirty;

    // The same step and colour need no repaint.
    if (step == playingStep && now == colour)
        return dirty;

    // Both the old and the new columns are dirtied. A move from 4 to 5 repaints both, a stop from
    // 5 repaints only 5, and a colour change alone repaints the same column.
    if (playingStep >= 0)
        dirty.add (columnArea (playingStep));

    playingStep = step;
    colour = now;

    if (step >= 0)
        dirty.add (columnArea (step));

    for (auto& r : dirty)
        repaint (r);

    return dirty;
}

bool SequencerView::Position::hasSomethingToFollow() const
{
    return view.manager.playhead.isPlaying.load (std::memory_order_relaxed) && view.riffActive && isInSight (*this);
}

void SequencerView::Position::refresh()
{
    // Updating comes before the tick decision, so on a stop the band is cleared once more before
    // the tick ends.
    update();
    view.ties->update();

    if (! hasSomethingToFollow())
        stopTicking();
    else
        startTicking();
}

void SequencerView::Position::paint (juce::Graphics& g)
{
    // A step of -1 means no band.
    if (playingStep < 0)
        return;

    const float sw = view.getLayout().stepWidth;
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> ((float) playingStep * sw, 0.0f, sw, (float) getHeight()));
}

} // namespace zarvel
