#include "HostStates.h"
#include "Watchdog.h"
#include "../engine/Xml.h"
#include "StderrCapture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>

using zh::Format;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using zh::bar;
using zh::expectedNotes;
using zh::Riff;
using zh::stateXml;
using zh::twoRiffs;

juce::MidiBuffer controller (int number, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, number, value), 0);
    return midi;
}

/** The events whose text holds `part`: " ch2" for one channel, " on " for note-ons. */
zh::Events filter (const zh::Events& events, const std::string& part)
{
    zh::Events result;
    std::copy_if (events.begin(), events.end(), std::back_inserter (result),
                  [&] (const std::string& e) { return e.find (part) != std::string::npos; });
    return result;
}

//==============================================================================
class HostedZarvel : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override { plugin = load(); }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();

        plugin.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = zh::loadPlugin (GetParam(), sampleRate, blockSize, error);

        if (instance == nullptr)
        {
            ADD_FAILURE() << "cannot load the " << zh::formatName (GetParam()) << " plug-in: " << error;
            return {};
        }

        instance->setPlayHead (&head);
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    zt::TestPlayHead head;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

/** Hosts whose transport reaches the plug-in only when it changes: LV2's way. */
class HostedZarvelLv2 : public HostedZarvel
{};

std::string nameOf (const ::testing::TestParamInfo<Format>& info) { return zh::formatName (info.param); }
}

TEST_P (HostedZarvel, HasOneStereoOutputAndMidiBothWays)
{
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Zarvel");
    EXPECT_EQ (plugin->getBusCount (true), 0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
    EXPECT_FALSE (plugin->isMidiEffect());
}

TEST_P (HostedZarvel, ListsItsOneProgramAsDefault)
{
    // The VST3 validator rejects a program without a name.
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (zh::programNames (GetParam(), *plugin), std::vector<juce::String> { "Default" });
}

TEST_P (HostedZarvel, StateRoundTripsIntoASecondInstance)
{
    ASSERT_NE (plugin, nullptr);
    const auto written = stateXml (twoRiffs(), { { 20, 41 } });
    ASSERT_TRUE (zh::writePluginXml (GetParam(), *plugin, *written));

    juce::MemoryBlock blob;
    plugin->getStateInformation (blob);
    const auto first = zh::readPluginXml (GetParam(), blob);
    ASSERT_NE (first, nullptr);

    // The state the plug-in gives back is the one it was given, in its own words.
    EXPECT_EQ (first->getTagName(), "KestravaZarvel_State");
    EXPECT_EQ (first->getAttributeName (first->getNumAttributes() - 1), "v");
    EXPECT_EQ (first->getStringAttribute ("v"), "3.1.1");

    // Every riff element comes back as it was written.
    for (int i = 0; i < 4; ++i)
    {
        const auto tag = "Sequencer" + juce::String (i);
        EXPECT_TRUE (written->getChildByName (tag)->isEquivalentTo (first->getChildByName (tag), true)) << tag;
    }

    const auto* mapping = first->getChildByName ("Midi") != nullptr ? first->getChildByName ("Midi")->getChildByName ("Mapping") : nullptr;
    ASSERT_NE (mapping, nullptr);
    ASSERT_NE (mapping->getChildByName ("CC20"), nullptr);
    EXPECT_EQ (mapping->getChildByName ("CC20")->getIntAttribute ("cId"), 41);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (blob.getData(), (int) blob.getSize());
    const auto again = zh::readPluginXml (GetParam(), *second);
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->isEquivalentTo (first.get(), false)) << again->toString() << "\n"
                                                             << first->toString();

    second->releaseResources();
}

