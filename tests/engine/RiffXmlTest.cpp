/*
 * Tests saving a Riff to a juce::XmlElement and loading it back. The fixture shares one Playhead
 * between a source riff, which fill sets away from its defaults, and a load target whose posted
 * events a RiffRecorder collects. Each test saves with save, loads with loadFromXml, then compares
 * fields with expectSameRiff or checks them with expectValidRiff. The cases cover attribute and
 * child order, the defaults used for missing attributes, the exact-64 rule for Steps children,
 * clamping of out-of-range or unparsable text, and saving while another thread edits the range.
 * Several tests end by draining pending messages with zt::drainMessages.
 */
#include "Recorders.h"
#include "UserScales.h"
#include <gtest/gtest.h>
#include <functional>
#include <thread>

using namespace zarvel;

namespace
{
using E = zt::Events;

using zt::UserScalesGuard;

/** Gives every field that the element carries a value other than its default. */
void fill (Riff& r)
{
    // Key 5 and type id 33 come back in the saved Scale child as key 5 and type 32.
    r.setKey (5);
    r.getScale().setType (33);
    r.setMode (Mode::density);

    // Each step's values come from its index, so a swapped or shifted step shows up on load; step
    // 63, for example, gets pitch 20 + 63 = 83.
    for (int i = 0; i < 64; ++i)
    {
        auto& s = zt::step (r, (size_t) i);
        // initialized is 0 at every third index (0, 3, 6, …), so both values are written.
        s.initialized = i % 3 != 0 ? 1 : 0;
        s.active = (u8) (i % 2);
        s.pitch = 20 + i;
        s.duration = (u8) (i + 1);
        s.volume = (u8) (100 - i);
        s.density = (u8) (1 + i % 8);
        s.lockPitch = (u8) (i & 1);
        // The four lock flags take bits 0 to 3 of the index, so i = 5 gives lockPitch 1,
        // lockDuration 0, lockVolume 1, lockDensity 0.
        s.lockDuration = (u8) ((i >> 1) & 1);
        s.lockVolume = (u8) ((i >> 2) & 1);
        s.lockDensity = (u8) ((i >> 3) & 1);
    }

    // The for-all values are written through zt::fields instead of a Riff setter.
    zt::fields (r).pitchForAllSteps = 70;
    zt::fields (r).durationForAllSteps = 40;
    zt::fields (r).volumeForAllSteps = 90;
    // A count of 40 is below 64, yet save still writes all 64 steps;
    // StepsNeedExactlySixtyFourChildren relies on this 40 surviving a load.
    r.setStepsCount (40);
    r.setRange ({ 5, 30 });
    r.setQuantization (noteLength1_8T);
    // Saved as the text "37.5", which WritesAttributesAndChildrenInOrder checks.
    r.setShuffle (37.5);
    r.setInfinity (true);
    r.setInfinityTimes (12);
    r.setMotion (Motion::pingPong);
    r.setTie (true);
    r.setSustain (true);
    r.setOctaveState (3, false);
    // Inactive, so "sequencer-Active" is written as "0", and a later load without that attribute
    // leaves it false.
    r.setActive (false);

    // Every dice range keeps start <= end, so no clamping changes them on load.
    auto& d = r.getDice();
    d.setLockPitch (true);
    d.setLockDuration (true);
    d.setLockVolume (true);
    d.setLockDensity (true);
    d.setPitch ({ 40, 52 });
    d.setDuration ({ 10, 20 });
    d.setVolume ({ 30, 40 });
    d.setDensity ({ 2, 5 });
    d.setActiveNotes (12);
    d.setRootNotes (3);
    d.setRootNotesOn (false);
    d.setDensitySteps (7);
}

// Compares every field fill sets, plus the scale and the play split.
void expectSameRiff (const Riff& a, const Riff& b)
{
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (a.getStep (i), b.getStep (i)) << "step " << i;

    EXPECT_EQ (a.getMode(), b.getMode());
    EXPECT_EQ (a.getPitchForAllSteps(), b.getPitchForAllSteps());
    EXPECT_EQ (a.getDurationForAllSteps(), b.getDurationForAllSteps());
    EXPECT_EQ (a.getVolumeForAllSteps(), b.getVolumeForAllSteps());
    EXPECT_EQ (a.getStepsCount(), b.getStepsCount());
    EXPECT_EQ (a.getRange(), b.getRange());
    EXPECT_EQ (a.getQuantization(), b.getQuantization());
    EXPECT_EQ (a.getShuffle(), b.getShuffle());
    // The saved attribute list has no split attribute, so this checks that split is derived again
    // from shuffle on load.
    EXPECT_EQ (zt::play (a).split, zt::play (b).split);
    EXPECT_EQ (a.isInfinityOn(), b.isInfinityOn());
    EXPECT_EQ (a.getInfinityTimes(), b.getInfinityTimes());
    EXPECT_EQ (a.getMotion(), b.getMotion());
    EXPECT_EQ (a.isTieOn(), b.isTieOn());
    EXPECT_EQ (a.isSustainOn(), b.isSustainOn());
    EXPECT_EQ (a.getOctaveState(), b.getOctaveState());
    EXPECT_EQ (a.isActive(), b.isActive());
    EXPECT_EQ (a.getScale().getKey(), b.getScale().getKey());
    EXPECT_EQ (a.getScale().getTypeId(), b.getScale().getTypeId());

    const auto& x = a.getDice();
    const auto& y = b.getDice();
    EXPECT_EQ (x.isLockPitchOn(), y.isLockPitchOn());
    EXPECT_EQ (x.isLockDurationOn(), y.isLockDurationOn());
    EXPECT_EQ (x.isLockVolumeOn(), y.isLockVolumeOn());
    EXPECT_EQ (x.isLockDensityOn(), y.isLockDensityOn());
    EXPECT_EQ (x.getPitch(), y.getPitch());
    EXPECT_EQ (x.getDuration(), y.getDuration());
    EXPECT_EQ (x.getVolume(), y.getVolume());
    EXPECT_EQ (x.getDensity(), y.getDensity());
    EXPECT_EQ (x.getActiveNotes(), y.getActiveNotes());
    EXPECT_EQ (x.getRootNotes(), y.getRootNotes());
    EXPECT_EQ (x.isRootNotesOn(), y.isRootNotesOn());
    EXPECT_EQ (x.getDensitySteps(), y.getDensitySteps());
}

/** Every field inside its range. */
void expectValidRiff (const Riff& r)
{
    // These bounds are the ones the loader must clamp into; OutOfRangeAndGarbageValuesLoadInRange
    // calls this after every case.
    EXPECT_TRUE (r.getStepsCount() >= 1 && r.getStepsCount() <= 64);
    EXPECT_TRUE (r.getRange().start <= r.getRange().end && r.getRange().end <= 63);
    EXPECT_TRUE ((int) r.getMode() >= 0 && (int) r.getMode() <= 3);
    EXPECT_TRUE (r.getQuantization() >= 0 && r.getQuantization() <= 11);
    EXPECT_TRUE (r.getShuffle() >= 0.0 && r.getShuffle() <= 100.0);
    // Split follows shuffle linearly: 0 gives 0.5, 37.5 gives 0.5 + 37.5 * 0.0025 = 0.59375, and
    // 100 gives 0.75.
    EXPECT_DOUBLE_EQ (zt::play (r).split, 0.5 + r.getShuffle() * 0.25 * 0.01);
    EXPECT_TRUE ((int) r.getMotion() >= 0 && (int) r.getMotion() <= 2);
    EXPECT_LE (r.getOctaveState(), 4);
    EXPECT_LE (r.getPitchForAllSteps(), 127);
    EXPECT_LE (r.getDurationForAllSteps(), 100);
    EXPECT_LE (r.getVolumeForAllSteps(), 100);
    EXPECT_LE (r.getScale().getKey(), 11);
    u16 mask = 0;
    // findMask fails for an unknown id, so this checks that the loaded type names a real scale.
    EXPECT_TRUE (Scale::findMask (r.getScale().getTypeId(), mask));

    for (auto& s : r.getSteps())
    {
        // A step equal to its sanitised copy already has every field in range.
        EXPECT_EQ (s, s.sanitised());
        EXPECT_TRUE (s.pitch >= 0 && s.pitch <= 127);
    }

    const auto& d = r.getDice();
    // A range with start above end fails too, so an inverted dice range is caught.
    const auto inside = [] (const juce::Range<int>& x, int low, int high) { return x.getStart() >= low && x.getEnd() <= high && x.getStart() <= x.getEnd(); };
    EXPECT_TRUE (inside (d.getPitch(), 0, 127));
    EXPECT_TRUE (inside (d.getDuration(), 0, 100));
    EXPECT_TRUE (inside (d.getVolume(), 0, 100));
    EXPECT_TRUE (inside (d.getDensity(), 1, 8));
    EXPECT_LE (d.getActiveNotes(), 64);
    EXPECT_LE (d.getRootNotes(), 64);
    EXPECT_LE (d.getDensitySteps(), 64);
}

// Keeps the stored order, so comparing against a fixed vector checks the order of writing.
std::vector<std::string> attributeNames (const juce::XmlElement& e)
{
    std::vector<std::string> names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.push_back (e.getAttributeName (i).toStdString());
    return names;
}

// The source riff is filled and saved, and the riff member is the load target. rec is declared
// after the riff member so that the riff already exists when rec is built on it.
struct RiffXml : ::testing::Test
{
    Playhead playhead;
    Riff source { playhead, 0 };
    Riff riff { playhead, 1 };
    zt::RiffRecorder rec { riff };

