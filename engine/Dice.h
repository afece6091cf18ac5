#pragma once

#include "Notifier.h"
#include "PendingPosts.h"
#include "RiffSettings.h"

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
    The randomiser settings of one riff: ranges, lane locks and counts. The randomiser itself
    (RiffRandomiser) reads them under the riff lock, then the dice lock.

    The setters keep every value inside its lane's limits (pitch 0..127, duration and volume
    0..100, density 1..8, counts 0..64), and notify after they have let go of the dice lock.
*/
class Dice : public Notifier<DiceListener>
{
public:
    using Listener = DiceListener;

    static constexpr int maxCount = DiceSettings::maxCount;

    Dice();
    ~Dice() override;

    //==============================================================================
    // Reads: without the dice lock, exact under it.
    juce::Range<int> getPitch() const noexcept { return values.pitch; }
    juce::Range<int> getDuration() const noexcept { return values.duration; }
    juce::Range<int> getVolume() const noexcept { return values.volume; }
    juce::Range<int> getDensity() const noexcept { return values.density; }
    bool isLockPitchOn() const noexcept { return values.lockPitch; }
    bool isLockDurationOn() const noexcept { return values.lockDuration; }
    bool isLockVolumeOn() const noexcept { return values.lockVolume; }
    bool isLockDensityOn() const noexcept { return values.lockDensity; }
    u8 getActiveNotes() const noexcept { return values.activeNotes; }
    u8 getRootNotes() const noexcept { return values.rootNotes; }
    bool isRootNotesOn() const noexcept { return values.rootNotesOn; }
    u8 getDensitySteps() const noexcept { return values.densitySteps; }

    /** All of them at once, under the dice lock. */
    DiceSettings getSettings() const;

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    //==============================================================================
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

    /** Three groups of a whole settings value, each through the stores above: the four locks, the
        four ranges, and the counts with the root-notes switch. */
    void storeLocks (const DiceSettings& settings, PendingPosts& posts);
    void storeRanges (const DiceSettings& settings, PendingPosts& posts);
    void storeCounts (const DiceSettings& settings, PendingPosts& posts);

private:
    enum Notification : int
    {
        lockPitchNote,
        lockDurationNote,
        lockVolumeNote,
        lockDensityNote,
        pitchNote,
        durationNote,
        volumeNote,
        densityNote,
        activeNotesNote,
        rootNotesNote,
        rootNotesOnNote,
        densityStepsNote
    };

    void deliver (int id, Delivery& d) override;

    void storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                     Notification note, PendingPosts& posts);

    DiceSettings values;
    juce::CriticalSection lock;
};
} // namespace zarvel
