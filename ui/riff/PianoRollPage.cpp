/*
 * Builds one riff's page, links each control to the riff's model in both directions, and places
 * the controls with PianoRollPageLayout. User edits arrive through the range bar, box, scroll bar
 * and mode-button callbacks. Most are applied through forTargets, which edits every sequencer in
 * all mode and only this page's otherwise. The model's listener callbacks push the new values back
 * into the controls without notifying again. The constructor registers with the riff, its dice,
 * the range bar, scroll bar and boxes, and the destructor removes each registration. resized
 * stores the layout that paint reuses.
 */
#include "PianoRollPage.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Percent.h"

namespace zarvel
{

namespace
{
    // These names are in the order of the Mode values 0 to 3 and of modeButtons.
    const char* const modeNames[] = { "Pitch", "Duration", "Velocity", "Density" };
}

PianoRollPage::PianoRollPage (Manager& m, u8 index)
    : riffIndex (index),
      manager (m),
      sequencer (m.sequencers[index].get())
{
    setWantsKeyboardFocus (false);

    // Presses on the page's empty parts reach the window beneath.
    setInterceptsMouseClicks (false, true);

    sequencerView = std::make_unique<SequencerView> (manager, riffIndex);
    addAndMakeVisible (*sequencerView);

    rangeBar = std::make_shared<RangeBar> (manager, riffIndex);
    // setRange on the bar only clamps and repaints, so seeding it from the riff reports nothing
    // back.
    rangeBar->setRange (sequencer->getRange().start, sequencer->getRange().end);
    rangeBar->addListener (this);
    addAndMakeVisible (*rangeBar);

    pitchScrollBar = std::make_unique<juce::ScrollBar> (true);
    // The limits are set first, so the window shown next lies within 0 to 127.
    pitchScrollBar->setRangeLimits (0.0, 127.0, juce::dontSendNotification);
    showPitchWindow (sequencer->getDice().getPitch());
    pitchScrollBar->setAutoHide (false);
    pitchScrollBar->setWantsKeyboardFocus (false);
    pitchScrollBar->addListener (this);
    addAndMakeVisible (*pitchScrollBar);

    const int steps = sequencer->getStepsCount();
    const auto range = sequencer->getRange();

    stepsBox = std::make_shared<SliderBox> (manager, juce::Range<int> (1, 64), false, true, false, false, false);
    stepsBox->setComponentID ("Steps");
    stepsBox->value = steps;

    // The loop length can reach at most from the range's start to the last step: 16 steps with
    // start 4 allow 1 to 12.
    loopBox = std::make_shared<SliderBox> (manager, juce::Range<int> (1, juce::jmax (1, steps - range.start)), false, true, false, false, false);
    loopBox->setComponentID ("Loop");
    // The range's end is inclusive, so the length is end - start + 1.
    loopBox->value = (u8) (range.end - range.start + 1);

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        auto b = std::make_shared<juce::TextButton> (modeNames[i]);
        b->setClickingTogglesState (true);
        // A shared radio group keeps at most one mode button on.
        b->setRadioGroupId (17);
        b->setTriggeredOnMouseDown (true);
        b->setWantsKeyboardFocus (false);
        // i is captured by value, so each button reports its own index.
        b->onClick = [this, i] { modeClicked ((int) i); };
        addAndMakeVisible (*b);
        modeButtons[i] = b;
    }

    pitchBox = std::make_shared<SliderBox> (manager, juce::Range<int> (0, 127), true, false, false, false, false);
    pitchBox->value = sequencer->getPitchForAllSteps();

    for (auto* box : { stepsBox.get(), loopBox.get(), pitchBox.get() })
    {
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    // Syncing the buttons here passes modeChanged's index check, because riffIndex is this page's
    // own.
    modeChanged (riffIndex, sequencer->getMode());

    // Model listeners are added last, once every control they update exists.
    sequencer->addListener (this);
    sequencer->getDice().addListener (this);
}

PianoRollPage::~PianoRollPage()
{
    sequencer->removeListener (this);
    sequencer->getDice().removeListener (this);
    rangeBar->removeListener (this);
    pitchScrollBar->removeListener (this);

    for (auto* box : { stepsBox.get(), loopBox.get(), pitchBox.get() })
        box->removeListener (this);
}

//==============================================================================
void PianoRollPage::resized()
{
    // Kept so that paint can place its captions without recomputing.
    layout = PianoRollPageLayout::forSize (getWidth(), getHeight());

    sequencerView->setBounds (layout.view);
    rangeBar->setBounds (layout.rangeBar);
    pitchScrollBar->setBounds (layout.pitchScrollBar);
    stepsBox->setBounds (layout.stepsBox);
    loopBox->setBounds (layout.loopBox);
    pitchBox->setBounds (layout.pitchBox);

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setBounds (layout.modeButtons[i]);

    // The drag that spans a box's whole range, in shares of its height.
    stepsBox->dragPixelsPerRange = Percent::of ((float) layout.stepsBox.getHeight(), 600.0f);
    loopBox->dragPixelsPerRange = Percent::of ((float) layout.loopBox.getHeight(), 300.0f);
    // For example, a pitch box 30 pixels high needs a 480-pixel drag to cover 0 to 127.
    pitchBox->dragPixelsPerRange = Percent::of ((float) layout.pitchBox.getHeight(), 1600.0f);
}

void PianoRollPage::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();

    g.setColour (Colours::whiteText);
    g.setFont (Fonts::bold (Percent::of (h, 2.6f), 0.1f));
    g.drawFittedText ("Steps", layout.stepsCaption, juce::Justification::centred, 1);
    g.drawFittedText ("Loop", layout.loopCaption, juce::Justification::centred, 1);

