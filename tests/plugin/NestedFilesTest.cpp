// Every XML the plug-in reads, nested as deep as the depth check allows and deeper: the presets
// and scales files, a host's state and an imported preset file. Nested some hundred thousand
// deep, each of them once overflowed the stack in JUCE's recursive parser.
#include "PluginFixture.h"
#include "PresetFile.h"
#include "PresetsDocument.h"
#include "TestSupport.h"
#include "UserScales.h"
#include "Xml.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace zarvel;

namespace
{
/** levels elements nested inside one another. */
juce::String junk (int levels)
{
    return juce::String::repeatedString ("<x>", levels) + juce::String::repeatedString ("</x>", levels);
}

/** The depths tried: the deepest read, one more, and deep enough to overflow any stack. */
struct Depth
{
    int depth;
    bool read;
};

const Depth depths[] = { { Xml::maxDepth, true }, { Xml::maxDepth + 1, false }, { 300000, false } };

std::string depthName (const Depth& d) { return std::to_string (d.depth) + (d.read ? " read" : " refused"); }

struct NestedFiles : zt::PluginFixture
{
    NestedFiles()
        : PluginFixture ("presets.xml")
    {
        UserScales::getInstance().setScales ({});
    }

    ~NestedFiles() override
    {
        release();
        UserScales::getInstance().setScales ({});
    }

    /** Writes the text as the file, in UTF-8 or UTF-16 with a byte order mark. */
    static void write (const juce::File& f, const juce::String& text, bool utf16)
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (f.replaceWithText (text, utf16, utf16, "\n"));
    }
};
} // namespace

TEST_F (NestedFiles, PresetsAndScalesFilesAreReadToTheLimitAndKeptAsideBeyondIt)
{
    for (const bool utf16 : { false, true })
    {
        for (auto& d : depths)
        {
            SCOPED_TRACE (depthName (d) + (utf16 ? " UTF-16" : " UTF-8"));
            release();
            user.folder().deleteRecursively();
            UserScales::getInstance().setScales ({});

            // Root, preset (or scale), then the rest: depth levels in all.
            const auto presets = "<KestravaZarvel_Presets f-0=\"Deep\"><Preset name=\"Deep\">" + junk (d.depth - 2)
                + "</Preset></KestravaZarvel_Presets>";
            const auto scales = "<KestravaZarvel_Scales><Scale id=\"60\" name=\"Deep\"><I>4</I>" + junk (d.depth - 2)
                + "</Scale></KestravaZarvel_Scales>";
            write (file ("presets.xml"), presets, utf16);
            write (file ("scales.xml"), scales, utf16);
            const auto presetsBytes = file ("presets.xml").loadFileAsString();
            const auto scalesBytes = file ("scales.xml").loadFileAsString();
            build();

            if (d.read)
            {
                EXPECT_EQ (manager().getNumPresets(), 1);
                EXPECT_EQ (manager().getPresetName (0), "Deep");
                ASSERT_EQ (UserScales::getInstance().getScales().size(), 1u);
                EXPECT_EQ (UserScales::getInstance().getScales()[0].notes, (std::set<u8> { 0, 4 }));
                continue;
            }

            // Unreadable: kept aside, the instance starts empty, and a save never touches them.
            EXPECT_EQ (manager().getNumPresets(), 0);
            EXPECT_TRUE (UserScales::getInstance().getScales().empty());
            EXPECT_EQ (file ("presets.xml.bad").loadFileAsString(), presetsBytes);
            EXPECT_EQ (file ("scales.xml.bad").loadFileAsString(), scalesBytes);

            manager().savePreset ("New");
            EXPECT_TRUE (manager().savePresetsToStorage());
            EXPECT_TRUE (manager().saveUserScale ("Mine"));
            EXPECT_EQ (file ("presets.xml.bad").loadFileAsString(), presetsBytes);
            EXPECT_EQ (file ("scales.xml.bad").loadFileAsString(), scalesBytes);

            // What was written instead reads back in a new instance.
            release();
            build();
            EXPECT_EQ (manager().getPresetName (0), "New");
            EXPECT_EQ (UserScales::getInstance().getScales().size(), 1u);
        }
    }
}

TEST_F (NestedFiles, AStateDeeperThanTheLimitLoadsNothing)
{
    build();
    Processor source;
    source.manager.sequencers[1]->setStepsCount (12);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    const auto text = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize())->toString();
    const auto rootEnd = text.lastIndexOf ("</");

    const auto stateText = [this] {
        juce::MemoryBlock b;
        processor->getStateInformation (b);
        return juce::AudioProcessor::getXmlFromBinary (b.getData(), (int) b.getSize())->toString();
    };

    // Read first: the refused ones then find a changed instance to keep.
    for (auto& d : depths)
    {
        SCOPED_TRACE (depthName (d));
        const auto before = stateText();
        const auto nested = text.substring (0, rootEnd) + junk (d.depth - 1) + text.substring (rootEnd);

        // As copyXmlToBinary writes it: a magic number, the length, the text and its zero.
        juce::MemoryOutputStream state;
        state.writeInt (0x21324356);
        state.writeInt ((int) nested.getNumBytesAsUTF8() + 1);
        state.write (nested.toRawUTF8(), nested.getNumBytesAsUTF8() + 1);
        processor->setStateInformation (state.getData(), (int) state.getDataSize());
        zt::drainMessages();

        if (d.read)
        {
            EXPECT_EQ (riff (1).getStepsCount(), 12);
            EXPECT_EQ (stateText(), text);
        }
        else
        {
            EXPECT_EQ (stateText(), before);
        }
    }

    zt::drainMessages();
}

