/*
 * Builds and runs one riff's editing page. The constructor creates each control, seeds it from the
 * riff, its randomiser and its scale, and registers most controls for MIDI learn. Only then does
 * it subscribe to the manager, riff, dice and scale. User gestures leave through control listeners
 * and click lambdas as EditPath edits on the target riffs. The model's notifications come back
 * through the *Changed overrides, which set controls with dontSendNotification so nothing is
 * written back. resized computes one SequencerPanelLayout that both placement and paint read, and
 * the destructor unsubscribes before it detaches and resets every control.
 */
#include "SequencerPanel.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "Look.h"
#include "MidiMappingPanel.h"
#include "Percent.h"

namespace zarvel
{

namespace
{
    // Indexed by mode button position. modeClicked casts that index to Mode and modeChanged
    // compares it with (int) mode, so the order must follow the Mode values.
    const char* const modeNames[] = { "Pitch", "Duration", "Velocity", "Density" };
    // Same order as modeNames. paint clamps the mode to 0..3 before indexing.
    const char* const pageCaptions[] = { "PITCH", "DURATION", "VELOCITY", "DENSITY" };

    // Separate radio group ids keep one lit button within each set. A shared id would let a key
    // click turn off a mode button.
    constexpr int keyGroup = 18, modeGroup = 17, labelModeGroup = 27;

    // Hands the control, as a shared pointer, to MidiMappingPanel under the given command.
    void learnable (CommandId command, std::shared_ptr<juce::Component> control)
    {
        MidiMappingPanel::addMappingBox (command, std::move (control), true);
    }

    /** A range applied to a riff with fewer steps stays inside that riff's steps. */
    SequencerRange fitted (SequencerRange range, const Riff& riff)
    {
        // Last valid step index, held at 0 for a riff with no steps. Example: 8 steps gives last
        // 7, so range {3, 12} becomes {3, 7} and range {10, 12} becomes {7, 7}.
        const int last = juce::jmax (0, (int) riff.getStepsCount() - 1);
        const int end = juce::jmin ((int) range.end, last);
        // The start is clamped to the already clamped end, so start never passes end.
        return { (u8) juce::jmin ((int) range.start, end), (u8) end };
    }

