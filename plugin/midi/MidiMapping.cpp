/*
 * Keeps the controller-to-command table. Changes take the callback lock, collect the ids of the
 * commands they touched in a PendingPosts, and send those only after letting go of the lock.
 * getCommandForCC and getCCForCommandId read the atomic entries with no lock at all. clear and
 * loadFromXml instead end learning, rewrite the whole table and post one map-wide update. Loading
 * parses the state outside the lock, so a thread waiting on that lock waits only for the 256
 * stores.
 */
#include "MidiMapping.h"

namespace zarvel
{
namespace
{
    // The integer at the end of a tag, modulo 256, as JUCE's trailing-integer parse reads it, but
    // without its overflow on long digit runs.
    u8 trailingNumberModulo256 (const juce::String& text)
    {
        // Digits are read from the right, with both the value and the place weight kept mod 256,
        // so any digit run stays in range. For "CC300", the digits 0, 0 and then 3 × 100 give 300,
        // masked to 44, which is 300 mod 256.
        unsigned value = 0, weight = 1;

        for (int i = text.length() - 1; i >= 0; --i)
        {
            const auto c = text[i];

            if (c < '0' || c > '9')
            {
                // A minus sign just before the digits negates the value mod 256, so "CC-1" yields
                // 255.
                if (c == '-')
                    value = 0u - value;

                break;
            }

            value = (value + weight * (unsigned) (c - '0')) & 0xffu;
            weight = (weight * 10u) & 0xffu;
        }

        return (u8) (value & 0xffu);
    }
}

MidiMapping::MidiMapping (const juce::CriticalSection& callbackLockIn)
    : callbackLock (callbackLockIn)
{
    // Every controller starts unmapped; noCommand lies outside the 0..255 command range, so it
    // never equals a real id.
    for (auto& entry : ccToCommand)
        entry.store (noCommand);
}

MidiMapping::~MidiMapping()
{
    close();
}

void MidiMapping::deliver (int id, Delivery& d)
{
    // Learning happens on the audio thread: one id per command.
    d.call ([id] (Listener& l) { l.midiMappingUpdated ((u8) id); });
}

void MidiMapping::postMapUpdated()
{
    post ([] (Listener& l) { l.midiMapUpdated(); });
}

void MidiMapping::eraseLocked (u8 cc, PendingPosts& changed)
{
    // The exchange clears the entry and returns what it held in one step, so only a controller
    // that really drove a command reports one.
    const auto old = ccToCommand[cc].exchange (noCommand);

    if (old != noCommand)
        changed.add (*this, (int) old);
}

void MidiMapping::eraseCommandLocked (u8 commandId, PendingPosts& changed)
{
    // Only the lowest controller of the command is cleared; a command loaded onto several
    // controllers keeps the others.
    const int cc = getCCForCommandId (commandId);

    if (cc >= 0)
        eraseLocked ((u8) cc, changed);
}

bool MidiMapping::setCCForCommandId (u8 commandId, u8 cc)
{
    PendingPosts changed;

    {
        const juce::ScopedLock sl (callbackLock);

        if (ccToCommand[cc].load() == commandId)
            return false;

        // Example: command 5 is on cc 10 and cc 20 drives 7. Setting 5 on 20 clears 20 and records
        // 7, then clears 10 and records 5, stores 5 at 20 and records 5 for the new entry.
        eraseLocked (cc, changed);
        eraseCommandLocked (commandId, changed);
        ccToCommand[cc].store (commandId);
        changed.add (*this, commandId);
    }

    // Sent once the lock is released, so listeners never run while the callback lock is held.
    changed.send();
    return true;
}

void MidiMapping::removeMappingForCommandId (u8 commandId)
{
    PendingPosts changed;

    {
        const juce::ScopedLock sl (callbackLock);
        eraseCommandLocked (commandId, changed);
    }

    changed.send();
}

void MidiMapping::removeMappingForCC (u8 cc)
{
    PendingPosts changed;

    {
        const juce::ScopedLock sl (callbackLock);
        eraseLocked (cc, changed);
    }

    changed.send();
}

void MidiMapping::clear()
{
    {
        const juce::ScopedLock sl (callbackLock);
        // Learning ends under the same lock as the table is emptied, so a learn made while holding
        // that lock cannot land between the two steps.
        learnCommandId.exchange (notLearning);

        for (auto& entry : ccToCommand)
            entry.store (noCommand);
    }

    postMapUpdated();
}

void MidiMapping::loadFromXml (const juce::XmlElement* mappingElement)
{
    if (mappingElement == nullptr)
        return;

    // Read first; only the table's stores happen under the lock.
    std::array<u16, 256> map;
    map.fill (noCommand);

    for (auto* child : mappingElement->getChildIterator())
    {
        const auto& tag = child->getTagName();

        if (! tag.startsWith ("CC"))
            continue;

        // Any number read from a state lands in 0..255, like the byte it was written from.
        const auto cc = trailingNumberModulo256 (tag);
        // Only the low byte of cId is kept. When two tags name the same controller number, the
        // later one overwrites the earlier.
        map[cc] = (u16) (child->getIntAttribute ("cId", 255) & 0xff);
    }

    {
        const juce::ScopedLock sl (callbackLock);
        learnCommandId.exchange (notLearning);

        for (size_t cc = 0; cc < map.size(); ++cc)
            ccToCommand[cc].store (map[cc]);
    }

    postMapUpdated();
}

int MidiMapping::getCommandForCC (u8 cc) const noexcept
{
    const auto command = ccToCommand[cc].load (std::memory_order_relaxed);
    return command == noCommand ? -1 : (int) command;
}

int MidiMapping::getCCForCommandId (u8 commandId) const noexcept
{
    // The scan runs upward, so the lowest matching controller wins; each call may load all 256
    // entries.
    for (int cc = 0; cc < (int) ccToCommand.size(); ++cc)
        if (ccToCommand[(size_t) cc].load (std::memory_order_relaxed) == commandId)
            return cc;

    return -1;
}

std::vector<std::pair<u8, u8>> MidiMapping::getEntries() const
{
    std::vector<std::pair<u8, u8>> entries;

    for (int cc = 0; cc < (int) ccToCommand.size(); ++cc)
    {
        // Each entry is loaded on its own, so a change made during the scan can show in some
        // entries and not in others.
        const auto command = ccToCommand[(size_t) cc].load();

        if (command != noCommand)
            entries.emplace_back ((u8) cc, (u8) command);
    }

    return entries;
}
} // namespace zarvel
