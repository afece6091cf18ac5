#pragma once

#include "Notifier.h"
#include "PendingPosts.h"
#include "Step.h"
#include "Scale.h"
#include <array>

namespace zarvel
{
class DiceListener
{
public:
    virtual ~DiceListener() = default;
    virtual void lockPitchChanged (bool) {}
    virtual void lockDurationChanged (bool) {}
    virtual void lockVolumeChanged (bool) {}
    virtual void lockDensityChanged (bool) {}
    virtual void pitchChanged (const juce::Range<int>&) {}
    virtual void durationChanged (const juce::Range<int>&) {}
    virtual void volumeChanged (const juce::Range<int>&) {}
    virtual void densityChanged (const juce::Range<int>&) {}
    virtual void activeNotesChanged (u8) {}
    virtual void rootNotesChanged (u8) {}
    virtual void rootNotesOnChanged (bool) {}
    virtual void densityStepsChanged (u8) {}
};

/**
    The randomiser settings of one riff: ranges, lane locks and counts. The randomiser itself is
    Riff::randomizeAll, which reads these under the riff lock, then the dice lock.

    The setters keep every value inside its lane's limits (pitch 0..127, duration and volume
    0..100, density 1..8, counts 0..64), and notify after they have let go of the dice lock.
*/
class Dice : public Notifier<DiceListener>
{
public:
    using Listener = DiceListener;

    Dice (Step* riffSteps, Scale* riffScale);
    ~Dice() override;

    void setLockPitch (bool on);
    void setLockDuration (bool on);
    void setLockVolume (bool on);
    void setLockDensity (bool on);
    void setPitch (const juce::Range<int>& range);
    void setDuration (const juce::Range<int>& range);
    void setVolume (const juce::Range<int>& range);
    void setDensity (const juce::Range<int>& range);
    void setActiveNotes (u8 count);
    void setRootNotes (u8 count);
    void setRootNotesOn (bool on);
    void setDensitySteps (u8 count);

    /** The setters' stores, for an edit that changes more than the dice: the caller holds the dice
        lock, and sends what they record once it has let go of its locks. */
    void storeLockPitch (bool on, PendingPosts& posts);
    void storeLockDuration (bool on, PendingPosts& posts);
    void storeLockVolume (bool on, PendingPosts& posts);
    void storeLockDensity (bool on, PendingPosts& posts);
    void storePitch (const juce::Range<int>& range, PendingPosts& posts);
    void storeDuration (const juce::Range<int>& range, PendingPosts& posts);
    void storeVolume (const juce::Range<int>& range, PendingPosts& posts);
    void storeDensity (const juce::Range<int>& range, PendingPosts& posts);
    void storeActiveNotes (u8 count, PendingPosts& posts);
    void storeRootNotes (u8 count, PendingPosts& posts);
    void storeRootNotesOn (bool on, PendingPosts& posts);
    void storeDensitySteps (u8 count, PendingPosts& posts);

    static constexpr int maxCount = 64;

    juce::Random random;
    Step* steps;
    Scale* scale;
    std::array<Step, 64> workSteps {};
    juce::Range<int> pitch { 60, 72 };
    juce::Range<int> duration { 50, 100 };
    juce::Range<int> volume { 60, 100 };
    juce::Range<int> density { 1, 8 };
    bool lockPitch = false;
    bool lockDuration = false;
    bool lockVolume = false;
    bool lockDensity = false;
    u8 activeNotes = 16;
    u8 rootNotes = 4;
    u8 densitySteps = 2;
    bool rootNotesOn = true;
    juce::CriticalSection lock;

private:
    enum Notification : int
    {
        lockPitchNote, lockDurationNote, lockVolumeNote, lockDensityNote, pitchNote, durationNote,
        volumeNote, densityNote, activeNotesNote, rootNotesNote, rootNotesOnNote, densityStepsNote
    };

    void deliver (int id, Delivery& d) override;

    template <typename T>
    void store (T& field, T value, Notification note, PendingPosts& posts);

    void storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                     Notification note, PendingPosts& posts);

    /** Runs store under the dice lock and sends what it recorded after. */
    template <typename Store>
    void edit (Store store);
};
} // namespace zarvel
