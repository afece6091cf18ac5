/*
 * Builds the strip of whole-riff controls, registers most of them with the MIDI-learn overlay, and
 * connects widgets and model in both directions. Clicks go through EditPath to the target riffs,
 * usually inside one undo step; the box and stepper callbacks apply without opening one, because
 * their widgets already hold a gesture. Notifications from the manager and from every riff, dice
 * and scale are written back into the widgets with dontSendNotification, so they never re-enter
 * the command handlers. The constructor subscribes only after every widget exists, and the
 * destructor unsubscribes first, then detaches callbacks and looks from widgets the overlay may
 * keep alive.
 */
#include "ControlPanel.h"
#include "Colours.h"
#include "Global.h"
#include "Images.h"
#include "MidiMappingPanel.h"
#include "Percent.h"
#include "ScalePopupItem.h"
#include "UserScales.h"

namespace zarvel
{

namespace
{
    // Makes a drawable button that never takes keyboard focus; no disabled or over-on images are
    // given, and normalOn and downOn stay null unless the caller passes them. It is returned as
    // shared_ptr because learnable hands the control to the overlay in shared ownership.
    std::shared_ptr<juce::DrawableButton> imageButton (const juce::String& name, const juce::Drawable* normal, const juce::Drawable* over,
                                                       const juce::Drawable* down, const juce::Drawable* normalOn = nullptr,
                                                       const juce::Drawable* downOn = nullptr)
    {
        auto b = std::make_shared<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
        b->setImages (normal, over, down, nullptr, normalOn, nullptr, downOn);
        b->setWantsKeyboardFocus (false);
        return b;
    }

