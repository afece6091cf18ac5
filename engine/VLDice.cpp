#include "VLDice.h"

VLDice::VLDice (VLStep* riffSteps, VLScale* riffScale)
    : VLNotifier<VLDiceListener> (&lock),
      random (juce::Time::currentTimeMillis()),
      steps (riffSteps),
      scale (riffScale)
{
}

template <typename T, typename Call>
void VLDice::store (T& field, T value, Call call)
{
    const juce::ScopedLock sl (lock);

    if (field == value)
        return;

    field = value;
    postRead ([&field] { return field; }, call);
}

void VLDice::storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                         void (Listener::*method) (const juce::Range<int>&))
{
    const auto limited = juce::Range<int> (juce::jlimit (low, high, value.getStart()),
                                           juce::jlimit (low, high, value.getEnd()));
    store (field, limited, [method] (Listener& l, const juce::Range<int>& r) { (l.*method) (r); });
}

void VLDice::setLockPitch (bool on)    { store (lockPitch, on, [] (Listener& l, bool v) { l.lockPitchChanged (v); }); }
void VLDice::setLockDuration (bool on) { store (lockDuration, on, [] (Listener& l, bool v) { l.lockDurationChanged (v); }); }
void VLDice::setLockVolume (bool on)   { store (lockVolume, on, [] (Listener& l, bool v) { l.lockVolumeChanged (v); }); }
void VLDice::setLockDensity (bool on)  { store (lockDensity, on, [] (Listener& l, bool v) { l.lockDensityChanged (v); }); }

void VLDice::setPitch (const juce::Range<int>& r)    { storeRange (pitch, r, 0, VLLimits::maxPitch, &Listener::pitchChanged); }
void VLDice::setDuration (const juce::Range<int>& r) { storeRange (duration, r, 0, VLLimits::maxPercent, &Listener::durationChanged); }
void VLDice::setVolume (const juce::Range<int>& r)   { storeRange (volume, r, 0, VLLimits::maxPercent, &Listener::volumeChanged); }
void VLDice::setDensity (const juce::Range<int>& r)  { storeRange (density, r, VLLimits::minDensity, VLLimits::maxDensity, &Listener::densityChanged); }

void VLDice::setActiveNotes (u8 count)
{
    count = (u8) juce::jmin ((int) count, maxCount);
    const juce::ScopedLock sl (lock);

    if (activeNotes == count)
        return;

    activeNotes = count;
    postRead ([this] { return activeNotes; }, [] (Listener& l, u8 v) { l.activeNotesChanged (v); });

    // The root count never exceeds the note count.
    if (rootNotes > count)
        setRootNotes (count);
}

void VLDice::setRootNotes (u8 count)
{
    store (rootNotes, (u8) juce::jmin ((int) count, maxCount), [] (Listener& l, u8 v) { l.rootNotesChanged (v); });
}

void VLDice::setRootNotesOn (bool on)
{
    store (rootNotesOn, on, [] (Listener& l, bool v) { l.rootNotesOnChanged (v); });
}

void VLDice::setDensitySteps (u8 count)
{
    store (densitySteps, (u8) juce::jmin ((int) count, maxCount), [] (Listener& l, u8 v) { l.densityStepsChanged (v); });
}
