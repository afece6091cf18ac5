#pragma once

#include "VLNotifier.h"
#include "VLPendingPosts.h"
#include "VLStep.h"
#include "VLScale.h"
#include <array>

class VLDiceListener
{
public:
    virtual ~VLDiceListener() = default;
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
    VLSequencer::randomizeAll, which reads these under the riff lock, then the dice lock.

    The setters keep every value inside its lane's limits (pitch 0..127, duration and volume
    0..100, density 1..8, counts 0..64), and notify after they have let go of the dice lock.
*/
class VLDice : public VLNotifier<VLDiceListener>
{
public:
    using Listener = VLDiceListener;

    VLDice (VLStep* riffSteps, VLScale* riffScale);
    ~VLDice() override;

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
    void storeLockPitch (bool on, VLPendingPosts& posts);
    void storeLockDuration (bool on, VLPendingPosts& posts);
    void storeLockVolume (bool on, VLPendingPosts& posts);
    void storeLockDensity (bool on, VLPendingPosts& posts);
    void storePitch (const juce::Range<int>& range, VLPendingPosts& posts);
    void storeDuration (const juce::Range<int>& range, VLPendingPosts& posts);
    void storeVolume (const juce::Range<int>& range, VLPendingPosts& posts);
    void storeDensity (const juce::Range<int>& range, VLPendingPosts& posts);
    void storeActiveNotes (u8 count, VLPendingPosts& posts);
    void storeRootNotes (u8 count, VLPendingPosts& posts);
    void storeRootNotesOn (bool on, VLPendingPosts& posts);
    void storeDensitySteps (u8 count, VLPendingPosts& posts);

    static constexpr int maxCount = 64;

    juce::Random random;
    VLStep* steps;
    VLScale* scale;
    std::array<VLStep, 64> workSteps {};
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
    void store (T& field, T value, Notification note, VLPendingPosts& posts);

    void storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                     Notification note, VLPendingPosts& posts);

    /** Runs store under the dice lock and sends what it recorded after. */
    template <typename Store>
    void edit (Store store);
};
