/*
 * A learn box over one control. It is clicked on mouse-down, shows the mapped controller number,
 * and removes the mapping on a one-second hold, a double-click or its remove button.
 * mappedController starts from the mapping, and noController marks a box with no mapping. Sizes
 * are taken from the parent overlay's height.
 */
#include "MidiMappingBox.h"
#include "Colours.h"
#include "Fonts.h"
#include "Images.h"
#include "MidiCommand.h"
#include "Percent.h"

namespace zarvel
{
namespace
{
    constexpr int removePressMs = 1000;

    // A linear search of the command table; an unknown id gives an empty name and so no tooltip.
    juce::String commandName (u8 id)
    {
        for (const auto& c : Global::midiCommands)
            if ((u8) c.id == id)
                return c.name;

        return {};
    }
} // namespace

MidiMappingBox::MidiMappingBox (u8 id, std::shared_ptr<juce::Component> c, MidiMapping& m)
    : juce::Button ({}),
      commandId (id),
      control (std::move (c)),
      mapping (m)
{
    setTriggeredOnMouseDown (true);
    setWantsKeyboardFocus (false);
    setTooltip (commandName (id));

    const auto& images = Images::images();
    removeButton = std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageFitted);
    removeButton->setImages (images.removeMapping.get(), nullptr, images.closeDown.get());
    removeButton->setEdgeIndent (0); // the box is only 2 % of the window high: no margin to spare
    removeButton->setWantsKeyboardFocus (false);
    removeButton->onClick = [this] { removeMapping(); };
    addChildComponent (*removeButton);

    // A negative result from the mapping means the command has no controller.
    const int cc = mapping.getCCForCommandId (id);
    setMappedController (cc < 0 ? noController : (u8) cc);
}

MidiMappingBox::~MidiMappingBox()
{
    stopTimer();
}

void MidiMappingBox::setMappedController (u8 cc)
{
    mappedController = cc;
    removeButton->setVisible (cc != noController);
    repaint();
}

//==============================================================================
void MidiMappingBox::mouseDown (const juce::MouseEvent& e)
{
    // Clicks at once (triggered on mouse-down): the overlay makes this the command being learnt.
    juce::Button::mouseDown (e);
    // A press held for removePressMs reaches timerCallback and removes the mapping; mouseUp stops
    // the timer first on a shorter press.
    startTimer (removePressMs);
}

void MidiMappingBox::mouseUp (const juce::MouseEvent& e)
{
    stopTimer();
    juce::Button::mouseUp (e);
}

void MidiMappingBox::mouseDoubleClick (const juce::MouseEvent&)
{
    removeMapping();
}

void MidiMappingBox::timerCallback()
{
    removeMapping();
}

void MidiMappingBox::removeMapping()
{
    if (mappedController != noController)
    {
        mapping.removeMappingForCommandId (commandId);

        auto learning = commandId;

        // Clears the learnt command only while it is still this one; learning from another box is
        // left alone.
        if (mapping.learnCommandId.compare_exchange_strong (learning, MidiMapping::notLearning))
            setToggleState (false, juce::dontSendNotification);
    }

    // The number goes when the mapping's notification reaches the overlay.
    stopTimer();
}

//==============================================================================
int MidiMappingBox::overlayHeight() const
{
    auto* overlay = getParentComponent();
    return overlay != nullptr ? overlay->getHeight() : 0;
}

void MidiMappingBox::resized()
{
    // With an overlay 800 high: unit 16, inset 1, and a 14 × 14 remove button 1 px in from the top
    // right corner.
    unit = Percent::of ((float) overlayHeight(), 2.0f);

    const int w = getWidth(), h = getHeight();
    const int s = (int) unit;
    const int inset = (int) (unit * 0.1f);
    const int sw = juce::jmin (w, s), sh = juce::jmin (h, s);

    removeButton->setBounds (w - sw + inset, inset, Percent::size (sw - 2 * inset), Percent::size (sh - 2 * inset));
}

void MidiMappingBox::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();

    g.fillAll (Colours::greenActive.withAlpha ((juce::uint8) 0x33));

    if (mappedController != noController)
    {
        // The number on a dark strip centred at the bottom.
        const int t = (int) (1.1f * unit);
        const int stripHeight = juce::jmin (t, h);
        const auto strip = juce::Rectangle<int> (0, h - stripHeight, w, stripHeight);

        g.setColour (Colours::panelBackground.withAlpha ((juce::uint8) 0xb2));
        g.fillRect (strip.withSizeKeepingCentre ((int) (2.0f * unit), t));

        g.setColour (Colours::transportStop);
        g.setFont (Fonts::extrabold (unit, 0.1f));
        g.drawText (juce::String (mappedController), 0, 0, w, Percent::size (h - (int) (unit * 0.05f)),
                    juce::Justification::centredBottom, true);
    }

    g.setColour (getToggleState() ? Colours::transportStop : Colours::controlInactive.withAlpha ((juce::uint8) 0xb2));
    // The border is 0.2 % of the overlay's height (2 px at 1000); a toggled box is outlined in the
    // stop colour.
    g.drawRect (getLocalBounds(), Percent::truncated (overlayHeight(), 0.2f));
}

} // namespace zarvel
