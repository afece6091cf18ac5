/*
 * Tests how VLSequencer delivers listener notifications: a change posts a message instead of
 * calling listeners, and the calls happen when messages are drained. Probe logs "name:count" on
 * each call and can run a hook during the call, so a test can change the listener list while
 * delivery is going on.
 */
#include "Recorders.h"
#include <gtest/gtest.h>

namespace
{
    struct Probe : VLSequencer::Listener
    {
        Probe (std::vector<std::string>& log, std::string n) : out (log), name (std::move (n)) {}
        void stepsCountChanged (u8 c) override
        {
            out.push_back (name + ":" + std::to_string (c));
            if (onCall) onCall();
        }
        std::vector<std::string>& out;
        std::string name;
        std::function<void()> onCall;
    };

    struct Fixture : ::testing::Test
    {
        VLPlayhead playhead;
    };
}

TEST_F (Fixture, DeliversLaterLastRegisteredFirstWithTheValueAtDelivery)
{
    VLSequencer riff (playhead, nullptr, 0);
    std::vector<std::string> log;
    Probe a (log, "a"), b (log, "b"), c (log, "c");
    riff.addListener (&a);
    riff.addListener (&b);
    riff.addListener (&c);
    // Adding the same listener again does not add a second entry.
    riff.addListener (&a);   // held once

    riff.setStepsCount (8);
    riff.setStepsCount (12);
    EXPECT_TRUE (log.empty());   // nothing on the caller's thread

    zt::drainMessages();
    // Two changes give two deliveries, each reading the count at delivery time (12 both times),
    // and listeners are called in reverse order of registration.
    EXPECT_EQ (log, (std::vector<std::string> { "c:12", "b:12", "a:12", "c:12", "b:12", "a:12" }));

    riff.removeListener (&a);
    riff.removeListener (&b);
    riff.removeListener (&c);
}

TEST_F (Fixture, ListenerRemovedDuringTheWalkIsNotCalled)
{
    VLSequencer riff (playhead, nullptr, 0);
    std::vector<std::string> log;
    Probe a (log, "a"), b (log, "b"), c (log, "c");
    riff.addListener (&a);
    riff.addListener (&b);
    riff.addListener (&c);
    // c is called first and removes b, so b is skipped in that same delivery.
    c.onCall = [&] { riff.removeListener (&b); };

    riff.setStepsCount (9);
    zt::drainMessages();
    EXPECT_EQ (log, (std::vector<std::string> { "c:9", "a:9" }));

    riff.removeListener (&a);
    riff.removeListener (&c);
}

TEST_F (Fixture, NotificationOfADestroyedObjectIsDropped)
{
    std::vector<std::string> log;
    Probe a (log, "a");

    {
        // The riff is destroyed before the drain, while its three changes are still queued.
        VLSequencer riff (playhead, nullptr, 0);
        riff.addListener (&a);
        riff.setStepsCount (5);
        riff.dice.setActiveNotes (3);
        riff.scale.setKey (4);
    }

    zt::drainMessages();   // would read freed memory if delivered
    EXPECT_TRUE (log.empty());
}
