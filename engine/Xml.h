#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <functional>
#include <string_view>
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

    /** JUCE's parser grows an attribute value by exact reallocation: at each entity reference in
        it, and at the text before one, it copies the value read so far, so a value's cost grows
        with the square of its references (a million "&amp;" in one value took 9 s). Element text
        grows geometrically and costs what its length costs. The check counts, for each reference
        in a value, the bytes of the value before it, and lets each value have this many: a name
        of 256 characters that are all written as references ("&#1041;") counts about 230 KB, and
        a document of values at this limit parses at about the speed of a presets file. */
    inline constexpr juce::int64 maxValueCopyBytes = 256 * 1024;

    /** What the values of one document may count beyond maxValueCopyBytes each, together: room for
        a few very long names, tens of milliseconds of copying at most. A fixed sum, not one that
        grows with the text, so that every part of a document that passes passes too (the presets
        file is checked whole, then parsed a run of presets at a time). */
    inline constexpr juce::int64 maxExtraCopyBytes = 256 * 1024 * 1024;

    /** Whether JUCE's XML writer writes this character as it is (juce_XmlElement.cpp's
        LegalCharLookupTable, 7.0.5): every other one it writes as a reference. Inline: the
        writers ask it of every character of a library. */
    inline bool isWrittenAsItIs (juce::uint32 c) noexcept
    {
        constexpr auto table = [] {
            std::array<bool, 128> asItIs {};
            constexpr std::string_view marks = " .,;:-()_+=?!$#@[]/|*%~{}'\\";

            for (size_t i = 0; i < asItIs.size(); ++i)
                asItIs[i] = (i >= 'a' && i <= 'z') || (i >= 'A' && i <= 'Z') || (i >= '0' && i <= '9') || marks.find ((char) i) != std::string_view::npos;

            return asItIs;
        }();

        return c < 128 && table[c];
    }

    /** The longest new name (a preset's, a scale's) the plug-in takes, in characters: a longer one
        is cut where it comes in (typed, pasted, imported; for names read, see readName).
        Storage::writeXml writes every character beyond ASCII as it is, and each other one in at
        most 6 bytes ("&quot;"), so such a name never counts more than its value's allowance,
        however many a document holds. */
    inline constexpr int maxNameLength = 256;
    static_assert (6 * (juce::int64) maxNameLength * (maxNameLength - 1) / 2 <= maxValueCopyBytes);

    /** A new name (typed, pasted, imported) as the plug-in keeps it: its first maxNameLength
        characters. */
    inline juce::String fittedName (const juce::String& name)
    {
        return name.substring (0, maxNameLength); // the string itself when it is shorter
    }

    /** The longest name read from a file (the presets or scales file, a project) that is kept
        whole. Earlier versions took names of any length, and their files are read as they are;
        written all as references of up to 10 bytes (the plug-in state), such a name still fits in
        maxExtraCopyBytes. */
    inline constexpr int maxReadNameLength = 4096;
    static_assert (10 * (juce::int64) maxReadNameLength * (maxReadNameLength - 1) / 2 <= maxExtraCopyBytes / 2);

    /** What a value costs the check as Storage::writeXml writes it: for each character it writes
        as a reference (& < " and the ASCII characters JUCE's writer escapes but '>'), the bytes of
        the value before it. */
    juce::int64 referenceCost (const juce::String& value);

    /** A value read from outside that the plug-in writes again (a root attribute of the presets
        file it does not know, a value of a preset kept aside by another program): whole when,
        written again, it costs at most maxValueCopyBytes, else cut as fittedName cuts a name. A
        value that costs the check nothing as read (in single quotes, say) may cost it much as
        written; cut, it can never make the writer refuse the file. */
    inline juce::String readValue (const juce::String& value)
    {
        return referenceCost (value) <= maxValueCopyBytes ? value : fittedName (value);
    }

    /** A name read from a file as the plug-in keeps it: whole when it has at most
        maxReadNameLength characters and written again costs at most maxValueCopyBytes (a name in
        any script does, only markup and control characters count), else cut as fittedName cuts
        it. The same name always comes out the same, in a preset, a slot or a project. */
    inline juce::String readName (const juce::String& name)
    {
        return name.length() <= maxReadNameLength ? readValue (name) : fittedName (name);
    }

    /** What a document we read may hold; tests lower them. */
    struct Limits
    {
        int depth = maxDepth;
        juce::int64 valueCopyBytes = maxValueCopyBytes;
        juce::int64 extraCopyBytes = maxExtraCopyBytes;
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

        /** What the attribute values of each child of the root cost beyond their own allowance
            (Limits::valueCopyBytes), in the order of childEnds: 0 for a child within them all. */
        std::vector<juce::int64> childExtras;

        /** Asked after each child of the root: the walk gives up (-1) once it says so. */
        std::function<bool()> stopped;
    };

    /** nestingDepth, filling outline on the way. */
    int nestingDepth (const char* utf8, const Limits& limits, Outline& outline);

    /** Whether the parser may be given this text: nestingDepth is not -1. */
    inline bool isParseable (const juce::String& text) { return nestingDepth (text.toRawUTF8()) >= 0; }
} // namespace Xml
} // namespace zarvel
