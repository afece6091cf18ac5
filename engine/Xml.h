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

    /** The deepest nesting a document we read may have. JUCE's parser (and XmlElement's copy and
        destructor) recurse once per level, so a hand-made file nested some ten thousand deep
        overflows the stack. The deepest file the plug-in writes nests 5 levels (a preset file:
        root, preset, riff, steps, step); 32 leaves room for any later growth. */
    inline constexpr int maxDepth = 32;

    /** The greatest element nesting JUCE's parser would reach in this text (UTF-8, up to its first
        zero byte), found in one pass without recursion; -1 when it goes deeper than limit, or when
        the text holds something the parser would read another way than a plain document does (a
        DOCTYPE, markup inside an entity reference, an unquoted or unterminated attribute, an
        unterminated comment, CDATA or closing tag): none of that is in a file the plug-in writes,
        and each could hide markup from a simpler scan. Text after the root element is not read. */
    int nestingDepth (const char* utf8, int limit = maxDepth);

    /** Whether the parser may be given this text: nestingDepth is not -1. */
    inline bool isParseable (const juce::String& text) { return nestingDepth (text.toRawUTF8()) >= 0; }
} // namespace Xml
} // namespace zarvel
