#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <vector>

namespace zarvel
{
/**
    What tells this process that another one changed a file of the user folder: the identity,
    size and times of what the path leads to (a link is followed). Each write replaces the file
    through a new one, so a change shows even within one tick of the clock.
*/
struct FileStamp
{
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified = 0, changed = 0; // the times in nanoseconds

    /** The file as it is now; a cheap system call. */
    static FileStamp of (const juce::File&);

    bool operator== (const FileStamp& o) const noexcept
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size && modified == o.modified && changed == o.changed;
    }

    bool operator!= (const FileStamp& o) const noexcept { return ! operator== (o); }
};

/**
    The lock that makes one program at a time read, change and write a file of the user folder.

    A lock file beside the file (".presets.xml.lock"), held with flock: every acquisition opens it
    anew, so two holders in one process exclude each other as two processes do (fcntl's locks,
    which JUCE's InterProcessLock takes, belong to the whole process). The system lets go of it
    when its holder dies. Not reentrant: a thread that holds it must not take it again.

    Waiters take turns in the order they came: each holds a numbered entry of its own beside the
    lock file (".presets.xml.lock.7", locked with flock while it waits) and takes the lock once no
    live entry with a lower number is left. A holder that has just let go and wants the lock again
    queues behind those already waiting, so a busy program cannot starve the others. An entry whose
    program died is no longer locked and counts for nothing; the next waiter removes it. A waiter
    that sees the lock free for passAfterMs while one ahead of it has not taken it (a program
    stopped while it waits) takes it all the same. Nothing blocks: the waits are short sleeps, so
    a program that hangs while it holds the lock costs a failed acquisition after the timeout,
    never a hung one.
*/
class FileLock
{
public:
    /** Takes the lock of file, waiting up to timeoutMs, or until cancel is set (it is tried once
        all the same). isLocked() tells whether it got it. */
    FileLock (const juce::File& file, int timeoutMs, const std::atomic<bool>* cancel = nullptr);
    ~FileLock();

    bool isLocked() const noexcept { return handle >= 0; }

    /** Why it is not locked, naming the lock file ("the lock file /…/.presets.xml.lock is a folder,
        not a plain file"); empty when it is locked or the wait was cancelled. */
    const juce::String& problem() const noexcept { return why; }

    /** The lock file of file: beside what a link leads to, so every path to one file takes one lock. */
    static juce::File lockFileOf (const juce::File& file);

    static constexpr int defaultTimeoutMs = 10000;

    /** How long the lock stays free before a waiter passes those ahead of it. */
    static constexpr int passAfterMs = 100;

private:
    int handle = -1;
    juce::String why;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};

/** The names in folder that start with prefix (hidden ones too), sorted; empty when it cannot be read. */
std::vector<juce::String> namesStartingWith (const juce::File& folder, const juce::String& prefix);
} // namespace zarvel
