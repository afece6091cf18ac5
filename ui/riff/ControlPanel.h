#pragma once

#include "ShadowLayer.h"
#include "AllRiffAtonceButtonLAF.h"
#include "BevelButtonLAF.h"
#include "CircularBevel.h"
#include "ControlPanelLayout.h"
#include "EditPath.h"
#include "HeaderButtonLAF.h"
#include "InfinityButton.h"
#include "InfinityStepper.h"
#include "LockButtonLAF.h"
#include "Manager.h"
#include "ResetNotesButtonLAF.h"
#include "ReverseButtonLAF.h"
#include "RiffSelectorButton.h"
#include "ScaleComboLAF.h"
#include "SliderBox.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <memory>

namespace zarvel
{

/**
    The strip between the header and the riff pages: every control that acts on a whole riff.
    Riff selection and drag-copy, all mode, dice, reset locks, the lock modes, motion, reverse,
    lock dice, erase, active notes, infinity and its loop count, fit to scale and the scale menu.

    The commands act on the target riffs (all four in all mode, else the selected riff), each in
    one undo step, but for the lock modes, all mode and "Save new scale..", which make none. The
    panel listens to the manager and to every riff, dice and scale at all times, and each
    notification shows the selected riff as it is at delivery; its own writes to its widgets never
    notify back.

    Message thread only.
*/
class ControlPanel : public juce::Component,
                     public juce::DragAndDropContainer,
                     private juce::Button::Listener,
                     private juce::ComboBox::Listener,
                     private Manager::Listener,
                     private Riff::Listener,
                     private Dice::Listener,
                     private Scale::Listener,
                     private SliderBox::Listener
{
public:
    /** The scale menu: rebuilt from the user scales as it opens. */
    struct ScaleMenu : juce::ComboBox
    {
        explicit ScaleMenu (std::function<void()> beforeOpening)
            : opening (std::move (beforeOpening))
        {}

        void showPopup() override
        {
            if (opening != nullptr)
                opening();

            juce::ComboBox::showPopup();
        }

        std::function<void()> opening;
    };

    /** The scale menu's "Save new scale.." item. */
    static constexpr int saveNewScaleId = 2147483647;
    static constexpr int motionRadioGroup = 786;

    explicit ControlPanel (Manager& manager);
    ~ControlPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The drop shadow of one rounded rectangle over bounds. */
    void paintShadow (const juce::Rectangle<int>& bounds, juce::Graphics&);

    /** Called when "Save new scale.." is chosen; the editor sets it. */
    std::function<void()> onSaveNewScale;

    /** Called as the scale menu opens, once the scales file was looked at; the editor sets it. */
    std::function<void()> onScaleMenuOpening;

    /** Tells the user the scales file could not be written; the editor sets it. */
    std::function<void (const juce::String& title, const juce::String& message)> reportFailure;

    Manager& manager;

private:
    HeaderButtonLAF headerButtonLAF; // held for the round buttons, attached to nothing
    LockButtonLAF lockButtonLAF;

public:
    ScaleComboLAF scaleComboLAF;

private:
    ResetNotesButtonLAF resetNotesButtonLAF;
    ReverseButtonLAF reverseButtonLAF;
    AllRiffAtonceButtonLAF allRiffAtonceButtonLAF;
    BevelButtonLAF bevelButtonLAF; // held, attached to nothing

public:
    std::shared_ptr<juce::TextButton> resetLocksButton;
    std::shared_ptr<juce::TextButton> lockNotesButton, lockStepsButton;
    std::shared_ptr<juce::DrawableButton> fitToScaleButton;
    std::shared_ptr<juce::ComboBox> scaleCombo;
    std::shared_ptr<SliderBox> activeNotesBox;
    std::shared_ptr<juce::DrawableButton> diceButton;
    std::shared_ptr<juce::DrawableButton> lockDiceButton;
    std::shared_ptr<juce::DrawableButton> eraseButton;
    std::shared_ptr<juce::TextButton> reverseButton;
    std::shared_ptr<InfinityButton> infinityButton;
    std::shared_ptr<InfinityStepper> infinityStepper;
    std::array<std::shared_ptr<RiffSelectorButton>, 4> riffButtons;
    std::shared_ptr<juce::TextButton> allButton;
    std::array<std::shared_ptr<juce::DrawableButton>, 3> motionButtons;
    std::array<std::unique_ptr<CircularBevel>, 7> bevels;

    const ControlPanelLayout& getLayout() const noexcept { return layout; }

private:
    // Commands
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderBoxChanged (SliderBox*) override;
    void motionClicked (int index);
    void reverseClicked();
    void infinityTimesSet (u8 loops);

    /** The selected riff, or all four in all mode. */
    EditTargets targets() const;

    /** edit on the target riffs inside one undo step. */
    template <typename Edit>
    void inOneStep (Edit&& edit);

    // Model feedback
    void selectedRiffChanged (u8 riffIndex) override;
    void allModeChanged (bool on) override;
    void lockModeChanged (LockMode mode) override;
    void userScalesUpdated() override;
    void modeChanged (u8 riffIndex, Mode page) override;
    void motionChanged (Motion) override;
    void infinityChanged (bool) override;
    void infinityTimesChanged (u8) override;
    void stepsCountChanged (u8) override;
    void lockPitchChanged (bool) override;
    void lockDurationChanged (bool) override;
    void lockVolumeChanged (bool) override;
    void lockDensityChanged (bool) override;
    void activeNotesChanged (u8) override;
    void scaleTypeChanged (u8) override;

    void showLockDice();
    void showMotion();
    void showScale();
    void showActiveNotesRange();

    /** Registers a control with the MIDI-learn overlay for its command, visible. */
    void learnable (CommandId command, std::shared_ptr<juce::Component> control);

    juce::DropShadow shadow { juce::Colours::black.withAlpha ((juce::uint8) 0x66), 15, {} };
    ShadowLayer shadowLayer;
    ControlPanelLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};

} // namespace zarvel
