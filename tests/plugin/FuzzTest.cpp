/*
 * Fuzzes the plugin processor through each path shown here that takes outside data: state blobs
 * from the host, preset elements, the presets and scales files on disk, and host MIDI. A seeded
 * Mutator builds every input, either by editing an XML tree or by damaging raw bytes, and each
 * Fuzz test feeds its inputs in a loop to a processor that scramble has first filled with a busy
 * state. After each input, holds checks the model invariants, playBlock checks that MIDI output is
 * well formed, and afterInput mixes in played blocks and message delivery; the first failure ends
 * the loop. fingerprint hashes the loadable state so that a refused blob can be shown to change
 * nothing, and two fixed cases at the end pin down short channel messages and broken UTF-8.
 */
#include "Invariants.h"
#include "TestSupport.h"
#include "Storage.h"
#include "TestPlayHead.h"
#include <gtest/gtest.h>
#include <iostream>
#include <random>

using namespace zarvel;

// Mutated input, a fixed seed per test and a bounded count: the state blob, preset elements, the
// presets and scales files and the host's MIDI input. After every input the model must hold its
// invariants, whatever came in must be used or refused whole, and every MIDI message that goes
// out must be well formed. ZARVEL_FUZZ_SCALE multiplies the counts (the default run feeds
// 100 000 inputs in all).
namespace
{
// Scales a test's input count by the environment variable. A missing, zero, negative or unreadable
// value counts as 1, and the result is never below 1. For example, a scale of 0.5 turns 6000 into
// 3000.
int fuzzCount (int base)
{
    // The default "1" applies when the variable is unset; getDoubleValue gives 0 for text that is
    // not a number, and the next line treats that as 1.
    const auto scale = juce::SystemStats::getEnvironmentVariable ("ZARVEL_FUZZ_SCALE", "1").getDoubleValue();
    return juce::jmax (1, (int) std::lround (base * (scale > 0.0 ? scale : 1.0)));
}

// Prints the input count in the same column style as gtest's own lines, so the fuzz totals stand
// out in the run log.
void report (const char* what, int count)
{
    std::cout << "[   FUZZ   ] " << count << " " << what << std::endl;
}

//==============================================================================
const char* const attributeNames[] = {
    "mode", "steps-count", "quantization", "shuffle", "infinity", "infinity-times", "motion", "pitch",
    "duration", "volume", "tie", "sustain", "octave-state", "sequencer-Active", "start", "end",
    "initialized", "active", "density", "lock-pitch", "lock-duration", "lock-volume", "lock-density",
    "pitch-start", "pitch-end", "duration-start", "duration-end", "volume-start", "volume-end",
    "density-start", "density-end", "active-notes", "root-notes", "root-notes-on", "density-steps",
    "key", "type", "allMode", "midiInMode", "selectedRiff", "editor-width", "editor-height",
    "lock-mode", "loaded-preset", "channel", "output-riff", "output-device0", "output-device1",
    "output-channel0", "output-channel1", "output-channel2", "output-channel3", "cId", "name", "v",
    "id", "f-0", "f-3", "f-15", "f-16", "f--1"
};

// Tag names for random elements: the real ones, variants in other letter case, controller tags at
// and past the edge of a byte or with digits that overflow any integer, and names no reader
// expects.
const char* const tagNames[] = {
    "KestravaZarvel_State", "kestravazarvel_state", "Sequencer", "Sequencer0", "Sequencer1", "sequencer2",
    "SEQUENCER3", "Sequencer4", "Range", "Steps", "S", "Dice", "Scale", "Midi", "Inputs", "Outputs",
    "Mapping", "CC0", "CC20", "CC127", "CC255", "CC256", "CC99999999999999999999", "CC-1", "CCx",
    "Preset", "preset", "KestravaZarvel_Presets", "KestravaZarvel_Scales", "I", "Other"
};

// Attribute values that sit on the edges of integer widths, values past those edges, numbers that
// overflow a double, words that are not numbers, padded or signed digits, and multibyte text.
const char* const fixedValues[] = {
    "", "-1", "0", "1", "2", "3", "4", "5", "7", "8", "9", "11", "12", "15", "16", "17", "56", "57",
    "58", "59", "63", "64", "65", "99", "100", "101", "126", "127", "128", "254", "255", "256", "1000",
    "32767", "32768", "65535", "65536", "-128", "-129", "-32768", "2147483647", "-2147483648",
    "2147483648", "4294967295", "4294967296", "9223372036854775807", "-9223372036854775808",
    "18446744073709551616", "123456789012345678901234567890", "1e309", "-1e309", "1e-320", "nan",
    "NaN", "inf", "-inf", "0x7f", "abc", " 3", "3 ", "+7", "--1", "1.5", "-0.5", "99.999", "true",
    "false", "yes", "no", "t", "y", "Preset 1", "Preset 2", "\t", "0000000000000000000000000064",
    "\xc3\xa9t\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"
};

/** The random source and the mutations, all drawn from one seeded generator. */
struct Mutator
{
    // A fixed seed gives the same input sequence on every run, so a failure can be reproduced from
    // the test alone.
    explicit Mutator (unsigned seed)
        : rng (seed)
    {}

    // Returns 0 to n-1. It returns 0 when n is 0 or 1, so callers can pass an empty count without
    // a division by zero. For example, below(5) after a draw of 13 gives 3.
    int below (int n) { return n <= 1 ? 0 : (int) (rng() % (unsigned) n); }
    // Both ends are included. When high is below low, below gets a count of 0 or less and the
    // result is low.
    int between (int low, int high) { return low + below (high - low + 1); }
    // True with probability p, drawn from the same generator so the sequence stays fixed by the
    // seed.
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (rng) < p; }

