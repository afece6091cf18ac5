#pragma once

#include <initializer_list>

namespace juce
{
class CriticalSection;
}

namespace zt
{
/** Counts the heap allocations the calling thread makes while it lives, and the times it finds
        a mutex held by another thread and has to wait. The test program replaces the global
        operator new (and with glibc, malloc and pthread_mutex_lock) for this. */
struct CountAllocations
{
    CountAllocations();
    ~CountAllocations();
    int count() const;
    int lockWaits() const;

    /** The locks taken while counting that are not among those given to allowLocks(). */
    int otherLocks() const;

    /** False in builds whose sanitizer owns the mutex functions: lockWaits() and otherLocks()
            stay 0 there. */
    static bool countsLockWaits();

    /** The locks (juce::CriticalSection or pthread mutexes) a counting thread may take; every
            other one it takes counts in otherLocks(). Set while no thread counts. */
    static void allowLocks (std::initializer_list<const void*> locks);
};

/** Counts the heap allocations the calling thread makes, while it lives, with any of the given
        locks held: what the message thread does under the locks the audio thread takes. Up to 16
        locks. */
struct CountAllocationsUnderLocks
{
    explicit CountAllocationsUnderLocks (std::initializer_list<const juce::CriticalSection*> locks);
    ~CountAllocationsUnderLocks();
    int count() const;

    /** False where a lock's owner cannot be read (outside glibc): count() stays 0 there. */
    static bool available();
};
}