// A project's state nested far deeper than the plug-in ever writes (the parser's recursion once
// overflowed the stack): the instance loads nothing and keeps what it had. At the deepest nesting
// allowed the state loads.
TEST_P (HostedZarvel, ADeeplyNestedStateLoadsNothing)
{
    ASSERT_NE (plugin, nullptr);
    const auto before = zh::readPluginXml (GetParam(), *plugin);
    ASSERT_NE (before, nullptr);

    const auto written = stateXml (twoRiffs());
    const auto text = written->toString();
    const auto rootEnd = text.lastIndexOf ("</");

    // The state's root and depth - 1 levels of elements inside it.
    const auto nestedState = [&] (int depth) {
        return text.substring (0, rootEnd) + juce::String::repeatedString ("<x>", depth - 1)
            + juce::String::repeatedString ("</x>", depth - 1) + text.substring (rootEnd);
    };

    for (const int depth : { 200000, zarvel::Xml::maxDepth + 1 })
    {
        const auto blob = zh::makeStateBlob (GetParam(), *plugin, zh::xmlTextBlob (nestedState (depth)));
        ASSERT_FALSE (blob.isEmpty());
        plugin->setStateInformation (blob.getData(), (int) blob.getSize());

        const auto after = zh::readPluginXml (GetParam(), *plugin);
        ASSERT_NE (after, nullptr) << depth;
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << depth;
    }

    const auto blob = zh::makeStateBlob (GetParam(), *plugin, zh::xmlTextBlob (nestedState (zarvel::Xml::maxDepth)));
    plugin->setStateInformation (blob.getData(), (int) blob.getSize());
    const auto loaded = zh::readPluginXml (GetParam(), *plugin);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (written->getChildByName ("Sequencer1")->isEquivalentTo (loaded->getChildByName ("Sequencer1"), true));
}

// A project's state whose text holds entity references past what the plug-in reads: JUCE's parser
// took 7 to 11 s over a million of them in one attribute, and half a second over a thousand after
// 5 MB of text, stalling the host's project load. It loads nothing; a name with a few loads.
TEST_P (HostedZarvel, AStateOfTooManyEntityReferencesLoadsNothing)
{
    ASSERT_NE (plugin, nullptr);
    const zt::Watchdog watchdog (30.0, "loading states of entity references");
    const auto before = zh::readPluginXml (GetParam(), *plugin);
    ASSERT_NE (before, nullptr);

    // The writer escapes each '&' as "&amp;".
    const struct
    {
        const char* what;
        juce::String loadedPreset;
    } refused[] = {
        { "a million in one attribute", juce::String::repeatedString ("&", 1000000) },
        { "a thousand after 5 MB", juce::String::repeatedString ("x", 5000000) + juce::String::repeatedString ("&", 1000) },
    };

    auto state = stateXml (twoRiffs());

    for (auto& c : refused)
    {
        state->setAttribute ("loaded-preset", c.loadedPreset);
        ASSERT_TRUE (zh::writePluginXml (GetParam(), *plugin, *state));
        const auto after = zh::readPluginXml (GetParam(), *plugin);
        ASSERT_NE (after, nullptr) << c.what;
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << c.what;
    }

    state->setAttribute ("loaded-preset", "Rock & Roll <live>");
    ASSERT_TRUE (zh::writePluginXml (GetParam(), *plugin, *state));
    const auto loaded = zh::readPluginXml (GetParam(), *plugin);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (state->getChildByName ("Sequencer1")->isEquivalentTo (loaded->getChildByName ("Sequencer1"), true));
}

// presets.xml and scales.xml as FIFOs: building the plug-in waited for ever on the scales file,
// destroying it on the presets file, so a host scanning or loading it hung. Both are moved aside
// unread and new files written.
TEST_P (HostedZarvel, UserFilesThatAreFifosAreMovedAsideUnread)
{
    ASSERT_NE (plugin, nullptr);
    plugin->releaseResources();
    plugin.reset();

    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).getChildFile ("Kestrava/Zarvel");
    const auto kindOf = [&folder] (const juce::String& name) {
        struct stat info;
        return ::lstat (folder.getChildFile (name).getFullPathName().toRawUTF8(), &info) != 0 ? '-'
            : S_ISFIFO (info.st_mode)                                                         ? 'p'
            : S_ISREG (info.st_mode)                                                          ? 'f'
                                                                                              : '?';
    };

    for (auto* name : { "presets.xml", "scales.xml" })
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
        folder.getChildFile (name).deleteFile();
        ASSERT_EQ (::mkfifo (folder.getChildFile (name).getFullPathName().toRawUTF8(), 0644), 0) << name;
    }

    {
        const zt::Watchdog watchdog (30.0, "building and destroying the plug-in beside FIFOs");
        plugin = load();
        ASSERT_NE (plugin, nullptr);
        plugin->releaseResources();
        plugin.reset();
    }

    EXPECT_EQ (kindOf ("presets.xml.bad"), 'p');
    EXPECT_EQ (kindOf ("scales.xml.bad"), 'p');
    EXPECT_EQ (kindOf ("presets.xml"), 'f') << "a new presets file";
}