    template <typename T, size_t N>
    const T& pick (const T (&items)[N])
    {
        // N is the array length known at compile time, so every entry can be chosen, including the
        // last one.
        return items[below ((int) N)];
    }

    // Picks one of five shapes: a fixed edge value (two chances in five), a small integer around
    // zero, a full 64-bit integer, or 0 to 5 random characters.
    juce::String value()
    {
        // Cases 0 and 1 share a branch, so the fixed table is drawn twice as often as each other
        // shape.
        switch (below (5))
        {
            case 0:
            case 1: return pick (fixedValues);
            case 2: return juce::String (between (-300, 300));
            // Joins two 32-bit draws into one 64-bit value, so large positive and negative numbers
            // both appear.
            case 3: return juce::String ((juce::int64) (((u64) rng() << 32) | rng()));
            default:
            {
                juce::String s;
                // Characters start at 1, so the text never holds a null character. Up to 0x3000
                // covers control codes, accented letters and wide scripts.
                for (int i = below (6); --i >= 0;)
                    s << juce::String::charToString ((juce::juce_wchar) between (1, 0x3000));
                return s;
            }
        }
    }

    //==============================================================================
    struct Node
    {
        // The element that a mutation may change.
        juce::XmlElement* element;
        // The element's parent; null only for the root, which the remove, duplicate and move cases
        // check so the root always survives.
        juce::XmlElement* parent;
    };

    // Lists the root and every descendant element in pre-order. Text children are skipped, so
    // mutations only ever pick real elements.
    static void collect (juce::XmlElement& e, juce::XmlElement* parent, std::vector<Node>& out)
    {
        out.push_back ({ &e, parent });

        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                collect (*child, &e, out);
    }

    // True when e is the tree itself or anywhere below it. Moving an element into such a place
    // would make it its own ancestor.
    static bool contains (juce::XmlElement& tree, const juce::XmlElement* e)
    {
        if (&tree == e)
            return true;

        for (auto* child : tree.getChildIterator())
            if (contains (*child, e))
                return true;

        return false;
    }

    // Builds a fresh element with a random tag and 0 to 3 random attributes; the caller takes
    // ownership.
    std::unique_ptr<juce::XmlElement> randomElement()
    {
        auto e = std::make_unique<juce::XmlElement> (pick (tagNames));

        for (int i = below (4); --i >= 0;)
            e->setAttribute (pick (attributeNames), value());

        // Half the time a Steps element gets exactly 64 step children, the full count for a riff;
        // otherwise it gets 0 to 70, which falls both short of that count and past it.
        if (e->hasTagName ("Steps"))
            for (int i = 0, n = chance (0.5) ? 64 : between (0, 70); i < n; ++i)
                e->createNewChildElement ("S")->setAttribute (pick (attributeNames), value());

        if (e->hasTagName ("I") || chance (0.1))
            e->addTextElement (value());

        return e;
    }

    /** One random change to the tree: values, attributes, elements, tags or text. */
    void mutateOnce (juce::XmlElement& root)
    {
        // Collected again for every mutation, because each change may remove, add or move
        // elements.
        std::vector<Node> nodes;
        collect (root, nullptr, nodes);
        // Never empty, since collect always adds the root first.
        auto node = nodes[(size_t) below ((int) nodes.size())];
        auto& e = *node.element;

        // Ten equal shares: changing an existing value (two shares), setting a random attribute,
        // removing one, deleting, duplicating, renaming, inserting a new element, moving, and
        // adding text.
        switch (below (10))
        {
            case 0:
            case 1:
            {
                // A chosen element without attributes is left as it is; the loop in mutate still
                // counts the step.
                if (e.getNumAttributes() > 0)
                    e.setAttribute (e.getAttributeName (below (e.getNumAttributes())), value());
                break;
            }

            case 2: e.setAttribute (pick (attributeNames), value()); break;

            case 3:
                if (e.getNumAttributes() > 0)
                    e.removeAttribute (e.getAttributeName (below (e.getNumAttributes())));
                break;

            case 4:
                // The root has no parent, so it is never deleted; the parent's removeChildElement
                // with true also frees the element.
                if (node.parent != nullptr)
                    node.parent->removeChildElement (&e, true);
                break;

            case 5:
                // Inserts a deep copy at any of the parent's child positions, the end included, so
                // the same element can appear twice in a row or apart.
                if (node.parent != nullptr)
                    node.parent->insertChildElement (new juce::XmlElement (e), below (node.parent->getNumChildElements() + 1));
                break;

            case 6:
            {
                juce::String tag = pick (tagNames);

                if (chance (0.5))
                {
                    // The same name in other letter case.
                    tag = e.getTagName();
                    // The index is drawn from the tag length. For example, "Sequencer0" with i = 0
                    // becomes "sequencer0", which tests that readers compare names in a way that
                    // ignores case.
                    const int i = below (tag.length());
                    const auto c = tag[i];
                    tag = tag.substring (0, i) + juce::String::charToString (juce::CharacterFunctions::isUpperCase (c) ? juce::CharacterFunctions::toLowerCase (c) : juce::CharacterFunctions::toUpperCase (c))
                        + tag.substring (i + 1);
                }

                e.setTagName (tag);
                break;
            }

            // insertChildElement takes ownership of the released pointer; the index can be one
            // past the last child, which appends.
            case 7: e.insertChildElement (randomElement().release(), below (e.getNumChildElements() + 1)); break;

            case 8:
            {
                // An element moved elsewhere in the tree.
                auto target = nodes[(size_t) below ((int) nodes.size())];

                // The target may be the element itself or one of its descendants; contains catches
                // both, and in that case the move is skipped.
                if (node.parent != nullptr && ! contains (e, target.element))
                {
                    // false detaches the element without deleting it, so it can be added under the
                    // target next.
                    node.parent->removeChildElement (&e, false);
                    target.element->addChildElement (&e);
                }
                break;
            }

            default:
                // Text is added beside existing children 30% of the time, which gives documents
                // with text and elements mixed in one parent.
                if (e.getNumChildElements() == 0 || chance (0.3))
                    e.addTextElement (value());
                break;
        }
    }

