#pragma once

#include "VLSequencer.h"

namespace zt
{
    /** A step holding a sounding note at this pitch, every other field at its default. */
    inline VLStep note (int pitch)
    {
        VLStep s;
        s.initialized = 1;
        s.pitch = pitch;
        return s;
    }

    /** A riff's saved element as text, to compare whole riffs. */
    inline juce::String riffXml (const VLSequencer& riff)
    {
        juce::XmlElement e ("Sequencer");
        riff.saveToXml (&e);
        return e.toString();
    }

    /** A busy riff: 64 steps of "1/64" with eight notes a step, shuffled by an amount that
        differs for each r. */
    inline void makeBusy (VLSequencer& riff, int r, VLMotion motion)
    {
        riff.setStepsCount (64);
        riff.setRange ({ 0, 63 });
        riff.setQuantization (noteLength1_64);
        riff.setShuffle (20.0 + 15.0 * r);
        riff.setMotion (motion);

        for (u8 i = 0; i < 64; ++i)
        {
            VLStep s;
            s.initialized = 1;
            s.pitch = 48 + r * 7 + i % 12;
            s.density = 8;
            s.duration = (u8) (30 + i % 70);
            s.volume = (u8) (40 + i % 60);
            riff.setStep (i, s);
        }
    }
}