    const char* const pages[] = { "PITCH", "DURATION", "VELOCITY", "DENSITY" };
    const auto caption = layout.rangeCaption;
    g.setColour (Colours::greyText);
    g.setFont (Fonts::bold (Percent::of (h, 2.2f), 0.1f));
    // jlimit keeps the index inside the four names. The line break gives the caption two lines,
    // which the last argument allows.
    g.drawFittedText (juce::String (pages[juce::jlimit (0, 3, (int) sequencer->getMode())]) + "\r\nRANGE", caption, juce::Justification::centred, 2);

    // The arrow is drawn one share of the height below the caption, in a strip one share high.
    if (const auto& arrow = Images::images().comboArrowActive; arrow != nullptr)
        arrow->drawWithin (g, juce::Rectangle<int> (caption.getX(), caption.getBottom() + Percent::truncated (getHeight(), 1.0f), caption.getWidth(), Percent::truncated (getHeight(), 1.0f)).toFloat(),
                           juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
template <typename Edit>
void PianoRollPage::forTargets (Edit edit)
{
    // allMode is read once per edit, so one edit never mixes the two cases.
    if (manager.allMode.load())
    {
        for (auto& riff : manager.sequencers)
            edit (*riff);
    }
    else
    {
        edit (*sequencer);
    }
}

void PianoRollPage::modeClicked (int mode)
{
    // Only a button that ends up on applies its mode; calls that leave it off are ignored.
    if (! modeButtons[(size_t) mode]->getToggleState())
        return;

    // The edit page is no part of the undo history.
    if (manager.allMode.load())
        for (auto& riff : manager.sequencers)
            riff->setMode ((Mode) mode);
    else
        manager.selected().setMode ((Mode) mode);
}

void PianoRollPage::rangeMinAdjusted (u8 start)
{
    forTargets ([start] (Riff& r) { r.setRangeStart (start); });
}

void PianoRollPage::rangeMaxAdjusted (u8 end)
{
    forTargets ([end] (Riff& r) { r.setRangeEnd (end); });
}

void PianoRollPage::rangeAdjusted (u8 start, u8 end)
{
    forTargets ([start, end] (Riff& r) { r.setRange ({ start, end }); });
}

void PianoRollPage::sliderBoxChanged (SliderBox* box)
{
    const auto v = (u8) box->value;
    // Steps and loop edits apply only while this page's riff is the selected one; the pitch box
    // applies in every case.
    const bool selected = manager.selectedRiff.load() == riffIndex;

    if (box == stepsBox.get() && selected)
    {
        forTargets ([v] (Riff& r) { r.setStepsCount (v); });
    }
    else if (box == loopBox.get() && selected)
    {
        const u8 start = sequencer->getRange().start;
        // The box gives a length, turned into an inclusive range from the current start: start 4
        // and length 8 give 4 to 11.
        const SequencerRange range { start, (u8) (start + v - 1) };
        forTargets ([range] (Riff& r) { r.setRange (range); });
    }
    else if (box == pitchBox.get())
    {
        forTargets ([v] (Riff& r) { r.setPitchForAllSteps (v, false); });
    }
}

void PianoRollPage::scrollBarMoved (juce::ScrollBar* bar, double)
{
    if (bar != pitchScrollBar.get())
        return;

    const auto shown = bar->getCurrentRange();
    const int s = (int) std::round (shown.getStart()), e = (int) std::round (shown.getEnd());
    // The bar runs upside down: shown 20 to 40 gives the window 87 to 107. An empty bar range
    // gives the empty window 127 - e.
    const juce::Range<int> window (127 - e, s < e ? 127 - s : 127 - e);

    // Moving the window is no part of the undo history.
    forTargets ([window] (Riff& r) { r.getDice().setPitch (window); });
}

void PianoRollPage::showPitchWindow (const juce::Range<int>& window)
{
    // The window 60 to 72 becomes 55 to 67 on the bar. jmax keeps the length from going negative.
    const double s = 127 - window.getEnd();
    // The model moved the window: telling the bar's listener would write it back (to every riff
    // in all mode).
    pitchScrollBar->setCurrentRange (juce::Range<double> (s, juce::jmax (s, (double) (127 - window.getStart()))), juce::dontSendNotification);
}

//==============================================================================
void PianoRollPage::modeChanged (u8 riff, Mode mode)
{
    // Each riff listener hears about its riff by index, so other riffs' modes are ignored.
    if (riff != riffIndex)
        return;

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState ((int) i == (int) mode, juce::dontSendNotification);

    // Of the painted parts, only the range caption depends on the mode.
    repaint (layout.rangeCaption);
}

void PianoRollPage::rangeChanged (const SequencerRange& range)
{
    rangeBar->setRange (range.start, range.end);
    loopBox->value = (u8) (range.end - range.start + 1);
    // This recomputes the limit with the constructor's formula, since the start may have moved.
    loopBox->range = { 1, juce::jmax (1, (int) sequencer->getStepsCount() - range.start) };
    loopBox->repaint();
}

void PianoRollPage::stepsCountChanged (u8 count)
{
    stepsBox->value = count;
    stepsBox->repaint();
    // A new steps count changes the longest loop the current start allows.
    loopBox->range = { 1, juce::jmax (1, (int) count - sequencer->getRange().start) };
}

void PianoRollPage::pitchChanged (u8 pitch)
{
    pitchBox->value = pitch;
    pitchBox->repaint();
}

void PianoRollPage::pitchChanged (const juce::Range<int>& window)
{
    // A window set in the model, even by this page's own scroll bar, is shown without notifying
    // the bar's listener.
    showPitchWindow (window);
}

} // namespace zarvel
