/*
 * Checks a plug-in instance's model and the MIDI it produced against fixed bounds, and collects
 * every failure as a readable line. ZT_CHECK feeds a Violations object, which keeps only the first
 * twenty messages. checkRiff holds the riff's lock and then its dice's lock while it reads steps,
 * ranges and dice lanes. modelViolations runs checkRiff on each sequencer, then checks the
 * manager's selection, MIDI routing and channels, the presets under the presets lock, and the
 * process-wide user scales. midiViolations walks a MidiBuffer on its own and needs no lock.
 */
#pragma once

#include "Global.h"
#include "Processor.h"
#include "RiffSupport.h"
#include "UserScales.h"
#include <cmath>
#include <set>
#include <string>
#include <vector>

/**
    What must hold of a plug-in instance whatever it was fed: every stored value inside its range,
    every index usable, every scale reachable, and every MIDI message it produced well formed.
    Each check returns readable descriptions of what failed, empty when all is well, so the fuzz
    tests, the stress test and the coverage-guided fuzzer share one definition.
*/
// The message is built only when the check fails: the fuzz tests check after every input.
#define ZT_CHECK(violations, condition, message) \
    do                                           \
    {                                            \
        if (! (condition))                       \
            (violations).fail (message);         \
    } while (false)

namespace zt
{
using namespace zarvel;

// Gathers the failure messages of one check run; a fuzz input that breaks every step cannot grow
// the report without bound.
struct Violations
{
    std::vector<std::string> list;

    void fail (const std::string& what)
    {
        // Past 20 entries, further failures are dropped without notice, so empty() still reports
        // correctly but text() shows only the first 20.
        if (list.size() < 20)
            list.push_back (what);
    }

    bool empty() const { return list.empty(); }

