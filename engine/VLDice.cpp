#include "VLDice.h"

VLDice::VLDice (VLStep* riffSteps, VLScale* riffScale)
    : VLNotifier<VLDiceListener> (&lock),
      random (juce::Time::currentTimeMillis()),
      steps (riffSteps),
      scale (riffScale)
{
}

VLDice::~VLDice()
{
    close();
}

template <typename T>
void VLDice::store (T& field, T value, Notification note)
{
    const juce::ScopedLock sl (lock);

    if (field == value)
        return;

    field = value;
    notify (note);
}

void VLDice::storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high, Notification note)
{
    const auto limited = juce::Range<int> (juce::jlimit (low, high, value.getStart()),
                                           juce::jlimit (low, high, value.getEnd()));
    store (field, limited, note);
}

void VLDice::setLockPitch (bool on)    { store (lockPitch, on, lockPitchNote); }
void VLDice::setLockDuration (bool on) { store (lockDuration, on, lockDurationNote); }
void VLDice::setLockVolume (bool on)   { store (lockVolume, on, lockVolumeNote); }
void VLDice::setLockDensity (bool on)  { store (lockDensity, on, lockDensityNote); }

void VLDice::setPitch (const juce::Range<int>& r)    { storeRange (pitch, r, 0, VLLimits::maxPitch, pitchNote); }
void VLDice::setDuration (const juce::Range<int>& r) { storeRange (duration, r, 0, VLLimits::maxPercent, durationNote); }
void VLDice::setVolume (const juce::Range<int>& r)   { storeRange (volume, r, 0, VLLimits::maxPercent, volumeNote); }
void VLDice::setDensity (const juce::Range<int>& r)  { storeRange (density, r, VLLimits::minDensity, VLLimits::maxDensity, densityNote); }

void VLDice::setActiveNotes (u8 count)
{
    count = (u8) juce::jmin ((int) count, maxCount);
    const juce::ScopedLock sl (lock);

    if (activeNotes == count)
        return;

    activeNotes = count;
    notify (activeNotesNote);

    // The root count never exceeds the note count.
    if (rootNotes > count)
        setRootNotes (count);
}

void VLDice::setRootNotes (u8 count)
{
    store (rootNotes, (u8) juce::jmin ((int) count, maxCount), rootNotesNote);
}

void VLDice::setRootNotesOn (bool on)
{
    store (rootNotesOn, on, rootNotesOnNote);
}

void VLDice::setDensitySteps (u8 count)
{
    store (densitySteps, (u8) juce::jmin ((int) count, maxCount), densityStepsNote);
}

void VLDice::deliver (int id, Delivery& d)
{
    switch ((Notification) id)
    {
        case lockPitchNote:     d.tell (lockPitch, &Listener::lockPitchChanged); break;
        case lockDurationNote:  d.tell (lockDuration, &Listener::lockDurationChanged); break;
        case lockVolumeNote:    d.tell (lockVolume, &Listener::lockVolumeChanged); break;
        case lockDensityNote:   d.tell (lockDensity, &Listener::lockDensityChanged); break;
        case pitchNote:         d.tell (pitch, &Listener::pitchChanged); break;
        case durationNote:      d.tell (duration, &Listener::durationChanged); break;
        case volumeNote:        d.tell (volume, &Listener::volumeChanged); break;
        case densityNote:       d.tell (density, &Listener::densityChanged); break;
        case activeNotesNote:   d.tell (activeNotes, &Listener::activeNotesChanged); break;
        case rootNotesNote:     d.tell (rootNotes, &Listener::rootNotesChanged); break;
        case rootNotesOnNote:   d.tell (rootNotesOn, &Listener::rootNotesOnChanged); break;
        case densityStepsNote:  d.tell (densitySteps, &Listener::densityStepsChanged); break;
    }
}
