#include "PresetsDocument.h"
#include "Storage.h"
#include "Xml.h"
#include <benchmark/benchmark.h>

using namespace zarvel;

// What a document costs from the check to the parsed elements (Storage::parseText's two steps):
// a presets file written by the plug-in with names written wholly as references, plain text of
// the same size, and documents made to cost the parser the most that the check lets through,
// with the cost of the check alone on ones it refuses.
//
// The figures are CPU time (the "CPU" column): the work is this thread's alone, and its wall time
// doubles whenever another program shares the core.
namespace
{
constexpr int valueLimit = (int) Xml::maxValueCopyBytes;

juce::String times (const juce::String& text, int count) { return juce::String::repeatedString (text, count); }

/** A presets document of about this many bytes as JUCE's writer writes it: presets with a riff's
    worth of attributes each, named in Cyrillic, Greek and Hiragana (24 to 40 letters). */
PresetsDocument presetsDocument (size_t bytes)
{
    PresetsDocument library;
    const juce::juce_wchar alphabets[] = { 0x410, 0x3b1, 0x3042 };
    size_t total = 0;

    for (int i = 0; total < bytes; ++i)
    {
        juce::String name;

        for (int c = 0; c < 24 + i % 17; ++c)
            name += (juce::juce_wchar) (alphabets[i % 3] + (i + c * 7) % 24);

        auto preset = std::make_shared<juce::XmlElement> ("Preset");
        preset->setAttribute ("name", name + " " + juce::String (i));
        auto* steps = preset->createNewChildElement ("Sequencer0")->createNewChildElement ("Steps");

        for (int s = 0; s < 64; ++s)
            steps->createNewChildElement ("Step")->setAttribute ("pitch", 60 + s % 12);

        total += (size_t) preset->toString().getNumBytesAsUTF8();
        const auto presetName = preset->getStringAttribute ("name");
        library.apply (PresetsDocument::Operation::add (presetName, std::move (preset)));
    }

    return library;
}

/** That document's text with every name written as references, as earlier versions wrote it. */
juce::String presetsLibrary (size_t bytes)
{
    juce::MemoryOutputStream out;
    presetsDocument (bytes).writeTo (out);
    return out.toString();
}

/** Elements of one attribute each, as many as fit in bytes, of the value the unit repeated count
    times. */
juce::String values (const juce::String& unit, int count, size_t bytes)
{
    const auto element = "<p v=\"" + times (unit, count) + "\"/>";
    return "<r>" + times (element, (int) (bytes / element.getNumBytesAsUTF8())) + "</r>";
}

juce::String document (int kind, size_t bytes)
{
    switch (kind)
    {
        case 0: return presetsLibrary (bytes);
        case 1: return "<r>" + times ("abcdefgh", (int) (bytes / 8)) + "</r>";
        // The slowest references: unknown names, in text.
        case 2: return "<r>" + times ("&x;", (int) (bytes / 3)) + "</r>";
        // Each value at its limit, shaped to copy the most for it: four bytes of text, then a
        // reference that adds four bytes.
        case 3: return values ("xxxx&#65536;", 209, bytes);
        default: return {};
    }
}

const char* const kinds[] = { "presets file", "plain text", "references in text", "values at their limit" };

void ParseDocument (benchmark::State& state)
{
    const auto text = document ((int) state.range (0), (size_t) state.range (1) << 20);
    state.SetLabel (kinds[state.range (0)]);

    for (auto _ : state)
    {
        if (! Xml::isParseable (text))
            state.SkipWithError ("refused");

        benchmark::DoNotOptimize (juce::parseXML (text));
    }

    state.SetBytesProcessed (state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}
BENCHMARK (ParseDocument)->ArgsProduct ({ { 0, 1, 2, 3 }, { 16, 64 } })->Unit (benchmark::kMillisecond);

/** One value at the most the check lets one value cost (its own limit and the document's sum
    beyond it): 10,367 "&amp;", or 64 references after 4 MiB of text plus a value taking the rest. */
void ParseOneValueAtTheLimit (benchmark::State& state)
{
    const auto bigBeyond = 64 * juce::int64 (4 << 20) + 5 * 64 * 63 / 2 - valueLimit;
    const auto text = state.range (0) == 0
        ? "<r v=\"" + times ("&amp;", 10367) + "\"/>"
        : "<r><p v=\"" + times ("x", 4 << 20) + times ("&amp;", 64) + "\"/><p v=\"" + times ("x", valueLimit + (int) (Xml::maxExtraCopyBytes - bigBeyond))
            + "&amp;\"/></r>";
    state.SetLabel (state.range (0) == 0 ? "10,367 references" : "64 after 4 MiB, and the rest");

    for (auto _ : state)
    {
        if (! Xml::isParseable (text))
            state.SkipWithError ("refused");

        benchmark::DoNotOptimize (juce::parseXML (text));
    }
}
BENCHMARK (ParseOneValueAtTheLimit)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

/** The check alone on what it refuses: a million "&amp;" in one value (9 s to parse), and a
    thousand after 5 MB of it. */
void CheckRefusesAValue (benchmark::State& state)
{
    const auto text = state.range (0) == 0 ? "<r v=\"" + times ("&amp;", 1000000) + "\"/>"
                                           : "<r v=\"" + times ("x", 5000000) + times ("&amp;", 1000) + "\"/>";

    for (auto _ : state)
        if (Xml::isParseable (text))
            state.SkipWithError ("read");
}
BENCHMARK (CheckRefusesAValue)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

/** Writing a presets file of 64 MiB (as JUCE's writer writes it) to disk: those bytes as they are
    (0), and through Storage::writeXml, which writes each name's characters beyond ASCII as UTF-8
    (1). */
void WritePresetsFile (benchmark::State& state)
{
    const auto library = presetsDocument (64 << 20);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvel-bench", ".xml");
    const auto write = [&library] (juce::OutputStream& out) {
        library.writeTo (out);
        return true;
    };
    state.SetLabel (state.range (0) == 0 ? "references" : "UTF-8");

    for (auto _ : state)
        if (! (state.range (0) == 0 ? Storage::replaceWhole (file, write) : Storage::writeXml (file, write)))
            state.SkipWithError ("not written");

    state.counters["MB written"] = (double) file.getSize() / 1.0e6;
    file.deleteFile();
}
BENCHMARK (WritePresetsFile)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
