#pragma once

namespace zt
{
    /** Counts the heap allocations the calling thread makes while it lives. The test program
        replaces the global operator new for this. */
    struct CountAllocations
    {
        CountAllocations();
        ~CountAllocations();
        int count() const;
    };
}
