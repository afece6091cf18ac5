#pragma once

#include "MidiMapping.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace zarvel
{

/**
    The learn box over one learnable control in learn mode: translucent, framed, showing the
    controller mapped to its command. A press makes its command the one being learnt (the overlay,
    its listener, decides); holding it for a second, a double-click or its cross removes the
    command's controller. Its toggle state, set only by the overlay, marks the command being
    learnt. Message thread only.
*/
class MidiMappingBox : public juce::Button,
                       private juce::Timer
{
public:
    MidiMappingBox (u8 commandId, std::shared_ptr<juce::Component> control, MidiMapping& mapping);
    ~MidiMappingBox() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The controller shown (noController for none); the overlay sets it from the mapping's
        notifications. */
    void setMappedController (u8 cc);
    u8 getMappedController() const noexcept { return mappedController; }

    /** Removes the command's controller and, if the command is being learnt, ends learning. */
    void removeMapping();

    static constexpr u8 noController = 255;

    const u8 commandId;
    const std::shared_ptr<juce::Component> control;
    std::unique_ptr<juce::DrawableButton> removeButton;

private:
    void timerCallback() override;

    /** The height of the overlay the box lies on. */
    int overlayHeight() const;

    MidiMapping& mapping;
    u8 mappedController = noController;
    float unit = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMappingBox)
};

} // namespace zarvel
