/*
 * Hands out fixed-size tiles from page-file segments, keeping free ones in a last-in, first-out
 * list whose links lie in the tiles themselves. Pop adds a segment when the list is empty.
 * Segments are released with the pool, which ends every tile still in use.
 */
#include "VLMemoryPool.h"

#include "VLPageFile.h"

#include <cstring>

namespace {

void* NextOf(void* tile)
{
    void* next;
    std::memcpy(&next, tile, sizeof next);
    return next;
}

void SetNext(void* tile, void* next)
{
    std::memcpy(tile, &next, sizeof next);
}

} // namespace

VLMemoryPool::VLMemoryPool(const QString& folder)
    : m_folder(folder)
{
    Grow();
}

VLMemoryPool::~VLMemoryPool()
{
    while (m_segments) {
        Segment* next = m_segments->next;
        delete m_segments;
        m_segments = next;
    }
}

void VLMemoryPool::Grow()
{
    // Everything that can fail comes before the pool changes.
    auto segment = std::make_unique<Segment>();
    segment->file = std::make_unique<VLPageFile>(m_folder, SEGMENT_SIZE);
    segment->base = segment->file->GetView();

    char* base = segment->base;
    for (qint64 i = 0; i + 1 < TILES_PER_SEGMENT; ++i)
        SetNext(base + i * TILE_SIZE, base + (i + 1) * TILE_SIZE);
    SetNext(base + (TILES_PER_SEGMENT - 1) * TILE_SIZE, nullptr);

    segment->next = m_segments;
    m_segments = segment.release();
    // Head and count are replaced, not joined to older ones, so Grow may run only while the free
    // list is empty, as in the constructor and Pop; remaining free tiles would be lost.
    m_freeHead = base;
    m_freeCount = TILES_PER_SEGMENT;
}

void* VLMemoryPool::Pop()
{
    if (!m_freeHead)
        Grow();
    void* tile = m_freeHead;
    m_freeHead = NextOf(tile);
    --m_freeCount;
    return tile;
}

void VLMemoryPool::Push(void* tile)
{
    SetNext(tile, m_freeHead);
    m_freeHead = tile;
    ++m_freeCount;
}

int VLMemoryPool::GetSegmentCount() const
{
    int count = 0;
    for (const Segment* segment = m_segments; segment; segment = segment->next)
        ++count;
    return count;
}
