#include "Xml.h"
#include <cstring>
#include <utility>

namespace zarvel
{
namespace
{
    // As JUCE's parser sees UTF-8 text: white space is ASCII only, and names are made of these
    // ASCII characters (a name with any other character is refused, not guessed at).
    bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

    bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == ':' || c == '.';
    }

    bool startsWith (const char* p, const char* prefix) { return std::strncmp (p, prefix, std::strlen (prefix)) == 0; }

    /** Walks the text along the path of juce::XmlDocument, keeping count of the open elements and
        of what the entity references in attribute values cost the parser. */
    class Scan
    {
    public:
        Scan (const char* text, const Xml::Limits& limitsIn, Xml::Outline* outlineIn = nullptr)
            : start (text),
              p (text),
              limits (limitsIn),
              outline (outlineIn)
        {}

        int run()
        {
            if (! skipSpace() || *p != '<')
                return 0; // no element: the parser reads nothing either

            if (p[1] == '!')
                return -1; // a DOCTYPE may define entities that expand to markup, or to themselves

            if (! startTag())
                return -1;

            if (outline != nullptr && depth > 0)
            {
                outline->contentStart = (size_t) (p - start);
                extraBeforeChild = extraCopy;
            }

            while (depth > 0)
                if (! contentStep())
                    return -1;

            // A second element (or text) after the root would be dropped, and lost at the next save.
            if (! skipSpace() || *p != 0)
                return -1;

            return deepest;
        }

    private:
        const char* const start;
        const char* p;
        const Xml::Limits limits;
        Xml::Outline* const outline;
        int depth = 0, deepest = 0;
        juce::int64 valueCopy = 0, extraCopy = 0, extraBeforeChild = 0;

        /** White space, comments and processing instructions, where the parser skips them (also
            inside a tag); false at an unterminated one. Between an element's children a processing
            instruction is refused: the parser steps back over it when text follows, and loops. */
        bool skipSpace (bool instructions = true)
        {
            for (;;)
            {
                while (isSpace (*p))
                    ++p;

                const char* end = nullptr;

                if (startsWith (p, "<!--"))
                    end = std::strstr (p + 4, "-->");
                else if (startsWith (p, "<?") && instructions)
                    end = std::strstr (p + 2, "?>");
                else
                    return true;

                if (end == nullptr)
                    return false;

                p = end + (p[1] == '!' ? 3 : 2);
            }
        }

        /** At '&': the parser takes everything up to the next ';' as the reference (a character
            reference may stop earlier). With no markup and no quote in that stretch, how much of it
            the parser takes changes nothing; an entity named "<a>..." would be parsed as elements.
            In an attribute value (valueStart set) each '&' of the stretch may start a reference of
            its own (a numeric one ends after 12 characters), which copies the value read so far:
            at most as long as the text before it. */
        bool skipEntity (const char* valueStart)
        {
            const auto* end = std::strchr (p, ';');

            if (end == nullptr)
                return false;

            for (auto* c = p; c < end; ++c)
            {
                if (*c == '<' || *c == '>' || *c == '"' || *c == '\'')
                    return false;

                if (*c == '&' && valueStart != nullptr && ! copies (c - valueStart))
                    return false;
            }

            p = end + 1;
            return true;
        }

        /** A copy of this many bytes of the current attribute value; false past the limits. */
        bool copies (juce::int64 bytes)
        {
            valueCopy += bytes;
            return valueCopy - limits.valueCopyBytes <= limits.extraCopyBytes - extraCopy;
        }

        /** The current attribute value ended: what it cost beyond its own allowance stays counted. */
        void valueEnded()
        {
            extraCopy += juce::jmax ((juce::int64) 0, valueCopy - limits.valueCopyBytes);
            valueCopy = 0;
        }

        /** Text up to the stop character, entities checked on the way; false at the end. */
        bool skipTextUpTo (char stop, const char* valueStart = nullptr)
        {
            while (*p != stop)
            {
                if (*p == 0)
                    return false;

                if (*p != '&')
                    ++p;
                else if (! skipEntity (valueStart))
                    return false;
            }

            return true;
        }

