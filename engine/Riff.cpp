#include "Riff.h"
#include "MidiManager.h"
#include "MidiAppend.h"
#include "Xml.h"
#include <cmath>
#include <limits>
#include <random>

namespace zarvel
{
namespace
{
    template <typename T>
    T limit (int low, int high, int value) noexcept { return (T) (value < low ? low : (value > high ? high : value)); }
}

Riff::Riff (Playhead& playheadIn, MidiManager* midiManagerIn, u8 riffIndexIn)
    : Notifier<RiffListener> (&lock),
      playhead (playheadIn),
      midiManager (midiManagerIn),
      riffIndex (riffIndexIn),
      dice (steps, &scale)
{
}

Riff::~Riff()
{
    close();
}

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
        case activeNote:          d.tell (active, &Listener::activeStateChanged); break;
        case patternUpdatedNote:  d.call ([] (Listener& l) { l.patternUpdated(); }); break;
        case stepsCountNote:      d.tell (stepsCount, &Listener::stepsCountChanged); break;
        case rangeNote:           d.tell (range, &Listener::rangeChanged); break;
        case quantizationNote:    d.tell (quantization, &Listener::quantizationChanged); break;
        case shuffleNote:         d.tell (shuffle, &Listener::shuffleChanged); break;
        case motionNote:          d.tell (motion, &Listener::motionChanged); break;
        case sustainNote:         d.tell (sustain, &Listener::sustainChanged); break;
        case tieNote:             d.tell (tie, &Listener::tieChanged); break;
        case infinityNote:        d.tell (infinity, &Listener::infinityChanged); break;
        case infinityTimesNote:   d.tell (infinityTimes, &Listener::infinityTimesChanged); break;
        case octaveStateNote:     d.tell (octaveState, &Listener::octaveStateChanged); break;
        case pitchForAllNote:     d.tell (pitchForAllSteps, &Listener::pitchChanged); break;
        case durationForAllNote:  d.tell (durationForAllSteps, &Listener::durationChanged); break;
        case volumeForAllNote:    d.tell (volumeForAllSteps, &Listener::volumeChanged); break;
        case forAllValuesNote:    tellForAllValues (d); break;

        case patternThenForAllValuesNote:
            d.call ([] (Listener& l) { l.patternUpdated(); });

            if (d.isOpen())
                tellForAllValues (d);

            break;

        case modeNote:
        {
            const auto value = d.read ([this] { return mode; });
            const auto index = riffIndex;
            d.call ([&] (Listener& l) { l.modeChanged (index, value); });
            break;
        }

        case firstStepNote:   // the steps' ids are told above
        case lastStepNote:
        default:
            break;
    }
}

void Riff::tellForAllValues (Delivery& d)
{
    // A listener may destroy the riff: nothing of it is touched after that.
    for (auto note : { pitchForAllNote, volumeForAllNote, durationForAllNote })
        if (d.isOpen())
            deliver (note, d);
}

template <typename Store>
void Riff::edit (Store storeChanges)
{
    PendingPosts posts;

    {
        const juce::ScopedLock sl (lock);
        storeChanges (posts);
    }

    posts.send();
}

//==============================================================================
void Riff::storeMode (Mode newMode, PendingPosts& posts)
{
    if ((int) newMode < 0 || (int) newMode > 3 || mode == newMode)
        return;

    mode = newMode;
    posts.add (*this, modeNote);
}

void Riff::setMode (Mode newMode)
{
    edit ([&] (auto& p) { storeMode (newMode, p); });
}

void Riff::storeErase (PendingPosts& posts)
{
    for (auto& s : steps)
        s = Step();

    // A sounding note ends at the next rendered sample.
    noteLength = 0;
    posts.add (*this, patternUpdatedNote);
}

void Riff::erase()
{
    edit ([this] (auto& p) { storeErase (p); });
}

void Riff::reverse()
{
    edit ([this] (auto& p)
    {
        const int n = range.end - range.start + 1;

        for (int i = 0; i < n / 2; ++i)
            std::swap (steps[range.start + i], steps[range.end - i]);

        p.add (*this, patternUpdatedNote);
    });
}

void Riff::shift (i8 shiftDirection)
{
    edit ([this, shiftDirection] (auto& p)
    {
        const int start = range.start, end = range.end;

        if (shiftDirection < 1)
        {
            const auto first = steps[start];
            for (int i = start; i < end; ++i)
                steps[i] = steps[i + 1];
            steps[end] = first;
        }
        else
        {
            const auto last = steps[end];
            for (int i = end; i > start; --i)
                steps[i] = steps[i - 1];
            steps[start] = last;
        }

        p.add (*this, patternUpdatedNote);
    });
}

void Riff::storeTranspose (int semitones, PendingPosts& posts)
{
    if (semitones == 0)
        return;

    for (int i = range.start; i <= range.end; ++i)
    {
        auto& s = steps[i];

        if (s.initialized == 0)
            continue;

        s.pitch += semitones;

        // A note pushed off the keyboard is lost; the step keeps the sum as its pitch.
        if (s.pitch < 0 || s.pitch > Limits::maxPitch)
            s.initialized = 0;
    }

    posts.add (*this, patternUpdatedNote);
}

void Riff::transpose (i8 semitones)
{
    if (semitones != 0)
        edit ([&] (auto& p) { storeTranspose (semitones, p); });
}

void Riff::fitToScale()
{
    edit ([this] (auto& p)
    {
        for (int i = range.start; i <= range.end; ++i)
            if (steps[i].initialized != 0)
                steps[i].pitch = scale.fitPitch (steps[i].pitch, 0, Limits::maxPitch, true);

        p.add (*this, patternUpdatedNote);
    });
}

void Riff::storeKey (u8 key, PendingPosts& posts)
{
    if (key > 11)
        return;

    const int old = scale.getKey();

    if (key == old)
        return;

    scale.storeKey (key, posts);

    const int delta = (int) key - old;
    const bool upFirst = (int) key > old;

    for (int i = range.start; i <= range.end; ++i)
    {
        auto& s = steps[i];

        if (s.initialized != 0)
            s.pitch = scale.fitPitch (juce::jlimit (0, Limits::maxPitch, s.pitch + delta), 0, Limits::maxPitch, upFirst);
    }

    posts.add (*this, patternUpdatedNote);
}

void Riff::setKey (u8 key)
{
    edit ([&] (auto& p) { storeKey (key, p); });
}

void Riff::storeStep (u8 index, const Step& step, PendingPosts& posts)
{
    if (index >= stepsCount)
        return;

    const auto value = step.sanitised();

    if (steps[index] == value)
        return;

    steps[index] = value;
    posts.add (*this, firstStepNote + index);
}

void Riff::setStep (u8 index, const Step& step, bool)
{
    edit ([&] (auto& p) { storeStep (index, step, p); });
}

void Riff::setPitchForAllSteps (u8 pitch, bool notifyValue)
{
    pitch = limit<u8> (0, Limits::maxPitch, pitch);

    edit ([&] (auto& p)
    {
        pitchForAllSteps = pitch;

        for (auto& s : steps)
        {
            if (s.initialized == 0)
            {
                s = Step();
                s.initialized = 1;
            }

            s.pitch = pitch;
        }

        p.add (*this, patternUpdatedNote);

        if (notifyValue)
            p.add (*this, pitchForAllNote);
    });
}

void Riff::setFieldForAllSteps (u8 Step::* field, u8& forAllSteps, u8 percent, bool notifyValue, Notification note)
{
    percent = limit<u8> (0, Limits::maxPercent, percent);

    edit ([&] (auto& p)
    {
        forAllSteps = percent;

        for (auto& s : steps)
            s.*field = percent;

        p.add (*this, patternUpdatedNote);

        if (notifyValue)
            p.add (*this, note);
    });
}