    // The int cast drops the fraction: 12.9 shows "12" and 99.99 shows "99".
    juce::String truncatedText (double v) { return juce::String ((int) v); }
} // namespace

SequencerPanel::SequencerPanel (Manager& m, u8 index)
    : riffIndex (index),
      manager (m),
      sequencer (m.sequencers[index].get())
{
    setWantsKeyboardFocus (false);

    // Presses on the page's empty parts reach the window beneath.
    setInterceptsMouseClicks (false, true);

    // The dice seeds the pitch window, density steps and root notes below, and is subscribed to at
    // the end.
    auto& dice = sequencer->getDice();

    sequencerView = std::make_unique<SequencerView> (manager, riffIndex);
    addAndMakeVisible (*sequencerView);

    for (size_t i = 0; i < keyButtons.size(); ++i)
    {
        auto b = std::make_shared<juce::TextButton>();
        b->setLookAndFeel (&headerButtonLAF);
        // Names start at note 60 with sharps and no octave number: i = 0 gives "C", i = 1 gives
        // "C#", up to "B" for i = 11.
        b->setButtonText (juce::MidiMessage::getMidiNoteName (60 + (int) i, true, false, 3));
        b->setClickingTogglesState (true);
        b->setRadioGroupId (keyGroup);
        b->setTriggeredOnMouseDown (true);
        b->setWantsKeyboardFocus (false);
        // Captures this, so the destructor clears onClick before releasing the button.
        b->onClick = [this, i] { keyClicked ((int) i); };
        addAndMakeVisible (*b);
        keyButtons[i] = b;
        learnable (commandAt (CommandId::keyC, (int) i), b);
    }

    rangeBar = std::make_shared<RangeBar> (manager, riffIndex);
    // Seeded before addListener, so this page hears nothing from the seeding.
    rangeBar->setRange (sequencer->getRange().start, sequencer->getRange().end);
    rangeBar->addListener (this);
    addAndMakeVisible (*rangeBar);
    // Both range commands map onto the same bar.
    learnable (CommandId::rangeStart, rangeBar);
    learnable (CommandId::rangeEnd, rangeBar);

    rangeSlider = std::make_shared<RangeSlider> (manager, riffIndex);
    addAndMakeVisible (*rangeSlider);
    learnable (CommandId::diceRangeStart, rangeSlider);
    learnable (CommandId::diceRangeEnd, rangeSlider);

    pitchScrollBar = std::make_unique<juce::ScrollBar> (true);
    // The bar spans the MIDI pitch range upside down; windowFromScroll and showPitchWindow convert
    // between bar and window.
    pitchScrollBar->setRangeLimits (0.0, 127.0, juce::dontSendNotification);
    showPitchWindow (dice.getPitch());
    pitchScrollBar->setAutoHide (false);
    pitchScrollBar->setWantsKeyboardFocus (false);
    pitchScrollBar->addListener (this);
    pitchScrollBar->setLookAndFeel (&pitchScrollBarLAF);
    addAndMakeVisible (*pitchScrollBar);

    quantizeCombo = std::make_shared<juce::ComboBox>();
    quantizeCombo->setLookAndFeel (&quantizeComboLAF);
    quantizeCombo->addItemList (Look::quantizationStrings, 1);
    // ComboBox ids start at 1 (addItemList above starts there), so NoteLength value q is id q + 1
    // and value 0 is id 1.
    quantizeCombo->setSelectedId ((int) sequencer->getQuantization() + 1, juce::dontSendNotification);
    quantizeCombo->setWantsKeyboardFocus (false);
    quantizeCombo->addListener (this);
    addAndMakeVisible (*quantizeCombo);
    learnable (CommandId::quantization, quantizeCombo);

    // An interval of 0 gives a continuous slider (shuffle); the value is set silently, before the
    // listener is added.
    auto makeSlider = [this] (double low, double high, double interval, double value) {
        auto s = std::make_shared<juce::Slider> (juce::Slider::LinearBar, juce::Slider::NoTextBox);
        s->setRange (low, high, interval);
        s->setLookAndFeel (&sliderLAF);
        s->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        s->setValue (value, juce::dontSendNotification);
        s->setWantsKeyboardFocus (false);
        s->addListener (this);
        return s;
    };

    // The label ignores the mouse so presses reach the slider beneath it.
    auto makeLabel = [] (const juce::Slider& s) {
        auto l = std::make_unique<juce::Label>();
        l->setText (truncatedText (s.getValue()), juce::dontSendNotification);
        l->setInterceptsMouseClicks (false, false);
        return l;
    };

    // Shuffle is continuous over 0..100; its label shows the truncated value.
    shuffleSlider = makeSlider (0.0, 100.0, 0.0, sequencer->getShuffle());
    addAndMakeVisible (*shuffleSlider);
    learnable (CommandId::shuffle, shuffleSlider);

    shuffleLabel = makeLabel (*shuffleSlider);
    addAndMakeVisible (*shuffleLabel);

    const int steps = sequencer->getStepsCount();
    const auto range = sequencer->getRange();

    stepsBox = std::make_shared<SliderBox> (manager, juce::Range<int> (1, 64), false, true, false, false, false);
    stepsBox->setComponentID ("Steps");
    stepsBox->show (steps);
    stepsBox->addListener (this);
    addAndMakeVisible (*stepsBox);
    learnable (CommandId::steps, stepsBox);

    // The loop can reach at most from the range start to the last step, and at least 1. Example:
    // 16 steps and range {4, 7} give maximum 12 and shown value 4.
    loopBox = std::make_shared<SliderBox> (manager, juce::Range<int> (1, juce::jmax (1, steps - range.start)), false, true, false, false, false);
    loopBox->setComponentID ("Loop");
    loopBox->show (range.end - range.start + 1);
    loopBox->addListener (this);
    addAndMakeVisible (*loopBox);
    learnable (CommandId::loop, loopBox);

    // Density steps run from 0 to the riff's step count.
    densityStepsBox = std::make_shared<SliderBox> (manager, juce::Range<int> (0, steps), false, true, false, true, false);
    densityStepsBox->limitShown (steps);
    densityStepsBox->show (dice.getDensitySteps());
    densityStepsBox->addListener (this);
    addAndMakeVisible (*densityStepsBox);
    learnable (CommandId::densitySteps, densityStepsBox);

    const auto& images = Images::images();
    densityResetButton = std::make_shared<juce::DrawableButton> ("densityStepperResetButton", juce::DrawableButton::ImageFitted);
    densityResetButton->setImages (images.resetNormal.get(), nullptr, images.resetDown.get());
    densityResetButton->setWantsKeyboardFocus (false);
    // applyInOneStep groups the reset of all target riffs' density steps into one undo step.
    densityResetButton->onClick = [this] { EditPath::applyInOneStep (manager, targets(), [] (Riff& r) { r.resetAllDensitySteps(); }); };
    addAndMakeVisible (*densityResetButton);
    learnable (CommandId::densityReset, densityResetButton);

    stepperDividerMask = std::make_unique<StepperDividerMask>();
    addAndMakeVisible (*stepperDividerMask);

    // Each mode gets two radio buttons in separate groups: the mode button, and a label button
    // that forwards its clicks to it.
    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        auto b = std::make_shared<juce::TextButton> (juce::String(), juce::String());
        b->setLookAndFeel (&modeButtonLAF);
        b->setButtonText (modeNames[i]);
        b->setClickingTogglesState (true);
        b->setRadioGroupId (modeGroup);
        b->setTriggeredOnMouseDown (true);
        b->setWantsKeyboardFocus (false);
        b->onClick = [this, i] { modeClicked ((int) i); };
        addAndMakeVisible (*b);
        modeButtons[i] = b;
        learnable (commandAt (CommandId::modePitch, (int) i), b);

        auto label = std::make_unique<juce::TextButton>();
        label->setButtonText (modeNames[i]);
        label->setClickingTogglesState (true);
        label->setLookAndFeel (&labelModeButtonLAF);
        label->setRadioGroupId (labelModeGroup);
        label->setTriggeredOnMouseDown (true);
        label->setWantsKeyboardFocus (false);
        label->onClick = [this, i] { labelModeClicked ((int) i); };
        // b is still off here; modeChanged at the end of the constructor lights the right pair.
        label->setToggleState (b->getToggleState(), juce::dontSendNotification);
        addAndMakeVisible (*label);
        labelModeButtons[i] = std::move (label);
    }