        bool skipName()
        {
            if (! isNameChar (*p))
                return false;

            while (isNameChar (*p))
                ++p;

            return static_cast<unsigned char> (*p) < 0x80;
        }

        /** At the '<' of a start tag: its name and attributes. Opens an element unless the tag
            closes itself. */
        bool startTag()
        {
            ++p;

            if (! isNameChar (*p) && ! skipSpace()) // the parser allows a gap after '<'
                return false;

            if (! skipName())
                return false;

            for (;;)
            {
                if (! skipSpace())
                    return false;

                if (p[0] == '/' && p[1] == '>')
                {
                    p += 2;
                    return depth != 1 || childEnded();
                }

                if (*p == '>')
                {
                    ++p;
                    deepest = juce::jmax (deepest, ++depth);
                    return depth <= limits.depth;
                }

                if (! skipName() || ! skipSpace() || *p != '=')
                    return false;

                ++p;

                if (! skipSpace() || (*p != '"' && *p != '\''))
                    return false;

                const auto quote = *p++;

                if (! skipTextUpTo (quote, p))
                    return false;

                valueEnded();
                ++p;
            }
        }

        /** A child of the root ended just before p. */
        bool childEnded()
        {
            if (outline == nullptr)
                return true;

            outline->childEnds.push_back ((size_t) (p - start));
            outline->childExtras.push_back (extraCopy - std::exchange (extraBeforeChild, extraCopy));
            return outline->stopped == nullptr || ! outline->stopped();
        }

        /** One step inside an open element: a tag, a CDATA section or a run of text. */
        bool contentStep()
        {
            if (! skipSpace (false) || *p == 0 || startsWith (p, "<?"))
                return false; // at the end: unmatched tags, which the parser refuses too

            if (*p == '<')
            {
                if (p[1] == '/')
                {
                    const auto* end = std::strchr (p, '>');

                    if (end == nullptr)
                        return false;

                    if (outline != nullptr && depth == 1)
                        outline->contentEnd = (size_t) (p - start);

                    p = end + 1;
                    return --depth != 1 || childEnded();
                }

                if (startsWith (p + 1, "![CDATA["))
                {
                    const auto* end = std::strstr (p + 9, "]]>");

                    if (end == nullptr)
                        return false;

                    p = end + 3;
                    return true;
                }

                return startTag();
            }

            // Text up to the next '<' (a comment there is skipped by the next step, as the parser
            // skips it inside the text).
            return skipTextUpTo ('<');
        }
    };
} // namespace

juce::int64 Xml::referenceCost (const juce::String& value)
{
    juce::int64 written = 0, cost = 0;

    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        // Storage::writeXml writes a character beyond ASCII as it is, but no character at all (a
        // surrogate): that one stays a reference ("&#55296;").
        const bool character = c < 0xd800 || (c > 0xdfff && c <= 0x10ffff);

        if (c >= 0x80 && character)
        {
            written += (juce::int64) juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c);
            continue;
        }

        // Storage::writeXml writes '>' in a value as it is.
        if (isWrittenAsItIs (c) || c == '>')
        {
            ++written;
            continue;
        }

        cost += written;

        if (c >= 0x80)
        {
            written += 3 + juce::String (c).length(); // "&#55296;"
            continue;
        }

        written += c == '&' ? 5 : c == '"' ? 6
            : c == '<'                     ? 4
            : c < 10                       ? 4
            : c < 100                      ? 5
                                           : 6; // "&#9;" to "&#127;"
    }

    return cost;
}

int Xml::nestingDepth (const char* utf8, const Limits& limits)
{
    return utf8 != nullptr ? Scan (utf8, limits).run() : 0;
}

int Xml::nestingDepth (const char* utf8, const Limits& limits, Outline& outline)
{
    return utf8 != nullptr ? Scan (utf8, limits, &outline).run() : 0;
}
} // namespace zarvel