    // Each step picks a new node, so count changes can land anywhere in the tree, including on
    // elements that an earlier step added.
    void mutate (juce::XmlElement& root, int count)
    {
        for (int i = 0; i < count; ++i)
            mutateOnce (root);
    }

    /** Byte-level damage: bit flips, a cut, overwritten or inserted bytes. */
    void damage (juce::MemoryBlock& data, bool keepHeader)
    {
        // The pointer is taken before any resize; only the flip and overwrite cases use it, and
        // neither changes the size.
        auto* bytes = static_cast<u8*> (data.getData());
        // With keepHeader, the first eight bytes (two ints in a blob) are kept from flips,
        // overwrites and insertions, so the damage reaches the XML rather than the header. A block
        // shorter than eight bytes leaves no byte free to change.
        const int first = keepHeader ? juce::jmin (8, (int) data.getSize()) : 0;
        const int size = (int) data.getSize();

        switch (below (4))
        {
            case 0:
                // Flips 1 to 8 single bits. The size > first check stops the loop when no byte
                // lies outside the protected header.
                for (int i = between (1, 8); --i >= 0 && size > first;)
                    bytes[between (first, size - 1)] ^= (u8) (1u << below (8));
                break;

            case 1:
                // Cuts to any length from empty up to the whole, so a cut can also leave the data
                // unchanged. This is the one case that can cut into the header even with
                // keepHeader.
                data.setSize ((size_t) between (0, size));
                break;

            case 2:
                // Overwrites 1 to 16 bytes with any byte value.
                for (int i = between (1, 16); --i >= 0 && size > first;)
                    bytes[between (first, size - 1)] = (u8) below (256);
                break;

            default:
            {
                const u8 inserted[] = { '<', '>', '"', '&', '=', '/', 0, 0xc3, 0xff, ' ' };
                // The position can be the end, which appends.
                const int at = between (first, size);
                // Inserts a single byte chosen from ten: markup characters, a zero, a lone
                // multibyte lead and a byte that never appears in UTF-8.
                data.insert (&inserted[below ((int) sizeof (inserted))], 1, (size_t) at);
                break;
            }
        }
    }

    std::mt19937 rng;
};

/** The host's blob of a document. Written with line breaks: JUCE's one-line writer cannot
        write an element that follows text inside its parent, which fuzzed documents may hold. */
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    // Lays out a header int, a length int, the text and a zero byte, with the length patched in
    // afterwards.
    juce::MemoryBlock blob;

    {
        // false makes the stream write from the start of the block. The inner scope ends the
        // stream before the header is patched, so no later write can overwrite the patch.
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt (0);
        xml.writeTo (out);
        // The trailing zero ends the text for readers that stop at a null.
        out.writeByte (0);
    }

    // The length counts the text only: the total size less the eight header bytes and the trailing
    // zero. For example, a 109-byte blob stores 100.
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) blob.getSize() - 9);
    return blob;
}

/** The same document without riff steps: reading 64 steps per riff costs ten times as much as
        the rest, so most inputs do without them. */
std::unique_ptr<juce::XmlElement> withoutSteps (const juce::XmlElement& xml)
{
    // Works on a deep copy, so the caller's document keeps its steps.
    auto copy = std::make_unique<juce::XmlElement> (xml);
    // An explicit stack instead of recursion; every element is visited once.
    std::vector<juce::XmlElement*> pending { copy.get() };

    while (! pending.empty())
    {
        auto* e = pending.back();
        pending.pop_back();

        // Repeats because getChildByName returns only the first match and each removal frees that
        // child.
        while (auto* steps = e->getChildByName ("Steps"))
            e->removeChildElement (steps, true);

        // Children are queued after the Steps are gone, so removed elements are never visited.
        for (auto* child : e->getChildIterator())
            pending.push_back (child);
    }

    return copy;
}

/** Unlike File::replaceWithData, which deletes the file for no bytes, an empty file stays. */
void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // FileOutputStream appends to a file that already exists, so the old file is deleted first to
    // leave exactly these bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (bytes.getData(), bytes.getSize());
}

// Keeps failure messages readable: text over 3000 characters is cut and marked with "...".
juce::String shortText (const juce::String& s)
{
    return s.length() > 3000 ? s.substring (0, 3000) + "..." : s;
}

// Shows a failing blob as XML when the processor's own reader can parse it, or else as its size
// and the hex of at most its first 64 bytes.
juce::String describe (const void* data, size_t size)
{
    if (auto xml = Processor::readStateBlob (data, (int) size))
        return shortText (xml->toString());

    return "(" + juce::String ((int) size) + " bytes, no XML) " + juce::String::toHexString (data, (int) juce::jmin<size_t> (size, 64));
}

