#include "AllocationCounter.h"
#include "Recorders.h"
#include "UserScales.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace zarvel;

namespace
{
struct ScaleRecorder : Scale::Listener
{
    explicit ScaleRecorder (Scale& s)
        : scale (s)
    {
        scale.addListener (this);
    }
    ~ScaleRecorder() override { scale.removeListener (this); }
    void scaleKeyChanged (u8 k) override { events.push_back ("key:" + std::to_string (k)); }
    void scaleTypeChanged (u8 t) override { events.push_back ("type:" + std::to_string (t)); }
    zt::Events take()
    {
        zt::drainMessages();
        auto e = events;
        events.clear();
        return e;
    }
    Scale& scale;
    zt::Events events;
};

using zt::UserScalesGuard;
}

struct FitCase
{
    int key;
    u16 type;
    int pitch, low, high;
    bool upFirst;
    int expected;
};

TEST (Scale, FitPitch)
{
    const FitCase cases[] {
        { 0, 3, 61, 0, 127, true, 62 }, // nearest above first
        { 0, 3, 61, 0, 127, false, 60 }, // nearest below first
        { 0, 3, 60, 0, 127, true, 60 }, // already in the scale
        { 0, 1, 61, 0, 127, true, 61 }, // chromatic keeps every pitch
        { 2, 3, 0, 0, 127, true, 1 }, // key D: class 10 goes to 1 (class 11)
        { 2, 3, 0, 0, 127, false, 1 }, // down clamps at 0 and comes back up
        { 0, 56, 127, 0, 127, true, 124 }, // every upward candidate clamps to 127
        { 0, 3, 200, 0, 127, true, 127 }, // start outside the bounds is clamped first
        { 0, 3, -5, 0, 127, false, 0 },
        { 0, 42, 61, 61, 63, true, 61 }, // no in-scale pitch within the bounds: clamped start
        { 0, 42, 70, 61, 63, true, 63 },
        { 0, 3, 66, 66, 66, true, 66 }, // one-pitch bounds off the scale
        { 11, 3, 0, 0, 127, true, 1 }, // B major: 0 is class 1, 1 is class 2 (C#)
    };

    for (auto& c : cases)
    {
        Scale scale;
        ASSERT_TRUE (scale.setType (c.type));
        scale.setKey ((u8) c.key);
        EXPECT_EQ (scale.fitPitch (c.pitch, c.low, c.high, c.upFirst), c.expected)
            << "key " << c.key << " type " << c.type << " pitch " << c.pitch;
    }

    zt::drainMessages();
}

TEST (Scale, DefaultsAndNotifications)
{
    UserScalesGuard guard;
    Scale scale;
    ScaleRecorder rec (scale);

    EXPECT_EQ (scale.getKey(), 0);
    EXPECT_EQ (scale.getTypeId(), 4);
    EXPECT_EQ (scale.getNotes(), Global::factoryScales[3].notes);

    // Unknown ids change nothing and post nothing.
    EXPECT_FALSE (scale.setType (58));
    EXPECT_FALSE (scale.setType (0));
    EXPECT_EQ (scale.getTypeId(), 4);
    EXPECT_TRUE (rec.take().empty());

    // The type in use posts again; a key equal to the stored one or out of range does not.
    EXPECT_TRUE (scale.setType (4));
    scale.setKey (0);
    scale.setKey (12);
    scale.setKey (5);
    EXPECT_EQ (rec.take(), (zt::Events { "type:4", "key:5" }));

    // The notification carries the value at delivery.
    scale.setKey (6);
    scale.setKey (7);
    EXPECT_EQ (rec.take(), (zt::Events { "key:7", "key:7" }));
}

TEST (Scale, UserScaleIdsAndLowByte)
{
    UserScalesGuard guard;

    EXPECT_EQ (UserScales::addUserScale ("a", { 0, 4 }, 0), 58);
    UserScales::getInstance().setScales ({});
    UserScales::addUserScale ("a", { 0 }, 58);
    UserScales::addUserScale ("b", { 0 }, 60);
    EXPECT_EQ (UserScales::addUserScale ("c", { 0 }, 0), 61);

    UserScales::getInstance().setScales ({});
    UserScales::addUserScale ("a", { 0 }, 60);
    UserScales::addUserScale ("b", { 0 }, 58);
    EXPECT_EQ (UserScales::addUserScale ("c", { 0 }, 0), 59); // the last entry counts

    UserScales::addUserScale ("wide", { 0, 1, 11 }, 300);
    Scale scale;
    ScaleRecorder rec (scale);
    ASSERT_TRUE (scale.setType (300));
    EXPECT_EQ (scale.getTypeId(), 300);
    EXPECT_EQ (scale.getNotes(), (std::set<u8> { 0, 1, 11 }));
    EXPECT_EQ (rec.take(), (zt::Events { "type:44" }));
}

