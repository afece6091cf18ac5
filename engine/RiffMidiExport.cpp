#include "RiffMidiExport.h"
#include "Global.h"
#include <cmath>

namespace zarvel
{
void RiffMidiExport::addPass (const RiffOwnSettings& riff, juce::MidiMessageSequence& sequence)
{
    // Read inside the tables whatever the value holds: it may come from anywhere.
    const int first = riff.range.start;
    const int last = juce::jmin ((int) riff.range.end, Limits::lastStep);

    if (first > last)
        return;

    constexpr double ticksPerQuarterNote = 960.0;
    constexpr int channel = 1;
    const auto lengthIndex = (size_t) juce::jlimit (0, (int) noteLengthCount - 1, (int) riff.quantization);
    const double pairLength = 8.0 * ticksPerQuarterNote * Global::noteFactors[lengthIndex];
    const double split = RiffOwnSettings::splitFor (riff.shuffle);
    double fraction = std::isfinite (split) ? juce::jlimit (0.5, 0.75, split) : 0.5;

    struct Note
    {
        int pitch = 0;
        u8 velocity = 0;
        int density = 1;
        double offTime = 0.0;
    } held;

    bool holding = false;
    bool extendedBySustain = false;
    double stepStart = 0.0;

    const auto addNoteOn = [&] (double time) {
        sequence.addEvent (juce::MidiMessage::noteOn (channel, held.pitch & 0x7f, held.velocity), time);
    };

    const auto addNoteOff = [&] (double time) {
        sequence.addEvent (juce::MidiMessage::noteOff (channel, held.pitch & 0x7f, (juce::uint8) 0), time);
    };

    // A note of density d is d evenly spaced notes that fill the step, each ended by the next.
    const auto retrigger = [&] (int fromIndex, double length) {
        for (int k = fromIndex; k < held.density; ++k)
        {
            const double time = stepStart + k * length / held.density;
            addNoteOff (time);
            addNoteOn (time);
        }
    };

    for (int i = first; i <= last; ++i)
    {
        const auto& step = riff.steps[(size_t) i];
        const double length = fraction * pairLength;
        const bool sounds = step.isPlayingNote();

        if (holding)
        {
            const bool tied = riff.tie && sounds && step.pitch == held.pitch && ! extendedBySustain;
            const bool sustained = riff.sustain && ! sounds;

            if (tied || sustained)
            {
                if (held.density >= 2)
                    retrigger (0, length);

                held.offTime = stepStart + length;
                extendedBySustain = sustained;
            }
            else
            {
                addNoteOff (held.offTime);
                holding = false;
            }
        }

        if (! holding && sounds)
        {
            held.pitch = step.pitch;
            held.velocity = (u8) juce::jlimit (0, 127, ((int) step.volume * 127 + 50) / 100);
            held.density = juce::jlimit (Limits::minDensity, Limits::maxDensity, (int) step.density);
            holding = true;
            extendedBySustain = false;
            addNoteOn (stepStart);

            if (held.density >= 2)
            {
                retrigger (1, length);
                held.offTime = stepStart + length;
            }
            else if (riff.sustain)
            {
                held.offTime = stepStart + length;
            }
            else
            {
                // Dividing by 100.0 first keeps a full-length note ending exactly where the next
                // step starts, so its note-off stays ahead of that step's note-on. No note is
                // shorter than a tick: the writer would round it to nothing.
                const double share = juce::jmin ((int) step.duration, Limits::maxPercent) / 100.0;
                held.offTime = stepStart + juce::jmax (1.0, length * share);
            }
        }

        stepStart += length;
        fraction = 1.0 - fraction;
    }

    if (holding)
        addNoteOff (held.offTime);
}
} // namespace zarvel