/** A hash of everything a state load may change, cheap enough to take around every input. */
struct Fingerprint
{
    // Mixes each argument in order after a cast to long long, so bools and enums count as
    // integers. A double would lose its fraction, which is why shuffle is scaled before it is
    // added.
    template <typename... Values>
    void add (Values... values)
    {
        (mix ((long long) values), ...);
    }

    // Xor then multiply by a large odd constant, so each value and its position in the order
    // change the hash.
    void mix (long long v) { hash = (hash ^ (u64) v) * 1099511628211ull; }

    u64 hash = 1469598103934665603ull;
};

// Covers every step, riff setting, dice range and lock, scale, manager setting, output channel and
// controller mapping. Two states with the same hash are taken as equal.
u64 fingerprint (Processor& p)
{
    Fingerprint f;
    auto& m = p.manager;

    for (auto& r : m.sequencers)
    {
        // The riff lock and then the dice lock are held while steps and settings are read, so a
        // value is not read in the middle of a change.
        const juce::ScopedLock sl (r->getLock());
        const juce::ScopedLock dl (r->getDice().getLock());

        for (auto& s : r->getSteps())
            f.add (s.initialized, s.active, s.pitch, s.duration, s.volume, s.density,
                   s.lockPitch, s.lockDuration, s.lockVolume, s.lockDensity);

        // Shuffle is scaled by a million and rounded, so a change in its fraction also changes the
        // hash: 50.25 becomes 50 250 000.
        f.add ((int) r->getMode(), r->getStepsCount(), r->getRange().start, r->getRange().end, (int) r->getQuantization(),
               std::llround (r->getShuffle() * 1.0e6), (int) r->getMotion(), r->isTieOn(), r->isSustainOn(), r->isInfinityOn(),
               r->getInfinityTimes(), r->getOctaveState(), r->isActive(), r->getPitchForAllSteps(), r->getDurationForAllSteps(),
               r->getVolumeForAllSteps(), r->getScale().getKey(), r->getScale().getTypeId());

        const auto& d = r->getDice();
        f.add (d.getPitch().getStart(), d.getPitch().getEnd(), d.getDuration().getStart(), d.getDuration().getEnd(),
               d.getVolume().getStart(), d.getVolume().getEnd(), d.getDensity().getStart(), d.getDensity().getEnd(),
               d.isLockPitchOn(), d.isLockDurationOn(), d.isLockVolumeOn(), d.isLockDensityOn(), d.getActiveNotes(), d.getRootNotes(),
               d.isRootNotesOn(), d.getDensitySteps());
    }

    auto& mm = m.midiManager;
    // The manager's settings are atomics and are read by value with load.
    f.add (m.selectedRiff.load(), m.allMode.load(), (int) m.lockMode.load(), m.editorWidth.load(),
           m.editorHeight.load(), m.loadedFastPreset.load(), mm.inputChannel.load(),
           mm.pluginMidiOutputRiff.load(), mm.midiKeyboardMode.load());

    // Four output channels are read through the getter, indexes 0 to 3.
    for (int i = 0; i < 4; ++i)
        f.add (mm.getOutputChannel (i));

    // Every controller's command entry counts, so a blob that changed only one mapping would still
    // be caught.
    for (auto& entry : mm.mapping.ccToCommand)
        f.add (entry.load());

    return f.hash;
}

//==============================================================================
struct Fuzz : ::testing::Test
{
    // Each test starts with a processor prepared and connected to the test host, inside the
    // fixture's own user folder.
    Fuzz()
    {
        makeProcessor();
    }

    ~Fuzz() override
    {
        // The play head is cleared first, so the processor holds no pointer to host while it is
        // destroyed.
        if (processor != nullptr)
            processor->setPlayHead (nullptr);

        processor.reset();
        // Delivers what the processor posted before it went away, so nothing from this test runs
        // during the next one.
        zt::drainMessages();
        // UserScales is one shared instance, so its scales are emptied to keep one test's scales
        // out of the next.
        UserScales::getInstance().setScales ({});
    }

    // Also used by the files test to make the processor read new presets and scales files; the old
    // processor is detached and destroyed before the new one is built.
    void makeProcessor()
    {
        if (processor != nullptr)
            processor->setPlayHead (nullptr);

        processor.reset();
        processor = std::make_unique<Processor>();

        // The inputs meet the presets file's document, and the loader's moving aside (and the new
        // file written in place) is checked.
        processor->manager.presets->waitUntilLoaded();
        processor->manager.presets->flush();
        // 48 kHz with blocks of up to 512 samples matches the block sizes the tests play, from 1
        // to 512.
        processor->setPlayHead (&host);
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
    }

    Manager& manager() { return processor->manager; }
    // Indexes the manager's sequencers with no range check; callers pass 0 to 3.
    Riff& riff (int i) { return *manager().sequencers[(size_t) i]; }

