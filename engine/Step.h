#pragma once

#include "Types.h"

namespace zarvel
{
/** One step of a riff, copied whole by value. */
struct Step
{
    u8 initialized = 0; // the step holds a note
    u8 active = 1; // the note sounds
    i32 pitch = 60;
    u8 duration = 100; // percent of the step
    u8 volume = 80; // velocity percent
    u8 density = 1; // notes fired inside the step
    u8 lockPitch = 0;
    u8 lockDuration = 0;
    u8 lockVolume = 0;
    u8 lockDensity = 0;

    bool operator== (const Step& o) const noexcept
    {
        return initialized == o.initialized && active == o.active && pitch == o.pitch
            && duration == o.duration && volume == o.volume && density == o.density
            && lockPitch == o.lockPitch && lockDuration == o.lockDuration
            && lockVolume == o.lockVolume && lockDensity == o.lockDensity;
    }

    bool operator!= (const Step& o) const noexcept { return ! operator== (o); }

    /** Holds a note that sounds. */
    bool isPlayingNote() const noexcept { return initialized != 0 && active != 0; }

    /** The same step with every field inside its range. */
    Step sanitised() const noexcept;
};
} // namespace zarvel
