/*
 * Keeps a table from controller number to command id in atomics, so lookups take no lock, while
 * every change holds the shared callback lock and posts a listener notification. setCCForCommandId
 * erases both old pairings before storing the new one. clear and loadFromXml rebuild the whole
 * table, stop learning, and post a single map-wide update.
 */
#include "VLMidiMapping.h"

namespace
{
    // The integer at the end of a tag, modulo 256, as JUCE's trailing-integer parse reads it, but
    // without its overflow on long digit runs.
    u8 trailingNumberModulo256 (const juce::String& text)
    {
        // Digits are added right to left, each times its power of ten, with both kept mod 256: in
        // "CC300" the 3 has weight 100, giving 300, masked to 44. A tag with no trailing digits
        // gives 0.
        unsigned value = 0, weight = 1;

        for (int i = text.length() - 1; i >= 0; --i)
        {
            const auto c = text[i];

            if (c < '0' || c > '9')
            {
                // A minus sign negates the result mod 256, so "CC-1" reads as 255.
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

VLMidiMapping::VLMidiMapping (VLManager* managerIn, VLRiffArray* sequencersIn, juce::CriticalSection& callbackLockIn)
    : manager (managerIn),
      sequencers (sequencersIn),
      callbackLock (callbackLockIn)
{
    for (auto& entry : ccToCommand)
        entry.store (noCommand);
}

void VLMidiMapping::postMappingUpdated (u8 commandId)
{
    post ([commandId] (Listener& l) { l.midiMappingUpdated (commandId); });
}

bool VLMidiMapping::eraseLocked (u8 cc)
{
    const auto old = ccToCommand[cc].exchange (noCommand);

    if (old == noCommand)
        return false;

    postMappingUpdated ((u8) old);
    return true;
}

bool VLMidiMapping::setCCForCommandId (u8 commandId, u8 cc)
{
    const juce::ScopedLock sl (callbackLock);

    // Asking for the pairing already in place changes nothing and posts nothing.
    if (ccToCommand[cc].load() == commandId)
        return false;

    // Example: command 5 on CC 10 is moved to CC 20, which held command 7. This notifies 7, then
    // 5, then 5 again below. These calls re-enter callbackLock, which JUCE's CriticalSection
    // allows.
    removeMappingForCC (cc);
    removeMappingForCommandId (commandId);

    ccToCommand[cc].store (commandId);
    postMappingUpdated (commandId);
    return true;
}

void VLMidiMapping::removeMappingForCommandId (u8 commandId)
{
    const juce::ScopedLock sl (callbackLock);
    // Only the lowest controller holding the command is found, and loadFromXml can put one command
    // on several controllers.
    const int cc = getCCForCommandId (commandId);

    if (cc >= 0)
        eraseLocked ((u8) cc);
}

void VLMidiMapping::removeMappingForCC (u8 cc)
{
    const juce::ScopedLock sl (callbackLock);
    eraseLocked (cc);
}

void VLMidiMapping::clear()
{
    const juce::ScopedLock sl (callbackLock);
    learnCommandId.exchange (notLearning);

    for (auto& entry : ccToCommand)
        entry.store (noCommand);

    post ([] (Listener& l) { l.midiMapUpdated(); });
}

void VLMidiMapping::loadFromXml (const juce::XmlElement* mappingElement)
{
    // A null element leaves the mapping and the learn state untouched.
    if (mappingElement == nullptr)
        return;

    const juce::ScopedLock sl (callbackLock);
    learnCommandId.exchange (notLearning);

    for (auto& entry : ccToCommand)
        entry.store (noCommand);

    for (auto* child : mappingElement->getChildIterator())
    {
        const auto& tag = child->getTagName();

        if (! tag.startsWith ("CC"))
            continue;

        // Any number read from a state lands in 0..255, like the byte it was written from.
        const auto cc = trailingNumberModulo256 (tag);
        // A child without cId reads as 255, and a later tag for the same controller overwrites an
        // earlier one.
        const auto command = (u8) (child->getIntAttribute ("cId", 255) & 0xff);
        ccToCommand[cc].store (command);
    }

    post ([] (Listener& l) { l.midiMapUpdated(); });
}

int VLMidiMapping::getCommandForCC (u8 cc) const noexcept
{
    const auto command = ccToCommand[cc].load (std::memory_order_relaxed);
    return command == noCommand ? -1 : (int) command;
}

int VLMidiMapping::getCCForCommandId (u8 commandId) const noexcept
{
    for (int cc = 0; cc < (int) ccToCommand.size(); ++cc)
        if (ccToCommand[(size_t) cc].load (std::memory_order_relaxed) == commandId)
            return cc;

    return -1;
}

std::vector<std::pair<u8, u8>> VLMidiMapping::getEntries() const
{
    std::vector<std::pair<u8, u8>> entries;

    for (int cc = 0; cc < (int) ccToCommand.size(); ++cc)
    {
        const auto command = ccToCommand[(size_t) cc].load();

        if (command != noCommand)
            entries.emplace_back ((u8) cc, (u8) command);
    }

    return entries;
}