    /** A busy, varied state reached through the setters: every riff filled and reshaped, scales,
            user scales, mappings, routing, presets in fast slots. */
    void scramble (Mutator& m)
    {
        auto& mgr = manager();

        for (int i = 0; i < 4; ++i)
        {
            auto& r = riff (i);
            r.getDice().setActiveNotes ((u8) m.between (4, 32));
            r.getDice().setPitch ({ m.between (30, 60), m.between (60, 100) });
            r.getDice().setDensity ({ 1, m.between (1, 8) });
            // Step counts range from 8 to 64, and only the first getStepsCount steps are then
            // filled.
            r.setStepsCount ((u8) m.between (8, 64));

            for (int k = 0; k < r.getStepsCount(); ++k)
            {
                Step s;
                s.initialized = m.chance (0.8) ? 1 : 0;
                s.active = m.chance (0.9) ? 1 : 0;
                s.pitch = m.between (36, 96);
                s.duration = (u8) m.between (0, 100);
                s.volume = (u8) m.between (0, 100);
                s.density = (u8) m.between (1, 8);
                s.lockPitch = m.chance (0.1) ? 1 : 0;
                r.setStep ((u8) k, s);
            }

            // The range start is 0 to 7 and its end starts from 8, so with the 8-or-more step
            // counts above the start never lies after the end.
            r.setRange ({ (u8) m.between (0, 7), (u8) m.between (8, r.getStepsCount() - 1) });
            r.setQuantization ((NoteLength) m.between (0, 11));
            r.setShuffle (m.between (0, 100));
            r.setMotion ((Motion) m.between (0, 2));
            r.setTie (m.chance (0.5));
            r.setSustain (m.chance (0.3));
            r.setInfinity (m.chance (0.3));
            r.setInfinityTimes ((u8) m.between (0, 8));
            r.setOctaveState ((u8) m.between (0, 4), false);
            r.setKey ((u8) m.between (0, 11));
            r.getScale().setType ((u16) m.between (1, 57));
        }

        mgr.setSelectedRiff ((u8) m.between (0, 3));
        // Saves the current scale under two names, so the state holds user scales that loads must
        // handle.
        mgr.saveUserScale ("Mine");
        mgr.saveUserScale ("Other");

        // Saves the scrambled state into fast slots 0 to 3, so preset loads have real content to
        // apply.
        for (int slot = 0; slot < 4; ++slot)
            mgr.saveFastPreset ((u8) slot);

        mgr.setAllMode (m.chance (0.5));
        mgr.setLockMode ((LockMode) m.between (0, 2));
        mgr.midiManager.setPluginMidiOutputRiff ((u8) m.between (0, 4));
        mgr.midiManager.setOutputConnectionChannel (1, (u8) m.between (1, 16));

        // Twelve random command-to-controller assignments. The same command or controller can be
        // drawn twice, and a later draw overrides an earlier one.
        for (int i = 0; i < 12; ++i)
            mgr.midiManager.mapping.setCCForCommandId ((u8) Global::midiCommands[(size_t) m.below (Global::numMidiCommands)].id, (u8) m.below (128));

        // Delivers what the setters posted before any input arrives, so the fingerprint and
        // invariants start from a settled state.
        zt::drainMessages();
    }

    // The processor's saved state read back as XML through JUCE's binary reader; the tests use it
    // as the base document for their mutations.
    std::unique_ptr<juce::XmlElement> stateXml()
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }

    /** Runs one block of n samples at the host's time; the output must be well formed. */
    bool playBlock (int n, juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> audio (2, n);
        processor->processBlock (audio, midi);
        // The host clock moves forward by the block length, so the next block starts where this
        // one ended.
        host.time += n;

        auto bad = zt::midiViolations (midi, n);

        // Every riff's own output buffer is checked as well, with each problem marked by its
        // source.
        for (auto& riffBuffer : processor->riffBuffers)
            for (auto& v : zt::midiViolations (riffBuffer, n).list)
                bad.fail ("riff buffer " + v);

        // EXPECT records the failure with the list of problems; the return value lets the caller
        // stop its loop.
        EXPECT_TRUE (bad.empty()) << bad.text();
        return bad.empty();
    }

    /** Checks the invariants after one input; on failure shows the input and stops the run. */
    template <typename Describe>
    bool holds (Describe&& describeInput)
    {
        // Checks the whole processor model after an input, whether the input was taken or refused.
        const auto bad = zt::modelViolations (*processor);

        // describeInput runs only on failure, so a description that costs time, such as printing a
        // large document, is never built for a good input.
        if (! bad.empty())
            ADD_FAILURE() << bad.text() << "after input:\n"
                          << describeInput();

        return bad.empty();
    }

    /** Every few inputs: the notifications they posted are delivered, so nothing piles up. */
    /** Between inputs: now and then a block is played, now and then what was posted is
            delivered. False when the block broke a rule. */
    bool afterInput (int i, Mutator& m)
    {
        if (i % 16 == 0)
        {
            juce::MidiBuffer midi;
            if (! playBlock (m.between (1, 512), midi))
                return false;
        }

        if (i % 64 == 63)
            zt::drainMessages();

        return true;
    }

    // Gives each test its own user folder, so the presets and scales files it writes stay apart
    // from other tests.
    zt::ScopedUserFolder folder;
    // The play head handed to the processor; the tests move its time, tempo and play state
    // directly.
    zt::TestPlayHead host;
    std::unique_ptr<Processor> processor;
};
}