void Riff::setDurationForAllSteps (u8 percent, bool notifyValue)
{
    setFieldForAllSteps (&Step::duration, durationForAllSteps, percent, notifyValue, durationForAllNote);
}

void Riff::setVolumeForAllSteps (u8 percent, bool notifyValue)
{
    setFieldForAllSteps (&Step::volume, volumeForAllSteps, percent, notifyValue, volumeForAllNote);
}

void Riff::setFieldForOneStep (u8 step, u8 Step::* field, u8 value)
{
    if (step > Limits::lastStep)
        return;

    edit ([&] (auto& p)
    {
        steps[step].*field = value;
        p.add (*this, firstStepNote + step);
    });
}

void Riff::setDurationForOneStep (u8 step, u8 percent)
{
    setFieldForOneStep (step, &Step::duration, limit<u8> (0, Limits::maxPercent, percent));
}

void Riff::setVolumeForOneStep (u8 step, u8 percent)
{
    setFieldForOneStep (step, &Step::volume, limit<u8> (0, Limits::maxPercent, percent));
}

void Riff::setDensityForOneStep (u8 step, u8 density)
{
    setFieldForOneStep (step, &Step::density, limit<u8> (Limits::minDensity, Limits::maxDensity, density));
}

void Riff::resetAllDensitySteps()
{
    edit ([this] (auto& p)
    {
        for (auto& s : steps)
            s.density = 1;

        {
            const juce::ScopedLock dl (dice.lock);
            dice.storeDensitySteps (0, p);
        }

        p.add (*this, patternUpdatedNote);
    });
}

void Riff::resetLocks()
{
    edit ([this] (auto& p)
    {
        for (auto& s : steps)
            s.lockPitch = s.lockDuration = s.lockVolume = s.lockDensity = 0;

        p.add (*this, patternUpdatedNote);
    });
}

void Riff::storeStepsCount (u8 count, PendingPosts& posts)
{
    count = limit<u8> (1, Limits::maxSteps, count);

    if (count == stepsCount)
        return;

    stepsCount = count;
    posts.add (*this, stepsCountNote);

    if (range.end >= count)
        storeRange ({ range.start < count ? range.start : (u8) (count - 1), (u8) (count - 1) }, posts);

    const juce::ScopedLock dl (dice.lock);

    if (dice.activeNotes > count)
        dice.storeActiveNotes (count, posts);
}

void Riff::setStepsCount (u8 count)
{
    edit ([&] (auto& p) { storeStepsCount (count, p); });
}

void Riff::pingPongFixUp (const SequencerRange& newRange, bool fixStart, bool fixEnd)
{
    if (motion != Motion::pingPong || direction != 0)
        return;

    if (fixStart && currentStep == (int) range.start && newRange.start < range.start)
    {
        pingPongPhase = 1;
        direction = -1;
    }
    else if (fixEnd && currentStep == (int) range.end && newRange.end > range.end)
    {
        pingPongPhase = 0;
        direction = 1;
    }
}

void Riff::placeRange (SequencerRange newRange, bool fixStart, bool fixEnd, PendingPosts& posts)
{
    pingPongFixUp (newRange, fixStart, fixEnd);
    range = newRange;
    posts.add (*this, rangeNote);
}

void Riff::storeRange (const SequencerRange& newRange, PendingPosts& posts)
{
    const SequencerRange r { newRange.start, (u8) juce::jmin ((int) newRange.end, Limits::lastStep) };

    if (r.start > r.end || r == range)
        return;

    placeRange (r, true, true, posts);
}

void Riff::setRange (const SequencerRange& newRange)
{
    edit ([&] (auto& p) { storeRange (newRange, p); });
}

void Riff::setRangeStart (u8 start, bool)
{
    edit ([&] (auto& p)
    {
        if (start != range.start && start <= range.end)
            placeRange ({ start, range.end }, true, false, p);
    });
}

void Riff::setRangeEnd (u8 end, bool)
{
    end = (u8) juce::jmin ((int) end, Limits::lastStep);

    edit ([&] (auto& p)
    {
        if (end != range.end && end >= range.start)
            placeRange ({ range.start, end }, false, true, p);
    });
}

void Riff::storeInfinity (bool on, bool notifyValue, PendingPosts& posts)
{
    if (on == infinity)
        return;

    infinity = on;

    if (on)
        loopCounter = 0;

    if (notifyValue)
        posts.add (*this, infinityNote);
}

void Riff::setInfinity (bool on, bool notifyValue)
{
    edit ([&] (auto& p) { storeInfinity (on, notifyValue, p); });
}

void Riff::storeInfinityTimes (u8 loops, PendingPosts& posts)
{
    if (loops == infinityTimes)
        return;

    infinityTimes = loops;
    posts.add (*this, infinityTimesNote);
}

void Riff::setInfinityTimes (u8 loops, bool)
{
    edit ([&] (auto& p) { storeInfinityTimes (loops, p); });
}

void Riff::storeQuantization (NoteLength length, bool notifyValue, PendingPosts& posts)
{
    length = (NoteLength) juce::jlimit (0, (int) noteLengthCount - 1, (int) length);

    if (length == quantization)
        return;

    quantization = length;

    if (notifyValue)
        posts.add (*this, quantizationNote);
}

void Riff::setQuantization (NoteLength length, bool notifyValue)
{
    edit ([&] (auto& p) { storeQuantization (length, notifyValue, p); });
}

void Riff::storeShuffle (double newShuffle, bool notifyValue, PendingPosts& posts)
{
    if (! std::isfinite (newShuffle))
        return;

    newShuffle = juce::jlimit (0.0, (double) Limits::maxShuffle, newShuffle);

    if (newShuffle == shuffle)
        return;

    shuffle = newShuffle;
    split = 0.5 + shuffle * 0.25 * 0.01;

    if (notifyValue)
        posts.add (*this, shuffleNote);
}

void Riff::setShuffle (double newShuffle, bool notifyValue)
{
    edit ([&] (auto& p) { storeShuffle (newShuffle, notifyValue, p); });
}

void Riff::storeMotion (Motion newMotion, PendingPosts& posts)
{
    if ((int) newMotion < 0 || (int) newMotion > 2 || newMotion == motion)
        return;

    motion = newMotion;

    if (motion == Motion::backwards)
    {
        pingPongPhase = 1;
        direction = -1;
    }
    else if (motion == Motion::forward || ! playhead.isPlaying)
    {
        // Ping-pong keeps its way while the transport plays.
        pingPongPhase = 0;
        direction = 1;
    }

    posts.add (*this, motionNote);
}

void Riff::setMotion (Motion newMotion, bool)
{
    edit ([&] (auto& p) { storeMotion (newMotion, p); });
}

void Riff::storeSustain (bool on, PendingPosts& posts)
{
    if (on == sustain)
        return;

    sustain = on;

    // The note sounding now is held.
    if (on)
        noteLength = -1;

    posts.add (*this, sustainNote);
}

void Riff::setSustain (bool on)
{
    edit ([&] (auto& p) { storeSustain (on, p); });
}

void Riff::storeTie (bool on, PendingPosts& posts)
{
    if (on == tie)
        return;

    tie = on;
    posts.add (*this, tieNote);
}

void Riff::setTie (bool on)
{
    edit ([&] (auto& p) { storeTie (on, p); });
}

void Riff::storeOctaveState (u8 state, bool transposeNotes, PendingPosts& posts)
{
    state = limit<u8> (0, Limits::maxOctaveState, state);

    if (state == octaveState)
        return;

    if (transposeNotes)
    {
        const int d = 12 * ((int) state - (int) octaveState);
        storeTranspose (d, posts);

        const juce::ScopedLock dl (dice.lock);
        const int length = dice.pitch.getLength();
        const int start = juce::jlimit (0, Limits::maxPitch - length, dice.pitch.getStart() + d);
        dice.storePitch ({ start, start + length }, posts);
    }

    octaveState = state;
    posts.add (*this, octaveStateNote);
}

