#pragma once

#include "SharedFile.h"
#include "Types.h"
#include "UserScales.h"
#include <juce_core/juce_core.h>
#include <mutex>
#include <set>
#include <vector>

namespace zarvel
{
/**
    The scales file of the process's user scales (UserScales), kept in step with the other
    programs that use it.

    A change (add a scale, remove one) is made under the file's lock (FileLock): the file is read
    again when another program changed it since this process last read or wrote it, the change is
    applied to the table and the table is written. A new scale's id is chosen there, from the
    file's ids, those of the process's table and those its riffs use (UserScales::isInUse), so no
    id is ever given twice. A change that could not be written stays in the table, and again on
    top of the file whenever it is read, until a write takes it.

    A scale this process could not write may find its id given to another program's scale when
    the file is read again: it takes a fresh one, and the followers (every instance's riffs and
    history) move to it with it, so a riff keeps playing, and a project keeps naming, its scale.

    One per file for the life of the process, so a scale kept after a failed write outlives the
    instances that come and go. The file is small: this runs on the caller's thread (the message
    thread, or the thread that builds an instance).
*/
class ScalesStore
{
public:
    static ScalesStore& forFile (const juce::File& scalesFile);

    /** What holds user-scale ids (an instance's riffs and undo history): told when scales of the
        process took other ids, on the thread that read the file, while the store's mutex is held
        (so it must not call the store). */
    class Follower
    {
    public:
        virtual ~Follower() = default;
        virtual void userScalesRenumbered (const UserScales::Renumbering&) = 0;
    };

    /** Followers of every store of the process: the table of user scales is the process's. A
        follower removed is told nothing more once this returns. */
    static void addFollower (Follower*);
    static void removeFollower (Follower*);

    /** Takes the file into the table when it changed since this process last read or wrote it
        (or was never read): a cheap look at its size and times first. A missing or unreadable
        file leaves the table as it is (an unreadable one is kept aside, under the file's lock).
        True when the table was read again. */
    bool refresh();

    /** Adds a scale; returns its id (0 when none is left, and nothing was added) and whether the
        file took it. */
    std::pair<u16, bool> add (const juce::String& name, const std::set<u8>& notes);

    /** Removes a scale; false when the file could not take it. */
    bool remove (u16 id);

    /** Writes the table, with the changes the file does not hold yet; false when it could not. */
    bool write();

    /** How long a change waits for another program's hold on the file. */
    static constexpr int lockTimeoutMs = 2000;

    /** Why the last change could not take the file's lock, naming the lock file; empty when it
        took it. Message thread. */
    juce::String lockProblem() const;

    const juce::File file;

    explicit ScalesStore (const juce::File& scalesFile);

private:
    struct Change
    {
        bool added = false;
        juce::String name;
        std::set<u8> notes;
        u16 id = 0;
    };

    enum class Look
    {
        same, // unchanged, missing, or unreadable: the table as it was
        read,
        unavailable // the system could not open or read it now
    };

    /** Takes the file into the table when it changed since this process last read or wrote it;
        records an unreadable one. Under mutex. */
    Look look();

    /** Moves an unreadable file aside. Under the file's lock. */
    void keepUnreadableAside();
    bool writeLocked();

    static std::mutex& followersMutex();
    static std::vector<Follower*>& followers();

    /** Takes the file's lock for a change, and notes why not. Under mutex. */
    bool lockFor (const FileLock&);

    mutable std::mutex mutex;
    juce::String lastLockProblem;
    FileStamp stamp;
    bool everRead = false, unreadableFileInPlace = false;
    std::vector<Change> unwritten;

    JUCE_DECLARE_NON_COPYABLE (ScalesStore)
};
} // namespace zarvel