    // Pitch for all steps covers the full MIDI range 0..127.
    pitchBox = std::make_shared<SliderBox> (manager, juce::Range<int> (0, 127), true, false, false, false, false);
    pitchBox->show (sequencer->getPitchForAllSteps());
    pitchBox->addListener (this);
    addAndMakeVisible (*pitchBox);
    learnable (CommandId::pitch, pitchBox);

    // Duration runs 1..100 and velocity 0..100, in whole steps, so the u8 casts in
    // sliderValueChanged always fit.
    durationSlider = makeSlider (1.0, 100.0, 1.0, sequencer->getDurationForAllSteps());
    addAndMakeVisible (*durationSlider);
    learnable (CommandId::duration, durationSlider);

    durationLabel = makeLabel (*durationSlider);
    durationLabel->setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (*durationLabel);

    velocitySlider = makeSlider (0.0, 100.0, 1.0, sequencer->getVolumeForAllSteps());
    addAndMakeVisible (*velocitySlider);
    learnable (CommandId::velocity, velocitySlider);

    velocityLabel = makeLabel (*velocitySlider);
    velocityLabel->setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (*velocityLabel);

    // onClick captures s by reference, which holds because s is a member control whose onClick the
    // destructor clears before release. The state is read once, so every target riff gets the same
    // value.
    auto addSwitch = [this] (juce::Button& s, bool on, std::function<void (Riff&, bool)> edit) {
        s.setToggleState (on, juce::dontSendNotification);
        s.setWantsKeyboardFocus (false);
        s.onClick = [this, &s, edit] {
            const bool state = s.getToggleState();
            EditPath::applyInOneStep (manager, targets(), [&] (Riff& r) { edit (r, state); });
        };
        addAndMakeVisible (s);
    };

    tieSwitch = std::make_shared<SwitchButton>();
    // Tie and sustain are riff settings, while the root-notes switch below writes to each riff's
    // dice.
    addSwitch (*tieSwitch, sequencer->isTieOn(), [] (Riff& r, bool on) { r.setTie (on); });
    learnable (CommandId::tieNotes, tieSwitch);

    sustainSwitch = std::make_shared<SwitchButton>();
    addSwitch (*sustainSwitch, sequencer->isSustainOn(), [] (Riff& r, bool on) { r.setSustain (on); });
    learnable (CommandId::sustainNotes, sustainSwitch);

    rootNotesSwitch = std::make_shared<SwitchButtonOctave>();
    rootNotesSwitch->setLookAndFeel (&rootNotesToggleLAF);
    addSwitch (*rootNotesSwitch, dice.isRootNotesOn(), [] (Riff& r, bool on) { r.getDice().setRootNotesOn (on); });
    learnable (CommandId::rootNotesActive, rootNotesSwitch);