void Riff::setOctaveState (u8 state, bool transposeNotes, bool)
{
    edit ([&] (auto& p) { storeOctaveState (state, transposeNotes, p); });
}

void Riff::storeActive (bool on, PendingPosts& posts)
{
    if (on == active)
        return;

    active = on;
    posts.add (*this, activeNote);
}

void Riff::setActive (bool on)
{
    edit ([&] (auto& p) { storeActive (on, p); });
}

void Riff::copyFromOther (const Riff* other)
{
    if (other == nullptr || other == this)
        return;

    // Snapshot the other riff under its own lock, then release it before taking ours: two riff
    // locks are never held at once.
    struct Snapshot
    {
        Step steps[64];
        u8 pitchForAll, durationForAll, volumeForAll;
        bool lockPitch, lockDuration, lockVolume, lockDensity, rootNotesOn;
        juce::Range<int> pitch, duration, volume, density;
        u8 activeNotes, rootNotes, densitySteps;
        u16 typeId;
        u8 key, stepsCount, infinityTimes, octaveState;
        SequencerRange range;
        bool infinity, sustain, tie;
        NoteLength quantization;
        double shuffle;
        Motion motion;
    } o;

    {
        const juce::ScopedLock sl (other->lock);
        const juce::ScopedLock dl (other->dice.lock);
        std::copy (std::begin (other->steps), std::end (other->steps), o.steps);
        o.pitchForAll = other->pitchForAllSteps;
        o.durationForAll = other->durationForAllSteps;
        o.volumeForAll = other->volumeForAllSteps;
        const auto& d = other->dice;
        o.lockPitch = d.lockPitch; o.lockDuration = d.lockDuration; o.lockVolume = d.lockVolume; o.lockDensity = d.lockDensity;
        o.pitch = d.pitch; o.duration = d.duration; o.volume = d.volume; o.density = d.density;
        o.activeNotes = d.activeNotes; o.rootNotes = d.rootNotes; o.rootNotesOn = d.rootNotesOn; o.densitySteps = d.densitySteps;
        o.typeId = other->scale.getTypeId();
        o.key = other->scale.getKey();
        o.stepsCount = other->stepsCount;
        o.range = other->range;
        o.infinity = other->infinity;
        o.infinityTimes = other->infinityTimes;
        o.quantization = other->quantization;
        o.shuffle = other->shuffle;
        o.motion = other->motion;
        o.octaveState = other->octaveState;
        o.sustain = other->sustain;
        o.tie = other->tie;
    }

    for (auto& s : o.steps)
        s = s.sanitised();

    // The whole copy lands in one hold: the audio thread never plays half of it.
    PendingPosts posts;

    {
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock dl (dice.lock);

        std::copy (std::begin (o.steps), std::end (o.steps), steps);
        pitchForAllSteps = o.pitchForAll;
        durationForAllSteps = o.durationForAll;
        volumeForAllSteps = o.volumeForAll;

        dice.storeLockPitch (o.lockPitch, posts);
        dice.storeLockDuration (o.lockDuration, posts);
        dice.storeLockVolume (o.lockVolume, posts);
        dice.storeLockDensity (o.lockDensity, posts);
        dice.storePitch (o.pitch, posts);
        dice.storeDuration (o.duration, posts);
        dice.storeVolume (o.volume, posts);
        dice.storeDensity (o.density, posts);
        dice.storeActiveNotes (o.activeNotes, posts);
        dice.storeRootNotes (o.rootNotes, posts);
        dice.storeRootNotesOn (o.rootNotesOn, posts);
        dice.storeDensitySteps (o.densitySteps, posts);

        scale.storeType (o.typeId, posts);
        scale.storeKey (o.key, posts);

        storeStepsCount (o.stepsCount, posts);
        storeRange (o.range, posts);
        storeInfinity (o.infinity, true, posts);
        storeInfinityTimes (o.infinityTimes, posts);
        storeQuantization (o.quantization, true, posts);
        storeShuffle (o.shuffle, true, posts);
        storeMotion (o.motion, posts);
        storeOctaveState (o.octaveState, false, posts);
        storeSustain (o.sustain, posts);
        storeTie (o.tie, posts);
        posts.add (*this, patternThenForAllValuesNote);
    }

    posts.send();
}

//==============================================================================
// Randomiser


namespace
{
    constexpr int maxPlacementDraws = 401;

    // The root redraw must end. Ranges whose in-scale pitches are all roots skip it; for any other
    // range a non-root is likely within a few draws, and after this many the last fitted pitch stays.
    constexpr int maxRootRedraws = 100;

    // The most pitches of one class in 0..127.
    constexpr int maxRoots = 11;

    int pitchClass (int pitch) noexcept { return ((pitch % 12) + 12) % 12; }

    /** A dice range limited to its lane, start <= end. */
    juce::Range<int> laneRange (const juce::Range<int>& r, int low, int high) noexcept
    {
        const int start = juce::jlimit (low, high, r.getStart());
        return { start, juce::jlimit (start, high, r.getEnd()) };
    }

    /** Uniform in low..high, both ends included. */
    int drawBetween (juce::Random& random, int low, int high) noexcept
    {
        return high > low ? low + random.nextInt (high - low + 1) : low;
    }

    /** An index 0..count-1; 0 for an empty count, which never reaches the generator. */
    int drawBelow (juce::Random& random, int count) noexcept
    {
        return count > 0 ? random.nextInt (count) : 0;
    }

    int countClasses (u16 mask) noexcept
    {
        int count = 0;

        for (int c = 0; c < 12; ++c)
            count += (mask >> c) & 1;

        return count;
    }

    bool hasInScaleNonRoot (const Scale& scale, int key, int low, int high) noexcept
    {
        for (int p = low; p <= high; ++p)
            if (pitchClass (p) != key && scale.contains (pitchClass (p - key)))
                return true;

        return false;
    }

    void drawNotesAndPitches (Dice& dice, Step* steps, const Scale& scale, int n)
    {
        auto& random = dice.random;
        auto& work = dice.workSteps;
        const auto pitchRange = laneRange (dice.pitch, 0, Limits::maxPitch);
        const int low = pitchRange.getStart(), high = pitchRange.getEnd();
        const int key = scale.getKey();

        int keptActive = 0, keptActiveRoots = 0;

        for (int i = 0; i < n; ++i)
        {
            auto s = steps[i];

            // Pitch-locked steps stay as they are, empty ones included: an empty step must not
            // come out as a note without a pitch.
            if (s.lockPitch == 0)
            {
                s.initialized = 1;
                s.active = 0;
                s.pitch = -1;
            }
            else if (s.initialized != 0 && s.active != 0)
            {
                ++keptActive;

                if (pitchClass (s.pitch) == key)
                    ++keptActiveRoots;
            }

            work[(size_t) i] = s;
        }

        std::array<int, maxRoots> roots {};
        int rootCount = 0;

        for (int p = low; p <= high && rootCount < maxRoots; ++p)
            if (pitchClass (p) == key)
                roots[(size_t) rootCount++] = p;

        int toPlace = (int) dice.activeNotes - keptActive;
        int rootsToPlace = 0;

        if (dice.rootNotesOn)
        {
            rootsToPlace = (int) dice.rootNotes - keptActiveRoots;
        }
        else
        {
            juce::Random rootRandom;
            rootRandom.setSeedRandomly();
            rootsToPlace = drawBelow (rootRandom, toPlace / 2);
        }

        for (int draw = 0; draw < maxPlacementDraws && toPlace > 0; ++draw)
        {
            auto& s = work[(size_t) drawBelow (random, n)];

            if (s.lockPitch != 0 || s.active != 0)
                continue;

            s.active = 1;

            if (rootsToPlace > 0 && rootCount > 0)
            {
                s.pitch = roots[(size_t) drawBelow (random, rootCount)];
                --rootsToPlace;
            }

            --toPlace;
        }

        // Notes that got no root, and silent notes, avoid the root class where the range offers
        // another in-scale pitch.
        const bool avoidRoots = countClasses (scale.getNotesMask()) > 1
                             && rootCount < high - low + 1
                             && hasInScaleNonRoot (scale, key, low, high);

        for (int i = 0; i < n; ++i)
        {
            auto& s = work[(size_t) i];

            if (s.lockPitch != 0 || s.pitch >= 0)
                continue;

            int pitch = scale.fitPitch (drawBetween (random, low, high), low, high, true);

            for (int redraw = 0; avoidRoots && pitchClass (pitch) == key && redraw < maxRootRedraws; ++redraw)
                pitch = scale.fitPitch (drawBetween (random, low, high), low, high, true);

            s.pitch = pitch;
        }

        for (int i = 0; i < n; ++i)
            steps[i] = work[(size_t) i];
    }

