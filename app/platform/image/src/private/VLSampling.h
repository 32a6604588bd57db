#pragma once

// Reading and filtering source pixels for the geometry operations: a reader
// that finds pixels across tiles (absent tiles read as 0), alpha-weighted
// accumulation, and the interpolation kernels.

#include "KTRGBA32i.h"
#include "VLImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VLSampling {

using RGBA = VLImage<KTRGBA32i, 128, 128>;

// Pixels of a tiled or flat RGBA image, or of a plain buffer.
class Source
{
public:
    explicit Source(const RGBA& image)
        : m_image(&image)
        , m_width(image.Width())
        , m_height(image.Height())
        , m_tiled(image.IsTiled())
        , m_flat(image.IsTiled() ? nullptr : reinterpret_cast<const quint32*>(image.ConstBits()))
    {
    }
    Source(const quint32* pixels, int width, int height)
        : m_width(width)
        , m_height(height)
        , m_flat(pixels)
    {
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // (x, y) must lie inside.
    quint32 At(int x, int y) const
    {
        if (!m_tiled)
            return m_flat ? m_flat[qint64(y) * m_width + x] : 0u;
        const KTRGBA32i* tile = m_image->GetTile(x / RGBA::TileWidth, y / RGBA::TileHeight);
        return tile ? quint32(tile[(y % RGBA::TileHeight) * RGBA::TileWidth + (x % RGBA::TileWidth)]) : 0u;
    }
    // Coordinates outside are moved to the nearest edge pixel.
    quint32 Clamped(int x, int y) const
    {
        return At(std::min(std::max(x, 0), m_width - 1), std::min(std::max(y, 0), m_height - 1));
    }

    // The 2 x 2 pixels from (x, y) to (x + 1, y + 1), edges clamped; one
    // tile look-up when all four share a tile, as nearly all do. Pixel k
    // (row-major) goes to out[k * step].
    void Quad(int x, int y, quint32* out, int step = 1) const
    {
        if (x >= 0 && y >= 0 && x + 1 < m_width && y + 1 < m_height) {
            if (!m_tiled) {
                if (!m_flat) {
                    out[0] = out[step] = out[2 * step] = out[3 * step] = 0u;
                    return;
                }
                const quint32* p = m_flat + qint64(y) * m_width + x;
                out[0] = p[0];
                out[1 * step] = p[1];
                out[2 * step] = p[m_width];
                out[3 * step] = p[m_width + 1];
                return;
            }
            const int ix = x % RGBA::TileWidth, iy = y % RGBA::TileHeight;
            if (ix + 1 < RGBA::TileWidth && iy + 1 < RGBA::TileHeight) {
                const KTRGBA32i* tile = m_image->GetTile(x / RGBA::TileWidth, y / RGBA::TileHeight);
                if (!tile) {
                    out[0] = out[step] = out[2 * step] = out[3 * step] = 0u;
                    return;
                }
                const KTRGBA32i* p = tile + iy * RGBA::TileWidth + ix;
                out[0] = p[0];
                out[1 * step] = p[1];
                out[2 * step] = p[RGBA::TileWidth];
                out[3 * step] = p[RGBA::TileWidth + 1];
                return;
            }
        }
        out[0] = Clamped(x, y);
        out[1 * step] = Clamped(x + 1, y);
        out[2 * step] = Clamped(x, y + 1);
        out[3 * step] = Clamped(x + 1, y + 1);
    }

    // The last tile a span read, kept by the caller along the span.
    struct TileCache
    {
        int tx = -1;
        int ty = -1;
        const quint32* pixels = nullptr;
    };

    // As Quad, the tile looked up only when the span enters another one.
    void Quad(int x, int y, quint32* out, int step, TileCache& cache) const
    {
        if (m_tiled && x >= 0 && y >= 0 && x + 1 < m_width && y + 1 < m_height) {
            const int ix = x % RGBA::TileWidth, iy = y % RGBA::TileHeight;
            if (ix + 1 < RGBA::TileWidth && iy + 1 < RGBA::TileHeight) {
                const int tx = x / RGBA::TileWidth, ty = y / RGBA::TileHeight;
                if (tx != cache.tx || ty != cache.ty) {
                    cache.tx = tx;
                    cache.ty = ty;
                    cache.pixels = reinterpret_cast<const quint32*>(m_image->GetTile(tx, ty));
                }
                if (!cache.pixels) {
                    out[0] = out[step] = out[2 * step] = out[3 * step] = 0u;
                    return;
                }
                const quint32* p = cache.pixels + iy * RGBA::TileWidth + ix;
                out[0] = p[0];
                out[step] = p[1];
                out[2 * step] = p[RGBA::TileWidth];
                out[3 * step] = p[RGBA::TileWidth + 1];
                return;
            }
        }
        Quad(x, y, out, step);
    }

    // The 4 x 4 pixels from (x, y) to (x + 3, y + 3), edges clamped; one
    // tile look-up when all sixteen share a tile. Pixel k (row-major) goes
    // to out[k * step].
    void Block4(int x, int y, quint32* out, int step = 1) const
    {
        if (x >= 0 && y >= 0 && x + 3 < m_width && y + 3 < m_height) {
            const quint32* p = nullptr;
            qint64 stride = 0;
            bool absent = false;
            if (!m_tiled) {
                absent = !m_flat;
                p = absent ? nullptr : m_flat + qint64(y) * m_width + x;
                stride = m_width;
            } else {
                const int ix = x % RGBA::TileWidth, iy = y % RGBA::TileHeight;
                if (ix + 3 < RGBA::TileWidth && iy + 3 < RGBA::TileHeight) {
                    const KTRGBA32i* tile = m_image->GetTile(x / RGBA::TileWidth, y / RGBA::TileHeight);
                    absent = !tile;
                    p = absent ? nullptr : reinterpret_cast<const quint32*>(tile + iy * RGBA::TileWidth + ix);
                    stride = RGBA::TileWidth;
                }
            }
            if (absent) {
                for (int k = 0; k < 16; ++k)
                    out[k * step] = 0u;
                return;
            }
            if (p) {
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        out[(j * 4 + i) * step] = p[j * stride + i];
                return;
            }
        }
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                out[(j * 4 + i) * step] = Clamped(x + i, y + j);
    }

private:
    const RGBA* m_image = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_tiled = false;
    const quint32* m_flat = nullptr;
};

// Sums of alpha-weighted colour.
struct Sum
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    void Add(quint32 p, float weight)
    {
        const float wa = float(p >> 24) * weight;
        a += wa;
        r += float((p >> 16) & 0xFF) * wa;
        g += float((p >> 8) & 0xFF) * wa;
        b += float(p & 0xFF) * wa;
    }
    // The pixel of the sums, whose weights added up to total.
    quint32 Pixel(float total = 1.0f) const
    {
        // Values are clamped to [0, 255] first, so adding one half and
        // truncating rounds them (std::lround costs a call per channel).
        const float alpha = a / total;
        const int ia = int(std::min(255.0f, std::max(0.0f, alpha)) + 0.5f);
        if (ia <= 0 || a <= 0.0f)
            return 0u;
        const float inverse = 1.0f / a;
        auto channel = [inverse](float c) { return quint32(std::min(255.0f, std::max(0.0f, c * inverse)) + 0.5f); };
        return (quint32(ia) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    }
};

// Cubic convolution weight (a = -0.5).
inline float Cubic(float t)
{
    t = std::fabs(t);
    if (t < 1.0f)
        return (1.5f * t - 2.5f) * t * t + 1.0f;
    if (t < 2.0f)
        return ((-0.5f * t + 2.5f) * t - 4.0f) * t + 2.0f;
    return 0.0f;
}

// Samples at continuous coordinates (pixel centres at i + 0.5).
inline quint32 Nearest(const Source& s, double u, double v)
{
    return s.Clamped(int(std::floor(u)), int(std::floor(v)));
}

inline quint32 Bilinear(const Source& s, double u, double v)
{
    const double fx = u - 0.5, fy = v - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = float(fx - x0), ay = float(fy - y0);
    if (ax == 0.0f && ay == 0.0f)
        return s.Clamped(x0, y0); // on a pixel centre: that pixel, colour and all
    quint32 q[4];
    s.Quad(x0, y0, q);
    Sum sum;
    sum.Add(q[0], (1.0f - ax) * (1.0f - ay));
    sum.Add(q[1], ax * (1.0f - ay));
    sum.Add(q[2], (1.0f - ax) * ay);
    sum.Add(q[3], ax * ay);
    return sum.Pixel();
}

// The four cubic convolution weights of the taps at -1 - t, -t, 1 - t and
// 2 - t from a sample (t in [0, 1]): Cubic's values, each piece known in
// advance, so no branch per weight.
inline void CubicWeights(float t, float w[4])
{
    auto outer = [](float s) { return ((-0.5f * s + 2.5f) * s - 4.0f) * s + 2.0f; };
    auto inner = [](float s) { return (1.5f * s - 2.5f) * s * s + 1.0f; };
    w[0] = outer(1.0f + t);
    w[1] = inner(t);
    w[2] = inner(1.0f - t);
    w[3] = outer(2.0f - t);
}

inline quint32 Bicubic(const Source& s, double u, double v)
{
    const double fx = u - 0.5, fy = v - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float ax = float(fx - x0), ay = float(fy - y0);
    if (ax == 0.0f && ay == 0.0f)
        return s.Clamped(x0, y0); // on a pixel centre the kernel is that pixel
    float wx[4], wy[4];
    CubicWeights(ax, wx);
    CubicWeights(ay, wy);
    quint32 block[16];
    s.Block4(x0 - 1, y0 - 1, block);
    // Four lanes a tap, in the pixel's byte order (blue, green, red, alpha):
    // the colour bytes times alpha x weight, the alpha byte times the weight.
    // Rows of taps first, then the column of rows (the kernel is separable);
    // fixed-length loops over the lanes, which the compiler turns into
    // vector operations.
    float total[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 4; ++j) {
        float row[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            const quint32 p = block[j * 4 + i];
            const float wa = float(p >> 24) * wx[i];
            const float factor[4] = {wa, wa, wa, wx[i]};
            const float lanes[4] = {float(p & 0xFF), float((p >> 8) & 0xFF), float((p >> 16) & 0xFF),
                                    float(p >> 24)};
            for (int k = 0; k < 4; ++k)
                row[k] += lanes[k] * factor[k];
        }
        for (int k = 0; k < 4; ++k)
            total[k] += row[k] * wy[j];
    }
    Sum sum;
    sum.b = total[0];
    sum.g = total[1];
    sum.r = total[2];
    sum.a = total[3];
    return sum.Pixel();
}

// The source averaged over blocks of kx x ky pixels (the last blocks of a
// row or column average what is left), alpha-weighted; a plain buffer.
std::vector<quint32> BlockAverage(const RGBA& source, int kx, int ky, int* width, int* height);

} // namespace VLSampling
