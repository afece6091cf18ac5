#pragma once

#include "Notifier.h"
#include "PendingPosts.h"
#include "Types.h"
#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace zarvel
{
class MidiMappingListener
{
public:
    virtual ~MidiMappingListener() = default;
    virtual void midiMappingUpdated (u8 /*commandId*/) {}
    virtual void midiMapUpdated() {}
};

/**
    The map from MIDI controller number to learnable command, and the command being learnt.

    The map is a fixed table with one atomic entry per controller number (0 to 255: the settings
    panel keeps 255 for its "no controller" choice), so the audio thread and the message thread may
    read it at any time without a lock. The changes take the processor's callback lock, which the
    audio thread already holds when it learns, so two changes never interleave; they notify once
    they have let go of it. "The first entry" of a command is the one with the lowest controller
    number. The values of mapped controllers go to the CommandDispatcher.
*/
class MidiMapping : public Notifier<MidiMappingListener>
{
public:
    using Listener = MidiMappingListener;

    static constexpr u8 notLearning = 255;

    explicit MidiMapping (const juce::CriticalSection& callbackLock);
    ~MidiMapping() override;

    /** Maps cc to commandId, removing cc's old command and commandId's old controller first.
        Returns false, changing nothing, when cc already drives commandId. */
    bool setCCForCommandId (u8 commandId, u8 cc);

    /** Removes the first controller of commandId, if any. */
    void removeMappingForCommandId (u8 commandId);

    void removeMappingForCC (u8 cc);

    /** Ends learning and empties the map; always posts midiMapUpdated. */
    void clear();

    /** Ends learning and replaces the map with the "CC<n>" children of a "Mapping" element. */
    void loadFromXml (const juce::XmlElement* mappingElement);

    /** The command cc drives, or -1. Lock-free, for the audio thread. */
    int getCommandForCC (u8 cc) const noexcept;

    /** The lowest controller that drives commandId, or -1. */
    int getCCForCommandId (u8 commandId) const noexcept;

    /** Every (controller, command) pair, in controller order. Not for the audio thread. */
    std::vector<std::pair<u8, u8>> getEntries() const;

    std::atomic<u8> learnCommandId { notLearning };

    static constexpr u16 noCommand = 0xffff;
    std::array<std::atomic<u16>, 256> ccToCommand;

private:
    // The changes store under the callback lock and send after they have let go of it; a command
    // whose controller moved is told by its id.
    void eraseLocked (u8 cc, PendingPosts& changed);
    void eraseCommandLocked (u8 commandId, PendingPosts& changed);
    void postMapUpdated();
    void deliver (int id, Delivery& d) override;

    const juce::CriticalSection& callbackLock;

    JUCE_DECLARE_NON_COPYABLE (MidiMapping)
};
} // namespace zarvel
