#include "VLBlurPaintFunction.h"

#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "VLDabMask.h"
#include "VLImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

VLDabMask& SourceDabMask()
{
    thread_local VLDabMask mask;
    return mask;
}

// Straight-alpha source-over of colour at level k (0 to 255 x 255, the
// coverage times the dab's level) onto under, in integers.
quint32 OverAtLevel(quint32 under, quint32 colour, int k)
{
    const int sa = int((colour >> 24) * quint32(k) + 32512) / 65025;
    if (sa >= 255)
        return colour;
    if (sa <= 0)
        return under;
    const int ua = int(under >> 24);
    const int rest = (ua * (255 - sa) + 127) / 255;
    const int outA = sa + rest;
    if (outA <= 0)
        return 0u;
    quint32 out = quint32(outA) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = int((colour >> shift) & 0xFF);
        const int u = int((under >> shift) & 0xFF);
        out |= quint32(std::min(255, (s * sa + u * rest + outA / 2) / outA)) << shift;
    }
    return out;
}

// One box pass along lines of a flat buffer (premultiplied channels as
// ints, four a pixel): count lines of length n, the pixel step along a line
// and between lines; positions beyond the ends repeat the end pixels. Each
// line is gathered with its repeated ends first, so the running sums need
// no bounds.
void BoxPass(std::vector<int>& values, int n, int count, int along, int across, int reach, std::vector<int>& line)
{
    const int taps = 2 * reach + 1;
    const int padded = n + 2 * reach;
    line.resize(std::size_t(padded) * 4);
    for (int l = 0; l < count; ++l) {
        int* base = values.data() + std::size_t(l) * std::size_t(across) * 4;
        for (int i = 0; i < padded; ++i) {
            const int* from = base + std::size_t(std::clamp(i - reach, 0, n - 1)) * std::size_t(along) * 4;
            int* to = line.data() + std::size_t(i) * 4;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = from[3];
        }
        // Division by the tap count as a multiplication (exact to within
        // a level far below the rounding for sums of at most 11 x 255).
        const quint64 reciprocal = ((quint64(1) << 32) + quint64(taps) - 1) / quint64(taps);
        int sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < taps; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += line[std::size_t(i) * 4 + std::size_t(c)];
        for (int i = 0; i < n; ++i) {
            int* to = base + std::size_t(i) * std::size_t(along) * 4;
            const int* enter = line.data() + std::size_t(i + taps) * 4;
            const int* leave = line.data() + std::size_t(i) * 4;
            for (int c = 0; c < 4; ++c) {
                to[c] = int((quint64(sum[c] + taps / 2) * reciprocal) >> 32);
                if (i + 1 < n)
                    sum[c] += enter[c] - leave[c];
            }
        }
    }
}

// v x a / 255 and v x 255 / a, rounded, for every level pair.
struct AlphaTables
{
    quint8 premultiply[256][256];
    quint8 straight[256][256];
    AlphaTables()
    {
        for (int a = 0; a < 256; ++a)
            for (int v = 0; v < 256; ++v) {
                premultiply[a][v] = quint8((v * a + 127) / 255);
                straight[a][v] = a ? quint8(std::min(255, (v * 255 + a / 2) / a)) : 0;
            }
    }
};

const AlphaTables& Alpha()
{
    static const AlphaTables tables;
    return tables;
}

// The box pass down the columns, row by row: every column's running sum
// over the window of rows, so the rows are read in storage order.
void BoxColumns(const std::vector<int>& values, int width, int height, int reach, std::vector<int>& out,
                std::vector<int>& sums)
{
    const int taps = 2 * reach + 1;
    const quint64 reciprocal = ((quint64(1) << 32) + quint64(taps) - 1) / quint64(taps);
    const std::size_t stride = std::size_t(width) * 4;
    out.resize(values.size());
    sums.assign(stride, 0);
    const auto row = [&](int y) { return values.data() + std::size_t(std::clamp(y, 0, height - 1)) * stride; };
    for (int i = -reach; i <= reach; ++i) {
        const int* r = row(i);
        for (std::size_t k = 0; k < stride; ++k)
            sums[k] += r[k];
    }
    for (int y = 0; y < height; ++y) {
        int* o = out.data() + std::size_t(y) * stride;
        for (std::size_t k = 0; k < stride; ++k)
            o[k] = int((quint64(sums[k] + taps / 2) * reciprocal) >> 32);
        if (y + 1 < height) {
            const int* enter = row(y + reach + 1);
            const int* leave = row(y - reach);
            for (std::size_t k = 0; k < stride; ++k)
                sums[k] += enter[k] - leave[k];
        }
    }
}

} // namespace

VLSourceDabPaintFunction::VLSourceDabPaintFunction() = default;
VLSourceDabPaintFunction::~VLSourceDabPaintFunction() = default;

void VLSourceDabPaintFunction::SetSourceDocument(KTDocumentInterface* document)
{
    m_sourceDocument = document;
}

void VLSourceDabPaintFunction::SetSourceLayer(int index)
{
    m_sourceLayer = index;
}

bool VLSourceDabPaintFunction::ReadsMask(KTDocumentInterface*, uint) const
{
    return m_maskSelected;
}