    // Never more root notes than the randomiser places notes.
    rootNotesStepper = std::make_shared<RootNotesStepper> (manager, juce::Range<u8> (0, dice.getActiveNotes()));
    rootNotesStepper->setComponentID ("Root Notes");
    rootNotesStepper->value = dice.getRootNotes();
    rootNotesStepper->onChange = [this] (u8 n) {
        // Each riff clamps n to its own active note count: n = 5 gives a riff with 3 active notes
        // 3 root notes. This uses apply, not applyInOneStep.
        EditPath::apply (manager, targets(), [n] (Riff& r) { r.getDice().setRootNotes ((u8) juce::jmin ((int) n, (int) r.getDice().getActiveNotes())); });
    };
    addAndMakeVisible (*rootNotesStepper);
    learnable (CommandId::rootNotesCount, rootNotesStepper);

    // Made after the view, which it reads.
    sequencerLabels = std::make_unique<SequencerLabels> (*sequencer, *sequencerView);
    addAndMakeVisible (*sequencerLabels);

    // Called directly, before subscribing, to light the initial mode and key buttons.
    modeChanged (riffIndex, sequencer->getMode());
    scaleKeyChanged (sequencer->getScale().getKey());

    // Subscribed last, once every control exists, since the handlers touch every control.
    manager.addListener (this);
    sequencer->addListener (this);
    dice.addListener (this);
    sequencer->getScale().addListener (this);
}

SequencerPanel::~SequencerPanel()
{
    // Unsubscribing first keeps model notifications from reaching controls that are being reset
    // below.
    manager.removeListener (this);
    sequencer->removeListener (this);
    sequencer->getDice().removeListener (this);
    sequencer->getScale().removeListener (this);
    rangeBar->removeListener (this);

    // Controls the learn overlay also holds outlive the page: leave them without looks or
    // listeners that point into it.
    auto release = [this] (auto& control) {
        if (control == nullptr)
            return;

        // Detached from the page before the pointer is reset, so the page holds no dangling child.
        removeChildComponent (control.get());
        control->setLookAndFeel (nullptr);
        control.reset();
    };

    // Listeners and click lambdas point into this page. They are cleared before release because a
    // control may outlive the reset.
    pitchScrollBar->removeListener (this);
    quantizeCombo->removeListener (this);

    // All three share one type, so the braced list deduces its element type.
    for (auto* s : { shuffleSlider.get(), durationSlider.get(), velocitySlider.get() })
        s->removeListener (this);

    for (auto* b : { stepsBox.get(), loopBox.get(), pitchBox.get(), densityStepsBox.get() })
        b->removeListener (this);

    // The explicit list type is needed because the four buttons have different types and a braced
    // list could not deduce one.
    for (auto* b : std::initializer_list<juce::Button*> { densityResetButton.get(), tieSwitch.get(), sustainSwitch.get(), rootNotesSwitch.get() })
        b->onClick = nullptr;

    for (auto& b : keyButtons)
        b->onClick = nullptr;

    for (auto& b : modeButtons)
        b->onClick = nullptr;

    rootNotesStepper->onChange = nullptr;

    release (rangeBar);
    release (sequencerLabels);
    release (sequencerView);
    release (rangeSlider);
    release (pitchScrollBar);
    release (quantizeCombo);
    release (shuffleSlider);
    release (shuffleLabel);
    release (durationSlider);
    release (velocitySlider);

    // Key and mode buttons go the same way as the single controls.
    for (auto& b : keyButtons)
        release (b);

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        release (modeButtons[i]);
        release (labelModeButtons[i]);
    }

    release (stepsBox);
    release (loopBox);
    release (pitchBox);
    release (densityStepsBox);
    release (stepperDividerMask);
    release (tieSwitch);
    release (sustainSwitch);
    release (rootNotesSwitch);
    release (rootNotesStepper);
    release (densityResetButton);
    release (velocityLabel);
    release (durationLabel);
}

//==============================================================================
void SequencerPanel::visibilityChanged()
{
    // The view is reset in the destructor; this skips the refresh when the view is gone.
    if (sequencerView != nullptr)
        sequencerView->position->refresh();
}

