#pragma once

// The unit of pixel storage behind VLImage: a reference-counted block of
// bytes (one tile, or the whole buffer of a flat image). Copies of an image
// share blocks; a writer that finds a block shared copies it first. Counts
// are atomic, so images that share blocks may live on different threads.

#include <QtGlobal>

#include <atomic>
#include <cstddef>

struct VLImageBlock
{
    using ReleaseFunction = void (*)(void* context, void* data);

    std::atomic<int> refs{1};
    std::size_t bytes = 0;
    void* data = nullptr;
    // Foreign memory (a buffer the image does not own): called with the
    // context and the data when the last reference goes; null for blocks of
    // our own.
    ReleaseFunction release = nullptr;
    void* context = nullptr;
    bool foreign = false;
};

namespace VLImageBlocks {

// Alignment of the pixel data of blocks of our own (a cache line, and what
// 256-bit vector loads like best).
constexpr std::size_t Alignment = 64;

// A new block of our own of the given size (1 reference), zero-filled when
// asked. Throws std::bad_alloc when memory is exhausted.
VLImageBlock* Allocate(std::size_t bytes, bool zero);

// A block over memory the caller owns (1 reference). release, when given, is
// called once with (context, data) when the last reference goes.
VLImageBlock* Wrap(void* data, std::size_t bytes, VLImageBlock::ReleaseFunction release, void* context);

// A new block of our own holding a copy of the block's bytes.
VLImageBlock* Duplicate(const VLImageBlock* block);

inline void Ref(VLImageBlock* block)
{
    if (block)
        block->refs.fetch_add(1, std::memory_order_relaxed);
}

// Drops one reference; the last one frees the block (or hands foreign memory
// back through its release function).
void Unref(VLImageBlock* block);

// Number of blocks of our own alive in the process and their bytes (for
// memory reports and for tests that look for leaks); free blocks kept in
// the pool below do not count.
qint64 LiveBlockCount();
qint64 LiveBlockBytes();

// Blocks of this size (one 64 KiB tile of the RGBA image) are recycled: a
// freed one goes to a pool (a few per thread, the rest shared up to a
// limit) and the next one is taken from it, so repeated passes that free as
// many tiles as they make ask the system for no new memory. The pool's free
// bytes (the shared part) and its limit, 256 MiB by default; lowering the
// limit frees what lies above it.
constexpr std::size_t PooledBlockBytes = std::size_t(128) * 128 * 4;
qint64 PooledBytesHeld();
void SetPoolLimit(qint64 bytes);

// Hands the shared pool's free blocks back (the limit stays) and asks the C
// library's allocator to return the free memory it keeps to the system:
// for when the work is closed and nothing will take tiles soon.
void ReleaseFreeMemory();

// Other keepers of free memory for the next image (a decoder's spare pixel
// block) let go of it in ReleaseFreeMemory too. A keeper is removed before
// its code goes.
void AddFreeMemoryKeeper(void (*release)());
void RemoveFreeMemoryKeeper(void (*release)());

// Reports a tile asked for outside an image's tile table (slot index
// index), from the image header's line: "Invalid tile index for getting the
// tile data %1", or, for a comparison of a slot's tile with another,
// "Invalid tile index for compare the tile data with fake".
void LogInvalidTile(const char* file, int line, int index);
void LogInvalidTileCompare(const char* file, int line);

} // namespace VLImageBlocks
