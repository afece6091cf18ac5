#pragma once

#include "MidiCommand.h"
#include "MidiMapping.h"
#include "MidiMappingBox.h"
#include "PanelButtonLAF.h"
#include "Types.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <unordered_map>

namespace zarvel
{

/**
    The editor's MIDI-learn overlay: a translucent button over the whole window with one learn box
    per learnable control, an info line and "Clear Mappings". A press on a box makes its command
    the one being learnt; a press on the overlay itself (or its triggerClick) ends learning. The
    boxes follow the mapping's notifications, also while the overlay is hidden, and the boxes of
    the fast-preset slots follow the bar when it slides.

    Every learnable control registers itself through addMappingBox while its panel is built, so
    the editor builds the overlay before any other panel. Message thread only.
*/
class MidiMappingPanel : public juce::Button,
                         private juce::Button::Listener,
                         private MidiMapping::Listener,
                         public juce::ComponentListener
{
public:
    explicit MidiMappingPanel (MidiMapping&);
    ~MidiMappingPanel() override;

    /** The overlay of the editor built last; null while there is none. */
    static MidiMappingPanel* instance;

    /** Gives a learnable control its learn box (hidden unless visible) for commandId; the first
        registration of a command wins, and nothing happens while no overlay exists. */
    static void addMappingBox (u8 commandId, std::shared_ptr<juce::Component> control, bool visible);

    static void addMappingBox (CommandId command, std::shared_ptr<juce::Component> control, bool visible)
    {
        addMappingBox ((u8) command, std::move (control), visible);
    }

    /** Hears every registration, with or without an overlay: the order the panels register in
        is the order the overlay numbers its boxes. */
    static std::function<void (u8 commandId, juce::Component* control)> onRegistration;

    void resized() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void visibilityChanged() override;

    /** The box of a command; null when no control registered it. */
    MidiMappingBox* getBox (u8 commandId) const;
    MidiMappingBox* getBox (CommandId command) const { return getBox ((u8) command); }

    /** Shows or hides the boxes of the commands first to last (those that exist). */
    void setBoxesVisible (CommandId first, CommandId last, bool visible);

    /** Puts every box over its control. */
    void placeBoxes();

    static constexpr const char* chooseText = "Click a control to activate it for MIDI learn mode.";
    static constexpr const char* learningText = "Touch controller on your MIDI device to assign it.\r\n"
                                                "Double-click or long tap ro remove mapping.";

    /** The riff page's step view in the overlay's coordinates, which the overlay dims; the
        editor's layout writes it. */
    juce::Rectangle<int> dimmedArea;

private:
    void buttonClicked (juce::Button*) override;
    void midiMappingUpdated (u8 commandId) override;
    void midiMapUpdated() override;

    void refresh (MidiMappingBox&);
    void updateInfoLabel();
    void placeBox (MidiMappingBox&);

    PanelButtonLAF buttonLook;
    std::unordered_map<u8, std::unique_ptr<MidiMappingBox>> mappingBoxes;
    MidiMapping& midiMapping;

public:
    std::unique_ptr<juce::Label> infoLabel;
    std::unique_ptr<juce::TextButton> clearButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMappingPanel)
};

} // namespace zarvel
