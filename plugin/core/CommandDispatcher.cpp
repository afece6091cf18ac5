/*
 * Turns a controller value for a MIDI-mapped command into edits of the sequencer.
 * controllerValueChanged finds the command's row in Global::midiCommands, caps the value at 127
 * and drops triggers below 127. It then packs the value into a Value holding the scaled forms the
 * formulas read. The same row of the actions table holds one function: either a once action run on
 * the Manager, or a per-target action run on each edit target under that riff's lock. A
 * static_assert keeps the table row for row with Global::midiCommands, so a new command needs its
 * action in the same place.
 */
#include "CommandDispatcher.h"
#include "EditPath.h"

namespace zarvel
{
namespace
{
    /** One controller value for one command, in the forms the formulas read. */
    struct Value
    {
        // The 1/128 forms keep a truncated product below its multiplier. At v = 127, vSingle × 3 =
        // 2.98 gives motion 2, and 16 steps × vSingle gives 15, a valid step. v / 127 reaches 1.0
        // at 127, so formulas that must hit their top use it: steps is (int) (v/127 × 63) + 1,
        // which runs from 1 to 64 and gives 32 at v = 64.
        Value (CommandId commandId, int value) noexcept
            : id (commandId),
              v (value),
              on (value >= 64),
              vSingle ((float) value * 0.0078125f),
              vDouble ((double) value * 0.0078125),
              vOver127 ((float) value / 127.0f)
        {
        }

        /** The command's place in its numbered family: Key C# is 1 from Key C. */
        int from (CommandId first) const noexcept { return (int) id - (int) first; }

        CommandId id;
        int v; // 0 to 127
        bool on; // 64 and up
        float vSingle; // v / 128, single precision
        double vDouble; // v / 128, double precision
        float vOver127; // v / 127
    };

    // Each target in index order, under its riff lock so the values a formula reads (steps count,
    // range, mode) are those the setters then see. Whoever changes the selection or all mode holds
    // the callback lock, as this does: the targets stay as read.
    template <typename Action>
    void eachTargetLocked (Manager& manager, Action&& action)
    {
        // Each riff's lock is held only while its own action runs, so no two riff locks are held
        // together.
        EditTargets::ofSelection (manager).forEach (manager, [&] (Riff& riff) {
            const juce::ScopedLock sl (riff.getLock());
            action (riff);
        });
    }

    //==============================================================================
    // Commands that act once.

    void selectRiff (Manager& m, const Value& x) { m.setSelectedRiff ((u8) x.from (CommandId::selectRiff1)); }

    // Whether or not that riff is a target.
    void setRiffActive (Manager& m, const Value& x)
    {
        // The offset from riff1Active picks the slot, so each family's ids must stay consecutive.
        // An empty slot is skipped.
        if (auto& riff = m.sequencers[(size_t) x.from (CommandId::riff1Active)])
            riff->setActive (x.on);
    }

    // Sending the active lock mode again turns locking off, and sending the other mode switches
    // straight to it.
    void toggleLockMode (Manager& m, LockMode mode) { m.setLockMode (m.lockMode.load() == mode ? LockMode::none : mode); }

    void loop (Manager& m, const Value& x)
    {
        // The selected riff's start is read under its own lock, which is released before any
        // target is locked.
        int selectedStart = 0;

        {
            auto& selected = m.selected();
            const juce::ScopedLock sl (selected.getLock());
            selectedStart = selected.getRange().start;
        }

        // The span comes from the selected riff; each target's end stays within its own start and
        // steps count.
        eachTargetLocked (m, [&] (Riff& r) {
            const int count = r.getStepsCount(), start = r.getRange().start;
            // Example: selected start 4 and a target of 16 steps starting at 2, with v = 127, give
            // span = 11 and end = jlimit (2, 15, 13) = 13. v = 0 leaves the end at the start. A
            // selected start past this riff's last step makes span negative, which is clamped to
            // the start.
            const int span = (int) ((float) (count - 1 - selectedStart) * x.vOver127);
            // jmax keeps the upper bound no lower than start, so jlimit gets an ordered pair even
            // when start lies past the last step.
            const int end = juce::jlimit (start, juce::jmax (start, count - 1), start + span);
            r.setRangeEnd ((u8) end);
        });
    }

