// The check that runs before every parse: it must find at least the nesting JUCE's parser
// reaches, whatever comments, CDATA, quoted text or entity references try to hide, refuse what the
// parser would drop after the root or take seconds over, and never refuse a document of the kind
// the plug-in writes.
#include "Xml.h"
#include <gtest/gtest.h>

using namespace zarvel;

namespace
{
juce::String nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
{
    return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
}

/** The deepest element of a parsed document (the root counts 1). */
int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;

    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, depthOf (*child));

    return deepest + 1;
}

int scan (const juce::String& text, int limit = Xml::maxDepth) { return Xml::nestingDepth (text.toRawUTF8(), limit); }
} // namespace

TEST (XmlDepth, NestingAtTheLimitPassesAndOneMoreIsRefused)
{
    EXPECT_EQ (scan (nested (Xml::maxDepth)), Xml::maxDepth);
    EXPECT_EQ (scan (nested (Xml::maxDepth + 1)), -1);

    // Far too deep to parse, refused in one pass; unclosed tags count as well.
    EXPECT_EQ (scan (nested (200000)), -1);
    EXPECT_EQ (scan (juce::String::repeatedString ("<a>", 200000)), -1);
    EXPECT_EQ (scan (nested (40, "<a x='1'>")), -1);
}

TEST (XmlDepth, WhatTheScanAcceptsTheParserReadsNoDeeper)
{
    const struct
    {
        const char* text;
        int depth; // -1: refused
    } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"1\">\r\n  <b c=\"x\"/>\r\n  <b><c>5</c></b>\r\n</r>\r\n", 3 },
        { "  <!-- <a><a><a> --> <?pi <a><a> ?><r/>", 0 }, // a self-closed root opens nothing
        { "<r><!-- <a><a> --><b/></r>", 1 },
        { "<r><![CDATA[<a><a><a>]]></r>", 1 },
        { "<r a=\"/>\" b='>'><c x=\"</r>\"/></r>", 1 }, // '>' and "/>" inside quotes
        { "<r a = \"1\" ><c/></r>", 1 },
        { "<r <!-- /> --> ><a></a></r>", 2 }, // the parser skips a comment inside a tag
        { "<r>x &amp; y &lt;a&gt; &#60; &#x3c; &unknown; <a>t</a></r>", 2 },
        { "< r><a></a></r>", 2 }, // the parser allows a gap after '<'
        { "not xml", 0 },
        { "", 0 },
        // Refused: each is something the parser reads in a way a plain scan would not.
        { "<!DOCTYPE r [<!ENTITY e \"<a><a>\">]><r>&e;</r>", -1 },
        { "<r>&<a><a>;</r>", -1 }, // an unknown entity's name is parsed as markup
        { "<r>&<!--;<a><a></a></a>--></r>", -1 },
        { "<r>x &amp</r>", -1 },
        { "<r a=\"&x\"><a></a></r>", -1 }, // the parser would leave the quotes at the open reference
        { "<r a=\"&#x\"<a>\"/>", -1 },
        { "<r a=1><a></a></r>", -1 },
        { "<r a\"<a><a>\"></r>", -1 },
        { "<r a=\"1></r>", -1 },
        { "<r><?pi?>x</r>", -1 }, // the parser loops on this
        { "<r><!-- open <a><a></r>", -1 },
        { "<r><![CDATA[ <a><a></r>", -1 },
        { "<r></r", -1 },
        { "<r><a>", -1 },
        { "<r>\xc3\xa9<\xc3\xa9/></r>", -1 }, // a name the parser may read differently by locale
    };

    for (auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (scan (text), c.depth) << c.text;

        auto parsed = c.depth > 0 ? juce::parseXML (text) : nullptr;

        if (parsed != nullptr)
        {
            EXPECT_LE (depthOf (*parsed), c.depth + 1) << c.text; // a self-closed leaf adds one
        }
    }
}