//==============================================================================
TEST_F (Fuzz, StateBlobsWithDamagedBytesAreUsedOrRefusedWhole)
{
    // Both blobs come from the same scrambled state, so the only difference between them is the
    // steps.
    Mutator m (1001);
    scramble (m);

    const auto full = stateXml();
    const auto compact = withoutSteps (*full);

    juce::MemoryBlock fullBlob, compactBlob;
    juce::AudioProcessor::copyXmlToBinary (*full, fullBlob);
    juce::AudioProcessor::copyXmlToBinary (*compact, compactBlob);

    const int count = fuzzCount (6000);

    for (int i = 0; i < count; ++i)
    {
        // auto makes a copy, so damage never touches the two base blobs. The full blob with its
        // steps is used 3% of the time.
        auto blob = m.chance (0.03) ? fullBlob : compactBlob;
        // The header is kept 70% of the time; otherwise the damage can also reach the magic and
        // length fields.
        m.damage (blob, m.chance (0.7));

        auto parsed = Processor::readStateBlob (blob.getData(), (int) blob.getSize());
        // The same reader the processor uses decides what counts as refused: a blob it cannot
        // parse, or one whose root is not the state tag in any letter case.
        const bool refused = parsed == nullptr || ! parsed->getTagName().equalsIgnoreCase (Processor::stateTag);
        parsed.reset();

        // The fingerprint is taken only when a refusal is expected, since an accepted blob may
        // change anything.
        const auto before = refused ? fingerprint (*processor) : 0;

        processor->setStateInformation (blob.getData(), (int) blob.getSize());

        if (! holds ([&] { return describe (blob.getData(), blob.getSize()); }))
            break;

        // A refused blob changes nothing at all.
        if (refused)
        {
            if (fingerprint (*processor) != before)
            {
                ADD_FAILURE() << "a refused blob changed the state: " << describe (blob.getData(), blob.getSize());
                break;
            }
        }

        if (! afterInput (i, m))
            break;
    }

    report ("damaged state blobs", count);
}

TEST_F (Fuzz, StateBlobsWithMutatedXmlKeepEveryValueInRange)
{
    Mutator m (2002);
    scramble (m);

    const auto full = stateXml();
    const auto compact = withoutSteps (*full);

    // An older state of one riff.
    juce::XmlElement legacy (Processor::stateTag);
    legacy.addChildElement (new juce::XmlElement (*compact->getChildByName ("Sequencer0")));
    legacy.getChildElement (0)->setTagName ("Sequencer");
    legacy.setAttribute ("selectedRiff", 2);

    const int count = fuzzCount (6000);

    for (int i = 0; i < count; ++i)
    {
        // Whole riffs with their steps now and then: they cost ten times as much to read.
        const int base = m.below (40);
        // One input in 40 starts from the full state with steps, four in 40 from the legacy form,
        // and the rest from the compact state.
        juce::XmlElement input (base == 0 ? *full : base <= 4 ? legacy
                                                              : *compact);
        // 1 to 8 changes per input.
        m.mutate (input, m.between (1, 8));

        // Now and then the root itself is wrong, or right in other letter case.
        if (m.chance (0.05))
            input.setTagName (m.chance (0.5) ? "kestravazarvel_STATE" : "KestravaZarvel_Presets");

        // Built with line breaks, since mutated trees may mix text and elements.
        const auto blob = blobOf (input);
        processor->setStateInformation (blob.getData(), (int) blob.getSize());

        if (! holds ([&] { return shortText (input.toString()); }))
            break;

        // What was taken in is saved so that it loads back the same.
        if (i % 32 == 0)
        {
            // Every 32nd input: the saved state is loaded and saved again, and both saves must be
            // byte-equal, so whatever was kept from a fuzzed input reaches a fixed point after one
            // round trip.
            juce::MemoryBlock saved, again;
            processor->getStateInformation (saved);
            processor->setStateInformation (saved.getData(), (int) saved.getSize());
            processor->getStateInformation (again);

            if (saved != again)
            {
                ADD_FAILURE() << "the state saved after this input loads back differently:\n"
                              << shortText (input.toString());
                break;
            }
        }

        if (! afterInput (i, m))
            break;
    }

    report ("mutated state documents", count);
}

TEST_F (Fuzz, PresetElementsWithMutatedXmlKeepEveryValueInRange)
{
    Mutator m (3003);
    scramble (m);

    std::unique_ptr<juce::XmlElement> preset;

    {
        const juce::ScopedLock sl (manager().presets->lock);
        // A deep copy of the first stored preset is taken under the presets lock; the fuzzed
        // inputs never touch the stored document.
        preset = std::make_unique<juce::XmlElement> (*manager().presets->document.presets().at (0));
    }

    const auto compact = withoutSteps (*preset);

    const int count = fuzzCount (8000);

    for (int i = 0; i < count; ++i)
    {
        // The full preset with its steps is used 3% of the time.
        juce::XmlElement input (m.chance (0.03) ? *preset : *compact);
        m.mutate (input, m.between (1, 8));
        // A preset element is loaded straight through the manager, without a blob header around
        // it.
        manager().loadStateFromXml (&input, true);

        if (! holds ([&] { return shortText (input.toString()); }))
            break;

        if (! afterInput (i, m))
            break;
    }

    report ("mutated preset elements", count);
}