TEST (Scale, KeepsItsSetWhenTheUserScaleGoes)
{
    UserScalesGuard guard;
    UserScales::addUserScale ("mine", { 0, 5 }, 58);

    Scale scale;
    ASSERT_TRUE (scale.setType (58));
    UserScales::getInstance().removeScale (58);
    for (int i = 0; i < 50; ++i)
        UserScales::addUserScale ("filler", { 0, 1 }, 0);

    EXPECT_EQ (scale.getNotes(), (std::set<u8> { 0, 5 }));
    EXPECT_EQ (scale.fitPitch (61, 0, 127, true), 60);
    zt::drainMessages();
}

// A mapped "Scale Type" controller selects user scales on the audio thread while the message
// thread of this or another instance replaces the list: the look-up never waits, and a scale kept
// across every change is always found with its own classes.
TEST (Scale, UserScaleLookUpNeverWaitsAndKeptScalesStay)
{
    UserScalesGuard guard;
    const ScaleType kept ("kept", { 0, 3, 7 }, 60);
    const std::vector<ScaleType> lists[] = {
        { kept, ScaleType ("b", { 0, 2 }, 61) },
        { ScaleType ("c", { 0, 4 }, 62), kept },
    };
    UserScales::getInstance().setScales (lists[0]);

    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };
    std::thread writer ([&] {
        for (int i = 0; ! stop.load(); ++i, ++changes)
        {
            UserScales::getInstance().setScales (lists[i % 2]);
            if (i % 7 == 0)
                UserScales::addUserScale ("extra", { 0, 1 }, 0);
            (void) UserScales::getInstance().getScales();
        }
    });

    while (changes.load() < 100)
        std::this_thread::yield();

    int missing = 0, wrong = 0, waits = 0;
    {
        const zt::CountAllocations counter;

        for (int i = 0; i < 1000000 || changes.load() < 20000; ++i)
        {
            u16 mask = 0;
            if (! UserScales::getInstance().findMask (60, mask))
                ++missing;
            else if (mask != kept.notesMask())
                ++wrong;
        }

        waits = counter.lockWaits();
    }

    stop = true;
    writer.join();

    EXPECT_EQ (missing, 0);
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (waits, 0);

    UserScales::getInstance().removeScale (60);
    EXPECT_FALSE (UserScales::getInstance().contains (60));
    EXPECT_TRUE (UserScales::getInstance().contains (62) || UserScales::getInstance().contains (61));
}

// A scales file of more entries than there are ids: those without an id fill the free ids in
// order, the rest are dropped and counted, and the load stays linear (a quadratic one takes
// minutes here).
TEST (Scale, StoredScalesBeyondTheIdSpaceAreDroppedAndIdsStayUnique)
{
    UserScalesGuard guard;
    constexpr int entries = 70000, ids = 0x10000 - Global::firstUserScaleId;

    std::vector<ScaleType> stored;
    stored.reserve (entries);
    stored.emplace_back ("kept", std::set<u8> { 0, 7 }, (u16) 1000); // keeps its id, though others come before it
    for (int i = 1; i < entries; ++i)
        stored.emplace_back ("s" + juce::String (i), std::set<u8> { 0 }, (u16) (i % 3 == 0 ? 1000 : 0));

    EXPECT_EQ (UserScales::getInstance().setStoredScales (stored), entries - ids);

    const auto loaded = UserScales::getInstance().getScales();
    ASSERT_EQ ((int) loaded.size(), ids);
    std::vector<bool> seen (0x10000, false);

    for (auto& s : loaded)
    {
        ASSERT_GE (s.id, Global::firstUserScaleId);
        ASSERT_FALSE (seen[s.id]) << s.id;
        seen[s.id] = true;
    }

    EXPECT_EQ (loaded.front().id, 1000);
    EXPECT_EQ (loaded[1].id, 1001); // the last entry's id + 1
    u16 mask = 0;
    ASSERT_TRUE (UserScales::getInstance().findMask (1000, mask));
    EXPECT_EQ (mask, (1u << 0) | (1u << 7));

    // The space is full: nothing more is added.
    EXPECT_EQ (UserScales::addUserScale ("one more", { 0 }, 0), 0);
}
