#pragma once

#include "Playhead.h"
#include "RiffSettings.h"
#include "Scale.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <optional>

namespace zarvel
{
/** What the MIDI side tells a riff for one block; the processor fills it before the riffs render. */
struct RiffInput
{
    bool keyboardMode = false; // the held key transposes the edit targets, which are silent without one
    bool keyHeld = false;
    u8 key = 60; // the last key pressed
    int channel = 1; // the riff's output channel, 1 to 16
};

/**
    The clock and renderer of one riff: follows the host timeline and renders the riff's steps into
    note-ons and note-offs at their exact sample positions. It reads the riff's settings, scale and
    the play head record through references, and keeps the play state (position, direction, the
    sounding note) itself. The riff calls everything here under its lock.
*/
class RiffClock
{
public:
    /** What the clock asks of its riff while it renders. */
    struct Owner
    {
        virtual ~Owner() = default;

        /** Infinity: the riff has played its loops; it redraws its steps now, in the block. */
        virtual void redraw() = 0;

        /** Ping-pong turned at an end of the range. */
        virtual void turned() = 0;
    };

    /** Where the riff is in its steps, and the note it sounds. */
    struct State
    {
        bool running = false;
        bool noteOn = false;
        juce::MidiMessage lastNoteOn;
        i64 noteLength = 0; // samples; -1 holds the note until the next step
        u64 noteOffCounter = 0;
        i32 pingPongPhase = 0;
        i8 direction = 1;
        u8 loopCounter = 0;
        i8 currentStep = 0;
        u8 previousStep = 0;
        double prevPosInStep = 0.0;
        u64 prevStepIndex = 0;
        double split = 0.5; // RiffOwnSettings::splitFor (shuffle)
        u8 notePitch = 60;
        float noteVolume = 1.0f;
        u8 ratchets = 1;
    };

    RiffClock (const RiffOwnSettings& riff, const Scale& scale, const Playhead& playhead, Owner& owner);

    /** Renders info.numSamples samples from info.startSample of the host timeline described by the
        play head into note-ons and note-offs at their exact sample positions. The audio buffer in
        info is not touched. editTarget: the riff follows the keyboard in keyboard mode; changes:
        the riff's count of changes as the block starts, for passQuietBlock. */
    void render (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const RiffInput& input, bool editTarget, u32 changes = 0);

    /** Passes a block that the last render showed to be quiet, without the riff's lock: what
        render would do with it, given that the riff's count of changes is still the one that
        render saw (changes). False, with nothing changed, when the block needs a render. Only
        the play state's counters move, which nothing but the audio thread reads. Quiet but for
        the ratchets of a sounding note: those restart it, each a note-off and the same note-on
        again, into midi; the note the riff sounds stays the same. */
    bool passQuietBlock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const RiffInput& input, bool editTarget, u32 changes) noexcept;

    /** The step the editor shows as playing: the one due two blocks on, for the host's buffering. */
    u8 getUiStep() const noexcept { return uiStep.load (std::memory_order_relaxed); }

    /** The way the riff walks at that step: 1 upwards, -1 downwards (a ping-pong riff after a turn). */
    i8 getUiDirection() const noexcept { return uiDirection.load (std::memory_order_relaxed); }

    /** The note-off of the sounding note, on fallbackChannel when its note-on has none; nothing
        when no note sounds. */
    std::optional<juce::MidiMessage> getSoundingNoteOff (int fallbackChannel) const;

    /** The sounding note was ended by the caller: no note-off follows for it. */
    void forgetSoundingNote() noexcept { state.noteOn = false; }

    void setSamplesPerBlock (int samples) noexcept { samplesPerBlock = samples; }

    /** Renders every sample in turn instead of jumping over the quiet ones: slow, and the same
        events. The tests hold the jumps to it. */
    void setRenderEverySample (bool on) noexcept
    {
        renderEverySample = on;
        quiet.valid = false;
    }

    //==============================================================================
    // What the riff's edits change of the play state. The riff calls these once it has stored
    // the new value, but rangeChanging, which compares with the range still in place.

