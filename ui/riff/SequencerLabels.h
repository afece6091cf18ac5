#pragma once

#include "Riff.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvel
{
class SequencerView;

/**
    In density mode, every step's density under its column: white inside the loop range, grey
    outside it. Reads everything at paint time. Message thread only.
*/
class SequencerLabels : public juce::Component,
                        private Riff::Listener
{
public:
    SequencerLabels (Riff& sequencer, const SequencerView& view);
    ~SequencerLabels() override;

    void paint (juce::Graphics&) override;

private:
    void modeChanged (u8, Mode) override { repaint(); }
    void patternUpdated() override { repaint(); }
    void stepChanged (u8) override { repaint(); }
    void stepsCountChanged (u8) override { repaint(); }
    void rangeChanged (const SequencerRange&) override { repaint(); }

    Riff& sequencer;
    const SequencerView& view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerLabels)
};

} // namespace zarvel
