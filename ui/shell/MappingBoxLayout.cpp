#include "MappingBoxLayout.h"
#include "Percent.h"

namespace zarvel
{

juce::Rectangle<int> MappingBoxLayout::forCommand (u8 id, juce::Rectangle<int> r, int H, juce::Rectangle<int> box76)
{
    using Percent::size;
    using Percent::truncated;

    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // Negative sizes collapse to empty boxes.
    const auto box = [] (int bx, int by, int bw, int bh) { return juce::Rectangle<int> (bx, by, size (bw), size (bh)); };
    const auto grown = [&] (int m) { return box (x - m, y - m, w + 2 * m, h + 2 * m); };
    const int m1 = truncated (H, 1.0f);

    switch (id)
    {
        case 0: // Global Dice
        case 21: // Reverse Riff
        case 22: // Erase Riff
        case 72: // Lock Dice
            return grown (m1);

        case 70: // Lock Notes
        case 71: // Lock Steps
        case 73: // Reset Locks
            return grown (truncated (H, 0.3f));

        case 1: // Select Riff 1 to 4 and All Mode: the part above the active switch
        case 2:
        case 3:
        case 4:
        case 9:
            return box (x, y, w, h - truncated (h, 40.0f));

        case 5: // Riff 1 to 4 Active: the switch below the selector
        case 6:
        case 7:
        case 8:
        {
            const int k = truncated (h, 63.0f);
            return box (x, y + k, w, h - k);
        }

        case 20: // Motion Direction: the three motion buttons from the first
            return box (x - m1, y - m1, 3 * (w + 2 * m1), h + 2 * m1);

        case 37: // Range Start: the start handle of the range bar
        case 38: // Range End: the end handle
        {
            const int c = juce::jmin (w, truncated (w, 10.0f));
            return box (id == 37 ? x - m1 : x + w - c - m1, y - m1, c + 2 * m1, h + 2 * m1);
        }

        case 40: // Shuffle, Duration, Velocity: the value box and its label above
        case 50:
        case 51:
        {
            const int k = truncated (H, 2.5f);
            return box (x, y - m1 - k, w, h + 2 * m1 + k);
        }

        case 43: // Tie Notes, Sustain Notes
        case 44:
        {
            const int k = truncated (H, 2.0f);
            return box (x, y - k, w, h + k);
        }

        case 49: // Pitch
        {
            const int m = truncated (H, 0.5f);
            return box (x, y - m, w, h + 2 * m);
        }

        case 80: // Root Notes Count
            return box (x, y - m1, w, h + 2 * m1);

        case 52: // Shift Left, Shift Right, Transpose Down, Transpose Up
        case 53:
        case 54:
        case 55:
        {
            const int m = truncated (H, 0.5f);
            return box (x - m, y, w + 2 * m, h);
        }

        case 74: // Dice Active Notes
            return box (x - m1, y, w + 2 * m1, h);

        case 56: // Octave Transpose: registered on the middle button, covers all five
        {
            const int k = truncated (h, 490.0f);
            return box (x - k, y, w + 2 * k, h);
        }

        case infinityOnOff:
        {
            const int left = (int) ((float) x - Percent::of ((float) H, 1.0f));
            return box (left, box76.getY(), box76.getX() - left, box76.getHeight());
        }

        case infinityFactor:
        {
            const int a = truncated (H, 11.5f), b = truncated (H, 4.0f);
            return box (x + a, y - m1, size (w - a) - b, h + 2 * m1);
        }

        case 79: // Root Notes Active
            return box (x, y - m1, w, size (h - m1) + m1);

        case 81: // Dice Range Start: the lower handle
        {
            const int k = juce::jmin (h, truncated (h, 80.0f));
            return box (x, y + k, w, h - k);
        }

        case 82: // Dice Range End: the upper handle
            return box (x, y, w, h - truncated (h, 80.0f));

        default:
            return box (x, y, w, h);
    }
}

} // namespace zarvel