TEST_F (Fuzz, PresetsAndScalesFilesAreReadOrKeptAside)
{
    Mutator m (4004);
    scramble (m);
    // A third user scale adds another entry to the scales file.
    manager().saveUserScale ("Third");
    // Destroying the processor leaves its presets and scales files in the user folder; the message
    // drain lets posted work finish first.
    processor.reset();
    zt::drainMessages();

    const auto dir = folder.folder();
    const auto presetsWritten = juce::parseXML (dir.getChildFile ("presets.xml"));
    const auto scalesBase = juce::parseXML (dir.getChildFile ("scales.xml"));
    ASSERT_NE (presetsWritten, nullptr);
    ASSERT_NE (scalesBase, nullptr);

    // One preset keeps its steps.
    const auto presetsBase = withoutSteps (*presetsWritten);
    // The stripped first preset is replaced by the full one, which the replace call deletes; every
    // file input then holds one preset with steps.
    presetsBase->replaceChildElement (presetsBase->getChildElement (0), new juce::XmlElement (*presetsWritten->getChildElement (0)));

    // Half the time the document is mutated before it is written; then, for 40% of inputs, its
    // bytes are damaged.
    const auto fileBytes = [&] (const juce::XmlElement& base) {
        juce::MemoryBlock bytes;

        if (m.chance (0.5))
        {
            juce::XmlElement doc (base);
            m.mutate (doc, m.between (1, 6));
            juce::MemoryOutputStream out (bytes, false);
            doc.writeTo (out);
        }
        else
        {
            juce::MemoryOutputStream out (bytes, false);
            base.writeTo (out);
        }

        // Files have no blob header, so no bytes are kept from damage.
        if (m.chance (0.4))
            m.damage (bytes, false);

        return bytes;
    };

    // The user's bytes are still on disk: as the file itself, or moved aside when unreadable.
    const auto kept = [&] (const char* name, const juce::MemoryBlock& bytes) {
        // The wildcard after the name also matches copies that were moved aside under a longer
        // name, so the bytes count as kept in either place.
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, juce::String (name) + "*"))
        {
            juce::MemoryBlock onDisk;
            if (f.loadFileAsData (onDisk) && onDisk == bytes)
                return true;
        }

        return false;
    };

    const int count = fuzzCount (400);

    for (int i = 0; i < count; ++i)
    {
        // The folder is emptied each round, so a file kept from an earlier round cannot satisfy
        // the check.
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();

        const auto presetsBytes = fileBytes (*presetsBase);
        const auto scalesBytes = fileBytes (*scalesBase);
        writeFile (dir.getChildFile ("presets.xml"), presetsBytes);
        writeFile (dir.getChildFile ("scales.xml"), scalesBytes);

        const auto input = [&] { return "presets.xml:\n" + shortText (presetsBytes.toString()) + "\nscales.xml:\n" + shortText (scalesBytes.toString()); };

        // A new processor reads both files while it is built.
        makeProcessor();

        if (! holds (input))
            break;

        // jmax keeps the count at least 1, so with no presets the index is 0.
        manager().loadPreset (manager().getPresetName (m.below (juce::jmax (1, manager().getNumPresets()))));

        if (i % 8 == 0)
        {
            // Every 8th input asks for one of 16 fast slots, more than the four saved, so empty
            // slots are asked for too; the drain carries out the request.
            manager().requestFastPresetLoad (m.below (16));
            zt::drainMessages();
        }

        if (! holds (input))
            break;

        // The exact bytes written must still be on disk, either as the file itself or as a copy
        // moved aside.
        if (! kept ("presets.xml", presetsBytes) || ! kept ("scales.xml", scalesBytes))
        {
            ADD_FAILURE() << "the user's file was lost: " << input();
            break;
        }
    }

    report ("presets and scales files", count);
}

TEST_F (Fuzz, HostMidiWithEveryCommandKeepsModelAndOutputValid)
{
    Mutator m (5005);
    scramble (m);
    auto& mapping = manager().midiManager.mapping;

    // Controllers 0 to 75 drive the 76 commands.
    for (int i = 0; i < Global::numMidiCommands; ++i)
        mapping.setCCForCommandId ((u8) Global::midiCommands[(size_t) i].id, (u8) i);

    // With the other counts of 6000, 6000, 8000 and 400, this makes the default run 100 000
    // inputs.
    const int count = fuzzCount (79600);
    // One buffer is reused for every block; playBlock receives the output in it, and clear empties
    // it before the next block's input.
    juce::MidiBuffer midi;

    for (int i = 0; i < count; ++i)
    {
        const int n = m.between (1, 512);
        midi.clear();

        // 0 to 6 events per block, each at a sample inside the block.
        for (int e = m.between (0, 6); --e >= 0;)
        {
            const int channel = m.between (1, 16);
            const int at = m.below (n);
            // Half the values are edges around the middle and ends of the 7-bit range; the rest
            // are any 7-bit value.
            const auto value = [&] { const int edges[] = { 0, 1, 63, 64, 126, 127 }; return m.chance (0.5) ? m.pick (edges) : m.below (128); };

            // Four shares in twelve go to controllers in the mapped range, and one share each to
            // other controllers, notes on and off, pitch wheel, program change, a short sysex, a
            // cut channel message and system bytes.
            switch (m.below (12))
            {
                case 0:
                case 1:
                case 2:
                case 3:
                    midi.addEvent (juce::MidiMessage::controllerEvent (channel, m.below (Global::numMidiCommands), value()), at);
                    break;

                case 4: midi.addEvent (juce::MidiMessage::controllerEvent (channel, m.below (128), value()), at); break;
                case 5: midi.addEvent (juce::MidiMessage::noteOn (channel, m.below (128), (juce::uint8) m.below (128)), at); break;
                case 6: midi.addEvent (juce::MidiMessage::noteOff (channel, m.below (128), (juce::uint8) m.below (128)), at); break;
                case 7: midi.addEvent (juce::MidiMessage::pitchWheel (channel, m.below (16384)), at); break;
                case 8: midi.addEvent (juce::MidiMessage::programChange (channel, m.below (128)), at); break;

                case 9:
                {
                    // A six-byte message that begins and ends with sysex markers, with one random
                    // data byte.
                    const u8 sysex[] = { 0xf0, 0x7e, (u8) m.below (128), 0x06, 0x01, 0xf7 };
                    midi.addEvent (sysex, (int) sizeof (sysex), at);
                    break;
                }

                case 10:
                {
                    // A channel message cut short.
                    const u8 bytes[] = { (u8) (0x80 + m.below (0x70)), (u8) m.below (128), (u8) m.below (128) };
                    midi.addEvent (bytes, m.between (1, 2), at);
                    break;
                }

                default:
                {
                    // Status bytes 0xF1 to 0xFF, system messages, with one to three bytes whether
                    // or not that length fits the status.
                    const u8 bytes[] = { (u8) (0xf1 + m.below (15)), (u8) m.below (128), (u8) m.below (128) };
                    midi.addEvent (bytes, m.between (1, 3), at);
                    break;
                }
            }
        }

        auto& mm = manager().midiManager;

        if (m.chance (0.01))
            mm.inputChannel = (u8) (m.chance (0.5) ? 0 : m.between (1, 16));

        if (m.chance (0.005))
            mapping.learnCommandId = (u8) Global::midiCommands[(size_t) m.below (Global::numMidiCommands)].id;

        if (m.chance (0.005))
            for (int c = 0; c < Global::numMidiCommands; ++c)
                mapping.setCCForCommandId ((u8) Global::midiCommands[(size_t) c].id, (u8) c);

        if (m.chance (0.01))
            mm.setMidiKeyboardMode (m.chance (0.5));

        if (m.chance (0.01))
            host.playing = ! host.playing;

        if (m.chance (0.005))
            host.bpm = m.between (20, 400);

        // Jumps the host clock, negative times included.
        if (m.chance (0.003))
            host.time = m.between (-2000, 2000000);

        // holds runs only when the block's output was well formed, so the first failure ends the
        // run.
        if (! playBlock (n, midi) || ! holds ([&] { return "block " + juce::String (i) + " of " + juce::String (n) + " samples"; }))
            break;

        if (i % 64 == 63)
            zt::drainMessages();
    }

    report ("host MIDI blocks", count);
}

