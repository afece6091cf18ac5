#pragma once

#include "Manager.h"
#include "PianoRollPageLayout.h"
#include "RangeBar.h"
#include "SequencerView.h"
#include "SliderBox.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

namespace zarvel
{

/**
    One riff's page while the full page is still to come: the piano roll with its value bars, the
    loop range bar, the pitch window's scroll bar (which the editor's mouse wheel moves), the four
    edit-page buttons and the steps, loop and all-steps pitch boxes, placed where the full page puts
    them and wired to the model as it will wire them. Message thread only.
*/
class PianoRollPage : public juce::Component,
                      private Riff::Listener,
                      private Dice::Listener,
                      private RangeBar::Listener,
                      private SliderBox::Listener,
                      private juce::ScrollBar::Listener
{
public:
    PianoRollPage (Manager& manager, u8 riffIndex);
    ~PianoRollPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    const PianoRollPageLayout& getLayout() const noexcept { return layout; }

    const u8 riffIndex;
    Manager& manager;
    Riff* const sequencer;

    std::unique_ptr<SequencerView> sequencerView;
    std::shared_ptr<RangeBar> rangeBar;
    std::unique_ptr<juce::ScrollBar> pitchScrollBar;
    std::array<std::shared_ptr<juce::TextButton>, 4> modeButtons;
    std::shared_ptr<SliderBox> stepsBox, loopBox, pitchBox;

private:
    // Riff
    void modeChanged (u8 riff, Mode mode) override;
    void rangeChanged (const SequencerRange&) override;
    void stepsCountChanged (u8) override;
    void pitchChanged (u8 pitchForAllSteps) override;

    // Dice
    void pitchChanged (const juce::Range<int>& window) override;

    // Range bar
    void rangeMinAdjusted (u8 start) override;
    void rangeMaxAdjusted (u8 end) override;
    void rangeAdjusted (u8 start, u8 end) override;

    void sliderBoxChanged (SliderBox*) override;
    void scrollBarMoved (juce::ScrollBar*, double) override;

    void modeClicked (int mode);

    /** The riffs an edit goes to: all four in all mode, else this page's. */
    template <typename Edit>
    void forTargets (Edit edit);

    /** The pitch window upside down, so that high pitches are at the top. */
    void showPitchWindow (const juce::Range<int>& window);

    PianoRollPageLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollPage)
};

} // namespace zarvel
