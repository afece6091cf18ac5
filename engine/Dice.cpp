#include "Dice.h"

namespace zarvel
{
Dice::Dice (Step* riffSteps, Scale* riffScale)
    : Notifier<DiceListener> (&lock),
      random (juce::Time::currentTimeMillis()),
      steps (riffSteps),
      scale (riffScale)
{
}

Dice::~Dice()
{
    close();
}

template <typename T>
void Dice::store (T& field, T value, Notification note, PendingPosts& posts)
{
    if (field == value)
        return;

    field = value;
    posts.add (*this, note);
}

void Dice::storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                         Notification note, PendingPosts& posts)
{
    const auto limited = juce::Range<int> (juce::jlimit (low, high, value.getStart()),
                                           juce::jlimit (low, high, value.getEnd()));
    store (field, limited, note, posts);
}

template <typename Store>
void Dice::edit (Store storeChanges)
{
    PendingPosts posts;

    {
        const juce::ScopedLock sl (lock);
        storeChanges (posts);
    }

    posts.send();
}

void Dice::storeLockPitch (bool on, PendingPosts& p)    { store (lockPitch, on, lockPitchNote, p); }
void Dice::storeLockDuration (bool on, PendingPosts& p) { store (lockDuration, on, lockDurationNote, p); }
void Dice::storeLockVolume (bool on, PendingPosts& p)   { store (lockVolume, on, lockVolumeNote, p); }
void Dice::storeLockDensity (bool on, PendingPosts& p)  { store (lockDensity, on, lockDensityNote, p); }

void Dice::storePitch (const juce::Range<int>& r, PendingPosts& p)    { storeRange (pitch, r, 0, Limits::maxPitch, pitchNote, p); }
void Dice::storeDuration (const juce::Range<int>& r, PendingPosts& p) { storeRange (duration, r, 0, Limits::maxPercent, durationNote, p); }
void Dice::storeVolume (const juce::Range<int>& r, PendingPosts& p)   { storeRange (volume, r, 0, Limits::maxPercent, volumeNote, p); }
void Dice::storeDensity (const juce::Range<int>& r, PendingPosts& p)  { storeRange (density, r, Limits::minDensity, Limits::maxDensity, densityNote, p); }

void Dice::storeActiveNotes (u8 count, PendingPosts& p)
{
    count = (u8) juce::jmin ((int) count, maxCount);

    if (activeNotes == count)
        return;

    activeNotes = count;
    p.add (*this, activeNotesNote);

    // The root count never exceeds the note count.
    if (rootNotes > count)
        storeRootNotes (count, p);
}

void Dice::storeRootNotes (u8 count, PendingPosts& p)    { store (rootNotes, (u8) juce::jmin ((int) count, maxCount), rootNotesNote, p); }
void Dice::storeRootNotesOn (bool on, PendingPosts& p)   { store (rootNotesOn, on, rootNotesOnNote, p); }
void Dice::storeDensitySteps (u8 count, PendingPosts& p) { store (densitySteps, (u8) juce::jmin ((int) count, maxCount), densityStepsNote, p); }

void Dice::setLockPitch (bool on)    { edit ([&] (auto& p) { storeLockPitch (on, p); }); }
void Dice::setLockDuration (bool on) { edit ([&] (auto& p) { storeLockDuration (on, p); }); }
void Dice::setLockVolume (bool on)   { edit ([&] (auto& p) { storeLockVolume (on, p); }); }
void Dice::setLockDensity (bool on)  { edit ([&] (auto& p) { storeLockDensity (on, p); }); }
void Dice::setPitch (const juce::Range<int>& r)    { edit ([&] (auto& p) { storePitch (r, p); }); }
void Dice::setDuration (const juce::Range<int>& r) { edit ([&] (auto& p) { storeDuration (r, p); }); }
void Dice::setVolume (const juce::Range<int>& r)   { edit ([&] (auto& p) { storeVolume (r, p); }); }
void Dice::setDensity (const juce::Range<int>& r)  { edit ([&] (auto& p) { storeDensity (r, p); }); }
void Dice::setActiveNotes (u8 count)   { edit ([&] (auto& p) { storeActiveNotes (count, p); }); }
void Dice::setRootNotes (u8 count)     { edit ([&] (auto& p) { storeRootNotes (count, p); }); }
void Dice::setRootNotesOn (bool on)    { edit ([&] (auto& p) { storeRootNotesOn (on, p); }); }
void Dice::setDensitySteps (u8 count)  { edit ([&] (auto& p) { storeDensitySteps (count, p); }); }

void Dice::deliver (int id, Delivery& d)
{
    // The value is read at delivery, under the dice lock.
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
} // namespace zarvel
