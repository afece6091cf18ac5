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

// Each entity reference costs JUCE's parser a string of its own, and one in an attribute value a
// copy of the value read so far: a million in a value took seconds, as did a thousand after a long
// run of text. Both limits stand far above what the plug-in writes (a reference for each & < > " in
// a name).
TEST (XmlCheck, EntityReferencesAreReadUpToTheLimits)
{
    const int n = Xml::maxEntityReferences;
    const auto budget = (int) Xml::maxEntityCopyBytes;
    const auto times = [] (const char* text, int count) { return juce::String::repeatedString (text, count); };
    const auto value = [] (const juce::String& text) { return "<r a=\"" + text + "\"/>"; };

    const struct
    {
        const char* what;
        juce::String text;
        bool read;
    } cases[] = {
        { "in text, at the limit", "<r>" + times ("&amp;", n) + "</r>", true },
        { "in text, one more", "<r>" + times ("&amp;", n + 1) + "</r>", false },
        { "numeric, at the limit", "<r>" + times ("&#38;", n) + "</r>", true },
        { "numeric, one more", "<r>" + times ("&#x26;", n + 1) + "</r>", false },
        { "unknown names count too", "<r>" + times ("&x;", n + 1) + "</r>", false },
        { "one in each of many attributes, at the limit", "<r>" + times ("<p n=\"&lt;\"/>", n) + "</r>", true },
        { "one in each of many attributes, one more", "<r>" + times ("<p n=\"&lt;\"/>", n) + "<p n=\"&quot;\"/></r>", false },
        { "attributes and text together, one more", "<r a=\"&gt;\">" + times ("&amp;", n) + "</r>", false },
        { "one after as much text in its value as allowed", value (times ("x", budget) + "&amp;"), true },
        { "one byte later", value (times ("x", budget + 1) + "&amp;"), false },
        { "first in a longer value", value ("&amp;" + times ("x", budget + 1)), true },
        { "in the text after a longer value", "<r a=\"" + times ("x", budget + 1) + "\">&amp;</r>", true },
        { "two thousand in one value", value (times ("&amp;", 2000)), true },
        { "three thousand in one value", value (times ("&amp;", 3000)), false },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (scan (c.text) >= 0, c.read) << c.what;

        if (c.read)
            EXPECT_NE (juce::parseXML (c.text), nullptr) << c.what;
    }
}

TEST (XmlDepth, TheLimitIsAParameter)
{
    EXPECT_EQ (scan (nested (5), 5), 5);
    EXPECT_EQ (scan (nested (6), 5), -1);
    EXPECT_TRUE (Xml::isParseable (nested (Xml::maxDepth)));
    EXPECT_FALSE (Xml::isParseable (nested (Xml::maxDepth + 1)));
}
