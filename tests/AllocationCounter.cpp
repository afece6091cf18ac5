#include "AllocationCounter.h"
#include <array>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;
thread_local int waits = 0;
thread_local int others = 0;

// A juce::CriticalSection holds nothing but its pthread mutex, so both have one address.
std::array<const void*, 32> allowedLocks {};
size_t numAllowedLocks = 0;

[[maybe_unused]] bool isAllowed (const void* mutex) noexcept
{
    if (numAllowedLocks == 0)
        return true;

    for (size_t i = 0; i < numAllowedLocks; ++i)
        if (allowedLocks[i] == mutex)
            return true;

    return false;
}

// A CriticalSection is its pthread mutex; glibc keeps the owning thread's id in it.
thread_local const void* watchedLocks[16] {};
thread_local int numWatchedLocks = 0;
thread_local int ownThreadId = 0;
thread_local int allocationsUnderLocks = 0;

void countIfUnderWatchedLock() noexcept
{
#if defined(__GLIBC__)
    for (int i = 0; i < numWatchedLocks; ++i)
    {
        if (static_cast<const pthread_mutex_t*> (watchedLocks[i])->__data.__owner == ownThreadId)
        {
            ++allocationsUnderLocks;
            return;
        }
    }
#endif
}
}

zt::CountAllocationsUnderLocks::CountAllocationsUnderLocks (std::initializer_list<const juce::CriticalSection*> locks)
{
    numWatchedLocks = 0;
    allocationsUnderLocks = 0;
    ownThreadId = (int) gettid();

    for (auto* lock : locks)
        if (numWatchedLocks < 16)
            watchedLocks[numWatchedLocks++] = lock;
}

zt::CountAllocationsUnderLocks::~CountAllocationsUnderLocks() { numWatchedLocks = 0; }
int zt::CountAllocationsUnderLocks::count() const { return allocationsUnderLocks; }

bool zt::CountAllocationsUnderLocks::available()
{
#if defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}

zt::CountAllocations::CountAllocations()
{
    allocations = waits = others = 0;
    counting = true;
}
zt::CountAllocations::~CountAllocations() { counting = false; }
int zt::CountAllocations::count() const { return allocations; }
int zt::CountAllocations::lockWaits() const { return waits; }
int zt::CountAllocations::otherLocks() const { return others; }

void zt::CountAllocations::allowLocks (std::initializer_list<const void*> locks)
{
    numAllowedLocks = 0;

    for (auto* lock : locks)
        if (numAllowedLocks < allowedLocks.size())
            allowedLocks[numAllowedLocks++] = lock;
}

// JUCE's containers (MidiBuffer, Array, HeapBlock) take their memory from malloc, not operator
// new, so with glibc the C allocator itself is counted. Sanitizers bring their own allocator: there
// only operator new is counted.
#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    #define ZT_COUNTS_MALLOC 1

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        if (counting)
            ++allocations;

        if (numWatchedLocks > 0)
            countIfUnderWatchedLock();

        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        if (counting)
            ++allocations;

        if (numWatchedLocks > 0)
            countIfUnderWatchedLock();

        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        if (counting)
            ++allocations;

        if (numWatchedLocks > 0)
            countIfUnderWatchedLock();

        return __libc_realloc (p, size);
    }
}
#else
    #define ZT_COUNTS_MALLOC 0
#endif

// A lock taken while counting is tried first: when another thread holds it, that is a wait. A lock
// outside the allowed ones is counted apart.
#if ZT_COUNTS_MALLOC
    #include <dlfcn.h>
    #include <pthread.h>

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
    {
        if (! isAllowed (mutex))
            ++others;

        if (pthread_mutex_trylock (mutex) == 0)
            return 0;

        ++waits;
    }

    return next (mutex);
}
#endif

bool zt::CountAllocations::countsLockWaits()
{
    return ZT_COUNTS_MALLOC != 0;
}

// Every form of operator new and delete is replaced, all on malloc and free, so no form meets a
// partner from another allocator.
namespace
{
void* allocate (std::size_t size) noexcept
{
    if (! ZT_COUNTS_MALLOC)
    {
        if (counting)
            ++allocations;

        if (numWatchedLocks > 0)
            countIfUnderWatchedLock();
    }

    return std::malloc (size != 0 ? size : 1);
}

void* allocateOrThrow (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
