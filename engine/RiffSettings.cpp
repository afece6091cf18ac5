/*
 * Compares dice and riff settings field by field through tuples of references, and builds a copy
 * of a riff's settings with every field brought into its range. Equality holds only when every
 * tied field matches, including all 64 steps through Step's own equality. sanitised never changes
 * the value it is called on.
 */
#include "RiffSettings.h"
#include <cmath>
#include <tuple>

namespace zarvel
{
namespace
{
    // Ties the dice fields in one fixed order; a dice field left out of this list would be ignored
    // by operator==.
    auto tied (const DiceSettings& d) noexcept
    {
        return std::tie (d.pitch, d.duration, d.volume, d.density, d.lockPitch, d.lockDuration, d.lockVolume,
                         d.lockDensity, d.activeNotes, d.rootNotes, d.densitySteps, d.rootNotesOn);
    }

    // Own fields first, then dice, key and scale type id; the steps compare through
    // Step::operator==, range through SequencerRange's and dice through DiceSettings::operator==.
    auto tied (const RiffSettings& s) noexcept
    {
        return std::tie (s.steps, s.mode, s.pitchForAllSteps, s.durationForAllSteps, s.volumeForAllSteps, s.stepsCount,
                         s.range, s.quantization, s.shuffle, s.motion, s.tie, s.sustain, s.infinity, s.infinityTimes,
                         s.octaveState, s.active, s.dice, s.key, s.scaleTypeId);
    }
} // namespace

bool DiceSettings::operator== (const DiceSettings& other) const noexcept { return tied (*this) == tied (other); }
bool RiffSettings::operator== (const RiffSettings& other) const noexcept { return tied (*this) == tied (other); }

RiffSettings RiffSettings::sanitised() const noexcept
{
    // Works on a copy, so the settings this is called on stay as they are.
    auto s = *this;

    for (auto& step : s.steps)
        step = step.sanitised();

    // Enums are clamped as their int values: a mode read as 7 becomes density (3), one below 0
    // becomes pitch.
    s.mode = Limits::clamped<Mode> (0, 3, (int) mode);
    s.pitchForAllSteps = Limits::clamped<u8> (0, Limits::maxPitch, pitchForAllSteps);
    s.durationForAllSteps = Limits::clamped<u8> (0, Limits::maxPercent, durationForAllSteps);
    s.volumeForAllSteps = Limits::clamped<u8> (0, Limits::maxPercent, volumeForAllSteps);
    // At least one step: a count of 0 becomes 1, and 200 becomes 64.
    s.stepsCount = Limits::clamped<u8> (1, Limits::maxSteps, stepsCount);
    s.range.start = Limits::clamped<u8> (0, Limits::lastStep, range.start);
    // The end is clamped from the new start upward: start 70, end 5 gives start 63, end 63.
    s.range.end = Limits::clamped<u8> (s.range.start, Limits::lastStep, range.end);
    s.quantization = Limits::clamped<NoteLength> (0, noteLengthCount - 1, (int) quantization);
    // NaN and infinities fail isfinite and become 0 instead of being clamped; a finite 150 becomes
    // 100.
    s.shuffle = std::isfinite (shuffle) ? juce::jlimit (0.0, (double) Limits::maxShuffle, shuffle) : 0.0;
    s.motion = Limits::clamped<Motion> (0, 2, (int) motion);
    s.octaveState = Limits::clamped<u8> (0, Limits::maxOctaveState, octaveState);

    s.dice.pitch = DiceSettings::inLane (dice.pitch, 0, Limits::maxPitch);
    s.dice.duration = DiceSettings::inLane (dice.duration, 0, Limits::maxPercent);
    s.dice.volume = DiceSettings::inLane (dice.volume, 0, Limits::maxPercent);
    // Density keeps its floor of minDensity: a lane from 0 to 4 becomes 1 to 4.
    s.dice.density = DiceSettings::inLane (dice.density, Limits::minDensity, Limits::maxDensity);
    s.dice.activeNotes = Limits::clamped<u8> (0, DiceSettings::maxCount, dice.activeNotes);
    s.dice.rootNotes = Limits::clamped<u8> (0, DiceSettings::maxCount, dice.rootNotes);
    s.dice.densitySteps = Limits::clamped<u8> (0, DiceSettings::maxCount, dice.densitySteps);

    // Clamped, not wrapped: a key of 12 becomes 11, not 0.
    s.key = Limits::clamped<u8> (0, 11, key);
    return s;
}
} // namespace zarvel
