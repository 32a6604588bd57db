#pragma once

// The pool behind the tile store: a list of segments (one mapped page file
// of 1,280 tiles each, newest first) and the free list threaded through the
// free tiles themselves. The pool only grows; segments go with the pool.
// Not locked: the tile store guards it.

#include <QString>

#include <QtGlobal>

#include <memory>

class VLPageFile;

class VLMemoryPool
{
public:
    static constexpr qint64 TILE_SIZE = 65536;
    static constexpr qint64 TILES_PER_SEGMENT = 1280;
    static constexpr qint64 SEGMENT_SIZE = TILE_SIZE * TILES_PER_SEGMENT;

    // Creates the first segment in `folder` at once; throws its page file's
    // error.
    explicit VLMemoryPool(const QString& folder);
    ~VLMemoryPool();

    VLMemoryPool(const VLMemoryPool&) = delete;
    VLMemoryPool& operator=(const VLMemoryPool&) = delete;

    // The head of the free list, growing by one segment when it is empty.
    // A failed growth throws and leaves the pool as it was.
    void* Pop();
    void Push(void* tile);

    qint64 GetFreeCount() const { return m_freeCount; }
    int GetSegmentCount() const;

private:
    struct Segment
    {
        std::unique_ptr<VLPageFile> file;
        char* base = nullptr;
        Segment* next = nullptr;
    };

    void Grow();

    QString m_folder;
    Segment* m_segments = nullptr;
    void* m_freeHead = nullptr;
    qint64 m_freeCount = 0;
};
