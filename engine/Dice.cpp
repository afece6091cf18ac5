/*
 * Holds one riff's randomiser settings behind a single critical section and reports their changes
 * to DiceListener objects through the Notifier base. Each public setter wraps the matching store
 * in PendingPosts::edit with the dice lock. The store clamps the value into its lane's limits and
 * records a notification through PendingPosts::change. Callers that edit more than the dice call
 * the single stores or the three group stores themselves while holding the lock. Recorded
 * notifications come back later through deliver, which reads the current field and calls the
 * listener method for that id.
 */
#include "Dice.h"

namespace zarvel
{
// Hands the Notifier base the address of this dice's own lock, the same one the setters edit
// under, so deliveries and stores share one critical section.
Dice::Dice()
    : Notifier<DiceListener> (&lock)
{
}

Dice::~Dice()
{
    // close() runs in the destructor body, while values and lock still exist; the members are
    // destroyed only after the body returns.
    close();
}

DiceSettings Dice::getSettings() const
{
    // Copies every field under the lock so they all come from one moment; the single getters in
    // the header read one field each without it.
    const juce::ScopedLock sl (lock);
    return values;
}

void Dice::storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                       Notification note, PendingPosts& posts)
{
    // Each end is clamped on its own: pitch {-5, 140} with limits 0..127 becomes {0, 127}, and
    // {200, 300} becomes {127, 127}.
    const auto limited = juce::Range<int> (juce::jlimit (low, high, value.getStart()),
                                           juce::jlimit (low, high, value.getEnd()));
    // The field is passed by reference, so change can write it and record note for this dice in
    // the same call.
    posts.change (field, limited, *this, note);
}

void Dice::storeLockPitch (bool on, PendingPosts& p) { p.change (values.lockPitch, on, *this, lockPitchNote); }
void Dice::storeLockDuration (bool on, PendingPosts& p) { p.change (values.lockDuration, on, *this, lockDurationNote); }
void Dice::storeLockVolume (bool on, PendingPosts& p) { p.change (values.lockVolume, on, *this, lockVolumeNote); }
void Dice::storeLockDensity (bool on, PendingPosts& p) { p.change (values.lockDensity, on, *this, lockDensityNote); }

void Dice::storePitch (const juce::Range<int>& r, PendingPosts& p) { storeRange (values.pitch, r, 0, Limits::maxPitch, pitchNote, p); }
void Dice::storeDuration (const juce::Range<int>& r, PendingPosts& p) { storeRange (values.duration, r, 0, Limits::maxPercent, durationNote, p); }
void Dice::storeVolume (const juce::Range<int>& r, PendingPosts& p) { storeRange (values.volume, r, 0, Limits::maxPercent, volumeNote, p); }
void Dice::storeDensity (const juce::Range<int>& r, PendingPosts& p) { storeRange (values.density, r, Limits::minDensity, Limits::maxDensity, densityNote, p); }

// A count above maxCount is cut to maxCount before it is stored. The root trim runs only when
// change returns true: with rootNotes at 10 and a new active count of 6, rootNotes is stored as 6
// through storeRootNotes, which records its own notification in the same posts.
void Dice::storeActiveNotes (u8 count, PendingPosts& p)
{
    // The root count never exceeds the note count.
    if (p.change (values.activeNotes, (u8) juce::jmin ((int) count, maxCount), *this, activeNotesNote)
        && values.rootNotes > values.activeNotes)
        storeRootNotes (values.activeNotes, p);
}

void Dice::storeRootNotes (u8 count, PendingPosts& p) { p.change (values.rootNotes, (u8) juce::jmin ((int) count, maxCount), *this, rootNotesNote); }
void Dice::storeRootNotesOn (bool on, PendingPosts& p) { p.change (values.rootNotesOn, on, *this, rootNotesOnNote); }
void Dice::storeDensitySteps (u8 count, PendingPosts& p) { p.change (values.densitySteps, (u8) juce::jmin ((int) count, maxCount), *this, densityStepsNote); }

void Dice::storeLocks (const DiceSettings& s, PendingPosts& p)
{
    storeLockPitch (s.lockPitch, p);
    storeLockDuration (s.lockDuration, p);
    storeLockVolume (s.lockVolume, p);
    storeLockDensity (s.lockDensity, p);
}

void Dice::storeRanges (const DiceSettings& s, PendingPosts& p)
{
    storePitch (s.pitch, p);
    storeDuration (s.duration, p);
    storeVolume (s.volume, p);
    storeDensity (s.density, p);
}

// activeNotes is stored before rootNotes, so storeActiveNotes compares against the root count held
// before this call.
void Dice::storeCounts (const DiceSettings& s, PendingPosts& p)
{
    storeActiveNotes (s.activeNotes, p);
    storeRootNotes (s.rootNotes, p);
    storeRootNotesOn (s.rootNotesOn, p);
    storeDensitySteps (s.densitySteps, p);
}

// Every setter below has this shape: edit takes the dice lock around one store, and the
// notifications that store records are sent once the lock is released.
void Dice::setLockPitch (bool on)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeLockPitch (on, p); });
}

void Dice::setLockDuration (bool on)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeLockDuration (on, p); });
}

void Dice::setLockVolume (bool on)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeLockVolume (on, p); });
}

void Dice::setLockDensity (bool on)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeLockDensity (on, p); });
}

void Dice::setPitch (const juce::Range<int>& r)
{
    PendingPosts::edit (lock, [&] (auto& p) { storePitch (r, p); });
}

void Dice::setDuration (const juce::Range<int>& r)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeDuration (r, p); });
}

void Dice::setVolume (const juce::Range<int>& r)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeVolume (r, p); });
}

void Dice::setDensity (const juce::Range<int>& r)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeDensity (r, p); });
}

void Dice::setActiveNotes (u8 count)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeActiveNotes (count, p); });
}

void Dice::setRootNotes (u8 count)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeRootNotes (count, p); });
}

void Dice::setRootNotesOn (bool on)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeRootNotesOn (on, p); });
}

void Dice::setDensitySteps (u8 count)
{
    PendingPosts::edit (lock, [&] (auto& p) { storeDensitySteps (count, p); });
}

// id is one of the Notification values a store recorded; any other id matches no case and nothing
// is told. Because the field is read here rather than at the store, a listener sees what the field
// holds at delivery, even if a later store changed it again.
void Dice::deliver (int id, Delivery& d)
{
    // The value is read at delivery, under the dice lock.
    switch ((Notification) id)
    {
        case lockPitchNote: d.tell (values.lockPitch, &Listener::lockPitchChanged); break;
        case lockDurationNote: d.tell (values.lockDuration, &Listener::lockDurationChanged); break;
        case lockVolumeNote: d.tell (values.lockVolume, &Listener::lockVolumeChanged); break;
        case lockDensityNote: d.tell (values.lockDensity, &Listener::lockDensityChanged); break;
        case pitchNote: d.tell (values.pitch, &Listener::pitchChanged); break;
        case durationNote: d.tell (values.duration, &Listener::durationChanged); break;
        case volumeNote: d.tell (values.volume, &Listener::volumeChanged); break;
        case densityNote: d.tell (values.density, &Listener::densityChanged); break;
        case activeNotesNote: d.tell (values.activeNotes, &Listener::activeNotesChanged); break;
        case rootNotesNote: d.tell (values.rootNotes, &Listener::rootNotesChanged); break;
        case rootNotesOnNote: d.tell (values.rootNotesOn, &Listener::rootNotesOnChanged); break;
        case densityStepsNote: d.tell (values.densitySteps, &Listener::densityStepsChanged); break;
    }
}
} // namespace zarvel
