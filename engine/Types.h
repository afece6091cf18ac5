#pragma once

#include <cstdint>

namespace zarvel
{
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

/** Step length, an index into Global::noteFactors: "1/1" to "1/64". */
enum NoteLength : i32
{
    noteLength1_1 = 0,
    noteLength1_2,
    noteLength1_2T,
    noteLength1_4,
    noteLength1_4T,
    noteLength1_8,
    noteLength1_8T,
    noteLength1_16,
    noteLength1_16T,
    noteLength1_32,
    noteLength1_32T,
    noteLength1_64,
    noteLengthCount
};

/** The edit page of a riff. */
enum class Mode : i32
{
    pitch = 0,
    duration = 1,
    velocity = 2,
    density = 3
};

/** The playing direction of a riff. */
enum class Motion : i32
{
    forward = 0,
    backwards = 1,
    pingPong = 2
};

/** The loop range of a riff: step indices with start <= end <= 63. */
struct SequencerRange
{
    u8 start = 0;
    u8 end = 15;

    bool operator== (const SequencerRange& other) const noexcept { return start == other.start && end == other.end; }
    bool operator!= (const SequencerRange& other) const noexcept { return ! operator== (other); }
};

namespace Limits
{
    constexpr int maxSteps = 64;
    constexpr int lastStep = maxSteps - 1;
    constexpr int maxPitch = 127;
    constexpr int maxPercent = 100;
    constexpr int minDensity = 1;
    constexpr int maxDensity = 8;
    constexpr int maxOctaveState = 4;
    constexpr int maxShuffle = 100;

    /** value brought into [low, high], as T. */
    template <typename T>
    constexpr T clamped (int low, int high, int value) noexcept
    {
        return (T) (value < low ? low : (value > high ? high : value));
    }
}
} // namespace zarvel
