#pragma once

#include "Types.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace zarvel
{

/**
    The MIDI-learn overlay's registry of learnable controls. Every panel registers its learnable
    controls here while it is built; the overlay, which gives each a learn box, does not exist yet,
    so instance stays null and a registration is dropped, as it is whenever no overlay exists.
*/
class MidiMappingPanel
{
public:
    /** The editor's overlay; null while there is none. */
    static MidiMappingPanel* instance;

    /** Gives a learnable control its learn box (hidden unless visible) for commandId; the first
        registration of a command wins. Message thread. */
    static void addMappingBox (u8 commandId, std::shared_ptr<juce::Component> control, bool visible);

    /** Hears every registration, with or without an overlay: the order the panels register in
        is the order the overlay numbers its boxes. */
    static std::function<void (u8 commandId, juce::Component* control)> onRegistration;
};

} // namespace zarvel