    template <typename Locked, typename Field>
    void drawLane (juce::Random& random, Step* steps, int n, juce::Range<int> r, Locked locked, Field field)
    {
        for (int i = 0; i < n; ++i)
            if (! locked (steps[i]))
                field (steps[i]) = (u8) drawBetween (random, r.getStart(), r.getEnd());
    }

    void drawDensities (Dice& dice, Step* steps, int n)
    {
        const int count = dice.densitySteps;

        if (count == 1)
            return;

        auto& random = dice.random;
        const auto r = laneRange (dice.density, Limits::minDensity, Limits::maxDensity);
        std::array<bool, Limits::maxSteps> raised {};

        if (count >= 2)
        {
            for (int i = 0; i < juce::jmin (count, n); ++i)
                raised[(size_t) i] = true;

            auto seed = (u32) random.nextInt() % 2147483647u;
            std::minstd_rand shuffler (seed == 0 ? 1u : seed);

            for (int i = n - 1; i > 0; --i)
            {
                std::uniform_int_distribution<int> pick (0, i);
                std::swap (raised[(size_t) i], raised[(size_t) pick (shuffler)]);
            }
        }

        for (int i = 0; i < n; ++i)
        {
            auto& s = steps[i];

            if (s.lockDensity != 0)
                continue;

            // With start == end there is nothing above the start inside the range: the start it is.
            s.density = (u8) (raised[(size_t) i] && r.getEnd() > r.getStart()
                                ? r.getStart() + 1 + random.nextInt (r.getEnd() - r.getStart())
                                : r.getStart());
        }
    }
}

void Riff::randomizeAll()
{
    {
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock dl (dice.lock);
        auto& random = dice.random;
        random.setSeedRandomly();
        const int n = juce::jlimit (1, Limits::maxSteps, (int) stepsCount);

        if (! dice.lockPitch)
            drawNotesAndPitches (dice, steps, scale, n);

        if (! dice.lockDuration)
            drawLane (random, steps, n, laneRange (dice.duration, 0, Limits::maxPercent),
                      [] (const Step& s) { return s.lockDuration != 0; },
                      [] (Step& s) -> u8& { return s.duration; });

        if (! dice.lockVolume)
            drawLane (random, steps, n, laneRange (dice.volume, 0, Limits::maxPercent),
                      [] (const Step& s) { return s.lockVolume != 0; },
                      [] (Step& s) -> u8& { return s.volume; });

        if (! dice.lockDensity)
            drawDensities (dice, steps, n);
    }

    notify (patternUpdatedNote);
}

//==============================================================================
// XML element

namespace
{
    /** The leading decimal integer of an attribute (0 when the text has none), or the fallback
        when it is missing. Saturates instead of wrapping, so a huge number stays huge. */
    i64 readInt (const juce::XmlElement& e, const char* name, i64 fallback)
    {
        if (! e.hasAttribute (name))
            return fallback;

        auto text = e.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
        const bool negative = *text == '-';

        if (negative)
            ++text;

        constexpr i64 saturation = (i64) 1 << 40;
        i64 value = 0;

        for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
            value = juce::jmin (saturation, value * 10 + (c - '0'));

        return negative ? -value : value;
    }

    int readInt (const juce::XmlElement& e, const char* name, int fallback, int low, int high)
    {
        return (int) juce::jlimit<i64> (low, high, readInt (e, name, fallback));
    }

    juce::Range<int> readRange (const juce::XmlElement& e, const char* startName, const char* endName,
                                int startFallback, int endFallback, int low, int high)
    {
        const int start = readInt (e, startName, startFallback, low, high);
        return { start, readInt (e, endName, endFallback, start, high) };
    }

    Step readStep (const juce::XmlElement& e)
    {
        Step s;
        s.initialized = readInt (e, "initialized", 0) == 1 ? 1 : 0;
        s.active = readInt (e, "active", 0) == 1 ? 1 : 0;
        s.pitch = readInt (e, "pitch", 60, 0, Limits::maxPitch);
        s.duration = (u8) readInt (e, "duration", 100, 0, Limits::maxPercent);
        s.volume = (u8) readInt (e, "volume", 100, 0, Limits::maxPercent);
        s.density = (u8) readInt (e, "density", 1, Limits::minDensity, Limits::maxDensity);
        s.lockPitch = e.getBoolAttribute ("lock-pitch", false) ? 1 : 0;
        s.lockDuration = e.getBoolAttribute ("lock-duration", false) ? 1 : 0;
        s.lockVolume = e.getBoolAttribute ("lock-volume", false) ? 1 : 0;
        s.lockDensity = e.getBoolAttribute ("lock-density", false) ? 1 : 0;
        return s;
    }

    void writeStep (juce::XmlElement& e, const Step& s)
    {
        e.setAttribute ("initialized", (int) s.initialized);
        e.setAttribute ("active", (int) s.active);
        e.setAttribute ("pitch", (int) s.pitch);
        e.setAttribute ("duration", (int) s.duration);
        e.setAttribute ("volume", (int) s.volume);
        e.setAttribute ("density", (int) s.density);
        e.setAttribute ("lock-pitch", (int) s.lockPitch);
        e.setAttribute ("lock-duration", (int) s.lockDuration);
        e.setAttribute ("lock-volume", (int) s.lockVolume);
        e.setAttribute ("lock-density", (int) s.lockDensity);
    }
}