void SequencerPanel::resized()
{
    // Passing true jumps any running animation to its end, so it cannot later move a control to
    // bounds from the old size.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);

    // Computed once per size; paint reads the same layout, so captions and controls stay aligned.
    layout = SequencerPanelLayout::forSize (getWidth(), getHeight(), getY());
    // Drops the cached mode-button shadow so paint blurs it again at the new size.
    shadowLayer.clear();
    shadow.offset = { Percent::truncated (getWidth(), 0.2f), Percent::truncated (getHeight(), 1.0f) };
    const auto& l = layout;

    // Every child takes its bounds straight from the layout; nothing is placed relative to another
    // control.
    sequencerView->setBounds (l.view);

    for (size_t i = 0; i < keyButtons.size(); ++i)
        keyButtons[i]->setBounds (l.keyButtons[i]);

    rangeBar->setBounds (l.rangeBar);
    rangeSlider->setBounds (l.rangeSlider);
    pitchScrollBar->setBounds (l.pitchScrollBar);
    sequencerLabels->setBounds (l.labels);
    quantizeCombo->setBounds (l.quantizeCombo);
    shuffleSlider->setBounds (l.shuffleSlider);
    shuffleLabel->setBounds (l.shuffleLabel);
    stepsBox->setBounds (l.stepsBox);
    loopBox->setBounds (l.loopBox);
    rootNotesStepper->setBounds (l.rootNotesStepper);
    rootNotesSwitch->setBounds (l.rootNotesSwitch);
    tieSwitch->setBounds (l.tieSwitch);
    sustainSwitch->setBounds (l.sustainSwitch);

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        modeButtons[i]->setBounds (l.modeButtons[i]);
        labelModeButtons[i]->setBounds (l.labelModeButtons[i]);
    }

    pitchBox->setBounds (l.pitchBox);
    durationSlider->setBounds (l.durationSlider);
    durationLabel->setBounds (l.durationLabel);
    velocitySlider->setBounds (l.velocitySlider);
    velocityLabel->setBounds (l.velocityLabel);
    densityStepsBox->setBounds (l.densityStepsBox);
    densityResetButton->setBounds (l.densityResetButton);
    stepperDividerMask->setBounds (l.dividerMask);

    // The drag that spans a box's whole range, in shares of its height.
    stepsBox->dragPixelsPerRange = Percent::of ((float) l.stepsBox.getHeight(), 600.0f);
    loopBox->dragPixelsPerRange = Percent::of ((float) l.loopBox.getHeight(), 300.0f);
    // Pitch gets the longest drag because it spans 128 values, against at most 64 for steps and
    // loop.
    pitchBox->dragPixelsPerRange = Percent::of ((float) l.pitchBox.getHeight(), 1600.0f);
    // The root-notes stepper scales with the page width instead of its own height.
    rootNotesStepper->pixelsPerFullRange = Percent::of ((float) getWidth(), 30.0f);

    // One font is shared by the three value labels, rebuilt on each resize from the page height.
    const auto font = Fonts::bold (Percent::of ((float) getHeight(), 3.5f), 0.1f);

    for (auto* label : { shuffleLabel.get(), durationLabel.get(), velocityLabel.get() })
        label->setFont (font);

    shuffleLabel->setJustificationType (juce::Justification::centredRight);
    // The reset icon's inset scales with the page height.
    densityResetButton->setEdgeIndent (Percent::truncated (getHeight(), 1.4f));
}

