/*
 * Checks how a riff's listener notifications reach their listeners. Changes are posted, or flagged
 * inside a Notifications::AudioCallback scope, and none is delivered on the caller's thread. They
 * arrive later, through zt::drainMessages or Notifications::deliverFlagged, last-registered
 * listener first and carrying the value at delivery. Probe appends "name:text" to a shared log and
 * then runs an optional hook, so a test can remove a listener, delete the riff or stall
 * mid-delivery. The death test expects a Notifier subclass that never calls close() to abort at
 * once.
 */
#include "Recorders.h"
#include <gtest/gtest.h>
#include <thread>

using namespace zarvel;

namespace
{
struct Probe : Riff::Listener
{
    Probe (std::vector<std::string>& log, std::string n)
        : out (log),
          name (std::move (n))
    {}
    void stepsCountChanged (u8 c) override { record (std::to_string (c)); }
    void motionChanged (Motion m) override { record ("motion" + std::to_string ((int) m)); }
    void patternUpdated() override { record ("pattern"); }
    void pitchChanged (u8 p) override { record ("pitch" + std::to_string (p)); }

    // Appends before running the hook, so a call whose hook deletes the riff or removes a listener
    // still shows in the log.
    void record (const std::string& text)
    {
        out.push_back (name + ":" + text);
        if (onCall)
            onCall();
    }

    std::vector<std::string>& out;
    std::string name;
    // Empty unless a test sets it; it then runs inside the delivery, in the middle of the listener
    // walk.
    std::function<void()> onCall;
};

struct Fixture : ::testing::Test
{
    Playhead playhead;
};
}

TEST_F (Fixture, DeliversLaterLastRegisteredFirstWithTheValueAtDelivery)
{
    Riff riff (playhead, 0);
    std::vector<std::string> log;
    Probe a (log, "a"), b (log, "b"), c (log, "c");
    riff.addListener (&a);
    riff.addListener (&b);
    riff.addListener (&c);
    riff.addListener (&a); // held once

    // Each set posts its own walk, yet both walks read the count only when delivered, so 8 never
    // appears: the log holds c, b, a twice, every entry at 12.
    riff.setStepsCount (8);
    riff.setStepsCount (12);
    EXPECT_TRUE (log.empty()); // nothing on the caller's thread

    zt::drainMessages();
    EXPECT_EQ (log, (std::vector<std::string> { "c:12", "b:12", "a:12", "c:12", "b:12", "a:12" }));

    riff.removeListener (&a);
    riff.removeListener (&b);
    riff.removeListener (&c);
}

TEST_F (Fixture, ListenerRemovedDuringTheWalkIsNotCalled)
{
    Riff riff (playhead, 0);
    std::vector<std::string> log;
    Probe a (log, "a"), b (log, "b"), c (log, "c");
    riff.addListener (&a);
    riff.addListener (&b);
    riff.addListener (&c);
    // c is called first, being last registered, and removes b before the walk reaches it; a is
    // still called afterwards.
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
        Riff riff (playhead, 0);
        riff.addListener (&a);
        riff.setStepsCount (5);
        // The dice and scale setters run too, and after the riff leaves scope the log must still
        // be empty once messages are drained.
        riff.getDice().setActiveNotes (3);
        riff.getScale().setKey (4);
    }

    zt::drainMessages(); // would read freed memory if delivered
    EXPECT_TRUE (log.empty());
}

TEST_F (Fixture, DestructionOnAnotherThreadWaitsForTheDeliveryInProgress)
{
    // A plug-in's message thread delivers while the host destroys the instance on its own thread.
    auto riff = std::make_unique<Riff> (playhead, 0);
    auto* raw = riff.get();
    std::vector<std::string> log;
    Probe a (log, "a");
    riff->addListener (&a);

    // inside tells the host thread that the listener call has started; destroyed is set only after
    // reset() returns.
    std::atomic<bool> inside { false }, destroyed { false };
    // Starts true, so the expectation fails if the listener call never runs.
    bool destroyedDuringTheCall = true;
    int countReadInTheCall = 0;

    // The 50 ms sleep keeps the call running while the host thread destroys the riff; reading the
    // count through the raw pointer then shows whether destruction waited for the call to finish.
    a.onCall = [&] {
        inside = true;
        juce::Thread::sleep (50);
        destroyedDuringTheCall = destroyed.load();
        countReadInTheCall = raw->getStepsCount();
    };

    riff->setStepsCount (8);

    std::thread host ([&] {
        while (! inside.load())
            std::this_thread::yield();

        riff.reset();
        destroyed = true;
    });

    zt::drainMessages();
    host.join();

    EXPECT_FALSE (destroyedDuringTheCall);
    EXPECT_EQ (countReadInTheCall, 8);
    EXPECT_EQ (log, (std::vector<std::string> { "a:8" }));
}