    // The offset from fastPreset1, 0 to 15, is only passed on as a request to the Manager.
    void loadFastPreset (Manager& m, const Value& x) { m.requestFastPresetLoad (x.from (CommandId::fastPreset1)); }

    //==============================================================================
    // Commands that act on each target.

    void setKey (Riff& r, const Value& x) { r.setKey ((u8) x.from (CommandId::keyC)); }
    // The offset from modePitch, 0 to 3, is cast straight to Mode, so both lists must keep the
    // same order.
    void setMode (Riff& r, const Value& x) { r.setMode ((Mode) x.from (CommandId::modePitch)); }

    void lockDice (Riff& r, const Value& x)
    {
        // Only the die of the riff's current mode is locked or unlocked: locked for values of 64
        // and up.
        switch (r.getMode())
        {
            case Mode::pitch: r.getDice().setLockPitch (x.on); break;
            case Mode::duration: r.getDice().setLockDuration (x.on); break;
            case Mode::velocity: r.getDice().setLockVolume (x.on); break;
            case Mode::density: r.getDice().setLockDensity (x.on); break;
        }
    }

    void setRootNotes (Riff& r, const Value& x)
    {
        // Held so that the active notes read and the root notes written belong to one dice state.
        // For example, 8 active notes at v = 64 round 8 × 0.504 to 4.
        const juce::ScopedLock dl (r.getDice().getLock());
        r.getDice().setRootNotes ((u8) juce::roundToInt ((float) r.getDice().getActiveNotes() * x.vOver127));
    }

    // The range of the riff's page: the moved end goes to the value, the other stays, and the moved
    // one never passes it.
    void moveDiceRange (Riff& r, const Value& x, bool start)
    {
        // Each mode reads its own scale: percent runs 0 to 100 for duration and velocity, density
        // (round (7 × v/127)) + 1 runs 1 to 8, and pitch takes the raw value, 0 to 127.
        const int percent = juce::roundToInt (x.vOver127 * 100.0f);
        const int density = juce::roundToInt (7.0f * x.vOver127) + 1;

        // Example: with the range 20 to 60, moving the start to 80 gives 60 to 60, and moving the
        // end to 10 gives 20 to 20, so the range never inverts.
        const auto moved = [start] (juce::Range<int> range, int to) {
            return start ? juce::Range<int> (juce::jmin (to, range.getEnd()), range.getEnd())
                         : juce::Range<int> (range.getStart(), juce::jmax (to, range.getStart()));
        };

        auto& d = r.getDice();
        const juce::ScopedLock dl (d.getLock());

        switch (r.getMode())
        {
            case Mode::pitch: d.setPitch (moved (d.getPitch(), x.v)); break;
            case Mode::duration: d.setDuration (moved (d.getDuration(), percent)); break;
            case Mode::velocity: d.setVolume (moved (d.getVolume(), percent)); break;
            case Mode::density: d.setDensity (moved (d.getDensity(), density)); break;
        }
    }

    //==============================================================================
    /** What one command applies: to each target, or once. */
    struct CommandAction
    {
        using EachTarget = void (*) (Riff&, const Value&);
        using Once = void (*) (Manager&, const Value&);

        // More table ranges, traced at v = 127: scaleType is (int) (0.9921875 × 57) + 1 = 57, so
        // types run 1 to 57. Quantization runs 0 to 11, duration and velocity reach at most 99,
        // octaveTranspose runs 0 to 4, shuffle 0 to 100 and infinityFactor 0 to 32.
        CommandId id;
        EachTarget eachTarget;
        // Dispatch tries once first, and the static_assert makes sure only one of the two is set.
        Once once;
    };

    using R = Riff&;
    using M = Manager&;
    using V = const Value&;

