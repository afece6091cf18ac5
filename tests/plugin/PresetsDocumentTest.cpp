#include "PresetsDocument.h"
#include "Storage.h"
#include <gtest/gtest.h>

using namespace zarvel;

// The presets document's own writer and reader: the writer writes without a whole copy of the
// library, and the reader reads a run of presets at a time (so that a large library stops being
// read at once when its store goes away). Both must do what JUCE's writer and parser do with the
// whole document, byte for byte and element for element.
namespace
{
juce::String written (const PresetsDocument& document)
{
    juce::MemoryOutputStream out;
    document.writeTo (out);
    return out.toString();
}
} // namespace

// The presets file is written without a whole copy of the library, by a writer of its own: it
// writes what JUCE's writer writes, byte for byte, whatever the document holds.
TEST (PresetsDocument, WritesWhatJucesWriterWrites)
{
    juce::XmlElement preset ("Preset");
    preset.setAttribute ("name", juce::CharPointer_UTF8 ("B\xc3\xa4ss & \"Lead\" <1> 'x' \\ \t\r\n\x01"));
    for (int i = 0; i < 12; ++i)
        preset.setAttribute ("attribute-" + juce::String (i), juce::String::repeatedString ("v", i * 3));
    preset.createNewChildElement ("Steps")->createNewChildElement ("Step")->setAttribute ("pitch", 60);

    const char* documents[] = {
        R"(<KestravaZarvel_Presets f-0="" f-1="A"/>)",
        R"(<Other><Preset name="A"/>text &amp; more<Preset name="B"><Inner>line one
line two<X/></Inner></Preset>
  tail </Other>)",
        R"(<KestravaZarvel_Presets><Preset name="A"><Sequencer0><Range start="0" end="15"/><Steps/></Sequencer0></Preset><Preset/></KestravaZarvel_Presets>)",
    };

    std::vector<std::unique_ptr<juce::XmlElement>> cases;
    for (auto* text : documents)
        cases.push_back (juce::parseXML (text));

    cases.push_back (std::make_unique<juce::XmlElement> ("KestravaZarvel_Presets"));
    cases.back()->setAttribute ("f-0", juce::CharPointer_UTF8 ("\xe2\x82\xac"));
    cases.back()->addChildElement (new juce::XmlElement (preset));
    cases.back()->addChildElement (juce::XmlElement::createTextElement ("a\r\nb"));
    cases.back()->addChildElement (new juce::XmlElement (preset));

    for (auto& xml : cases)
    {
        ASSERT_NE (xml, nullptr);
        juce::MemoryOutputStream expected, written;
        xml->writeTo (expected);
        PresetsDocument (std::make_unique<juce::XmlElement> (*xml)).writeTo (written);
        EXPECT_EQ (written.toString(), expected.toString());
    }
}

