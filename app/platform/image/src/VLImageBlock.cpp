#include "VLImageBlock.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<qint64> g_liveBlocks{0};
std::atomic<qint64> g_liveBytes{0};

// Header and data in one allocation: the data starts at the first aligned
// offset after the header.
constexpr std::size_t HeaderSpace =
    (sizeof(VLImageBlock) + VLImageBlocks::Alignment - 1) / VLImageBlocks::Alignment * VLImageBlocks::Alignment;

} // namespace

namespace VLImageBlocks {

VLImageBlock* Allocate(std::size_t bytes, bool zero)
{
    std::size_t total = HeaderSpace + bytes;
    total = (total + Alignment - 1) / Alignment * Alignment;
    void* memory = std::aligned_alloc(Alignment, total);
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
    block->~VLImageBlock();
    std::free(block);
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
