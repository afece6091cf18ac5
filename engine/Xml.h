#pragma once

#include <juce_core/juce_core.h>

namespace zarvel
{
namespace Xml
{
    /** The first child with this tag, letter case ignored, as the stored states and presets are
        read. (JUCE's getChildByName asserts on a case mismatch in debug builds.) */
    inline juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }
}
} // namespace zarvel
