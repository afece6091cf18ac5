#pragma once

#include "Riff.h"
#include <array>

namespace juce { class AudioProcessor; }

namespace zarvel
{

/**
    The undo history: a ring of 40 snapshots of all four riffs, no redo.

    Every editor change opens an action before it touches a riff (which snapshots the riffs once)
    and ends it afterwards; a drag is one action from mouse-down to mouse-up. undo() writes the
    last snapshot back into all four riffs in one hold of the callback lock, as their setters
    would, and each riff posts its own notifications after. Message thread only; the ring is
    fixed, so nothing allocates.
*/
class UndoManager
{
public:
    static constexpr int historySize = 40;
    static constexpr int numRiffs = 4;

    struct RiffSnapshot
    {
        Step steps[Limits::maxSteps] {};
        SequencerRange range;
        NoteLength quantization = noteLength1_16;
        u8 stepsCount = 16;
        double shuffle = 0.0;
        Motion motion = Motion::forward;
        bool tie = false;
        bool sustain = false;
        bool infinity = false;
        u8 infinityTimes = 1;

        juce::Range<int> pitch, duration, volume, density;
        bool lockPitch = false;
        bool lockDuration = false;
        bool lockVolume = false;
        bool lockDensity = false;
        u8 activeNotes = 16;
        u8 rootNotes = 4;
        bool rootNotesOn = true;
        u8 densitySteps = 2;

        u16 scaleTypeId = Scale::defaultTypeId;
        u8 key = 0;

        bool active = true;
    };

    struct HistoryEntry
    {
        bool used = false;
        std::array<RiffSnapshot, numRiffs> riffs;
        double tempo = 0.0;   // 0: no standalone tempo was taken
    };

    /** The processor gives the callback lock and the play head; the riffs are 0 to 3 in order. */
    UndoManager (juce::AudioProcessor& processor, const std::array<Riff*, numRiffs>& sequencers);

    /** Snapshots the riffs into the next entry, unless an action is already open. */
    void startUndoableAction();

    /** Closes the open action, making its snapshot the one the next undo restores. */
    void endUndoableAction();

    /** Restores the last snapshot (ending an open action first); does nothing when none is left. */
    void undo();

    /** Forgets every snapshot and any open action (a full state load). */
    void clear();

    juce::AudioProcessor& processor;
    std::array<Riff*, numRiffs> sequencers;
    std::array<HistoryEntry, historySize> history;
    u8 currentIndex = 0;
    bool actionStarted = false;
    bool standalone = false;

private:
    static void take (const Riff& riff, RiffSnapshot& into);
    /** Caller holds the callback lock; takes the riff's locks and records the posts. */
    static void restore (Riff& riff, const RiffSnapshot& from, PendingPosts& posts);

    JUCE_DECLARE_NON_COPYABLE (UndoManager)
};
} // namespace zarvel
