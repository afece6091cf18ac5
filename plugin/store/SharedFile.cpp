#include "SharedFile.h"
#include "Storage.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvel
{
namespace
{
    std::int64_t nanoseconds (const timespec& t) { return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec; }
} // namespace

FileStamp FileStamp::of (const juce::File& file)
{
    struct stat info = {};
    FileStamp stamp;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return stamp;

    stamp.exists = true;
    stamp.device = (std::uint64_t) info.st_dev;
    stamp.inode = (std::uint64_t) info.st_ino;
    stamp.size = (std::int64_t) info.st_size;
#if JUCE_MAC
    stamp.modified = nanoseconds (info.st_mtimespec);
    stamp.changed = nanoseconds (info.st_ctimespec);
#else
    stamp.modified = nanoseconds (info.st_mtim);
    stamp.changed = nanoseconds (info.st_ctim);
#endif
    return stamp;
}

juce::File FileLock::lockFileOf (const juce::File& file)
{
    const auto target = Storage::linkTarget (file);
    return target.getSiblingFile ("." + target.getFileName() + ".lock");
}

FileLock::FileLock (const juce::File& file, int timeoutMs)
{
    const auto path = lockFileOf (file);

    // Created with its folder, as the file itself would be; nothing is ever written into it.
    if (! Storage::makeFolder (path.getParentDirectory()))
        return;

    // Opened so that opening cannot wait (a FIFO would wait for a writer) and no link is followed;
    // only a regular file is locked. Anything else there fails the change, as a lock held too long does.
    const auto open = [&path] (int flags) {
        return ::open (path.getFullPathName().toRawUTF8(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    };

    handle = open (O_RDWR | O_CREAT);

    if (handle < 0)
        handle = open (O_RDONLY);

    if (handle < 0)
        return;

    if (struct stat info; ::fstat (handle, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (handle);
        handle = -1;
        return;
    }

    // Polled without blocking, so a program that hangs while it holds the lock costs a failed
    // write instead of a hung one.
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    for (int wait = 1;; wait = juce::jmin (wait * 2, 20))
    {
        if (::flock (handle, LOCK_EX | LOCK_NB) == 0)
            return;

        if (errno != EWOULDBLOCK && errno != EINTR)
            break;

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            break;

        juce::Thread::sleep (wait);
    }

    ::close (handle);
    handle = -1;
}

FileLock::~FileLock()
{
    // Closing the only descriptor of this acquisition lets go of the lock.
    if (handle >= 0)
        ::close (handle);
}
} // namespace zarvel
