// libFuzzer target: any bytes as the host's state blob. Each input is loaded into one long-lived
// instance; afterwards its model must hold the shared invariants, one block must play with well
// formed MIDI, and the state it now saves must load back to exactly the same state.
//
// With ZARVEL_WRITE_SEEDS=<folder> set it writes a seed corpus of real state blobs and exits.

#include "Invariants.h"
#include "TestSupport.h"
#include "TestPlayHead.h"
#include <cstdio>
#include <cstdlib>

using namespace zarvel;

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
struct Harness
{
    Harness()
        : folder (juce::File::createTempFile ("zarvel-fuzz"))
    {
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<Processor>();
        processor->setPlayHead (&host);
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
    }

    ~Harness()
    {
        processor->setPlayHead (nullptr);
        processor.reset();
        zt::drainMessages();
        folder.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder;
    zt::TestPlayHead host;
    std::unique_ptr<Processor> processor;
    int inputs = 0;
};

Harness* harness = nullptr;

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "\n%s\n", what.c_str());
    std::abort();
}

void writeSeed (const juce::File& dir, const juce::String& name, const juce::XmlElement& state)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    dir.getChildFile (name).replaceWithData (blob.getData(), blob.getSize());
}

/** A state written as text, in the blob format of copyXmlToBinary. */
void writeSeed (const juce::File& dir, const juce::String& name, const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    dir.getChildFile (name).replaceWithData (out.getData(), out.getDataSize());
}

std::unique_ptr<juce::XmlElement> stateOf (Processor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

/** A default state, a busy one with the steps of one riff, the same without steps, an older
        one-riff state and one with its root tag in other letter case. Small seeds keep the
        fuzzer fast: the steps of one riff are read like those of the others. */
void writeSeeds (const juce::File& dir)
{
    dir.createDirectory();
    auto& p = *harness->processor;
    auto& m = p.manager;
    writeSeed (dir, "default.bin", *stateOf (p));

    for (int i = 0; i < 4; ++i)
    {
        auto& r = *m.sequencers[(size_t) i];
        r.setStepsCount ((u8) (12 + 13 * i));
        r.randomizeAll();
        r.setRange ({ (u8) i, (u8) (8 + i) });
        r.setQuantization ((NoteLength) (3 + 2 * i));
        r.setShuffle (17.5 * i);
        r.setMotion ((Motion) (i % 3));
        r.setKey ((u8) (3 * i));
        r.getScale().setType ((u16) (5 + 9 * i));
        r.setOctaveState ((u8) i, false);
        r.setTie (i % 2 == 0);
    }

    m.saveUserScale ("Seed");
    m.savePreset ("Seed");
    m.setAllMode (true);
    m.setSelectedRiff (2);
    m.midiManager.setPluginMidiOutputRiff (1);
    m.midiManager.setOutputConnectionChannel (3, 10);
    m.midiManager.mapping.setCCForCommandId (40, 20);
    m.midiManager.mapping.setCCForCommandId (100, 21);

    auto busy = stateOf (p);

    juce::XmlElement compact (*busy);
    for (auto* riff : compact.getChildIterator())
        while (auto* steps = riff->getChildByName ("Steps"))
            riff->removeChildElement (steps, true);
    writeSeed (dir, "compact.bin", compact);

    juce::XmlElement oneRiff (compact);
    oneRiff.getChildByName ("Sequencer2")->addChildElement (new juce::XmlElement (*busy->getChildByName ("Sequencer2")->getChildByName ("Steps")));
    writeSeed (dir, "busy.bin", oneRiff);

    juce::XmlElement legacy (Processor::stateTag);
    legacy.addChildElement (new juce::XmlElement (*busy->getChildByName ("Sequencer1")));
    legacy.getChildElement (0)->setTagName ("Sequencer");
    legacy.setAttribute ("selectedRiff", 3);
    writeSeed (dir, "legacy.bin", legacy);

    compact.setTagName ("kestravazarvel_state");
    writeSeed (dir, "lower-case.bin", compact);

    // Elements nested just past the readable depth and far past it, so mutations start where the
    // depth check decides rather than growing there a few bytes at a time.
    for (const int depth : { 32, 20000 })
    {
        const juce::String tag (Processor::stateTag);
        const auto text = "<" + tag + ">" + juce::String::repeatedString ("<n>", depth)
            + juce::String::repeatedString ("</n>", depth) + "</" + tag + ">";
        writeSeed (dir, "nested-" + juce::String (depth) + ".bin", text);
    }
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = new Harness();

    std::atexit ([] {
        delete harness;
        harness = nullptr;
    });

    const auto seeds = juce::SystemStats::getEnvironmentVariable ("ZARVEL_WRITE_SEEDS", {});

    if (seeds.isNotEmpty())
    {
        writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (seeds));
        std::exit (0);
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = *harness->processor;
    p.setStateInformation (data, (int) size);

    const auto bad = zt::modelViolations (p);
    if (! bad.empty())
        fail ("model after the state:\n" + bad.text());

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (audio, midi);
    harness->host.time += 256;

    const auto badMidi = zt::midiViolations (midi, 256);
    if (! badMidi.empty())
        fail ("MIDI after the state:\n" + badMidi.text());

    // What the instance saves now loads back to the same state. A full state is large, so this
    // runs for every eighth input only.
    if (++harness->inputs % 8 == 0)
    {
        juce::MemoryBlock saved, again;
        p.getStateInformation (saved);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        p.getStateInformation (again);

        if (saved != again)
            fail ("a saved state loads back differently:\n" + saved.toString().toStdString() + "\n---\n" + again.toString().toStdString());
    }

    if (harness->inputs % 64 == 0)
        zt::drainMessages();

    return 0;
}