    // Each entry is followed by a newline; an empty list gives an empty string.
    std::string text() const
    {
        std::string s;
        for (auto& v : list)
            s += v + "\n";
        return s;
    }
};

// Both ends are inclusive: inRange (5, 0, 5) is true and inRange (6, 0, 5) is false.
inline bool inRange (long long v, long long low, long long high) { return v >= low && v <= high; }

// Factory ids run from 1 to Global::numFactoryScales; any other id passes only if the user scales
// table holds it.
inline bool isKnownScaleType (u16 id)
{
    return (id >= 1 && id <= Global::numFactoryScales) || UserScales::getInstance().contains (id);
}

/** The process-wide user scales: ids unique and at least 58, pitch classes 0..11 with the key's class. */
inline void checkUserScales (Violations& v)
{
    std::set<u16> ids;

    for (auto& s : UserScales::getInstance().getScales())
    {
        ZT_CHECK (v, s.id >= Global::firstUserScaleId, "user scale id " + std::to_string (s.id) + " below 58");
        // insert().second is false for an id already seen, so each repeat after the first is
        // reported.
        ZT_CHECK (v, ids.insert (s.id).second, "user scale id " + std::to_string (s.id) + " twice");
        ZT_CHECK (v, s.notes.count (0) == 1, "user scale " + std::to_string (s.id) + " without class 0");

        for (auto c : s.notes)
            ZT_CHECK (v, c < 12, "user scale " + std::to_string (s.id) + " holds class " + std::to_string (c));
    }
}

inline void checkRiff (Violations& v, Riff& r, bool checkScaleId = true)
{
    // Both locks are held for the whole check, so the riff and its dice are read as one consistent
    // state, riff first and dice second.
    const juce::ScopedLock sl (r.getLock());
    const juce::ScopedLock dl (r.getDice().getLock());
    const auto name = "riff " + std::to_string (r.getRiffIndex()) + ": ";
    const auto loop = r.getRange();
    // The playback fields checked below (split, current and previous step, ratchets) come from
    // this.
    const auto& play = zt::play (r);

    ZT_CHECK (v, inRange (r.getStepsCount(), 1, Limits::maxSteps), name + "steps count " + std::to_string (r.getStepsCount()));
    ZT_CHECK (v, loop.start <= loop.end && loop.end <= Limits::lastStep,
              name + "range " + std::to_string (loop.start) + "-" + std::to_string (loop.end));
    ZT_CHECK (v, inRange (r.getQuantization(), 0, noteLengthCount - 1), name + "note length " + std::to_string ((int) r.getQuantization()));
    ZT_CHECK (v, inRange ((int) r.getMode(), 0, 3), name + "mode " + std::to_string ((int) r.getMode()));
    ZT_CHECK (v, inRange ((int) r.getMotion(), 0, 2), name + "motion " + std::to_string ((int) r.getMotion()));
    ZT_CHECK (v, inRange (r.getOctaveState(), 0, Limits::maxOctaveState), name + "octave state " + std::to_string (r.getOctaveState()));
    ZT_CHECK (v, std::isfinite (r.getShuffle()) && r.getShuffle() >= 0.0 && r.getShuffle() <= Limits::maxShuffle, name + "shuffle " + std::to_string (r.getShuffle()));
    ZT_CHECK (v, std::isfinite (play.split) && play.split >= 0.5 && play.split <= 0.75, name + "split " + std::to_string (play.split));
    ZT_CHECK (v, r.getPitchForAllSteps() <= Limits::maxPitch, name + "pitch for all " + std::to_string (r.getPitchForAllSteps()));
    ZT_CHECK (v, r.getDurationForAllSteps() <= Limits::maxPercent, name + "duration for all " + std::to_string (r.getDurationForAllSteps()));
    ZT_CHECK (v, r.getVolumeForAllSteps() <= Limits::maxPercent, name + "volume for all " + std::to_string (r.getVolumeForAllSteps()));
    ZT_CHECK (v, inRange (play.currentStep, 0, Limits::lastStep), name + "current step " + std::to_string (play.currentStep));
    ZT_CHECK (v, play.previousStep <= Limits::lastStep, name + "previous step " + std::to_string (play.previousStep));
    ZT_CHECK (v, r.getUiStep() <= Limits::lastStep, name + "shown step " + std::to_string (r.getUiStep()));
    ZT_CHECK (v, inRange (play.ratchets, Limits::minDensity, Limits::maxDensity), name + "ratchets " + std::to_string (play.ratchets));

    ZT_CHECK (v, r.getScale().getKey() <= 11, name + "key " + std::to_string (r.getScale().getKey()));

    if (checkScaleId)
        ZT_CHECK (v, isKnownScaleType (r.getScale().getTypeId()), name + "scale type " + std::to_string (r.getScale().getTypeId()));

    // Every slot up to Limits::maxSteps is checked, not only the first getStepsCount(), so steps
    // beyond the active count must stay in range too.
    for (int i = 0; i < Limits::maxSteps; ++i)
    {
        const auto& s = r.getStep (i);
        // A lambda, so the prefix string is built only when a check fails; ZT_CHECK evaluates its
        // message only then.
        const auto step = [&] { return name + "step " + std::to_string (i) + " "; };
        ZT_CHECK (v, s.initialized <= 1 && s.active <= 1, step() + "flags");
        ZT_CHECK (v, s.lockPitch <= 1 && s.lockDuration <= 1 && s.lockVolume <= 1 && s.lockDensity <= 1, step() + "locks");
        // Pitch is bounded only on initialized steps; an uninitialized step may hold any pitch.
        ZT_CHECK (v, s.initialized == 0 || inRange (s.pitch, 0, Limits::maxPitch), step() + "pitch " + std::to_string (s.pitch));
        ZT_CHECK (v, s.duration <= Limits::maxPercent, step() + "duration " + std::to_string (s.duration));
        ZT_CHECK (v, s.volume <= Limits::maxPercent, step() + "volume " + std::to_string (s.volume));
        ZT_CHECK (v, inRange (s.density, Limits::minDensity, Limits::maxDensity), step() + "density " + std::to_string (s.density));
    }

    // A dice lane must be ordered and lie inside [low, high]; a pitch lane of 3-2, or a volume
    // lane ending above Limits::maxPercent, fails.
    const auto lane = [&] (const char* what, const juce::Range<int>& range, int low, int high) {
        ZT_CHECK (v, range.getStart() >= low && range.getStart() <= range.getEnd() && range.getEnd() <= high,
                  name + "dice " + what + " " + std::to_string (range.getStart()) + "-" + std::to_string (range.getEnd()));
    };

    lane ("pitch", r.getDice().getPitch(), 0, Limits::maxPitch);
    lane ("duration", r.getDice().getDuration(), 0, Limits::maxPercent);
    lane ("volume", r.getDice().getVolume(), 0, Limits::maxPercent);
    lane ("density", r.getDice().getDensity(), Limits::minDensity, Limits::maxDensity);
    ZT_CHECK (v, r.getDice().getActiveNotes() <= Dice::maxCount, name + "active notes " + std::to_string (r.getDice().getActiveNotes()));
    ZT_CHECK (v, r.getDice().getRootNotes() <= Dice::maxCount, name + "root notes " + std::to_string (r.getDice().getRootNotes()));
    ZT_CHECK (v, r.getDice().getDensitySteps() <= Dice::maxCount, name + "density steps " + std::to_string (r.getDice().getDensitySteps()));
}

/** Every check of the model of one instance. Call it while no block runs. With checkScaleIds
        false the riffs' scale ids are not looked up (another instance may have replaced the table). */
inline Violations modelViolations (Processor& p, bool checkScaleIds = true)
{
    Violations v;
    auto& m = p.manager;

    for (auto& riff : m.sequencers)
        checkRiff (v, *riff, checkScaleIds);

    // Loaded once, so the bound check and the edit-target loop see the same value even if it
    // changes meanwhile.
    const auto selection = m.selectedRiff.load();
    ZT_CHECK (v, selection <= 3, "selected riff " + std::to_string (selection));

    // Only with a valid selection can the edit targets be compared. With allMode on, every riff
    // must be an edit target; otherwise only the selected one, so with selection 2 riffs 0, 1 and
    // 3 must not be.
    if (selection <= 3)
        for (int i = 0; i < 4; ++i)
            ZT_CHECK (v, m.sequencers[(size_t) i]->isEditTarget() == (m.allMode.load() || i == selection),
                      "edit target of riff " + std::to_string (i) + " with selection " + std::to_string (selection));

    ZT_CHECK (v, inRange ((int) m.lockMode.load(), 0, 2), "lock mode " + std::to_string ((int) m.lockMode.load()));
    ZT_CHECK (v, inRange (m.editorWidth.load(), Manager::minEditorWidth, Manager::maxEditorWidth), "editor width");
    ZT_CHECK (v, inRange (m.editorHeight.load(), Manager::minEditorHeight, Manager::maxEditorHeight), "editor height");
    ZT_CHECK (v, inRange (m.loadedFastPreset.load(), -1, PresetStore::numFastPresets - 1), "loaded fast preset " + std::to_string (m.loadedFastPreset.load()));

    auto& mm = m.midiManager;
    // pluginMidiOutputRiff may equal MidiManager::allRiffs, the largest value accepted.
    ZT_CHECK (v, mm.pluginMidiOutputRiff.load() <= MidiManager::allRiffs, "routing " + std::to_string (mm.pluginMidiOutputRiff.load()));
    // The input channel may be 0, while the output channels checked below must be 1 to 16.
    ZT_CHECK (v, mm.inputChannel.load() <= 16, "input channel " + std::to_string (mm.inputChannel.load()));
    ZT_CHECK (v, mm.lastKey.load() <= 127, "last key " + std::to_string (mm.lastKey.load()));

    for (int i = 0; i < 4; ++i)
        ZT_CHECK (v, inRange (mm.getOutputChannel (i), 1, 16), "channel of riff " + std::to_string (i) + " " + std::to_string (mm.getOutputChannel (i)));

    // Each controller's entry is either MidiMapping::noCommand or a command number that fits in a
    // byte.
    for (auto& entry : mm.mapping.ccToCommand)
        ZT_CHECK (v, entry.load() == MidiMapping::noCommand || entry.load() <= 255, "mapped command " + std::to_string (entry.load()));

    {
        // The document and the fast preset names are read under the presets lock, so they are seen
        // together.
        const juce::ScopedLock sl (m.presets->lock);
        for (auto& preset : m.presets->document.presets())
            ZT_CHECK (v, preset != nullptr, "an empty place in the presets document");
        ZT_CHECK (v, m.presets->fastPresetNames.size() == PresetStore::numFastPresets, "fast preset names");
    }

    // User scales are shared by the whole process, so every instance's check covers them.
    checkUserScales (v);
    return v;
}

/** Every event a channel message of its proper length, data bytes below 128, inside the block. */
inline Violations midiViolations (const juce::MidiBuffer& midi, int numSamples)
{
    Violations v;

    for (const auto meta : midi)
    {
        const auto where = [&] { return "event at " + std::to_string (meta.samplePosition) + ": "; };
        // jmax keeps position 0 valid for a block of zero samples: with numSamples 0 the accepted
        // range is [0, 1).
        ZT_CHECK (v, meta.samplePosition >= 0 && meta.samplePosition < juce::jmax (1, numSamples), where() + "outside the block");

        // An empty event is reported and skipped, since the checks below read data[0].
        if (meta.numBytes < 1)
        {
            v.fail (where() + "empty");
            continue;
        }

        const int status = meta.data[0];
        // Bytes below 0x80 (data bytes without a status) and system messages from 0xf0 up are
        // rejected.
        ZT_CHECK (v, status >= 0x80 && status < 0xf0, where() + "status " + std::to_string (status));
        // The length must match what the status implies: 3 bytes for 0x90, 2 for 0xc0.
        ZT_CHECK (v, meta.numBytes == juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) status),
                  where() + std::to_string (meta.numBytes) + " bytes for status " + std::to_string (status));

        for (int i = 1; i < meta.numBytes; ++i)
            ZT_CHECK (v, meta.data[i] < 0x80, where() + "data byte " + std::to_string (meta.data[i]));

        const int type = status & 0xf0;
        // Only note off, note on and controller messages are expected; a pitch bend (0xe0) passes
        // the status check but fails here.
        ZT_CHECK (v, type == 0x80 || type == 0x90 || type == 0xb0, where() + "unexpected message type " + std::to_string (type));
    }

    return v;
}
}
