/*
 * Builds the header's controls, lays them out from a HeaderLayout recomputed on each resize, and
 * keeps the tempo display in step with the play head's atomic tempo. The tempo is polled by
 * tick(), which runs followTempo() and counts ticks in which the tempo has not moved, stopping
 * itself after stillTicksBeforeRest of them. transportChanged() and updateTempoLabel() start the
 * polling again, and startFollowing() keeps the running count when polling is already active.
 * Every listener registered in the constructor is removed in the destructor, after ticking has
 * stopped.
 */
#include "HeaderPanel.h"
#include "Colours.h"
#include "Images.h"
#include "Percent.h"
#include "Processor.h"
#include <cmath>

namespace zarvel
{
namespace
{
    // ImageFitted scales the drawable into the button, less its edge indent, which resized() sets
    // from the layout; the down image, when given, shows while the button is pressed.
    std::unique_ptr<juce::DrawableButton> iconButton (const juce::String& name, const juce::Drawable* normal, const juce::Drawable* down)
    {
        auto b = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
        b->setImages (normal, nullptr, down);
        return b;
    }
} // namespace

HeaderPanel::HeaderPanel (Processor& p)
    : processor (p),
      manager (p.manager)
{
    const auto& images = Images::images();
    auto& midiManager = manager.midiManager;

    logoButton = iconButton ("logo", images.logo.get(), nullptr);
    addAndMakeVisible (*logoButton);

    tempoSlider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // An interval of 0 leaves the value continuous, so fractional tempos reach updateTempoLabel
    // unrounded; with the midpoint skew, half of the track covers 0 to 200.
    tempoSlider->setRange (0.0, 999.0, 0.0);
    tempoSlider->setSkewFactorFromMidPoint (200.0);
    // The slider is a display only: it takes no clicks, and its value comes from followTempo().
    tempoSlider->setInterceptsMouseClicks (false, false);
    tempoSlider->setLookAndFeel (&tempoSliderLAF);
    addAndMakeVisible (*tempoSlider);

    undoButton = std::make_unique<juce::TextButton> ("Undo");
    undoButton->addShortcut (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    panicButton = std::make_unique<juce::TextButton> ("Panic");
    learnButton = std::make_unique<juce::TextButton> ("Learn");
    learnButton->setClickingTogglesState (true);
    learnButton->setToggleState (false, juce::dontSendNotification);

    for (auto* b : { undoButton.get(), panicButton.get(), learnButton.get() })
    {
        b->setLookAndFeel (&headerButtonLAF);
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
    }

    // No listener here for Learn, so its toggling reaches only listeners added outside this class.
    undoButton->addListener (this);
    panicButton->addListener (this);

    midiKeyboardModeButton = std::make_unique<juce::DrawableButton> ("midiKeyboardMode", juce::DrawableButton::ImageFitted);
    // With clicking toggling the state, the On image shows while toggled on and also while an off
    // button is held down, and the Normal image shows while an on button is held down.
    midiKeyboardModeButton->setImages (images.midiKeyboardModeNormal.get(), nullptr, images.midiKeyboardModeOn.get(), nullptr,
                                       images.midiKeyboardModeOn.get(), nullptr, images.midiKeyboardModeNormal.get());
    midiKeyboardModeButton->setClickingTogglesState (true);
    // Without notification, so building the panel does not call back into setMidiKeyboardMode.
    midiKeyboardModeButton->setToggleState (midiManager.midiKeyboardMode.load(), juce::dontSendNotification);
    midiKeyboardModeButton->addListener (this);
    addAndMakeVisible (*midiKeyboardModeButton);
    // Mode changes made elsewhere arrive through midiKeyboardModeChanged.
    midiManager.addListener (this);

    settingsButton = iconButton ("settings", images.settingsNormal.get(), images.settingsDown.get());
    collapseButton = iconButton ("collapse", images.collapseNormal.get(), images.collapseDown.get());
    presetsButton = iconButton ("presets", images.presetsNormal.get(), images.presetsDown.get());
    // Of the three icon buttons only collapse is handled here; settings and presets are left to
    // outside listeners.
    collapseButton->addListener (this);

    for (auto* b : { midiKeyboardModeButton.get(), settingsButton.get(), collapseButton.get(), presetsButton.get() })
    {
        b->setLookAndFeel (&headerButtonLAF);
        b->setWantsKeyboardFocus (false);
    }

    addAndMakeVisible (*settingsButton);
    addAndMakeVisible (*collapseButton);
    addAndMakeVisible (*presetsButton);

    tempoLabel = std::make_unique<juce::TextButton>();
    tempoLabel->setLookAndFeel (&tempoLabelLAF);
    tempoLabel->setWantsKeyboardFocus (false);
    addAndMakeVisible (*tempoLabel);

    logoButton->setWantsKeyboardFocus (false);
    // Seeding tempoRead from the play head means the first tick sees no change and starts counting
    // still ticks at once.
    tempoRead = processor.playhead.bpm.load (std::memory_order_relaxed);
    tempoSlider->setValue (tempoRead, juce::dontSendNotification);
    updateTempoLabel();
    startTicking();
    // Registered last, once the slider and label exist, because transportChanged reads and writes
    // them.
    manager.addListener (this);
}

HeaderPanel::~HeaderPanel()
{
    // Stopped first, so no tick runs while the listeners are being removed.
    stopTicking();
    manager.removeListener (this);
    collapseButton->removeListener (this);
    midiKeyboardModeButton->removeListener (this);
    undoButton->removeListener (this);
    panicButton->removeListener (this);
    manager.midiManager.removeListener (this);
}

void HeaderPanel::resized()
{
    // Kept as a member because paint() draws the badge into layout.badge.
    layout = HeaderLayout::forSize (getWidth(), getHeight());

    logoButton->setBounds (layout.logo);
    logoButton->setEdgeIndent (layout.logoIndent);
    midiKeyboardModeButton->setBounds (layout.keyboardMode);
    midiKeyboardModeButton->setEdgeIndent (layout.keyboardModeIndent);
    tempoSlider->setBounds (layout.tempoSlider);
    tempoLabel->setBounds (layout.tempoLabel);
    undoButton->setBounds (layout.undo);
    panicButton->setBounds (layout.panic);
    learnButton->setBounds (layout.learn);
    presetsButton->setBounds (layout.presets);
    presetsButton->setEdgeIndent (layout.presetsIndent);
    settingsButton->setBounds (layout.settings);
    settingsButton->setEdgeIndent (layout.settingsIndent);
    collapseButton->setBounds (layout.collapse);
    collapseButton->setEdgeIndent (layout.collapseIndent);
}

void HeaderPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (Colours::editorBackground);
    g.fillRect (0.0f, 0.0f, w, 1.0f);

    // For h = 40 and w = 1000: corner 4, left 5, width 990, so the panel keeps a margin of 5 px on
    // each side.
    const float corner = Percent::of (h, 10.0f);
    const float left = Percent::of (w, 0.5f);
    const float width = w - Percent::of (w, 1.0f);

    {
        // Restores the clip before the badge is drawn, so the badge is not cut to the rounded
        // shape.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (left, 0.0f, width, h, corner);
        g.reduceClipRegion (clip);

        // Reaches below the header: the lower corners come from the clip alone.
        g.setColour (Colours::controlBackground);
        // Starts at y = 1 so that the one-pixel line filled above stays visible.
        g.fillRoundedRectangle (left + 1.0f, 1.0f, width, (h - 1.0f) + Percent::of (w, 2.0f), corner);
    }

    if (const auto* badge = Images::images().headerBadge.get())
        badge->drawWithin (g, layout.badge.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void HeaderPanel::buttonClicked (juce::Button* b)
{
    // Compares pointers because one listener serves four buttons; Learn matches none of them and
    // falls through.
    if (b == undoButton.get())
        manager.undoManager.undo();
    else if (b == panicButton.get())
        manager.midiManager.panicRequested = true; // the next audio block sends the note-offs
    else if (b == midiKeyboardModeButton.get())
        manager.midiManager.setMidiKeyboardMode (midiKeyboardModeButton->getToggleState());
    else if (b == collapseButton.get())
        manager.setEditorSize (collapsedWidth, collapsedHeight);
}

void HeaderPanel::midiKeyboardModeChanged (bool on)
{
    // Without notification, so a change coming from the MIDI manager does not reach buttonClicked
    // and get sent back to it.
    midiKeyboardModeButton->setToggleState (on, juce::dontSendNotification);
}

void HeaderPanel::updateTempoLabel()
{
    const double v = tempoSlider->getValue();
    const double r = std::round (v);
    // Whole numbers show bare and the rest with two decimals: 120.004 shows "120" and 120.5 shows
    // "120.50".
    const auto text = std::abs (v - r) < 0.01 ? juce::String ((juce::int64) r) : juce::String (v, 2);

    // Called on every tick that moves the slider; comparing the text first keeps a steady display
    // from repainting.
    if (text != tempoLabel->getButtonText())
    {
        tempoLabel->setButtonText (text);
        tempoLabel->repaint();
    }

    // Showing a tempo the play head does not have (the tempo panel's, until the next block): the
    // follower puts the play head's back, as it does while it runs.
    if (v != processor.playhead.bpm.load (std::memory_order_relaxed))
        startFollowing();
}

void HeaderPanel::followTempo()
{
    const double bpm = processor.playhead.bpm.load (std::memory_order_relaxed);

    // Above 999 this stays true on every tick, because the slider holds 999; the label text does
    // not change, so there is no repaint.
    if (bpm != tempoSlider->getValue())
    {
        tempoSlider->setValue (bpm, juce::dontSendNotification);
        updateTempoLabel();
    }

    // Against the tempo last read, not the slider's: above 999 the slider holds its maximum.
    if (bpm != tempoRead)
    {
        tempoRead = bpm;
        stillTicks = 0;
    }
}

void HeaderPanel::tick()
{
    followTempo();

    // With the tempo held still, the 51st tick stops the follower; any change of tempo resets the
    // count to 0.
    if (++stillTicks > stillTicksBeforeRest)
        stopTicking();
}

void HeaderPanel::transportChanged()
{
    followTempo();
    // Restarts a resting follower, so a ramp announced by the transport is followed from its first
    // step.
    startFollowing();
}

void HeaderPanel::startFollowing()
{
    // Returning here keeps the count already running, so a repeated call cannot hold off rest
    // indefinitely.
    if (isTicking())
        return;

    stillTicks = 0;
    startTicking();
}

} // namespace zarvel