void SequencerPanel::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();
    const auto& l = layout;

    g.setColour (Colours::whiteText);
    g.setFont (Fonts::bold (Percent::of (h, 2.6f), 0.1f));
    g.drawFittedText ("Shuffle", l.shuffleCaption, juce::Justification::centredLeft, 1);
    g.drawFittedText ("Steps", l.stepsCaption, juce::Justification::centred, 1);
    g.drawFittedText ("Loop", l.loopCaption, juce::Justification::centred, 1);
    g.drawFittedText ("Tie Notes", l.tieCaption, juce::Justification::centred, 1);
    g.drawFittedText ("Sustain Notes", l.sustainCaption, juce::Justification::centred, 1);

    g.setColour (Colours::greyText);
    g.setFont (Fonts::bold (Percent::of (h, 2.2f), 0.1f));
    // The mode clamped to 0..3 picks the caption, and "\r\n" puts RANGE on a second line, which
    // the 2-line limit allows.
    g.drawFittedText (juce::String (pageCaptions[juce::jlimit (0, 3, (int) sequencer->getMode())]) + "\r\nRANGE", l.rangeCaption,
                      juce::Justification::centred, 2);

    // The arrow is drawn only when its image is loaded.
    if (const auto& arrow = Images::images().comboArrowActive; arrow != nullptr)
        arrow->drawWithin (g, l.rangeCaptionArrow.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    const float corner = Percent::of (h, 1.0f);
    g.setColour (Colours::editorBackground);
    g.fillRoundedRectangle (l.rootNotesBackdrop.toFloat(), corner);

    g.setColour (Colours::whiteText);
    g.setFont (Fonts::bold (Percent::of (h, 2.6f), 0.1f));
    g.drawFittedText ("Root Note", l.rootNotesCaption, juce::Justification::centred, 1);

    // The mode buttons' shadows depend on the size only: blurred once, then copied.
    juce::Rectangle<int> shadowArea;

    // Union of the blurred areas around all four mode buttons. The union of an empty rectangle
    // with another gives the other, so starting empty works.
    for (auto& area : l.modeButtons)
        shadowArea = shadowArea.getUnion (ShadowLayer::areaAround (area, shadow.radius, shadow.offset));

    // The lambda runs only when the layer must redraw its cache, which resized forces by clearing
    // it.
    shadowLayer.draw (g, shadowArea, [this] (juce::Graphics& layer) {
        for (auto& area : layout.modeButtons)
            paintShadow (layer, area, 0);
    });

    // Drawn after the shadows, so the reset backdrop sits over them at partial opacity.
    g.setColour (Colours::editorBackground.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (l.resetBackdrop.toFloat(), corner);
}

void SequencerPanel::paintShadow (juce::Graphics& g, juce::Rectangle<int> area, int)
{
    juce::Path path;
    // The corner radius is a quarter of the button height, so the shadow follows each button's
    // rounded shape.
    const float corner = Percent::of ((float) area.getHeight(), 25.0f);
    path.addRoundedRectangle (area.toFloat(), corner);

    ShadowLayer::drawForPath (shadow, g, path);
}

//==============================================================================
EditTargets SequencerPanel::targets() const
{
    // Every control except the key and mode buttons sends its edits here.
    return EditTargets::ofRiff (manager, riffIndex);
}

void SequencerPanel::keyClicked (int key)
{
    // A radio click also turns the previous key off, which can fire its click too; only the button
    // left on applies a key.
    if (! keyButtons[(size_t) key]->getToggleState())
        return;

    // Key and edit page go to the selected riff.
    EditPath::applyInOneStep (manager, EditTargets::ofSelection (manager), [key] (Riff& r) { r.setKey ((u8) key); });
}

void SequencerPanel::modeClicked (int mode)
{
    // Same guard as the keys: only the mode button that ends up on applies its mode.
    if (! modeButtons[(size_t) mode]->getToggleState())
        return;

    // The edit page is no part of the undo history.
    EditPath::apply (manager, EditTargets::ofSelection (manager), [mode] (Riff& r) { r.setMode ((Mode) mode); });
}

void SequencerPanel::labelModeClicked (int mode)
{
    // Forwarding through the mode button runs its toggle, radio group and modeClicked; modeChanged
    // then lights the label button.
    modeButtons[(size_t) mode]->triggerClick();
}

void SequencerPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != quantizeCombo.get())
        return;

    // Id back to NoteLength: id 1 gives value 0.
    const auto q = (NoteLength) (quantizeCombo->getSelectedId() - 1);
    const auto t = targets();

    // This page's combo already shows it; in all mode every page follows its riff.
    EditPath::inOneStep (manager, [&] {
        EditPath::apply (manager, t, [&] (Riff& r) { r.setQuantization (q, t.isAll()); });
        sequencerView->repaint();
    });
}

bool SequencerPanel::isValueSlider (juce::Slider* s) const
{
    return s == shuffleSlider.get() || s == durationSlider.get() || s == velocitySlider.get();
}

void SequencerPanel::sliderValueChanged (juce::Slider* s)
{
    const auto t = targets();

    if (s == shuffleSlider.get())
    {
        const double v = s->getValue();
        // The all-mode flag is read once and passed to every riff.
        EditPath::apply (manager, t, [v, all = t.isAll()] (Riff& r) { r.setShuffle (v, all); });
        shuffleLabel->setText (truncatedText (v), juce::dontSendNotification);
    }
    else if (s == durationSlider.get())
    {
        // Truncated through int to u8; the slider's 1..100 range fits.
        const auto d = (u8) (int) s->getValue();

        // In all mode the other riffs notify, so their pages do not keep a stale value.
        EditPath::apply (manager, t, [d, this] (Riff& r) { r.setDurationForAllSteps (d, &r != sequencer); });
        // The label reads the slider again instead of using d.
        durationLabel->setText (truncatedText (s->getValue()), juce::dontSendNotification);
    }
    else if (s == velocitySlider.get())
    {
        const auto v = (u8) (int) s->getValue();
        // Velocity follows duration's rule: this page's riff is told not to notify, the others are
        // told to notify.
        EditPath::apply (manager, t, [v, this] (Riff& r) { r.setVolumeForAllSteps (v, &r != sequencer); });
        velocityLabel->setText (truncatedText (s->getValue()), juce::dontSendNotification);
    }
}

