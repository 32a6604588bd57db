#include "VLLiquifyPaintFunction.h"

#include "IBrush.h"
#include "KTDocumentInterface.h"
#include "VLCompositionMode.h"
#include "VLImage.h"
#include "VLParallel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bilinear sample of the field at (x, y), clamped to the image.
VLWarpOffset SampleField(const VLLiquifyWarpData& data, double x, double y)
{
    x = std::clamp(x, 0.0, double(data.width - 1));
    y = std::clamp(y, 0.0, double(data.height - 1));
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, data.width - 1);
    const int y1 = std::min(y0 + 1, data.height - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const auto at = [&](int px, int py) { return data.field[std::size_t(py) * std::size_t(data.width) + std::size_t(px)]; };
    const VLWarpOffset a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
    VLWarpOffset out;
    out.x = (a.x * (1 - fx) + b.x * fx) * (1 - fy) + (c.x * (1 - fx) + d.x * fx) * fy;
    out.y = (a.y * (1 - fx) + b.y * fx) * (1 - fy) + (c.y * (1 - fx) + d.y * fx) * fy;
    return out;
}

// Bilinear sample of the unwarped pixels (straight channels), in fixed
// point: weights in 1/256, rounded once at the end.
quint32 SamplePixels(const VLLiquifyWarpData& data, double x, double y)
{
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    const int x0 = std::clamp(int(fx0), 0, data.width - 1);
    const int y0 = std::clamp(int(fy0), 0, data.height - 1);
    const int x1 = std::min(x0 + 1, data.width - 1);
    const int y1 = std::min(y0 + 1, data.height - 1);
    const int wx = int(std::clamp(x - fx0, 0.0, 1.0) * 256.0 + 0.5);
    const int wy = int(std::clamp(y - fy0, 0.0, 1.0) * 256.0 + 0.5);
    const quint32* row0 = data.unwarped.data() + std::size_t(y0) * std::size_t(data.width);
    const quint32* row1 = data.unwarped.data() + std::size_t(y1) * std::size_t(data.width);
    const quint32 a = row0[x0], b = row0[x1], c = row1[x0], d = row1[x1];
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int va = int((a >> shift) & 0xFF), vb = int((b >> shift) & 0xFF), vc = int((c >> shift) & 0xFF),
                  vd = int((d >> shift) & 0xFF);
        const int top = va * (256 - wx) + vb * wx;
        const int bottom = vc * (256 - wx) + vd * wx;
        const int v = (top * (256 - wy) + bottom * wy + 32768) >> 16;
        out |= quint32(std::min(v, 255)) << shift;
    }
    return out;
}

// The disc's rows on the global pool when the disc is large (the rows of a
// pass are independent), on this thread otherwise.
template <class F> void RunRows(int rows, const F& row)
{
    if (rows < 96) {
        for (int i = 0; i < rows; ++i)
            row(i);
        return;
    }
    VLParallelFor(rows, [&row](int i) { row(i); });
}

} // namespace

VLLiquifyPaintFunction::VLLiquifyPaintFunction() = default;
VLLiquifyPaintFunction::~VLLiquifyPaintFunction() = default;

void VLLiquifyPaintFunction::SetWarpMode(int mode)
{
    m_mode = std::clamp(mode, 0, 4);
}

void VLLiquifyPaintFunction::SetStrength(double strength)
{
    if (std::isfinite(strength))
        m_strength = std::clamp(strength, 0.0, 1.0);
}

void VLLiquifyPaintFunction::SetWarpData(VLLiquifyWarpData* data)
{
    m_data = data;
}

void VLLiquifyPaintFunction::SetStartPoint(const QPointF& point)
{
    m_previous = point;
    m_started = true;
}

void VLLiquifyPaintFunction::ResetStarted()
{
    m_started = false;
    m_previous = QPointF();
}

const std::vector<double>& VLLiquifyPaintFunction::FalloffTable()
{
    static const std::vector<double> table = [] {
        std::vector<double> values(FalloffEntries);
        for (int i = 0; i < FalloffEntries; ++i)
            values[std::size_t(i)] = std::pow((std::cos(kPi * std::sqrt(i * 0.0008)) + 1.0) / 2.0, 0.7);
        return values;
    }();
    return table;
}

int VLLiquifyPaintFunction::TargetComposeMode() const
{
    return m_maskSelected ? int(VLCompositionMode_Copy) : int(VLCompositionMode_Source);
}

void VLLiquifyPaintFunction::Begin()
{
    VLBrushPaintFunction::Begin();
    // The technical layer replaces the layer's pixels: it starts as the
    // work image's canvas part, so what it shows before any dab is the layer.
    if (m_data && !m_data->IsEmpty() && m_document)
        ShowInTarget(QRect(QPoint(0, 0), m_document->GetDocumentSize()));
}

