#pragma once

#include "ShadowLayer.h"
#include "ComboLAF.h"
#include "HeaderButtonLAF.h"
#include "LabelModeButtonLAF.h"
#include "EditPath.h"
#include "Manager.h"
#include "ModeButtonLAF.h"
#include "PitchScrollBarLAF.h"
#include "QuantizeComboLAF.h"
#include "RangeBar.h"
#include "RangeSlider.h"
#include "RootNotesStepper.h"
#include "RootNotesToggleLAF.h"
#include "SequencerLabels.h"
#include "SequencerPanelLayout.h"
#include "SequencerView.h"
#include "SliderBox.h"
#include "SliderLAF.h"
#include "StepperDividerMask.h"
#include "SwitchButton.h"
#include "SwitchButtonOctave.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

namespace zarvel
{

/**
    One riff's editing page: the piano roll with its value bars, the key buttons, the loop range
    bar, the randomiser's range slider and pitch window, note length, shuffle, steps, loop, the
    all-steps values, density steps, tie, sustain and root notes. Key and mode buttons edit the
    selected riff, every other control the page's riff; all mode sends an edit to all four riffs.
    Every control shows what the model notified last. Message thread only; it holds no lock.
*/
class SequencerPanel : public juce::Component,
                       private Manager::Listener,
                       private Riff::Listener,
                       private Scale::Listener,
                       private RangeBar::Listener,
                       private juce::ComboBox::Listener,
                       private juce::Slider::Listener,
                       private SliderBox::Listener,
                       private Dice::Listener,
                       private juce::ScrollBar::Listener
{
public:
    SequencerPanel (Manager& manager, u8 riffIndex);
    ~SequencerPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A hidden page's play band stops following the transport; shown again, it follows. */
    void visibilityChanged() override;

    const SequencerPanelLayout& getLayout() const noexcept { return layout; }

    /** The pitch window a scroll range shows (upside down: high pitches at the top). */
    static juce::Range<int> windowFromScroll (juce::Range<double> shown);

private:
    juce::DropShadow shadow { juce::Colours::black.withAlpha ((juce::uint8) 0x33), 15, {} };
    ShadowLayer shadowLayer;

public:
    const u8 riffIndex;
    Manager& manager;
    Riff* const sequencer;

private:
    HeaderButtonLAF headerButtonLAF;
    ModeButtonLAF modeButtonLAF;
    LabelModeButtonLAF labelModeButtonLAF;
    ComboLAF comboLAF;
    QuantizeComboLAF quantizeComboLAF;
    SliderLAF sliderLAF;
    PitchScrollBarLAF pitchScrollBarLAF;
    RootNotesToggleLAF rootNotesToggleLAF;

public:
    std::unique_ptr<SequencerView> sequencerView;
    std::array<std::shared_ptr<juce::TextButton>, 12> keyButtons;
    std::shared_ptr<RangeBar> rangeBar;
    std::array<std::shared_ptr<juce::TextButton>, 4> modeButtons;
    std::array<std::unique_ptr<juce::TextButton>, 4> labelModeButtons;
    std::unique_ptr<juce::Label> durationLabel, velocityLabel;
    std::shared_ptr<juce::ComboBox> quantizeCombo;
    std::unique_ptr<juce::Label> shuffleLabel;
    std::shared_ptr<juce::Slider> shuffleSlider, durationSlider, velocitySlider;
    std::shared_ptr<SliderBox> stepsBox, loopBox, densityStepsBox;
    std::shared_ptr<juce::DrawableButton> densityResetButton;
    std::unique_ptr<StepperDividerMask> stepperDividerMask;
    std::shared_ptr<SliderBox> pitchBox;
    std::shared_ptr<SwitchButton> tieSwitch, sustainSwitch;
    std::shared_ptr<SwitchButtonOctave> rootNotesSwitch;
    std::shared_ptr<RootNotesStepper> rootNotesStepper;
    std::shared_ptr<RangeSlider> rangeSlider;
    std::unique_ptr<juce::ScrollBar> pitchScrollBar;
    std::unique_ptr<SequencerLabels> sequencerLabels;

private:
    using Dice::Listener::durationChanged;
    using Dice::Listener::volumeChanged;

    // Riff
    void modeChanged (u8 riff, Mode mode) override;
    void rangeChanged (const SequencerRange&) override;
    void stepsCountChanged (u8) override;
    void quantizationChanged (NoteLength) override;
    void shuffleChanged (double) override;
    void tieChanged (bool) override;
    void sustainChanged (bool) override;
    void pitchChanged (u8 pitchForAllSteps) override;
    void durationChanged (u8) override;
    void volumeChanged (u8) override;

    // Scale
    void scaleKeyChanged (u8 key) override;

    // Dice
    void pitchChanged (const juce::Range<int>& window) override;
    void activeNotesChanged (u8) override;
    void rootNotesChanged (u8) override;
    void rootNotesOnChanged (bool) override;
    void densityStepsChanged (u8) override;

    // Range bar
    void rangeMinAdjusted (u8 start) override;
    void rangeMaxAdjusted (u8 end) override;
    void rangeAdjusted (u8 start, u8 end) override;

    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void sliderBoxChanged (SliderBox*) override;
    void scrollBarMoved (juce::ScrollBar*, double) override;

    void keyClicked (int key);
    void modeClicked (int mode);
    void labelModeClicked (int mode);

    /** The riffs the page's own edits go to: all four in all mode, else this page's. */
    EditTargets targets() const;

    void showPitchWindow (const juce::Range<int>& window);
    void showLoop();
    bool isValueSlider (juce::Slider*) const;

    void paintShadow (juce::Graphics&, juce::Rectangle<int> area, int);

    SequencerPanelLayout layout;

    // A drag of the shuffle, duration or velocity slider: one undo step.
    UndoGesture valueSliderGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencerPanel)
};

} // namespace zarvel