void SequencerPanel::sliderDragStarted (juce::Slider* s)
{
    // Opening on drag start and closing on drag end groups every value change of one drag into one
    // undo step.
    if (isValueSlider (s))
        valueSliderGesture.open (manager.undoManager);
}

void SequencerPanel::sliderDragEnded (juce::Slider* s)
{
    if (isValueSlider (s))
        valueSliderGesture.close();
}

void SequencerPanel::sliderBoxChanged (SliderBox* box)
{
    // Inside the box's undo step.
    const auto v = (u8) box->value;
    // Steps and loop edits apply only while this page's riff is the selected one; pitch and
    // density edits always apply.
    const bool selected = manager.selectedRiff.load() == riffIndex;

    if (box == stepsBox.get() && selected)
    {
        EditPath::apply (manager, targets(), [v] (Riff& r) { r.setStepsCount (v); });
    }
    else if (box == loopBox.get() && selected)
    {
        const int start = sequencer->getRange().start;
        // The end is start + length - 1, capped at 255 to fit u8: start 4 and length 4 give {4,
        // 7}. fitted then clamps it to each riff's steps.
        const SequencerRange range { (u8) start, (u8) juce::jmin (start + (int) v - 1, 255) };
        EditPath::apply (manager, targets(), [range] (Riff& r) { r.setRange (fitted (range, r)); });
    }
    else if (box == pitchBox.get())
    {
        EditPath::apply (manager, targets(), [v, this] (Riff& r) { r.setPitchForAllSteps (v, &r != sequencer); });
    }
    else if (box == densityStepsBox.get())
    {
        EditPath::apply (manager, targets(), [v] (Riff& r) { r.getDice().setDensitySteps (v); });
    }
}

void SequencerPanel::rangeMinAdjusted (u8 start)
{
    // Each target riff clamps the start to its own last step: start 10 on an 8-step riff gives 7.
    EditPath::apply (manager, targets(), [start] (Riff& r) { r.setRangeStart ((u8) juce::jmin ((int) start, juce::jmax (0, r.getStepsCount() - 1))); });
}

void SequencerPanel::rangeMaxAdjusted (u8 end)
{
    EditPath::apply (manager, targets(), [end] (Riff& r) { r.setRangeEnd ((u8) juce::jmin ((int) end, juce::jmax (0, r.getStepsCount() - 1))); });
}

void SequencerPanel::rangeAdjusted (u8 start, u8 end)
{
    // Each target riff fits the pair to its own step count, as in sliderBoxChanged.
    EditPath::apply (manager, targets(), [start, end] (Riff& r) { r.setRange (fitted ({ start, end }, r)); });
}

juce::Range<int> SequencerPanel::windowFromScroll (juce::Range<double> shown)
{
    // Halves go away from zero here.
    const int s = (int) std::round (shown.getStart()), e = (int) std::round (shown.getEnd());
    // Scroll positions are turned upside down. Example: shown {10.4, 20.6} rounds to 10 and 21,
    // giving window {106, 117}. When both round equal, the window is empty at 127 - e.
    return { 127 - e, s < e ? 127 - s : 127 - e };
}

void SequencerPanel::scrollBarMoved (juce::ScrollBar* bar, double)
{
    if (bar != pitchScrollBar.get())
        return;

    // Moving the window is no part of the undo history.
    const auto window = windowFromScroll (bar->getCurrentRange());
    // Each target riff's dice gets the same window.
    EditPath::apply (manager, targets(), [window] (Riff& r) { r.getDice().setPitch (window); });
}

void SequencerPanel::showPitchWindow (const juce::Range<int>& window)
{
    // Inverse of windowFromScroll: window {106, 117} gives scroll {10, 21}; jmax keeps a reversed
    // window from giving a negative length.
    const double s = 127 - window.getEnd();
    // The model moved the window: telling the bar's listener would write it back, and in all mode
    // into the other riffs, which the user never touched.
    pitchScrollBar->setCurrentRange (juce::Range<double> (s, juce::jmax (s, (double) (127 - window.getStart()))), juce::dontSendNotification);
}

