#include "VLUndoManager.h"
#include "VLStandalonePlayhead.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    VLStandalonePlayhead* standalonePlayhead (juce::AudioProcessor& processor)
    {
        return dynamic_cast<VLStandalonePlayhead*> (processor.getPlayHead());
    }
}

VLUndoManager::VLUndoManager (juce::AudioProcessor& processorIn, const std::array<VLSequencer*, numRiffs>& sequencersIn)
    : processor (processorIn), sequencers (sequencersIn)
{
}

void VLUndoManager::take (const VLSequencer& riff, RiffSnapshot& s)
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

void VLUndoManager::restore (VLSequencer& riff, const RiffSnapshot& s)
{
    const juce::ScopedLock sl (riff.lock);

    // The key first: its change moves the notes, and the stored pitches must be the ones that stay.
    riff.setKey (s.key);

    // The count before the steps, so every step within it is written through the setter and posts.
    // Steps beyond the count are out of the riff's sight until it grows again, and setStep refuses
    // them, so they are written directly: an undo brings back all 64.
    riff.setStepsCount (s.stepsCount);

    for (int i = 0; i < VLLimits::maxSteps; ++i)
    {
        if (i < riff.stepsCount)
            riff.setStep ((u8) i, s.steps[i], true);
        else
            riff.steps[i] = s.steps[i].sanitised();
    }

    riff.setRange (s.range);
    riff.setQuantization (s.quantization, true);
    riff.setShuffle (s.shuffle, true);
    riff.setMotion (s.motion, true);
    riff.setTie (s.tie);
    riff.setSustain (s.sustain);
    riff.setInfinity (s.infinity, true);
    riff.setInfinityTimes (s.infinityTimes, true);
    riff.setActive (s.active);

    auto& d = riff.dice;
    d.setPitch (s.pitch);
    d.setDuration (s.duration);
    d.setVolume (s.volume);
    d.setDensity (s.density);
    d.setLockPitch (s.lockPitch);
    d.setLockDuration (s.lockDuration);
    d.setLockVolume (s.lockVolume);
    d.setLockDensity (s.lockDensity);
    d.setActiveNotes (s.activeNotes);
    d.setRootNotes (s.rootNotes);
    d.setRootNotesOn (s.rootNotesOn);
    d.setDensitySteps (s.densitySteps);

    // A user scale removed since the snapshot is refused here; the riff keeps its current scale.
    riff.scale.setType (s.scaleTypeId, true);
}

void VLUndoManager::startUndoableAction()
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

void VLUndoManager::endUndoableAction()
{
    if (! actionStarted)
        return;

    actionStarted = false;
    currentIndex = (u8) ((currentIndex + 1) % historySize);
}

void VLUndoManager::undo()
{
    endUndoableAction();

    const juce::ScopedLock sl (processor.getCallbackLock());
    const auto p = (u8) ((currentIndex + historySize - 1) % historySize);
    auto& entry = history[p];

    if (! entry.used)
        return;

    for (size_t r = 0; r < sequencers.size(); ++r)
        if (sequencers[r] != nullptr)
            restore (*sequencers[r], entry.riffs[r]);

    // An entry taken without the standalone play head holds tempo 0: nothing to bring back.
    if (auto* playhead = standalone ? standalonePlayhead (processor) : nullptr; playhead != nullptr && entry.tempo > 0.0)
        playhead->setBPM (entry.tempo, true);

    entry.used = false;
    currentIndex = p;
}

void VLUndoManager::clear()
{
    for (auto& entry : history)
        entry.used = false;

    currentIndex = 0;
    actionStarted = false;
}
