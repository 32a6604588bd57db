#include "KTScreenSampling.h"

#include <KTColorTransformBase.h>
#include <VLParallel.h>
#include <VLPixelRows.h>

#include <QVector>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Weighted sums and averages are truncated to a level, after this much
// slack: the weights add up to 1, and a sum times the reciprocal of its
// count equals the average, only within the double's precision, so a whole
// level can come out just short (255 x 49 / 49 gives 254.99...) and an
// opaque pixel would turn translucent (the checkerboard showing through).
// The slack lies far below any true fraction of an average (at least
// 1 / 400 of a level at the smallest zoom).
constexpr double kLevelSlack = 1e-6;

struct Region
{
    int w, h;           // source size
    double inv;         // 1 / scale
    QRect v;            // output rectangle, scaled-canvas coordinates
    int clipX0, clipX1; // output columns [clipX0, clipX1) lie on the canvas
    int clipY0, clipY1;
    // Per output column (clip only): the first source column and, for the
    // bilinear rule, the second and the weight of the second.
    std::vector<int> x0, x1;
    std::vector<double> ax;
};

// Source rows: a flat image hands out its rows; of a tiled one the columns
// the region reads, [from, to), are copied into a buffer per row asked for
// (absent tiles read as 0). Either way the pointer is indexed by source
// column.
class RowSource
{
public:
    RowSource(const VLImageRGBA32& image, int from, int to) : m_image(image)
    {
        m_from = std::max(0, from);
        m_to = std::min(image.Width(), std::max(m_from, to));
        if (!image.IsTiled())
            m_bits = reinterpret_cast<const quint32*>(image.ConstBits());
    }
    // slot: which of the caller's buffers to use for a tiled source.
    const quint32* Row(int y, int slot) const
    {
        if (!m_image.IsTiled()) {
            if (!m_bits) {
                Zero();
                return m_zero.data();
            }
            return m_bits + std::size_t(y) * std::size_t(m_image.Width());
        }
        if (int(m_buffers.size()) <= slot)
            m_buffers.resize(std::size_t(slot) + 1);
        std::vector<quint32>& buffer = m_buffers[std::size_t(slot)];
        buffer.resize(std::size_t(m_image.Width()));
        if (m_to > m_from)
            m_image.ReadLine(y, m_from, reinterpret_cast<KTRGBA32i*>(buffer.data() + m_from), (m_to - m_from) * 4);
        return buffer.data();
    }

    // Columns [x, x + count) of row y copied into out (one copy, straight
    // from the tiles; absent tiles give 0). The columns lie inside the image.
    void CopyInto(int y, int x, int count, quint32* out) const
    {
        if (!m_image.IsTiled() && !m_bits) {
            std::memset(out, 0, std::size_t(count) * sizeof(quint32));
            return;
        }
        m_image.ReadLine(y, x, reinterpret_cast<KTRGBA32i*>(out), count * 4);
    }

    // Calls sum(lines, count, offset) over the columns [from, from + span)
    // of the rows y0 .. y0 + rows - 1 (rows <= 16), a run at a time: lines
    // point at the run's first column in each row, offset is that column
    // less from. The rows are read where they lie (a tile's rows, a flat
    // image's rows), not copied; absent tiles read as 0.
    template <class Sum>
    void ForColumnRuns(int y0, int rows, int from, int span, Sum sum) const
    {
        const quint32* lines[16] = {};
        if (!m_image.IsTiled()) {
            for (int k = 0; k < rows; ++k)
                lines[k] = Row(y0 + k, 0) + from;
            sum(lines, span, 0);
            return;
        }
        static const quint32 zeros[VLImageRGBA32::TileWidth] = {};
        int x = from;
        while (x < from + span) {
            int count = from + span - x;
            for (int k = 0; k < rows; ++k) {
                int run = 0;
                const KTRGBA32i* p = m_image.ConstRow(x, y0 + k, &run);
                count = std::min(count, run);
                lines[k] = p ? reinterpret_cast<const quint32*>(p) : zeros;
            }
            sum(lines, count, x - from);
            x += count;
        }
    }

private:
    void Zero() const
    {
        if (m_zero.empty())
            m_zero.assign(std::size_t(m_image.Width()), 0u);
    }
    const VLImageRGBA32& m_image;
    int m_from = 0;
    int m_to = 0;
    const quint32* m_bits = nullptr;
    mutable std::vector<std::vector<quint32>> m_buffers;
    mutable std::vector<quint32> m_zero;
};

