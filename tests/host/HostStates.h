#pragma once

#include "HostedPlugin.h"
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

/*
    The plug-in states the host tests hand the plug-in, written as the plug-in writes its own, and
    the notes a state plays, worked out from its step grid.
*/
namespace zh
{
// At 120 BPM and 48 kHz a bar is 96000 samples.
inline constexpr juce::int64 bar = 96000;

/** One riff of a test state: a forward riff without shuffle. A pitch of -1 is a step that is
        set but switched off. */
struct Riff
{
    bool active = false;
    int stepsCount = 16;
    int quantization = 7; // "1/16"
    int duration = 100, volume = 100, channel = 1;
    std::vector<int> pitches;

    /** A step in samples at 120 BPM and 48 kHz: "1/16" 6000, "1/8" 12000. */
    juce::int64 stepLength() const { return quantization == 7 ? 6000 : 12000; }
};

/** Riff 0: sixteen "1/16" steps rising from 60 at half length, full velocity, channel 1.
        Riff 1: four "1/8" steps, of which steps 0 and 2 sound, velocity 80 %, channel 2. */
inline std::vector<Riff> twoRiffs()
{
    Riff first { true, 16, 7, 50, 100, 1, {} };
    for (int k = 0; k < 16; ++k)
        first.pitches.push_back (60 + k);

    Riff second { true, 4, 5, 100, 80, 2, { 48, -1, 52, -1 } };
    return { first, second, Riff {}, Riff {} };
}

/** The plug-in state as the plug-in writes it: root, four riffs, the MIDI settings with
        routing to the host and the controller map ({ controller, command }). */
inline std::unique_ptr<juce::XmlElement> stateXml (const std::vector<Riff>& riffs, std::vector<std::pair<int, int>> mapping = {})
{
    auto root = std::make_unique<juce::XmlElement> ("KestravaZarvel_State");

    for (size_t i = 0; i < riffs.size(); ++i)
    {
        const auto& r = riffs[i];
        auto* e = root->createNewChildElement ("Sequencer" + juce::String ((int) i));
        e->setAttribute ("mode", 0);
        e->setAttribute ("steps-count", r.stepsCount);
        e->setAttribute ("quantization", r.quantization);
        e->setAttribute ("shuffle", 0.0);
        e->setAttribute ("infinity", 0);
        e->setAttribute ("infinity-times", 1);
        e->setAttribute ("motion", 0);
        e->setAttribute ("pitch", 60);
        e->setAttribute ("duration", r.duration);
        e->setAttribute ("volume", r.volume);
        e->setAttribute ("tie", 0);
        e->setAttribute ("sustain", 0);
        e->setAttribute ("octave-state", 2);
        e->setAttribute ("sequencer-Active", r.active ? 1 : 0);

        auto* range = e->createNewChildElement ("Range");
        range->setAttribute ("start", 0);
        range->setAttribute ("end", r.stepsCount - 1);

        auto* steps = e->createNewChildElement ("Steps");

        for (int k = 0; k < 64; ++k)
        {
            const bool set = k < (int) r.pitches.size();
            auto* s = steps->createNewChildElement ("S");
            s->setAttribute ("initialized", set ? 1 : 0);
            s->setAttribute ("active", set && r.pitches[(size_t) k] >= 0 ? 1 : 0);
            s->setAttribute ("pitch", set ? std::max (0, r.pitches[(size_t) k]) : 60);
            s->setAttribute ("duration", r.duration);
            s->setAttribute ("volume", r.volume);
            s->setAttribute ("density", 1);
            s->setAttribute ("lock-pitch", 0);
            s->setAttribute ("lock-duration", 0);
            s->setAttribute ("lock-volume", 0);
            s->setAttribute ("lock-density", 0);
        }

        auto* dice = e->createNewChildElement ("Dice");
        for (auto lock : { "lock-pitch", "lock-duration", "lock-volume", "lock-density" })
            dice->setAttribute (lock, 0);
        dice->setAttribute ("pitch-start", 48);
        dice->setAttribute ("pitch-end", 72);
        dice->setAttribute ("duration-start", 50);
        dice->setAttribute ("duration-end", 100);
        dice->setAttribute ("volume-start", 60);
        dice->setAttribute ("volume-end", 100);
        dice->setAttribute ("density-start", 1);
        dice->setAttribute ("density-end", 4);
        dice->setAttribute ("active-notes", 4);
        dice->setAttribute ("root-notes", 2);
        dice->setAttribute ("root-notes-on", 1);
        dice->setAttribute ("density-steps", 2);

        auto* scale = e->createNewChildElement ("Scale");
        scale->setAttribute ("key", 0);
        scale->setAttribute ("type", 3);
    }

    root->setAttribute ("allMode", 0);
    root->setAttribute ("midiInMode", 0);
    root->setAttribute ("selectedRiff", 0);
    root->setAttribute ("lock-mode", 0);
    root->setAttribute ("loaded-preset", "");

    auto* midi = root->createNewChildElement ("Midi");
    midi->createNewChildElement ("Inputs")->setAttribute ("channel", 0);
    auto* outputs = midi->createNewChildElement ("Outputs");
    outputs->setAttribute ("output-riff", 4);

    for (size_t i = 0; i < riffs.size(); ++i)
    {
        outputs->setAttribute ("output-device" + juce::String ((int) i), "");
        outputs->setAttribute ("output-channel" + juce::String ((int) i), riffs[i].channel);
    }

    auto* map = midi->createNewChildElement ("Mapping");
    for (auto [cc, command] : mapping)
        map->createNewChildElement ("CC" + juce::String (cc))->setAttribute ("cId", command);

    root->setAttribute ("v", "3.1.1");
    return root;
}

/** The notes the riffs play from timeline 0 up to `end`, worked out from the step grid: a step
        pair lasts two steps, and its second step starts one sample past the middle, where the
        position in the pair first exceeds one half. A note ends after its duration share of the
        step, or at the next step. At equal times the lower riff comes first. */
inline Events expectedNotes (const std::vector<Riff>& riffs, juce::int64 end)
{
    std::vector<std::pair<juce::int64, std::string>> events;

    for (const auto& r : riffs)
    {
        if (! r.active || r.pitches.empty())
            continue;

        const auto length = r.stepLength();
        const auto stepStart = [length] (juce::int64 k) { return k * length + (k % 2); };

        for (juce::int64 k = 0; stepStart (k) < end; ++k)
        {
            const int pitch = r.pitches[(size_t) (k % r.stepsCount)];

            if (pitch < 0)
                continue;

            const auto on = stepStart (k);
            const auto off = std::min (on + length * r.duration / 100, stepStart (k + 1));
            const auto velocity = (int) std::lround (r.volume * 1.27);
            events.emplace_back (on, describe (on, juce::MidiMessage::noteOn (r.channel, pitch, (juce::uint8) velocity)));

            if (off < end)
                events.emplace_back (off, describe (off, juce::MidiMessage::noteOff (r.channel, pitch, (juce::uint8) 0)));
        }
    }

    std::stable_sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.first < b.first; });

    Events result;
    for (auto& e : events)
        result.push_back (e.second);
    return result;
}
} // namespace zh