    std::unique_ptr<juce::XmlElement> save (const Riff& r)
    {
        // Loads never depend on this tag: elements tagged Sequencer1 load into the same riffs.
        auto e = std::make_unique<juce::XmlElement> ("Sequencer0");
        r.saveToXml (e.get());
        return e;
    }
};
}

TEST_F (RiffXml, RoundTripReproducesEveryField)
{
    fill (source);
    auto element = save (source);
    // Loads the element straight from memory; the second half goes through text.
    riff.loadFromXml (element.get());
    expectSameRiff (source, riff);

    // Through text too, and the copy writes the same element again.
    auto reparsed = juce::parseXML (element->toString());
    Riff third (playhead, 2);
    third.loadFromXml (reparsed.get());
    expectSameRiff (source, third);
    // With false, attribute order counts, so the reloaded riff must write the same attributes in
    // the same order.
    EXPECT_TRUE (save (third)->isEquivalentTo (element.get(), false));

    // Null elements are ignored both ways.
    riff.saveToXml (nullptr);
    riff.loadFromXml (nullptr);
    // Handles any messages still pending from the loads.
    zt::drainMessages();
}

TEST_F (RiffXml, WritesAttributesAndChildrenInOrder)
{
    // Held for the whole test, which adds a user scale below.
    UserScalesGuard guard;
    fill (source);
    auto e = save (source);

    // The riff's own attributes appear in this fixed order, with Range, Steps, Dice and Scale as
    // child elements instead.
    EXPECT_EQ (attributeNames (*e), (std::vector<std::string> { "mode", "steps-count", "quantization", "shuffle", "infinity", "infinity-times", "motion", "pitch", "duration", "volume", "tie", "sustain", "octave-state", "sequencer-Active" }));
    EXPECT_EQ (e->getStringAttribute ("shuffle"), "37.5");
    EXPECT_EQ (e->getStringAttribute ("infinity"), "1");
    EXPECT_EQ (e->getStringAttribute ("sequencer-Active"), "0");

    std::vector<std::string> tags;
    for (auto* child : e->getChildIterator())
        tags.push_back (child->getTagName().toStdString());
    // Children are written in this order.
    EXPECT_EQ (tags, (std::vector<std::string> { "Range", "Steps", "Dice", "Scale" }));

    // All 64 steps, whatever the steps count.
    auto* steps = e->getChildByName ("Steps");
    // ASSERT, because child 63 is read just below.
    ASSERT_EQ (steps->getNumChildElements(), 64);
    EXPECT_EQ (steps->getChildElement (0)->getTagName(), "S");
    EXPECT_EQ (attributeNames (*steps->getChildElement (63)),
               (std::vector<std::string> { "initialized", "active", "pitch", "duration", "volume", "density",
                                           "lock-pitch", "lock-duration", "lock-volume", "lock-density" }));
    // fill gave step 63 pitch 20 + 63 = 83.
    EXPECT_EQ (steps->getChildElement (63)->getIntAttribute ("pitch"), 83);

    EXPECT_EQ (attributeNames (*e->getChildByName ("Dice")),
               (std::vector<std::string> { "lock-pitch", "lock-duration", "lock-volume", "lock-density",
                                           "pitch-start", "pitch-end", "duration-start", "duration-end",
                                           "volume-start", "volume-end", "density-start", "density-end",
                                           "active-notes", "root-notes", "root-notes-on", "density-steps" }));
    EXPECT_EQ (attributeNames (*e->getChildByName ("Range")), (std::vector<std::string> { "start", "end" }));

    // The scale type is stored one below its id, user scales too.
    auto* scale = e->getChildByName ("Scale");
    EXPECT_EQ (attributeNames (*scale), (std::vector<std::string> { "key", "type" }));
    EXPECT_EQ (scale->getIntAttribute ("key"), 5);
    // fill set type id 33, so the stored type is 32.
    EXPECT_EQ (scale->getIntAttribute ("type"), 32);

    // The new scale gets id 60; it is stored as 59, and loading maps it back to 60.
    const auto userId = UserScales::addUserScale ("Mine", { 0, 3, 7 }, 60);
    ASSERT_TRUE (source.getScale().setType (userId));
    auto withUserScale = save (source);
    EXPECT_EQ (withUserScale->getChildByName ("Scale")->getIntAttribute ("type"), 59);
    riff.loadFromXml (withUserScale.get());
    EXPECT_EQ (riff.getScale().getTypeId(), 60);
}

