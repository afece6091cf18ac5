#pragma once

#include <juce_core/juce_core.h>
#include <cmath>

namespace zarvel
{

/**
    How the editor turns pointer positions and interpolated values into whole numbers. Every
    conversion limits the value first, so a pointer far outside a component never overflows an
    integer or wraps a small one.
*/
namespace Rounding
{
    /** x limited to lo..hi, then to the nearest integer with exact halves to the even neighbour
        (a NaN gives lo). */
    inline int halfToEven (float x, int lo, int hi) noexcept
    {
        if (! (x > (float) lo))
            return lo;

        if (! (x < (float) hi))
            return hi;

        return (int) std::nearbyint (x);
    }

    /** x limited to lo..hi, then truncated toward zero (a NaN gives lo). */
    inline int truncated (float x, int lo, int hi) noexcept
    {
        if (! (x > (float) lo))
            return lo;

        if (! (x < (float) hi))
            return hi;

        return (int) x;
    }

    /** floor (x) limited to lo..hi (a NaN gives lo). */
    inline int floored (float x, int lo, int hi) noexcept
    {
        if (! (x > (float) lo))
            return lo;

        if (! (x < (float) hi))
            return hi;

        return (int) std::floor (x);
    }
} // namespace Rounding

} // namespace zarvel