//==============================================================================
TEST_F (Fuzz, ChannelMessagesCutShortAreIgnored)
{
    auto& mm = manager().midiManager;
    mm.mapping.setCCForCommandId (40, 20); // "Shuffle"
    riff (0).setShuffle (50.0);
    // A known value, so the check below shows whether the cut note-on changed it.
    mm.lastKey = 60;

    juce::MidiBuffer midi;
    // A controller message with no value byte, then a note-on without velocity and a bare note-on
    // status.
    const u8 controller[] = { 0xb0, 20 };
    const u8 noteOn[] = { 0x90, 72 };
    midi.addEvent (controller, 2, 0);
    midi.addEvent (noteOn, 2, 1);
    midi.addEvent (noteOn, 1, 2);
    // Confirms that the buffer keeps the short events, so they reach the processor.
    ASSERT_EQ (midi.getNumEvents(), 3);

    // The return value is not needed; the EXPECT inside playBlock records any bad output.
    playBlock (64, midi);

    // The cut controller must not drive the mapped command, so shuffle stays 50.
    EXPECT_EQ (riff (0).getShuffle(), 50.0);
    // No cut note-on may hold a key or set the last key.
    EXPECT_FALSE (mm.keyHeld.load());
    EXPECT_EQ (mm.lastKey.load(), 60);
}

TEST_F (Fuzz, BrokenUtf8IsReadWithinTheText)
{
    // Four-byte leads without their continuation bytes in the tag that ends the text: JUCE's
    // parser counts each as one character but steps over four bytes for it, far past the end.
    const juce::String brokenEnd = juce::String::fromUTF8 ("\xef\xbf\xbd");
    // Thirty bytes of 0xf0 in the closing tag, with none of their continuation bytes.
    const std::string state = "<KestravaZarvel_State selectedRiff=\"2\"><Sequencer0 steps-count=\"7\"/></"
        + std::string (30, '\xf0') + ">";

    juce::MemoryBlock blob;

    {
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        // The length field counts only the text, and no zero byte follows it.
        out.writeInt ((int) state.size());
        out.write (state.data(), state.size());
    }

    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    // Both values inside the document are read, although its last tag is broken.
    EXPECT_EQ (manager().selectedRiff.load(), 2);
    EXPECT_EQ (riff (0).getStepsCount(), 7);

    // Only the broken sequence changes; whole ones stay as they are.
    const char named[] = "<P name=\"a\xc3 \xe2\x82\xac\"/>";
    // The length excludes the array's terminating zero.
    const auto element = Storage::parseXml (named, sizeof (named) - 1);
    ASSERT_NE (element, nullptr);
    // The broken lead turns into brokenEnd, the space stays, and the whole three-byte sequence
    // stays as it is.
    EXPECT_EQ (element->getStringAttribute ("name"), "a" + brokenEnd + " " + juce::String::fromUTF8 ("\xe2\x82\xac"));

    // The presets and scales files go the same way.
    const auto dir = folder.folder();
    const auto presets = "<KestravaZarvel_Presets f-0=\"Bass\"><Preset name=\"Bass\" selectedRiff=\"1\"/></" + std::string (30, '\xf0') + ">";
    const auto scales = "<KestravaZarvel_Scales><Scale id=\"60\" name=\"Mine\"><I>3</I></Scale></" + std::string (30, '\xf0') + ">";
    // Destroyed first, so the files written next are the ones the new processor reads.
    processor.reset();
    // Both files end with the same broken closing tag as the state above.
    dir.getChildFile ("presets.xml").replaceWithData (presets.data(), presets.size());
    dir.getChildFile ("scales.xml").replaceWithData (scales.data(), scales.size());
    makeProcessor();

    // The preset name and the user scale must still be read from files whose closing tags are
    // broken.
    EXPECT_EQ (manager().getPresetName (0), "Bass");
    EXPECT_TRUE (UserScales::getInstance().contains (60));
}
