#include "VLLiquifyPaintFunction.h"

#include "IBrush.h"
#include "KTDocumentInterface.h"
#include "VLCompositionMode.h"
#include "VLImage.h"
#include "VLIterativeProcess.h"
#include "VLLiquifyRow.h"
#include "VLParallel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The field and the scratch grid are read by the row kernel as two 32-bit
// integers a pixel.
static_assert(sizeof(VLWarpOffset) == 2 * sizeof(qint32), "an offset is two integers side by side");

// The disc's box in blocks of 32 x 32 pixels, a band of blocks across at a
// time: the bands on the pool when the disc is large (the pixels of a pass
// are independent), on this thread otherwise. Blocks rather than whole
// rows: the sources of a block's pixels lie close together, where a whole
// row's sweep across many rows of the field and the pixels. The bands go
// through the row engine of the image library, whose waiting thread takes
// on the bands no pool thread has taken, so a busy pool slows a large dab
// but never stalls it.
constexpr int kBlock = 32;

template <class F> void RunBlocks(const QRect& box, const F& block)
{
    const int across = (box.width() + kBlock - 1) / kBlock;
    const int down = (box.height() + kBlock - 1) / kBlock;
    const auto band = [&](int j) {
        const int top = box.top() + j * kBlock;
        const int bottom = std::min(top + kBlock, box.bottom() + 1);
        for (int i = 0; i < across; ++i) {
            const int left = box.left() + i * kBlock;
            block(left, std::min(left + kBlock, box.right() + 1), top, bottom);
        }
    };
    if (box.height() < 96) {
        for (int j = 0; j < down; ++j)
            band(j);
        return;
    }
    VLIterativeRows(
        down, [] { return false; }, band, [] {});
}

// The warped pixels mixed with the unwarped ones by the selection's level,
// channel by channel: the mix a stroke through a selection records.
void MixBySelection(const quint32* unwarped, const quint32* warped, const quint8* level, int n, quint32* out)
{
    for (int i = 0; i < n; ++i) {
        const int l = level[i];
        if (l == 255) {
            out[i] = warped[i];
            continue;
        }
        if (l == 0) {
            out[i] = unwarped[i];
            continue;
        }
        quint32 mixed = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int b = int((unwarped[i] >> shift) & 0xFF);
            const int a = int((warped[i] >> shift) & 0xFF);
            mixed |= quint32((b * 255 + (a - b) * l + 127) / 255) << shift;
        }
        out[i] = mixed;
    }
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
    const int cx = int(std::lround(c.x()));
    const int cy = int(std::lround(c.y()));
    const QRect disc = QRect(cx - r, cy - r, 2 * r + 1, 2 * r + 1) & QRect(0, 0, data.width, data.height);
    if (disc.isEmpty())
        return QRect();
    switch (m_mode) {
    case 0:
        WarpDisc<0>(data, disc, c, motion, r);
        break;
    case 1:
        WarpDisc<1>(data, disc, c, motion, r);
        break;
    case 2:
        WarpDisc<2>(data, disc, c, motion, r);
        break;
    case 3:
        WarpDisc<3>(data, disc, c, motion, r);
        break;
    default:
        WarpDisc<4>(data, disc, c, motion, r);
        break;
    }
    return disc;
}

