#pragma once

#include "Riff.h"
#include "UserScales.h"
#include <string>

namespace zarvel
{
/** The tests' way into a riff's own fields and its clock, to set up a moment directly. */
struct RiffTestAccess
{
    // Written around the setters: counted as a change, as the setters count theirs.
    static RiffOwnSettings& values (Riff& r)
    {
        r.changed();
        return r.values;
    }

    static RiffClock& clock (Riff& r) { return r.clock; }
    static const RiffClock& clock (const Riff& r) { return r.clock; }
};
}

namespace zt
{
using namespace zarvel;

/** The riff's own fields, written around its setters. */
inline RiffOwnSettings& fields (Riff& r) { return RiffTestAccess::values (r); }
inline Step& step (Riff& r, int index) { return fields (r).steps[(size_t) index]; }

/** The clock of the riff, and its play state. */
inline RiffClock& clock (Riff& r) { return RiffTestAccess::clock (r); }
inline RiffClock::State& play (Riff& r) { return clock (r).getState(); }
inline const RiffClock::State& play (const Riff& r) { return RiffTestAccess::clock (r).getState(); }

/** "90 3c 66": a message's bytes in hex. */
inline std::string bytes (const juce::MidiMessage& m)
{
    return juce::String::toHexString (m.getRawData(), m.getRawDataSize()).toStdString();
}

/** No user scales while it lives, nor after. */
struct UserScalesGuard
{
    UserScalesGuard() { UserScales::getInstance().setScales ({}); }
    ~UserScalesGuard() { UserScales::getInstance().setScales ({}); }
};

/** A step holding a sounding note at this pitch, every other field at its default. */
inline Step note (int pitch)
{
    Step s;
    s.initialized = 1;
    s.pitch = pitch;
    return s;
}

/** A riff's saved element as text, to compare whole riffs. */
inline juce::String riffXml (const Riff& riff)
{
    juce::XmlElement e ("Sequencer");
    riff.saveToXml (&e);
    return e.toString();
}

/** A busy riff: 64 steps of "1/64" with eight notes a step, shuffled by an amount that
        differs for each r. */
inline void makeBusy (Riff& riff, int r, Motion motion)
{
    riff.setStepsCount (64);
    riff.setRange ({ 0, 63 });
    riff.setQuantization (noteLength1_64);
    riff.setShuffle (20.0 + 15.0 * r);
    riff.setMotion (motion);

    for (u8 i = 0; i < 64; ++i)
    {
        Step s;
        s.initialized = 1;
        s.pitch = 48 + r * 7 + i % 12;
        s.density = 8;
        s.duration = (u8) (30 + i % 70);
        s.volume = (u8) (40 + i % 60);
        riff.setStep (i, s);
    }
}

/** A busy riff with every field a snapshot, a preset or a state holds set from variant: an
        even and an odd variant differ in all of them. The riff is left sounding a note. */
inline void varyEverything (Riff& riff, int r, int variant)
{
    const bool odd = (variant & 1) != 0;
    zt::makeBusy (riff, r, odd ? Motion::pingPong : Motion::backwards);

    for (u8 i = 0; i < 64; ++i)
    {
        auto s = riff.getStep (i);
        s.pitch += odd ? 1 : 0;
        s.active = (u8) ((i + variant) % 5 != 0);
        riff.setStep (i, s);
    }

    riff.setStepsCount (odd ? 64 : 48);
    riff.setRange ({ (u8) (odd ? 1 : 2), (u8) (odd ? 60 : 40) });
    riff.setQuantization (odd ? noteLength1_64 : noteLength1_32);
    riff.setShuffle (odd ? 30.0 : 55.0);
    riff.setTie (odd);
    riff.setSustain (! odd);
    riff.setInfinity (odd);
    riff.setInfinityTimes ((u8) (odd ? 3 : 5));
    riff.setMode (odd ? Mode::velocity : Mode::density);
    riff.setOctaveState ((u8) (odd ? 1 : 3), false);
    riff.setKey ((u8) (odd ? 2 : 7));
    riff.getScale().setType ((u16) (odd ? 5 : 9));
    riff.setPitchForAllSteps ((u8) (odd ? 50 : 70), false);
    riff.getDice().setPitch ({ odd ? 40 : 50, odd ? 70 : 90 });
    riff.getDice().setDuration ({ odd ? 10 : 20, odd ? 80 : 90 });
    riff.getDice().setVolume ({ odd ? 30 : 40, odd ? 90 : 100 });
    riff.getDice().setDensity ({ odd ? 1 : 2, odd ? 6 : 8 });
    riff.getDice().setLockPitch (odd);
    riff.getDice().setLockDuration (! odd);
    riff.getDice().setLockVolume (odd);
    riff.getDice().setLockDensity (! odd);
    riff.getDice().setActiveNotes ((u8) (odd ? 20 : 30));
    riff.getDice().setRootNotes ((u8) (odd ? 3 : 6));
    riff.getDice().setRootNotesOn (odd);
    riff.getDice().setDensitySteps ((u8) (odd ? 4 : 9));
    zt::play (riff).noteOn = true;
}
}
