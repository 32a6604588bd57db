#include "VLImageBlock.h"

#include "VLColorLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::atomic<qint64> g_liveBlocks{0};
std::atomic<qint64> g_liveBytes{0};

// Header and data in one allocation: the data starts at the first aligned
// offset after the header.
constexpr std::size_t HeaderSpace =
    (sizeof(VLImageBlock) + VLImageBlocks::Alignment - 1) / VLImageBlocks::Alignment * VLImageBlocks::Alignment;

std::size_t TotalBytes(std::size_t bytes)
{
    return (HeaderSpace + bytes + VLImageBlocks::Alignment - 1) / VLImageBlocks::Alignment * VLImageBlocks::Alignment;
}

// Free tile memory kept for the next tile. A full pass frees as many tiles
// (the composite it replaces, group buffers) as the next one takes; handing
// them back to the system made every pass fault each page in again (the
// allocator returns freed memory at the top of its heaps at once). Each
// thread keeps a few tiles of its own, so the pool's lock is taken once per
// handful; the shared list keeps up to its limit and frees the rest.
constexpr std::size_t PooledBytes = VLImageBlocks::PooledBlockBytes;
constexpr int ThreadCapacity = 32;
constexpr int Batch = ThreadCapacity / 2;

struct SharedPool
{
    std::mutex mutex;
    std::vector<void*> free;
    std::size_t limit = std::size_t(256) << 20;
};

// Never destroyed: threads may hand tiles back while the process ends.
SharedPool& SharedBlockPool()
{
    static SharedPool* pool = new SharedPool;
    return *pool;
}

// Takes the shared pool's lock; frees what lies above the limit.
void GiveToShared(void** memory, int count)
{
    SharedPool& pool = SharedBlockPool();
    std::vector<void*> excess;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        const std::size_t room = pool.limit / TotalBytes(PooledBytes);
        for (int i = 0; i < count; ++i) {
            if (pool.free.size() < room)
                pool.free.push_back(memory[i]);
            else
                excess.push_back(memory[i]);
        }
    }
    for (void* m : excess)
        std::free(m);
}

// Set once a thread's cache is gone (the thread ends); blocks freed later on
// that thread, by destructors of static objects for instance, go straight
// to the shared pool. Trivially destructible, so it outlives the cache.
thread_local bool t_cacheGone = false;

struct ThreadCache
{
    void* blocks[ThreadCapacity];
    int count = 0;
    ~ThreadCache()
    {
        GiveToShared(blocks, count);
        count = 0;
        t_cacheGone = true;
    }
};

ThreadCache& BlockCache()
{
    thread_local ThreadCache cache;
    return cache;
}

void* TakePooled()
{
    if (t_cacheGone) {
        SharedPool& pool = SharedBlockPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.free.empty())
            return nullptr;
        void* memory = pool.free.back();
        pool.free.pop_back();
        return memory;
    }
    ThreadCache& cache = BlockCache();
    if (cache.count == 0) {
        SharedPool& pool = SharedBlockPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        const int take = int(std::min<std::size_t>(Batch, pool.free.size()));
        for (int i = 0; i < take; ++i) {
            cache.blocks[cache.count++] = pool.free.back();
            pool.free.pop_back();
        }
    }
    return cache.count > 0 ? cache.blocks[--cache.count] : nullptr;
}

void GivePooled(void* memory)
{
    if (t_cacheGone) {
        GiveToShared(&memory, 1);
        return;
    }
    ThreadCache& cache = BlockCache();
    if (cache.count == ThreadCapacity) {
        GiveToShared(cache.blocks + ThreadCapacity - Batch, Batch);
        cache.count -= Batch;
    }
    cache.blocks[cache.count++] = memory;
}

} // namespace