void Riff::saveToXml (juce::XmlElement* riffElement) const
{
    if (riffElement == nullptr)
        return;

    // A copy taken under the locks, so a save made while the audio thread edits the riff never
    // writes half an edit (a range with its start above its end, say). The XML is built after
    // the locks are released.
    struct Copy
    {
        Step steps[Limits::maxSteps];
        Mode mode;
        u8 stepsCount, pitchForAll, durationForAll, volumeForAll, infinityTimes, octaveState;
        NoteLength quantization;
        double shuffle;
        bool infinity, tie, sustain, active;
        Motion motion;
        SequencerRange range;
        juce::Range<int> pitch, duration, volume, density;
        bool lockPitch, lockDuration, lockVolume, lockDensity, rootNotesOn;
        u8 activeNotes, rootNotes, densitySteps;
    } c;

    {
        const juce::ScopedLock sl (lock);
        const juce::ScopedLock dl (dice.lock);
        std::copy (std::begin (steps), std::end (steps), c.steps);
        c.mode = mode;
        c.stepsCount = stepsCount;
        c.pitchForAll = pitchForAllSteps;
        c.durationForAll = durationForAllSteps;
        c.volumeForAll = volumeForAllSteps;
        c.infinityTimes = infinityTimes;
        c.octaveState = octaveState;
        c.quantization = quantization;
        c.shuffle = shuffle;
        c.infinity = infinity;
        c.tie = tie;
        c.sustain = sustain;
        c.active = active;
        c.motion = motion;
        c.range = range;
        c.pitch = dice.pitch;
        c.duration = dice.duration;
        c.volume = dice.volume;
        c.density = dice.density;
        c.lockPitch = dice.lockPitch;
        c.lockDuration = dice.lockDuration;
        c.lockVolume = dice.lockVolume;
        c.lockDensity = dice.lockDensity;
        c.rootNotesOn = dice.rootNotesOn;
        c.activeNotes = dice.activeNotes;
        c.rootNotes = dice.rootNotes;
        c.densitySteps = dice.densitySteps;
    }

    auto& e = *riffElement;
    e.setAttribute ("mode", (int) c.mode);
    e.setAttribute ("steps-count", (int) c.stepsCount);
    e.setAttribute ("quantization", (int) c.quantization);
    e.setAttribute ("shuffle", c.shuffle);
    e.setAttribute ("infinity", (int) c.infinity);
    e.setAttribute ("infinity-times", (int) c.infinityTimes);
    e.setAttribute ("motion", (int) c.motion);
    e.setAttribute ("pitch", (int) c.pitchForAll);
    e.setAttribute ("duration", (int) c.durationForAll);
    e.setAttribute ("volume", (int) c.volumeForAll);
    e.setAttribute ("tie", (int) c.tie);
    e.setAttribute ("sustain", (int) c.sustain);
    e.setAttribute ("octave-state", (int) c.octaveState);
    e.setAttribute ("sequencer-Active", (int) c.active);

    auto* rangeElement = e.createNewChildElement ("Range");
    rangeElement->setAttribute ("start", (int) c.range.start);
    rangeElement->setAttribute ("end", (int) c.range.end);

    auto* stepsElement = e.createNewChildElement ("Steps");

    for (auto& s : c.steps)
        writeStep (*stepsElement->createNewChildElement ("S"), s);

    auto* diceElement = e.createNewChildElement ("Dice");
    diceElement->setAttribute ("lock-pitch", (int) c.lockPitch);
    diceElement->setAttribute ("lock-duration", (int) c.lockDuration);
    diceElement->setAttribute ("lock-volume", (int) c.lockVolume);
    diceElement->setAttribute ("lock-density", (int) c.lockDensity);
    diceElement->setAttribute ("pitch-start", c.pitch.getStart());
    diceElement->setAttribute ("pitch-end", c.pitch.getEnd());
    diceElement->setAttribute ("duration-start", c.duration.getStart());
    diceElement->setAttribute ("duration-end", c.duration.getEnd());
    diceElement->setAttribute ("volume-start", c.volume.getStart());
    diceElement->setAttribute ("volume-end", c.volume.getEnd());
    diceElement->setAttribute ("density-start", c.density.getStart());
    diceElement->setAttribute ("density-end", c.density.getEnd());
    diceElement->setAttribute ("active-notes", (int) c.activeNotes);
    diceElement->setAttribute ("root-notes", (int) c.rootNotes);
    diceElement->setAttribute ("root-notes-on", (int) c.rootNotesOn);
    diceElement->setAttribute ("density-steps", (int) c.densitySteps);

    auto* scaleElement = e.createNewChildElement ("Scale");
    scaleElement->setAttribute ("key", (int) scale.getKey());
    // Stored one below the id, so factory scales read 0 to 56.
    scaleElement->setAttribute ("type", (int) scale.getTypeId() - 1);
}

Riff::LoadedValues Riff::readXml (const juce::XmlElement& e)
{
    LoadedValues v;
    v.mode = (Mode) readInt (e, "mode", 0, 0, 3);
    v.pitchForAll = (u8) readInt (e, "pitch", 60, 0, Limits::maxPitch);
    v.durationForAll = (u8) readInt (e, "duration", 100, 0, Limits::maxPercent);
    v.volumeForAll = (u8) readInt (e, "volume", 80, 0, Limits::maxPercent);
    v.stepsCount = (u8) readInt (e, "steps-count", 16, 1, Limits::maxSteps);

    if (auto* r = Xml::findChild (e, "Range"))
    {
        const int start = readInt (*r, "start", 0, 0, Limits::lastStep);
        v.range = SequencerRange { (u8) start, (u8) readInt (*r, "end", Limits::lastStep, start, Limits::lastStep) };
    }

    if (auto* s = Xml::findChild (e, "Scale"))
    {
        v.key = (u8) readInt (*s, "key", 0, 0, 11);

        // An id that no scale has leaves the scale as it is.
        const auto id = readInt (*s, "type", 3) + 1;

        if (id >= 1 && id <= 0xffff)
            v.scaleTypeId = (u16) id;
    }

    if (auto* s = Xml::findChild (e, "Steps"); s != nullptr && s->getNumChildElements() == Limits::maxSteps)
    {
        auto& read = v.steps.emplace();
        size_t i = 0;

        for (auto* child : s->getChildIterator())
            read[i++] = readStep (*child);
    }

    if (auto* d = Xml::findChild (e, "Dice"))
    {
        auto& dice = v.dice.emplace();
        dice.lockPitch = d->getBoolAttribute ("lock-pitch", false);
        dice.lockDuration = d->getBoolAttribute ("lock-duration", false);
        dice.lockVolume = d->getBoolAttribute ("lock-volume", false);
        dice.lockDensity = d->getBoolAttribute ("lock-density", false);
        dice.pitch = readRange (*d, "pitch-start", "pitch-end", 60, 72, 0, Limits::maxPitch);
        dice.duration = readRange (*d, "duration-start", "duration-end", 50, 100, 0, Limits::maxPercent);
        dice.volume = readRange (*d, "volume-start", "volume-end", 60, 100, 0, Limits::maxPercent);
        dice.density = readRange (*d, "density-start", "density-end", 1, 8, Limits::minDensity, Limits::maxDensity);
        dice.activeNotes = (u8) readInt (*d, "active-notes", 16, 0, Dice::maxCount);
        dice.rootNotes = (u8) readInt (*d, "root-notes", 4, 0, Dice::maxCount);
        dice.rootNotesOn = d->getBoolAttribute ("root-notes-on", true);
        dice.densitySteps = (u8) readInt (*d, "density-steps", 2, 0, Dice::maxCount);
    }

    v.quantization = (NoteLength) readInt (e, "quantization", noteLength1_16, 0, noteLengthCount - 1);

    const auto shuffleRead = e.getDoubleAttribute ("shuffle", 0.0);
    v.shuffle = std::isfinite (shuffleRead) ? juce::jlimit (0.0, (double) Limits::maxShuffle, shuffleRead) : 0.0;

    v.motion = (Motion) readInt (e, "motion", 0, 0, 2);
    v.tie = e.getBoolAttribute ("tie", false);
    v.sustain = e.getBoolAttribute ("sustain", false);
    v.infinity = e.getBoolAttribute ("infinity", false);
    v.infinityTimes = (u8) readInt (e, "infinity-times", 1, 0, 255);
    v.octaveState = (u8) readInt (e, "octave-state", 2, 0, Limits::maxOctaveState);

    // A missing flag keeps the riff's own.
    if (e.hasAttribute ("sequencer-Active"))
        v.active = e.getBoolAttribute ("sequencer-Active");

    return v;
}