    /** Backwards turns the riff downwards, forward upwards; ping-pong too while the transport stands. */
    void motionChanged() noexcept;

    /** The ping-pong fix-up: a riff held at an end of its range goes on into the steps added there. */
    void rangeChanging (const SequencerRange& newRange, bool fixStart, bool fixEnd) noexcept;
    void shuffleChanged() noexcept { state.split = RiffOwnSettings::splitFor (riff.shuffle); }
    void sustainSwitchedOn() noexcept { state.noteLength = -1; } // the sounding note is held
    void stepsErased() noexcept { state.noteLength = 0; } // it ends at the next sample
    void infinitySwitchedOn() noexcept { state.loopCounter = 0; }

    /** The play state: the riff reads it, and tests set up a moment of playback through it. */
    State& getState() noexcept
    {
        quiet.valid = false;
        return state;
    }
    const State& getState() const noexcept { return state; }

    /** std::fmod (x, r) for x from 0 to 1 and r = 1 / n, n from 2 to 8, bit for bit, at a fraction
        of its cost: where a ratchet falls inside a step. */
    static double ratchetRemainder (double x, double r) noexcept;

private:
    struct ClockPosition
    {
        u64 stepIndex = 0;
        double posInStep = 0.0;
        double share = 0.5;
    };

    bool clockPositionAt (i64 t, double pairLength, ClockPosition& result) const noexcept
    {
        return positionAt (t, pairLength, state.split, result);
    }

    // Beyond this many pairs the step index would no longer be exact in a double.
    static constexpr double maxPairs = 1.0e15;

    static forcedinline bool positionAt (i64 t, double pairLength, double split, ClockPosition& result) noexcept
    {
        if (t < 0)
            return false;

        const double x = (double) t / pairLength;

        if (! (x < maxPairs))
            return false;

        // x is neither negative nor too large for an integer: truncation is its floor.
        const i64 whole = (i64) x;
        const double frac = x - (double) whole;
        const bool second = frac > split;

        result.share = second ? 1.0 - split : split;
        result.stepIndex = 2 * (u64) whole + (second ? 1u : 0u);
        result.posInStep = (frac - (second ? split : 0.0)) / result.share;
        return true;
    }

    /** What passQuietBlock needs to know of the render before: the blocks from next on whose
        last sample is before limit are quiet, while the riff's count of changes stays changes,
        the clock keeps its pair length and the keyboard its silence. Audio thread only. */
    struct QuietPass
    {
        bool valid = false;
        bool noteOn = false, silence = false;
        // The sounding note restarts at each ratchet the span knows, with these bytes, while the
        // keyboard does not transpose it.
        bool ratchets = false;
        juce::uint8 offBytes[3] {}, onBytes[3] {};
        double ratchetLength = 0.0; // 1 / the ratchets, as the clock divides the step
        i64 nextStart = 0; // the next ratchet's first sample, then span.marks from nextMark on
        int nextMark = 0;
        u32 changes = 0;
        int lengthIndex = 0;
        double pairLength = 0.0, split = 0.0;
        i64 next = 0, limit = 0;
        i64 shownUntil = 0; // the band shows the step playing now while a block starts before it
    };

    /** Fills quiet for the blocks after the one just rendered, which ended at sample last. */
    void prepareQuietPass (i64 last, double pairLength, bool silence, u32 changes) noexcept;

    /** Whether renderSample, played straight on, starts a ratchet at sample t of the span's step:
        the ratchet's position fell back from the sample before. */
    static bool ratchetStartsAt (i64 t, double pairLength, double split, double ratchetLength) noexcept;

    /** passQuietBlock for n samples from t of a note that restarts at its ratchets; kept out of
        the path of the quiet blocks, which most riffs take. */
    [[gnu::noinline]] bool passRatchetBlock (i64 t, int n, juce::MidiBuffer& midi, bool transposing) noexcept;

    /** The play state and quiet after a block passed that ended at sample last. */
    void passedQuietly (i64 last) noexcept;

