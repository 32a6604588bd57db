#include "KTFloodFillHelper.h"

#include "KTBlend.h"
#include "VLParallel.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The colour test as one window per channel: a byte b passes when
// (b - low) <= width in unsigned arithmetic.
struct ColorWindow
{
    quint32 low[4];
    quint32 width[4];

    ColorWindow(quint32 seed, quint32 tolerance)
    {
        for (int c = 0; c < 4; ++c) {
            const int s = int((seed >> (8 * c)) & 0xFF);
            const int t = int((tolerance >> (8 * c)) & 0xFF);
            const int lo = std::max(0, s - t);
            const int hi = std::min(255, s + t);
            low[c] = quint32(lo);
            width[c] = quint32(hi - lo);
        }
    }

    bool operator()(quint32 p) const
    {
        return ((p & 0xFF) - low[0]) <= width[0] && (((p >> 8) & 0xFF) - low[1]) <= width[1] &&
               (((p >> 16) & 0xFF) - low[2]) <= width[2] && ((p >> 24) - low[3]) <= width[3];
    }

    // The test on count pixels: out[i] = 1 where pixels[i] passes, else 0,
    // with no branch (the compiler makes it a vector loop).
    void Row(const quint32* pixels, int count, quint8* out) const
    {
        const quint32 l0 = low[0], l1 = low[1], l2 = low[2], l3 = low[3];
        const quint32 w0 = width[0], w1 = width[1], w2 = width[2], w3 = width[3];
        for (int i = 0; i < count; ++i) {
            const quint32 p = pixels[i];
            out[i] = quint8((((p & 0xFF) - l0) <= w0) & ((((p >> 8) & 0xFF) - l1) <= w1) &
                            ((((p >> 16) & 0xFF) - l2) <= w2) & (((p >> 24) - l3) <= w3));
        }
    }
};

// Rows of a source image as spans: Span(x, y) gives a pointer p with p[i]
// the pixel (i, y) for i in [start, end), the tile (or the row) holding x.
// Absent tiles read from a row of zeros.
class RowSource
{
public:
    explicit RowSource(const VLImageRGBA32& image)
        : m_image(&image), m_width(image.Width()), m_height(image.Height()),
          m_zeros(std::size_t(image.IsTiled() ? VLImageRGBA32::TileWidth : std::max(1, image.Width())), 0u)
    {
    }
    explicit RowSource(const QImage& image) : m_qimage(&image), m_width(image.width()), m_height(image.height()) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    const quint32* Span(int x, int y, int* start, int* end) const
    {
        if (m_qimage) {
            *start = 0;
            *end = m_width;
            return reinterpret_cast<const quint32*>(m_qimage->constScanLine(y));
        }
        const int tileStart = m_image->IsTiled() ? x - x % VLImageRGBA32::TileWidth : 0;
        int run = 0;
        const KTRGBA32i* row = m_image->ConstRow(tileStart, y, &run);
        *start = tileStart;
        *end = tileStart + run;
        const quint32* base = row ? reinterpret_cast<const quint32*>(row) : m_zeros.data();
        return base - tileStart;
    }

private:
    const VLImageRGBA32* m_image = nullptr;
    const QImage* m_qimage = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::vector<quint32> m_zeros;
};

struct Span
{
    int y;
    int left;
    int right;  // inclusive
};

// Pixels [left, right] of row y still to be looked at, below (+1) or above
// (-1) the run that filed them, which lies in row y - direction.
struct Pending
{
    int y;
    int left;
    int right;
    int direction;
};

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

// A byte a pixel for the region search: Other (does not match), Open
// (matches, not taken yet) or Taken. The bytes of a block of 128 x 128
// pixels (a source tile) are set from its pixels the first time the search
// comes to it, so the search itself reads bytes only and never looks at
// the pixels of blocks its region does not reach (a region's neighbours
// are tested, not whole rows of the image).
enum PixelState : quint8
{
    Other = 0,
    Open = 1,
    Taken = 2,
};

class StateMap
{
public:
    static constexpr int kBlock = VLImageRGBA32::TileWidth;
    static_assert(VLImageRGBA32::TileWidth == VLImageRGBA32::TileHeight, "square blocks");

