#pragma once

// The reduced pixels of one layer image or mask kept in a memory-mapped
// temporary page file while dynamic resolution scaling is enabled. The layer
// container makes them; layers and their snapshot copies hold them through a
// shared pointer, so the mapping goes with its last holder and no image over
// the mapped memory outlives it.

#include <QString>

#include <atomic>
#include <cstddef>

class KTPageFileBuffer
{
public:
    KTPageFileBuffer() = default;
    KTPageFileBuffer(const KTPageFileBuffer&) = delete;
    KTPageFileBuffer& operator=(const KTPageFileBuffer&) = delete;
    virtual ~KTPageFileBuffer() = default;

    int width = 0;
    int height = 0;
    void* view = nullptr;
    std::size_t bytes = 0;
    QString fileName;
    // Set while an image made over the view lives. A new reduced copy is
    // made over the view only when none is, so a copy still held (by a pass
    // that reads it) keeps its pixels.
    std::atomic<bool> imageOver{false};
};
