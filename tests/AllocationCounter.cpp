#include "AllocationCounter.h"
#include <cstdlib>
#include <new>

// Every form of operator new and delete is replaced, all on malloc and free, so no form meets a
// partner from another allocator.
namespace
{
    thread_local bool counting = false;
    thread_local int allocations = 0;

    void* allocate (std::size_t size) noexcept
    {
        if (counting)
            ++allocations;

        return std::malloc (size != 0 ? size : 1);
    }

    void* allocateOrThrow (std::size_t size)
    {
        if (auto* p = allocate (size))
            return p;

        throw std::bad_alloc();
    }
}

zt::CountAllocations::CountAllocations()  { allocations = 0; counting = true; }
zt::CountAllocations::~CountAllocations() { counting = false; }
int zt::CountAllocations::count() const   { return allocations; }

void* operator new (std::size_t size)                              { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                            { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void operator delete (void* p) noexcept                            { std::free (p); }
void operator delete[] (void* p) noexcept                          { std::free (p); }
void operator delete (void* p, std::size_t) noexcept               { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept             { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept     { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept   { std::free (p); }