QRect VLSourceDabPaintFunction::PaintDab(IBrush* brush, const QPointF& point, int)
{
    KTDocumentInterface* source = m_sourceDocument ? m_sourceDocument : m_document;
    const int sourceLayer = m_sourceLayer >= 0 ? m_sourceLayer : m_layerIndex;
    if (!m_document || !source || m_layerIndex < 1 || sourceLayer < 0)
        return QRect();
    VLDabMask& mask = SourceDabMask();
    double opacity = 1.0;
    double flow = 1.0;
    if (!RenderDab(brush, point, mask, opacity, flow))
        return QRect();
    const int reach = std::max(0, Reach());
    const uint from = uint(sourceLayer);
    const bool readMask = ReadsMask(source, from);
    const QPoint offset = ReadOffset();
    // Rectangles are asked for before any lock is taken (their queries take
    // the layer's lock themselves).
    const QRect layerRect = readMask ? source->GetMaskRect(from) : source->GetLayerRect(from);
    const QRect dab = mask.Rect();
    const QRect read = dab.adjusted(-reach, -reach, reach, reach).translated(offset) & layerRect;
    const uint index = uint(m_layerIndex);
    const QRect place =
        m_maskSelected ? m_document->GetAdditionalMaskRect(index) : m_document->GetAdditionalLayerRect(index);
    const QRect paint = dab & place & read.translated(-offset);
    if (paint.isEmpty() || read.isEmpty())
        return QRect();
    // The pixels read, flat (one buffer per thread, kept between dabs).
    thread_local std::vector<quint32> pixels;
    pixels.resize(std::size_t(read.width()) * std::size_t(read.height()));
    {
        KTDocumentLayerLockerForRead locker(source, from);
        const VLImageRGBA32* image = readMask ? source->GetLayerMask(from) : source->GetLayerImage(from);
        if (!image)
            return QRect();
        const int readBytes = read.width() * int(sizeof(KTRGBA32i));
        for (int y = 0; y < read.height(); ++y)
            image->ReadLine(read.top() - layerRect.top() + y, read.left() - layerRect.left(),
                            reinterpret_cast<KTRGBA32i*>(pixels.data() + std::size_t(y) * std::size_t(read.width())),
                            readBytes);
    }
    ReworkAt(pixels.data(), read.width(), read.height(), read.translated(-offset));

    VLImageRGBA32* target =
        m_maskSelected ? m_document->GetAdditionalMaskImage(index) : m_document->GetAdditionalLayerImage(index);
    if (!target)
        return QRect();
    const int level = int(std::lround(std::clamp(opacity * flow, 0.0, 1.0) * 255.0));
    thread_local std::vector<KTRGBA32i> row;
    row.resize(std::size_t(paint.width()));
    const int bytes = paint.width() * int(sizeof(KTRGBA32i));
    if (m_maskSelected)
        m_document->LockAdditionalMaskForWrite(index);
    else
        m_document->LockAdditionalLayerForWrite(index);
    for (int y = paint.top(); y <= paint.bottom(); ++y) {
        const quint8* coverage = mask.Row(y - dab.top()) + (paint.left() - dab.left());
        if (std::all_of(coverage, coverage + paint.width(), [](quint8 c) { return c == 0; }))
            continue;
        const quint32* reworked = pixels.data() + std::size_t(y + offset.y() - read.top()) * std::size_t(read.width()) +
                                  std::size_t(paint.left() + offset.x() - read.left());
        target->ReadLine(y - place.top(), paint.left() - place.left(), row.data(), bytes);
        for (int x = 0; x < paint.width(); ++x)
            if (coverage[x])
                row[std::size_t(x)].value = OverAtLevel(row[std::size_t(x)].value, reworked[x], coverage[x] * level);
        target->WriteLine(y - place.top(), paint.left() - place.left(), row.data(), bytes);
    }
    if (m_maskSelected)
        m_document->UnlockAdditionalMask(index);
    else
        m_document->UnlockAdditionalLayer(index);
    AddChanged(paint);
    return paint;
}

void VLBlurPaintFunction::SetStrength(int strength)
{
    m_strength = std::clamp(strength, 0, 255);
}

int VLBlurPaintFunction::KernelReach(int strength)
{
    strength = std::clamp(strength, 0, 255);
    return strength == 0 ? 0 : 1 + strength * 4 / 255;
}

void VLBlurPaintFunction::Rework(quint32* pixels, int width, int height) const
{
    const int reach = Reach();
    if (reach <= 0 || width <= 0 || height <= 0)
        return;
    thread_local std::vector<int> values;
    thread_local std::vector<int> line;
    thread_local std::vector<int> columns;
    thread_local std::vector<int> sums;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    values.resize(count * 4);
    const AlphaTables& alpha = Alpha();
    for (std::size_t i = 0; i < count; ++i) {
        const quint32 p = pixels[i];
        const int a = int(p >> 24);
        for (int c = 0; c < 3; ++c)
            values[i * 4 + std::size_t(c)] = alpha.premultiply[a][(p >> (8 * c)) & 0xFF];
        values[i * 4 + 3] = a;
    }
    BoxPass(values, width, height, 1, width, reach, line); // rows
    BoxColumns(values, width, height, reach, columns, sums);
    values.swap(columns);
    for (std::size_t i = 0; i < count; ++i) {
        const int a = values[i * 4 + 3];
        quint32 p = quint32(a) << 24;
        for (int c = 0; c < 3; ++c)
            p |= quint32(alpha.straight[a][std::min(values[i * 4 + std::size_t(c)], 255)]) << (8 * c);
        pixels[i] = p;
    }
}
