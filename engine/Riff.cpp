/*
 * Keeps one riff's steps and settings, changed from the message thread or from inside an audio
 * callback. Each change is a store that runs while the riff's lock is held and records
 * notification ids in a PendingPosts; the ids are sent only after the lock is let go. Each public
 * setter hands one store to edit. Copy, load and undo run a fixed, ordered list of parts in a
 * single hold of the riff and dice locks, so the audio thread sees all of a change or none of it.
 * deliver turns each id back into a listener call, reading the current value under the lock at
 * delivery.
 */
#include "Riff.h"
#include "RiffMidiExport.h"
#include <algorithm>
#include <cmath>

namespace zarvel
{
// The riff's own lock becomes the notifier's read lock, so a delivery reads values under the same
// lock the stores write them under. The clock is given values, scale and the playhead by
// reference.
Riff::Riff (Playhead& playheadIn, u8 riffIndexIn)
    : Notifier<RiffListener> (&lock),
      playhead (playheadIn),
      riffIndex (riffIndexIn),
      clock (values, scale, playheadIn, *this)
{
}

Riff::~Riff()
{
    // Close comes before any member is destroyed, so no delivery on another thread can still reach
    // values or the clock. Without it the base destructor aborts the process.
    close();
}

// Maps a notification id back to a listener call. The per-step ids form one range and are matched
// before the switch. For example, storeStep on index 5 records firstStepNote + 5, and that arrives
// here as stepChanged (5).
void Riff::deliver (int id, Delivery& d)
{
    if (id >= firstStepNote && id <= lastStepNote)
    {
        const auto index = (u8) (id - firstStepNote);
        d.call ([index] (Listener& l) { l.stepChanged (index); });
        return;
    }

    switch ((Notification) id)
    {
        // d.tell reads the field at delivery, not when the note was recorded. A value flagged
        // several times before collection therefore reaches listeners once, with its latest value.
        case activeNote: d.tell (values.active, &Listener::activeStateChanged); break;
        case patternUpdatedNote: d.call ([] (Listener& l) { l.patternUpdated(); }); break;
        case stepsCountNote: d.tell (values.stepsCount, &Listener::stepsCountChanged); break;
        case rangeNote: d.tell (values.range, &Listener::rangeChanged); break;
        case quantizationNote: d.tell (values.quantization, &Listener::quantizationChanged); break;
        case shuffleNote: d.tell (values.shuffle, &Listener::shuffleChanged); break;
        case motionNote: d.tell (values.motion, &Listener::motionChanged); break;
        case sustainNote: d.tell (values.sustain, &Listener::sustainChanged); break;
        case tieNote: d.tell (values.tie, &Listener::tieChanged); break;
        case infinityNote: d.tell (values.infinity, &Listener::infinityChanged); break;
        case infinityTimesNote: d.tell (values.infinityTimes, &Listener::infinityTimesChanged); break;
        case octaveStateNote: d.tell (values.octaveState, &Listener::octaveStateChanged); break;
        case pitchForAllNote: d.tell (values.pitchForAllSteps, &Listener::pitchChanged); break;
        case durationForAllNote: d.tell (values.durationForAllSteps, &Listener::durationChanged); break;
        case volumeForAllNote: d.tell (values.volumeForAllSteps, &Listener::volumeChanged); break;
        case forAllValuesNote: tellForAllValues (d); break;

        // The pattern goes first, then the for-all values. The isOpen check matters because a
        // patternUpdated listener may have destroyed the riff.
        case patternThenForAllValuesNote:
            d.call ([] (Listener& l) { l.patternUpdated(); });

            if (d.isOpen())
                tellForAllValues (d);

            break;

        case modeNote:
        {
            // Only the mode is read under the lock. The riff's index is copied beside it, so the
            // listener lambda holds values of its own and nothing of the riff.
            const auto value = d.read ([this] { return values.mode; });
            const auto index = riffIndex;
            d.call ([&] (Listener& l) { l.modeChanged (index, value); });
            break;
        }

        // These ids never reach the switch, because the range test above returns for every step
        // id. They are listed only so the switch names them.
        case firstStepNote: // the steps' ids are told above
        case lastStepNote:
        default:
            break;
    }
}

// Tells pitch, then volume, then duration. Each goes through deliver, so each value is read afresh
// under the lock.
void Riff::tellForAllValues (Delivery& d)
{
    // A listener may destroy the riff: nothing of it is touched after that.
    for (auto note : { pitchForAllNote, volumeForAllNote, durationForAllNote })
        if (d.isOpen())
            deliver (note, d);
}

//==============================================================================
RiffSettings Riff::getSettings() const
{
    // Takes the riff lock, then the dice lock. storeParts and randomizeAll take them in the same
    // order. The key and the scale type are read through the scale's own getters, after both locks
    // are let go.
    RiffSettings s;

    // Under the locks, so an edit from the audio thread lands wholly in or out of it.
    {
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock dl (dice.getLock());
        // Assigns values to the RiffOwnSettings part of s. The dice settings and the scale fields
        // are filled in separately.
        static_cast<RiffOwnSettings&> (s) = values;
        s.dice = dice.getSettings();
    }

    s.key = scale.getKey();
    s.scaleTypeId = scale.getTypeId();
    return s;
}

//==============================================================================
void Riff::storeMode (Mode newMode, PendingPosts& posts)
{
    // Only modes 0 to 3 are stored; any other value is dropped and nothing is recorded. change
    // records modeNote only when the mode actually differs.
    if ((int) newMode >= 0 && (int) newMode <= 3)
        posts.change (values.mode, newMode, *this, modeNote);
}

void Riff::storeErase (PendingPosts& posts)
{
    changed();

    for (auto& s : values.steps)
        s = Step();

    clock.stepsErased();
    posts.add (*this, patternUpdatedNote);
}

// n is the number of steps in the inclusive range. For a range of 2 to 6, n = 5: steps 2 and 6
// swap, then 3 and 5, and step 4 stays. A pattern note is recorded even when nothing moved.
void Riff::storeReverse (PendingPosts& posts)
{
    const auto& range = values.range;
    auto& steps = values.steps;
    const int n = range.end - range.start + 1;

    for (int i = 0; i < n / 2; ++i)
        std::swap (steps[(size_t) (range.start + i)], steps[(size_t) (range.end - i)]);

    posts.add (*this, patternUpdatedNote);
}

void Riff::storeShift (i8 shiftDirection, PendingPosts& posts)
{
    auto& steps = values.steps;
    const int start = values.range.start, end = values.range.end;

    // A direction below 1, zero included, rotates left: A B C D becomes B C D A. Any other
    // direction rotates right, so A B C D becomes D A B C. Only steps inside the range move.
    if (shiftDirection < 1)
        std::rotate (steps.begin() + start, steps.begin() + start + 1, steps.begin() + end + 1);
    else
        std::rotate (steps.begin() + start, steps.begin() + end, steps.begin() + end + 1);

    posts.add (*this, patternUpdatedNote);
}

void Riff::storeTranspose (int semitones, PendingPosts& posts)
{
    // Zero records nothing, not even a pattern note. Only initialised steps inside the range are
    // moved.
    if (semitones == 0)
        return;

    for (int i = values.range.start; i <= values.range.end; ++i)
    {
        auto& s = values.steps[(size_t) i];

        if (s.initialized == 0)
            continue;

        s.pitch += semitones;

        // A note pushed off the keyboard is lost; the step keeps the sum as its pitch.
        if (s.pitch < 0 || s.pitch > Limits::maxPitch)
            s.initialized = 0;
    }

    posts.add (*this, patternUpdatedNote);
}

void Riff::storeFitToScale (PendingPosts& posts)
{
    // Only initialised steps inside the range are refitted, each through the scale and kept within
    // 0 to maxPitch. The pattern note is recorded whatever happened.
    for (int i = values.range.start; i <= values.range.end; ++i)
        if (auto& s = values.steps[(size_t) i]; s.initialized != 0)
            s.pitch = scale.fitPitch (s.pitch, 0, Limits::maxPitch, true);

    posts.add (*this, patternUpdatedNote);
}

void Riff::storeKey (u8 key, PendingPosts& posts)
{
    // Keys above 11 are refused. So is the current key, which spares a pointless refit of every
    // note.
    if (key > 11)
        return;

    const int old = scale.getKey();

    if (key == old)
        return;

    // The scale takes the new key before the loop, so each note is fitted against the scale as it
    // now stands.
    scale.storeKey (key, posts);

    // For example, going from key 2 to key 5 gives delta 3 and upFirst true. Each pitch in the
    // range moves up by 3, is clamped to 0 to maxPitch, and is then fitted.
    const int delta = (int) key - old;
    const bool upFirst = (int) key > old;

    for (int i = values.range.start; i <= values.range.end; ++i)
    {
        auto& s = values.steps[(size_t) i];

        if (s.initialized != 0)
            s.pitch = scale.fitPitch (juce::jlimit (0, Limits::maxPitch, s.pitch + delta), 0, Limits::maxPitch, upFirst);
    }

    posts.add (*this, patternUpdatedNote);
}

void Riff::storeStep (u8 index, const Step& step, PendingPosts& posts)
{
    // An index at or beyond stepsCount is refused. The step is sanitised before the comparison, so
    // a step that only differs in a field sanitising would reset records nothing.
    if (index < values.stepsCount)
        posts.change (values.steps[index], step.sanitised(), *this, firstStepNote + index);
}

void Riff::storePitchForAllSteps (u8 pitch, bool notifyValue, PendingPosts& posts)
{
    // Unlike the range-based stores, this one writes every step in the array. An uninitialised
    // step is reset to a default step and marked initialised before it takes the pitch.
    pitch = Limits::clamped<u8> (0, Limits::maxPitch, pitch);
    values.pitchForAllSteps = pitch;

    for (auto& s : values.steps)
    {
        if (s.initialized == 0)
        {
            s = Step();
            s.initialized = 1;
        }

        s.pitch = pitch;
    }

    posts.add (*this, patternUpdatedNote);

    if (notifyValue)
        posts.add (*this, pitchForAllNote);
}

// Shared by the duration and volume setters. field names the step member to write, and forAllSteps
// is the matching for-all value in values. The value notification is recorded only when
// notifyValue is true.
void Riff::storeFieldForAllSteps (u8 Step::*field, u8& forAllSteps, u8 percent, bool notifyValue, Notification note, PendingPosts& posts)
{
    percent = Limits::clamped<u8> (0, Limits::maxPercent, percent);
    forAllSteps = percent;

    for (auto& s : values.steps)
        s.*field = percent;

    posts.add (*this, patternUpdatedNote);

    if (notifyValue)
        posts.add (*this, note);
}

void Riff::storeFieldForOneStep (u8 step, u8 Step::*field, u8 value, PendingPosts& posts)
{
    // The index is checked against the last step, not the step count. A step beyond the count is
    // still written, and its step id is recorded even when the value is unchanged.
    if (step > Limits::lastStep)
        return;

    values.steps[step].*field = value;
    posts.add (*this, firstStepNote + step);
}

void Riff::storeResetAllDensitySteps (PendingPosts& posts)
{
    for (auto& s : values.steps)
        s.density = 1;

    {
        // The dice lock is taken only around the dice store, in the same order getSettings uses:
        // after the riff lock.
        const juce::ScopedLock dl (dice.getLock());
        dice.storeDensitySteps (0, posts);
    }

    posts.add (*this, patternUpdatedNote);
}

void Riff::storeResetLocks (PendingPosts& posts)
{
    for (auto& s : values.steps)
        s.lockPitch = s.lockDuration = s.lockVolume = s.lockDensity = 0;

    posts.add (*this, patternUpdatedNote);
}

void Riff::storeStepsCount (u8 count, PendingPosts& posts)
{
    // The count is clamped to 1 to maxSteps. Nothing follows if it is unchanged. When the count
    // shrinks below the range, the range is pulled in. With a count of 8, a range of 4 to 12
    // becomes 4 to 7, and a range of 10 to 12 becomes 7 to 7.
    count = Limits::clamped<u8> (1, Limits::maxSteps, count);

    if (! posts.change (values.stepsCount, count, *this, stepsCountNote))
        return;

    const auto range = values.range;

    if (range.end >= count)
        storeRange ({ range.start < count ? range.start : (u8) (count - 1), (u8) (count - 1) }, posts);

    const juce::ScopedLock dl (dice.getLock());

    // The dice's active note count is never left above the step count, so it is lowered to match.
    if (dice.getActiveNotes() > count)
        dice.storeActiveNotes (count, posts);
}

void Riff::placeRange (SequencerRange newRange, bool fixStart, bool fixEnd, PendingPosts& posts)
{
    // The clock, which holds a reference to values, is told while values.range still holds the old
    // range. storeRange fixes both ends, storeRangeStart only the start, and storeRangeEnd only
    // the end.
    clock.rangeChanging (newRange, fixStart, fixEnd);
    values.range = newRange;
    posts.add (*this, rangeNote);
}

void Riff::storeRange (const SequencerRange& newRange, PendingPosts& posts)
{
    // Only the end is capped, at the last step, so a range of 3 to 200 becomes 3 to lastStep. A
    // reversed range is refused, and so is an unchanged one.
    const SequencerRange r { newRange.start, (u8) juce::jmin ((int) newRange.end, Limits::lastStep) };

    if (r.start <= r.end && r != values.range)
        placeRange (r, true, true, posts);
}

void Riff::storeRangeStart (u8 start, PendingPosts& posts)
{
    const auto range = values.range;

    // The new start may equal the end, which leaves a one-step range. A start past the end is
    // refused.
    if (start != range.start && start <= range.end)
        placeRange ({ start, range.end }, true, false, posts);
}

void Riff::storeRangeEnd (u8 end, PendingPosts& posts)
{
    const auto range = values.range;
    end = (u8) juce::jmin ((int) end, Limits::lastStep);

    if (end != range.end && end >= range.start)
        placeRange ({ range.start, end }, false, true, posts);
}

void Riff::storeInfinity (bool on, bool notifyValue, PendingPosts& posts)
{
    if (on == values.infinity)
        return;

    values.infinity = on;

    // The clock hears only of infinity being switched on. With notifyValue false the change is
    // stored and nobody is told.
    if (on)
        clock.infinitySwitchedOn();

    if (notifyValue)
        posts.add (*this, infinityNote);
}

void Riff::storeInfinityTimes (u8 loops, PendingPosts& posts)
{
    posts.change (values.infinityTimes, loops, *this, infinityTimesNote);
}

void Riff::storeQuantization (NoteLength length, bool notifyValue, PendingPosts& posts)
{
    // Clamped to the note lengths that exist: 0 to noteLengthCount - 1.
    length = Limits::clamped<NoteLength> (0, (int) noteLengthCount - 1, (int) length);

    if (length == values.quantization)
        return;

    values.quantization = length;

    if (notifyValue)
        posts.add (*this, quantizationNote);
}

void Riff::storeShuffle (double newShuffle, bool notifyValue, PendingPosts& posts)
{
    // NaN and infinities are refused first. NaN would pass through the clamp, and since NaN never
    // equals itself it would count as a change every time.
    if (! std::isfinite (newShuffle))
        return;

    newShuffle = juce::jlimit (0.0, (double) Limits::maxShuffle, newShuffle);

    if (newShuffle == values.shuffle)
        return;

    values.shuffle = newShuffle;
    clock.shuffleChanged();

    if (notifyValue)
        posts.add (*this, shuffleNote);
}

void Riff::storeMotion (Motion newMotion, PendingPosts& posts)
{
    // Only motions 0 to 2 are stored. The clock is told only when change recorded an actual
    // change.
    if ((int) newMotion >= 0 && (int) newMotion <= 2 && posts.change (values.motion, newMotion, *this, motionNote))
        clock.motionChanged();
}

void Riff::storeSustain (bool on, PendingPosts& posts)
{
    // The clock hears only of sustain being switched on, and only when the value actually changed.
    if (posts.change (values.sustain, on, *this, sustainNote) && on)
        clock.sustainSwitchedOn();
}

void Riff::storeTie (bool on, PendingPosts& posts)
{
    posts.change (values.tie, on, *this, tieNote);
}

void Riff::storeOctaveState (u8 state, bool transposeNotes, PendingPosts& posts)
{
    state = Limits::clamped<u8> (0, Limits::maxOctaveState, state);

    if (state == values.octaveState)
        return;

    if (transposeNotes)
    {
        // Each octave state step is 12 semitones, so going from state 1 to state 3 gives d = 24.
        // The notes in the range move by d through storeTranspose.
        const int d = 12 * ((int) state - (int) values.octaveState);
        storeTranspose (d, posts);

        const juce::ScopedLock dl (dice.getLock());
        const auto pitch = dice.getPitch();
        const int length = pitch.getLength();
        // The dice pitch range moves by the same amount and keeps its length. Its start is clamped
        // to 0 to maxPitch - length, so the whole range stays on the keyboard.
        const int start = juce::jlimit (0, Limits::maxPitch - length, pitch.getStart() + d);
        dice.storePitch ({ start, start + length }, posts);
    }

    // The state is stored after the transposition, and octaveStateNote is recorded whether or not
    // any notes moved.
    values.octaveState = state;
    posts.add (*this, octaveStateNote);
}

void Riff::storeActive (bool on, PendingPosts& posts)
{
    posts.change (values.active, on, *this, activeNote);
}

//==============================================================================
void Riff::setMode (Mode m)
{
    // Each setter below hands exactly one store to edit. The store records into the log p, which
    // edit supplies.
    edit ([&] (auto& p) { storeMode (m, p); });
}

void Riff::erase()
{
    edit ([&] (auto& p) { storeErase (p); });
}

void Riff::reverse()
{
    edit ([&] (auto& p) { storeReverse (p); });
}

void Riff::shift (i8 direction)
{
    edit ([&] (auto& p) { storeShift (direction, p); });
}

void Riff::fitToScale()
{
    edit ([&] (auto& p) { storeFitToScale (p); });
}

void Riff::setKey (u8 key)
{
    edit ([&] (auto& p) { storeKey (key, p); });
}

void Riff::setStep (u8 index, const Step& step)
{
    edit ([&] (auto& p) { storeStep (index, step, p); });
}

void Riff::setPitchForAllSteps (u8 pitch, bool notify)
{
    edit ([&] (auto& p) { storePitchForAllSteps (pitch, notify, p); });
}

void Riff::resetAllDensitySteps()
{
    edit ([&] (auto& p) { storeResetAllDensitySteps (p); });
}

void Riff::resetLocks()
{
    edit ([&] (auto& p) { storeResetLocks (p); });
}

void Riff::setStepsCount (u8 count)
{
    edit ([&] (auto& p) { storeStepsCount (count, p); });
}

void Riff::setRange (const SequencerRange& range)
{
    edit ([&] (auto& p) { storeRange (range, p); });
}

void Riff::setRangeStart (u8 start)
{
    edit ([&] (auto& p) { storeRangeStart (start, p); });
}

void Riff::setRangeEnd (u8 end)
{
    edit ([&] (auto& p) { storeRangeEnd (end, p); });
}

void Riff::setInfinity (bool on, bool notify)
{
    edit ([&] (auto& p) { storeInfinity (on, notify, p); });
}

void Riff::setInfinityTimes (u8 loops)
{
    edit ([&] (auto& p) { storeInfinityTimes (loops, p); });
}

void Riff::setQuantization (NoteLength q, bool notify)
{
    edit ([&] (auto& p) { storeQuantization (q, notify, p); });
}

void Riff::setShuffle (double shuffle, bool notify)
{
    edit ([&] (auto& p) { storeShuffle (shuffle, notify, p); });
}

void Riff::setMotion (Motion m)
{
    edit ([&] (auto& p) { storeMotion (m, p); });
}

void Riff::setSustain (bool on)
{
    edit ([&] (auto& p) { storeSustain (on, p); });
}

void Riff::setTie (bool on)
{
    edit ([&] (auto& p) { storeTie (on, p); });
}

void Riff::setActive (bool on)
{
    edit ([&] (auto& p) { storeActive (on, p); });
}

void Riff::transpose (i8 semitones)
{
    // 0: nothing at all, not even the lock.
    if (semitones != 0)
        edit ([&] (auto& p) { storeTranspose (semitones, p); });
}

void Riff::setDurationForAllSteps (u8 percent, bool notify)
{
    edit ([&] (auto& p) { storeFieldForAllSteps (&Step::duration, values.durationForAllSteps, percent, notify, durationForAllNote, p); });
}

void Riff::setVolumeForAllSteps (u8 percent, bool notify)
{
    edit ([&] (auto& p) { storeFieldForAllSteps (&Step::volume, values.volumeForAllSteps, percent, notify, volumeForAllNote, p); });
}

void Riff::setDurationForOneStep (u8 step, u8 percent)
{
    edit ([&] (auto& p) { storeFieldForOneStep (step, &Step::duration, Limits::clamped<u8> (0, Limits::maxPercent, percent), p); });
}

void Riff::setVolumeForOneStep (u8 step, u8 percent)
{
    edit ([&] (auto& p) { storeFieldForOneStep (step, &Step::volume, Limits::clamped<u8> (0, Limits::maxPercent, percent), p); });
}

void Riff::setDensityForOneStep (u8 step, u8 density)
{
    edit ([&] (auto& p) { storeFieldForOneStep (step, &Step::density, Limits::clamped<u8> (Limits::minDensity, Limits::maxDensity, density), p); });
}

void Riff::setOctaveState (u8 state, bool transposeNotes)
{
    edit ([&] (auto& p) { storeOctaveState (state, transposeNotes, p); });
}

void Riff::renumberScale (const UserScales::Renumbering& renumbering)
{
    const auto id = scale.getTypeId();
    const auto to = renumbering.apply (id);

    // The store moves it only when it is still on that id under the lock.
    if (to != id)
        edit ([&] (auto& p) { scale.storeRenumbered (id, to, p); });
}

// These two post nothing: what reads them reads them when it needs them.
void Riff::setEditTarget (bool on)
{
    // The flag is stored in the same hold as the stores, and nothing is recorded.
    edit ([&] (auto&) { editTarget = on; });
}

void Riff::setSamplesPerBlock (int samples)
{
    edit ([&] (auto&) { clock.setSamplesPerBlock (samples); });
}

//==============================================================================
// Whole-riff stores

template <size_t numParts>
void Riff::storeParts (const Part (&order)[numParts], const RiffSettings& settings, u32 skip, PendingPosts& posts)
{
    // Both locks are held for the whole list, riff first and dice second, so the audio thread
    // never sees part of a copy, load or undo. Bit i of skip leaves Part i out. For example, a
    // skip with the range bit set keeps the current range.
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock dl (dice.getLock());
    changed();

    for (auto part : order)
        if ((skip & (1u << (int) part)) == 0)
            storePart (part, settings, posts);
}

void Riff::storePart (Part part, const RiffSettings& v, PendingPosts& posts)
{
    switch (part)
    {
        // Every case runs the same store its setter would, so clamping, checks and notifications
        // match a single edit.
        case Part::mode: storeMode (v.mode, posts); break;
        case Part::stepsCount: storeStepsCount (v.stepsCount, posts); break;
        case Part::range: storeRange (v.range, posts); break;
        case Part::key: storeKey (v.key, posts); break; // the notes in the range move
        case Part::scaleKey: scale.storeKey (v.key, posts); break; // no note moves
        case Part::scaleType: scale.storeType (v.scaleTypeId, posts); break;
        // The whole array is copied with no per-step notification. The pattern note, or the
        // combined note later in the order, tells listeners.
        case Part::steps: values.steps = v.steps; break; // told by a pattern notification
        case Part::diceLocks: dice.storeLocks (v.dice, posts); break;
        case Part::diceRanges: dice.storeRanges (v.dice, posts); break;
        case Part::diceCounts: dice.storeCounts (v.dice, posts); break;
        case Part::quantization: storeQuantization (v.quantization, true, posts); break;
        case Part::shuffle: storeShuffle (v.shuffle, true, posts); break;
        case Part::motion: storeMotion (v.motion, posts); break;
        case Part::tie: storeTie (v.tie, posts); break;
        case Part::sustain: storeSustain (v.sustain, posts); break;
        case Part::infinity: storeInfinity (v.infinity, true, posts); break;
        case Part::infinityTimes: storeInfinityTimes (v.infinityTimes, posts); break;
        case Part::octaveState: storeOctaveState (v.octaveState, false, posts); break;
        case Part::active: storeActive (v.active, posts); break;
        case Part::patternNote: posts.add (*this, patternUpdatedNote); break;
        case Part::forAllValuesNote: posts.add (*this, forAllValuesNote); break;
        case Part::patternThenForAllValuesNote: posts.add (*this, patternThenForAllValuesNote); break;

        case Part::forAllValues:
            // Told by a for-all notification at the end.
            values.pitchForAllSteps = v.pitchForAllSteps;
            values.durationForAllSteps = v.durationForAllSteps;
            values.volumeForAllSteps = v.volumeForAllSteps;
            break;

        case Part::eachStep:
            // As setStep would, within the count; steps beyond it are out of the riff's sight until
            // it grows again and setStep refuses them, so they are written directly.
            for (u8 i = 0; i < Limits::maxSteps; ++i)
            {
                if (i < values.stepsCount)
                    storeStep (i, v.steps[i], posts);
                else
                    values.steps[i] = v.steps[i];
            }

            break;
    }
}

void Riff::copyFromOther (const Riff* other)
{
    // A null riff and the riff itself are both ignored.
    if (other == nullptr || other == this)
        return;

    // Taken under the other riff's locks and stored under ours: two riff locks are never held at
    // once. The whole copy lands in one hold, so the audio thread never plays half of it. The dice
    // go before the count, which pulls a larger note count down to it.
    using P = Part;
    // Mode, active and key are not in this list, so a copy keeps this riff's mode and active flag.
    // It takes the other scale's key through scaleKey without moving any note.
    static constexpr Part order[] { P::steps, P::forAllValues, P::diceLocks, P::diceRanges, P::diceCounts,
                                    P::scaleType, P::scaleKey, P::stepsCount, P::range, P::infinity, P::infinityTimes,
                                    P::quantization, P::shuffle, P::motion, P::octaveState, P::sustain, P::tie,
                                    P::patternThenForAllValuesNote };

    // getSettings holds the other riff's locks only while it copies, so they are free before
    // storeParts takes this riff's.
    const auto settings = other->getSettings().sanitised();
    PendingPosts posts;
    storeParts (order, settings, 0, posts);
    posts.send();
}

void Riff::storeLoaded (const LoadedRiff& loaded, PendingPosts& posts)
{
    using P = Part;
    static constexpr Part order[] { P::mode, P::forAllValues, P::stepsCount, P::range, P::key, P::scaleType,
                                    P::steps, P::patternNote, P::diceLocks, P::diceRanges, P::diceCounts,
                                    P::quantization, P::shuffle, P::motion, P::tie, P::sustain, P::infinity,
                                    P::infinityTimes, P::octaveState, P::active, P::forAllValuesNote };

    // Builds a skip mask from parts. For example, {key, scaleType} sets the bit for each of the
    // two.
    const auto bits = [] (std::initializer_list<Part> parts) {
        u32 b = 0;

        for (auto p : parts)
            b |= 1u << (int) p;

        return b;
    };

    // What the element lacks stays as it is.
    u32 skip = 0;
    skip |= loaded.hasRange ? 0 : bits ({ P::range });
    skip |= loaded.hasScale ? 0 : bits ({ P::key, P::scaleType });
    // Without steps the pattern note is skipped too, so listeners hear nothing about steps that
    // did not change.
    skip |= loaded.hasSteps ? 0 : bits ({ P::steps, P::patternNote });
    skip |= loaded.hasDice ? 0 : bits ({ P::diceLocks, P::diceRanges, P::diceCounts });
    skip |= loaded.hasActive ? 0 : bits ({ P::active });

    storeParts (order, loaded.settings, skip, posts);
}

void Riff::storeUndone (const RiffSettings& settings, PendingPosts& posts)
{
    // The key first: its change moves the notes, and the stored pitches must be the ones that stay.
    // The count before the steps, so every step within it is written as its setter would and posts.
    // The octave state comes back without moving a note: the stored pitches were taken at it.
    using P = Part;
    // Neither the mode nor the for-all values are stored here, and there is no pattern note:
    // eachStep records one step id per changed step instead.
    static constexpr Part order[] { P::key, P::stepsCount, P::eachStep, P::range, P::quantization, P::shuffle,
                                    P::motion, P::tie, P::sustain, P::infinity, P::infinityTimes, P::octaveState,
                                    P::active, P::diceRanges, P::diceLocks, P::diceCounts, P::scaleType };

    storeParts (order, settings, 0, posts);
}

bool Riff::undoChangesNothing (const RiffSettings& settings) const
{
    // What storeUndone's order leaves out stays as the riff has it.
    auto undone = getSettings();
    // The four fields that storeUndone never stores are copied from settings, so the comparison
    // looks only at what an undo would change. Settings that differ only in mode compare equal,
    // and the method returns true.
    undone.mode = settings.mode;
    undone.pitchForAllSteps = settings.pitchForAllSteps;
    undone.durationForAllSteps = settings.durationForAllSteps;
    undone.volumeForAllSteps = settings.volumeForAllSteps;
    return undone == settings;
}

//==============================================================================
void Riff::randomizeAll()
{
    {
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock dl (dice.getLock());
        changed();
        // The randomiser writes up to stepsCount steps under both locks. The pattern note is sent
        // with notify after both locks are let go.
        randomiser.randomise (values.steps.data(), values.stepsCount, dice.getSettings(), scale);
    }

    notify (patternUpdatedNote);
}

// A null element is ignored and nothing is written.
void Riff::saveToXml (juce::XmlElement* riffElement) const
{
    // The copy is taken under the locks, so a save made while the audio thread edits the riff never
    // writes half an edit; the XML is built after.
    if (riffElement != nullptr)
        RiffElement::write (getSettings(), *riffElement);
}

void Riff::loadFromXml (const juce::XmlElement* riffElement)
{
    if (riffElement == nullptr)
        return;

    // The element is parsed before any lock is taken; storeLoaded takes the locks only to store
    // the result.
    const auto loaded = RiffElement::read (*riffElement);
    PendingPosts posts;
    storeLoaded (loaded, posts);
    posts.send();
}

void Riff::getMidiMessageSequence (juce::MidiMessageSequence& sequence) const
{
    RiffOwnSettings copy;

    {
        const juce::ScopedLock sl (lock);
        // Only the riff's own values are needed, so only the riff lock is taken, and the export is
        // built after it is let go.
        copy = values;
    }

    RiffMidiExport::addPass (copy, sequence);
}
} // namespace zarvel