namespace
{
/** Documents of every odd shape the reader meets. */
std::vector<juce::MemoryBlock> oddDocuments()
{
    const juce::String presets = "<Preset name=\"A\"><Sequencer0 a=\"1\"/></Preset>\r\n  <!-- between -->\r\n  <Preset name=\"B\"/>"
                                 "text &amp; more<![CDATA[<x>]]>\r\n  <Preset name=\"C\">t<Y/>u</Preset><Preset name=\"a>b\"/>"
                                 "<Preset name=\"D\"><Preset name=\"inner\"/></Preset>";
    const auto in = [&presets] (const juce::String& head) { return head + presets + "</KestravaZarvel_Presets>"; };

    const juce::String documents[] = {
        in ("<KestravaZarvel_Presets f-0=\"A\" f-1=\"&lt;B&gt;\">"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- before -->\r\n" + in ("<KestravaZarvel_Presets>") + "\r\n<!-- after -->\r\n",
        in ("<KestravaZarvel_Presets>") + "<Preset name=\"after the root\"/>",
        in ("<KestravaZarvel_Presets f-0=\"A\">").replace ("<Preset name=\"B\"/>", "<Preset <!-- c --> name=\"B\"/>"),
        "<KestravaZarvel_Presets f-0=\"\"/>",
        "<KestravaZarvel_Presets>only text</KestravaZarvel_Presets>",
        "<KestravaZarvel_Presets><Preset name=\"A\"/>",
        "  ",
    };

    std::vector<juce::MemoryBlock> cases;

    for (auto& text : documents)
        cases.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // A byte order mark; broken UTF-8 sequences in a name, in text and right before a preset ends;
    // a zero byte inside; UTF-16.
    const juce::String plain = in ("<KestravaZarvel_Presets>");
    cases.emplace_back ("\xef\xbb\xbf", 3).append (plain.toRawUTF8(), plain.getNumBytesAsUTF8());
    for (auto* broken : { "<Preset name=\"\xc3\"/>", "<Preset name=\"x\">\xe2\x82</Preset>", "<Preset name=\"y\"/>\xc3" })
    {
        const auto text = in (juce::String ("<KestravaZarvel_Presets>") + broken);
        cases.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    cases.emplace_back (plain.toRawUTF8(), plain.getNumBytesAsUTF8());
    static_cast<char*> (cases.back().getData())[plain.indexOf ("<Preset name=\"C\"")] = 0;
    juce::MemoryOutputStream wide;
    wide.writeShort ((short) 0xfeff);
    for (auto c : plain)
        wide.writeShort ((short) c);
    cases.push_back (wide.getMemoryBlock());
    return cases;
}
} // namespace

TEST (PresetsDocument, ReadsARunOfPresetsAtATimeAsTheParserReadsTheWholeDocument)
{
    const auto cases = oddDocuments();
    const std::function<bool()> never = [] { return false; }, always = [] { return true; };

    for (auto& bytes : cases)
    {
        const auto description = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), juce::jmin (80, (int) bytes.getSize()));
        auto whole = Storage::parseDocument (bytes.getData(), bytes.getSize());

        for (size_t runBytes : { (size_t) 1, (size_t) 60, (size_t) 1 << 20 })
        {
            auto copy = bytes;
            bool stopped = true;
            const auto read = PresetsDocument::parse (copy, never, &stopped, runBytes);
            EXPECT_FALSE (stopped);
            ASSERT_EQ (read != nullptr, whole != nullptr) << description << " " << runBytes;

            if (read != nullptr)
            {
                EXPECT_EQ (written (*read), written (PresetsDocument (std::make_unique<juce::XmlElement> (*whole)))) << description << " " << runBytes;
            }
        }
    }

    // Told to stop, it stops: no document, and it says why.
    auto bytes = cases.front();
    bool stopped = false;
    EXPECT_EQ (PresetsDocument::parse (bytes, always, &stopped, 1), nullptr);
    EXPECT_TRUE (stopped);
}