//==============================================================================
void SequencerPanel::modeChanged (u8 riff, Mode mode)
{
    // Notifications for other riffs are ignored.
    if (riff != riffIndex)
        return;

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        // Mode button and label button are lit together, silently, so modeClicked does not run
        // again.
        modeButtons[i]->setToggleState ((int) i == (int) mode, juce::dontSendNotification);
        labelModeButtons[i]->setToggleState ((int) i == (int) mode, juce::dontSendNotification);
    }

    // paint draws the range caption from the mode, so it must redraw.
    repaint();
}

void SequencerPanel::showLoop()
{
    const auto range = sequencer->getRange();
    // The loop maximum is recomputed first, because the step count or the start may have changed.
    // Example: 16 steps and start 4 give maximum 12.
    loopBox->range = { 1, juce::jmax (1, (int) sequencer->getStepsCount() - range.start) };
    loopBox->show (range.end - range.start + 1);
}

void SequencerPanel::rangeChanged (const SequencerRange& range)
{
    // The bar shows the model's range directly; fitting happens when edits are written.
    rangeBar->setRange (range.start, range.end);
    showLoop();
}

void SequencerPanel::stepsCountChanged (u8 count)
{
    stepsBox->show (count);
    // A new step count changes the loop's maximum as well.
    showLoop();

    // Shown as far as the steps go; the riff keeps its own count, shown whole once they grow back.
    const int start = sequencer->getRange().start;
    densityStepsBox->limitShown (count);
    // Example: count 16 and start 4 give density range 0..12.
    densityStepsBox->range = { 0, juce::jmax (0, (int) count - start) };
}

void SequencerPanel::quantizationChanged (NoteLength q)
{
    // Same 1-based id mapping as in the constructor.
    quantizeCombo->setSelectedId ((int) q + 1, juce::dontSendNotification);
}

void SequencerPanel::shuffleChanged (double v)
{
    shuffleSlider->setValue (v, juce::dontSendNotification);
    // The label reads back the slider's value, which the slider may have constrained to its own
    // range and interval.
    shuffleLabel->setText (truncatedText (shuffleSlider->getValue()), juce::dontSendNotification);
}

void SequencerPanel::tieChanged (bool on)
{
    tieSwitch->setToggleState (on, juce::dontSendNotification);
}

void SequencerPanel::sustainChanged (bool on)
{
    sustainSwitch->setToggleState (on, juce::dontSendNotification);
}

void SequencerPanel::pitchChanged (u8 pitch)
{
    // Pitch for all steps comes from the riff, unlike the dice's pitch window handled below.
    pitchBox->show (pitch);
}

void SequencerPanel::durationChanged (u8 d)
{
    durationSlider->setValue (d, juce::dontSendNotification);
    // As for shuffle, the label reads the slider's value instead of d.
    durationLabel->setText (truncatedText (durationSlider->getValue()), juce::dontSendNotification);
}

void SequencerPanel::volumeChanged (u8 v)
{
    velocitySlider->setValue (v, juce::dontSendNotification);
    // Same pattern as duration: slider set silently, label from the slider's value.
    velocityLabel->setText (truncatedText (velocitySlider->getValue()), juce::dontSendNotification);
}

void SequencerPanel::scaleKeyChanged (u8 key)
{
    // Keys outside 0..11 are ignored. Turning one on also turns the rest of its radio group off,
    // without notifying, so keyClicked does not run.
    if (key < keyButtons.size())
        keyButtons[key]->setToggleState (true, juce::dontSendNotification);
}

void SequencerPanel::pitchChanged (const juce::Range<int>& window)
{
    // Goes through showPitchWindow, which moves the bar without telling its listener.
    showPitchWindow (window);
}

void SequencerPanel::activeNotesChanged (u8 n)
{
    // The stepper's upper bound follows the dice's active notes, as in the constructor.
    rootNotesStepper->minimum = 0;
    rootNotesStepper->maximum = n;
}

void SequencerPanel::rootNotesChanged (u8 n)
{
    rootNotesStepper->value = n;
    // The value is set as a plain field, so the stepper is repainted explicitly.
    rootNotesStepper->repaint();
}

void SequencerPanel::rootNotesOnChanged (bool on)
{
    // Set silently, so the switch's onClick does not write the state back.
    rootNotesSwitch->setToggleState (on, juce::dontSendNotification);
}

void SequencerPanel::densityStepsChanged (u8 n)
{
    // Shows the riff's own count; limitShown in stepsCountChanged governs how much of it shows.
    densityStepsBox->show (n);
}

} // namespace zarvel