    // Attaches a look owned by the panel, which is why the destructor resets each text button's
    // look to nullptr before the panel and its looks are destroyed. toggles decides whether a
    // click flips the toggle state before buttonClicked reads it.
    std::shared_ptr<juce::TextButton> textButton (const juce::String& text, juce::LookAndFeel& look, bool toggles)
    {
        auto b = std::make_shared<juce::TextButton> (text);
        b->setLookAndFeel (&look);
        b->setClickingTogglesState (toggles);
        b->setWantsKeyboardFocus (false);
        return b;
    }
} // namespace

// Children are added in paint order: each batch of bevels is added just before the controls that
// sit on it, so those controls are drawn above their bevel.
ControlPanel::ControlPanel (Manager& m)
    : manager (m)
{
    // Clicks between the controls reach what lies beneath the panel.
    setInterceptsMouseClicks (false, true);

    const auto& images = Images::images();
    auto& selected = manager.selected();

    for (size_t i = 0; i < riffButtons.size(); ++i)
    {
        auto& b = riffButtons[i];
        // Button i is paired with riff i, so manager.sequencers must hold at least the four riffs
        // that riffButtons has slots for.
        b = std::make_shared<RiffSelectorButton> (manager, *manager.sequencers[i], (u8) i);
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
        // Each riff button answers two commands for riff i, both taken by commandAt from the
        // riff-1 command: selecting the riff and its active switch.
        learnable (commandAt (CommandId::selectRiff1, (int) i), b);
        learnable (commandAt (CommandId::riff1Active, (int) i), b);
    }

    allButton = textButton ("ALL", allRiffAtonceButtonLAF, true);
    // Setup writes use dontSendNotification, so they never reach buttonClicked.
    allButton->setToggleState (manager.allMode.load(), juce::dontSendNotification);
    allButton->addListener (this);
    addAndMakeVisible (*allButton);
    learnable (CommandId::allMode, allButton);

    diceButton = imageButton ("dice", images.diceNormal.get(), nullptr, images.diceDown.get());
    diceButton->addListener (this);
    addAndMakeVisible (*diceButton);
    learnable (CommandId::globalDice, diceButton);

    resetLocksButton = textButton ({}, resetNotesButtonLAF, false);
    resetLocksButton->addListener (this);
    addAndMakeVisible (*resetLocksButton);
    learnable (CommandId::resetLocks, resetLocksButton);

    lockNotesButton = textButton ("Notes", lockButtonLAF, true);
    // Both lock toggles come from the single lockMode, so at most one of them starts on.
    lockNotesButton->setToggleState (manager.lockMode.load() == LockMode::lockNotes, juce::dontSendNotification);
    lockNotesButton->addListener (this);
    addAndMakeVisible (*lockNotesButton);
    learnable (CommandId::lockNotes, lockNotesButton);

    lockStepsButton = textButton ("Steps", lockButtonLAF, true);
    lockStepsButton->setToggleState (manager.lockMode.load() == LockMode::lockSteps, juce::dontSendNotification);
    lockStepsButton->addListener (this);
    addAndMakeVisible (*lockStepsButton);
    learnable (CommandId::lockSteps, lockStepsButton);

    const auto addBevel = [this] (size_t i) {
        bevels[i] = std::make_unique<CircularBevel>();
        addAndMakeVisible (*bevels[i]);
    };

    // Bevels 0 to 2 go in before the motion buttons, which are drawn over them.
    for (size_t i = 0; i < 3; ++i)
        addBevel (i);

    const std::array<const char*, 3> motionNames { "forward", "backwards", "pingPong" };
    const std::array<const juce::Drawable*, 3> motionNormal { images.motionForwardNormal.get(), images.motionBackwardsNormal.get(), images.motionPingPongNormal.get() };
    const std::array<const juce::Drawable*, 3> motionOn { images.motionForwardOn.get(), images.motionBackwardsOn.get(), images.motionPingPongOn.get() };

    for (size_t i = 0; i < motionButtons.size(); ++i)
    {
        auto& b = motionButtons[i];
        // Motion buttons get only normal and normal-on images, with no separate image while
        // pressed.
        b = imageButton (motionNames[i], motionNormal[i], nullptr, nullptr, motionOn[i]);
        b->setClickingTogglesState (true);
        b->setRadioGroupId (motionRadioGroup);
        // A transparent on-colour leaves the on image as the only sign of which motion is chosen.
        b->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        // Button i stands for the Motion whose value is i; motionClicked relies on the same
        // mapping when it casts the index back.
        b->setToggleState ((int) selected.getMotion() == (int) i, juce::dontSendNotification);
        b->onClick = [this, i] { motionClicked ((int) i); };
        addAndMakeVisible (*b);

        // Only the first button is registered: one learn entry covers the whole motion group.
        if (i == 0)
            learnable (CommandId::motionDirection, b);
    }

    // Bevels 3 to 5 go in before reverse, lock dice and erase.
    for (size_t i = 3; i < 6; ++i)
        addBevel (i);

    reverseButton = textButton ("R", reverseButtonLAF, false);
    reverseButton->onClick = [this] { reverseClicked(); };
    addAndMakeVisible (*reverseButton);
    learnable (CommandId::reverseRiff, reverseButton);

    // The images are swapped by state: off shows lockDiceOff and shows lockDiceOn while pressed,
    // on shows lockDiceOn and shows lockDiceOff while pressed, so a press previews the state it
    // switches to.
    lockDiceButton = imageButton ("lockDice", images.lockDiceOff.get(), nullptr, images.lockDiceOn.get(), images.lockDiceOn.get(), images.lockDiceOff.get());
    lockDiceButton->setClickingTogglesState (true);
    lockDiceButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    lockDiceButton->addListener (this);
    addAndMakeVisible (*lockDiceButton);
    learnable (CommandId::lockDice, lockDiceButton);

    eraseButton = imageButton ({}, images.eraseNormal.get(), nullptr, images.eraseDown.get());
    eraseButton->addListener (this);
    addAndMakeVisible (*eraseButton);
    learnable (CommandId::eraseRiff, eraseButton);

    // The range runs from 1 to the selected riff's step count, with jmax keeping it at least {1,
    // 1} when the riff has zero steps; 16 steps give {1, 16}.
    activeNotesBox = std::make_shared<SliderBox> (manager, juce::Range<int> (1, juce::jmax (1, (int) selected.getStepsCount())), false, true, true, false, false);
    activeNotesBox->show (selected.getDice().getActiveNotes());
    activeNotesBox->addListener (this);
    addAndMakeVisible (*activeNotesBox);
    learnable (CommandId::diceActiveNotes, activeNotesBox);

    // Bevel 6 sits under the infinity stepper and button added next.
    addBevel (6);

    infinityStepper = std::make_shared<InfinityStepper> (manager);
    // value is written directly; the stepper reports user changes only through onChange, which
    // applies them to the targets.
    infinityStepper->value = selected.getInfinityTimes();
    infinityStepper->onChange = [this] (u8 loops) { infinityTimesSet (loops); };
    addAndMakeVisible (*infinityStepper);
    learnable (CommandId::infinityFactor, infinityStepper);

    infinityButton = std::make_shared<InfinityButton> ("infinity");
    infinityButton->setWantsKeyboardFocus (false);
    infinityButton->setToggleState (selected.isInfinityOn(), juce::dontSendNotification);
    infinityButton->addListener (this);
    addAndMakeVisible (*infinityButton);
    learnable (CommandId::infinityOnOff, infinityButton);

    fitToScaleButton = imageButton ({}, images.fitToScaleNormal.get(), images.fitToScaleOver.get(), images.fitToScaleDown.get());
    fitToScaleButton->addListener (this);
    addAndMakeVisible (*fitToScaleButton);
    learnable (CommandId::fitToScale, fitToScaleButton);

    scaleComboLAF.labelTextColour = Colours::gradientRight;
    scaleComboLAF.tickedTextColour = Colours::gradientRight;
    // The callback runs inside ScaleMenu::showPopup before the list opens, so the list is rebuilt
    // with the latest user scales each time.
    scaleCombo = std::make_shared<ScaleMenu> ([this] {
        // Scales another program or instance saved or deleted show as the menu opens.
        manager.checkScalesFile();
        userScalesUpdated();

        if (onScaleMenuOpening)
            onScaleMenuOpening();
    });
    scaleCombo->setWantsKeyboardFocus (false);
    // Filled before the listener is attached, so building the menu and selecting the riff's scale
    // cannot reach comboBoxChanged.
    userScalesUpdated();
    scaleCombo->setLookAndFeel (&scaleComboLAF);
    scaleCombo->addListener (this);
    addAndMakeVisible (*scaleCombo);
    learnable (CommandId::scaleType, scaleCombo);

    // Passing the selected riff's own index makes modeChanged set the lock-dice toggle for the
    // current page.
    modeChanged (manager.selectedRiff.load(), selected.getMode());

    // Subscriptions come last, once every widget the callbacks write to exists.
    manager.addListener (this);

    for (auto& riff : manager.sequencers)
    {
        // The cast picks the Riff::Listener base out of the panel's several listener bases.
        riff->addListener (static_cast<Riff::Listener*> (this));
        riff->getScale().addListener (this);
        riff->getDice().addListener (this);
    }
}

ControlPanel::~ControlPanel()
{
    // Unsubscribing comes first, so no notification can arrive while widgets are being released.
    manager.removeListener (this);

    for (auto& riff : manager.sequencers)
    {
        riff->removeListener (static_cast<Riff::Listener*> (this));
        riff->getScale().removeListener (this);
        riff->getDice().removeListener (this);
    }

    // The learn overlay may hold these controls for longer: they must not call back into the
    // panel, nor draw with its looks, once it is gone.
    for (juce::Button* b : { (juce::Button*) diceButton.get(), (juce::Button*) resetLocksButton.get(), (juce::Button*) eraseButton.get(),
                             (juce::Button*) fitToScaleButton.get(), (juce::Button*) allButton.get(), (juce::Button*) lockDiceButton.get(),
                             (juce::Button*) infinityButton.get(), (juce::Button*) lockNotesButton.get(), (juce::Button*) lockStepsButton.get() })
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }

    for (auto& b : motionButtons)
        b->onClick = nullptr;

    reverseButton->onClick = nullptr;
    reverseButton->setLookAndFeel (nullptr);
    infinityStepper->onChange = nullptr;
    scaleCombo->removeListener (this);
    // The menu's opening callback captures this; it is cleared so a later open cannot call into
    // the panel.
    static_cast<ScaleMenu&> (*scaleCombo).opening = nullptr;
    // An open list is closed and the items dropped, including the user-scale rows and the save
    // item's callback built for this panel.
    scaleCombo->hidePopup();
    scaleCombo->clear (juce::dontSendNotification);
    scaleCombo->setLookAndFeel (nullptr);
    activeNotesBox->removeListener (this);

    // The panel's own references are released; a control the overlay still shares stays alive in
    // its detached state.
    for (auto& b : bevels)
        b.reset();

    resetLocksButton.reset();
    lockNotesButton.reset();
    lockStepsButton.reset();
    fitToScaleButton.reset();
    scaleCombo.reset();
    activeNotesBox.reset();
    diceButton.reset();
    lockDiceButton.reset();
    eraseButton.reset();
    reverseButton.reset();
    infinityButton.reset();
    infinityStepper.reset();

    for (auto& b : riffButtons)
        b.reset();

    allButton.reset();