TEST_F (RiffXml, LoadPostsThroughTheSettersAndEndsWithTheForAllValues)
{
    // A minimal element resets the attributes to their defaults and leaves the children's parts alone.
    fill (riff);
    // Range and active notes are changed after fill so that a reset by the loader would show. The
    // take drops the events posted so far.
    riff.setRange ({ 2, 6 });
    riff.getDice().setActiveNotes (5);
    Step before[64];
    std::copy (std::begin (riff.getSteps()), std::end (riff.getSteps()), before);
    rec.take();

    juce::XmlElement minimal ("Sequencer1");
    minimal.setAttribute ("steps-count", 8);
    riff.loadFromXml (&minimal);

    // Only steps-count is given, so every other attribute posts its default through its setter,
    // e.g. quantization 7 and octave 2. The for-all values come last. No Range, Scale, Dice or
    // pattern event appears, because the element has no children.
    EXPECT_EQ (rec.take(), (E { "mode1:0", "stepsCount:8", "quantization:7", "shuffle:0", "motion:0", "tie:0", "sustain:0", "infinity:0", "infinityTimes:1", "octave:2", "pitchForAll:60", "volumeForAll:80", "durationForAll:100" }));
    // fill made the riff inactive.
    EXPECT_FALSE (riff.isActive()); // a missing flag keeps the riff's own
    // Without children, range, scale, dice and steps keep the values set above.
    EXPECT_EQ (riff.getRange(), (SequencerRange { 2, 6 }));
    EXPECT_EQ (riff.getScale().getKey(), 5);
    EXPECT_EQ (riff.getScale().getTypeId(), 33);
    EXPECT_EQ (riff.getDice().getPitch(), juce::Range<int> (40, 52));
    EXPECT_EQ (riff.getDice().getActiveNotes(), 5);
    EXPECT_TRUE (std::equal (std::begin (before), std::end (before), riff.getSteps().begin()));

    // A full element loaded twice: the second load posts only what has no change check.
    fill (source);
    auto full = save (source);
    riff.loadFromXml (full.get());
    const auto first = rec.take();
    // However many parts differ, the first full load posts exactly one pattern event.
    EXPECT_EQ (std::count (first.begin(), first.end(), "pattern"), 1);
    ASSERT_GE (first.size(), 3u);
    // The for-all values are posted last, in the order pitch, volume, duration, which differs from
    // the save order of pitch, duration, volume.
    EXPECT_EQ (E (first.end() - 3, first.end()), (E { "pitchForAll:70", "volumeForAll:90", "durationForAll:40" }));

    riff.loadFromXml (full.get());
    // Loading the same element again changes nothing, so setters with a change check post nothing.
    // The scale type, pattern and for-all values post anyway.
    EXPECT_EQ (rec.take(), (E { "scaleType:33", "pattern", "pitchForAll:70", "volumeForAll:90", "durationForAll:40" }));
}

