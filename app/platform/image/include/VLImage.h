#pragma once

// The program's image: width x height pixels of type T, kept either in tiles
// of TW x TH pixels (a table of shared, reference-counted blocks; an absent
// tile reads as all zero) or flat, in one buffer of width x height pixels row
// after row. The RGBA image of the documents is VLImage<KTRGBA32i,128,128>:
// 64 KiB tiles.
//
// Sharing. Copying or assigning an image shares its blocks (one atomic count
// per block); the first write into a shared block copies it (copy on write),
// so writing into a copy never changes the image it came from. Clone() makes
// a copy that shares nothing.
//
// Threads. Readers may run on any number of threads. Writers may write
// DIFFERENT ROWS of one image at the same time through WriteLine, SetPixel,
// TileForWrite and RowForWrite: the detaching of a shared block is done once,
// under the image's mutex. Copying, assigning, resizing or filling an image
// while another thread writes into it is the caller's business (the
// document's layer locks).
//
// Metadata kept with the pixels and taken over by copies: a rectangle (by
// default (0, 0, width, height); callers use its top-left as a position), the
// colour profile, the resolution (96 x 96 dpi by default), the EXIF list, the
// clip link and the fill-layer flag.

#include "KTRGBA32i.h"
#include "VLCMSProfile.h"
#include "VLEXIFElement.h"
#include "VLImageBlock.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>

template <class T, int TW, int TH>
class VLImage
{
public:
    using Pixel = T;
    static constexpr int TileWidth = TW;
    static constexpr int TileHeight = TH;
    static constexpr int TilePixels = TW * TH;
    static constexpr std::size_t TileBytes = std::size_t(TW) * TH * sizeof(T);

    // The null image: 0 x 0, no storage.
    VLImage() = default;

    // A transparent (all zero) image; tiled in TW x TH tiles, else flat. A
    // negative side counts as 0. Tiles are made on first write. A size whose
    // tile table could not be counted throws std::length_error; memory that
    // runs out throws std::bad_alloc (a flat buffer on its first write).
    VLImage(int width, int height, bool tiled = true)
    {
        Init(width, height, tiled);
    }

    // A flat image over memory the caller owns (for instance a memory-mapped
    // file): width x height pixels row after row at buffer. The image writes
    // into that memory while it is the only holder of it; a copy that writes
    // gets a buffer of its own. release, when given, is called with (context,
    // buffer) when the last image lets go of the memory.
    VLImage(int width, int height, T* buffer, VLImageBlock::ReleaseFunction release = nullptr, void* context = nullptr)
    {
        m_width = std::max(0, width);
        m_height = std::max(0, height);
        m_tiled = false;
        m_rect = QRect(0, 0, m_width, m_height);
        m_slotCount = 1;
        m_slots.reset(new std::atomic<VLImageBlock*>[1]);
        m_slots[0].store(buffer ? VLImageBlocks::Wrap(buffer, std::size_t(m_width) * m_height * sizeof(T), release, context)
                                : nullptr,
                         std::memory_order_relaxed);
    }

    VLImage(const VLImage& other) { CopyFrom(other); }
    VLImage(VLImage&& other) noexcept { MoveFrom(other); }
    VLImage& operator=(const VLImage& other)
    {
        if (this != &other) {
            VLImage copy(other);
            Release();
            MoveFrom(copy);
        }
        return *this;
    }
    VLImage& operator=(VLImage&& other) noexcept
    {
        if (this != &other) {
            Release();
            MoveFrom(other);
        }
        return *this;
    }
    ~VLImage() { Release(); }