    for (auto& b : motionButtons)
        b.reset();
}

void ControlPanel::learnable (CommandId command, std::shared_ptr<juce::Component> control)
{
    // control is moved into the overlay, which then shares ownership with the panel's member.
    MidiMappingPanel::addMappingBox (command, std::move (control), true);
}

//==============================================================================
void ControlPanel::resized()
{
    // Layout is recomputed from the size, and the shadow cache is cleared because the blurred
    // shadows depend on the bevel bounds.
    layout = ControlPanelLayout::forSize (getWidth(), getHeight());
    shadowLayer.clear();
    // The x offset is 0.3 percent of the width, truncated: a 1000-pixel-wide panel gives 3 pixels.
    shadow.offset = { (int) ((float) getWidth() * 0.3f * 0.01f), Percent::truncated (getHeight(), 2.0f) };
    const auto& l = layout;

    diceButton->setBounds (l.dice);

    for (size_t i = 0; i < motionButtons.size(); ++i)
    {
        motionButtons[i]->setBounds (l.motion[i]);
        motionButtons[i]->setEdgeIndent (l.motionIndent[i]);
    }

    reverseButton->setBounds (l.reverse);
    lockDiceButton->setBounds (l.lockDice);
    lockDiceButton->setEdgeIndent (l.lockDiceIndent);
    eraseButton->setBounds (l.erase);
    eraseButton->setEdgeIndent (l.eraseIndent);

    const auto bevelBounds = l.bevels();

    for (size_t i = 0; i < bevels.size(); ++i)
        bevels[i]->setBounds (bevelBounds[i]);

    resetLocksButton->setBounds (l.resetLocks);
    lockNotesButton->setBounds (l.lockNotes);
    lockStepsButton->setBounds (l.lockSteps);

    infinityStepper->setBounds (l.infinityStepper);
    // Drag sensitivity is taken from the layout on each resize.
    infinityStepper->dragPixelsPerRange = l.stepperPixelsPerRange;
    infinityButton->setBounds (l.infinityButton);

    activeNotesBox->setBounds (l.activeNotes);
    activeNotesBox->dragPixelsPerRange = l.activeNotesPixelsPerRange;

    fitToScaleButton->setBounds (l.fitToScale);
    fitToScaleButton->setEdgeIndent (l.fitToScaleIndent);
    scaleCombo->setBounds (l.scaleCombo);

    for (size_t i = 0; i < riffButtons.size(); ++i)
        riffButtons[i]->setBounds (l.riffButtons[i]);

    allButton->setBounds (l.allButton);
}

void ControlPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto wf = (float) w, hf = (float) h;
    const auto& images = Images::images();

    // The notes icon left of the active-notes box.
    const auto box = activeNotesBox->getBounds().toFloat();
    // The icon's box is the active-notes box shifted left by 6 percent of the panel width and
    // shrunk by 5 percent of the height at top and bottom; at a height of 100 that is 5 pixels
    // each side.
    images.notesIcon->drawWithin (g, { box.getX() - Percent::of (wf, 6.0f), box.getY() + Percent::of (hf, 5.0f), box.getWidth(), box.getHeight() - 2.0f * Percent::of (hf, 5.0f) },
                                  juce::RectanglePlacement::centred, 1.0f);

    // A hexagon with a corner up behind the dice, its corners rounded.
    {
        const auto d = diceButton->getBounds().reduced (Percent::truncated (h, 3.0f));
        // The radius is 0.66 of the shorter side of the reduced dice area, so a 50 by 50 area puts
        // the corners 33 pixels from the centre, past the area's edges.
        const float r = 0.66f * (float) juce::jmin (d.getWidth(), d.getHeight());
        const juce::Point<float> centre { (float) (d.getX() + d.getWidth() / 2) - Percent::of ((float) d.getWidth(), 1.0f),
                                          (float) (d.getY() + d.getHeight() / 2) + Percent::of ((float) d.getHeight(), 1.0f) };
        juce::Path hexagon;

        for (int i = 0; i < 6; ++i)
        {
            // Angle zero points straight up in getPointOnCircumference, so corner 0 is the top one
            // and the rest follow every 60 degrees.
            const auto corner = centre.getPointOnCircumference (r, juce::degreesToRadians (60.0f * (float) i));

            if (i == 0)
                hexagon.startNewSubPath (corner);
            else
                hexagon.lineTo (corner);
        }

        hexagon.closeSubPath();
        g.setColour (Colours::controlBackground);
        // Corners are rounded by 7 percent of the panel height.
        g.fillPath (hexagon.createPathWithRoundedCorners (Percent::of (hf, 7.0f)));
    }

    // Pills under the six small round buttons.
    g.setColour (Colours::controlBackground);
    const float grow = Percent::of (hf, 2.0f);
    // The corner size is the full bevel height; the rounded rectangle limits it to half the
    // shorter side, which makes the ends fully round.
    const float corner = (float) bevels[0]->getHeight();

    for (juce::Component* c : { (juce::Component*) bevels[0].get(), (juce::Component*) bevels[1].get(), (juce::Component*) bevels[2].get(),
                                (juce::Component*) bevels[3].get(), (juce::Component*) lockDiceButton.get(), (juce::Component*) eraseButton.get() })
        g.fillRoundedRectangle (c->getBounds().toFloat().expanded (grow), corner);

    const auto st = infinityStepper->getBounds().toFloat();
    const float lift = Percent::of (hf, 1.0f);
    // The stepper backdrop reaches 1 percent of the panel height above and below the stepper.
    g.fillRoundedRectangle (st.getX(), st.getY() - lift, st.getWidth(), st.getHeight() + 2.0f * lift, Percent::of (hf, 16.0f));

    // The selected riff's backdrop.
    const auto selectedIndex = (size_t) juce::jlimit (0, 3, (int) manager.selectedRiff.load());
    const auto rb = riffButtons[selectedIndex]->getBounds().toFloat();
    // The backdrop is a square 2.8 times the button width, centred on the button, then moved left
    // by 0.3 button widths and up by 10 percent of the panel height; a 40-pixel button gets a
    // 112-pixel square.
    const float q = 2.8f * rb.getWidth();
    images.panelShape->drawWithin (g, { rb.getX() + (rb.getWidth() - q) / 2.0f - 0.3f * rb.getWidth(), rb.getY() + (rb.getHeight() - q) / 2.0f - Percent::of (hf, 10.0f), q, q },
                                   juce::RectanglePlacement::centred, 1.0f);

    // The seven shadows depend on the size only: blurred once, then copied.
    juce::Rectangle<int> shadowArea;

    // The layer area is the union of every bevel's shadow area, as areaAround computes it from the
    // radius and offset.
    for (auto& b : bevels)
        shadowArea = shadowArea.getUnion (ShadowLayer::areaAround (b->getBounds(), shadow.radius, shadow.offset));

    // The lambda paints all seven shadows into the layer in one pass.
    shadowLayer.draw (g, shadowArea, [this] (juce::Graphics& layer) {
        for (auto& b : bevels)
            paintShadow (b->getBounds(), layer);
    });
}