TEST_F (RiffXml, MissingAttributesOfChildrenTakeTheirDefaults)
{
    fill (riff);
    rec.take();

    // Child tags are matched ignoring case.
    auto e = juce::parseXML ("<Sequencer1><range/><SCALE/><dice/><Steps/></Sequencer1>");
    auto* steps = e->getChildByName ("Steps");
    // Exactly 64 empty S children are needed, or the steps would not load at all.
    for (int i = 0; i < 64; ++i)
        steps->createNewChildElement ("S");

    riff.loadFromXml (e.get());

    // A missing steps-count loads as 16.
    EXPECT_EQ (riff.getStepsCount(), 16);
    EXPECT_EQ (riff.getRange(), (SequencerRange { 0, 63 }));
    EXPECT_EQ (riff.getScale().getKey(), 0);
    // A missing scale type loads as id 4, as a stored type of -1 does below.
    EXPECT_EQ (riff.getScale().getTypeId(), 4);

    // An empty S child loads as a default Step whose initialized and active are 0 and whose volume
    // is 100.
    Step expected;
    expected.initialized = 0;
    expected.active = 0;
    expected.volume = 100;
    for (auto& s : riff.getSteps())
        EXPECT_EQ (s, expected);

    // A new riff supplies the default dice ranges to compare against.
    Riff fresh (playhead, 3);
    const auto& d = riff.getDice();
    EXPECT_FALSE (d.isLockPitchOn() || d.isLockDurationOn() || d.isLockVolumeOn() || d.isLockDensityOn());
    EXPECT_EQ (d.getPitch(), fresh.getDice().getPitch());
    EXPECT_EQ (d.getDuration(), fresh.getDice().getDuration());
    EXPECT_EQ (d.getVolume(), fresh.getDice().getVolume());
    EXPECT_EQ (d.getDensity(), fresh.getDice().getDensity());
    EXPECT_EQ (d.getActiveNotes(), 16);
    EXPECT_EQ (d.getRootNotes(), 4);
    EXPECT_TRUE (d.isRootNotesOn());
    EXPECT_EQ (d.getDensitySteps(), 2);
}

