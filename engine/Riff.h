#pragma once

#include "Dice.h"
#include "Playhead.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

namespace zarvel
{
class MidiManager;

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
    One riff: 64 steps and the settings with which its clock plays them.

    Fields are read directly; writes go through the setters, which take the riff lock (recursive)
    and send their notifications once they have let go of it (from the audio thread without
    allocating: see Notifier). The setters never store an invalid riff: values outside their
    ranges are clamped (counts, lengths, percentages, octave state, shuffle) or ignored (keys,
    modes, motions, step indices beyond the riff, ranges with start above end).
*/
class Riff : public Notifier<RiffListener>
{
public:
    using Listener = RiffListener;

    Riff (Playhead& playhead, MidiManager* midiManager, u8 riffIndex);
    ~Riff() override;

    //==============================================================================
    // Edits
    void setMode (Mode mode);
    void erase();
    void reverse();
    void shift (i8 direction);
    void transpose (i8 semitones);
    void fitToScale();
    void setKey (u8 key);
    void setStep (u8 index, const Step& step, bool notify = true);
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
    void setRangeStart (u8 start, bool notify = true);
    void setRangeEnd (u8 end, bool notify = true);
    void setInfinity (bool on, bool notify = true);
    void setInfinityTimes (u8 loops, bool notify = true);
    void setQuantization (NoteLength length, bool notify = true);
    void setShuffle (double shuffle, bool notify = true);
    void setMotion (Motion motion, bool notify = true);
    void setSustain (bool on);
    void setTie (bool on);
    void setOctaveState (u8 state, bool transposeNotes, bool notify = true);
    void setActive (bool active);
    void copyFromOther (const Riff* other);

    //==============================================================================
    // Stores

    /** The setters' stores, for an edit that changes several things at once (an undo, a load, a
        copy): the caller holds the riff lock (and the dice lock: some reach into the dice), and
        sends what they record (PendingPosts::send) once it has let go of its locks. Each keeps
        its setter's checks and clamps and records the notifications the setter would send. */
    void storeMode (Mode mode, PendingPosts& posts);
    void storeKey (u8 key, PendingPosts& posts);
    void storeStep (u8 index, const Step& step, PendingPosts& posts);
    void storeStepsCount (u8 count, PendingPosts& posts);
    void storeRange (const SequencerRange& range, PendingPosts& posts);
    void storeInfinity (bool on, bool notifyValue, PendingPosts& posts);
    void storeInfinityTimes (u8 loops, PendingPosts& posts);
    void storeQuantization (NoteLength length, bool notifyValue, PendingPosts& posts);
    void storeShuffle (double shuffle, bool notifyValue, PendingPosts& posts);
    void storeMotion (Motion motion, PendingPosts& posts);
    void storeSustain (bool on, PendingPosts& posts);
    void storeTie (bool on, PendingPosts& posts);
    void storeOctaveState (u8 state, bool transposeNotes, PendingPosts& posts);
    void storeActive (bool active, PendingPosts& posts);
    void storeErase (PendingPosts& posts);

    //==============================================================================
    // Clock (audio thread)

    /** Renders info.numSamples samples from info.startSample of the host timeline described by
        playhead into note-ons and note-offs at their exact sample positions. Holds the riff lock
        for the whole block; the audio buffer in info is not touched. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi);

    /** Renders every sample in turn instead of jumping over the quiet ones: slow, and the same
        events. The tests hold the jumps to it. */
    bool renderEverySample = false;

    /** std::fmod (x, r) for x from 0 to 1 and r = 1 / n, n from 2 to 8, bit for bit, at a fraction
        of its cost: where a ratchet falls inside a step. */
    static double ratchetRemainder (double x, double r) noexcept;


    //==============================================================================
    // Randomiser

    /** Redraws steps 0 to stepsCount - 1 inside the dice's ranges, locks and counts, then sends
        patternUpdated once the locks are let go. Runs on the audio thread too: it allocates
        nothing, and every loop in it is bounded. */
    void randomizeAll();

    //==============================================================================
    // XML element

    /** Writes the riff's attributes and its "Range", "Steps", "Dice" and "Scale" children into an
        element the caller has created. Takes a consistent copy under the riff lock first. */
    void saveToXml (juce::XmlElement* riffElement) const;

    /** Applies an element written by saveToXml as the riff's setters would, in one hold of the
        riff lock: the element is read first, every value brought into its range, and the
        notifications go out after. Missing children leave their part as it is. */
    void loadFromXml (const juce::XmlElement* riffElement);

