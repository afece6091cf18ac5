/*
 * Tests MidiMapping through a fixture that is also its listener: each callback is recorded as
 * "mapping:<id>" or "map", and take() hands over the recorded list. Tests check both the entries
 * and which notifications were posted. The mapping shares the fixture's critical section, so a
 * test can hold that lock the way the audio thread does.
 */
#include "TestSupport.h"
#include "MidiMapping.h"
#include <gtest/gtest.h>
#include <future>
#include <string>
#include <vector>

using namespace zarvel;

namespace
{
using Entries = std::vector<std::pair<u8, u8>>;
using E = std::vector<std::string>;

struct Mapping : ::testing::Test, MidiMapping::Listener
{
    // The destructor body runs before members are destroyed, so the listener is removed while the
    // mapping still exists.
    Mapping() { mapping.addListener (this); }
    ~Mapping() override { mapping.removeListener (this); }

    E take()
    {
        // Notifications arrive through the message queue, so they must be delivered before the
        // list is copied and cleared.
        zt::drainMessages();
        auto result = events;
        events.clear();
        return result;
    }

    void load (const char* xml)
    {
        auto element = juce::parseXML (xml);
        mapping.loadFromXml (element.get());
    }

    void midiMappingUpdated (u8 id) override { events.push_back ("mapping:" + std::to_string (id)); }
    void midiMapUpdated() override { events.push_back ("map"); }

    juce::CriticalSection callbackLock;
    // Members are built in declaration order, so callbackLock exists before the mapping that takes
    // it.
    MidiMapping mapping { callbackLock };
    E events;
};
}

TEST_F (Mapping, LearningReplacesBothTheControllersAndTheCommandsOldMapping)
{
    EXPECT_TRUE (mapping.setCCForCommandId (40, 7));
    EXPECT_TRUE (mapping.setCCForCommandId (41, 9));
    EXPECT_EQ (take(), (E { "mapping:40", "mapping:41" }));

    // 7 leaves command 40, command 41 leaves 9.
    EXPECT_TRUE (mapping.setCCForCommandId (41, 7));
    EXPECT_EQ (mapping.getEntries(), (Entries { { 7, 41 } }));
    // Three posts: 40 loses controller 7, 41 loses controller 9, then 41 gains controller 7.
    EXPECT_EQ (take(), (E { "mapping:40", "mapping:41", "mapping:41" }));

    // Already so: nothing changes and nothing is posted.
    EXPECT_FALSE (mapping.setCCForCommandId (41, 7));
    EXPECT_TRUE (take().empty());

    // The settings panel's "-" keeps its entry under 255.
    EXPECT_TRUE (mapping.setCCForCommandId (41, 255));
    EXPECT_EQ (mapping.getEntries(), (Entries { { 255, 41 } }));
    EXPECT_EQ (mapping.getCommandForCC (7), -1);
    EXPECT_EQ (take(), (E { "mapping:41", "mapping:41" }));
    EXPECT_EQ (mapping.learnCommandId.load(), 255) << "learning a controller leaves the learn target alone";
}

TEST_F (Mapping, RemovalTakesTheLowestControllerOfACommand)
{
    load (R"(<Mapping><CC9 cId="5"/><CC3 cId="5"/><CC4 cId="6"/></Mapping>)");
    // Discards the "map" posted by the load.
    take();
    EXPECT_EQ (mapping.getCCForCommandId (5), 3);

    // Command 5 holds controllers 3 and 9, so controller 3 goes first and controller 9 on the next
    // call. The third call finds nothing and posts nothing, which is why only two events are
    // posted.
    mapping.removeMappingForCommandId (5);
    EXPECT_EQ (mapping.getEntries(), (Entries { { 4, 6 }, { 9, 5 } }));
    mapping.removeMappingForCommandId (5);
    mapping.removeMappingForCommandId (5);
    EXPECT_EQ (take(), (E { "mapping:5", "mapping:5" }));

    mapping.removeMappingForCC (4);
    // The repeated removal finds no entry and posts nothing.
    mapping.removeMappingForCC (4);
    EXPECT_EQ (take(), (E { "mapping:6" }));
    EXPECT_TRUE (mapping.getEntries().empty());
    EXPECT_EQ (mapping.getCCForCommandId (6), -1);
}

TEST_F (Mapping, ClearEndsLearningAndAlwaysPosts)
{
    mapping.learnCommandId = 12;
    mapping.clear();
    EXPECT_EQ (mapping.learnCommandId.load(), 255);
    EXPECT_EQ (take(), (E { "map" }));

    mapping.setCCForCommandId (1, 1);
    mapping.setCCForCommandId (2, 2);
    take();
    mapping.clear();
    EXPECT_TRUE (mapping.getEntries().empty());
    EXPECT_EQ (take(), (E { "map" }));
}

TEST_F (Mapping, LoadingReadsTheCCChildrenOnly)
{
    mapping.setCCForCommandId (30, 1);
    mapping.learnCommandId = 30;
    take();

    // "cc9" is not a "CC" child; a later child for the same controller wins; numbers land in
    // 0..255 as they would in a byte, however long they are.
    load (R"(<Mapping>
        <CC5/>
        <CC7 cId="41"/>
        <CC7 cId="42"/>
        <cc9 cId="43"/>
        <Other cId="44"/>
        <CC300 cId="300"/>
        <CC-1 cId="-2"/>
        <CC99999999999999999999 cId="99999999999999999999"/>
    </Mapping>)");

    // The earlier entry {1, 30} is gone, so a load replaces all entries. CC300 with cId 300 wraps
    // to 44 for both values.
    EXPECT_EQ (mapping.getEntries(), (Entries { { 5, 255 }, { 7, 42 }, { 44, 44 }, { 255, 255 } }));
    EXPECT_EQ (mapping.learnCommandId.load(), 255);
    EXPECT_EQ (take(), (E { "map" }));

    // A null element changes nothing and posts nothing.
    mapping.loadFromXml (nullptr);
    EXPECT_EQ (mapping.getEntries().size(), 4u);
    EXPECT_TRUE (take().empty());
}

TEST_F (Mapping, ChangesWaitForTheAudioBlock)
{
    // The audio thread renders under the callback lock; a change from another thread waits for it.
    std::future<bool> learnt;

    {
        const juce::ScopedLock block (callbackLock);
        // This call blocks on callbackLock, which the test's thread holds. The 100 ms timeout
        // shows it waiting, and the mapping is still unchanged meanwhile.
        learnt = std::async (std::launch::async, [this] { return mapping.setCCForCommandId (40, 20); });
        EXPECT_EQ (learnt.wait_for (std::chrono::milliseconds (100)), std::future_status::timeout);
        EXPECT_EQ (mapping.getCommandForCC (20), -1);
    }

    // Once the lock is released the change goes through.
    EXPECT_TRUE (learnt.get());
    EXPECT_EQ (mapping.getCommandForCC (20), 40);
}