TEST_F (RiffXml, StepsNeedExactlySixtyFourChildren)
{
    fill (source);
    auto element = save (source);

    struct Case
    {
        int children;
        const char* tag;
        bool loads;
    };
    // 63, 65 and 0 children make the loader skip the whole Steps child. 64 children load even when
    // tagged "Step", so the tag of a step child is not checked.
    for (auto c : { Case { 63, "S", false }, Case { 65, "S", false }, Case { 0, "S", false }, Case { 64, "Step", true } })
    {
        Riff target (playhead, 1);
        zt::RiffRecorder targetRec (target);
        // Works on a copy, so every case starts from the same saved element.
        auto e = std::make_unique<juce::XmlElement> (*element);
        // With Scale removed, any pattern event can only come from the steps.
        e->removeChildElement (e->getChildByName ("Scale"), true); // a key change would post its own pattern
        auto* steps = e->getChildByName ("Steps");
        // Leaves only the c.children steps created below.
        steps->deleteAllChildElements();

        for (int i = 0; i < c.children; ++i)
        {
            auto* s = steps->createNewChildElement (c.tag);
            s->setAttribute ("initialized", 1);
            s->setAttribute ("pitch", 90);
        }

        target.loadFromXml (e.get());
        const auto events = targetRec.take();
        EXPECT_EQ (std::count (events.begin(), events.end(), "pattern"), c.loads ? 1 : 0) << c.children;
        // When the steps are skipped, step 10 keeps a new riff's pitch 60 and initialized 0.
        EXPECT_EQ (target.getStep (10).pitch, c.loads ? 90 : 60) << c.children;
        EXPECT_EQ (target.getStep (10).initialized, c.loads ? 1 : 0) << c.children;
        // fill's steps count of 40 loads even when the steps are skipped.
        EXPECT_EQ (target.getStepsCount(), 40); // the rest of the element still loads
    }
}