    // Row for row with Global::midiCommands, whose kinds gate the values.
    constexpr std::array<CommandAction, Global::numMidiCommands> actions { {
        { CommandId::globalDice, [] (R r, V) { r.randomizeAll(); }, nullptr },
        { CommandId::selectRiff1, nullptr, selectRiff },
        { CommandId::selectRiff2, nullptr, selectRiff },
        { CommandId::selectRiff3, nullptr, selectRiff },
        { CommandId::selectRiff4, nullptr, selectRiff },
        { CommandId::riff1Active, nullptr, setRiffActive },
        { CommandId::riff2Active, nullptr, setRiffActive },
        { CommandId::riff3Active, nullptr, setRiffActive },
        { CommandId::riff4Active, nullptr, setRiffActive },
        { CommandId::allMode, nullptr, [] (M m, V x) { m.setAllMode (x.on); } },
        { CommandId::motionDirection, [] (R r, V x) { r.setMotion ((Motion) (int) (x.vSingle * 3.0f)); }, nullptr },
        { CommandId::reverseRiff, [] (R r, V) { r.reverse(); }, nullptr },
        { CommandId::eraseRiff, [] (R r, V) { r.erase(); }, nullptr },
        { CommandId::fitToScale, [] (R r, V) { r.fitToScale(); }, nullptr },
        { CommandId::scaleType, [] (R r, V x) { r.getScale().setType ((u16) ((int) (x.vSingle * 57.0f) + 1)); r.fitToScale(); }, nullptr },
        { CommandId::keyC, setKey, nullptr },
        { CommandId::keyCSharp, setKey, nullptr },
        { CommandId::keyD, setKey, nullptr },
        { CommandId::keyDSharp, setKey, nullptr },
        { CommandId::keyE, setKey, nullptr },
        { CommandId::keyF, setKey, nullptr },
        { CommandId::keyFSharp, setKey, nullptr },
        { CommandId::keyG, setKey, nullptr },
        { CommandId::keyGSharp, setKey, nullptr },
        { CommandId::keyA, setKey, nullptr },
        { CommandId::keyASharp, setKey, nullptr },
        { CommandId::keyB, setKey, nullptr },
        { CommandId::rangeStart, [] (R r, V x) { r.setRangeStart ((u8) (int) ((float) r.getStepsCount() * x.vSingle)); }, nullptr },
        { CommandId::rangeEnd, [] (R r, V x) { r.setRangeEnd ((u8) (int) ((float) r.getStepsCount() * x.vSingle)); }, nullptr },
        { CommandId::quantization, [] (R r, V x) { r.setQuantization ((NoteLength) (int) (x.vSingle * 12.0f), true); }, nullptr },
        { CommandId::shuffle, [] (R r, V x) { r.setShuffle ((double) x.v / 127.0 * 100.0, true); }, nullptr },
        { CommandId::steps, [] (R r, V x) { r.setStepsCount ((u8) ((int) (x.vOver127 * 63.0f) + 1)); }, nullptr },
        { CommandId::loop, nullptr, loop },
        { CommandId::tieNotes, [] (R r, V x) { r.setTie (x.on); }, nullptr },
        { CommandId::sustainNotes, [] (R r, V x) { r.setSustain (x.on); }, nullptr },
        { CommandId::modePitch, setMode, nullptr },
        { CommandId::modeDuration, setMode, nullptr },
        { CommandId::modeVelocity, setMode, nullptr },
        { CommandId::modeDensity, setMode, nullptr },
        { CommandId::pitch, [] (R r, V x) { r.setPitchForAllSteps ((u8) x.v, true); }, nullptr },
        { CommandId::duration, [] (R r, V x) { r.setDurationForAllSteps ((u8) (int) (x.vDouble * 100.0), true); }, nullptr },
        { CommandId::velocity, [] (R r, V x) { r.setVolumeForAllSteps ((u8) (int) (x.vDouble * 100.0), true); }, nullptr },
        { CommandId::shiftLeft, [] (R r, V) { r.shift (-1); }, nullptr },
        { CommandId::shiftRight, [] (R r, V) { r.shift (1); }, nullptr },
        { CommandId::transposeDown, [] (R r, V) { r.transpose (-1); }, nullptr },
        { CommandId::transposeUp, [] (R r, V) { r.transpose (1); }, nullptr },
        { CommandId::octaveTranspose, [] (R r, V x) { r.setOctaveState ((u8) (int) (x.vDouble * 5.0), true); }, nullptr },
        { CommandId::lockNotes, nullptr, [] (M m, V) { toggleLockMode (m, LockMode::lockNotes); } },
        { CommandId::lockSteps, nullptr, [] (M m, V) { toggleLockMode (m, LockMode::lockSteps); } },
        { CommandId::lockDice, lockDice, nullptr },
        { CommandId::resetLocks, [] (R r, V) { r.resetLocks(); }, nullptr },
        { CommandId::diceActiveNotes, [] (R r, V x) { r.getDice().setActiveNotes ((u8) juce::roundToInt ((float) r.getStepsCount() * x.vOver127)); }, nullptr },
        { CommandId::infinityOnOff, [] (R r, V x) { r.setInfinity (x.on, true); }, nullptr },
        { CommandId::infinityFactor, [] (R r, V x) { r.setInfinityTimes ((u8) juce::roundToInt ((double) x.v / 127.0 * 32.0)); }, nullptr },
        { CommandId::densitySteps, [] (R r, V x) { r.getDice().setDensitySteps ((u8) (int) ((float) r.getStepsCount() * x.vSingle)); }, nullptr },
        { CommandId::densityReset, [] (R r, V) { r.resetAllDensitySteps(); }, nullptr },
        { CommandId::rootNotesActive, [] (R r, V x) { r.getDice().setRootNotesOn (x.on); }, nullptr },
        { CommandId::rootNotesCount, setRootNotes, nullptr },
        { CommandId::diceRangeStart, [] (R r, V x) { moveDiceRange (r, x, true); }, nullptr },
        { CommandId::diceRangeEnd, [] (R r, V x) { moveDiceRange (r, x, false); }, nullptr },
        { CommandId::fastPreset1, nullptr, loadFastPreset },
        { CommandId::fastPreset2, nullptr, loadFastPreset },
        { CommandId::fastPreset3, nullptr, loadFastPreset },
        { CommandId::fastPreset4, nullptr, loadFastPreset },
        { CommandId::fastPreset5, nullptr, loadFastPreset },
        { CommandId::fastPreset6, nullptr, loadFastPreset },
        { CommandId::fastPreset7, nullptr, loadFastPreset },
        { CommandId::fastPreset8, nullptr, loadFastPreset },
        { CommandId::fastPreset9, nullptr, loadFastPreset },
        { CommandId::fastPreset10, nullptr, loadFastPreset },
        { CommandId::fastPreset11, nullptr, loadFastPreset },
        { CommandId::fastPreset12, nullptr, loadFastPreset },
        { CommandId::fastPreset13, nullptr, loadFastPreset },
        { CommandId::fastPreset14, nullptr, loadFastPreset },
        { CommandId::fastPreset15, nullptr, loadFastPreset },
        { CommandId::fastPreset16, nullptr, loadFastPreset },
    } };

