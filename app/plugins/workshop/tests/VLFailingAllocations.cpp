// The program's operator new and delete for the workshop tests (see
// VLFailingAllocations.h): malloc and free, as the runtime's, with the
// refusal in front. Every form is replaced, so memory never passes between
// this allocator and another one (a sanitizer's included).
#include "VLFailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so reading them allocates nothing.
thread_local std::size_t t_failingAllocationsFrom = 0;
thread_local int t_failingAllocationsRefused = 0;

void* FailingAllocatorAllocate(std::size_t size)
{
    if (t_failingAllocationsFrom != 0 && size >= t_failingAllocationsFrom) {
        ++t_failingAllocationsRefused;
        throw std::bad_alloc();
    }
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* memory = std::malloc(size))
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void* FailingAllocatorTryAllocate(std::size_t size) noexcept
{
    try {
        return FailingAllocatorAllocate(size);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

namespace VLTest {

FailLargeAllocations::FailLargeAllocations(std::size_t from) : m_previous(t_failingAllocationsFrom), m_refusedBefore(t_failingAllocationsRefused)
{
    t_failingAllocationsFrom = from;
}

FailLargeAllocations::~FailLargeAllocations()
{
    t_failingAllocationsFrom = m_previous;
}

int FailLargeAllocations::Refused() const
{
    return t_failingAllocationsRefused - m_refusedBefore;
}

} // namespace VLTest

void* operator new(std::size_t size)
{
    return FailingAllocatorAllocate(size);
}

void* operator new[](std::size_t size)
{
    return FailingAllocatorAllocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return FailingAllocatorTryAllocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return FailingAllocatorTryAllocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