    /** A riff element read into plain values, each in its range; an empty part is left as it is. */
    struct LoadedValues
    {
        struct Dice
        {
            // Declared so that std::optional sees it default-constructible inside the enclosing
            // class (clang decides that before the member initialisers are parsed).
            Dice() noexcept {}

            bool lockPitch = false, lockDuration = false, lockVolume = false, lockDensity = false;
            juce::Range<int> pitch, duration, volume, density;
            u8 activeNotes = 16, rootNotes = 4, densitySteps = 2;
            bool rootNotesOn = true;
        };

        Mode mode = Mode::pitch;
        u8 pitchForAll = 60, durationForAll = 100, volumeForAll = 80;
        u8 stepsCount = 16;
        std::optional<SequencerRange> range;
        std::optional<u8> key;
        u16 scaleTypeId = 0;   // 0: the scale type stays
        std::optional<std::array<Step, 64>> steps;
        std::optional<Dice> dice;
        NoteLength quantization = noteLength1_16;
        double shuffle = 0.0;
        Motion motion = Motion::forward;
        bool tie = false, sustain = false, infinity = false;
        u8 infinityTimes = 1, octaveState = 2;
        std::optional<bool> active;
    };

    /** Reads an element written by saveToXml; touches no riff. */
    static LoadedValues readXml (const juce::XmlElement& riffElement);

    /** Stores read values as loadFromXml does, under the riff and dice locks, which it takes and
        lets go; the caller sends what it records. */
    void applyLoaded (const LoadedValues& values, PendingPosts& posts);

    //==============================================================================
    // MIDI-file export

    /** Adds one forward pass over the play range to the sequence, in ticks at 960 per quarter note
        and on channel 1, after any events it already holds. Motion, octave state and keyboard mode
        play no part. Message thread: the riff is copied under the riff lock, the sequence built
        after. */
    void getMidiMessageSequence (juce::MidiMessageSequence& sequence) const;

    /** What an export reads of a riff. */
    struct ExportCopy
    {
        Step steps[64];
        SequencerRange range;
        NoteLength quantization;
        double split;
        bool tie, sustain, active;
    };

    /** Takes the riff lock for the copy alone. */
    ExportCopy copyForExport() const;

    /** getMidiMessageSequence, from a copy. */
    static void addMidiMessageSequence (const ExportCopy& riff, juce::MidiMessageSequence& sequence);

    //==============================================================================
    Mode mode = Mode::pitch;
    Step steps[64] {};
    u8 pitchForAllSteps = 60;
    u8 durationForAllSteps = 100;
    u8 volumeForAllSteps = 80;
    Playhead& playhead;
    MidiManager* midiManager;
    const u8 riffIndex;
    Scale scale;
    Dice dice;
    bool active = true;
    std::atomic<bool> editTarget { false };
    bool running = false;
    i32 samplesPerBlock = 0;
    u8 stepsCount = 16;
    SequencerRange range;
    NoteLength quantization = noteLength1_16;
    double shuffle = 0.0;
    Motion motion = Motion::forward;
    bool sustain = false;
    bool tie = false;
    bool noteOn = false;
    juce::MidiMessage lastNoteOn;
    i64 noteLength = 0;
    u64 noteOffCounter = 0;
    i32 pingPongPhase = 0;
    i8 direction = 1;
    bool infinity = false;
    u8 infinityTimes = 1;
    u8 loopCounter = 0;
    u8 octaveState = 2;
    i8 currentStep = 0;
    u8 previousStep = 0;
    double prevPosInStep = 0.0;
    u64 prevStepIndex = 0;
    u64 samplesIntoStep = 0;
    double split = 0.5;
    u8 uiStep = 0;
    u8 notePitch = 60;
    float noteVolume = 1.0f;
    u8 ratchets = 1;
    juce::CriticalSection lock;

private:
    // Clock
    struct ClockPosition
    {
        u64 stepIndex = 0;
        double posInStep = 0.0;
        double share = 0.5;
    };

    bool clockPositionAt (i64 t, double pairLength, ClockPosition& result) const noexcept;

    /** A stretch of samples that renderSample would only count through. */
    struct QuietRun
    {
        int count = 0;
        bool lastKnown = false;       // lastProbed is the latest of them whose position is known
        i64 lastProbed = 0;
        ClockPosition lastPosition;
    };

