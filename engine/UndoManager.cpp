#include "UndoManager.h"
#include "StandalonePlayhead.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvel
{
namespace
{
    StandalonePlayhead* standalonePlayhead (juce::AudioProcessor& processor)
    {
        return dynamic_cast<StandalonePlayhead*> (processor.getPlayHead());
    }
}

UndoManager::UndoManager (juce::AudioProcessor& processorIn, const std::array<Riff*, numRiffs>& sequencersIn)
    : processor (processorIn), sequencers (sequencersIn)
{
}

void UndoManager::take (const Riff& riff, RiffSnapshot& s)
{
    // Under the riff's locks, so an edit from the audio thread lands wholly in or out of it.
    const juce::ScopedLock sl (riff.lock);
    const juce::ScopedLock dl (riff.dice.lock);

    std::copy (std::begin (riff.steps), std::end (riff.steps), s.steps);
    s.range = riff.range;
    s.quantization = riff.quantization;
    s.stepsCount = riff.stepsCount;
    s.shuffle = riff.shuffle;
    s.motion = riff.motion;
    s.tie = riff.tie;
    s.sustain = riff.sustain;
    s.infinity = riff.infinity;
    s.infinityTimes = riff.infinityTimes;

    const auto& d = riff.dice;
    s.pitch = d.pitch;
    s.duration = d.duration;
    s.volume = d.volume;
    s.density = d.density;
    s.lockPitch = d.lockPitch;
    s.lockDuration = d.lockDuration;
    s.lockVolume = d.lockVolume;
    s.lockDensity = d.lockDensity;
    s.activeNotes = d.activeNotes;
    s.rootNotes = d.rootNotes;
    s.rootNotesOn = d.rootNotesOn;
    s.densitySteps = d.densitySteps;

    s.scaleTypeId = riff.scale.getTypeId();
    s.key = riff.scale.getKey();

    s.active = riff.active;
}

void UndoManager::restore (Riff& riff, const RiffSnapshot& s, PendingPosts& posts)
{
    const juce::ScopedLock sl (riff.lock);
    const juce::ScopedLock dl (riff.dice.lock);

    // The key first: its change moves the notes, and the stored pitches must be the ones that stay.
    riff.storeKey (s.key, posts);

    // The count before the steps, so every step within it is written as its setter would and
    // posts. Steps beyond the count are out of the riff's sight until it grows again, and the
    // setter refuses them, so they are written directly (undo brought them into range): an undo
    // brings back all 64.
    riff.storeStepsCount (s.stepsCount, posts);

    for (int i = 0; i < Limits::maxSteps; ++i)
    {
        if (i < riff.stepsCount)
            riff.storeStep ((u8) i, s.steps[i], posts);
        else
            riff.steps[i] = s.steps[i];
    }

    riff.storeRange (s.range, posts);
    riff.storeQuantization (s.quantization, true, posts);
    riff.storeShuffle (s.shuffle, true, posts);
    riff.storeMotion (s.motion, posts);
    riff.storeTie (s.tie, posts);
    riff.storeSustain (s.sustain, posts);
    riff.storeInfinity (s.infinity, true, posts);
    riff.storeInfinityTimes (s.infinityTimes, posts);
    riff.storeActive (s.active, posts);

    auto& d = riff.dice;
    d.storePitch (s.pitch, posts);
    d.storeDuration (s.duration, posts);
    d.storeVolume (s.volume, posts);
    d.storeDensity (s.density, posts);
    d.storeLockPitch (s.lockPitch, posts);
    d.storeLockDuration (s.lockDuration, posts);
    d.storeLockVolume (s.lockVolume, posts);
    d.storeLockDensity (s.lockDensity, posts);
    d.storeActiveNotes (s.activeNotes, posts);
    d.storeRootNotes (s.rootNotes, posts);
    d.storeRootNotesOn (s.rootNotesOn, posts);
    d.storeDensitySteps (s.densitySteps, posts);

    // A user scale removed since the snapshot is refused here; the riff keeps its current scale.
    riff.scale.storeType (s.scaleTypeId, posts);
}

void UndoManager::startUndoableAction()
{
    if (actionStarted)
        return;

    actionStarted = true;
    auto& entry = history[currentIndex];

    for (size_t r = 0; r < sequencers.size(); ++r)
        if (sequencers[r] != nullptr)
            take (*sequencers[r], entry.riffs[r]);

    // Only the message thread writes the tempo, so it is read here without the callback lock.
    auto* playhead = standalone ? standalonePlayhead (processor) : nullptr;
    entry.tempo = playhead != nullptr ? playhead->bpm.load() : 0.0;
    entry.used = true;
}

void UndoManager::endUndoableAction()
{
    if (! actionStarted)
        return;

    actionStarted = false;
    currentIndex = (u8) ((currentIndex + 1) % historySize);
}

void UndoManager::undo()
{
    endUndoableAction();

    const auto p = (u8) ((currentIndex + historySize - 1) % historySize);
    auto& entry = history[p];

    if (! entry.used)
        return;

    // The entry is spent after this: its steps are brought into range here, before the lock.
    for (auto& riff : entry.riffs)
        for (auto& step : riff.steps)
            step = step.sanitised();

    // An entry taken without the standalone play head holds tempo 0: nothing to bring back.
    auto* playhead = standalone && entry.tempo > 0.0 ? standalonePlayhead (processor) : nullptr;
    std::array<PendingPosts, numRiffs> posts;

    // All four riffs and the tempo in one hold of the callback lock, so no block plays half an
    // undo; nothing in it allocates or posts.
    {
        const juce::ScopedLock sl (processor.getCallbackLock());

        for (size_t r = 0; r < sequencers.size(); ++r)
            if (sequencers[r] != nullptr)
                restore (*sequencers[r], entry.riffs[r], posts[r]);

        if (playhead != nullptr)
            playhead->setBPM (entry.tempo, false);
    }

    for (auto& riffPosts : posts)
        riffPosts.send();

    if (playhead != nullptr)
        playhead->postBPMChanged();

    entry.used = false;
    currentIndex = p;
}

void UndoManager::clear()
{
    for (auto& entry : history)
        entry.used = false;

    currentIndex = 0;
    actionStarted = false;
}
} // namespace zarvel
