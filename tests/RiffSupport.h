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
}
