#include "MappingBoxLayout.h"
#include "Percent.h"

namespace zarvel
{

juce::Rectangle<int> MappingBoxLayout::forCommand (CommandId id, juce::Rectangle<int> r, int H, juce::Rectangle<int> factorBox)
{
    using Percent::size;
    using Percent::truncated;

    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // Negative sizes collapse to empty boxes.
    const auto box = [] (int bx, int by, int bw, int bh) { return juce::Rectangle<int> (bx, by, size (bw), size (bh)); };
    const auto grown = [&] (int m) { return box (x - m, y - m, w + 2 * m, h + 2 * m); };
    const int m1 = truncated (H, 1.0f);

    using C = CommandId;

    // Most commands keep their control's bounds (the default).
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wswitch-enum")
    switch (id)
    {
        case C::globalDice:
        case C::reverseRiff:
        case C::eraseRiff:
        case C::lockDice:
            return grown (m1);

        case C::lockNotes:
        case C::lockSteps:
        case C::resetLocks:
            return grown (truncated (H, 0.3f));

        // The part of a riff selector above its active switch, and the ALL button.
        case C::selectRiff1:
        case C::selectRiff2:
        case C::selectRiff3:
        case C::selectRiff4:
        case C::allMode:
            return box (x, y, w, h - truncated (h, 40.0f));

        // The active switch below the selector.
        case C::riff1Active:
        case C::riff2Active:
        case C::riff3Active:
        case C::riff4Active:
        {
            const int k = truncated (h, 63.0f);
            return box (x, y + k, w, h - k);
        }

        case C::motionDirection: // the three motion buttons from the first
            return box (x - m1, y - m1, 3 * (w + 2 * m1), h + 2 * m1);

        case C::rangeStart: // the start handle of the range bar
        case C::rangeEnd: // the end handle
        {
            const int c = juce::jmin (w, truncated (w, 10.0f));
            return box (id == C::rangeStart ? x - m1 : x + w - c - m1, y - m1, c + 2 * m1, h + 2 * m1);
        }

        case C::shuffle: // the value box and its label above
        case C::duration:
        case C::velocity:
        {
            const int k = truncated (H, 2.5f);
            return box (x, y - m1 - k, w, h + 2 * m1 + k);
        }

        case C::tieNotes:
        case C::sustainNotes:
        {
            const int k = truncated (H, 2.0f);
            return box (x, y - k, w, h + k);
        }

        case C::pitch:
        {
            const int m = truncated (H, 0.5f);
            return box (x, y - m, w, h + 2 * m);
        }

        case C::rootNotesCount:
            return box (x, y - m1, w, h + 2 * m1);

        case C::shiftLeft:
        case C::shiftRight:
        case C::transposeDown:
        case C::transposeUp:
        {
            const int m = truncated (H, 0.5f);
            return box (x - m, y, w + 2 * m, h);
        }

        case C::diceActiveNotes:
            return box (x - m1, y, w + 2 * m1, h);

        case C::octaveTranspose: // registered on the middle button, covers all five
        {
            const int k = truncated (h, 490.0f);
            return box (x - k, y, w + 2 * k, h);
        }

        case C::infinityOnOff:
        {
            const int left = (int) ((float) x - Percent::of ((float) H, 1.0f));
            return box (left, factorBox.getY(), factorBox.getX() - left, factorBox.getHeight());
        }

        case C::infinityFactor:
        {
            const int a = truncated (H, 11.5f), b = truncated (H, 4.0f);
            return box (x + a, y - m1, size (w - a) - b, h + 2 * m1);
        }

        case C::rootNotesActive:
            return box (x, y - m1, w, size (h - m1) + m1);

        case C::diceRangeStart: // the lower handle
        {
            const int k = juce::jmin (h, truncated (h, 80.0f));
            return box (x, y + k, w, h - k);
        }

        case C::diceRangeEnd: // the upper handle
            return box (x, y, w, h - truncated (h, 80.0f));

        default:
            return box (x, y, w, h);
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

} // namespace zarvel