void ControlPanel::paintShadow (const juce::Rectangle<int>& bounds, juce::Graphics& g)
{
    juce::Path path;
    // Half the height as corner matches the pill shape of each bevel.
    const float corner = Percent::of ((float) bounds.getHeight(), 50.0f);
    path.addRoundedRectangle (bounds.toFloat(), corner);

    ShadowLayer::drawForPath (shadow, g, path);
}

//==============================================================================
EditTargets ControlPanel::targets() const
{
    // Targets are resolved anew on each call, so they follow the current selection and all mode.
    return EditTargets::ofSelection (manager);
}

template <typename Edit>
void ControlPanel::inOneStep (Edit&& edit)
{
    // Runs edit on each target riff inside one undo step, so one click is one undo even in all
    // mode.
    EditPath::applyInOneStep (manager, targets(), std::forward<Edit> (edit));
}

void ControlPanel::buttonClicked (juce::Button* b)
{
    // The sender is identified by pointer; a button not listed here does nothing.
    if (b == diceButton.get())
        inOneStep ([] (Riff& r) { r.randomizeAll(); });
    else if (b == resetLocksButton.get())
        inOneStep ([] (Riff& r) { r.resetLocks(); });
    else if (b == eraseButton.get())
        inOneStep ([] (Riff& r) { r.erase(); });
    else if (b == fitToScaleButton.get())
        inOneStep ([] (Riff& r) { r.fitToScale(); });
    else if (b == allButton.get())
        manager.setAllMode (allButton->getToggleState()); // the history keeps riffs only: no step
    else if (b == lockDiceButton.get())
    {
        // The lane is the selected riff's page, also for the other riffs in all mode.
        const bool on = lockDiceButton->getToggleState();
        const auto page = manager.selected().getMode();

        inOneStep ([on, page] (Riff& r) {
            auto& dice = r.getDice();

            // A page outside the four listed sets no lock.
            switch (page)
            {
                case Mode::pitch: dice.setLockPitch (on); break;
                case Mode::duration: dice.setLockDuration (on); break;
                case Mode::velocity: dice.setLockVolume (on); break;
                case Mode::density: dice.setLockDensity (on); break;
            }
        });
    }
    else if (b == infinityButton.get())
    {
        const bool on = infinityButton->getToggleState();
        // The toggle state as read now is sent to every target riff.
        inOneStep ([on] (Riff& r) { r.setInfinity (on, false); });
    }
    else if (b == lockNotesButton.get())
        manager.setLockMode (lockNotesButton->getToggleState() ? LockMode::lockNotes : LockMode::none);
    else if (b == lockStepsButton.get())
        manager.setLockMode (lockStepsButton->getToggleState() ? LockMode::lockSteps : LockMode::none);
}

void ControlPanel::motionClicked (int index)
{
    // The radio group first switches the other button off, which runs its callback: that one,
    // and a click that changes no riff, write no history.
    if (! motionButtons[(size_t) index]->getToggleState())
        return;

    const auto motion = (Motion) index;
    bool changes = false;
    // changes becomes true once any target differs; clicking forward again while every target
    // already moves forward leaves it false, so no undo step is made.
    targets().forEach (manager, [&] (Riff& r) { changes = changes || r.getMotion() != motion; });

    if (changes)
        inOneStep ([motion] (Riff& r) { r.setMotion (motion); });
}

void ControlPanel::reverseClicked()
{
    // Reverse has no toggle state, so every click reverses the targets in a step of its own.
    inOneStep ([] (Riff& r) { r.reverse(); });
}

void ControlPanel::infinityTimesSet (u8 loops)
{
    // Inside the stepper's undo step.
    EditPath::apply (manager, targets(), [loops] (Riff& r) { r.setInfinityTimes (loops); });
}

