#pragma once

#include "Dice.h"
#include "RiffRandomiser.h"
#include "RiffClock.h"
#include "RiffElement.h"
#include "UserScales.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvel
{
class RiffListener
{
public:
    virtual ~RiffListener() = default;
    virtual void activeStateChanged (bool) {}
    virtual void modeChanged (u8 /*riffIndex*/, Mode) {}
    virtual void patternUpdated() {}
    virtual void stepChanged (u8 /*step*/) {}
    virtual void stepsCountChanged (u8) {}
    virtual void rangeChanged (const SequencerRange&) {}
    virtual void quantizationChanged (NoteLength) {}
    virtual void shuffleChanged (double) {}
    virtual void motionChanged (Motion) {}
    virtual void sustainChanged (bool) {}
    virtual void tieChanged (bool) {}
    virtual void infinityChanged (bool) {}
    virtual void infinityTimesChanged (u8) {}
    virtual void octaveStateChanged (u8) {}
    virtual void pitchChanged (u8 /*pitchForAllSteps*/) {}
    virtual void durationChanged (u8 /*durationForAllSteps*/) {}
    virtual void volumeChanged (u8 /*volumeForAllSteps*/) {}
};

/**
    One riff: 64 steps and the settings with which its clock plays them, with its dice and its
    scale.

    Every setter has one shape: it takes the riff lock (recursive), checks and stores through its
    store, which records the notifications, and sends them once it has let go of the lock (from
    the audio thread without allocating: see Notifier). The setters never store an invalid riff:
    values outside their ranges are clamped (counts, lengths, percentages, octave state, shuffle)
    or ignored (keys, modes, motions, step indices beyond the riff, ranges with start above end).

    The parts live in files of their own: the settings value (RiffSettings), the clock and
    renderer (RiffClock), the randomiser (RiffRandomiser), the XML element (RiffElement) and the MIDI-file
    export (RiffMidiExport).
*/
class Riff : public Notifier<RiffListener>,
             private RiffClock::Owner
{
public:
    using Listener = RiffListener;

    Riff (Playhead& playhead, u8 riffIndex);
    ~Riff() override;

    //==============================================================================
    // Reads: without the riff lock, exact under it (the audio thread edits through mapped
    // controllers and the clock).
    u8 getRiffIndex() const noexcept { return riffIndex; }
    Mode getMode() const noexcept { return values.mode; }
    const Step& getStep (int index) const noexcept { return values.steps[(size_t) index]; }
    const std::array<Step, Limits::maxSteps>& getSteps() const noexcept { return values.steps; }
    u8 getPitchForAllSteps() const noexcept { return values.pitchForAllSteps; }
    u8 getDurationForAllSteps() const noexcept { return values.durationForAllSteps; }
    u8 getVolumeForAllSteps() const noexcept { return values.volumeForAllSteps; }
    u8 getStepsCount() const noexcept { return values.stepsCount; }
    SequencerRange getRange() const noexcept { return values.range; }
    NoteLength getQuantization() const noexcept { return values.quantization; }
    double getShuffle() const noexcept { return values.shuffle; }
    Motion getMotion() const noexcept { return values.motion; }
    bool isTieOn() const noexcept { return values.tie; }
    bool isSustainOn() const noexcept { return values.sustain; }
    bool isInfinityOn() const noexcept { return values.infinity; }
    u8 getInfinityTimes() const noexcept { return values.infinityTimes; }
    u8 getOctaveState() const noexcept { return values.octaveState; }
    bool isActive() const noexcept { return values.active; }

    /** The editor's edits and the keyboard reach this riff (selected, or all mode). Any thread. */
    bool isEditTarget() const noexcept { return editTarget.load(); }

    /** The step shown as playing, and the way the riff walks there (1 up, -1 down). Any thread. */
    u8 getUiStep() const noexcept { return clock.getUiStep(); }
    i8 getUiDirection() const noexcept { return clock.getUiDirection(); }

    Scale& getScale() noexcept { return scale; }
    const Scale& getScale() const noexcept { return scale; }
    Dice& getDice() noexcept { return dice; }
    const Dice& getDice() const noexcept { return dice; }

    /** Everything the riff stores, as one consistent value: taken under the riff and dice locks. */
    RiffSettings getSettings() const;

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** The sounding note. These three want the riff lock or the callback lock held, so that no
        block renders meanwhile. */
    bool isSounding() const noexcept { return clock.getState().noteOn; }
    std::optional<juce::MidiMessage> getSoundingNoteOff (int fallbackChannel) const { return clock.getSoundingNoteOff (fallbackChannel); }

    /** An output change ended the sounding note elsewhere: the clock sends no note-off for it. */
    void forgetSoundingNote() noexcept
    {
        changed();
        clock.forgetSoundingNote();
    }

    //==============================================================================
    // Edits
    void setMode (Mode mode);
    void erase();
    void reverse();
    void shift (i8 direction);
    void transpose (i8 semitones);
    void fitToScale();
    void setKey (u8 key);
    void setStep (u8 index, const Step& step);
    void setPitchForAllSteps (u8 pitch, bool notify = true);
    void setDurationForAllSteps (u8 percent, bool notify = true);
    void setVolumeForAllSteps (u8 percent, bool notify = true);
    void setDurationForOneStep (u8 step, u8 percent);
    void setVolumeForOneStep (u8 step, u8 percent);
    void setDensityForOneStep (u8 step, u8 density);
    void resetAllDensitySteps();
    void resetLocks();
    void setStepsCount (u8 count);
    void setRange (const SequencerRange& range);
    void setRangeStart (u8 start);
    void setRangeEnd (u8 end);
    void setInfinity (bool on, bool notify = true);
    void setInfinityTimes (u8 loops);
    void setQuantization (NoteLength length, bool notify = true);
    void setShuffle (double shuffle, bool notify = true);
    void setMotion (Motion motion);
    void setSustain (bool on);
    void setTie (bool on);
    void setOctaveState (u8 state, bool transposeNotes);
    void setActive (bool active);
    void setEditTarget (bool on);
    void setSamplesPerBlock (int samples);

    /** The riff's user scale took another id (UserScales::Renumbering): the riff moves with it,
        and plays the same classes; nothing else changes. Any thread but the audio thread. */
    void renumberScale (const UserScales::Renumbering& renumbering);

    //==============================================================================
    // Whole-riff edits: each stores a settings value in the order of the edits it stands for
    // (the order of its notifications, and, where a count pulls others down, of its results too).

    /** Makes this riff a copy of other, but for its edit page and active flag. Two riff locks are
        never held at once. */
    void copyFromOther (const Riff* other);

    /** A riff element's settings; its missing parts stay as they are. Takes the riff and dice
        locks and lets them go; the caller sends what posts records. */
    void storeLoaded (const LoadedRiff& loaded, PendingPosts& posts);

    /** An undo snapshot: all but the edit page and the for-all values; the octave state without
        moving the notes. Takes the riff and dice locks and lets them go; the caller sends what
        posts records. */
    void storeUndone (const RiffSettings& settings, PendingPosts& posts);

    /** Whether storeUndone (settings) would leave the riff as it is. */
    bool undoChangesNothing (const RiffSettings& settings) const;

    /** erase's store, for a load that empties the riff: the caller holds the riff lock. */
    void storeErase (PendingPosts& posts);

    //==============================================================================
    // Clock (audio thread)

    /** Renders info.numSamples samples from info.startSample of the host timeline described by
        the play head, with what the MIDI side gives the block, into note-ons and note-offs at
        their exact sample positions. Holds the riff lock for the whole block, but for a block in
        which the clock only counts on through a step measured before and that no change since
        concerns (RiffClock::passQuietBlock); the audio buffer in info is not touched. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const RiffInput& input)
    {
        const bool target = editTarget.load (std::memory_order_relaxed);
        const auto count = changes.load (std::memory_order_acquire);

        // Most blocks only count through a step the clock measured before: while nothing took the
        // lock to change the riff since, they need not take it either.
        if (clock.passQuietBlock (info, midi, input, target, count))
            return;

        const juce::ScopedLock sl (lock);
        clock.render (info, midi, input, target, changes.load (std::memory_order_relaxed));
    }

    /** A riff on its own: no keyboard mode, output channel riff index + 1. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi)
    {
        getNextAudioBlock (info, midi, { false, false, 60, riffIndex + 1 });
    }

    //==============================================================================
    /** Redraws steps 0 to stepsCount - 1 inside the dice's ranges, locks and counts, then sends
        patternUpdated once the locks are let go. Runs on the audio thread too (infinity, mapped
        controllers): it allocates nothing, and every loop in it is bounded. */
    void randomizeAll();

    /** Writes the riff element's attributes and children into an element the caller has created,
        from a copy taken under the locks. */
    void saveToXml (juce::XmlElement* riffElement) const;

    /** Reads an element written by saveToXml and stores it as storeLoaded does; the notifications
        go out after. */
    void loadFromXml (const juce::XmlElement* riffElement);

    /** RiffMidiExport::addPass of a copy taken under the riff lock. Message thread. */
    void getMidiMessageSequence (juce::MidiMessageSequence& sequence) const;

private:
    friend struct RiffTestAccess;

    // Every notification of a riff, by id; the audio thread may send any of them (the clock,
    // mapped controllers).
    enum Notification : int
    {
        activeNote,
        modeNote,
        patternUpdatedNote,
        stepsCountNote,
        rangeNote,
        quantizationNote,
        shuffleNote,
        motionNote,
        sustainNote,
        tieNote,
        infinityNote,
        infinityTimesNote,
        octaveStateNote,
        pitchForAllNote,
        durationForAllNote,
        volumeForAllNote,
        forAllValuesNote, // the for-all pitch, volume and duration in one delivery
        patternThenForAllValuesNote, // patternUpdated first, in the same delivery
        firstStepNote, // stepChanged (i) is firstStepNote + i
        lastStepNote = firstStepNote + Limits::lastStep
    };

    static_assert (lastStepNote < Notifications::maxIds, "one id per step");

    void deliver (int id, Delivery& d) override;
    void tellForAllValues (Delivery& d);

    // RiffClock::Owner
    void redraw() override { randomizeAll(); }
    void turned() override { notify (motionNote); }

    //==============================================================================
    // The setters' stores: the caller holds the riff lock (and the dice lock where one reaches
    // into the dice); each checks, clamps, stores and records what its setter sends.
    void storeMode (Mode mode, PendingPosts& posts);
    void storeReverse (PendingPosts& posts);
    void storeShift (i8 direction, PendingPosts& posts);
    void storeTranspose (int semitones, PendingPosts& posts);
    void storeFitToScale (PendingPosts& posts);
    void storeKey (u8 key, PendingPosts& posts);
    void storeStep (u8 index, const Step& step, PendingPosts& posts);
    void storePitchForAllSteps (u8 pitch, bool notifyValue, PendingPosts& posts);
    void storeFieldForAllSteps (u8 Step::*field, u8& forAllSteps, u8 percent, bool notifyValue, Notification note, PendingPosts& posts);
    void storeFieldForOneStep (u8 step, u8 Step::*field, u8 value, PendingPosts& posts);
    void storeResetAllDensitySteps (PendingPosts& posts);
    void storeResetLocks (PendingPosts& posts);
    void storeStepsCount (u8 count, PendingPosts& posts);
    void storeRange (const SequencerRange& range, PendingPosts& posts);
    void storeRangeStart (u8 start, PendingPosts& posts);
    void storeRangeEnd (u8 end, PendingPosts& posts);
    void placeRange (SequencerRange newRange, bool fixStart, bool fixEnd, PendingPosts& posts);
    void storeInfinity (bool on, bool notifyValue, PendingPosts& posts);
    void storeInfinityTimes (u8 loops, PendingPosts& posts);
    void storeQuantization (NoteLength length, bool notifyValue, PendingPosts& posts);
    void storeShuffle (double shuffle, bool notifyValue, PendingPosts& posts);
    void storeMotion (Motion motion, PendingPosts& posts);
    void storeSustain (bool on, PendingPosts& posts);
    void storeTie (bool on, PendingPosts& posts);
    void storeOctaveState (u8 state, bool transposeNotes, PendingPosts& posts);
    void storeActive (bool active, PendingPosts& posts);

    /** Runs store under the riff lock and sends what it recorded after: every setter. */
    template <typename Store>
    void edit (Store&& store)
    {
        PendingPosts::edit (lock, [this, &store] (PendingPosts& posts) {
            changed();
            store (posts);
        });
    }

    /** Every change to the riff or its play state counts itself here first, under the riff lock
        (forgetSoundingNote: the callback lock), so that a block the clock would pass without the
        lock knows it may not. */
    void changed() noexcept { changes.fetch_add (1, std::memory_order_acq_rel); }

    //==============================================================================
    // Whole-riff stores, as sequences of the parts below.

    /** One part of a settings value, stored as the setter it stands for would store it. */
    enum class Part : u8
    {
        mode,
        forAllValues,
        stepsCount,
        range,
        key,
        scaleKey,
        scaleType,
        steps,
        eachStep,
        diceLocks,
        diceRanges,
        diceCounts,
        quantization,
        shuffle,
        motion,
        tie,
        sustain,
        infinity,
        infinityTimes,
        octaveState,
        active,
        patternNote,
        forAllValuesNote,
        patternThenForAllValuesNote
    };

    /** Stores the parts in their order under the riff and dice locks, but those in skip (bit
        1 << part); the caller sends what posts records. */
    template <size_t numParts>
    void storeParts (const Part (&order)[numParts], const RiffSettings& settings, u32 skip, PendingPosts& posts);
    void storePart (Part part, const RiffSettings& settings, PendingPosts& posts);

    //==============================================================================
    RiffOwnSettings values;
    Playhead& playhead;
    const u8 riffIndex;
    Scale scale;
    Dice dice;
    RiffRandomiser randomiser;
    RiffClock clock;
    std::atomic<bool> editTarget { false };
    juce::CriticalSection lock;
    std::atomic<u32> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE (Riff)
};
} // namespace zarvel