// JUCE's parser stops at the end of the root element: whatever follows is dropped, and a file
// rewritten from what was read loses it. Only what carries nothing may follow.
TEST (XmlCheck, OnlyWhiteSpaceCommentsAndInstructionsFollowTheRoot)
{
    const struct
    {
        const char* text;
        int depth;
    } cases[] = {
        { "<r><a/></r>\r\n\t \r\n", 1 },
        { "<r/> <!-- a note --> <?app x?>\n<!---->", 0 },
        { "<r><a/></r><b><b><b><b></b></b></b></b>", -1 },
        { "<r/><r/>", -1 },
        { "<r/>\n<?xml version=\"1.0\"?>\n<r/>", -1 }, // two files run together
        { "<r/>text", -1 },
        { "<r/></r>", -1 },
        { "<r/><![CDATA[x]]>", -1 },
        { "<r/><!-- open", -1 },
        { "<r/><?open", -1 },
    };

    for (auto& c : cases)
        EXPECT_EQ (scan (c.text), c.depth) << c.text;
}

// JUCE's parser copies an attribute value read so far at each entity reference in it (and at the
// text before one): a million "&amp;" in one value took seconds. The check counts, for each '&' of
// a value, the bytes of the value before it: up to 256 KiB per value, and beyond that 256 MiB for
// all values of the document together. Element text and references in it cost linear time only,
// and every name the plug-in writes, each non-ASCII character a reference, is well inside.
TEST (XmlCheck, EntityReferencesInAValueAreReadUpToItsLimits)
{
    constexpr int perValue = 256 * 1024;
    constexpr juce::int64 beyond = 256 * 1024 * 1024;
    const auto times = [] (const char* text, int count) { return juce::String::repeatedString (text, count); };
    const auto in = [] (const juce::String& elements) { return "<r>" + elements + "</r>"; };

    // An element whose value holds text bytes of text, then refs references "&amp;" (each counts
    // the bytes before it: text, plus five for each reference before it).
    const auto value = [&times] (int text, int refs) { return "<p v=\"" + times ("x", text) + times ("&amp;", refs) + "\"/>"; };

    // 64 references after 4 MiB of text, then a value taking what is left of the document's sum.
    const auto big = value (4 * 1024 * 1024, 64);
    const auto bigBeyond = 64 * juce::int64 (4 * 1024 * 1024) + 5 * 64 * 63 / 2 - perValue;
    const auto full = big + value (perValue + (int) (beyond - bigBeyond), 1);

    // A name of 256 Japanese characters, as the writer writes it.
    const auto name = "<p name=\"" + times ("&#12354;", 256) + "\"/>";

    const struct
    {
        const char* what;
        juce::String text;
        bool read;
    } cases[] = {
        { "200,000 in element text", in (times ("&amp;", 100000) + "<a/>" + times ("&#38;", 100000)), true },
        { "one in each of 200,000 values", in (times ("<p n=\"&lt;\"/>", 200000)), true },
        { "2,000 long names, each within its value's limit", in (times (name.toRawUTF8(), 2000)), true },
        { "70 values, each at its limit", in (times (value (perValue, 1).toRawUTF8(), 70)), true },
        { "a value's text does not count in the next value", "<r a=\"" + times ("x", 20000000) + "\" b=\"&amp;\"/>", true },
        { "first in a long value", "<r a=\"&amp;" + times ("x", 20000000) + "\"/>", true },
        { "the document's sum beyond the values' limits, at its limit", in (full), true },
        { "and a value at its limit", in (full + value (perValue, 1)), true },
        { "and a value one byte past it", in (full + value (perValue + 1, 1)), false },
        { "10,367 in one value", in (value (0, 10367)), true },
        { "10,368 in one value", in (value (0, 10368)), false },
        { "a million in one value", in (value (0, 1000000)), false },
        { "a thousand after 5 MB in one value", in (value (5000000, 1000)), false },
        // The parser ends a numeric reference after 12 characters: each '&' up to the ';' may
        // start one, and copy the value.
        { "a thousand inside one reference after 1 MiB", "<r a=\"" + times ("x", 1 << 20) + times ("&#1", 1000) + ";\"/>", false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (scan (c.text) >= 0, c.read) << c.what;

        if (c.read)
        {
            EXPECT_NE (juce::parseXML (c.text), nullptr) << c.what;
        }
    }
}

TEST (XmlDepth, TheLimitIsAParameter)
{
    EXPECT_EQ (scan (nested (5), 5), 5);
    EXPECT_EQ (scan (nested (6), 5), -1);
    EXPECT_TRUE (Xml::isParseable (nested (Xml::maxDepth)));
    EXPECT_FALSE (Xml::isParseable (nested (Xml::maxDepth + 1)));
}