namespace VLImageBlocks {

VLImageBlock* Allocate(std::size_t bytes, bool zero)
{
    void* memory = bytes == PooledBytes ? TakePooled() : nullptr;
    if (!memory)
        memory = std::aligned_alloc(Alignment, TotalBytes(bytes));
    if (!memory)
        throw std::bad_alloc();
    auto* block = new (memory) VLImageBlock;
    block->bytes = bytes;
    block->data = static_cast<char*>(memory) + HeaderSpace;
    if (zero)
        std::memset(block->data, 0, bytes);
    g_liveBlocks.fetch_add(1, std::memory_order_relaxed);
    g_liveBytes.fetch_add(qint64(bytes), std::memory_order_relaxed);
    return block;
}

VLImageBlock* Wrap(void* data, std::size_t bytes, VLImageBlock::ReleaseFunction release, void* context)
{
    auto* block = new VLImageBlock;
    block->bytes = bytes;
    block->data = data;
    block->release = release;
    block->context = context;
    block->foreign = true;
    return block;
}

VLImageBlock* Duplicate(const VLImageBlock* block)
{
    VLImageBlock* copy = Allocate(block->bytes, false);
    std::memcpy(copy->data, block->data, block->bytes);
    return copy;
}

void Unref(VLImageBlock* block)
{
    if (!block)
        return;
    if (block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (block->foreign) {
        if (block->release)
            block->release(block->context, block->data);
        delete block;
        return;
    }
    g_liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    g_liveBytes.fetch_sub(qint64(block->bytes), std::memory_order_relaxed);
    const std::size_t bytes = block->bytes;
    block->~VLImageBlock();
    if (bytes == PooledBytes)
        GivePooled(block);
    else
        std::free(block);
}

qint64 PooledBytesHeld()
{
    SharedPool& pool = SharedBlockPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return qint64(pool.free.size() * PooledBytes);
}

void SetPoolLimit(qint64 bytes)
{
    SharedPool& pool = SharedBlockPool();
    std::vector<void*> excess;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.limit = std::size_t(std::max<qint64>(0, bytes));
        const std::size_t room = pool.limit / TotalBytes(PooledBytes);
        while (pool.free.size() > room) {
            excess.push_back(pool.free.back());
            pool.free.pop_back();
        }
    }
    for (void* m : excess)
        std::free(m);
}

namespace {

struct Keepers
{
    std::mutex mutex;
    std::vector<void (*)()> list;
};

// Never destroyed: a plug-in removes its keeper while the process ends.
Keepers& TheKeepers()
{
    static Keepers* keepers = new Keepers;
    return *keepers;
}

} // namespace

void AddFreeMemoryKeeper(void (*release)())
{
    Keepers& k = TheKeepers();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (release && std::find(k.list.begin(), k.list.end(), release) == k.list.end())
        k.list.push_back(release);
}

void RemoveFreeMemoryKeeper(void (*release)())
{
    Keepers& k = TheKeepers();
    std::lock_guard<std::mutex> lock(k.mutex);
    k.list.erase(std::remove(k.list.begin(), k.list.end(), release), k.list.end());
}

void ReleaseFreeMemory()
{
    {
        Keepers& k = TheKeepers();
        std::lock_guard<std::mutex> lock(k.mutex);
        for (void (*release)() : k.list)
            release();
    }
    SharedPool& pool = SharedBlockPool();
    std::vector<void*> held;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        held.swap(pool.free);
    }
    for (void* m : held)
        std::free(m);
#if defined(__GLIBC__)
    // Freed memory inside its heaps stays with the allocator otherwise.
    malloc_trim(0);
#endif
}

qint64 LiveBlockCount()
{
    return g_liveBlocks.load(std::memory_order_relaxed);
}

qint64 LiveBlockBytes()
{
    return g_liveBytes.load(std::memory_order_relaxed);
}

} // namespace VLImageBlocks

namespace VLImageBlocks {

void LogInvalidTile(const char* file, int line, int index)
{
    VLColorLog::Write(file, line, QStringLiteral("Invalid tile index for getting the tile data %1").arg(index));
}

void LogInvalidTileCompare(const char* file, int line)
{
    VLColorLog::Write(file, line, QStringLiteral("Invalid tile index for compare the tile data with fake"));
}

} // namespace VLImageBlocks