    // ---- size and layout ------------------------------------------------

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    QSize Size() const { return QSize(m_width, m_height); }
    // (0, 0, width, height).
    QRect GetImageRect() const { return QRect(0, 0, m_width, m_height); }
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }
    bool IsNull() const { return IsEmpty(); }
    bool IsTiled() const { return m_tiled; }
    // Tiles across and down: (width + TW - 1) / TW and (height + TH - 1) / TH.
    int TilesAcross() const { return m_tiled ? m_tilesX : 0; }
    int TilesDown() const { return m_tiled ? m_tilesY : 0; }
    int TileCount() const { return m_tiled ? m_slotCount : 0; }

    // ---- metadata -------------------------------------------------------

    QRect GetRect() const { return m_rect; }
    void SetRect(const QRect& rect) { m_rect = rect; }
    QPoint GetPosition() const { return m_rect.topLeft(); }

    const VLCMSProfile& GetProfile() const { return m_profile; }
    void SetProfile(const VLCMSProfile& profile) { m_profile = profile; }

    double GetDPIX() const { return m_dpiX; }
    double GetDPIY() const { return m_dpiY; }
    void SetDPI(double dpi) { m_dpiX = m_dpiY = dpi; }
    void SetDPI(double dpiX, double dpiY)
    {
        m_dpiX = dpiX;
        m_dpiY = dpiY;
    }

    const QList<VLEXIFElement>& GetEXIF() const { return m_exif; }
    void SetEXIF(const QList<VLEXIFElement>& exif) { m_exif = exif; }

    // Profile, resolution and EXIF list of another image (the rectangle and
    // the clip link stay).
    template <class Other>
    void TakeAttributes(const Other& other)
    {
        m_profile = other.GetProfile();
        m_dpiX = other.GetDPIX();
        m_dpiY = other.GetDPIY();
        m_exif = other.GetEXIF();
    }

    // The clip link of a clipping layer's image: the clip base's image, the
    // place where the base's position is kept, and an on flag. The image only
    // keeps the two addresses (it owns neither); the document keeps them
    // valid while the link is on, and copies carry the link along.
    void SetClipLink(const VLImage* baseImage, const QPoint* basePosition, bool on = true)
    {
        m_clipBase = baseImage;
        m_clipBasePosition = basePosition;
        m_clipOn = on;
    }
    void SetClipLinkOn(bool on) { m_clipOn = on; }
    void ClearClipLink() { SetClipLink(nullptr, nullptr, false); }
    const VLImage* GetClipBase() const { return m_clipBase; }
    const QPoint* GetClipBasePosition() const { return m_clipBasePosition; }
    bool IsClipLinkOn() const { return m_clipOn && m_clipBase; }

    // Marks images rendered for a colour-fill layer; copied like the rest.
    bool IsFillLayerImage() const { return m_fillLayerImage; }
    void SetFillLayerImage(bool on) { m_fillLayerImage = on; }

    // ---- pixels ---------------------------------------------------------

    // One pixel; a column or row outside the image throws std::out_of_range.
    T GetPixel(int x, int y) const
    {
        CheckInside(x, y);
        int run = 0;
        const T* p = ConstRow(x, y, &run);
        return p ? *p : T();
    }
    void SetPixel(int x, int y, T value)
    {
        CheckInside(x, y);
        int run = 0;
        *RowForWrite(x, y, &run) = value;
    }

    // Copies `bytes` bytes worth of pixels of row `row` starting at `column`
    // into the buffer (ReadLine) or from it (WriteLine), across tiles; a run
    // that passes the right edge is cut there. False when the row or the
    // column lies outside the image (nothing moved).
    bool ReadLine(int row, int column, T* buffer, int bytes) const
    {
        if (row < 0 || row >= m_height || column < 0 || column >= m_width || !buffer || bytes < 0)
            return false;
        int count = std::min(int(bytes / int(sizeof(T))), m_width - column);
        int x = column;
        while (count > 0) {
            int run = 0;
            const T* src = ConstRow(x, row, &run);
            run = std::min(run, count);
            if (src)
                std::memcpy(static_cast<void*>(buffer), src, std::size_t(run) * sizeof(T));
            else
                std::memset(static_cast<void*>(buffer), 0, std::size_t(run) * sizeof(T));
            buffer += run;
            x += run;
            count -= run;
        }
        return true;
    }
    bool WriteLine(int row, int column, const T* buffer, int bytes)
    {
        if (row < 0 || row >= m_height || column < 0 || column >= m_width || !buffer || bytes < 0)
            return false;
        int count = std::min(int(bytes / int(sizeof(T))), m_width - column);
        int x = column;
        while (count > 0) {
            int run = 0;
            T* dst = RowForWrite(x, row, &run);
            run = std::min(run, count);
            std::memcpy(static_cast<void*>(dst), buffer, std::size_t(run) * sizeof(T));
            buffer += run;
            x += run;
            count -= run;
        }
        return true;
    }

    // Read access to the run of pixels that starts at (x, y) and lies in one
    // tile row (tiled) or image row (flat): *run receives its length (to the
    // tile's or the image's right edge). Null for an absent tile (all zero).
    // (x, y) must lie inside the image.
    const T* ConstRow(int x, int y, int* run) const
    {
        if (!m_tiled) {
            *run = m_width - x;
            VLImageBlock* block = m_slots[0].load(std::memory_order_acquire);
            return block ? static_cast<const T*>(block->data) + std::size_t(y) * m_width + x : nullptr;
        }
        const int tx = x / TW;
        const int inX = x - tx * TW;
        *run = std::min(TW - inX, m_width - x);
        VLImageBlock* block = m_slots[(y / TH) * m_tilesX + tx].load(std::memory_order_acquire);
        return block ? static_cast<const T*>(block->data) + (y % TH) * TW + inX : nullptr;
    }

    // Write access to the same run; the tile (or the flat buffer) becomes
    // this image's own first (made when absent, copied when shared).
    T* RowForWrite(int x, int y, int* run)
    {
        if (!m_tiled) {
            *run = m_width - x;
            return static_cast<T*>(OwnSlot(0, std::size_t(m_width) * m_height * sizeof(T))) + std::size_t(y) * m_width + x;
        }
        const int tx = x / TW;
        const int inX = x - tx * TW;
        *run = std::min(TW - inX, m_width - x);
        T* tile = static_cast<T*>(OwnSlot((y / TH) * m_tilesX + tx, TileBytes));
        return tile + (y % TH) * TW + inX;
    }

    // ---- tiles ----------------------------------------------------------

    // The pixels of tile (tx, ty), TW x TH row after row (the parts of edge
    // tiles beyond the image are kept but mean nothing); null when the tile is
    // absent or the image is flat or (tx, ty) is outside the table.
    // A tile outside the table of a tiled image is logged ("Invalid tile
    // index for getting the tile data %1", the slot index).
    const T* GetTile(int tx, int ty) const
    {
        if (!m_tiled)
            return nullptr;
        if (!TileInTable(tx, ty)) {
            VLImageBlocks::LogInvalidTile(__FILE__, __LINE__, ty * m_tilesX + tx);
            return nullptr;
        }
        VLImageBlock* block = m_slots[ty * m_tilesX + tx].load(std::memory_order_acquire);
        return block ? static_cast<const T*>(block->data) : nullptr;
    }
    bool HasTile(int tx, int ty) const { return GetTile(tx, ty) != nullptr; }
    // The tile as this image's own, made (zero) when absent, copied when
    // shared; null for a flat image or a tile outside the table.
    T* TileForWrite(int tx, int ty)
    {
        if (!m_tiled)
            return nullptr;
        if (!TileInTable(tx, ty)) {
            VLImageBlocks::LogInvalidTile(__FILE__, __LINE__, ty * m_tilesX + tx);
            return nullptr;
        }
        return static_cast<T*>(OwnSlot(ty * m_tilesX + tx, TileBytes));
    }
    T* AllocateTile(int tx, int ty) { return TileForWrite(tx, ty); }
    bool TileInTable(int tx, int ty) const { return tx >= 0 && ty >= 0 && tx < m_tilesX && ty < m_tilesY; }

    // A new zero-filled block of pixel memory of that many bytes, holding
    // one reference (VLImageBlocks::Ref / Unref share and free it; AdoptTile
    // takes it over); null for 0 bytes. Throws std::bad_alloc when memory
    // runs out.
    static VLImageBlock* MakeZeroedBuffer(std::size_t bytes)
    {
        return bytes ? VLImageBlocks::Allocate(bytes, true) : nullptr;
    }
    // Whether the tile's block is held by another image too (false for an
    // absent tile).
    bool IsTileShared(int tx, int ty) const
    {
        if (!m_tiled)
            return false;
        if (!TileInTable(tx, ty)) {
            VLImageBlocks::LogInvalidTileCompare(__FILE__, __LINE__);
            return false;
        }
        VLImageBlock* block = m_slots[ty * m_tilesX + tx].load(std::memory_order_acquire);
        return block && (block->refs.load(std::memory_order_acquire) > 1);
    }
    // Drops tile (tx, ty): it reads as all zero again.
    void FreeTile(int tx, int ty)
    {
        if (!m_tiled || tx < 0 || ty < 0 || tx >= m_tilesX || ty >= m_tilesY)
            return;
        VLImageBlocks::Unref(m_slots[ty * m_tilesX + tx].exchange(nullptr, std::memory_order_acq_rel));
    }

    // Lets tile (tx, ty) share the block of the other image's tile (otx,
    // oty) (an absent tile there makes this one absent). Both images must be
    // tiled alike; false when a tile lies outside its table.
    bool ShareTile(int tx, int ty, const VLImage& other, int otx, int oty)
    {
        if (!m_tiled || !other.m_tiled || tx < 0 || ty < 0 || tx >= m_tilesX || ty >= m_tilesY || otx < 0 ||
            oty < 0 || otx >= other.m_tilesX || oty >= other.m_tilesY)
            return false;
        VLImageBlock* block = other.m_slots[oty * other.m_tilesX + otx].load(std::memory_order_acquire);
        VLImageBlocks::Ref(block);
        VLImageBlocks::Unref(m_slots[ty * m_tilesX + tx].exchange(block, std::memory_order_acq_rel));
        return true;
    }

    // Puts a block in the slot of tile (tx, ty), taking over the caller's
    // reference (the block must hold TileBytes bytes; null makes the tile
    // absent). For tiles kept in memory of someone else's, such as the tile
    // store: wrap it with VLImageBlocks::Wrap, fill it, adopt it. False
    // (block untouched) for a flat image or a tile outside the table.
    bool AdoptTile(int tx, int ty, VLImageBlock* block)
    {
        if (!m_tiled || tx < 0 || ty < 0 || tx >= m_tilesX || ty >= m_tilesY || (block && block->bytes < TileBytes))
            return false;
        VLImageBlocks::Unref(m_slots[ty * m_tilesX + tx].exchange(block, std::memory_order_acq_rel));
        return true;
    }

    // Makes every tile that meets the region (image coordinates) this image's
    // own, so that later writers in the region never copy (for work that
    // hands raw tile pointers to other code); a flat image owns its buffer
    // afterwards.
    void OwnTiles(const QRect& region)
    {
        const QRect r = region.intersected(GetImageRect());
        if (r.isEmpty())
            return;
        if (!m_tiled) {
            OwnSlot(0, std::size_t(m_width) * m_height * sizeof(T));
            return;
        }
        for (int ty = r.top() / TH; ty <= r.bottom() / TH; ++ty)
            for (int tx = r.left() / TW; tx <= r.right() / TW; ++tx)
                OwnSlot(ty * m_tilesX + tx, TileBytes);
    }
    // Owns all storage (nothing shared with other images afterwards; absent
    // tiles stay absent).
    void Detach()
    {
        for (int i = 0; i < m_slotCount; ++i) {
            VLImageBlock* block = m_slots[i].load(std::memory_order_acquire);
            if (block && block->refs.load(std::memory_order_acquire) > 1)
                OwnSlot(i, block->bytes);
        }
    }
    // Whether some block of pixels is shared between the two images.
    bool SharesStorageWith(const VLImage& other) const
    {
        for (int i = 0; i < m_slotCount; ++i) {
            VLImageBlock* block = m_slots[i].load(std::memory_order_acquire);
            if (!block)
                continue;
            for (int j = 0; j < other.m_slotCount; ++j)
                if (other.m_slots[j].load(std::memory_order_acquire) == block)
                    return true;
        }
        return false;
    }

    // ---- flat buffer ----------------------------------------------------

    // The buffer of a flat image (null for a tiled or empty one). Bits()
    // makes the buffer this image's own first, ConstBits() does not (it is
    // null while a fresh flat image has not been written yet: all zero).
    const T* ConstBits() const
    {
        if (m_tiled || m_slotCount == 0)
            return nullptr;
        VLImageBlock* block = m_slots[0].load(std::memory_order_acquire);
        return block ? static_cast<const T*>(block->data) : nullptr;
    }
    T* Bits()
    {
        if (m_tiled || m_slotCount == 0 || IsEmpty())
            return nullptr;
        return static_cast<T*>(OwnSlot(0, std::size_t(m_width) * m_height * sizeof(T)));
    }
    T* ScanLine(int y)
    {
        T* bits = Bits();
        return bits ? bits + std::size_t(y) * m_width : nullptr;
    }

    // ---- whole-image operations ----------------------------------------

    // Every pixel takes the value. A tiled image fills one tile and lets
    // every slot share it (a later write copies only the tile it touches).
    // Nothing happens to an image of width or height 0.
    void Fill(T value)
    {
        if (IsEmpty())
            return;
        if (!m_tiled) {
            const std::size_t count = std::size_t(m_width) * m_height;
            T* bits = static_cast<T*>(OwnSlot(0, count * sizeof(T), /*keepContent*/ false));
            std::fill(bits, bits + count, value);
            return;
        }
        VLImageBlock* tile = VLImageBlocks::Allocate(TileBytes, false);
        std::fill(static_cast<T*>(tile->data), static_cast<T*>(tile->data) + TilePixels, value);
        for (int i = 0; i < m_slotCount; ++i) {
            VLImageBlocks::Ref(tile);
            VLImageBlocks::Unref(m_slots[i].exchange(tile, std::memory_order_acq_rel));
        }
        VLImageBlocks::Unref(tile);
    }
    void FillUniform(T value) { Fill(value); }

    // Writes the value into every tile that exists, or, with allocate, into
    // every tile (making the missing ones); a flat image: every pixel.
    void FillTiles(T value, bool allocate)
    {
        if (IsEmpty())
            return;
        if (!m_tiled || allocate) {
            Fill(value);
            return;
        }
        for (int i = 0; i < m_slotCount; ++i) {
            if (!m_slots[i].load(std::memory_order_acquire))
                continue;
            T* tile = static_cast<T*>(OwnSlot(i, TileBytes, false));
            std::fill(tile, tile + TilePixels, value);
        }
    }

    // A deep copy that shares no block: tiled when `tiled` is set or this
    // image is tiled, else flat; size, rectangle, profile, resolution, EXIF
    // list, clip link and flags come along.
    VLImage Clone(bool tiled = false) const
    {
        VLImage copy;
        Clone(copy, tiled);
        return copy;
    }
    void Clone(VLImage& target, bool tiled) const
    {
        VLImage copy(m_width, m_height, tiled || m_tiled);
        copy.CopyMetadata(*this);
        if (copy.m_tiled == m_tiled) {
            for (int i = 0; i < m_slotCount; ++i) {
                VLImageBlock* block = m_slots[i].load(std::memory_order_acquire);
                if (block)
                    copy.m_slots[i].store(VLImageBlocks::Duplicate(block), std::memory_order_relaxed);
            }
        } else {
            copy.CopyPixelsFrom(*this, QPoint(0, 0), GetImageRect(), true);
        }
        target = std::move(copy);
    }

    // A new flat image holding the part of this image inside the rectangle,
    // clipped to the image, with this image's profile and resolution; when
    // the overlap is empty or the whole image, a deep copy of the whole image.
    VLImage Copy(const QRect& rect) const
    {
        const QRect r = rect.intersected(GetImageRect());
        if (r.isEmpty() || r == GetImageRect())
            return Clone(false);
        return CopyRegion(r);
    }

    // A new flat image of the rectangle's size holding this image's pixels
    // inside the rectangle (pixels beyond the image are 0), with the profile,
    // resolution and EXIF list; its rectangle is (0, 0, w, h), also written
    // to *outRect. An empty rectangle gives the null image.
    VLImage CopyRegion(const QRect& rect, QRect* outRect = nullptr) const
    {
        VLImage result;
        if (rect.isEmpty()) {
            if (outRect)
                *outRect = QRect();
            return result;
        }
        result = VLImage(rect.width(), rect.height(), false);
        result.TakeAttributes(*this);
        result.CopyPixelsFrom(*this, QPoint(0, 0), rect, true);
        if (outRect)
            *outRect = result.GetImageRect();
        return result;
    }

    // A new image (tiled like this one) holding the part of the rectangle
    // that lies inside the image; the null image when nothing does.
    VLImage Crop(const QRect& rect) const
    {
        const QRect r = rect.intersected(GetImageRect());
        VLImage result;
        if (r.isEmpty())
            return result;
        result = VLImage(r.width(), r.height(), m_tiled);
        result.TakeAttributes(*this);
        if (m_tiled && r.left() % TW == 0 && r.top() % TH == 0) {
            // Tile-aligned: the crop shares whole tiles (the cut edge tiles
            // keep pixels beyond the new size, which mean nothing).
            for (int ty = 0; ty < result.m_tilesY; ++ty)
                for (int tx = 0; tx < result.m_tilesX; ++tx) {
                    VLImageBlock* block =
                        m_slots[(ty + r.top() / TH) * m_tilesX + tx + r.left() / TW].load(std::memory_order_acquire);
                    VLImageBlocks::Ref(block);
                    result.m_slots[ty * result.m_tilesX + tx].store(block, std::memory_order_relaxed);
                }
            return result;
        }
        result.CopyPixelsFrom(*this, QPoint(0, 0), r, true);
        return result;
    }

    // Cuts a copy between two images: the source rectangle to the source
    // image, the destination rectangle to the destination image, the cut
    // destination moved onto the source (by source top-left - destination
    // top-left) and intersected with the cut source. False when any step is
    // empty; else where to read, where to write and how much.
    static bool ClipCopyRegion(const QSize& sourceSize, const QRect& sourceRect, const QSize& destSize,
                               const QRect& destRect, QPoint* sourcePos, QPoint* destPos, QSize* size)
    {
        const QRect s = sourceRect.intersected(QRect(QPoint(0, 0), sourceSize));
        const QRect d = destRect.intersected(QRect(QPoint(0, 0), destSize));
        if (s.isEmpty() || d.isEmpty())
            return false;
        const QPoint shift = sourceRect.topLeft() - destRect.topLeft();
        const QRect common = d.translated(shift).intersected(s);
        if (common.isEmpty())
            return false;
        if (sourcePos)
            *sourcePos = common.topLeft();
        if (destPos)
            *destPos = common.topLeft() - shift;
        if (size)
            *size = common.size();
        return true;
    }

    // Copies the part of the source rectangle that fits, top-left aligned
    // with the destination rectangle and cut to both images
    // (ClipCopyRegion). replace copies every pixel; without it only pixels
    // whose alpha byte is not 0 (for 4-byte pixels; other pixel types copy
    // all). A null rectangle stands for the whole image. False when nothing
    // was copied.
    bool CopyRect(const VLImage& source, const QRect& sourceRect, const QRect& destRect, bool replace = true)
    {
        const QRect sr = sourceRect.isNull() ? source.GetImageRect() : sourceRect;
        const QRect dr = destRect.isNull() ? GetImageRect() : destRect;
        QPoint sp, dp;
        QSize size;
        if (!ClipCopyRegion(source.Size(), sr, Size(), dr, &sp, &dp, &size))
            return false;
        if (&source == this) {
            const VLImage snapshot(source);
            CopyPixelsFrom(snapshot, dp, QRect(sp, size), replace);
        } else {
            CopyPixelsFrom(source, dp, QRect(sp, size), replace);
        }
        return true;
    }

    // Equal when sizes and all pixels agree (absent tiles count as zero).
    bool operator==(const VLImage& other) const
    {
        if (m_width != other.m_width || m_height != other.m_height)
            return false;
        for (int y = 0; y < m_height; ++y) {
            int x = 0;
            while (x < m_width) {
                int runA = 0, runB = 0;
                const T* a = ConstRow(x, y, &runA);
                const T* b = other.ConstRow(x, y, &runB);
                const int run = std::min(runA, runB);
                for (int i = 0; i < run; ++i) {
                    const T pa = a ? a[i] : T();
                    const T pb = b ? b[i] : T();
                    if (std::memcmp(&pa, &pb, sizeof(T)) != 0)
                        return false;
                }
                x += run;
            }
        }
        return true;
    }
    bool operator!=(const VLImage& other) const { return !(*this == other); }

    // The image's mutex, for callers that serialise work on one image.
    QMutex* GetMutex() const { return &m_mutex; }