    StateMap(const RowSource& source, const ColorWindow& match)
        : m_source(source), m_match(match), m_width(source.Width()),
          m_bytes(static_cast<quint8*>(std::malloc(std::size_t(source.Width()) * source.Height()))),
          m_height(source.Height()), m_blocksX((source.Width() + kBlock - 1) / kBlock),
          m_ready(std::size_t(m_blocksX) * std::size_t((source.Height() + kBlock - 1) / kBlock), 0)
    {
        if (!m_bytes)
            throw std::bad_alloc();
    }

    int Width() const { return m_width; }

    // The states of row y; only the blocks made ready hold meaning.
    quint8* Row(int y) { return m_bytes.get() + std::size_t(y) * m_width; }

    // Makes the states of row y's pixels [left, right] ready.
    void Ready(int y, int left, int right)
    {
        for (int bx = left / kBlock; bx <= right / kBlock; ++bx)
            ReadyBlock(bx, y / kBlock);
    }

    void ReadyBlock(int bx, int by)
    {
        quint8& ready = m_ready[std::size_t(by) * m_blocksX + bx];
        if (ready)
            return;
        ready = 1;
        const int x0 = bx * kBlock;
        const int x1 = std::min(x0 + kBlock, m_width);
        const int y1 = std::min((by + 1) * kBlock, m_height);
        for (int y = by * kBlock; y < y1; ++y) {
            quint8* row = Row(y);
            for (int x = x0, start = 0, end = 0; x < x1; x = end) {
                const quint32* pixels = m_source.Span(x, y, &start, &end);
                end = std::min(end, x1);
                static_assert(Open == 1 && Other == 0, "the match bytes are the states");
                m_match.Row(pixels + x, end - x, row + x);
            }
        }
    }

private:
    const RowSource& m_source;
    const ColorWindow& m_match;
    int m_width;
    std::unique_ptr<quint8, FreeDeleter> m_bytes;
    int m_height;
    int m_blocksX;
    std::vector<quint8> m_ready;
};

// The scans below read eight states as one word, lowest address first.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the state scans read words lowest byte first");
constexpr quint64 kOnes = 0x0101010101010101ull;

// The first position in [x, limit) whose byte is not Open (limit if none),
// eight bytes at a time.
int OpenEnd(const quint8* row, int x, int limit)
{
    for (; x + 8 <= limit; x += 8) {
        quint64 word;
        std::memcpy(&word, row + x, 8);
        if (const quint64 other = word ^ (kOnes * Open))
            return x + __builtin_ctzll(other) / 8;
    }
    while (x < limit && row[x] == Open)
        ++x;
    return x;
}

// The last position in [limit, x] whose byte is not Open, going left from x
// (limit - 1 if none).
int OpenStart(const quint8* row, int x, int limit)
{
    for (; x - 7 >= limit; x -= 8) {
        quint64 word;
        std::memcpy(&word, row + x - 7, 8);
        if (const quint64 other = word ^ (kOnes * Open))
            return x - __builtin_clzll(other) / 8;
    }
    while (x >= limit && row[x] == Open)
        --x;
    return x;
}

// The first Open position in [x, limit) (limit if none).
int NextOpen(const quint8* row, int x, int limit)
{
    for (; x + 8 <= limit; x += 8) {
        quint64 word;
        std::memcpy(&word, row + x, 8);
        // A byte is Open where word ^ ones has a zero byte: the lowest flag
        // of the zero-byte test is exact.
        const quint64 v = word ^ (kOnes * Open);
        if (const quint64 zero = (v - kOnes) & ~v & (kOnes << 7))
            return x + __builtin_ctzll(zero) / 8;
    }
    while (x < limit && row[x] != Open)
        ++x;
    return x;
}

// The last position left of x + 1 in row y whose state is not Open (-1 if
// none), block by block, each made ready as the scan reaches it.
int OpenStartIn(StateMap& states, int y, int x)
{
    quint8* row = states.Row(y);
    while (x >= 0) {
        const int blockLeft = x / StateMap::kBlock * StateMap::kBlock;
        states.ReadyBlock(x / StateMap::kBlock, y / StateMap::kBlock);
        const int found = OpenStart(row, x, blockLeft);
        if (found >= blockLeft)
            return found;
        x = blockLeft - 1;
    }
    return -1;
}

// The first position from x on in row y whose state is not Open (the
// width if none), block by block.
int OpenEndIn(StateMap& states, int y, int x)
{
    quint8* row = states.Row(y);
    const int width = states.Width();
    while (x < width) {
        const int blockEnd = std::min(width, (x / StateMap::kBlock + 1) * StateMap::kBlock);
        states.ReadyBlock(x / StateMap::kBlock, y / StateMap::kBlock);
        const int found = OpenEnd(row, x, blockEnd);
        if (found < blockEnd)
            return found;
        x = blockEnd;
    }
    return width;
}

