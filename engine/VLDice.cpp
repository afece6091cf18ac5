/*
 * Keeps the randomiser settings of one riff and tells listeners when they change. Every change
 * goes through a store method that clamps the value and compares it with the field. Only when the
 * value differs does it write the field and record a notification in a VLPendingPosts log. The
 * public setters wrap one store in edit, which holds the dice lock while storing and sends the log
 * once the lock is released. Callers that change the riff and the dice together call the store
 * methods themselves under the dice lock and send later. At delivery, deliver reads the field and
 * calls the matching listener method.
 */
#include "VLDice.h"

// The notifier is handed the dice lock so that deliveries read fields under it; the random
// generator is seeded from the clock at construction.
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
void VLDice::store (T& field, T value, Notification note, VLPendingPosts& posts)
{
    // An unchanged value records nothing, so setting the same value twice notifies listeners once.
    if (field == value)
        return;

    field = value;
    posts.add (*this, note);
}

void VLDice::storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                         Notification note, VLPendingPosts& posts)
{
    // Each end is clamped on its own: pitch (-5, 200) becomes (0, maxPitch), and (200, 300)
    // becomes (maxPitch, maxPitch), an empty range at the top.
    const auto limited = juce::Range<int> (juce::jlimit (low, high, value.getStart()),
                                           juce::jlimit (low, high, value.getEnd()));
    store (field, limited, note, posts);
}

template <typename Store>
void VLDice::edit (Store storeChanges)
{
    // The log is a fixed array on the stack, so filling it under the lock never allocates; posting
    // allocates, so it waits for send, after the scope below has released the dice lock.
    VLPendingPosts posts;

    {
        const juce::ScopedLock sl (lock);
        storeChanges (posts);
    }

    posts.send();
}

void VLDice::storeLockPitch (bool on, VLPendingPosts& p)    { store (lockPitch, on, lockPitchNote, p); }
void VLDice::storeLockDuration (bool on, VLPendingPosts& p) { store (lockDuration, on, lockDurationNote, p); }
void VLDice::storeLockVolume (bool on, VLPendingPosts& p)   { store (lockVolume, on, lockVolumeNote, p); }
void VLDice::storeLockDensity (bool on, VLPendingPosts& p)  { store (lockDensity, on, lockDensityNote, p); }

void VLDice::storePitch (const juce::Range<int>& r, VLPendingPosts& p)    { storeRange (pitch, r, 0, VLLimits::maxPitch, pitchNote, p); }
void VLDice::storeDuration (const juce::Range<int>& r, VLPendingPosts& p) { storeRange (duration, r, 0, VLLimits::maxPercent, durationNote, p); }
void VLDice::storeVolume (const juce::Range<int>& r, VLPendingPosts& p)   { storeRange (volume, r, 0, VLLimits::maxPercent, volumeNote, p); }
void VLDice::storeDensity (const juce::Range<int>& r, VLPendingPosts& p)  { storeRange (density, r, VLLimits::minDensity, VLLimits::maxDensity, densityNote, p); }

void VLDice::storeActiveNotes (u8 count, VLPendingPosts& p)
{
    // Counts above maxCount are cut to it: 100 becomes 64.
    count = (u8) juce::jmin ((int) count, maxCount);

    if (activeNotes == count)
        return;

    activeNotes = count;
    // Recorded before any root change: lowering the note count from 16 to 2 with 4 roots records
    // the note count, then roots 2.
    p.add (*this, activeNotesNote);

    // The root count never exceeds the note count.
    if (rootNotes > count)
        storeRootNotes (count, p);
}

// Clamps only to maxCount, not to the note count; the roots are pulled down only when the note
// count itself is lowered.
void VLDice::storeRootNotes (u8 count, VLPendingPosts& p)    { store (rootNotes, (u8) juce::jmin ((int) count, maxCount), rootNotesNote, p); }
void VLDice::storeRootNotesOn (bool on, VLPendingPosts& p)   { store (rootNotesOn, on, rootNotesOnNote, p); }
void VLDice::storeDensitySteps (u8 count, VLPendingPosts& p) { store (densitySteps, (u8) juce::jmin ((int) count, maxCount), densityStepsNote, p); }

// Each setter is a one-field edit with its own lock and its own send, so restoring all twelve
// fields sends twelve logs.
void VLDice::setLockPitch (bool on)    { edit ([&] (auto& p) { storeLockPitch (on, p); }); }
void VLDice::setLockDuration (bool on) { edit ([&] (auto& p) { storeLockDuration (on, p); }); }
void VLDice::setLockVolume (bool on)   { edit ([&] (auto& p) { storeLockVolume (on, p); }); }
void VLDice::setLockDensity (bool on)  { edit ([&] (auto& p) { storeLockDensity (on, p); }); }
void VLDice::setPitch (const juce::Range<int>& r)    { edit ([&] (auto& p) { storePitch (r, p); }); }
void VLDice::setDuration (const juce::Range<int>& r) { edit ([&] (auto& p) { storeDuration (r, p); }); }
void VLDice::setVolume (const juce::Range<int>& r)   { edit ([&] (auto& p) { storeVolume (r, p); }); }
void VLDice::setDensity (const juce::Range<int>& r)  { edit ([&] (auto& p) { storeDensity (r, p); }); }
void VLDice::setActiveNotes (u8 count)   { edit ([&] (auto& p) { storeActiveNotes (count, p); }); }
void VLDice::setRootNotes (u8 count)     { edit ([&] (auto& p) { storeRootNotes (count, p); }); }
void VLDice::setRootNotesOn (bool on)    { edit ([&] (auto& p) { storeRootNotesOn (on, p); }); }
void VLDice::setDensitySteps (u8 count)  { edit ([&] (auto& p) { storeDensitySteps (count, p); }); }

// Two changes of one field posted before delivery both tell listeners the later value, since the
// field is what gets reported.
void VLDice::deliver (int id, Delivery& d)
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