TEST_F (RiffXml, OutOfRangeAndGarbageValuesLoadInRange)
{
    UserScalesGuard guard;
    // Saved from the unfilled source, so each case differs from the defaults only in the
    // attributes it sets.
    const auto base = save (source);
    using Check = std::function<bool (const Riff&)>;

    // where: "" the riff element, "S" the first step, else a child; a second attribute is optional.
    struct Case
    {
        const char* where;
        const char* attr;
        const char* value;
        const char* attr2;
        const char* value2;
        Check ok;
    };
    // Numbers clamp into range without wrapping: the 23-digit count gives 64, " 12 steps" reads
    // its leading 12, and "many" ends at 1. For Range, start 9 and end 4 raise end to 9, and 70
    // and 80 both clamp to 63. For Scale, type 56 loads as id 57, while 500 and 65538 fall back to
    // 4. initialized 2 and active -1 both load as 0. For Dice, pitch 70 to 65 gives (70, 70),
    // duration start 150 gives (100, 100), and volume start -5 with end "x" gives (0, 0).
    const Case cases[] {
        { "", "steps-count", "0", nullptr, nullptr, [] (auto& r) { return r.getStepsCount() == 1; } },
        { "", "steps-count", "65", nullptr, nullptr, [] (auto& r) { return r.getStepsCount() == 64; } },
        { "", "steps-count", "300", nullptr, nullptr, [] (auto& r) { return r.getStepsCount() == 64; } },
        { "", "steps-count", "-3", nullptr, nullptr, [] (auto& r) { return r.getStepsCount() == 1; } },
        { "", "steps-count", "99999999999999999999999", nullptr, nullptr, [] (auto& r) { return r.getStepsCount() == 64; } },
        { "", "steps-count", " 12 steps", nullptr, nullptr, [] (auto& r) { return r.getStepsCount() == 12; } },
        { "", "steps-count", "many", nullptr, nullptr, [] (auto& r) { return r.getStepsCount() == 1; } },
        { "", "mode", "9", nullptr, nullptr, [] (auto& r) { return r.getMode() == Mode::density; } },
        { "", "mode", "-2", nullptr, nullptr, [] (auto& r) { return r.getMode() == Mode::pitch; } },
        { "", "quantization", "12", nullptr, nullptr, [] (auto& r) { return r.getQuantization() == noteLength1_64; } },
        { "", "quantization", "-1", nullptr, nullptr, [] (auto& r) { return r.getQuantization() == noteLength1_1; } },
        { "", "shuffle", "250", nullptr, nullptr, [] (auto& r) { return r.getShuffle() == 100.0 && zt::play (r).split == 0.75; } },
        { "", "shuffle", "-4", nullptr, nullptr, [] (auto& r) { return r.getShuffle() == 0.0; } },
        { "", "shuffle", "nan", nullptr, nullptr, [] (auto& r) { return r.getShuffle() == 0.0; } },
        { "", "shuffle", "1e999", nullptr, nullptr, [] (auto& r) { return r.getShuffle() == 0.0 || r.getShuffle() == 100.0; } },
        { "", "motion", "3", nullptr, nullptr, [] (auto& r) { return r.getMotion() == Motion::pingPong; } },
        { "", "motion", "-1", nullptr, nullptr, [] (auto& r) { return r.getMotion() == Motion::forward; } },
        { "", "octave-state", "7", nullptr, nullptr, [] (auto& r) { return r.getOctaveState() == 4; } },
        { "", "pitch", "300", nullptr, nullptr, [] (auto& r) { return r.getPitchForAllSteps() == 127; } },
        { "", "duration", "101", nullptr, nullptr, [] (auto& r) { return r.getDurationForAllSteps() == 100; } },
        { "", "volume", "-1", nullptr, nullptr, [] (auto& r) { return r.getVolumeForAllSteps() == 0; } },
        { "", "infinity-times", "400", nullptr, nullptr, [] (auto& r) { return r.getInfinityTimes() == 255; } },
        { "", "infinity-times", "-5", nullptr, nullptr, [] (auto& r) { return r.getInfinityTimes() == 0; } },
        { "Range", "start", "70", "end", "80", [] (auto& r) { return r.getRange() == SequencerRange { 63, 63 }; } },
        { "Range", "start", "9", "end", "4", [] (auto& r) { return r.getRange() == SequencerRange { 9, 9 }; } },
        { "Range", "start", "-1", "end", "5", [] (auto& r) { return r.getRange() == SequencerRange { 0, 5 }; } },
        { "Scale", "key", "12", nullptr, nullptr, [] (auto& r) { return r.getScale().getKey() == 11; } },
        { "Scale", "key", "-3", nullptr, nullptr, [] (auto& r) { return r.getScale().getKey() == 0; } },
        { "Scale", "type", "-1", nullptr, nullptr, [] (auto& r) { return r.getScale().getTypeId() == 4; } },
        { "Scale", "type", "56", nullptr, nullptr, [] (auto& r) { return r.getScale().getTypeId() == 57; } },
        { "Scale", "type", "500", nullptr, nullptr, [] (auto& r) { return r.getScale().getTypeId() == 4; } },
        { "Scale", "type", "65538", nullptr, nullptr, [] (auto& r) { return r.getScale().getTypeId() == 4; } },
        { "S", "pitch", "200", "initialized", "1", [] (auto& r) { return r.getStep (0).pitch == 127 && r.getStep (0).initialized == 1; } },
        { "S", "pitch", "-5", nullptr, nullptr, [] (auto& r) { return r.getStep (0).pitch == 0; } },
        { "S", "duration", "150", nullptr, nullptr, [] (auto& r) { return r.getStep (0).duration == 100; } },
        { "S", "volume", "1000", nullptr, nullptr, [] (auto& r) { return r.getStep (0).volume == 100; } },
        { "S", "density", "0", nullptr, nullptr, [] (auto& r) { return r.getStep (0).density == 1; } },
        { "S", "density", "9", nullptr, nullptr, [] (auto& r) { return r.getStep (0).density == 8; } },
        { "S", "initialized", "2", "active", "-1", [] (auto& r) { return r.getStep (0).initialized == 0 && r.getStep (0).active == 0; } },
        { "Dice", "pitch-start", "-10", "pitch-end", "300", [] (auto& r) { return r.getDice().getPitch() == juce::Range<int> (0, 127); } },
        { "Dice", "pitch-start", "70", "pitch-end", "65", [] (auto& r) { return r.getDice().getPitch() == juce::Range<int> (70, 70); } },
        { "Dice", "duration-start", "150", nullptr, nullptr, [] (auto& r) { return r.getDice().getDuration() == juce::Range<int> (100, 100); } },
        { "Dice", "volume-start", "-5", "volume-end", "x", [] (auto& r) { return r.getDice().getVolume() == juce::Range<int> (0, 0); } },
        { "Dice", "density-start", "0", "density-end", "20", [] (auto& r) { return r.getDice().getDensity() == juce::Range<int> (1, 8); } },
        { "Dice", "active-notes", "300", nullptr, nullptr, [] (auto& r) { return r.getDice().getActiveNotes() == 64; } },
        { "Dice", "root-notes", "-1", nullptr, nullptr, [] (auto& r) { return r.getDice().getRootNotes() == 0; } },
        { "Dice", "density-steps", "99", nullptr, nullptr, [] (auto& r) { return r.getDice().getDensitySteps() == 64; } },
    };

    for (auto& c : cases)
    {
        // Labels any failure with where the attribute was set and its first attribute and value.
        SCOPED_TRACE (testing::Message() << (*c.where != 0 ? c.where : "riff") << " " << c.attr << "=" << c.value);
        // A fresh copy of base for each case, so one case's edits never reach the next.
        juce::XmlElement e (*base);
        juce::XmlElement* target = &e;

        // "S" selects the first step child, which sits one level below Steps.
        if (juce::String (c.where) == "S")
            target = e.getChildByName ("Steps")->getChildElement (0);
        else if (*c.where != 0)
            target = e.getChildByName (c.where);

        // ASSERT stops this case if the named child does not exist.
        ASSERT_NE (target, nullptr);
        target->setAttribute (c.attr, c.value);
        if (c.attr2 != nullptr)
            target->setAttribute (c.attr2, c.value2);

        Riff loaded (playhead, 1);
        loaded.loadFromXml (&e);
        // Checks the clamped value the case expects, then that every field of the riff lies in
        // range.
        EXPECT_TRUE (c.ok (loaded));
        expectValidRiff (loaded);
    }

    // Handles any messages still pending from the loads.
    zt::drainMessages();
}

TEST_F (RiffXml, SaveDuringEditsNeverWritesAnInvertedRange)
{
    // All 64 steps are counted before the range edits begin.
    source.setStepsCount (64);
    std::atomic<bool> done { false };
    int inverted = 0;

    // The range flips between {40, 63} and {0, 20}. A save that took start from one and end from
    // the other would write start 40 above end 20.
    std::thread editor ([&] {
        for (int i = 0; i < 50000; ++i)
            source.setRange (i % 2 == 0 ? SequencerRange { 40, 63 } : SequencerRange { 0, 20 });

        done = true;
    });

    // Keeps saving until the editor finishes and at least 100 saves have run, so the saves overlap
    // the edits.
    for (int saves = 0; ! done || saves < 100; ++saves)
    {
        auto e = save (source);
        auto* range = e->getChildByName ("Range");
        // Counts every saved Range whose start is above its end.
        inverted += range->getIntAttribute ("start") > range->getIntAttribute ("end") ? 1 : 0;
    }

    // Joins before checking, so the count is final and the editor no longer uses source.
    editor.join();
    EXPECT_EQ (inverted, 0);
    // Handles any messages that the range edits left pending.
    zt::drainMessages();
}