TEST_F (NestedFiles, AnImportDeeperThanTheLimitIsRefusedAndListed)
{
    build();
    juce::Array<juce::File> chosen;

    // The deepest within the size limit of preset files.
    const Depth importDepths[] = { depths[0], depths[1], { 140000, false } };
    ASSERT_LT (junk (140000).length(), PresetFile::maxFileSize - 100);

    for (auto& d : importDepths)
    {
        auto f = user.root.getChildFile ("exchange").getChildFile (juce::String (d.depth) + ".kzp");
        write (f, "<KestravaZarvel_Preset v=\"3.1.1\"><Preset name=\"D" + juce::String (d.depth) + "\">" + junk (d.depth - 2) + "</Preset></KestravaZarvel_Preset>",
               false);
        chosen.add (f);
    }

    juce::Array<juce::File> refused;
    EXPECT_EQ (PresetFile::importFiles (manager(), chosen, &refused), juce::StringArray ("D" + juce::String (Xml::maxDepth)));
    EXPECT_EQ (refused, juce::Array<juce::File> ({ chosen[1], chosen[2] }));
}

// A library as the plug-in writes it, with names in scripts its writer writes wholly as references
// ("&#1041;"): some 200,000 references and the longest names, up to 2,000 characters, among the
// last presets, which the reader parses as one run. It is read whole at the next start, and again
// once the store has written it itself.
TEST_F (NestedFiles, ALibraryOfNamesWrittenAsReferencesIsReadWhole)
{
    PresetsDocument library;
    const juce::juce_wchar alphabets[] = { 0x410, 0x3b1, 0x3042 }; // Cyrillic, Greek, Hiragana

    const auto add = [&library] (const juce::String& name) {
        auto preset = std::make_shared<juce::XmlElement> ("Preset");
        preset->setAttribute ("name", name);
        preset->setAttribute ("allMode", 1);
        library.apply (PresetsDocument::Operation::add (name, preset));
    };

    for (int i = 0; i < 6000; ++i)
    {
        juce::String name;

        for (int c = 0; c < 24 + i % 17; ++c)
            name += (juce::juce_wchar) (alphabets[i % 3] + (i + c * 7) % 24);

        add (name + " " + juce::String (i));
    }

    juce::String longest;

    for (const int length : { 300, 1000, 2000 })
        add (longest = juce::String::repeatedString (juce::String::charToString (0x30a2), length));

    library.setSlot (0, longest);

    juce::MemoryOutputStream written;
    library.writeTo (written);
    const auto* bytes = static_cast<const char*> (written.getData());
    ASSERT_GT (std::count (bytes, bytes + written.getDataSize(), '&'), 150000);
    ASSERT_TRUE (file ("presets.xml").getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file ("presets.xml").replaceWithData (written.getData(), written.getDataSize()));

    // saved: how many presets with ASCII names were saved since, listed before them all.
    const auto readWhole = [&] (int saved) {
        ASSERT_EQ (manager().getNumPresets(), library.size() + saved);

        for (int i = 0; i < library.size(); ++i)
            ASSERT_EQ (manager().getPresetName (i + saved), library.getName (i)) << i;

        EXPECT_EQ (manager().presets->fastPresetNames[0], library.getSlot (0));
        EXPECT_FALSE (file ("presets.xml.bad").exists());
    };

    build();
    readWhole (0);

    manager().savePreset ("Saved");
    ASSERT_TRUE (manager().savePresetsToStorage());
    release();
    build();
    readWhole (1);
}

// The limit's room: the files and states the plug-in writes, with every part filled in, nest no
// deeper than a preset file's step inside its riff.
TEST_F (NestedFiles, WhatThePlugInWritesNestsFarBelowTheLimit)
{
    build();
    for (int r = 0; r < 4; ++r)
        riff (r).setPitchForAllSteps (60 + r);
    manager().midiManager.mapping.setCCForCommandId (41, 20);
    manager().savePreset ("Full");
    ASSERT_TRUE (manager().savePresetsToStorage());
    ASSERT_TRUE (manager().saveUserScale ("Mine"));
    const auto exported = user.root.getChildFile ("Full.kzp");
    ASSERT_TRUE (PresetFile::exportPreset (manager(), "Full", exported));

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto stateText = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())->toString();

    const std::pair<const char*, juce::String> written[] = {
        { "presets.xml", file ("presets.xml").loadFileAsString() },
        { "scales.xml", file ("scales.xml").loadFileAsString() },
        { "preset file", exported.loadFileAsString() },
        { "state", stateText },
    };

    for (auto& [what, text] : written)
    {
        const auto depth = Xml::nestingDepth (text.toRawUTF8(), 1000);
        EXPECT_GT (depth, 0) << what;
        EXPECT_LE (depth, 5) << what;
    }
}
