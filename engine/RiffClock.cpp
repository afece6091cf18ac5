#include "RiffClock.h"
#include "MidiAppend.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace zarvel
{
namespace
{
    int wrapInto (int value, int length) noexcept
    {
        const int r = value % length;
        return r < 0 ? r + length : r;
    }
} // namespace

RiffClock::RiffClock (const RiffOwnSettings& riffIn, const Scale& scaleIn, const Playhead& playheadIn, Owner& ownerIn)
    : riff (riffIn),
      scale (scaleIn),
      playhead (playheadIn),
      owner (ownerIn)
{
}

std::optional<juce::MidiMessage> RiffClock::getSoundingNoteOff (int fallbackChannel) const
{
    if (! state.noteOn)
        return {};

    const auto& on = state.lastNoteOn;
    const int noteChannel = on.getChannel() > 0 ? on.getChannel() : fallbackChannel;
    return juce::MidiMessage::noteOff (noteChannel, on.getNoteNumber(), (juce::uint8) 0);
}

void RiffClock::motionChanged() noexcept
{
    if (riff.motion == Motion::backwards)
    {
        state.pingPongPhase = 1;
        state.direction = -1;
    }
    else if (riff.motion == Motion::forward || ! playhead.isPlaying)
    {
        // Ping-pong keeps its way while the transport plays.
        state.pingPongPhase = 0;
        state.direction = 1;
    }

    // Also while the transport stands, when no block publishes it.
    showDirection();
}

void RiffClock::showDirection (bool turnDue) noexcept
{
    const bool upwards = (state.pingPongPhase == 0) != turnDue;
    uiDirection.store (upwards ? 1 : -1, std::memory_order_relaxed);
}

void RiffClock::rangeChanging (const SequencerRange& newRange, bool fixStart, bool fixEnd) noexcept
{
    // Held at an end means direction 0, before the turn.
    if (riff.motion != Motion::pingPong || state.direction != 0)
        return;

    if (fixStart && state.currentStep == (int) riff.range.start && newRange.start < riff.range.start)
    {
        state.pingPongPhase = 1;
        state.direction = -1;
    }
    else if (fixEnd && state.currentStep == (int) riff.range.end && newRange.end > riff.range.end)
    {
        state.pingPongPhase = 0;
        state.direction = 1;
    }

    showDirection();
}

void RiffClock::placeAt (u64 stepIndex)
{
    const int start = riff.range.start;
    const int length = riff.range.end - riff.range.start + 1;
    const int k = (int) (stepIndex % (u64) length);

    if (riff.motion == Motion::backwards)
    {
        state.currentStep = (i8) (riff.range.end - k);
    }
    else
    {
        state.currentStep = (i8) (start + k);

        if (riff.motion == Motion::pingPong)
        {
            state.pingPongPhase = 0;
            state.direction = 1;
        }
    }

    state.previousStep = (u8) (start + wrapInto (state.currentStep - start - state.direction, length));
}

bool RiffClock::advanceStep()
{
    const int start = riff.range.start, end = riff.range.end;
    state.previousStep = (u8) state.currentStep;

    switch (riff.motion)
    {
        case Motion::backwards:
        {
            int next = state.currentStep - 1;
            state.currentStep = (i8) (next < start || next > end ? end : next);
            return state.currentStep == end;
        }

        case Motion::pingPong:
        {
            state.currentStep = (i8) juce::jlimit (start, end, state.currentStep + state.direction);

            // A held end turns. (Held anywhere else, which the range setters never leave, it turns
            // too rather than stay on one step for ever.)
            if (state.direction == 0)
            {
                state.direction = state.pingPongPhase == 0 ? -1 : 1;
                state.pingPongPhase = state.pingPongPhase == 0 ? 1 : 0;
                owner.turned();
                return true;
            }

            if (state.currentStep == start || state.currentStep == end)
                state.direction = 0;

            return false;
        }

        case Motion::forward:
        default:
        {
            int next = state.currentStep + 1;
            state.currentStep = (i8) (next < start || next > end ? start : next);
            return state.currentStep == start;
        }
    }
}

int RiffClock::soundingPitch() const noexcept
{
    if (! transposes)
        return state.notePitch;

    return scale.fitPitch (juce::jlimit (0, Limits::maxPitch, state.notePitch + heldKey - 60), 0, Limits::maxPitch, true);
}

void RiffClock::loadStep (const Step& c, double stepLength)
{
    state.notePitch = (u8) (c.pitch & 0xff);
    state.ratchets = (u8) juce::jlimit (Limits::minDensity, Limits::maxDensity, (int) c.density);
    state.noteVolume = juce::jlimit (0.0f, 1.0f, (float) c.volume * 0.01f);

    const int start = riff.range.start;
    const int length = riff.range.end - riff.range.start + 1;
    const auto& next = riff.steps[(size_t) (start + wrapInto (state.currentStep - start + state.direction, length))];
    const bool tiedToNext = riff.tie && next.isPlayingNote() && (u8) (next.pitch & 0xff) == state.notePitch;

    if (state.ratchets >= 2 || riff.sustain || tiedToNext)
        state.noteLength = -1;
    else
        state.noteLength = (i64) ((float) stepLength * ((float) c.duration * 0.01f));
}

void RiffClock::startNote (juce::MidiBuffer& midi, int sample, int channel)
{
    state.noteOffCounter = 0;
    state.noteOn = true;
    state.lastNoteOn = juce::MidiMessage::noteOn (channel, soundingPitch(), state.noteVolume);
    addNote (midi, state.lastNoteOn.getRawData(), sample);
}

void RiffClock::addNote (juce::MidiBuffer& midi, const juce::uint8* bytes, int sample)
{
    // A block's events come in time order, so they almost always go last.
    if (sample >= lastEventTime)
    {
        MidiAppend::append (midi, bytes, 3, sample);
        lastEventTime = sample;
    }
    else
    {
        midi.addEvent (bytes, 3, sample);
    }
}

int RiffClock::lastChannel() const noexcept
{
    // lastNoteOn.getChannel(), without the call.
    const auto status = state.lastNoteOn.getRawData()[0];
    return (status & 0xf0) != 0xf0 ? (status & 0x0f) + 1 : 0;
}

void RiffClock::endNote (juce::MidiBuffer& midi, int sample)
{
    // The bytes of MidiMessage::noteOff (lastNoteOn.getChannel(), lastNoteOn.getNoteNumber(), 0).
    const juce::uint8 off[] = { (juce::uint8) (0x80 | juce::jlimit (0, 15, lastChannel() - 1)),
                                (juce::uint8) (state.lastNoteOn.getRawData()[1] & 0x7f), 0 };
    addNote (midi, off, sample);
    state.noteOn = false;
}

forcedinline bool RiffClock::passKnownQuietBlock (i64 t, int n, double pairLength, bool silence) noexcept
{
    // What quietSamples and passQuietSamples make of a whole block when the span answers alone.
    const i64 last = t + n - 1;

    if (! state.running || ! riff.active || t < 0 || ! span.holds (t, pairLength, state.split) || last >= span.to
        || span.stepIndex != state.prevStepIndex)
        return false;

    if (state.noteOn && (silence || (state.noteLength >= 0 && state.noteLength - (i64) state.noteOffCounter - 1 < n)))
        return false;

    if (! silence && state.ratchets >= 2)
    {
        span.followRatchets (t);

        if (! (span.ratchets == state.ratchets && prevTime == t - 1 && t > span.ratchetFrom && last < span.ratchetTo))
            return false;
    }

    if (state.noteOn)
        state.noteOffCounter += (u64) n;

    // Inside the span every sample has a position.
    ClockPosition p;
    clockPositionAt (last, pairLength, p);
    state.prevPosInStep = p.posInStep;
    state.prevStepIndex = p.stepIndex;
    prevTime = last;
    return true;
}

bool RiffClock::ratchetStartsAt (i64 t, double pairLength, double split, double ratchetLength) noexcept
{
    // renderSample's test, with the sample before as the remembered position.
    ClockPosition p, before;
    positionAt (t, pairLength, split, p);
    positionAt (t - 1, pairLength, split, before);
    return p.posInStep < 1.0 && ratchetRemainder (p.posInStep, ratchetLength) < ratchetRemainder (before.posInStep, ratchetLength);
}

bool RiffClock::passRatchetBlock (i64 t, int n, juce::MidiBuffer& midi, bool transposing) noexcept
{
    // A transposing keyboard would give the ratchet another pitch.
    if (transposing)
        return false;

    const i64 last = t + n - 1;

    if (quiet.nextStart > last)
    {
        state.noteOffCounter += (u64) n;
        passedQuietly (last);
        return true;
    }

    // The starts inside the block, each checked before anything is written.
    i64 starts[ClockSpan::maxMarks + 1];
    int numStarts = 0, mark = quiet.nextMark;
    i64 start = quiet.nextStart;

    for (; start <= last; start = mark < span.numMarks ? span.marks[mark++] : std::numeric_limits<i64>::max())
    {
        if (! ratchetStartsAt (start, quiet.pairLength, quiet.split, quiet.ratchetLength))
            return false;

        starts[numStarts++] = start;
    }

    const bool inOrder = MidiAppend::goesLast (midi, (int) (starts[0] - t));

    for (int i = 0; i < numStarts; ++i)
    {
        const int sample = (int) (starts[i] - t);

        if (inOrder)
        {
            MidiAppend::append (midi, quiet.offBytes, 3, sample);
            MidiAppend::append (midi, quiet.onBytes, 3, sample);
        }
        else
        {
            midi.addEvent (quiet.offBytes, 3, sample);
            midi.addEvent (quiet.onBytes, 3, sample);
        }
    }

    // The restart counts the note's length from its sample.
    state.noteOffCounter = (u64) (last - starts[numStarts - 1]);
    quiet.nextStart = start;
    quiet.nextMark = mark;
    passedQuietly (last);
    return true;
}

void RiffClock::prepareQuietPass (i64 last, double pairLength, bool silence, u32 changes) noexcept
{
    // The conditions under which passKnownQuietBlock passes the blocks that follow straight on,
    // and the band update after it shows the step playing now, as this block left them: the
    // clock in a step measured before, no note to end and no ratchet to start before limit, but
    // the restarts of a sounding note at the ratchets measured.
    quiet.valid = false;
    quiet.ratchets = false;
    const i64 next = last + 1;

    if (renderEverySample || prevTime != last || ! span.holds (next, pairLength, state.split)
        || span.stepIndex != state.prevStepIndex || (state.noteOn && silence))
        return;

    i64 limit = span.to;

    if (state.noteOn && state.noteLength >= 0)
        limit = juce::jmin (limit, last + state.noteLength - (i64) state.noteOffCounter);

    if (! silence && state.ratchets >= 2)
    {
        span.followRatchets (next);

        if (span.ratchets != state.ratchets || next <= span.ratchetFrom || next > span.ratchetTo)
            return;

        // A held note of ratchets restarts as it is, unless transposed: renderSample's ratchet
        // ends it and starts the note on its channel again, which must give the same bytes.
        const auto& on = state.lastNoteOn;
        const int channel = lastChannel();

        if (state.noteOn && state.noteLength < 0 && ! transposes && channel > 0 && on.getRawDataSize() == 3
            && std::memcmp (juce::MidiMessage::noteOn (channel, soundingPitch(), state.noteVolume).getRawData(), on.getRawData(), 3) == 0)
        {
            // Past the last start measured, the next is unknown.
            if (span.numMarks == ClockSpan::maxMarks && span.marks[span.numMarks - 1] < span.to)
                limit = juce::jmin (limit, span.marks[span.numMarks - 1]);

            quiet.ratchets = true;
            quiet.nextStart = span.ratchetTo;
            quiet.nextMark = span.nextMark;
            quiet.ratchetLength = 1.0 / state.ratchets;
            quiet.offBytes[0] = (juce::uint8) (0x80 | juce::jlimit (0, 15, channel - 1));
            quiet.offBytes[1] = (juce::uint8) (on.getRawData()[1] & 0x7f);
            quiet.offBytes[2] = 0;
            std::memcpy (quiet.onBytes, on.getRawData(), 3);
        }
        else
        {
            limit = juce::jmin (limit, span.ratchetTo);
        }
    }

    quiet.noteOn = state.noteOn;
    quiet.silence = silence;
    quiet.changes = changes;
    quiet.lengthIndex = 12 + juce::jlimit (0, (int) noteLengthCount - 1, (int) riff.quantization);
    quiet.pairLength = pairLength;
    quiet.split = state.split;
    quiet.next = next;
    quiet.limit = limit;
    quiet.shownUntil = span.to - 2 * (i64) samplesPerBlock;
    quiet.valid = next < limit;
}

void RiffClock::render (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const RiffInput& input, bool editTarget, u32 changes)
{
    quiet.valid = false;

    if (info.numSamples <= 0)
        return;

    transposes = editTarget && input.keyboardMode;
    heldKey = input.key;
    outputChannel = input.channel;

    const double pairLength = playhead.noteLengths[12 + juce::jlimit (0, (int) noteLengthCount - 1, (int) riff.quantization)];

    // A tempo that gives no usable step length plays like a stopped transport.
    const bool playing = playhead.isPlaying && std::isfinite (pairLength) && pairLength > 0.0;

    // The held key is set before the riffs render, so it holds for the whole block.
    const bool silence = transposes && ! input.keyHeld;

    const int first = info.startSample;
    const i64 blockStart = playhead.timeInSamples + first;
    lastEventTime = midi.data.isEmpty() ? std::numeric_limits<int>::min() : MidiAppend::lastTime (midi);

    // Most blocks fall wholly inside a step and a ratchet measured before: they only count.
    const bool passed = ! renderEverySample && playing && passKnownQuietBlock (blockStart, info.numSamples, pairLength, silence);

    // Most samples only count: the loop jumps over those to the next sample where something may
    // happen, and renders that one exactly as a sample-by-sample walk would.
    for (int s = passed ? info.numSamples : 0; s < info.numSamples;)
    {
        const i64 t = blockStart + s;
        const auto run = renderEverySample ? QuietRun() : quietSamples (t, info.numSamples - s, pairLength, playing, silence);

        if (run.count > 0)
        {
            passQuietSamples (t, run, pairLength, playing);
            s += run.count;
            continue;
        }

        renderSample (midi, first + s, t, pairLength, playing, silence);
        ++s;
    }

    if (! state.running)
        return;

    if (! riff.active || ! playing)
    {
        if (state.noteOn)
            endNote (midi, first + info.numSamples - 1);

        if (! playing)
        {
            state.loopCounter = 0;
            state.running = false;
        }

        return;
    }

    // The play-position band lags the audio by the host's buffering: show the step due two blocks on.
    ClockPosition ahead;
    const i64 aheadTime = playhead.timeInSamples + 2 * (i64) samplesPerBlock;

    if ((span.holds (aheadTime, pairLength, state.split) && span.stepIndex == state.prevStepIndex)
        || ! clockPositionAt (aheadTime, pairLength, ahead)
        || ahead.stepIndex == state.prevStepIndex || ahead.posInStep >= state.prevPosInStep)
    {
        uiStep.store ((u8) state.currentStep, std::memory_order_relaxed);
        showDirection();
        prepareQuietPass (blockStart + info.numSamples - 1, pairLength, silence, changes);
        return;
    }

    const int start = riff.range.start, end = riff.range.end;
    int shown = 0;

    switch (riff.motion)
    {
        case Motion::backwards:
        {
            const int next = state.currentStep - 1;
            shown = next < start || next > end ? end : next;
            break;
        }

        case Motion::pingPong:
            shown = juce::jlimit (start, end, state.currentStep + state.direction);
            break;

        case Motion::forward:
        default:
        {
            const int next = state.currentStep + 1;
            shown = next < start || next > end ? start : next;
            break;
        }
    }

    uiStep.store ((u8) shown, std::memory_order_relaxed);

    // A ping-pong riff held at an end shows the step after its turn: and the way it turns to.
    showDirection (riff.motion == Motion::pingPong && state.direction == 0);
}

namespace
{
    /** The first x in (known, limit) for which changed (x) holds, or limit when none does. changed
        is false up to some point and true from there on; guess is where that point should be. */
    template <typename Changed>
    i64 firstChange (i64 known, i64 limit, i64 guess, Changed changed)
    {
        i64 lo = known, hi = limit; // changed (lo) is false; hi stands for "true"

        const auto probe = [&] (i64 x) {
            if (x <= lo || x >= hi)
                return;

            if (changed (x))
                hi = x;
            else
                lo = x;
        };

        // The guess is right to a sample or so: two probes settle it, a bisection does the rest.
        probe (guess);
        probe (hi == guess ? guess - 1 : guess + 1);

        while (hi - lo > 1)
            probe (lo + (hi - lo) / 2);

        return hi;
    }
} // namespace

double RiffClock::ratchetRemainder (double x, double r) noexcept
{
    // The remainder of two doubles is a double itself, so fma gives it exactly once the quotient is
    // known, and the quotient is a small whole number that the division misses by one at most
    // (truncated, as it is not negative).
    const double q = (double) (i64) (x / r);
    const double remainder = std::fma (-q, r, x);

    if (remainder < 0.0)
        return std::fma (-(q - 1.0), r, x);

    if (remainder >= r)
        return std::fma (-(q + 1.0), r, x);

    return remainder;
}

RiffClock::QuietRun RiffClock::quietSamples (i64 t, int count, double pairLength, bool playing, bool silence) noexcept
{
    // A quiet sample changes nothing but the note-off counter and the remembered position.
    QuietRun run;
    i64 most = count;

    if (state.noteOn)
    {
        if (silence)
            return run;

        if (state.noteLength >= 0)
        {
            // The sample whose count reaches the length ends the note.
            const i64 left = state.noteLength - (i64) state.noteOffCounter - 1;

            if (left <= 0)
                return run;

            most = juce::jmin (most, left);
        }
    }

    run.count = (int) most;

    if (! riff.active || ! playing)
        return run;

    if (t < 0)
    {
        run.count = (int) juce::jmin (most, -t);
        return run;
    }

    const bool ratcheting = ! silence && state.ratchets >= 2;

    // Where the last search found the next step or ratchet to start: render it without a look.
    if (ratcheting)
        span.followRatchets (t);

    if (span.pairLength == pairLength && span.split == state.split
        && (t == span.to || (ratcheting && span.ratchets == state.ratchets && t == span.ratchetTo)))
    {
        run.count = 0;
        return run;
    }

    // Most blocks fall inside a step measured before: no position is needed to know they are quiet.
    if (span.holds (t, pairLength, state.split))
    {
        if (! state.running || span.stepIndex != state.prevStepIndex)
        {
            run.count = 0;
            return run;
        }

        if (! ratcheting)
        {
            run.count = (int) juce::jmin (most, span.to - t);
            return run;
        }

        // Straight on from the sample before, inside a measured ratchet: none starts here.
        if (span.ratchets == state.ratchets && prevTime == t - 1 && t > span.ratchetFrom && t < span.ratchetTo)
        {
            run.count = (int) juce::jmin (most, span.ratchetTo - t);
            return run;
        }
    }

    return measureQuiet (t, most, pairLength, ratcheting);
}

RiffClock::QuietRun RiffClock::measureQuiet (i64 t, i64 most, double pairLength, bool ratcheting) noexcept
{
    QuietRun run;
    run.count = (int) most;
    ClockPosition p;

    // Past the clock's range it stays past it.
    if (! clockPositionAt (t, pairLength, p))
        return run;

    run.count = 0;

    if (! state.running || p.stepIndex != state.prevStepIndex)
        return run;

    const double r = 1.0 / juce::jmax (1, (int) state.ratchets);
    const double from = ratcheting ? ratchetRemainder (p.posInStep, r) : 0.0;

    if (ratcheting && p.posInStep < 1.0 && from < ratchetRemainder (state.prevPosInStep, r))
        return run;

    run.lastKnown = true;
    run.lastProbed = t;
    run.lastPosition = p;

    const auto remember = [&run] (i64 x, const ClockPosition& q) {
        if (x > run.lastProbed)
        {
            run.lastProbed = x;
            run.lastPosition = q;
        }
    };

    // Up to the next step. The step index only grows with the time.
    if (! span.holds (t, pairLength, state.split))
        measureStep (t, p, pairLength);

    const i64 stepEnd = juce::jmin (span.to, t + most);
    run.count = (int) (stepEnd - t);

    if (! ratcheting)
        return run;

    // Up to the next ratchet inside the step: the first sample whose position reaches the next
    // multiple of r, k r, as fmod counts them. k is a small whole number, so the division finds it
    // exactly; the double nearest k r from above comes from the product's exact error (fma).
    const u64 pair = p.stepIndex / 2;
    const bool second = (p.stepIndex & 1) != 0;
    const double k = std::round ((p.posInStep - from) / r) + 1.0;

    const auto nextMultiple = [r] (double multiple) {
        double next = multiple * r;

        if (std::fma (multiple, r, -next) > 0.0)
            next = std::nextafter (next, 2.0);

        return next;
    };

    const auto guessFor = [&] (i64 after, double next) {
        const double nextTime = ((double) pair + (second ? state.split : 0.0) + next * p.share) * pairLength;
        return (i64) juce::jlimit ((double) after, (double) span.to, std::ceil (nextTime));
    };

    double next = nextMultiple (k);

    const i64 ratchetEnd = firstChange (t, span.to, guessFor (t, next), [&] (i64 x) {
        ClockPosition q = run.lastPosition;

        if (x != run.lastProbed)
            clockPositionAt (x, pairLength, q);

        const bool changed = q.posInStep >= next;

        if (! changed)
            remember (x, q);

        return changed;
    });

    // The later ratchets of the step too, while at it: the blocks after this one pass them with
    // no search. Each starts at the first sample whose position reaches its multiple of r; the
    // sample before the last start is still short of it.
    span.ratchets = state.ratchets;
    span.ratchetFrom = t;
    span.ratchetTo = ratchetEnd;
    span.nextMark = span.numMarks = 0;

    for (double multiple = k + 1.0; span.numMarks < ClockSpan::maxMarks; multiple += 1.0)
    {
        const i64 start = span.numMarks > 0 ? span.marks[span.numMarks - 1] : ratchetEnd;

        if (start >= span.to)
            break;

        next = nextMultiple (multiple);
        span.marks[span.numMarks++] = firstChange (start - 1, span.to, guessFor (start - 1, next), [&] (i64 x) {
            ClockPosition q;
            clockPositionAt (x, pairLength, q);
            return q.posInStep >= next;
        });
    }

    run.count = (int) (juce::jmin (ratchetEnd, stepEnd) - t);
    return run;
}

void RiffClock::measureStep (i64 t, const ClockPosition& p, double pairLength) noexcept
{
    const auto outside = [&] (i64 x) {
        ClockPosition q;
        return ! clockPositionAt (x, pairLength, q) || q.stepIndex != p.stepIndex;
    };

    const u64 pair = p.stepIndex / 2;
    const bool second = (p.stepIndex & 1) != 0;
    const double boundary = ((double) pair + (second ? 1.0 : state.split)) * pairLength;

    // The guess is right to a sample or so. A step longer than any search is measured in parts.
    const i64 reach = juce::jmin ((i64) 1 << 40, std::numeric_limits<i64>::max() - 2 - t);
    const i64 guess = (i64) juce::jlimit ((double) t + 1.0, (double) (t + reach),
                                          second ? std::ceil (boundary) : std::floor (boundary) + 1.0);
    i64 end = 0;

    if (! outside (guess))
        end = outside (guess + 1) ? guess + 1 : guess + 2; // guess + 2: a part, known to be inside
    else
        end = firstChange (t, guess, guess - 1, outside);

    span.pairLength = pairLength;
    span.split = state.split;
    span.stepIndex = p.stepIndex;
    span.from = t;
    span.to = end;
    span.ratchets = 0;
}

void RiffClock::passQuietSamples (i64 t, const QuietRun& run, double pairLength, bool playing) noexcept
{
    if (state.noteOn)
        state.noteOffCounter += (u64) run.count;

    if (! riff.active || ! playing)
        return;

    // The position of the run's last sample, which the search has mostly worked out already.
    const i64 last = t + run.count - 1;
    ClockPosition p = run.lastPosition;

    if ((run.lastKnown && run.lastProbed == last) || clockPositionAt (last, pairLength, p))
    {
        state.prevPosInStep = p.posInStep;
        state.prevStepIndex = p.stepIndex;
        prevTime = last;
    }
}

void RiffClock::renderSample (juce::MidiBuffer& midi, int sample, i64 t, double pairLength, bool playing, bool silence)
{
    if (state.noteOn)
    {
        ++state.noteOffCounter;

        if ((state.noteLength >= 0 && state.noteOffCounter >= (u64) state.noteLength) || silence)
            endNote (midi, sample);
    }

    if (! riff.active || ! playing)
        return;

    ClockPosition p;

    if (! clockPositionAt (t, pairLength, p))
        return;

    if (! state.running || (p.stepIndex != state.prevStepIndex && p.posInStep < state.prevPosInStep))
    {
        bool loopComplete = false;
        bool startsInsideStep = false;

        if (! state.running)
        {
            placeAt (p.stepIndex);

            // Started on a step's first sample, the step plays; started later, it waits for
            // the next one.
            ClockPosition before;
            startsInsideStep = clockPositionAt (t - 1, pairLength, before)
                && before.stepIndex == p.stepIndex;
        }
        else
        {
            loopComplete = advanceStep();
        }

        if (riff.infinity && loopComplete && ++state.loopCounter >= riff.infinityTimes)
        {
            owner.redraw();
            state.loopCounter = 0;
        }

        const auto& c = riff.steps[(size_t) state.currentStep];
        const auto& previous = riff.steps[state.previousStep];

        // Only a sounding note is held: with nothing sounding (transport start, after a stop
        // or keyboard silence) a tied step starts its note and no ratchet carries on.
        const bool sustainHold = state.noteOn && riff.sustain && ! c.isPlayingNote() && state.noteLength != 0;
        const bool tieHold = state.noteOn && riff.tie && c.isPlayingNote() && previous.isPlayingNote() && c.pitch == previous.pitch;
        const bool hold = sustainHold || tieHold;

        if (state.noteOn && (! hold || state.ratchets >= 2))
            endNote (midi, sample);

        if (! hold)
            state.ratchets = 1;

        if (startsInsideStep || silence)
        {
            state.running = true;
        }
        else
        {
            const bool load = c.isPlayingNote() && ! tieHold;

            if (load)
                loadStep (c, p.share * pairLength);

            // A ratcheted note held by sustain or tie goes on with its pitch and volume.
            if (load || state.ratchets >= 2)
                startNote (midi, sample, outputChannel);

            state.running = true;
        }
    }
    else if (state.running && ! silence && state.ratchets >= 2 && p.posInStep < 1.0)
    {
        // A ratchet boundary is never taken on a step's last sample (position exactly 1): the
        // step change follows on the next sample.
        const double r = 1.0 / state.ratchets;

        if (ratchetRemainder (p.posInStep, r) < ratchetRemainder (state.prevPosInStep, r))
        {
            const int noteChannel = lastChannel() > 0 ? lastChannel() : outputChannel;

            if (state.noteOn)
                endNote (midi, sample);

            state.noteLength = -1;
            startNote (midi, sample, noteChannel);
        }
    }

    state.prevPosInStep = p.posInStep;
    state.prevStepIndex = p.stepIndex;
    prevTime = t;
}
} // namespace zarvel
