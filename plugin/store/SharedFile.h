#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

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
*/
class FileLock
{
public:
    /** Takes the lock of file, waiting up to timeoutMs; isLocked() tells whether it got it (not
        when the folder takes no lock file, something other than a regular file stands in its
        place, or another program held it all that time). */
    FileLock (const juce::File& file, int timeoutMs);
    ~FileLock();

    bool isLocked() const noexcept { return handle >= 0; }

    /** The lock file of file: beside what a link leads to, so every path to one file takes one lock. */
    static juce::File lockFileOf (const juce::File& file);

    static constexpr int defaultTimeoutMs = 10000;

private:
    int handle = -1;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
} // namespace zarvel