    /** A stretch of samples that renderSample would only count through. */
    struct QuietRun
    {
        int count = 0;
        bool lastKnown = false; // lastProbed is the latest of them whose position is known
        i64 lastProbed = 0;
        ClockPosition lastPosition;
    };

    /** Samples of the timeline measured by an earlier search, kept across blocks: positions
        depend only on the time, the pair length and the split, so a step once measured needs no
        search until the clock leaves it. */
    struct ClockSpan
    {
        double pairLength = 0.0, split = 0.0; // the clock the samples were measured with
        u64 stepIndex = 0;
        i64 from = 0, to = 0; // every sample in [from, to) is in step stepIndex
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

    /** The part of quietSamples that needs the clock position of t: at most `most` samples. */
    QuietRun measureQuiet (i64 t, i64 most, double pairLength, bool ratcheting) noexcept;

    /** Measures the step of sample t, at position p, into span. */
    void measureStep (i64 t, const ClockPosition& p, double pairLength) noexcept;
    void renderSample (juce::MidiBuffer& midi, int sample, i64 t, double pairLength, bool playing, bool silence);

    void placeAt (u64 stepIndex);
    bool advanceStep();
    int soundingPitch() const noexcept;

    /** Publishes the way the riff walks for the editor; turnDue: the next step is a ping-pong turn. */
    void showDirection (bool turnDue = false) noexcept;
    void loadStep (const Step& step, double stepLength);
    void startNote (juce::MidiBuffer& midi, int sample, int channel);
    void endNote (juce::MidiBuffer& midi, int sample);
    void addNote (juce::MidiBuffer& midi, const juce::uint8* bytes, int sample);
    int lastChannel() const noexcept;

    const RiffOwnSettings& riff;
    const Scale& scale;
    const Playhead& playhead;
    Owner& owner;

    State state;
    std::atomic<u8> uiStep { 0 };
    std::atomic<i8> uiDirection { 1 };
    ClockSpan span;
    QuietPass quiet;
    i64 prevTime = -1; // the sample whose position prevPosInStep and prevStepIndex hold
    int lastEventTime = 0; // of the latest event in the block's buffer
    int samplesPerBlock = 0;
    bool renderEverySample = false;

    // What the current block was given: the keyboard's part for this riff, and its channel.
    bool transposes = false;
    u8 heldKey = 60;
    int outputChannel = 1;

    JUCE_DECLARE_NON_COPYABLE (RiffClock)
};

// Inline: four times a block, most often all that a riff costs.
inline bool RiffClock::passQuietBlock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const RiffInput& input,
                                       bool editTarget, u32 changes) noexcept
{
    // Everything read here is the audio thread's own or compared with what the render before saw;
    // the riff's fields and the play state that its edits write are not read.
    const i64 t = playhead.timeInSamples;
    const int n = info.numSamples;

    if (! quiet.valid || quiet.changes != changes || info.startSample != 0 || t != quiet.next || n <= 0
        || t + n > quiet.limit || t >= quiet.shownUntil)
        return false;

    const double pairLength = playhead.noteLengths[(size_t) quiet.lengthIndex];
    const bool silence = editTarget && input.keyboardMode && ! input.keyHeld;

    if (! playhead.isPlaying || pairLength != quiet.pairLength || silence != quiet.silence)
        return false;

    if (quiet.ratchets)
        return passRatchetBlock (t, n, midi, editTarget && input.keyboardMode);

    // As passKnownQuietBlock and the band's update after it.
    if (quiet.noteOn)
        state.noteOffCounter += (u64) n;

    passedQuietly (t + n - 1);
    return true;
}

inline void RiffClock::passedQuietly (i64 last) noexcept
{
    ClockPosition p;
    positionAt (last, quiet.pairLength, quiet.split, p);
    state.prevPosInStep = p.posInStep;
    state.prevStepIndex = p.stepIndex;
    prevTime = last;
    quiet.next = last + 1;
}
} // namespace zarvel
