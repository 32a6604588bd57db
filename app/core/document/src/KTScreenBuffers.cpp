#include "KTScreenBuffers.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace KTScreenBuffers {
namespace {

// Sits in front of the pixels (which so start 64-byte aligned) and is the
// image's clean-up information.
struct alignas(64) Block
{
    std::size_t bytes;
};

// A frame is made while the one before is shown and the one before that
// may still be held on its way out: a steady run of the view has up to
// four screens in flight, so four free buffers carry it without a new one.
constexpr std::size_t Kept = 4;

class Pool
{
public:
    Block* Get(std::size_t bytes)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (auto it = m_free.begin(); it != m_free.end(); ++it) {
                if ((*it)->bytes == bytes) {
                    Block* block = *it;
                    m_free.erase(it);
                    return block;
                }
            }
        }
        // The size of an aligned block is a whole number of alignments.
        constexpr std::size_t Align = alignof(Block);
        void* memory = std::aligned_alloc(Align, (sizeof(Block) + bytes + Align - 1) / Align * Align);
        if (!memory)
            return nullptr;
        return new (memory) Block{bytes};
    }

    void Put(Block* block)
    {
        Block* dropped = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_free.push_back(block);
            if (m_free.size() > Kept) {
                dropped = m_free.front();
                m_free.erase(m_free.begin());
            }
        }
        std::free(dropped);
    }

    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_free.size();
    }

private:
    std::mutex m_lock;
    std::vector<Block*> m_free;
};

// Never destroyed: pixmaps held by objects that go at exit may still hand
// their buffers back.
Pool& Instance()
{
    static Pool* pool = new Pool;
    return *pool;
}

void GiveBack(void* info)
{
    Instance().Put(static_cast<Block*>(info));
}

} // namespace

QImage Take(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return QImage();
    // The image's own limit: all its bytes counted in an int.
    const qint64 line = qint64(width) * 4;
    if (line * height > std::numeric_limits<int>::max())
        return QImage();
    Block* block = Instance().Get(std::size_t(line * height));
    if (!block)
        return QImage();
    auto* pixels = reinterpret_cast<uchar*>(block + 1);
    QImage image(pixels, width, height, int(line), format, &GiveBack, block);
    if (image.isNull())
        std::free(block); // never handed out: not worth keeping
    return image;
}

QImage CopyOf(const QImage& image)
{
    QImage copy = image.depth() == 32 ? Take(image.width(), image.height(), image.format()) : QImage();
    if (copy.isNull())
        return image.copy();
    const std::size_t line = std::size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(copy.scanLine(y), image.constScanLine(y), line);
    copy.setDevicePixelRatio(image.devicePixelRatio());
    return copy;
}

std::size_t FreeCount()
{
    return Instance().Count();
}

} // namespace KTScreenBuffers
