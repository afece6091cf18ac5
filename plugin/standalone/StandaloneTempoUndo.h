#pragma once

#include "StandalonePlayhead.h"
#include "UndoManager.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvel
{
/**
    The Standalone's tempo, kept with every undo snapshot and brought back by an undo: installed in
    the undo history by the host-less program. It follows the processor's play head, so a snapshot
    taken while the Standalone play head is not installed keeps no tempo (0) and its undo leaves
    the tempo alone.
*/
class StandaloneTempoUndo : public UndoManager::ExtraState
{
public:
    explicit StandaloneTempoUndo (juce::AudioProcessor& processor);

    double take() override;
    void restore (double tempo) override;
    void restored() override;

private:
    StandalonePlayhead* playhead() const;

    juce::AudioProcessor& processor;
    StandalonePlayhead* changed = nullptr; // the play head the last restore set, told after
};
} // namespace zarvel
