#include "StandaloneTempoUndo.h"

namespace zarvel
{
StandaloneTempoUndo::StandaloneTempoUndo (juce::AudioProcessor& processorIn)
    : processor (processorIn)
{
}

StandalonePlayhead* StandaloneTempoUndo::playhead() const
{
    return dynamic_cast<StandalonePlayhead*> (processor.getPlayHead());
}

double StandaloneTempoUndo::take()
{
    // Only the message thread writes the tempo, so it is read here without the callback lock.
    auto* head = playhead();
    return head != nullptr ? head->bpm.load() : 0.0;
}

void StandaloneTempoUndo::restore (double tempo)
{
    changed = tempo > 0.0 ? playhead() : nullptr;

    if (changed != nullptr)
        changed->setBPM (tempo, false);
}

void StandaloneTempoUndo::restored()
{
    if (changed != nullptr)
        changed->postBPMChanged();

    changed = nullptr;
}
} // namespace zarvel
