#pragma once

#include <juce_core/juce_core.h>

namespace zarvel
{
/** What the user is told when a change to a named preset or scale ("kept", "deleted", "in slot
    3"..) holds for this session but its file could not be written, with why when that is known. */
inline juce::String notWrittenMessage (const juce::String& name, const juce::String& change, const juce::File& file, const juce::String& why)
{
    return "\"" + name + "\" is " + change + " for this session, but " + file.getFullPathName() + " could not be written"
        + (why.isEmpty() ? "." : ": " + why + ".");
}
} // namespace zarvel
