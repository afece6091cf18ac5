/*
 * Records one riff's notifications, along with those of its dice and its scale, as strings in
 * arrival order so a test can compare them against an expected list. The constructor registers the
 * recorder with all three, and the destructor removes it from all three. A test changes the riff
 * and then calls take, which first delivers pending notifications and then hands back and clears
 * what was collected. Riff and dice callbacks that share a name are told apart by the "dice."
 * prefix.
 */
#pragma once

#include "TestSupport.h"
#include "RiffSupport.h"
#include <string>
#include <vector>

namespace zt
{
using namespace zarvel;

/** Records every notification of one riff, its scale and its dice as "name:value" strings. */
struct RiffRecorder : Riff::Listener, Dice::Listener, Scale::Listener
{
    // The riff is held by reference and is used again in the destructor, so it must still exist
    // when the recorder is destroyed.
    explicit RiffRecorder (Riff& s)
        : riff (s)
    {
        riff.addListener (this);
        riff.getDice().addListener (this);
        riff.getScale().addListener (this);
    }

    ~RiffRecorder() override
    {
        riff.removeListener (this);
        riff.getDice().removeListener (this);
        riff.getScale().removeListener (this);
    }

    /** Delivers what is pending and returns what arrived since the last call. */
    std::vector<std::string> take()
    {
        // Delivering the flagged and posted notifications first means changes reported
        // asynchronously are already in events when the copy is taken.
        drainMessages();
        auto result = events;
        events.clear();
        return result;
    }

    // A bool or small integer becomes its number after a colon. For example, activeStateChanged
    // (true) records "active:1".
    void add (const std::string& name, long long value) { events.push_back (name + ":" + std::to_string (value)); }
    void add (const std::string& name) { events.push_back (name); }
    static std::string range (const juce::Range<int>& r) { return std::to_string (r.getStart()) + "-" + std::to_string (r.getEnd()); }

    // Riff
    void activeStateChanged (bool v) override { add ("active", v); }
    // The mode's index goes into the name, so mode 2 set to a Mode whose value is 3 gives
    // "mode2:3".
    void modeChanged (u8 index, Mode m) override { add ("mode" + std::to_string (index), (int) m); }
    void patternUpdated() override { add ("pattern"); }
    void stepChanged (u8 step) override { add ("step", step); }
    void stepsCountChanged (u8 c) override { add ("stepsCount", c); }
    // Both ends go into the name with no separate value, so a range of 0 to 63 gives "range:0-63".
    void rangeChanged (const SequencerRange& r) override { add ("range:" + std::to_string (r.start) + "-" + std::to_string (r.end)); }
    void quantizationChanged (NoteLength q) override { add ("quantization", q); }
    // The cast truncates, so a shuffle of 37.5 is recorded as "shuffle:37".
    void shuffleChanged (double s) override { add ("shuffle", (long long) s); }
    void motionChanged (Motion m) override { add ("motion", (int) m); }
    void sustainChanged (bool v) override { add ("sustain", v); }
    void tieChanged (bool v) override { add ("tie", v); }
    void infinityChanged (bool v) override { add ("infinity", v); }
    void infinityTimesChanged (u8 v) override { add ("infinityTimes", v); }
    void octaveStateChanged (u8 v) override { add ("octave", v); }
    // This overload takes a u8 and belongs to the riff's pitch for all steps. The dice's
    // pitchChanged takes a range and is recorded separately as "dice.pitch".
    void pitchChanged (u8 v) override { add ("pitchForAll", v); }
    void durationChanged (u8 v) override { add ("durationForAll", v); }
    void volumeChanged (u8 v) override { add ("volumeForAll", v); }

    // Dice
    void lockPitchChanged (bool v) override { add ("dice.lockPitch", v); }
    void lockDurationChanged (bool v) override { add ("dice.lockDuration", v); }
    void lockVolumeChanged (bool v) override { add ("dice.lockVolume", v); }
    void lockDensityChanged (bool v) override { add ("dice.lockDensity", v); }
    void pitchChanged (const juce::Range<int>& r) override { add ("dice.pitch:" + range (r)); }
    void durationChanged (const juce::Range<int>& r) override { add ("dice.duration:" + range (r)); }
    void volumeChanged (const juce::Range<int>& r) override { add ("dice.volume:" + range (r)); }
    void densityChanged (const juce::Range<int>& r) override { add ("dice.density:" + range (r)); }
    void activeNotesChanged (u8 v) override { add ("dice.activeNotes", v); }
    void rootNotesChanged (u8 v) override { add ("dice.rootNotes", v); }
    void rootNotesOnChanged (bool v) override { add ("dice.rootNotesOn", v); }
    void densityStepsChanged (u8 v) override { add ("dice.densitySteps", v); }

    // Scale
    void scaleKeyChanged (u8 k) override { add ("key", k); }
    void scaleTypeChanged (u8 t) override { add ("scaleType", t); }

    Riff& riff;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;
}
