#pragma once

#include "RiffSettings.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace zarvel
{
/** A riff as the notes of a standard MIDI file. */
namespace RiffMidiExport
{
    /** Adds one forward pass over the play range to the sequence, in ticks at 960 per quarter note
        and on channel 1, after any events it already holds. Motion, octave state and keyboard mode
        play no part. */
    void addPass (const RiffOwnSettings& riff, juce::MidiMessageSequence& sequence);
} // namespace RiffMidiExport
} // namespace zarvel
