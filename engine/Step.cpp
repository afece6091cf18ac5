#include "Step.h"

namespace zarvel
{
Step Step::sanitised() const noexcept
{
    Step s = *this;
    s.initialized = initialized != 0 ? 1 : 0;
    s.active = active != 0 ? 1 : 0;
    // An empty step may keep an out-of-range pitch (a note transposed away); a note never does.
    if (s.initialized != 0)
        s.pitch = Limits::clamped<i32> (0, Limits::maxPitch, pitch);
    s.duration = Limits::clamped<u8> (0, Limits::maxPercent, duration);
    s.volume = Limits::clamped<u8> (0, Limits::maxPercent, volume);
    s.density = Limits::clamped<u8> (Limits::minDensity, Limits::maxDensity, density);
    s.lockPitch = lockPitch != 0 ? 1 : 0;
    s.lockDuration = lockDuration != 0 ? 1 : 0;
    s.lockVolume = lockVolume != 0 ? 1 : 0;
    s.lockDensity = lockDensity != 0 ? 1 : 0;
    return s;
}
} // namespace zarvel