    // Compares each row's id with Global::midiCommands at the same index and requires exactly one
    // of eachTarget and once. Any mismatch fails the build.
    constexpr bool oneActionPerCommand()
    {
        for (size_t i = 0; i < actions.size(); ++i)
            if (actions[i].id != Global::midiCommands[i].id || (actions[i].eachTarget == nullptr) == (actions[i].once == nullptr))
                return false;

        return true;
    }

    static_assert (oneActionPerCommand(), "each command of Global::midiCommands has one action, in the same row");
} // namespace

CommandDispatcher::CommandDispatcher (Manager& managerIn) noexcept
    : manager (managerIn)
{
}

void CommandDispatcher::controllerValueChanged (u8 commandId, u8 value)
{
    // An id that is not in Global::midiCommands is ignored.
    const int row = Global::findMidiCommandRow (commandId);

    if (row < 0)
        return;

    const auto& command = Global::midiCommands[(size_t) row];
    // Values above 127, which a u8 can hold, are capped so every formula sees 0 to 127.
    const int v = juce::jmin ((int) value, 127);

    // A trigger acts only on 127, so a button sending 127 on press and 0 on release fires once.
    if (command.kind == CommandKind::trigger && v != 127)
        return;

    const Value x (command.id, v);
    const auto& action = actions[(size_t) row];

    // Per-target actions run inside eachTargetLocked, so each riff's setters see the values its
    // formula read under the same lock.
    if (action.once != nullptr)
        action.once (manager, x);
    else
        eachTargetLocked (manager, [&] (Riff& r) { action.eachTarget (r, x); });
}
} // namespace zarvel
