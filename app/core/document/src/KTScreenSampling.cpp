#include "KTScreenSampling.h"

#include <KTColorTransformBase.h>
#include <VLParallel.h>

#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

// The composite read flat (one buffer) or by tiles (an absent tile is 0).
struct FlatSource
{
    const quint32* bits;
    int width;
    quint32 At(int x, int y) const { return bits ? bits[std::size_t(y) * width + x] : 0u; }
};

struct TiledSource
{
    const VLImageRGBA32* image;
    quint32 At(int x, int y) const
    {
        const KTRGBA32i* tile = image->GetTile(x / VLImageRGBA32::TileWidth, y / VLImageRGBA32::TileHeight);
        return tile ? quint32(tile[(y % VLImageRGBA32::TileHeight) * VLImageRGBA32::TileWidth +
                                   (x % VLImageRGBA32::TileWidth)])
                    : 0u;
    }
};

struct Region
{
    int w, h;          // source size
    double inv;        // 1 / scale
    QRect v;           // output rectangle, scaled-canvas coordinates
    int clipX0, clipX1; // output columns [clipX0, clipX1) lie on the canvas
    int clipY0, clipY1;
};

template <class Source>
void NearestRow(const Source& src, const Region& r, int row, quint32* out)
{
    const int sy = int((r.v.top() + row) * r.inv);
    if (sy > r.h - 1)
        return;
    for (int c = r.clipX0; c < r.clipX1; ++c) {
        const int sx = int((r.v.left() + c) * r.inv);
        out[c] = sx <= r.w - 1 ? src.At(sx, sy) : 0u;
    }
}

template <class Source>
void BilinearRow(const Source& src, const Region& r, int row, quint32* out)
{
    const double fy = (r.v.top() + row) * r.inv;
    const int iy = int(fy);
    if (iy > r.h - 1)
        return;
    const double ay = fy - iy;
    const int y0 = std::min(std::max(iy, 0), r.h - 1);
    const int y1 = std::min(std::max(iy + 1, 0), r.h - 1);
    for (int c = r.clipX0; c < r.clipX1; ++c) {
        const double fx = (r.v.left() + c) * r.inv;
        const int ix = int(fx);
        if (ix > r.w - 1)
            continue;
        const double ax = fx - ix;
        const int x0 = std::min(std::max(ix, 0), r.w - 1);
        const int x1 = std::min(std::max(ix + 1, 0), r.w - 1);
        const quint32 p00 = src.At(x0, y0), p10 = src.At(x1, y0), p01 = src.At(x0, y1), p11 = src.At(x1, y1);
        const double w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
        quint32 value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const double sum = ((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 +
                               ((p01 >> shift) & 0xFF) * w01 + ((p11 >> shift) & 0xFF) * w11;
            value |= quint32(std::min(255, int(sum))) << shift;
        }
        out[c] = value;
    }
}

template <class Source>
void BoxRow(const Source& src, const Region& r, int row, quint32* out)
{
    const int n = std::max(1, int(r.inv));
    const int y0 = int((r.v.top() + row) * r.inv);
    if (y0 > r.h - 1)
        return;
    const int y1 = std::min(y0 + n, r.h);
    for (int c = r.clipX0; c < r.clipX1; ++c) {
        const int x0 = int((r.v.left() + c) * r.inv);
        if (x0 > r.w - 1)
            continue;
        const int x1 = std::min(x0 + n, r.w);
        quint32 sums[4] = {0, 0, 0, 0};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const quint32 p = src.At(x, y);
                sums[0] += p & 0xFF;
                sums[1] += (p >> 8) & 0xFF;
                sums[2] += (p >> 16) & 0xFF;
                sums[3] += p >> 24;
            }
        const double share = 1.0 / double((y1 - y0) * (x1 - x0));
        out[c] = quint32(sums[0] * share) | quint32(sums[1] * share) << 8 | quint32(sums[2] * share) << 16 |
                 quint32(sums[3] * share) << 24;
    }
}

template <class Source>
void Sample(const Source& src, const Region& r, double scale, QImage& output, const KTColorTransformBase* transform)
{
    auto row = [&](int y) {
        auto* out = reinterpret_cast<quint32*>(output.scanLine(y));
        std::memset(out, 0, std::size_t(output.width()) * sizeof(quint32));
        if (y < r.clipY0 || y >= r.clipY1)
            return;
        if (scale >= 2.0)
            NearestRow(src, r, y, out);
        else if (scale > 0.5)
            BilinearRow(src, r, y, out);
        else
            BoxRow(src, r, y, out);
        if (transform)
            transform->Process(out, output.width());
    };
    // Rows in bands of a few, so the pool's bookkeeping stays small.
    constexpr int Band = 8;
    const int bands = (output.height() + Band - 1) / Band;
    VLParallelFor(bands, [&](int band) {
        const int end = std::min(output.height(), (band + 1) * Band);
        for (int y = band * Band; y < end; ++y)
            row(y);
    });
}

} // namespace

QImage KTScreenSampling::RenderRegion(const VLImageRGBA32& image, const QSize& S, const QRect& v, double scale,
                                      const KTColorTransformBase* transform)
{
    if (image.IsEmpty() || v.width() <= 0 || v.height() <= 0 || S.isEmpty() || scale <= 0.0)
        return QImage();
    QImage output(v.size(), QImage::Format_ARGB32);
    if (output.isNull())
        return QImage();
    if (v.right() < 0 || v.bottom() < 0 || v.left() > S.width() || v.top() > S.height()) {
        output.fill(0);
        return output;
    }
    Region r;
    r.w = image.Width();
    r.h = image.Height();
    r.inv = 1.0 / scale;
    r.v = v;
    r.clipX0 = std::max(0, -v.left());
    r.clipX1 = std::min(v.width(), S.width() - v.left());
    r.clipY0 = std::max(0, -v.top());
    r.clipY1 = std::min(v.height(), S.height() - v.top());
    if (transform && transform->IsIdentity())
        transform = nullptr;
    if (image.IsTiled())
        Sample(TiledSource{&image}, r, scale, output, transform);
    else
        Sample(FlatSource{reinterpret_cast<const quint32*>(image.ConstBits()), image.Width()}, r, scale, output,
               transform);
    return output;
}

QRect KTScreenSampling::MapRectToSize(const QSize& from, const QSize& to, const QRect& r)
{
    if (from.isEmpty())
        return QRect();
    const qint64 left = qint64(r.left()) * to.width() / from.width();
    const qint64 top = qint64(r.top()) * to.height() / from.height();
    const qint64 right = qint64(r.right() + 1) * to.width() / from.width() - 1;
    const qint64 bottom = qint64(r.bottom() + 1) * to.height() / from.height() - 1;
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}
