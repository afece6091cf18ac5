/*
 * Gives one riff's selector button its own click, drag and drop handling in place of the button's.
 * mouseDown clears dragStarted. mouseDrag starts a JUCE drag, once per press, as soon as the
 * pointer leaves the button. mouseUp selects or toggles only when no drag started. As a drop
 * target it accepts another riff's description and copies that riff in one undo step. riffActive
 * mirrors the riff's active state through its listener and decides the text colour.
 */
#include "RiffSelectorButton.h"
#include "Colours.h"
#include "EditPath.h"
#include "Fonts.h"
#include "Percent.h"

namespace zarvel
{

// The index counts from zero, so riff 0 is named "R1".
RiffSelectorButton::RiffSelectorButton (Manager& m, Riff& riff, u8 index)
    : juce::Button ("R" + juce::String ((int) index + 1)),
      manager (m),
      sequencer (riff),
      riffIndex (index)
{
    setButtonText (getName());
    setRadioGroupId (radioGroup);
    setToggleState (riffIndex == manager.selectedRiff.load(), juce::dontSendNotification);
    riffActive = sequencer.isActive();
    sequencer.addListener (this);
}

RiffSelectorButton::~RiffSelectorButton()
{
    sequencer.removeListener (this);
}

std::optional<int> RiffSelectorButton::parse (const juce::var& description)
{
    const auto text = description.toString();

    // Exactly three characters: "rd0" to "rd3" parse, while "rd4", "rd10" and "xd1" give nothing.
    if (! text.startsWith ("rd") || text.length() != 3)
        return std::nullopt;

    const auto digit = text[2];

    if (digit < '0' || digit > '3')
        return std::nullopt;

    return (int) (digit - '0');
}

//==============================================================================
void RiffSelectorButton::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void RiffSelectorButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled() || dragStarted)
        return;

    const auto p = e.getPosition();

    // While the pointer stays inside the button, the press remains a click.
    if (p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight())
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (container == nullptr)
        return;

    // Set before dragging starts, so later drag events of the same press start no second drag, and
    // mouseUp does nothing.
    dragStarted = true;
    // The image is drawn at this offset from the pointer, so the pointer sits at its horizontal
    // centre and 80% down: with w 60 and h 40, the offset is -30, -32.
    const juce::Point<int> offset { -(int) (0.5f * (float) getWidth()), -(int) (0.8f * (float) getHeight()) };
    container->startDragging (describe (riffIndex), this, juce::ScaledImage (createDragImage()), false, &offset, &e.source);
}

void RiffSelectorButton::mouseUp (const juce::MouseEvent& e)
{
    // A press that became a drag neither selects nor toggles.
    if (! isEnabled() || dragStarted)
        return;

    // On and off is this button's riff's, whatever all mode says.
    if (e.mods.isCommandDown() || getToggleState())
    {
        EditPath::inOneStep (manager, [this] { sequencer.setActive (! sequencer.isActive()); });
        return;
    }

    manager.setSelectedRiff (riffIndex);
}

juce::Image RiffSelectorButton::createDragImage()
{
    const int w = juce::jmax (1, getWidth()), h = juce::jmax (1, getHeight());
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setColour (Colours::panelBackground.withAlpha ((juce::uint8) 0x4c));
    g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (Colours::whiteText);
    g.setFont (Fonts::extrabold (Percent::of ((float) h, 40.0f), 0.1f));
    g.drawFittedText (getName(), 0, 0, w, h, juce::Justification::centred, 1);
    return image;
}

//==============================================================================
bool RiffSelectorButton::isInterestedInDragSource (const SourceDetails& details)
{
    const auto source = parse (details.description);
    // A button ignores its own riff's drag, so dropping a riff on itself copies nothing.
    return source.has_value() && *source != riffIndex;
}

void RiffSelectorButton::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void RiffSelectorButton::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void RiffSelectorButton::itemDropped (const SourceDetails& details)
{
    if (const auto source = parse (details.description); source.has_value() && *source != riffIndex)
        EditPath::inOneStep (manager, [this, &source] { sequencer.copyFromOther (manager.sequencers[(size_t) *source].get()); });

    // The hover highlight is cleared whether or not the drop copied anything.
    dragHover = false;
    repaint();
}

//==============================================================================
void RiffSelectorButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();

    if (dragHover)
    {
        g.setColour (Colours::gradientLeft);
        g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);
    }

    // Driven by riffActive, which activeStateChanged keeps up to date, not by the toggle state.
    g.setColour (riffActive ? Colours::whiteText : Colours::greyText);
    g.setFont (Fonts::bold (Percent::of ((float) h, 27.0f), 0.1f));
    g.drawFittedText (getName(), getLocalBounds().reduced (2), juce::Justification::centred, 1, 0.8f);
}

void RiffSelectorButton::activeStateChanged (bool active)
{
    riffActive = active;
    repaint();
}

} // namespace zarvel
