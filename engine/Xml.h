#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <vector>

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

    /** The most entity references ("&amp;", "&#38;", ...) a document we read may hold. The plug-in
        writes one for each of & < > " and each control character in a preset or scale name, some
        thousands in a large library with such names; each costs the parser a string of its own. */
    inline constexpr int maxEntityReferences = 100000;

    /** JUCE's parser grows an attribute value by exact reallocation, so every reference in it
        copies the whole value read so far: a few thousand after a long run of text take seconds,
        a million in one value much longer. The text that stands before each reference in its
        value, summed over the document, may be this long: a name that long with a reference in it
        is no name the plug-in stores, and copying it twice over takes milliseconds. */
    inline constexpr juce::int64 maxEntityCopyBytes = 16 * 1024 * 1024;

    /** What a document we read may hold; tests lower them. */
    struct Limits
    {
        int depth = maxDepth;
        int entityReferences = maxEntityReferences;
        juce::int64 entityCopyBytes = maxEntityCopyBytes;
    };

    /** The greatest element nesting JUCE's parser would reach in this text (UTF-8, up to its first
        zero byte), found in one pass without recursion; -1 when the text is beyond the limits,
        when anything but white space, comments and processing instructions follows the root
        element (the parser would drop it unread), or when the text holds something the parser
        would read another way than a plain document does (a DOCTYPE, markup inside an entity
        reference, an unquoted or unterminated attribute, an unterminated comment, CDATA or closing
        tag): none of that is in a file the plug-in writes, and each could hide markup from a
        simpler scan. */
    int nestingDepth (const char* utf8, const Limits& limits);
    inline int nestingDepth (const char* utf8, int depthLimit = maxDepth) { return nestingDepth (utf8, Limits { depthLimit }); }

    /** Where the root element's content lies, as nestingDepth walks the text: byte offsets from
        its start, for reading a large document a run of the root's children at a time. */
    struct Outline
    {
        /** Just after the root's start tag, and at the '<' of its end tag (both 0 for a root that
            closes itself). */
        size_t contentStart = 0, contentEnd = 0;

        /** Just after each child element of the root, in order. */
        std::vector<size_t> childEnds;

        /** Asked after each child of the root: the walk gives up (-1) once it says so. */
        std::function<bool()> stopped;
    };

    /** nestingDepth, filling outline on the way. */
    int nestingDepth (const char* utf8, const Limits& limits, Outline& outline);

    /** Whether the parser may be given this text: nestingDepth is not -1. */
    inline bool isParseable (const juce::String& text) { return nestingDepth (text.toRawUTF8()) >= 0; }
} // namespace Xml
} // namespace zarvel