    /** Samples of the timeline measured by an earlier search, kept across blocks: positions
        depend only on the time, the pair length and the split, so a step once measured needs no
        search until the clock leaves it. */
    struct ClockSpan
    {
        double pairLength = 0.0, split = 0.0;   // the clock the samples were measured with
        u64 stepIndex = 0;
        i64 from = 0, to = 0;                   // every sample in [from, to) is in step stepIndex
        // The ratchets measured in the step, for this many ratchets (0: none). Played straight on,
        // no ratchet starts after ratchetFrom and before ratchetTo, where one does; marks holds
        // the starts of the ones after it.
        static constexpr int maxMarks = 8;
        u8 ratchets = 0;
        i64 ratchetFrom = 0, ratchetTo = 0;
        int nextMark = 0, numMarks = 0;
        i64 marks[maxMarks] {};

        bool holds (i64 t, double length, double splitNow) const noexcept
        {
            return t >= from && t < to && length == pairLength && splitNow == split;
        }

        /** Moves the ratchet on to the one t falls in, as far as they are measured. */
        void followRatchets (i64 t) noexcept
        {
            while (t > ratchetTo && nextMark < numMarks)
            {
                ratchetFrom = ratchetTo;
                ratchetTo = marks[nextMark++];
            }
        }
    };

    /** The quiet samples from timeline t on, at most count of them. */
    QuietRun quietSamples (i64 t, int count, double pairLength, bool playing, bool silence) noexcept;
    void passQuietSamples (i64 t, const QuietRun& run, double pairLength, bool playing) noexcept;

    /** Passes a block of n samples from t, playing, when what is known shows all of them quiet;
        false, with nothing changed, when it takes a closer look. */
    bool passKnownQuietBlock (i64 t, int n, double pairLength, bool silence) noexcept;

    /** The part of quietSamples that needs the clock position of t: at most quiet samples. */
    QuietRun measureQuiet (i64 t, i64 quiet, double pairLength, bool ratcheting) noexcept;

    /** Measures the step of sample t, at position p, into span. */
    void measureStep (i64 t, const ClockPosition& p, double pairLength) noexcept;
    void renderSample (juce::MidiBuffer& midi, int sample, i64 t, double pairLength, bool playing, bool silence);

    ClockSpan span;
    i64 prevTime = -1;                 // the sample whose position prevPosInStep and prevStepIndex hold
    int lastEventTime = 0;             // of the latest event in the block's buffer
    void placeAt (u64 stepIndex);
    bool advanceStep();
    bool keyboardTransposes() const noexcept;
    int outputChannel() const noexcept;
    int soundingPitch() const noexcept;
    void loadStep (const Step& step, double stepLength);
    void startNote (juce::MidiBuffer& midi, int sample, int channel);
    void endNote (juce::MidiBuffer& midi, int sample);
    void addNote (juce::MidiBuffer& midi, const juce::uint8* bytes, int sample);
    int lastChannel() const noexcept;

    // Every notification of a riff, by id; the audio thread may send any of them (the clock,
    // mapped controllers).
    enum Notification : int
    {
        activeNote, modeNote, patternUpdatedNote, stepsCountNote, rangeNote, quantizationNote, shuffleNote,
        motionNote, sustainNote, tieNote, infinityNote, infinityTimesNote, octaveStateNote,
        pitchForAllNote, durationForAllNote, volumeForAllNote,
        forAllValuesNote,              // the for-all pitch, volume and duration in one delivery
        patternThenForAllValuesNote,   // patternUpdated first, in the same delivery
        firstStepNote,                 // stepChanged (i) is firstStepNote + i
        lastStepNote = firstStepNote + Limits::lastStep
    };

    static_assert (lastStepNote < Notifications::maxIds, "one id per step");

    void deliver (int id, Delivery& d) override;
    void tellForAllValues (Delivery& d);

    void setFieldForAllSteps (u8 Step::* field, u8& forAllSteps, u8 percent, bool notifyValue, Notification note);
    void setFieldForOneStep (u8 step, u8 Step::* field, u8 value);
    void storeTranspose (int semitones, PendingPosts& posts);
    void pingPongFixUp (const SequencerRange& newRange, bool fixStart, bool fixEnd);
    void placeRange (SequencerRange newRange, bool fixStart, bool fixEnd, PendingPosts& posts);

    /** Runs store under the riff lock and sends what it recorded after. */
    template <typename Store>
    void edit (Store store);

    JUCE_DECLARE_NON_COPYABLE (Riff)
};
} // namespace zarvel
