#include "VLDice.h"

VLDice::VLDice (VLStep* riffSteps, VLScale* riffScale)
    : VLNotifier<VLDiceListener> (&lock),
      random (juce::Time::currentTimeMillis()),
      steps (riffSteps),
      scale (riffScale)
{
}

template <typename T>
void VLDice::store (T& field, T value, VLPendingPosts::Kind kind, VLPendingPosts& posts)
{
    if (field == value)
        return;

    field = value;
    posts.add (kind);
}

void VLDice::storeRange (juce::Range<int>& field, juce::Range<int> value, int low, int high,
                         VLPendingPosts::Kind kind, VLPendingPosts& posts)
{
    const auto limited = juce::Range<int> (juce::jlimit (low, high, value.getStart()),
                                           juce::jlimit (low, high, value.getEnd()));
    store (field, limited, kind, posts);
}

template <typename Store>
void VLDice::edit (Store storeChanges)
{
    VLPendingPosts posts;

    {
        const juce::ScopedLock sl (lock);
        storeChanges (posts);
    }

    for (auto item : posts)
        postPending (item.kind);
}

void VLDice::storeLockPitch (bool on, VLPendingPosts& p)    { store (lockPitch, on, VLPendingPosts::diceLockPitch, p); }
void VLDice::storeLockDuration (bool on, VLPendingPosts& p) { store (lockDuration, on, VLPendingPosts::diceLockDuration, p); }
void VLDice::storeLockVolume (bool on, VLPendingPosts& p)   { store (lockVolume, on, VLPendingPosts::diceLockVolume, p); }
void VLDice::storeLockDensity (bool on, VLPendingPosts& p)  { store (lockDensity, on, VLPendingPosts::diceLockDensity, p); }

void VLDice::storePitch (const juce::Range<int>& r, VLPendingPosts& p)    { storeRange (pitch, r, 0, VLLimits::maxPitch, VLPendingPosts::dicePitch, p); }
void VLDice::storeDuration (const juce::Range<int>& r, VLPendingPosts& p) { storeRange (duration, r, 0, VLLimits::maxPercent, VLPendingPosts::diceDuration, p); }
void VLDice::storeVolume (const juce::Range<int>& r, VLPendingPosts& p)   { storeRange (volume, r, 0, VLLimits::maxPercent, VLPendingPosts::diceVolume, p); }
void VLDice::storeDensity (const juce::Range<int>& r, VLPendingPosts& p)  { storeRange (density, r, VLLimits::minDensity, VLLimits::maxDensity, VLPendingPosts::diceDensity, p); }

void VLDice::storeActiveNotes (u8 count, VLPendingPosts& p)
{
    count = (u8) juce::jmin ((int) count, maxCount);

    if (activeNotes == count)
        return;

    activeNotes = count;
    p.add (VLPendingPosts::diceActiveNotes);

    // The root count never exceeds the note count.
    if (rootNotes > count)
        storeRootNotes (count, p);
}

void VLDice::storeRootNotes (u8 count, VLPendingPosts& p)    { store (rootNotes, (u8) juce::jmin ((int) count, maxCount), VLPendingPosts::diceRootNotes, p); }
void VLDice::storeRootNotesOn (bool on, VLPendingPosts& p)   { store (rootNotesOn, on, VLPendingPosts::diceRootNotesOn, p); }
void VLDice::storeDensitySteps (u8 count, VLPendingPosts& p) { store (densitySteps, (u8) juce::jmin ((int) count, maxCount), VLPendingPosts::diceDensitySteps, p); }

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

template <typename T, typename Call>
void VLDice::postField (const T& field, Call call) const
{
    // The value is read at delivery, under the dice lock.
    postRead ([&field] { return field; }, call);
}

bool VLDice::postPending (VLPendingPosts::Kind kind) const
{
    using R = const juce::Range<int>&;

    // On the number: the kinds of the riff and its scale are not the dice's.
    switch ((int) kind)
    {
        case VLPendingPosts::diceLockPitch:    postField (lockPitch, [] (Listener& l, bool v) { l.lockPitchChanged (v); }); return true;
        case VLPendingPosts::diceLockDuration: postField (lockDuration, [] (Listener& l, bool v) { l.lockDurationChanged (v); }); return true;
        case VLPendingPosts::diceLockVolume:   postField (lockVolume, [] (Listener& l, bool v) { l.lockVolumeChanged (v); }); return true;
        case VLPendingPosts::diceLockDensity:  postField (lockDensity, [] (Listener& l, bool v) { l.lockDensityChanged (v); }); return true;
        case VLPendingPosts::dicePitch:        postField (pitch, [] (Listener& l, R r) { l.pitchChanged (r); }); return true;
        case VLPendingPosts::diceDuration:     postField (duration, [] (Listener& l, R r) { l.durationChanged (r); }); return true;
        case VLPendingPosts::diceVolume:       postField (volume, [] (Listener& l, R r) { l.volumeChanged (r); }); return true;
        case VLPendingPosts::diceDensity:      postField (density, [] (Listener& l, R r) { l.densityChanged (r); }); return true;
        case VLPendingPosts::diceActiveNotes:  postField (activeNotes, [] (Listener& l, u8 v) { l.activeNotesChanged (v); }); return true;
        case VLPendingPosts::diceRootNotes:    postField (rootNotes, [] (Listener& l, u8 v) { l.rootNotesChanged (v); }); return true;
        case VLPendingPosts::diceRootNotesOn:  postField (rootNotesOn, [] (Listener& l, bool v) { l.rootNotesOnChanged (v); }); return true;
        case VLPendingPosts::diceDensitySteps: postField (densitySteps, [] (Listener& l, u8 v) { l.densityStepsChanged (v); }); return true;
        default: return false;
    }
}