// Output columns [clipX0, end) whose first source column lies inside the
// source (x0 grows with the column).
int InsideEnd(const Region& r)
{
    int end = r.clipX1;
    while (end > r.clipX0 && r.x0[std::size_t(end - 1)] > r.w - 1)
        --end;
    return end;
}

void NearestRow(const RowSource& src, const Region& r, int row, quint32* out)
{
    const int sy = int((r.v.top() + row) * r.inv);
    if (sy > r.h - 1)
        return;
    const quint32* line = src.Row(sy, 0);
    const int end = InsideEnd(r);
    for (int c = r.clipX0; c < end; ++c)
        out[c] = line[r.x0[std::size_t(c)]];
}

// On the pixel grid (scale 1) every output pixel is its source pixel: one
// copy of the run.
void CopyRow(const RowSource& src, const Region& r, int sy, quint32* out)
{
    const int end = InsideEnd(r);
    if (end > r.clipX0)
        src.CopyInto(sy, r.x0[std::size_t(r.clipX0)], end - r.clipX0, out + r.clipX0);
}

void BilinearRow(const RowSource& src, const Region& r, int row, quint32* out)
{
    const double fy = (r.v.top() + row) * r.inv;
    const int iy = int(fy);
    if (iy > r.h - 1)
        return;
    const double ay = fy - iy;
    if (r.inv == 1.0) {
        // On the pixel grid every weight but one is 0: the source itself.
        CopyRow(src, r, std::min(std::max(iy, 0), r.h - 1), out);
        return;
    }
    const quint32* top = src.Row(std::min(std::max(iy, 0), r.h - 1), 0);
    const quint32* bottom = src.Row(std::min(std::max(iy + 1, 0), r.h - 1), 1);
    for (int c = r.clipX0; c < r.clipX1; ++c) {
        const int ix = r.x0[std::size_t(c)];
        if (ix > r.w - 1)
            continue;
        const int ix1 = r.x1[std::size_t(c)];
        const double ax = r.ax[std::size_t(c)];
        const quint32 p00 = top[ix], p10 = top[ix1], p01 = bottom[ix], p11 = bottom[ix1];
        const double w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
        quint32 value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const double sum = ((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 +
                               ((p01 >> shift) & 0xFF) * w01 + ((p11 >> shift) & 0xFF) * w11;
            value |= quint32(std::min(255, int(sum + kLevelSlack))) << shift;
        }
        out[c] = value;
    }
}

void BoxRow(const RowSource& src, const Region& r, int row, quint32* out, std::vector<quint32>& sums)
{
    const int n = std::max(1, int(r.inv));
    const int y0 = int((r.v.top() + row) * r.inv);
    if (y0 > r.h - 1)
        return;
    const int y1 = std::min(y0 + n, r.h);
    const int columns = r.clipX1 - r.clipX0;
    if (n <= 16) {
        // Two 16-bit lanes per 32-bit sum: blue and red in one, green and
        // alpha in the other (a lane holds up to 257 values of 255). The
        // box's rows are first summed column by column over the source
        // columns the row needs, all rows of a column at once (the sums are
        // written once, not once per row), then n neighbouring column sums
        // make each output pixel.
        const int from = r.x0[std::size_t(r.clipX0)];
        const int to = std::min(r.x0[std::size_t(r.clipX1 - 1)] + n, r.w);
        if (from >= to)
            return;
        const int span = to - from;
        sums.resize(std::size_t(span) * 2);
        quint32* br = sums.data();
        quint32* ga = sums.data() + span;
        const int rows = y1 - y0;
        src.ForColumnRuns(y0, rows, from, span, [&](const quint32* const* lines, int count, int offset) {
            VLPixelRows::SumChannelPairs(lines, rows, count, br + offset, ga + offset);
        });
        for (int c = r.clipX0; c < r.clipX1; ++c) {
            const int x0 = r.x0[std::size_t(c)];
            if (x0 > r.w - 1)
                continue;
            const int x1 = std::min(x0 + n, r.w);
            quint32 sumBR = 0, sumGA = 0;
            for (int x = x0; x < x1; ++x) {
                sumBR += br[x - from];
                sumGA += ga[x - from];
            }
            const double share = 1.0 / double((y1 - y0) * (x1 - x0));
            out[c] = quint32((sumBR & 0xFFFF) * share + kLevelSlack) |
                     quint32((sumGA & 0xFFFF) * share + kLevelSlack) << 8 |
                     quint32((sumBR >> 16) * share + kLevelSlack) << 16 |
                     quint32((sumGA >> 16) * share + kLevelSlack) << 24;
        }
        return;
    }
    // Larger boxes: channel by channel.
    sums.assign(std::size_t(columns) * 4, 0u);
    for (int y = y0; y < y1; ++y) {
        const quint32* line = src.Row(y, 0);
        quint32* sum = sums.data();
        for (int c = r.clipX0; c < r.clipX1; ++c, sum += 4) {
            const int x0 = r.x0[std::size_t(c)];
            if (x0 > r.w - 1)
                continue;
            const int x1 = std::min(x0 + n, r.w);
            for (int x = x0; x < x1; ++x) {
                const quint32 p = line[x];
                sum[0] += p & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += (p >> 16) & 0xFF;
                sum[3] += p >> 24;
            }
        }
    }
    const quint32* sum = sums.data();
    for (int c = r.clipX0; c < r.clipX1; ++c, sum += 4) {
        const int x0 = r.x0[std::size_t(c)];
        if (x0 > r.w - 1)
            continue;
        const int x1 = std::min(x0 + n, r.w);
        const double share = 1.0 / double((y1 - y0) * (x1 - x0));
        out[c] = quint32(sum[0] * share + kLevelSlack) | quint32(sum[1] * share + kLevelSlack) << 8 |
                 quint32(sum[2] * share + kLevelSlack) << 16 | quint32(sum[3] * share + kLevelSlack) << 24;
    }
}

} // namespace