TEST_P (HostedZarvel, PlaysTheRiffsSampleExactlyIntoSilentAudio)
{
    ASSERT_NE (plugin, nullptr);
    // "Steps" is mapped but its controller never sent: a host must not move it on its own.
    const auto riffs = twoRiffs();
    const auto state = stateXml (riffs, { { 20, 41 } });
    const auto expected = expectedNotes (riffs, 2 * bar);

    // From the start, and from a pre-roll whose second block crosses timeline 0 at its sample 479.
    // Through VST3 a negative time reaches the plug-in only as a quarter-note position (JUCE's
    // wrapper gives 0 samples), and the position of -479 samples, multiplied back into samples,
    // lands a hair below -479.
    struct Case
    {
        juce::int64 from;
        int block;
    };

    for (const auto c : { Case { 0, blockSize }, Case { -479 - blockSize, blockSize } })
    {
        SCOPED_TRACE ("from " + std::to_string (c.from));
        ASSERT_TRUE (zh::writePluginXml (GetParam(), *plugin, *state));
        plugin->prepareToPlay (sampleRate, c.block);

        head.playing = false;
        zh::play (*plugin, head, 0, c.block, c.block);
        head.playing = true;

        auto run = zh::play (*plugin, head, c.from, 2 * bar, c.block);
        EXPECT_TRUE (run.silent);
        EXPECT_EQ (run.events, expected);
    }
}

TEST_P (HostedZarvel, MappedControllersActOnTheSelectedRiff)
{
    ASSERT_NE (plugin, nullptr);
    // Controller 20 drives "Steps" and controller 21 "Erase Riff".
    auto riffs = twoRiffs();
    ASSERT_TRUE (zh::writePluginXml (GetParam(), *plugin, *stateXml (riffs, { { 20, 41 }, { 21, 22 } })));

    // Value 7 gives 4 steps, so riff 0 cycles over its first four pitches. "Erase Riff" acts only
    // at 127: the 126 sent first must leave the riff playing.
    const juce::int64 eraseAt = 100 * blockSize;
    const std::map<juce::int64, juce::MidiBuffer> input { { 0, controller (20, 7) },
                                                          { 40 * blockSize, controller (21, 126) },
                                                          { eraseAt, controller (21, 127) } };
    auto run = zh::play (*plugin, head, 0, bar, blockSize, input);

    riffs[0].stepsCount = 4;
    auto beforeErase = expectedNotes ({ riffs[0] }, eraseAt);
    EXPECT_EQ (filter (run.events, " ch1"), beforeErase);
    EXPECT_EQ (filter (run.events, " ch2"), filter (expectedNotes (riffs, bar), " ch2"));

    // The riff reads back with four steps and nothing in them; riff 1 is untouched.
    const auto xml = zh::readPluginXml (GetParam(), *plugin);
    ASSERT_NE (xml, nullptr);
    const auto* riff0 = xml->getChildByName ("Sequencer0");
    const auto* riff1 = xml->getChildByName ("Sequencer1");
    ASSERT_TRUE (riff0 != nullptr && riff1 != nullptr);
    EXPECT_EQ (riff0->getIntAttribute ("steps-count"), 4);
    EXPECT_EQ (riff0->getChildByName ("Steps")->getChildElement (0)->getIntAttribute ("initialized"), 0);
    EXPECT_EQ (riff1->getChildByName ("Steps")->getChildElement (0)->getIntAttribute ("initialized"), 1);
}

TEST_P (HostedZarvel, TakesNoTempoOutsideItsRange)
{
    ASSERT_NE (plugin, nullptr);
    const auto riffs = twoRiffs();
    ASSERT_TRUE (zh::writePluginXml (GetParam(), *plugin, *stateXml (riffs)));

    // Each case plays a tempo and then a wild one that must sound the same: a tempo beyond any
    // music plays as the fastest the plug-in takes, and a tempo of 0 or NaN keeps the last one.
    // (LV2 carries the tempo as a float, where 1e300 is already infinite: it keeps the last one.)
    struct Case
    {
        double tempo, wild;
    };
    const auto stop = [this] {
        head.playing = false;
        zh::play (*plugin, head, 0, blockSize, blockSize);
        head.playing = true;
    };

    for (const auto c : { Case { 10000.0, 1.0e300 }, Case { 120.0, 0.0 }, Case { 120.0, std::nan ("") } })
    {
        SCOPED_TRACE ("tempo " + std::to_string (c.wild));
        head.bpm = c.tempo;
        const auto played = zh::play (*plugin, head, 0, 16 * blockSize, blockSize);
        stop();
        head.bpm = c.wild;
        const auto wild = zh::play (*plugin, head, 0, 16 * blockSize, blockSize);
        stop();

        EXPECT_FALSE (played.events.empty());
        EXPECT_EQ (wild.events, played.events);
    }
}