void Riff::applyLoaded (const LoadedValues& v, PendingPosts& posts)
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock dl (dice.lock);

    storeMode (v.mode, posts);

    // Their notification comes last, with the others of the for-all controls.
    pitchForAllSteps = v.pitchForAll;
    durationForAllSteps = v.durationForAll;
    volumeForAllSteps = v.volumeForAll;

    storeStepsCount (v.stepsCount, posts);

    if (v.range)
        storeRange (*v.range, posts);

    if (v.key)
    {
        storeKey (*v.key, posts);

        scale.storeType (v.scaleTypeId, posts);
    }

    if (v.steps)
    {
        std::copy (v.steps->begin(), v.steps->end(), steps);
        posts.add (*this, patternUpdatedNote);
    }

    if (auto& d = v.dice)
    {
        dice.storeLockPitch (d->lockPitch, posts);
        dice.storeLockDuration (d->lockDuration, posts);
        dice.storeLockVolume (d->lockVolume, posts);
        dice.storeLockDensity (d->lockDensity, posts);
        dice.storePitch (d->pitch, posts);
        dice.storeDuration (d->duration, posts);
        dice.storeVolume (d->volume, posts);
        dice.storeDensity (d->density, posts);
        dice.storeActiveNotes (d->activeNotes, posts);
        dice.storeRootNotes (d->rootNotes, posts);
        dice.storeRootNotesOn (d->rootNotesOn, posts);
        dice.storeDensitySteps (d->densitySteps, posts);
    }

    storeQuantization (v.quantization, true, posts);
    storeShuffle (v.shuffle, true, posts);
    storeMotion (v.motion, posts);
    storeTie (v.tie, posts);
    storeSustain (v.sustain, posts);
    storeInfinity (v.infinity, true, posts);
    storeInfinityTimes (v.infinityTimes, posts);
    storeOctaveState (v.octaveState, false, posts);
    storeActive (v.active.value_or (active), posts);

    posts.add (*this, forAllValuesNote);
}

void Riff::loadFromXml (const juce::XmlElement* riffElement)
{
    if (riffElement == nullptr)
        return;

    const auto values = readXml (*riffElement);
    PendingPosts posts;
    applyLoaded (values, posts);
    posts.send();
}

//==============================================================================
// MIDI-file export

Riff::ExportCopy Riff::copyForExport() const
{
    ExportCopy c;
    const juce::ScopedLock sl (lock);
    std::copy (std::begin (steps), std::end (steps), c.steps);
    c.range = range;
    c.quantization = quantization;
    c.split = split;
    c.tie = tie;
    c.sustain = sustain;
    c.active = active;
    return c;
}

void Riff::getMidiMessageSequence (juce::MidiMessageSequence& sequence) const
{
    addMidiMessageSequence (copyForExport(), sequence);
}

void Riff::addMidiMessageSequence (const ExportCopy& riff, juce::MidiMessageSequence& sequence)
{
    // The fields are public: whatever was written around the setters still reads inside the tables.
    const int first = riff.range.start;
    const int last = juce::jmin ((int) riff.range.end, Limits::lastStep);

    if (first > last)
        return;

    constexpr double ticksPerQuarterNote = 960.0;
    constexpr int channel = 1;
    const auto lengthIndex = (size_t) juce::jlimit (0, (int) noteLengthCount - 1, (int) riff.quantization);
    const double pairLength = 8.0 * ticksPerQuarterNote * Global::noteFactors[lengthIndex];
    double fraction = std::isfinite (riff.split) ? juce::jlimit (0.5, 0.75, riff.split) : 0.5;

    struct Note
    {
        int pitch = 0;
        u8 velocity = 0;
        int density = 1;
        double offTime = 0.0;
    } held;

    bool holding = false;
    bool extendedBySustain = false;
    double stepStart = 0.0;

    const auto addNoteOn = [&] (double time)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (channel, held.pitch & 0x7f, held.velocity), time);
    };

    const auto addNoteOff = [&] (double time)
    {
        sequence.addEvent (juce::MidiMessage::noteOff (channel, held.pitch & 0x7f, (juce::uint8) 0), time);
    };

    // A note of density d is d evenly spaced notes that fill the step, each ended by the next.
    const auto retrigger = [&] (int fromIndex, double length)
    {
        for (int k = fromIndex; k < held.density; ++k)
        {
            const double time = stepStart + k * length / held.density;
            addNoteOff (time);
            addNoteOn (time);
        }
    };

    for (int i = first; i <= last; ++i)
    {
        const auto& step = riff.steps[i];
        const double length = fraction * pairLength;
        const bool sounds = step.isPlayingNote();

        if (holding)
        {
            const bool tied = riff.tie && sounds && step.pitch == held.pitch && ! extendedBySustain;
            const bool sustained = riff.sustain && ! sounds;

            if (tied || sustained)
            {
                if (held.density >= 2)
                    retrigger (0, length);

                held.offTime = stepStart + length;
                extendedBySustain = sustained;
            }
            else
            {
                addNoteOff (held.offTime);
                holding = false;
            }
        }

        if (! holding && sounds)
        {
            held.pitch = step.pitch;
            held.velocity = (u8) juce::jlimit (0, 127, ((int) step.volume * 127 + 50) / 100);
            held.density = juce::jlimit (Limits::minDensity, Limits::maxDensity, (int) step.density);
            holding = true;
            extendedBySustain = false;
            addNoteOn (stepStart);

            if (held.density >= 2)
            {
                retrigger (1, length);
                held.offTime = stepStart + length;
            }
            else if (riff.sustain)
            {
                held.offTime = stepStart + length;
            }
            else
            {
                // Dividing by 100.0 first keeps a full-length note ending exactly where the next
                // step starts, so its note-off stays ahead of that step's note-on. No note is
                // shorter than a tick: the writer would round it to nothing.
                const double share = juce::jmin ((int) step.duration, Limits::maxPercent) / 100.0;
                held.offTime = stepStart + juce::jmax (1.0, length * share);
            }
        }

        stepStart += length;
        fraction = 1.0 - fraction;
    }

    if (holding)
        addNoteOff (held.offTime);
}

//==============================================================================
// Clock

namespace
{
    int wrapInto (int value, int length) noexcept
    {
        const int r = value % length;
        return r < 0 ? r + length : r;
    }

    // Beyond this many pairs the step index would no longer be exact in a double.
    constexpr double maxPairs = 1.0e15;
}

bool Riff::clockPositionAt (i64 t, double pairLength, ClockPosition& result) const noexcept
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

void Riff::placeAt (u64 stepIndex)
{
    const int start = range.start;
    const int length = range.end - range.start + 1;
    const int k = (int) (stepIndex % (u64) length);

    if (motion == Motion::backwards)
    {
        currentStep = (i8) (range.end - k);
    }
    else
    {
        currentStep = (i8) (start + k);

        if (motion == Motion::pingPong)
        {
            pingPongPhase = 0;
            direction = 1;
        }
    }

    previousStep = (u8) (start + wrapInto (currentStep - start - direction, length));
}

bool Riff::advanceStep()
{
    const int start = range.start, end = range.end;
    previousStep = (u8) currentStep;

    switch (motion)
    {
        case Motion::backwards:
        {
            int next = currentStep - 1;
            currentStep = (i8) (next < start || next > end ? end : next);
            return currentStep == end;
        }

        case Motion::pingPong:
        {
            currentStep = (i8) juce::jlimit (start, end, currentStep + direction);

            // A held end turns. (Held anywhere else, which the range setters never leave, it turns
            // too rather than stay on one step for ever.)
            if (direction == 0)
            {
                direction = pingPongPhase == 0 ? -1 : 1;
                pingPongPhase = pingPongPhase == 0 ? 1 : 0;
                notify (motionNote);
                return true;
            }

            if (currentStep == start || currentStep == end)
                direction = 0;

            return false;
        }

        case Motion::forward:
        default:
        {
            int next = currentStep + 1;
            currentStep = (i8) (next < start || next > end ? start : next);
            return currentStep == start;
        }
    }
}

bool Riff::keyboardTransposes() const noexcept
{
    return midiManager != nullptr && editTarget && midiManager->midiKeyboardMode.load (std::memory_order_relaxed);
}

int Riff::outputChannel() const noexcept
{
    return midiManager != nullptr ? midiManager->getOutputChannel (riffIndex) : riffIndex + 1;
}

int Riff::soundingPitch() const noexcept
{
    if (! keyboardTransposes())
        return notePitch;

    const int key = midiManager->lastKey.load (std::memory_order_relaxed);
    return scale.fitPitch (juce::jlimit (0, Limits::maxPitch, notePitch + key - 60), 0, Limits::maxPitch, true);
}