template <int Mode>
void VLLiquifyPaintFunction::WarpDisc(VLLiquifyWarpData& data, const QRect& disc, const QPointF& c,
                                      const QPointF& motion, int r) const
{
    const std::vector<double>& falloff = FalloffTable();
    const int cx = int(std::lround(c.x()));
    const int cy = int(std::lround(c.y()));
    const double r2 = double(r) * double(r);
    VLLiquifyDab dab;
    dab.cx = c.x();
    dab.cy = c.y();
    dab.r2 = r2;
    dab.edge = 0.2 * r;
    dab.strength = m_strength;
    dab.motionX = motion.x();
    dab.motionY = motion.y();
    dab.mode = Mode;
    dab.falloff = falloff.data();
    dab.entries = FalloffEntries;
    dab.bits = VLLiquifyFieldBits(data.width, data.height);
    const auto entryOf = [r2](double dx, double dy) { return int((dx * dx + dy * dy) * FalloffEntries / r2); };
    // The disc's pixels of a row are one run: the entry grows with the
    // distance from the centre's column on either side. Each run is found
    // from the circle's width, then moved to where the entry says.
    struct Run
    {
        int left = 0;
        int right = -1;
    };
    std::vector<Run> runs(std::size_t(disc.height()));
    for (int row = 0; row < disc.height(); ++row) {
        const double dy = disc.top() + row - c.y();
        const auto inside = [&](int x) { return entryOf(x - c.x(), dy) < FalloffEntries; };
        const double half = std::sqrt(std::max(0.0, r2 - dy * dy));
        Run run;
        run.left = std::clamp(int(std::ceil(c.x() - half)), disc.left(), disc.right());
        if (inside(run.left)) {
            while (run.left > disc.left() && inside(run.left - 1))
                --run.left;
        } else {
            while (run.left <= disc.right() && !inside(run.left))
                ++run.left;
        }
        if (run.left > disc.right()) {
            runs[std::size_t(row)] = Run();
            continue;
        }
        run.right = std::clamp(int(std::floor(c.x() + half)), run.left, disc.right());
        if (inside(run.right)) {
            while (run.right < disc.right() && inside(run.right + 1))
                ++run.right;
        } else {
            while (!inside(run.right))
                --run.right;
        }
        runs[std::size_t(row)] = run;
    }
    // Scratch grid of the step: pixel (x, y) at (x + shift, y - cy + centre).
    const int shift = VLLiquifyWarpData::GridCentre - cx;
    const auto gridRow = [&](int y) {
        return data.scratch.data() + std::size_t(y - cy + VLLiquifyWarpData::GridCentre) * VLLiquifyWarpData::GridSide;
    };
    // The field of the rows a few ahead is asked for while a row works, and
    // the pixels of a nearer row, whose field is in by then.
    constexpr int ahead = 6;
    constexpr int pixelsAhead = 2;
    const auto hint = [&](int left, int right, int y, bool pixels) {
        const Run& run = runs[std::size_t(y - disc.top())];
        const int from = std::max(left, run.left);
        const int to = std::min(right - 1, run.right);
        const qint32* field = reinterpret_cast<const qint32*>(data.field.data());
        if (from > to)
            return;
        if (pixels)
            VLLiquifyDabPrefetchPixels(dab, field, data.unwarped.data(), data.width, data.height, from, y,
                                       to - from + 1);
        else
            VLLiquifyDabPrefetch(dab, field, data.width, data.height, from, y, to - from + 1);
    };
    // The new offsets and the pixels at their sources (the work image is
    // not read by this pass), a vector of pixels at a time, the steps worked
    // out by the row kernel from the dab.
    const auto offsets = [&](int left, int right, int top, int bottom) {
        for (int y = top; y < std::min(top + ahead, bottom); ++y)
            hint(left, right, y, false);
        for (int y = top; y < bottom; ++y) {
            if (y + ahead < bottom)
                hint(left, right, y + ahead, false);
            if (y + pixelsAhead < bottom)
                hint(left, right, y + pixelsAhead, true);
            const Run& run = runs[std::size_t(y - disc.top())];
            const int from = std::max(left, run.left);
            const int to = std::min(right - 1, run.right);
            if (from <= to)
                VLLiquifyDabRow(dab, reinterpret_cast<const qint32*>(data.field.data()), data.unwarped.data(),
                                data.width, data.height, from, y, to - from + 1,
                                reinterpret_cast<qint32*>(gridRow(y) + from + shift),
                                data.work.data() + std::size_t(y) * std::size_t(data.width) + std::size_t(from));
        }
    };
    RunBlocks(disc, offsets);
    // The new offsets into the field, once every pixel has sampled the old.
    const auto apply = [&](int left, int right, int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            const Run& run = runs[std::size_t(y - disc.top())];
            const int from = std::max(left, run.left);
            const int to = std::min(right - 1, run.right);
            if (from <= to)
                std::copy(gridRow(y) + from + shift, gridRow(y) + to + 1 + shift,
                          data.field.data() + std::size_t(y) * std::size_t(data.width) + std::size_t(from));
        }
    };
    RunBlocks(disc, apply);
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
    // Only the work image's part of the canvas is the tool's to show (a
    // selection's bounds, or the whole canvas).
    const QRect rect = canvasRect & place & QRect(m_data->origin, QSize(m_data->width, m_data->height));
    if (!target || rect.isEmpty())
        return;
    if (m_maskSelected)
        m_document->LockAdditionalMaskForWrite(index);
    else
        m_document->LockAdditionalLayerForWrite(index);
    const int bytes = rect.width() * int(sizeof(KTRGBA32i));
    const bool weighed = !m_data->weight.empty();
    // mixed: a row's buffer for the pixels mixed by the selection's level.
    const auto writeRow = [&](int y, std::vector<quint32>& mixed) {
        const int wy = y - m_data->origin.y();
        const int wx = rect.left() - m_data->origin.x();
        if (wy < 0 || wy >= m_data->height || wx < 0 || wx + rect.width() > m_data->width)
            return;
        const std::size_t first = std::size_t(wy) * std::size_t(m_data->width) + std::size_t(wx);
        const quint32* row = m_data->work.data() + first;
        if (weighed) {
            MixBySelection(m_data->unwarped.data() + first, row, m_data->weight.data() + first, rect.width(),
                           mixed.data());
            row = mixed.data();
        }
        target->WriteLine(y - place.top(), rect.left() - place.left(), reinterpret_cast<const KTRGBA32i*>(row), bytes);
    };
    // Bands of rows on the global pool for a large rectangle (writers may
    // write different rows of an image at once).
    constexpr int band = 32;
    const std::size_t buffer = weighed ? std::size_t(rect.width()) : 0u;
    if (rect.height() < 512) {
        std::vector<quint32> mixed(buffer);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            writeRow(y, mixed);
    } else {
        VLParallelFor((rect.height() + band - 1) / band, [&](int i) {
            std::vector<quint32> mixed(buffer);
            for (int y = rect.top() + i * band, end = std::min(y + band, rect.bottom() + 1); y < end; ++y)
                writeRow(y, mixed);
        });
    }
    if (m_maskSelected)
        m_document->UnlockAdditionalMask(index);
    else
        m_document->UnlockAdditionalLayer(index);
}

void VLLiquifyPaintFunction::End(const QRect& rect)
{
    // Warped through a selection: what the technical layer shows is mixed
    // by the selection already (ShowInTarget), and that is what goes into
    // the backdrop and the recorded stroke; a commit through the selection
    // here would weigh soft edges twice.
    if (m_data && !m_data->IsEmpty() && !m_data->selection.isEmpty() && !m_maskSelected && m_document &&
        m_layerIndex >= 1 && !rect.isEmpty() && m_document->HasSelection()) {
        m_document->CommitAdditionalLayer(uint(m_layerIndex), rect);
        m_document->BlendRect(rect);
        return;
    }
    VLBrushPaintFunction::End(rect);
}
