/*
 * Keeps a table of 256 atomic entries, one per controller number, each holding a command id or
 * noCommand. It also applies a controller value given for a command to the manager and the riffs.
 * Edits change the table under callbackLock and gather the commands they touched in a
 * PendingPosts, which is sent through deliver only once the lock is released. Clearing and loading
 * post a single midiMapUpdated instead. Lookups read entries without the lock.
 */
#include "MidiMapping.h"
#include "Manager.h"

namespace zarvel
{
namespace
{
    // The integer at the end of a tag, modulo 256, as JUCE's trailing-integer parse reads it, but
    // without its overflow on long digit runs.
    u8 trailingNumberModulo256 (const juce::String& text)
    {
        // Walks the digits from the end, keeping both the sum and the place weight modulo 256 so
        // that no run of digits can overflow, and negates the sum modulo 256 at a minus sign. For
        // example, "CC300" gives 3 × 100 = 300, masked to 44; "CC-5" gives 251; a tag that does
        // not end in a digit gives 0.
        unsigned value = 0, weight = 1;

        for (int i = text.length() - 1; i >= 0; --i)
        {
            const auto c = text[i];

            if (c < '0' || c > '9')
            {
                if (c == '-')
                    value = 0u - value;

                break;
            }

            value = (value + weight * (unsigned) (c - '0')) & 0xffu;
            weight = (weight * 10u) & 0xffu;
        }

        return (u8) (value & 0xffu);
    }
}

// Every controller starts unmapped. The manager or the riffs may be null, in which case
// controllerValueChanged ignores every command.
MidiMapping::MidiMapping (Manager* managerIn, RiffArray* sequencersIn, const juce::CriticalSection& callbackLockIn)
    : manager (managerIn),
      sequencers (sequencersIn),
      callbackLock (callbackLockIn)
{
    for (auto& entry : ccToCommand)
        entry.store (noCommand);
}

MidiMapping::~MidiMapping()
{
    close();
}

void MidiMapping::deliver (int id, Delivery& d)
{
    // Learning happens on the audio thread: one id per command.
    d.call ([id] (Listener& l) { l.midiMappingUpdated ((u8) id); });
}

void MidiMapping::postMapUpdated()
{
    post ([] (Listener& l) { l.midiMapUpdated(); });
}

// Callers hold callbackLock. The exchange reads and clears the entry in one step, and a command
// that was mapped is recorded so its listeners learn it lost its controller.
void MidiMapping::eraseLocked (u8 cc, PendingPosts& changed)
{
    const auto old = ccToCommand[cc].exchange (noCommand);

    if (old != noCommand)
        changed.add (*this, (int) old);
}

void MidiMapping::eraseCommandLocked (u8 commandId, PendingPosts& changed)
{
    // Finds the lowest controller holding the command by scanning all 256 entries; -1 means the
    // command is unmapped and nothing changes.
    const int cc = getCCForCommandId (commandId);

    if (cc >= 0)
        eraseLocked ((u8) cc, changed);
}

bool MidiMapping::setCCForCommandId (u8 commandId, u8 cc)
{
    // Commands touched under the lock are sent only after it is released, so listeners never run
    // while callbackLock is held.
    PendingPosts changed;

    {
        const juce::ScopedLock sl (callbackLock);

        // Mapping a command to the controller it already has changes nothing and notifies no one;
        // false reports that.
        if (ccToCommand[cc].load() == commandId)
            return false;

        // Both old pairings are undone first, so afterwards the controller holds one command and
        // the command sits on one controller. For example, with command 5 on CC 10 and command 7
        // on CC 20, setCCForCommandId (5, 20) clears CC 20 and CC 10, then stores 5 on CC 20, and
        // listeners of commands 7 and 5 are told.
        eraseLocked (cc, changed);
        eraseCommandLocked (commandId, changed);
        ccToCommand[cc].store (commandId);
        changed.add (*this, commandId);
    }

    changed.send();
    return true;
}

void MidiMapping::removeMappingForCommandId (u8 commandId)
{
    PendingPosts changed;

    {
        const juce::ScopedLock sl (callbackLock);
        eraseCommandLocked (commandId, changed);
    }

    changed.send();
}

void MidiMapping::removeMappingForCC (u8 cc)
{
    PendingPosts changed;

    {
        const juce::ScopedLock sl (callbackLock);
        eraseLocked (cc, changed);
    }

    changed.send();
}

void MidiMapping::clear()
{
    {
        const juce::ScopedLock sl (callbackLock);
        // Clearing also ends any learning in progress.
        learnCommandId.exchange (notLearning);

        for (auto& entry : ccToCommand)
            entry.store (noCommand);
    }

    postMapUpdated();
}

void MidiMapping::loadFromXml (const juce::XmlElement* mappingElement)
{
    // A null element leaves the table and the learning state untouched.
    if (mappingElement == nullptr)
        return;

    // Read first; only the table's stores happen under the lock.
    std::array<u16, 256> map;
    // Any controller the element does not name ends up unmapped: the table is replaced whole, not
    // merged.
    map.fill (noCommand);

    for (auto* child : mappingElement->getChildIterator())
    {
        const auto& tag = child->getTagName();

        if (! tag.startsWith ("CC"))
            continue;

        // Any number read from a state lands in 0..255, like the byte it was written from.
        const auto cc = trailingNumberModulo256 (tag);
        // A missing cId reads as 255, and every value is masked to 0..255. When two children name
        // the same controller, the later one wins; for example, CC300 with cId 260 maps controller
        // 44 to command 4.
        map[cc] = (u16) (child->getIntAttribute ("cId", 255) & 0xff);
    }

    {
        const juce::ScopedLock sl (callbackLock);
        learnCommandId.exchange (notLearning);

        for (size_t cc = 0; cc < map.size(); ++cc)
            ccToCommand[cc].store (map[cc]);
    }

    postMapUpdated();
}

int MidiMapping::getCommandForCC (u8 cc) const noexcept
{
    // Lock-free and relaxed: a reader sees each entry either before or after a concurrent change,
    // with no ordering against the other entries.
    const auto command = ccToCommand[cc].load (std::memory_order_relaxed);
    return command == noCommand ? -1 : (int) command;
}

int MidiMapping::getCCForCommandId (u8 commandId) const noexcept
{
    for (int cc = 0; cc < (int) ccToCommand.size(); ++cc)
        if (ccToCommand[(size_t) cc].load (std::memory_order_relaxed) == commandId)
            return cc;

    return -1;
}

std::vector<std::pair<u8, u8>> MidiMapping::getEntries() const
{
    // Pairs come in ascending controller order. Each entry is read on its own, so a concurrent
    // edit may show in some entries and not in others.
    std::vector<std::pair<u8, u8>> entries;

    for (int cc = 0; cc < (int) ccToCommand.size(); ++cc)
    {
        const auto command = ccToCommand[(size_t) cc].load();

        if (command != noCommand)
            entries.emplace_back ((u8) cc, (u8) command);
    }

    return entries;
}

//==============================================================================
void MidiMapping::controllerValueChanged (u8 commandId, u8 value)
{
    if (manager == nullptr || sequencers == nullptr)
        return;

    auto& riffs = *sequencers;
    // on holds from 64 up, while trigger fires only at exactly 127. Trigger commands therefore act
    // at a full press and ignore the values in between.
    const int v = juce::jmin ((int) value, 127);
    const bool on = v >= 64;
    const bool trigger = v == 127;
    // Scaling by 1/128 keeps v × N below N, so a truncated result stays in 0..N - 1: v = 127 with
    // N = 3 gives 2.98, which is motion 2.
    const float vSingle = (float) v * 0.0078125f;           // v / 128
    const double vDouble = (double) v * 0.0078125;
    const float vOver127 = (float) v / 127.0f;

    // Each target in index order, its flag read now, under its riff lock so the values a formula
    // reads (steps count, range, mode) are those the setters then see.
    const auto forTargets = [&riffs] (auto&& action)
    {
        for (auto& riff : riffs)
        {
            if (riff == nullptr || ! riff->isEditTarget())
                continue;

            const juce::ScopedLock sl (riff->getLock());
            action (*riff);
        }
    };

    const auto triggerTargets = [&] (auto&& action)
    {
        if (trigger)
            forTargets (action);
    };

    switch (commandId)
    {
        case 0:  triggerTargets ([] (Riff& r) { r.randomizeAll(); }); break;

        case 1: case 2: case 3: case 4:
            if (trigger)
                manager->setSelectedRiff ((u8) (commandId - 1));
            break;

        case 5: case 6: case 7: case 8:
            // Sets riff commandId - 5 directly from on, whether or not it is an edit target; an
            // empty slot is skipped.
            if (auto& riff = riffs[(size_t) (commandId - 5)])
                riff->setActive (on);
            break;

        case 9:  manager->setAllMode (on); break;

        case 20: forTargets ([&] (Riff& r) { r.setMotion ((Motion) (int) (vSingle * 3.0f)); }); break;
        case 21: triggerTargets ([] (Riff& r) { r.reverse(); }); break;
        case 22: triggerTargets ([] (Riff& r) { r.erase(); }); break;
        case 23: triggerTargets ([] (Riff& r) { r.fitToScale(); }); break;

        case 24:
            forTargets ([&] (Riff& r)
            {
                // The type lands in 1..57, and the notes are then fitted to the new scale under
                // the same riff lock.
                r.getScale().setType ((u16) ((int) (vSingle * 57.0f) + 1));
                r.fitToScale();
            });
            break;

        case 25: case 26: case 27: case 28: case 29: case 30:
        case 31: case 32: case 33: case 34: case 35: case 36:
            triggerTargets ([&] (Riff& r) { r.setKey ((u8) (commandId - 25)); });
            break;

        // The index stays below the step count: 16 steps at v = 127 give 15.875, so index 15.
        case 37: forTargets ([&] (Riff& r) { r.setRangeStart ((u8) (int) ((float) r.getStepsCount() * vSingle)); }); break;
        case 38: forTargets ([&] (Riff& r) { r.setRangeEnd ((u8) (int) ((float) r.getStepsCount() * vSingle)); }); break;
        case 39: forTargets ([&] (Riff& r) { r.setQuantization ((NoteLength) (int) (vSingle * 12.0f), true); }); break;
        case 40: forTargets ([&] (Riff& r) { r.setShuffle ((double) v / 127.0 * 100.0, true); }); break;
        // The step count lands in 1..64.
        case 41: forTargets ([&] (Riff& r) { r.setStepsCount ((u8) ((int) (vOver127 * 63.0f) + 1)); }); break;

        case 42:
        {
            // The selected riff's start is read under its own lock before any target's lock is
            // taken.
            int selectedStart = 0;

            {
                auto& selected = manager->selected();
                const juce::ScopedLock sl (selected.getLock());
                selectedStart = selected.getRange().start;
            }

            // The span comes from the selected riff; each target's end stays within its own
            // start and steps count.
            forTargets ([&] (Riff& r)
            {
                const int count = r.getStepsCount(), start = r.getRange().start;
                // For example, with a selected start of 4 and a target of 16 steps starting at 2,
                // v = 127 gives a span of 11 and an end of 13. The clamp keeps the end between
                // start and the last step, even when the span is negative.
                const int span = (int) ((float) (count - 1 - selectedStart) * vOver127);
                const int end = juce::jlimit (start, juce::jmax (start, count - 1), start + span);
                r.setRangeEnd ((u8) end);
            });
            break;
        }

        case 43: forTargets ([&] (Riff& r) { r.setTie (on); }); break;
        case 44: forTargets ([&] (Riff& r) { r.setSustain (on); }); break;

        case 45: case 46: case 47: case 48:
            triggerTargets ([&] (Riff& r) { r.setMode ((Mode) (commandId - 45)); });
            break;

        // Pitch takes v as it is (0..127). Duration and volume land in 0..99, and the octave state
        // in 0..4.
        case 49: forTargets ([&] (Riff& r) { r.setPitchForAllSteps ((u8) v, true); }); break;
        case 50: forTargets ([&] (Riff& r) { r.setDurationForAllSteps ((u8) (int) (vDouble * 100.0), true); }); break;
        case 51: forTargets ([&] (Riff& r) { r.setVolumeForAllSteps ((u8) (int) (vDouble * 100.0), true); }); break;
        case 52: triggerTargets ([] (Riff& r) { r.shift (-1); }); break;
        case 53: triggerTargets ([] (Riff& r) { r.shift (1); }); break;
        case 54: triggerTargets ([] (Riff& r) { r.transpose (-1); }); break;
        case 55: triggerTargets ([] (Riff& r) { r.transpose (1); }); break;
        case 56: forTargets ([&] (Riff& r) { r.setOctaveState ((u8) (int) (vDouble * 5.0), true); }); break;

        case 70:
            // Each trigger switches note locking on or off; from step locking it switches to note
            // locking.
            if (trigger)
                manager->setLockMode (manager->lockMode.load() == LockMode::lockNotes ? LockMode::none : LockMode::lockNotes);
            break;

        case 71:
            if (trigger)
                manager->setLockMode (manager->lockMode.load() == LockMode::lockSteps ? LockMode::none : LockMode::lockSteps);
            break;

        case 72:
            forTargets ([&] (Riff& r)
            {
                auto& d = r.getDice();

                // Each riff locks the dice setting of its own current mode.
                switch (r.getMode())
                {
                    case Mode::pitch:    d.setLockPitch (on); break;
                    case Mode::duration: d.setLockDuration (on); break;
                    case Mode::velocity: d.setLockVolume (on); break;
                    case Mode::density:  d.setLockDensity (on); break;
                }
            });
            break;

        case 73: triggerTargets ([] (Riff& r) { r.resetLocks(); }); break;
        // Active notes round over 0 up to the full step count, since vOver127 reaches 1.
        case 74: forTargets ([&] (Riff& r) { r.getDice().setActiveNotes ((u8) juce::roundToInt ((float) r.getStepsCount() * vOver127)); }); break;
        case 75: forTargets ([&] (Riff& r) { r.setInfinity (on, true); }); break;
        case 76: forTargets ([&] (Riff& r) { r.setInfinityTimes ((u8) juce::roundToInt ((double) v / 127.0 * 32.0)); }); break;
        case 77: forTargets ([&] (Riff& r) { r.getDice().setDensitySteps ((u8) (int) ((float) r.getStepsCount() * vSingle)); }); break;
        case 78: triggerTargets ([] (Riff& r) { r.resetAllDensitySteps(); }); break;
        case 79: forTargets ([&] (Riff& r) { r.getDice().setRootNotesOn (on); }); break;

        case 80:
            forTargets ([&] (Riff& r)
            {
                auto& d = r.getDice();
                // The dice lock keeps the active-notes count that the formula reads the same one
                // the setter sees.
                const juce::ScopedLock dl (d.getLock());
                d.setRootNotes ((u8) juce::roundToInt ((float) d.getActiveNotes() * vOver127));
            });
            break;

        case 81:
        case 82:
        {
            const bool start = commandId == 81;
            const int percent = juce::roundToInt (vOver127 * 100.0f);
            const int density = juce::roundToInt (7.0f * vOver127) + 1;

            // The dragged end moves; the other stays, and the moved one never passes it.
            const auto moved = [start] (juce::Range<int> range, int to)
            {
                // For example, with a range of 40..80, the start control at v = 100 gives 80..80,
                // and the end control at v = 20 gives 40..40.
                return start ? juce::Range<int> (juce::jmin (to, range.getEnd()), range.getEnd())
                             : juce::Range<int> (range.getStart(), juce::jmax (to, range.getStart()));
            };

            forTargets ([&] (Riff& r)
            {
                auto& d = r.getDice();
                const juce::ScopedLock dl (d.getLock());

                switch (r.getMode())
                {
                    case Mode::pitch:    d.setPitch (moved (d.getPitch(), v)); break;
                    case Mode::duration: d.setDuration (moved (d.getDuration(), percent)); break;
                    case Mode::velocity: d.setVolume (moved (d.getVolume(), percent)); break;
                    case Mode::density:  d.setDensity (moved (d.getDensity(), density)); break;
                }
            });
            break;
        }

        case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107:
        case 108: case 109: case 110: case 111: case 112: case 113: case 114: case 115:
            if (trigger)
                manager->requestFastPresetLoad (commandId - 100);
            break;

        default:
            break;
    }
}
} // namespace zarvel
