#pragma once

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

        /** False in builds whose sanitizer owns the mutex functions: lockWaits() stays 0 there. */
        static bool countsLockWaits();
    };
}
