#include "SharedFile.h"
#include "Storage.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvel
{
namespace
{
    std::int64_t nanoseconds (const timespec& t) { return (std::int64_t) t.tv_sec * 1000000000 + t.tv_nsec; }

    const char* kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))
            return "a folder";
        if (S_ISFIFO (mode))
            return "a FIFO";
        if (S_ISLNK (mode))
            return "a symbolic link";
        if (S_ISSOCK (mode))
            return "a socket";
        return "a device";
    }

    /** Opened so that opening cannot wait (a FIFO would wait for a writer) and no link is followed. */
    int openWithoutWaiting (const juce::String& path, int flags)
    {
        return ::open (path.toRawUTF8(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    }

    /**
        The waiters' queue beside a lock file: "<lock file>.<n>", each locked by its waiter while
        it waits. A new waiter takes the next number after every entry there.
    */
    class Queue
    {
    public:
        explicit Queue (const juce::File& lockFile)
            : folder (lockFile.getParentDirectory()),
              prefix (lockFile.getFileName() + ".")
        {}

        ~Queue() { leave(); }

        /** Whether a waiter holds an entry now. */
        bool anyoneWaiting() const
        {
            const auto entries = list();
            return std::any_of (entries.begin(), entries.end(), [this] (const Entry& e) { return isHeld (e); });
        }

        /** Makes this waiter's entry; false when none can be made (then it waits without turns). */
        bool join()
        {
            auto entries = list();
            auto number = entries.empty() ? (std::uint64_t) 1 : entries.back().number + 1;

            for (int tries = 0; tries < 100 && fd < 0; ++tries, ++number)
            {
                fd = openWithoutWaiting (pathOf (number), O_RDWR | O_CREAT | O_EXCL);

                if (fd < 0 && errno != EEXIST)
                    return false;

                if (fd >= 0)
                    own = number;
            }

            if (fd < 0)
                return false;

            // Another waiter looking at it may hold it for a moment.
            for (int tries = 0; ::flock (fd, LOCK_EX | LOCK_NB) != 0; ++tries)
            {
                if (tries == 100)
                {
                    leave();
                    return false;
                }

                juce::Thread::sleep (1);
            }

            // Those that came first: any entry made after this one has a higher number.
            ahead.clear();

            for (auto& e : list())
                if (e.number < own)
                    ahead.push_back (e);

            return true;
        }

        /** Whether a waiter that came first still waits; entries that are no longer locked (their
            waiter took the lock, gave up or died) drop out. */
        bool anyoneAhead()
        {
            ahead.erase (std::remove_if (ahead.begin(), ahead.end(), [this] (const Entry& e) { return ! isHeld (e); }), ahead.end());
            return ! ahead.empty();
        }

        void leave()
        {
            if (fd < 0)
                return;

            // Gone before it is let go, so that no one takes it for a dead waiter's.
            ::unlink (pathOf (own).toRawUTF8());
            ::close (fd);
            fd = -1;
        }

    private:
        struct Entry
        {
            std::uint64_t number;
            juce::String path;
        };

        juce::String pathOf (std::uint64_t number) const { return folder.getChildFile (prefix + juce::String ((juce::int64) number)).getFullPathName(); }

        /** The entries, by number. */
        std::vector<Entry> list() const
        {
            std::vector<Entry> entries;

            for (auto& name : namesStartingWith (folder, prefix))
            {
                const auto digits = name.substring (prefix.length());

                if (digits.isNotEmpty() && digits.length() <= 18 && digits.containsOnly ("0123456789"))
                    entries.push_back ({ (std::uint64_t) digits.getLargeIntValue(), folder.getChildFile (name).getFullPathName() });
            }

            std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.number < b.number; });
            return entries;
        }

        /** Whether the entry's waiter holds it. One that nobody has held for a while is a dead
            waiter's, and is removed (its maker locks it the moment it has made it). */
        static bool isHeld (const Entry& e)
        {
            const int f = openWithoutWaiting (e.path, O_RDONLY);

            if (f < 0)
                return false;

            struct stat info = {};
            bool held = false;

            if (::fstat (f, &info) == 0 && S_ISREG (info.st_mode))
            {
                held = ::flock (f, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;

                if (! held && std::time (nullptr) - info.st_ctime > staleSeconds)
                {
                    // Removed only while it is still the entry looked at.
                    struct stat now = {};

                    if (::lstat (e.path.toRawUTF8(), &now) == 0 && now.st_ino == info.st_ino && now.st_dev == info.st_dev)
                        ::unlink (e.path.toRawUTF8());
                }
            }

            ::close (f);
            return held;
        }

        static constexpr int staleSeconds = 10;

        const juce::File folder;
        const juce::String prefix;
        std::vector<Entry> ahead;
        std::uint64_t own = 0;
        int fd = -1;
    };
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

FileLock::FileLock (const juce::File& file, int timeoutMs, const std::atomic<bool>* cancel)
{
    const auto lockFile = lockFileOf (file);
    const auto path = lockFile.getFullPathName();

    // Created with its folder, as the file itself would be; nothing is ever written into it.
    if (! Storage::makeFolder (lockFile.getParentDirectory()))
    {
        why = "the folder " + lockFile.getParentDirectory().getFullPathName() + " could not be made";
        return;
    }

    // Only a regular file is locked: anything else there fails the change, as a lock held too long does.
    handle = openWithoutWaiting (path, O_RDWR | O_CREAT);

    if (handle < 0)
        handle = openWithoutWaiting (path, O_RDONLY);

    const auto error = errno;
    struct stat info = {};

    if (handle >= 0 ? ::fstat (handle, &info) == 0 && ! S_ISREG (info.st_mode) : ::lstat (path.toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        why = "the lock file " + path + " is " + kindOf (info.st_mode) + ", not a plain file";
    else if (handle < 0)
        why = "the lock file " + path + " could not be opened (" + juce::String (std::strerror (error)) + ")";

    if (why.isNotEmpty())
    {
        if (handle >= 0)
            ::close (handle);

        handle = -1;
        return;
    }

    const auto tryLock = [this] { return ::flock (handle, LOCK_EX | LOCK_NB) == 0; };

    // Whether nobody holds the lock now: a shared hold of a moment tells, without taking it.
    const auto isFree = [this] { return ::flock (handle, LOCK_SH | LOCK_NB) == 0 && ::flock (handle, LOCK_UN) == 0; };

    // Nobody waits: no turn to take.
    Queue queue (lockFile);

    if (! queue.anyoneWaiting() && tryLock())
        return;

    // Without an entry of its own (a folder it may not write to) it still waits, only not in turn.
    queue.join();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double freeSince = 0;

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! queue.anyoneAhead())
        {
            if (tryLock())
                return;
        }
        else if (! isFree())
        {
            freeSince = 0;
        }
        else if (freeSince == 0)
        {
            freeSince = now;
        }
        else if (now - freeSince >= passAfterMs && tryLock())
        {
            // A waiter ahead that leaves the lock free this long is stopped (Ctrl+Z, a debugger,
            // a frozen host): it holds its turn, not the lock, and is passed.
            return;
        }

        if (cancel != nullptr && cancel->load())
            break;

        if (now - start >= timeoutMs)
        {
            why = "another program held the lock file " + path + " for " + juce::String ((now - start) / 1000.0, 1) + " s";
            break;
        }

        juce::Thread::sleep (2);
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

std::vector<juce::String> namesStartingWith (const juce::File& folder, const juce::String& prefix)
{
    std::vector<juce::String> names;

    if (auto* dir = ::opendir (folder.getFullPathName().toRawUTF8()))
    {
        while (auto* entry = ::readdir (dir))
        {
            const auto name = juce::String::fromUTF8 (entry->d_name);

            if (name.startsWith (prefix))
                names.push_back (name);
        }

        ::closedir (dir);
    }

    std::sort (names.begin(), names.end());
    return names;
}
} // namespace zarvel