TEST_F (Fixture, AListenerThatDestroysTheObjectEndsItsDelivery)
{
    // Posted with one walk, posted with several, and flagged from an audio callback with several
    // ids: the first listener called destroys the riff, and nothing of it is touched after that.
    struct Case
    {
        const char* name;
        std::function<void (Riff&)> send;
        std::vector<std::string> expected;
    };

    // In each case c, called first, deletes the riff, so a and b never appear. In the flagged case
    // motion is set before the count, yet only "c:9" is logged, because the steps-count walk is
    // delivered first.
    const Case cases[] = {
        { "posted", [] (Riff& r) { r.setStepsCount (9); }, { "c:9" } },
        { "posted, several walks", [this] (Riff& r) { Riff other (playhead, 1); r.copyFromOther (&other); }, { "c:pattern" } },
        { "flagged", [] (Riff& r) {
             const Notifications::AudioCallback audioCallback;
             r.setMotion (Motion::pingPong);
             r.setStepsCount (9);
         },
          { "c:9" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* riff = new Riff (playhead, 0);
        std::vector<std::string> log;
        Probe a (log, "a"), b (log, "b"), cProbe (log, "c");
        riff->addListener (&a);
        riff->addListener (&b);
        riff->addListener (&cProbe);
        // The pointer is captured by reference, so the nulled value is what the check below sees,
        // proving c's hook ran.
        cProbe.onCall = [&riff] { delete riff; riff = nullptr; };

        c.send (*riff);
        zt::drainMessages();
        EXPECT_EQ (riff, nullptr);
        EXPECT_EQ (log, c.expected);
    }
}

TEST_F (Fixture, FlaggedNotificationsArriveOnceWithTheValueAtCollection)
{
    Riff riff (playhead, 0);
    std::vector<std::string> log;
    Probe a (log, "a");
    riff.addListener (&a);

    {
        // While this object lives, flagsHere() is true and the setters flag their changes instead
        // of posting them.
        const Notifications::AudioCallback audioCallback;
        EXPECT_TRUE (Notifications::flagsHere());
        riff.setMotion (Motion::pingPong);
        riff.setStepsCount (8);
        riff.setStepsCount (12);
    }

    EXPECT_FALSE (Notifications::flagsHere());
    EXPECT_TRUE (log.empty());

    Notifications::deliverFlagged();
    // One delivery per kind: the two count changes collapse into a single "a:12", and it comes
    // before the motion although motion was set first.
    EXPECT_EQ (log, (std::vector<std::string> { "a:12", "a:motion2" }));

    // Flagged again after the collection: collected again.
    {
        const Notifications::AudioCallback audioCallback;
        riff.setStepsCount (5);
    }

    // A flag raised after the collection is delivered again, here by draining messages alone.
    zt::drainMessages();
    EXPECT_EQ (log.back(), "a:5");
    riff.removeListener (&a);
}

TEST_F (Fixture, FlaggedNotificationOfADestroyedObjectIsDropped)
{
    std::vector<std::string> log;
    Probe a (log, "a");

    // Two rounds, so a riff created after an earlier one was destroyed must also deliver nothing.
    for (int round = 0; round < 2; ++round)
    {
        auto riff = std::make_unique<Riff> (playhead, 0);
        riff->addListener (&a);

        // Flagged on another thread, destroyed on this one before the collection.
        std::thread audio ([&] {
            const Notifications::AudioCallback audioCallback;
            riff->setStepsCount (5);
            riff->getDice().setActiveNotes (3);
            riff->getScale().setKey (4);
        });

        audio.join();
        riff.reset();
        zt::drainMessages();
    }

    EXPECT_TRUE (log.empty());
}

namespace
{
// Derives from Notifier without calling close(), which the death test expects to abort.
struct Forgetful : Notifier<RiffListener>
{};
}

TEST (NotifierDeathTest, AClassThatDoesNotCloseItsNotifierFailsAtOnce)
{
    // The threadsafe style re-executes the test binary for the death test, which matters because
    // other tests here start threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH ({ Forgetful f; }, "close\\(\\)");
}