// The spans of the 4-connected region of matching pixels around the seed
// (a scanline fill over the state map): every pixel is tested once, when
// its block's states are set, and a taken run is never entered twice.
std::vector<Span> FindRegion(const RowSource& source, const QPoint& seed, const ColorWindow& match)
{
    const int height = source.Height();
    StateMap states(source, match);

    std::vector<Span> region;
    std::vector<Pending> pending;

    // Takes the Open run through x of row y and files its neighbour rows:
    // the row it came from only beyond the parent.
    const auto takeRun = [&](quint8* row, int y, int x, int direction, int parentLeft, int parentRight) {
        const int left = OpenStartIn(states, y, x - 1) + 1;
        const int right = OpenEndIn(states, y, x + 1) - 1;
        std::memset(row + left, Taken, std::size_t(right - left + 1));
        region.push_back({y, left, right});
        const int ahead = y + direction;
        if (ahead >= 0 && ahead < height)
            pending.push_back({ahead, left, right, direction});
        const int back = y - direction;
        if (back >= 0 && back < height) {
            if (left < parentLeft)
                pending.push_back({back, left, parentLeft - 1, -direction});
            if (right > parentRight)
                pending.push_back({back, parentRight + 1, right, -direction});
        }
        return right;
    };

    // The seed's run has no parent: an empty one at the seed makes it look
    // back over its whole width (in two pieces). The seed matches itself.
    states.Ready(seed.y(), seed.x(), seed.x());
    takeRun(states.Row(seed.y()), seed.y(), seed.x(), 1, seed.x(), seed.x() - 1);
    while (!pending.empty()) {
        const Pending parent = pending.back();
        pending.pop_back();
        states.Ready(parent.y, parent.left, parent.right);
        quint8* row = states.Row(parent.y);
        int x = NextOpen(row, parent.left, parent.right + 1);
        while (x <= parent.right) {
            x = takeRun(row, parent.y, x, parent.direction, parent.left, parent.right) + 2;
            x = NextOpen(row, std::min(x, parent.right + 1), parent.right + 1);
        }
    }
    return region;
}