void Riff::loadStep (const Step& c, double stepLength)
{
    notePitch = (u8) (c.pitch & 0xff);
    ratchets = (u8) juce::jlimit (Limits::minDensity, Limits::maxDensity, (int) c.density);
    noteVolume = juce::jlimit (0.0f, 1.0f, (float) c.volume * 0.01f);

    const int start = range.start;
    const int length = range.end - range.start + 1;
    const auto& next = steps[start + wrapInto (currentStep - start + direction, length)];
    const bool tiedToNext = tie && next.isPlayingNote() && (u8) (next.pitch & 0xff) == notePitch;

    if (ratchets >= 2 || sustain || tiedToNext)
        noteLength = -1;
    else
        noteLength = (i64) ((float) stepLength * ((float) c.duration * 0.01f));
}

void Riff::startNote (juce::MidiBuffer& midi, int sample, int channel)
{
    noteOffCounter = 0;
    noteOn = true;
    lastNoteOn = juce::MidiMessage::noteOn (channel, soundingPitch(), noteVolume);
    addNote (midi, lastNoteOn.getRawData(), sample);
}

void Riff::addNote (juce::MidiBuffer& midi, const juce::uint8* bytes, int sample)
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

int Riff::lastChannel() const noexcept
{
    // lastNoteOn.getChannel(), without the call.
    const auto status = lastNoteOn.getRawData()[0];
    return (status & 0xf0) != 0xf0 ? (status & 0x0f) + 1 : 0;
}

void Riff::endNote (juce::MidiBuffer& midi, int sample)
{
    // The bytes of MidiMessage::noteOff (lastNoteOn.getChannel(), lastNoteOn.getNoteNumber(), 0).
    const juce::uint8 off[] = { (juce::uint8) (0x80 | juce::jlimit (0, 15, lastChannel() - 1)),
                                (juce::uint8) (lastNoteOn.getRawData()[1] & 0x7f), 0 };
    addNote (midi, off, sample);
    noteOn = false;
}

forcedinline bool Riff::passKnownQuietBlock (i64 t, int n, double pairLength, bool silence) noexcept
{
    // What quietSamples and passQuietSamples make of a whole block when the span answers alone.
    const i64 last = t + n - 1;

    if (! running || ! active || t < 0 || ! span.holds (t, pairLength, split) || last >= span.to
        || span.stepIndex != prevStepIndex)
        return false;

    if (noteOn && (silence || (noteLength >= 0 && noteLength - (i64) noteOffCounter - 1 < n)))
        return false;

    if (! silence && ratchets >= 2)
    {
        span.followRatchets (t);

        if (! (span.ratchets == ratchets && prevTime == t - 1 && t > span.ratchetFrom && last < span.ratchetTo))
            return false;
    }

    if (noteOn)
        noteOffCounter += (u64) n;

    // Inside the span every sample has a position.
    ClockPosition p;
    clockPositionAt (last, pairLength, p);
    prevPosInStep = p.posInStep;
    prevStepIndex = p.stepIndex;
    prevTime = last;
    return true;
}

void Riff::getNextAudioBlock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi)
{
    const juce::ScopedLock sl (lock);

    if (info.numSamples <= 0)
        return;

    const double pairLength = playhead.noteLengths[12 + juce::jlimit (0, (int) noteLengthCount - 1, (int) quantization)];

    // A tempo that gives no usable step length plays like a stopped transport.
    const bool playing = playhead.isPlaying && std::isfinite (pairLength) && pairLength > 0.0;

    // The held key is set before the riffs render, so it holds for the whole block.
    const bool silence = keyboardTransposes() && ! midiManager->keyHeld.load (std::memory_order_relaxed);

    const int first = info.startSample;
    const i64 blockStart = playhead.timeInSamples + first;
    lastEventTime = midi.data.isEmpty() ? std::numeric_limits<int>::min() : midi.getLastEventTime();

    // Most blocks fall wholly inside a step and a ratchet measured before: they only count.
    const bool passed = ! renderEverySample && playing && passKnownQuietBlock (blockStart, info.numSamples, pairLength, silence);

    // Most samples only count: the loop jumps over those to the next sample where something may
    // happen, and renders that one exactly as a sample-by-sample walk would.
    for (int s = passed ? info.numSamples : 0; s < info.numSamples;)
    {
        const i64 t = blockStart + s;
        const auto quiet = renderEverySample ? QuietRun() : quietSamples (t, info.numSamples - s, pairLength, playing, silence);

        if (quiet.count > 0)
        {
            passQuietSamples (t, quiet, pairLength, playing);
            s += quiet.count;
            continue;
        }

        renderSample (midi, first + s, t, pairLength, playing, silence);
        ++s;
    }

    if (! running)
        return;

    if (! active || ! playing)
    {
        if (noteOn)
            endNote (midi, first + info.numSamples - 1);

        if (! playing)
        {
            loopCounter = 0;
            running = false;
        }

        return;
    }

    // The play-position band lags the audio by the host's buffering: show the step due two blocks on.
    ClockPosition ahead;
    const i64 aheadTime = playhead.timeInSamples + 2 * (i64) samplesPerBlock;

    if ((span.holds (aheadTime, pairLength, split) && span.stepIndex == prevStepIndex)
        || ! clockPositionAt (aheadTime, pairLength, ahead)
        || ahead.stepIndex == prevStepIndex || ahead.posInStep >= prevPosInStep)
    {
        uiStep = (u8) currentStep;
        return;
    }

    const int start = range.start, end = range.end;

    switch (motion)
    {
        case Motion::backwards:
        {
            const int next = currentStep - 1;
            uiStep = (u8) (next < start || next > end ? end : next);
            break;
        }

        case Motion::pingPong:
            uiStep = (u8) juce::jlimit (start, end, currentStep + direction);
            break;

        case Motion::forward:
        default:
        {
            const int next = currentStep + 1;
            uiStep = (u8) (next < start || next > end ? start : next);
            break;
        }
    }
}