// With the presets' texts, a preset whose text is the one it was read from or written as is taken
// as it is, unparsed; the rest is parsed; the document is the same, and so is what is written.
TEST (PresetsDocument, APresetOfAKnownTextIsTakenAsItIsAndTheRestIsParsed)
{
    const std::function<bool()> never = [] { return false; };

    for (auto& bytes : oddDocuments())
    {
        const auto description = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), juce::jmin (80, (int) bytes.getSize()));
        const auto whole = Storage::parseDocument (bytes.getData(), bytes.getSize());
        PresetTexts first, second;
        auto copy = bytes;
        const auto read = PresetsDocument::parse (copy, never, nullptr, 60, nullptr, &first);
        copy = bytes;
        const auto again = PresetsDocument::parse (copy, never, nullptr, 60, &first, &second);
        ASSERT_EQ (read != nullptr, whole != nullptr) << description;
        ASSERT_EQ (again != nullptr, whole != nullptr) << description;

        if (whole == nullptr)
            continue;

        const auto expected = written (PresetsDocument (std::make_unique<juce::XmlElement> (*whole)));
        EXPECT_EQ (written (*read), expected) << description;
        EXPECT_EQ (written (*again), expected) << description;
        EXPECT_EQ (second.size(), first.size()) << description;

        for (size_t i = 0; i < read->presets().size(); ++i)
            EXPECT_EQ (read->presets()[i] == again->presets()[i], first.find (*read->presets()[i]) != nullptr) << description << " " << i;
    }

    // A library as the store writes it: the same bytes with its texts as without, then another
    // program changes one preset; read again, only that one is new.
    const juce::String library = R"(<KestravaZarvel_Presets f-0="B"><Preset name="A"><Steps a="1"/></Preset><Preset name="B" x="&amp;"/><Preset name="C">t</Preset></KestravaZarvel_Presets>)";
    juce::MemoryBlock bytes (library.toRawUTF8(), library.getNumBytesAsUTF8());
    const auto document = PresetsDocument::parse (bytes, never);
    ASSERT_NE (document, nullptr);
    PresetTexts texts, rewritten;
    juce::MemoryOutputStream first, second;
    document->writeTo (first, nullptr, &texts);
    document->writeTo (second, &texts, &rewritten);
    EXPECT_EQ (first.toString(), written (*document));
    EXPECT_EQ (second.toString(), first.toString());
    EXPECT_EQ (rewritten.size(), 3);

    const auto changed = first.toString().replace ("x=\"&amp;\"", "x=\"&lt;\"");
    juce::MemoryBlock changedBytes (changed.toRawUTF8(), changed.getNumBytesAsUTF8());
    PresetTexts after;
    const auto reread = PresetsDocument::parse (changedBytes, never, nullptr, 60, &texts, &after);
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->presets()[0], document->presets()[0]);
    EXPECT_NE (reread->presets()[1], document->presets()[1]);
    EXPECT_EQ (reread->presets()[1]->getStringAttribute ("x"), "<");
    EXPECT_EQ (reread->presets()[2], document->presets()[2]);
    EXPECT_EQ (written (*reread), written (PresetsDocument (Storage::parseDocument (changedBytes.getData(), changed.getNumBytesAsUTF8()))));

    // Names beyond ASCII: the file holds them as UTF-8 (Storage::writeXml), and so do the texts.
    PresetsDocument named;
    auto preset = std::make_shared<juce::XmlElement> ("Preset");
    preset->setAttribute ("name", juce::CharPointer_UTF8 ("\xd0\x91\xd0\xb0\xd1\x81 & B\xc3\xa4ss"));
    named.apply (PresetsDocument::Operation::save (preset->getStringAttribute ("name"), preset));
    const auto path = juce::File::createTempFile (".xml");
    PresetTexts namedTexts, readTexts;
    ASSERT_TRUE (Storage::writeXml (path, [&] (juce::OutputStream& out) {
        named.writeTo (out, nullptr, &namedTexts);
        return true;
    }));
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (path.loadFileAsData (onDisk));
    path.deleteFile();
    const auto readBack = PresetsDocument::parse (onDisk, never, nullptr, 60, &namedTexts, &readTexts);
    ASSERT_NE (readBack, nullptr);
    EXPECT_EQ (readBack->presets()[0], named.presets()[0]);

    // A name read that is not kept whole (Xml::readName): the preset is no longer its text, and is
    // written with the name it has.
    const auto longName = juce::String::repeatedString ("a", 5000);
    const auto withLong = "<KestravaZarvel_Presets><Preset name=\"" + longName + "\"/><Preset name=\"b\"/></KestravaZarvel_Presets>";
    juce::MemoryBlock longBytes (withLong.toRawUTF8(), withLong.getNumBytesAsUTF8());
    PresetTexts longTexts;
    const auto cut = PresetsDocument::parse (longBytes, never, nullptr, 60, nullptr, &longTexts);
    ASSERT_NE (cut, nullptr);
    EXPECT_EQ (longTexts.size(), 1);
    juce::MemoryOutputStream cutOut;
    cut->writeTo (cutOut, &longTexts, nullptr);
    EXPECT_FALSE (cutOut.toString().contains (longName));
    EXPECT_EQ (cutOut.toString(), written (*cut));
}