TEST_P (HostedZarvelLv2, CarriesOnWhenBlocksComeWithoutAPosition)
{
    ASSERT_NE (plugin, nullptr);
    const auto riffs = twoRiffs();
    ASSERT_TRUE (zh::writePluginXml (GetParam(), *plugin, *stateXml (riffs)));

    // Only the first block says where the transport is; the plug-in keeps time from there.
    head.available = true;
    auto run = zh::play (*plugin, head, 0, blockSize, blockSize);
    head.available = false;
    auto rest = zh::play (*plugin, head, blockSize, 2 * bar, blockSize);
    run.events.insert (run.events.end(), rest.events.begin(), rest.events.end());

    EXPECT_TRUE (run.silent && rest.silent);
    EXPECT_EQ (run.events, expectedNotes (riffs, 2 * bar));

    // A stop that arrives as a position ends the sounding note at once, and blocks without a
    // position after it stay stopped.
    head.available = true;
    head.playing = false;
    const auto stop = zh::play (*plugin, head, 2 * bar, 2 * bar + blockSize, blockSize);
    head.available = false;
    const auto after = zh::play (*plugin, head, 2 * bar + blockSize, 3 * bar, blockSize);
    EXPECT_EQ (filter (stop.events, " on "), zh::Events {});
    EXPECT_EQ (after.events, zh::Events {});
}

// On a machine without a MIDI sequencer device (no /dev/snd/seq), ALSA reports each failed open
// of the device scans, which run when an instance starts and every 3 s after.
TEST_P (HostedZarvel, PrintsNothingWhileItsDeviceScansRun)
{
    const auto printed = zt::captureStderr ([&] {
        auto second = load();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10000);
    });

    EXPECT_EQ (zt::occurrences (printed, "ALSA lib"), 0) << printed;
}

// A host that creates an instance, restores a project into it and throws it away at once, over and
// over: the notifications the restore posted are still on their way when the instance goes. (JUCE's
// LV2 client delivers them on a message thread of its own while the host destroys the instance on
// its thread.) ZARVEL_CHURN_ITERATIONS changes the count.
TEST_P (HostedZarvel, SurvivesInstancesDestroyedRightAfterAStateLoad)
{
    const auto iterations = juce::SystemStats::getEnvironmentVariable ("ZARVEL_CHURN_ITERATIONS", "300").getIntValue();
    zh::PluginType type (GetParam());
    ASSERT_TRUE (type.error.isEmpty()) << type.error;

    for (int i = 0; i < iterations; ++i)
    {
        auto instance = type.create (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr) << type.error;
        instance->setPlayHead (&head);
        instance->prepareToPlay (sampleRate, blockSize);

        // Four playing riffs, each setting away from its default and from the last iteration's.
        std::vector<Riff> riffs;

        for (int r = 0; r < 4; ++r)
        {
            Riff riff { true, 4 + (i + 7 * r) % 61, r % 2 == 0 ? 7 : 5, 50, 90, r + 1, {} };

            for (int k = 0; k < riff.stepsCount; ++k)
                riff.pitches.push_back ((k + i + r) % 5 == 4 ? -1 : 40 + (k * 7 + i + 11 * r) % 48);

            riffs.push_back (riff);
        }

        auto state = stateXml (riffs, { { 20, 41 } });

        for (int r = 0; r < 4; ++r)
        {
            auto* e = state->getChildByName ("Sequencer" + juce::String (r));
            e->setAttribute ("octave-state", (i + r) % 5 == 2 ? 4 : (i + r) % 5);
            e->setAttribute ("motion", 1 + (i + r) % 2);
            e->setAttribute ("sustain", 1);
            e->setAttribute ("shuffle", 10.0 + (i * 3 + r) % 80);
        }

        ASSERT_TRUE (zh::writePluginXml (GetParam(), *instance, *state));

        if (i % 2 == 1)
            zh::play (*instance, head, (juce::int64) i * blockSize, (juce::int64) (i + 4) * blockSize, blockSize);

        instance.reset();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedZarvel, ::testing::Values (Format::vst3, Format::lv2), nameOf);
INSTANTIATE_TEST_SUITE_P (Formats, HostedZarvelLv2, ::testing::Values (Format::lv2), nameOf);