QRect Bounds(const std::vector<Span>& spans)
{
    if (spans.empty())
        return QRect();
    int left = spans.front().left, right = spans.front().right, top = spans.front().y, bottom = top;
    for (const Span& span : spans) {
        left = std::min(left, span.left);
        right = std::max(right, span.right);
        top = std::min(top, span.y);
        bottom = std::max(bottom, span.y);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Lays the fill pixel over the pixels it replaces: straight source over for
// the library's pixels (and a QImage's ARGB32 or RGB32 words), the
// premultiplied form for ARGB32_Premultiplied. An opaque fill therefore
// writes itself, a transparent one changes nothing. The fill is one colour,
// so each channel's result is a table of the channel below: for every pixel
// in the premultiplied form, for opaque pixels below in the straight form
// (the common case of a photograph); other pixels go through the blend, the
// last one remembered.
class FillOver
{
public:
    FillOver(quint32 value, bool premultiplied)
        : m_value(value), m_alpha(int(value >> 24)), m_premultiplied(premultiplied)
    {
        if (premultiplied)
            m_value = qPremultiply(value);
        if (m_alpha == 0 || m_alpha == 255)
            return;
        const int keep = 255 - m_alpha;
        for (int c = 0; c < 4; ++c) {
            const int source = int((m_value >> (8 * c)) & 0xFF);
            for (int below = 0; below < 256; ++below) {
                const int out = premultiplied ? source + KTBlend::Detail::Mul255(below, keep)
                                              : (source * m_alpha + below * keep + 127) / 255;
                m_table[c][below] = quint8(std::min(out, 255));
            }
        }
    }

    bool IsOpaque() const { return m_alpha == 255; }
    bool IsEmpty() const { return m_alpha == 0; }
    quint32 Opaque() const { return m_value; }

    quint32 operator()(quint32 below)
    {
        if (m_premultiplied || (below >> 24) == 255) {
            const quint32 alpha = m_premultiplied ? quint32(m_table[3][below >> 24]) << 24 : 0xFF000000u;
            return alpha | quint32(m_table[2][(below >> 16) & 0xFF]) << 16 |
                   quint32(m_table[1][(below >> 8) & 0xFF]) << 8 | m_table[0][below & 0xFF];
        }
        if (below != m_lastBelow || !m_haveLast) {
            m_lastBelow = below;
            m_lastResult = KTBlend::Detail::Over(KTRGBA32i(m_value), m_alpha, KTRGBA32i(below)).value;
            m_haveLast = true;
        }
        return m_lastResult;
    }

private:
    quint32 m_value;
    int m_alpha;
    bool m_premultiplied;
    quint8 m_table[4][256] = {};
    bool m_haveLast = false;
    quint32 m_lastBelow = 0;
    quint32 m_lastResult = 0;
};

// One run of words under the fill; true when a word changed.
bool LayRun(quint32* row, int count, FillOver& fill)
{
    bool changed = false;
    if (fill.IsOpaque()) {
        const quint32 value = fill.Opaque();
        for (int i = 0; i < count; ++i) {
            changed |= row[i] != value;
            row[i] = value;
        }
        return changed;
    }
    for (int i = 0; i < count; ++i) {
        const quint32 value = fill(row[i]);
        changed |= row[i] != value;
        row[i] = value;
    }
    return changed;
}

bool WriteSpans(VLImageRGBA32& target, const std::vector<Span>& spans, quint32 value)
{
    FillOver fill(value, false);
    if (fill.IsEmpty())
        return false;
    const int width = target.Width();
    bool changed = false;
    for (const Span& span : spans) {
        if (span.y >= target.Height() || span.left >= width)
            continue;
        int x = span.left;
        const int last = std::min(span.right, width - 1);
        while (x <= last) {
            int run = 0;
            KTRGBA32i* row = target.RowForWrite(x, span.y, &run);
            run = std::min(run, last - x + 1);
            changed |= LayRun(reinterpret_cast<quint32*>(row), run, fill);
            x += run;
        }
    }
    return changed;
}

bool SeedInside(const RowSource& source, const QPoint& seed)
{
    return seed.x() >= 0 && seed.y() >= 0 && seed.x() < source.Width() && seed.y() < source.Height();
}

quint32 SeedPixel(const RowSource& source, const QPoint& seed)
{
    int start = 0, end = 0;
    return source.Span(seed.x(), seed.y(), &start, &end)[seed.x()];
}

bool IsWordImage(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied ||
           image.format() == QImage::Format_RGB32;
}

} // namespace

bool KTFloodFillHelper::Matches(KTRGBA32i pixel, KTRGBA32i seed, KTRGBA32i tolerance)
{
    return ColorWindow(seed.value, tolerance.value)(pixel.value);
}

bool KTFloodFillHelper::FloodFill(const VLImageRGBA32& source, VLImageRGBA32& target, const QPoint& seed,
                                  KTRGBA32i tolerance, KTRGBA32i value, QRect* area)
{
    if (area)
        *area = QRect();
    const RowSource rows(source);
    if (source.IsEmpty() || target.IsEmpty() || !SeedInside(rows, seed))
        return false;
    const std::vector<Span> region = FindRegion(rows, seed, ColorWindow(SeedPixel(rows, seed), tolerance.value));
    const bool changed = WriteSpans(target, region, value.value);
    if (area)
        *area = Bounds(region) & target.GetImageRect();
    return changed;
}

bool KTFloodFillHelper::FloodFill(VLImageRGBA32& image, const QPoint& seed, KTRGBA32i tolerance, KTRGBA32i value,
                                  QRect* area)
{
    return FloodFill(image, image, seed, tolerance, value, area);
}

bool KTFloodFillHelper::FloodFill(QImage& image, const QPoint& seed, KTRGBA32i tolerance, KTRGBA32i value,
                                  QRect* area)
{
    if (area)
        *area = QRect();
    if (image.isNull() || !IsWordImage(image))
        return false;
    const RowSource rows(static_cast<const QImage&>(image));
    if (!SeedInside(rows, seed))
        return false;
    const std::vector<Span> region = FindRegion(rows, seed, ColorWindow(SeedPixel(rows, seed), tolerance.value));
    FillOver fill(value.value, image.format() == QImage::Format_ARGB32_Premultiplied);
    bool changed = false;
    if (!fill.IsEmpty()) {
        for (const Span& span : region) {
            auto* row = reinterpret_cast<quint32*>(image.scanLine(span.y));
            changed |= LayRun(row + span.left, span.right - span.left + 1, fill);
        }
    }
    if (area)
        *area = Bounds(region);
    return changed;
}

bool KTFloodFillHelper::ColorRangeFill(const VLImageRGBA32& source, VLImageRGBA32& target, const QPoint& seed,
                                       KTRGBA32i tolerance, KTRGBA32i value, QRect* area)
{
    if (area)
        *area = QRect();
    const RowSource rows(source);
    if (source.IsEmpty() || target.IsEmpty() || !SeedInside(rows, seed))
        return false;
    const ColorWindow match(SeedPixel(rows, seed), tolerance.value);
    const int width = std::min(source.Width(), target.Width());
    const int height = std::min(source.Height(), target.Height());
    const int bandHeight = VLImageRGBA32::TileHeight;
    const int bands = (height + bandHeight - 1) / bandHeight;
    QMutex boundsLock;
    QRect bounds;
    const KTRGBA32i fill(value.value);
    VLParallelFor(bands, [&](int band) {
        const int top = band * bandHeight;
        const int bottom = std::min(height, top + bandHeight);
        int left = width, right = -1, first = -1, last = -1;
        for (int y = top; y < bottom; ++y) {
            int start = 0, end = 0;
            int targetEnd = 0;
            KTRGBA32i* out = nullptr;
            bool any = false;
            for (int x = 0; x < width; x = end) {
                const quint32* in = rows.Span(x, y, &start, &end);
                end = std::min(end, width);
                for (int i = x; i < end; ++i) {
                    if (!match(in[i]))
                        continue;
                    if (!out || i >= targetEnd) {
                        int run = 0;
                        out = target.RowForWrite(i, y, &run) - i;
                        targetEnd = i + run;
                    }
                    out[i] = fill;
                    left = std::min(left, i);
                    right = std::max(right, i);
                    any = true;
                }
            }
            if (any) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        if (first >= 0) {
            QMutexLocker lock(&boundsLock);
            bounds |= QRect(QPoint(left, first), QPoint(right, last));
        }
    });
    if (area)
        *area = bounds;
    return true;
}

void FeatherAlphaMask(VLImageRGBA32& mask, QRect& rect, double radius)
{
    const int passes = int(radius + 0.5);
    const int width = mask.Width();
    const int height = mask.Height();
    if (passes <= 0 || mask.IsEmpty())
        return;
    (void)rect;
    std::vector<quint8> alpha(std::size_t(width) * height);
    std::vector<quint32> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        mask.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(line.data()), width * 4);
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * width + x] = quint8(line[std::size_t(x)] >> 24);
    }
    std::vector<quint8> across(alpha.size());
    for (int pass = 0; pass < passes; ++pass) {
        VLParallelFor(height, [&](int y) {
            const quint8* in = alpha.data() + std::size_t(y) * width;
            quint8* out = across.data() + std::size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                const int l = x > 0 ? in[x - 1] : 0;
                const int r = x + 1 < width ? in[x + 1] : 0;
                out[x] = quint8((l + 2 * in[x] + r + 2) >> 2);
            }
        });
        VLParallelFor(height, [&](int y) {
            const quint8* up = y > 0 ? across.data() + std::size_t(y - 1) * width : nullptr;
            const quint8* mid = across.data() + std::size_t(y) * width;
            const quint8* down = y + 1 < height ? across.data() + std::size_t(y + 1) * width : nullptr;
            quint8* out = alpha.data() + std::size_t(y) * width;
            for (int x = 0; x < width; ++x)
                out[x] = quint8(((up ? up[x] : 0) + 2 * mid[x] + (down ? down[x] : 0) + 2) >> 2);
        });
    }
    for (int y = 0; y < height; ++y) {
        mask.ReadLine(y, 0, reinterpret_cast<KTRGBA32i*>(line.data()), width * 4);
        bool changed = false;
        for (int x = 0; x < width; ++x) {
            const quint32 word = (line[std::size_t(x)] & 0x00FFFFFFu) | (quint32(alpha[std::size_t(y) * width + x]) << 24);
            changed |= word != line[std::size_t(x)];
            line[std::size_t(x)] = word;
        }
        if (changed)
            mask.WriteLine(y, 0, reinterpret_cast<const KTRGBA32i*>(line.data()), width * 4);
    }
}
