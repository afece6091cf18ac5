/*
 * Rolls new values for a riff's first steps from the dice settings, one lane at a time: notes and
 * pitches, then duration, volume and density. A dice lock skips a whole lane, and a step's own
 * lock flag keeps that step's value in its lane. The pitch lane clears unlocked steps and scatters
 * the wanted number of active notes over free steps. It gives some of those notes root pitches and
 * fits every other unlocked step to the scale within the pitch range, steering away from the root
 * class where it can. The density lane raises a shuffled set of steps above the range's start.
 */
#include "RiffRandomiser.h"
#include <random>

namespace zarvel
{
namespace
{
    // Caps the random index draws of the placement loop, so it ends even when fewer free steps
    // remain than notes to place, for example when every step is pitch-locked.
    constexpr int maxPlacementDraws = 401;

    // The root redraw must end. Ranges whose in-scale pitches are all roots skip it; for any other
    // range a non-root is likely within a few draws, and after this many the last fitted pitch stays.
    constexpr int maxRootRedraws = 100;

    // The most pitches of one class in 0..127.
    constexpr int maxRoots = 11;

    // Also holds for negative pitches: -1 gives 11, where -1 % 12 alone would give -1.
    int pitchClass (int pitch) noexcept { return ((pitch % 12) + 12) % 12; }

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

    // Scans the range pitch by pitch; scale.contains takes the distance from the key, so key 2 and
    // pitch 66 asks for class 4.
    bool hasInScaleNonRoot (const Scale& scale, int key, int low, int high) noexcept
    {
        for (int p = low; p <= high; ++p)
            if (pitchClass (p) != key && scale.contains (pitchClass (p - key)))
                return true;

        return false;
    }

    void drawNotesAndPitches (juce::Random& random, std::array<Step, Limits::maxSteps>& work, const DiceSettings& dice,
                              Step* steps, const Scale& scale, int n)
    {
        const auto pitchRange = DiceSettings::inLane (dice.pitch, 0, Limits::maxPitch);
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

        // Worked: 16 notes wanted, with 3 locked active steps of which one is a root, and 4 roots
        // wanted, gives 13 notes to place, 3 of them roots; a zero or negative count places
        // nothing.
        int toPlace = (int) dice.activeNotes - keptActive;
        int rootsToPlace = 0;

        if (dice.rootNotesOn)
        {
            rootsToPlace = (int) dice.rootNotes - keptActiveRoots;
        }
        else
        {
            // Without a root count from the dice, a separate generator draws the number of roots
            // from 0 to toPlace / 2 - 1, or 0 when that bound is not positive.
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
                // Root notes get a root-class pitch at once; the other placed notes keep pitch -1
                // and get theirs in the loop below.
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

            // Every unlocked step still at -1, whether a placed note or a silent one, gets a drawn
            // pitch passed through scale.fitPitch with the range's bounds.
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

    void drawDensities (juce::Random& random, const DiceSettings& dice, Step* steps, int n)
    {
        const int count = dice.densitySteps;

        // A count of 1 leaves every density untouched; a count of 0 raises no step, so each
        // unlocked step drops to the range's start.
        if (count == 1)
            return;

        const auto r = DiceSettings::inLane (dice.density, Limits::minDensity, Limits::maxDensity);
        std::array<bool, Limits::maxSteps> raised {};

        if (count >= 2)
        {
            for (int i = 0; i < juce::jmin (count, n); ++i)
                raised[(size_t) i] = true;

            auto seed = (u32) random.nextInt() % 2147483647u;
            std::minstd_rand shuffler (seed == 0 ? 1u : seed);

            // A Fisher–Yates shuffle spreads the min(count, n) raised flags evenly over the first
            // n steps.
            for (int i = n - 1; i > 0; --i)
            {
                std::uniform_int_distribution<int> pick (0, i);
                std::swap (raised[(size_t) i], raised[(size_t) pick (shuffler)]);
            }
        }

        for (int i = 0; i < n; ++i)
        {
            auto& s = steps[i];

            // Worked: with a density range of 1..4, a raised step draws 2, 3 or 4, and every other
            // unlocked step gets 1.
            if (s.lockDensity != 0)
                continue;

            // With start == end there is nothing above the start inside the range: the start it is.
            s.density = (u8) (raised[(size_t) i] && r.getEnd() > r.getStart()
                                  ? r.getStart() + 1 + random.nextInt (r.getEnd() - r.getStart())
                                  : r.getStart());
        }
    }
} // namespace

RiffRandomiser::RiffRandomiser()
    : random (juce::Time::currentTimeMillis())
{
}

void RiffRandomiser::randomise (Step* steps, int stepsCount, const DiceSettings& dice, const Scale& scale)
{
    random.setSeedRandomly();
    // A zero or negative stepsCount still rolls the first step.
    const int n = juce::jlimit (1, Limits::maxSteps, stepsCount);

    if (! dice.lockPitch)
        drawNotesAndPitches (random, work, dice, steps, scale, n);

    if (! dice.lockDuration)
        drawLane (
            random, steps, n, DiceSettings::inLane (dice.duration, 0, Limits::maxPercent),
            [] (const Step& s) { return s.lockDuration != 0; },
            [] (Step& s) -> u8& { return s.duration; });

    if (! dice.lockVolume)
        drawLane (
            random, steps, n, DiceSettings::inLane (dice.volume, 0, Limits::maxPercent),
            [] (const Step& s) { return s.lockVolume != 0; },
            [] (Step& s) -> u8& { return s.volume; });

    if (! dice.lockDensity)
        drawDensities (random, dice, steps, n);
}
} // namespace zarvel