void ControlPanel::comboBoxChanged (juce::ComboBox* combo)
{
    if (combo != scaleCombo.get())
        return;

    const int id = scaleCombo->getSelectedId();

    if (id == saveNewScaleId)
    {
        // The callback runs first, then showScale puts the combo back on the selected riff's scale
        // so the save item does not stay shown as selected.
        if (onSaveNewScale)
            onSaveNewScale();

        showScale();
        return;
    }

    // Zero means nothing is selected, and ids above 0xffff would not fit the u16 scale type;
    // 70000, for example, is refused instead of wrapping.
    if (id <= 0 || id > 0xffff)
        return;

    // Setting the scale and fitting the notes to it share one step, so one undo restores both.
    inOneStep ([id] (Riff& r) {
        r.getScale().setType ((u16) id);
        r.fitToScale();
    });
}

void ControlPanel::sliderBoxChanged (SliderBox* box)
{
    if (box != activeNotesBox.get())
        return;

    // Inside the box's undo step.
    const auto count = (u8) juce::jlimit (0, 255, box->value);
    EditPath::apply (manager, targets(), [count] (Riff& r) { r.getDice().setActiveNotes (count); });
}

//==============================================================================
void ControlPanel::selectedRiffChanged (u8 riffIndex)
{
    // An index beyond the four buttons leaves them untouched but still refreshes the rest.
    if (riffIndex < riffButtons.size())
        riffButtons[riffIndex]->setToggleState (true, juce::dontSendNotification);

    auto& riff = manager.selected();
    // The range is updated before the value is shown, so the value is shown against the new riff's
    // step count.
    showActiveNotesRange();
    activeNotesBox->show (riff.getDice().getActiveNotes());
    infinityButton->setToggleState (riff.isInfinityOn(), juce::dontSendNotification);
    infinityStepper->value = riff.getInfinityTimes();
    infinityStepper->repaint();
    showMotion();
    showScale();
    showLockDice();
    // Repainting moves the selected-riff backdrop drawn in paint.
    repaint();
}

void ControlPanel::allModeChanged (bool on)
{
    allButton->setToggleState (on, juce::dontSendNotification);
}

void ControlPanel::lockModeChanged (LockMode mode)
{
    lockNotesButton->setToggleState (mode == LockMode::lockNotes, juce::dontSendNotification);
    lockStepsButton->setToggleState (mode == LockMode::lockSteps, juce::dontSendNotification);
}

void ControlPanel::userScalesUpdated()
{
    auto& combo = *scaleCombo;
    // The clear does not notify, so rebuilding never reaches comboBoxChanged.
    combo.clear (juce::dontSendNotification);

    for (const auto& scale : Global::factoryScales)
        combo.addItem (scale.name, (int) scale.id);

    combo.addSeparator();

    for (const auto& scale : UserScales::getInstance().getScales())
    {
        juce::PopupMenu::Item item (scale.name);
        item.itemID = (int) scale.id;
        // The item takes the row through its reference-counted customComponent, so the menu owns
        // it.
        auto* row = new ScalePopupItem (manager, combo);
        // The row reports through a SafePointer, so a row outliving the panel reports nothing, and
        // a panel with no reportFailure set stays silent too.
        row->reportFailure = [panel = juce::Component::SafePointer<ControlPanel> (this)] (const juce::String& title,
                                                                                          const juce::String& message) {
            if (panel != nullptr && panel->reportFailure != nullptr)
                panel->reportFailure (title, message);
        };
        item.customComponent = row;
        combo.getRootMenu()->addItem (std::move (item));
    }

    // Acts as it is chosen, not on the menu's result a message later: keys typed right after the
    // click, read with it, reach the panel it opens. The menu then returns no choice, so the
    // combo stays on the riff's scale.
    struct ChosenAtOnce : juce::PopupMenu::CustomCallback
    {
        explicit ChosenAtOnce (juce::Component::SafePointer<ControlPanel> p)
            : panel (p)
        {}

        bool menuItemTriggered() override
        {
            if (panel != nullptr && panel->onSaveNewScale != nullptr)
                panel->onSaveNewScale();

            return false;
        }

        juce::Component::SafePointer<ControlPanel> panel;
    };

    juce::PopupMenu::Item saveNew ("Save new scale..");
    saveNew.itemID = saveNewScaleId;
    // The item owns the callback through its reference-counted customCallback; the SafePointer
    // keeps a callback that outlives the panel from calling into it.
    saveNew.customCallback = new ChosenAtOnce (this);
    combo.getRootMenu()->addItem (std::move (saveNew));
    // clear removed the selection, so the riff's scale is selected again.
    showScale();

    // An open list shows the old rows: closed now, and opened again with the new ones once the
    // closed list's own callback has run (so that callback cannot close the new list).
    if (combo.isPopupActive())
    {
        combo.hidePopup();
        juce::Component::SafePointer<juce::ComboBox> safe { &combo };

        juce::MessageManager::callAsync ([safe] {
            // Checking isPopupActive avoids opening a second list if one is already showing by
            // then.
            if (safe != nullptr && ! safe->isPopupActive())
                safe->showPopup();
        });
    }
}

