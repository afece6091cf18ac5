#pragma once

#include "Manager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

namespace zarvel
{

/**
    One riff's button in the control panel, "R1" to "R4". A click selects the riff; a click with
    Ctrl/Cmd, or on the selected riff's button, switches the riff on or off (one undo step).
    Dragged out of itself it carries "rd" and the riff index; dropped on another riff's button it
    copies the dragged riff into that riff as one undo step. The name is white while the riff is
    active, grey otherwise; the panel draws the selection behind the button.

    Message thread only. Its own mouse handling replaces the button's, so it never clicks.
*/
class RiffSelectorButton : public juce::Button,
                           public juce::DragAndDropTarget,
                           private Riff::Listener
{
public:
    static constexpr int radioGroup = 753;

    RiffSelectorButton (Manager& manager, Riff& riff, u8 riffIndex);
    ~RiffSelectorButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** The description a drag of riff index carries. */
    static juce::String describe (int riffIndex) { return "rd" + juce::String (riffIndex); }

    /** The riff index of a riff drag's description: "rd" and one of 0 to 3, nothing else. */
    static std::optional<int> parse (const juce::var& description);

    /** The image that follows the pointer during a drag. */
    juce::Image createDragImage();

    bool isRiffActive() const noexcept { return riffActive; }
    bool isDragHover() const noexcept { return dragHover; }

    Manager& manager;
    Riff& sequencer;
    const u8 riffIndex;

private:
    void activeStateChanged (bool active) override;

    bool riffActive = false;
    bool dragStarted = false;
    bool dragHover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RiffSelectorButton)
};

} // namespace zarvel