namespace
{
    /** The first x in (known, limit) for which changed (x) holds, or limit when none does. changed
        is false up to some point and true from there on; guess is where that point should be. */
    template <typename Changed>
    i64 firstChange (i64 known, i64 limit, i64 guess, Changed changed)
    {
        i64 lo = known, hi = limit;   // changed (lo) is false; hi stands for "true"

        const auto probe = [&] (i64 x)
        {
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
}

double Riff::ratchetRemainder (double x, double r) noexcept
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

Riff::QuietRun Riff::quietSamples (i64 t, int count, double pairLength, bool playing, bool silence) noexcept
{
    // A quiet sample changes nothing but the note-off counter and the remembered position.
    QuietRun run;
    i64 quiet = count;

    if (noteOn)
    {
        if (silence)
            return run;

        if (noteLength >= 0)
        {
            // The sample whose count reaches the length ends the note.
            const i64 left = noteLength - (i64) noteOffCounter - 1;

            if (left <= 0)
                return run;

            quiet = juce::jmin (quiet, left);
        }
    }

    run.count = (int) quiet;

    if (! active || ! playing)
        return run;

    if (t < 0)
    {
        run.count = (int) juce::jmin (quiet, -t);
        return run;
    }

    const bool ratcheting = ! silence && ratchets >= 2;

    // Where the last search found the next step or ratchet to start: render it without a look.
    if (ratcheting)
        span.followRatchets (t);

    if (span.pairLength == pairLength && span.split == split
        && (t == span.to || (ratcheting && span.ratchets == ratchets && t == span.ratchetTo)))
    {
        run.count = 0;
        return run;
    }

    // Most blocks fall inside a step measured before: no position is needed to know they are quiet.
    if (span.holds (t, pairLength, split))
    {
        if (! running || span.stepIndex != prevStepIndex)
        {
            run.count = 0;
            return run;
        }

        if (! ratcheting)
        {
            run.count = (int) juce::jmin (quiet, span.to - t);
            return run;
        }

        // Straight on from the sample before, inside a measured ratchet: none starts here.
        if (span.ratchets == ratchets && prevTime == t - 1 && t > span.ratchetFrom && t < span.ratchetTo)
        {
            run.count = (int) juce::jmin (quiet, span.ratchetTo - t);
            return run;
        }
    }

    return measureQuiet (t, quiet, pairLength, ratcheting);
}

Riff::QuietRun Riff::measureQuiet (i64 t, i64 quiet, double pairLength, bool ratcheting) noexcept
{
    QuietRun run;
    run.count = (int) quiet;
    ClockPosition p;

    // Past the clock's range it stays past it.
    if (! clockPositionAt (t, pairLength, p))
        return run;

    run.count = 0;

    if (! running || p.stepIndex != prevStepIndex)
        return run;

    const double r = 1.0 / juce::jmax (1, (int) ratchets);
    const double from = ratcheting ? ratchetRemainder (p.posInStep, r) : 0.0;

    if (ratcheting && p.posInStep < 1.0 && from < ratchetRemainder (prevPosInStep, r))
        return run;

    run.lastKnown = true;
    run.lastProbed = t;
    run.lastPosition = p;

    const auto remember = [&run] (i64 x, const ClockPosition& q)
    {
        if (x > run.lastProbed)
        {
            run.lastProbed = x;
            run.lastPosition = q;
        }
    };

    // Up to the next step. The step index only grows with the time.
    if (! span.holds (t, pairLength, split))
        measureStep (t, p, pairLength);

    const i64 stepEnd = juce::jmin (span.to, t + quiet);
    run.count = (int) (stepEnd - t);

    if (! ratcheting)
        return run;

    // Up to the next ratchet inside the step: the first sample whose position reaches the next
    // multiple of r, k r, as fmod counts them. k is a small whole number, so the division finds it
    // exactly; the double nearest k r from above comes from the product's exact error (fma).
    const u64 pair = p.stepIndex / 2;
    const bool second = (p.stepIndex & 1) != 0;
    const double k = std::round ((p.posInStep - from) / r) + 1.0;

    const auto nextMultiple = [r] (double multiple)
    {
        double next = multiple * r;

        if (std::fma (multiple, r, -next) > 0.0)
            next = std::nextafter (next, 2.0);

        return next;
    };

    const auto guessFor = [&] (i64 after, double next)
    {
        const double nextTime = ((double) pair + (second ? split : 0.0) + next * p.share) * pairLength;
        return (i64) juce::jlimit ((double) after, (double) span.to, std::ceil (nextTime));
    };

    double next = nextMultiple (k);

    const i64 ratchetEnd = firstChange (t, span.to, guessFor (t, next), [&] (i64 x)
    {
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
    span.ratchets = ratchets;
    span.ratchetFrom = t;
    span.ratchetTo = ratchetEnd;
    span.nextMark = span.numMarks = 0;

    for (double multiple = k + 1.0; span.numMarks < ClockSpan::maxMarks; multiple += 1.0)
    {
        const i64 start = span.numMarks > 0 ? span.marks[span.numMarks - 1] : ratchetEnd;

        if (start >= span.to)
            break;

        next = nextMultiple (multiple);
        span.marks[span.numMarks++] = firstChange (start - 1, span.to, guessFor (start - 1, next), [&] (i64 x)
        {
            ClockPosition q;
            clockPositionAt (x, pairLength, q);
            return q.posInStep >= next;
        });
    }

    run.count = (int) (juce::jmin (ratchetEnd, stepEnd) - t);
    return run;
}

void Riff::measureStep (i64 t, const ClockPosition& p, double pairLength) noexcept
{
    const auto outside = [&] (i64 x)
    {
        ClockPosition q;
        return ! clockPositionAt (x, pairLength, q) || q.stepIndex != p.stepIndex;
    };

    const u64 pair = p.stepIndex / 2;
    const bool second = (p.stepIndex & 1) != 0;
    const double boundary = ((double) pair + (second ? 1.0 : split)) * pairLength;

    // The guess is right to a sample or so. A step longer than any search is measured in parts.
    const i64 reach = juce::jmin ((i64) 1 << 40, std::numeric_limits<i64>::max() - 2 - t);
    const i64 guess = (i64) juce::jlimit ((double) t + 1.0, (double) (t + reach),
                                          second ? std::ceil (boundary) : std::floor (boundary) + 1.0);
    i64 end = 0;

    if (! outside (guess))
        end = outside (guess + 1) ? guess + 1 : guess + 2;   // guess + 2: a part, known to be inside
    else
        end = firstChange (t, guess, guess - 1, outside);

    span.pairLength = pairLength;
    span.split = split;
    span.stepIndex = p.stepIndex;
    span.from = t;
    span.to = end;
    span.ratchets = 0;
}

void Riff::passQuietSamples (i64 t, const QuietRun& run, double pairLength, bool playing) noexcept
{
    if (noteOn)
        noteOffCounter += (u64) run.count;

    if (! active || ! playing)
        return;

    // The position of the run's last sample, which the search has mostly worked out already.
    const i64 last = t + run.count - 1;
    ClockPosition p = run.lastPosition;

    if ((run.lastKnown && run.lastProbed == last) || clockPositionAt (last, pairLength, p))
    {
        prevPosInStep = p.posInStep;
        prevStepIndex = p.stepIndex;
        prevTime = last;
    }
}

void Riff::renderSample (juce::MidiBuffer& midi, int sample, i64 t, double pairLength, bool playing, bool silence)
{
    if (noteOn)
    {
        ++noteOffCounter;

        if ((noteLength >= 0 && noteOffCounter >= (u64) noteLength) || silence)
            endNote (midi, sample);
    }

    if (! active || ! playing)
        return;

    ClockPosition p;

    if (! clockPositionAt (t, pairLength, p))
        return;

    if (! running || (p.stepIndex != prevStepIndex && p.posInStep < prevPosInStep))
    {
        bool loopComplete = false;
        bool startsInsideStep = false;

        if (! running)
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

        if (infinity && loopComplete && ++loopCounter >= infinityTimes)
        {
            randomizeAll();
            loopCounter = 0;
        }

        samplesIntoStep = (u64) (p.share * p.posInStep * pairLength);

        const auto& c = steps[currentStep];
        const auto& previous = steps[previousStep];

        // Only a sounding note is held: with nothing sounding (transport start, after a stop
        // or keyboard silence) a tied step starts its note and no ratchet carries on.
        const bool sustainHold = noteOn && sustain && ! c.isPlayingNote() && noteLength != 0;
        const bool tieHold = noteOn && tie && c.isPlayingNote() && previous.isPlayingNote() && c.pitch == previous.pitch;
        const bool hold = sustainHold || tieHold;

        if (noteOn && (! hold || ratchets >= 2))
            endNote (midi, sample);

        if (! hold)
            ratchets = 1;

        if (startsInsideStep || silence)
        {
            running = true;
        }
        else
        {
            const bool load = c.isPlayingNote() && ! tieHold;

            if (load)
                loadStep (c, p.share * pairLength);

            // A ratcheted note held by sustain or tie goes on with its pitch and volume.
            if (load || ratchets >= 2)
                startNote (midi, sample, outputChannel());

            running = true;
        }
    }
    else if (running && ! silence && ratchets >= 2 && p.posInStep < 1.0)
    {
        // A ratchet boundary is never taken on a step's last sample (position exactly 1): the
        // step change follows on the next sample.
        const double r = 1.0 / ratchets;

        if (ratchetRemainder (p.posInStep, r) < ratchetRemainder (prevPosInStep, r))
        {
            const int channel = lastChannel() > 0 ? lastChannel() : outputChannel();

            if (noteOn)
                endNote (midi, sample);

            noteLength = -1;
            startNote (midi, sample, channel);
        }
    }

    prevPosInStep = p.posInStep;
    prevStepIndex = p.stepIndex;
    prevTime = t;
}
} // namespace zarvel
