#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvel
{

/**
    Every size of the editor is a share of its component's size, taken in single precision so that
    every panel rounds alike: p % of n is n * p * 0.01 as a float.
*/
namespace Percent
{
    /** p % of n, fractional (corner sizes, font heights, paths). */
    inline float of (float n, float p) noexcept { return n * p * 0.01f; }

    /** p % of n truncated toward zero (bounds, margins, insets). */
    inline int truncated (int n, float p) noexcept { return (int) of ((float) n, p); }

    /** A size that would be negative is 0. */
    inline int size (int n) noexcept { return n < 0 ? 0 : n; }
} // namespace Percent

} // namespace zarvel
