/*
 * Paints each step's density as text at the top of its column, only in density mode. The column
 * width comes from the view's layout. Each riff notification it hears triggers a repaint, and
 * paint reads everything fresh.
 */
#include "SequencerLabels.h"
#include "Colours.h"
#include "Fonts.h"
#include "Percent.h"
#include "SequencerView.h"

namespace zarvel
{

SequencerLabels::SequencerLabels (Riff& s, const SequencerView& v)
    : sequencer (s),
      view (v)
{
    setInterceptsMouseClicks (false, false);
    sequencer.addListener (this);
}

SequencerLabels::~SequencerLabels()
{
    sequencer.removeListener (this);
}

void SequencerLabels::paint (juce::Graphics& g)
{
    if (sequencer.getMode() != Mode::density)
        return;

    const float cw = view.getLayout().stepWidth;
    const float h = (float) getHeight();
    const auto range = sequencer.getRange();
    // The font height is kept at 0.1 or more, so a zero-height component still gets a usable font.
    g.setFont (Fonts::semibold (juce::jlimit (0.1f, 10000.0f, Percent::of (h, 6.0f)), 0.1f));

    float x = 0.0f;

    for (int i = 0; i < sequencer.getStepsCount(); ++i, x += cw)
    {
        // The loop range includes both ends: with 2 to 5, steps 2 and 5 are white and steps 1 and
        // 6 are grey.
        g.setColour (range.start <= i && i <= range.end ? Colours::whiteText : Colours::greyText);
        g.drawText (juce::String ((int) sequencer.getStep (i).density), juce::Rectangle<float> (x, 0.0f, cw, h),
                    juce::Justification::centredTop, true);
    }
}

} // namespace zarvel