void ControlPanel::modeChanged (u8 riffIndex, Mode)
{
    // Only the selected riff's page decides which lock the toggle shows.
    if (riffIndex == manager.selectedRiff.load())
        showLockDice();
}

void ControlPanel::motionChanged (Motion) { showMotion(); }

void ControlPanel::infinityChanged (bool)
{
    // The argument may come from any riff, so the selected riff's state is read instead.
    infinityButton->setToggleState (manager.selected().isInfinityOn(), juce::dontSendNotification);
}

void ControlPanel::infinityTimesChanged (u8)
{
    // Writing value does not redraw the stepper, hence the repaint.
    infinityStepper->value = manager.selected().getInfinityTimes();
    infinityStepper->repaint();
}

// A step-count change on any riff re-reads the selected riff's count for the range.
void ControlPanel::stepsCountChanged (u8) { showActiveNotesRange(); }

// Whichever riff sent it, the toggle shows what the next dice roll of the selected riff keeps.
void ControlPanel::lockPitchChanged (bool) { showLockDice(); }
void ControlPanel::lockDurationChanged (bool) { showLockDice(); }
void ControlPanel::lockVolumeChanged (bool) { showLockDice(); }
void ControlPanel::lockDensityChanged (bool) { showLockDice(); }

void ControlPanel::activeNotesChanged (u8)
{
    activeNotesBox->show (manager.selected().getDice().getActiveNotes());
}

void ControlPanel::scaleTypeChanged (u8) { showScale(); }

void ControlPanel::showLockDice()
{
    auto& riff = manager.selected();
    const auto& dice = riff.getDice();
    bool on = false;

    switch (riff.getMode())
    {
        case Mode::pitch: on = dice.isLockPitchOn(); break;
        case Mode::duration: on = dice.isLockDurationOn(); break;
        case Mode::velocity: on = dice.isLockVolumeOn(); break;
        case Mode::density: on = dice.isLockDensityOn(); break;
        // A page outside the four leaves the toggle as it was.
        default: return;
    }

    lockDiceButton->setToggleState (on, juce::dontSendNotification);
}

void ControlPanel::showMotion()
{
    const auto index = (int) manager.selected().getMotion();

    // A motion value outside the three buttons selects none and leaves the toggles as they are.
    if (index >= 0 && index < (int) motionButtons.size())
        motionButtons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
}

void ControlPanel::showScale()
{
    scaleCombo->setSelectedId ((int) manager.selected().getScale().getTypeId(), juce::dontSendNotification);
}

void ControlPanel::showActiveNotesRange()
{
    // The lower bound stays 1 and jmax keeps the upper at least 1, as in the constructor.
    activeNotesBox->range = { 1, juce::jmax (1, (int) manager.selected().getStepsCount()) };
}

} // namespace zarvel
