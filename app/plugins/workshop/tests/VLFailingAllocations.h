#pragma once

// The allocator of the workshop tests: while a FailLargeAllocations lives,
// every allocation through operator new of at least its size, made on the
// thread that made it, throws std::bad_alloc, as one past the limit of the
// address space does. Other threads and smaller allocations are served as
// ever (the image library's own blocks and QImage do not go through it).

#include <cstddef>

namespace VLTest {

class FailLargeAllocations
{
public:
    explicit FailLargeAllocations(std::size_t from);
    ~FailLargeAllocations();
    FailLargeAllocations(const FailLargeAllocations&) = delete;
    FailLargeAllocations& operator=(const FailLargeAllocations&) = delete;

    // How many allocations were refused so far.
    int Refused() const;

private:
    std::size_t m_previous;
    int m_refusedBefore;
};

} // namespace VLTest
