#pragma once

#include "MidiCommand.h"

namespace zarvel
{
class Manager;

/**
    Applies controller values to the learnable commands: the audio callback hands over each value
    whose controller the mapping holds and that learning did not take.

    What each command does is one row of a table kept beside Global::midiCommands, row for row; the
    command's kind there decides which values reach it. Most commands act on each edit target (the
    selected riff, or all four in all mode), in riff order and under each riff's lock; the others
    act once, on the manager or on one riff by its number.

    Audio thread, inside the processor's callback lock. The commands call the same setters as the
    editor and open no undo action.
*/
class CommandDispatcher
{
public:
    explicit CommandDispatcher (Manager& manager) noexcept;

    /** Applies one controller value (0 to 127; more counts as 127) to one command. An id without
        a command does nothing. */
    void controllerValueChanged (u8 commandId, u8 value);

private:
    Manager& manager;
};
} // namespace zarvel