private:
    void Init(int width, int height, bool tiled)
    {
        m_width = std::max(0, width);
        m_height = std::max(0, height);
        m_tiled = tiled;
        m_rect = QRect(0, 0, m_width, m_height);
        if (IsEmpty()) {
            m_tilesX = m_tilesY = 0;
            m_slotCount = 0;
            return;
        }
        if (tiled) {
            m_tilesX = int((qint64(m_width) + TW - 1) / TW);
            m_tilesY = int((qint64(m_height) + TH - 1) / TH);
            // A tile table that cannot be counted is an impossible size.
            if (qint64(m_tilesX) * m_tilesY > qint64(1) << 30) {
                m_width = m_height = m_tilesX = m_tilesY = 0;
                throw std::length_error("VLImage: impossible image size");
            }
            m_slotCount = m_tilesX * m_tilesY;
        } else {
            m_tilesX = m_tilesY = 0;
            m_slotCount = 1;
        }
        m_slots.reset(new std::atomic<VLImageBlock*>[m_slotCount]);
        for (int i = 0; i < m_slotCount; ++i)
            m_slots[i].store(nullptr, std::memory_order_relaxed);
    }

    void CopyMetadata(const VLImage& other)
    {
        m_rect = other.m_rect;
        m_profile = other.m_profile;
        m_dpiX = other.m_dpiX;
        m_dpiY = other.m_dpiY;
        m_exif = other.m_exif;
        m_clipBase = other.m_clipBase;
        m_clipBasePosition = other.m_clipBasePosition;
        m_clipOn = other.m_clipOn;
        m_fillLayerImage = other.m_fillLayerImage;
    }

    void CopyFrom(const VLImage& other)
    {
        m_width = other.m_width;
        m_height = other.m_height;
        m_tiled = other.m_tiled;
        m_tilesX = other.m_tilesX;
        m_tilesY = other.m_tilesY;
        m_slotCount = other.m_slotCount;
        CopyMetadata(other);
        if (m_slotCount > 0) {
            m_slots.reset(new std::atomic<VLImageBlock*>[m_slotCount]);
            for (int i = 0; i < m_slotCount; ++i) {
                VLImageBlock* block = other.m_slots[i].load(std::memory_order_acquire);
                VLImageBlocks::Ref(block);
                m_slots[i].store(block, std::memory_order_relaxed);
            }
        }
    }

    void MoveFrom(VLImage& other)
    {
        m_width = other.m_width;
        m_height = other.m_height;
        m_tiled = other.m_tiled;
        m_tilesX = other.m_tilesX;
        m_tilesY = other.m_tilesY;
        m_slotCount = other.m_slotCount;
        m_slots = std::move(other.m_slots);
        CopyMetadata(other);
        m_profile = std::move(other.m_profile);
        other.m_width = other.m_height = 0;
        other.m_tilesX = other.m_tilesY = other.m_slotCount = 0;
    }

    void Release()
    {
        for (int i = 0; i < m_slotCount; ++i)
            VLImageBlocks::Unref(m_slots[i].exchange(nullptr, std::memory_order_acq_rel));
        m_slots.reset();
        m_slotCount = 0;
    }

    // The block of slot i as this image's own. keepContent false skips the
    // copy of a shared block's bytes (the caller overwrites them all).
    void* OwnSlot(int i, std::size_t bytes, bool keepContent = true)
    {
        // A block held once is ours only while the slot still holds it: a
        // writer on another thread may just have put its own copy in the
        // slot and let go of this one, which the other image now holds alone
        // (writing into it would change that image).
        VLImageBlock* block = m_slots[i].load(std::memory_order_acquire);
        if (block && block->refs.load(std::memory_order_acquire) == 1
            && m_slots[i].load(std::memory_order_acquire) == block)
            return block->data;
        QMutexLocker lock(&m_mutex);
        block = m_slots[i].load(std::memory_order_acquire);
        if (block && block->refs.load(std::memory_order_acquire) == 1)
            return block->data;
        VLImageBlock* own;
        if (!block) {
            own = VLImageBlocks::Allocate(bytes, true);
        } else if (keepContent) {
            own = VLImageBlocks::Duplicate(block);
        } else {
            own = VLImageBlocks::Allocate(block->bytes, false);
        }
        m_slots[i].store(own, std::memory_order_release);
        VLImageBlocks::Unref(block);
        return own->data;
    }

    // Copies rect (source coordinates, inside the source) to dest (this
    // image's coordinates); the caller has clipped both.
    void CopyPixelsFrom(const VLImage& source, const QPoint& dest, const QRect& rect, bool replace)
    {
        const QRect r = rect.intersected(source.GetImageRect());
        const QPoint shift = dest - rect.topLeft();
        const QRect d = r.translated(shift).intersected(GetImageRect());
        for (int y = d.top(); y <= d.bottom(); ++y) {
            int x = d.left();
            while (x <= d.right()) {
                int runS = 0, runD = 0;
                const T* s = source.ConstRow(x - shift.x(), y - shift.y(), &runS);
                const T* existing = ConstRow(x, y, &runD);
                int run = std::min(std::min(runS, runD), d.right() - x + 1);
                // An absent source tile is zero: nothing to copy unless it
                // replaces stored pixels.
                if (!s && (!replace || !existing)) {
                    x += run;
                    continue;
                }
                T* t = RowForWrite(x, y, &runD);
                run = std::min(run, runD);
                if (!s) {
                    std::memset(static_cast<void*>(t), 0, std::size_t(run) * sizeof(T));
                } else if (replace || sizeof(T) != 4) {
                    std::memcpy(static_cast<void*>(t), s, std::size_t(run) * sizeof(T));
                } else {
                    for (int i = 0; i < run; ++i) {
                        quint32 word;
                        std::memcpy(&word, &s[i], 4);
                        if (word >> 24)
                            t[i] = s[i];
                    }
                }
                x += run;
            }
        }
    }

    void CheckInside(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            throw std::out_of_range("VLImage: pixel outside the image");
    }

    int m_width = 0;
    int m_height = 0;
    bool m_tiled = true;
    int m_tilesX = 0;
    int m_tilesY = 0;
    int m_slotCount = 0;
    std::unique_ptr<std::atomic<VLImageBlock*>[]> m_slots;
    mutable QMutex m_mutex;

    QRect m_rect;
    VLCMSProfile m_profile;
    double m_dpiX = 96.0;
    double m_dpiY = 96.0;
    QList<VLEXIFElement> m_exif;
    const VLImage* m_clipBase = nullptr;
    const QPoint* m_clipBasePosition = nullptr;
    bool m_clipOn = false;
    bool m_fillLayerImage = false;
};

// The RGBA image of documents, layers, masks and selections.
using VLImageRGBA32 = VLImage<KTRGBA32i, 128, 128>;