QImage KTScreenSampling::RenderRegion(const VLImageRGBA32& image, const QSize& S, const QRect& v, double scale,
                                      const KTColorTransformBase* transform, bool premultiplied)
{
    if (image.IsEmpty() || v.width() <= 0 || v.height() <= 0 || S.isEmpty() || scale <= 0.0)
        return QImage();
    QImage output(v.size(), premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    if (output.isNull())
        return QImage();
    RenderRegionInto(output, QPoint(0, 0), image, S, v, scale, transform);
    return output;
}

bool KTScreenSampling::RenderRegionInto(QImage& output, const QPoint& at, const VLImageRGBA32& image, const QSize& S,
                                        const QRect& v, double scale, const KTColorTransformBase* transform,
                                        std::vector<char>* rowsOpaque)
{
    if (image.IsEmpty() || v.width() <= 0 || v.height() <= 0 || S.isEmpty() || scale <= 0.0)
        return false;
    if (!output.rect().contains(QRect(at, v.size())) || output.depth() != 32)
        return false;
    const bool premultiplied = output.format() == QImage::Format_ARGB32_Premultiplied;
    const int width = v.width();
    // Row addresses from one bits() call: scanLine() on every row would
    // touch the image's shared header from every band's thread at once.
    uchar* const bits = output.bits();
    const qsizetype stride = output.bytesPerLine();
    auto line = [=](int y) { return reinterpret_cast<quint32*>(bits + (at.y() + y) * stride) + at.x(); };
    if (rowsOpaque)
        rowsOpaque->assign(std::size_t(v.height()), 0);
    if (v.right() < 0 || v.bottom() < 0 || v.left() > S.width() || v.top() > S.height()) {
        for (int y = 0; y < v.height(); ++y)
            std::memset(line(y), 0, std::size_t(width) * sizeof(quint32));
        return true;
    }
    Region r;
    r.w = image.Width();
    r.h = image.Height();
    r.inv = 1.0 / scale;
    r.v = v;
    r.clipX0 = std::max(0, -v.left());
    r.clipX1 = std::max(r.clipX0, std::min(v.width(), S.width() - v.left()));
    r.clipY0 = std::max(0, -v.top());
    r.clipY1 = std::max(r.clipY0, std::min(v.height(), S.height() - v.top()));
    r.x0.assign(std::size_t(v.width()), 0);
    r.x1.assign(std::size_t(v.width()), 0);
    r.ax.assign(std::size_t(v.width()), 0.0);
    for (int c = r.clipX0; c < r.clipX1; ++c) {
        const double fx = (v.left() + c) * r.inv;
        const int ix = int(fx);
        r.x0[std::size_t(c)] = ix;
        r.x1[std::size_t(c)] = std::min(std::max(ix + 1, 0), r.w - 1);
        r.ax[std::size_t(c)] = fx - ix;
    }
    if (transform && transform->IsIdentity())
        transform = nullptr;

    auto row = [&](const RowSource& src, std::vector<quint32>& sums, int y) {
        quint32* out = line(y);
        if (r.inv == 1.0 && y >= r.clipY0 && y < r.clipY1 && r.v.top() + y <= r.h - 1) {
            // On the pixel grid the copy writes its whole run: only the
            // columns around it are cleared, not the row first.
            const int end = InsideEnd(r);
            std::memset(out, 0, std::size_t(r.clipX0) * sizeof(quint32));
            std::memset(out + end, 0, std::size_t(width - end) * sizeof(quint32));
            CopyRow(src, r, r.v.top() + y, out);
        } else {
            std::memset(out, 0, std::size_t(width) * sizeof(quint32));
            if (y < r.clipY0 || y >= r.clipY1)
                return;
            if (scale >= 2.0)
                NearestRow(src, r, y, out);
            else if (scale > 0.5)
                BilinearRow(src, r, y, out);
            else
                BoxRow(src, r, y, out, sums);
        }
        if (transform)
            transform->Process(out + r.clipX0, r.clipX1 - r.clipX0);
        // An opaque run is its own premultiplied form; the test is cheaper
        // than the conversion and answers the caller's question as well.
        const bool opaque =
            (premultiplied || rowsOpaque) && VLPixelRows::AllOpaque(out + r.clipX0, r.clipX1 - r.clipX0);
        if (premultiplied && !opaque)
            VLPixelRows::Premultiply(out + r.clipX0, r.clipX1 - r.clipX0);
        if (rowsOpaque)
            (*rowsOpaque)[std::size_t(y)] = opaque && r.clipX0 == 0 && r.clipX1 == width;
    };
    // Rows in bands, each band with its own row buffers.
    constexpr int Band = 16;
    const int bands = (v.height() + Band - 1) / Band;
    // The source columns the region reads: from the first column's sample to
    // one box (or one bilinear neighbour) past the last one's.
    const int n = std::max(1, int(r.inv));
    const int readFrom = r.clipX1 > r.clipX0 ? r.x0[std::size_t(r.clipX0)] : 0;
    const int readTo = r.clipX1 > r.clipX0 ? r.x0[std::size_t(r.clipX1 - 1)] + std::max(n, 2) : 0;
    VLParallelFor(bands, [&](int band) {
        const RowSource src(image, readFrom, readTo);
        std::vector<quint32> sums;
        const int end = std::min(v.height(), (band + 1) * Band);
        for (int y = band * Band; y < end; ++y)
            row(src, sums, y);
    });
    return true;
}