QRect VLLiquifyPaintFunction::WarpStep(const QPointF& c, const QPointF& motion, int r)
{
    VLLiquifyWarpData& data = *m_data;
    const std::vector<double>& falloff = FalloffTable();
    const int cx = int(std::lround(c.x()));
    const int cy = int(std::lround(c.y()));
    const QRect disc = QRect(cx - r, cy - r, 2 * r + 1, 2 * r + 1) & QRect(0, 0, data.width, data.height);
    if (disc.isEmpty())
        return QRect();
    const double r2 = double(r) * double(r);
    const double edge = 0.2 * r;
    const double s = m_strength;
    const auto grid = [&](int x, int y) -> VLWarpOffset& {
        return data.scratch[std::size_t(y - cy + VLLiquifyWarpData::GridCentre) * VLLiquifyWarpData::GridSide +
                            std::size_t(x - cx + VLLiquifyWarpData::GridCentre)];
    };
    const auto offsetRow = [&](int row) {
        const int y = disc.top() + row;
        for (int x = disc.left(); x <= disc.right(); ++x) {
            const double dx = x - c.x();
            const double dy = y - c.y();
            const int entry = int((dx * dx + dy * dy) * FalloffEntries / r2);
            if (entry >= FalloffEntries)
                continue;
            const double f = falloff[std::size_t(entry)];
            double mx = 0.0, my = 0.0;
            switch (m_mode) {
            case 0:
                mx = -motion.x() * f * s;
                my = -motion.y() * f * s;
                break;
            case 1:
                mx = -dx * f * 0.1 * s;
                my = -dy * f * 0.1 * s;
                break;
            case 2:
                mx = dx * f * 0.1 * s;
                my = dy * f * 0.1 * s;
                break;
            case 3:
                mx = dy * f * 0.5 * s;
                my = -dx * f * 0.5 * s;
                break;
            default:
                mx = -dy * f * 0.5 * s;
                my = dx * f * 0.5 * s;
                break;
            }
            // Weakened near the work image's edges.
            const double toEdge = std::min({double(x), double(y), double(data.width - 1 - x), double(data.height - 1 - y)});
            if (edge > 0.0 && toEdge < edge) {
                const double w = std::max(0.0, toEdge / edge);
                mx *= w;
                my *= w;
            }
            const VLWarpOffset old = SampleField(data, x + mx, y + my);
            VLWarpOffset next;
            next.x = std::clamp(mx + old.x, -double(x), double(data.width - 1 - x));
            next.y = std::clamp(my + old.y, -double(y), double(data.height - 1 - y));
            grid(x, y) = next;
        }
    };
    RunRows(disc.height(), offsetRow);
    const auto applyRow = [&](int row) {
        const int y = disc.top() + row;
        for (int x = disc.left(); x <= disc.right(); ++x) {
            const double dx = x - c.x();
            const double dy = y - c.y();
            if (int((dx * dx + dy * dy) * FalloffEntries / r2) >= FalloffEntries)
                continue;
            const VLWarpOffset next = grid(x, y);
            const std::size_t i = std::size_t(y) * std::size_t(data.width) + std::size_t(x);
            data.field[i] = next;
            data.work[i] = SamplePixels(data, x + next.x, y + next.y);
        }
    };
    RunRows(disc.height(), applyRow);
    return disc;
}

QRect VLLiquifyPaintFunction::PaintDab(IBrush* brush, const QPointF& point, int)
{
    if (!m_data || m_data->IsEmpty() || !brush || !m_document)
        return QRect();
    const int r = std::min(brush->GetSize() / 2, VLLiquifyWarpData::GridCentre);
    // Work-image coordinates of the dab's centre.
    const QPointF c = point - QPointF(m_data->origin);
    if (!m_started) {
        m_previous = c;
        m_started = true;
    }
    const QPointF from = m_previous;
    m_previous = c;
    if (r < 1)
        return QRect();
    const QPointF motion = c - from;
    const double distance = std::hypot(motion.x(), motion.y());
    const int steps = 1 + int(2.0 * distance / r);
    QRect changed;
    for (int k = 1; k <= steps; ++k)
        changed |= WarpStep(from + motion * (double(k) / steps), motion / steps, r);
    const QRect canvasRect = changed.translated(m_data->origin) & QRect(QPoint(0, 0), m_document->GetDocumentSize());
    if (canvasRect.isEmpty())
        return QRect();
    ShowInTarget(canvasRect);
    AddChanged(canvasRect);
    return canvasRect;
}

void VLLiquifyPaintFunction::ShowInTarget(const QRect& canvasRect)
{
    const uint index = uint(m_layerIndex);
    const QRect place =
        m_maskSelected ? m_document->GetAdditionalMaskRect(index) : m_document->GetAdditionalLayerRect(index);
    VLImageRGBA32* target =
        m_maskSelected ? m_document->GetAdditionalMaskImage(index) : m_document->GetAdditionalLayerImage(index);
    const QRect rect = canvasRect & place;
    if (!target || rect.isEmpty())
        return;
    if (m_maskSelected)
        m_document->LockAdditionalMaskForWrite(index);
    else
        m_document->LockAdditionalLayerForWrite(index);
    const int bytes = rect.width() * int(sizeof(KTRGBA32i));
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const int wy = y - m_data->origin.y();
        const int wx = rect.left() - m_data->origin.x();
        if (wy < 0 || wy >= m_data->height || wx < 0 || wx + rect.width() > m_data->width)
            continue;
        const quint32* row = m_data->work.data() + std::size_t(wy) * std::size_t(m_data->width) + std::size_t(wx);
        target->WriteLine(y - place.top(), rect.left() - place.left(), reinterpret_cast<const KTRGBA32i*>(row), bytes);
    }
    if (m_maskSelected)
        m_document->UnlockAdditionalMask(index);
    else
        m_document->UnlockAdditionalLayer(index);
}

void VLLiquifyPaintFunction::End(const QRect& rect)
{
    VLBrushPaintFunction::End(rect);
}
