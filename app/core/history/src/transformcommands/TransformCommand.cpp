#include "TransformCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"
#include "TransformCommandData.h"

#include <KTDocumentLayerLockerForRead.h>
#include <VLParallel.h>
#include <VLTransformImage.h>

#include <cmath>

#include <QMatrix4x4>

#include <limits>
#include <vector>
#include <utility>

namespace {

TransformCommandData* TransformData(KestCommandData* data)
{
    if (!data || data->GetDataType() != KestDataType_TransformCommandData)
        return nullptr;
    return static_cast<TransformCommandData*>(data);
}

// A layer (or its mask) as it was before this execution changed it.
struct Before
{
    uint index = 0;
    VLImageRGBA32 image;
    QPoint position;
    QMatrix4x4 textTransformation;
};

class Changes
{
public:
    Changes(KTDocumentInterface* document, bool mask)
        : m_document(document)
        , m_mask(mask)
    {
    }

    // Records the layer before it changes.
    void Record(uint index)
    {
        Before before;
        before.index = index;
        if (m_mask) {
            m_document->CopyLayerMask(index, before.image);
            before.position = m_document->GetMaskRect(index).topLeft();
        } else {
            before.position = m_document->GetLayerRect(index).topLeft();
            before.textTransformation = m_document->GetTextTransformation(index);
            KTDocumentLayerLockerForRead locker(m_document, index);
            if (const VLImageRGBA32* image = m_document->GetLayerImageForRead(index))
                before.image = *image;
        }
        m_changed.append(before);
    }

    // Puts every recorded layer back, the last changed first.
    void PutBack()
    {
        for (int n = m_changed.size() - 1; n >= 0; --n) {
            const Before& before = m_changed[n];
            if (m_mask) {
                m_document->SetLayerMask(before.index, before.image);
                m_document->SetMaskPosition(before.index, before.position);
            } else {
                m_document->SetLayerImage(before.index, before.image);
                m_document->SetLayerPosition(before.index, before.position);
                m_document->SetTextTransformation(before.index, before.textTransformation);
            }
            m_document->LayerDataChangedExternal(before.index);
        }
        m_changed.clear();
    }

private:
    KTDocumentInterface* m_document;
    bool m_mask;
    QList<Before> m_changed;
};

// One execution: data of the command's type with a payload, the wait
// cursor, blending held back and the whole canvas composed anew on every
// way out. A standard exception from `work` is logged, the layers changed
// so far are put back, the state is not stepped and `rolledBack` is set;
// any other is logged, put back and passed on. An execution that finds
// `rolledBack` set only clears it: the failed one left nothing to take back.
template <class Work>
void Execute(KTDocumentInterface* document, bool mask, bool& rolledBack, KestCommandData* data, int step, Work&& work)
{
    TransformCommandData* transform = TransformData(data);
    if (!transform || !document || std::exchange(rolledBack, false))
        return;
    // Data that could not be read back changes nothing.
    if (!transform->HasPayload())
        return;
    KestWaitCursor cursor;
    KestBlendingSuspension suspension(document);
    Changes changes(document, mask);
    try {
        work(*transform, changes);
    } catch (const std::exception& error) {
        KEST_LOG_EXCEPTION(error);
        changes.PutBack();
        rolledBack = true;
        return;
    } catch (...) {
        KEST_LOG_UNKNOWN_EXCEPTION();
        changes.PutBack();
        throw;
    }
    KestStepDocumentState(document, step);
}

} // namespace

TransformCommand::TransformCommand(KTDocumentInterface* document, bool maskFlag)
    : m_document(document)
    , m_maskFlag(maskFlag)
{
}

TransformCommand::~TransformCommand() = default;

namespace {

bool NearWhole(double value)
{
    return std::fabs(value - std::round(value)) < 1e-6;
}

// Whether the transform only permutes and mirrors the pixel grid (entries
// of -1, 0 and 1, one per row and column, a whole-pixel translation).
bool MapsPixelsOntoPixels(const QTransform& t)
{
    if (t.type() == QTransform::TxProject)
        return false;
    const double m[4] = {t.m11(), t.m12(), t.m21(), t.m22()};
    for (double v : m)
        if (!NearWhole(v) || std::fabs(std::round(v)) > 1)
            return false;
    const bool straight = std::round(m[1]) == 0 && std::round(m[2]) == 0 && std::round(m[0]) != 0 && std::round(m[3]) != 0;
    const bool turned = std::round(m[0]) == 0 && std::round(m[3]) == 0 && std::round(m[1]) != 0 && std::round(m[2]) != 0;
    return (straight || turned) && NearWhole(t.dx()) && NearWhole(t.dy());
}

// Copies the source through such a transform, band by band of target tiles
// on the pool (a band's tiles belong to its task alone): each band reads the
// source rectangle it needs into a flat buffer once and writes whole rows.
void CopyOntoPixels(const VLImageRGBA32& source, const QTransform& t, VLImageRGBA32& target)
{
    const QTransform inverse = t.inverted();
    const int ia = int(std::round(inverse.m11())), ib = int(std::round(inverse.m12()));
    const int ic = int(std::round(inverse.m21())), id = int(std::round(inverse.m22()));
    const double idx = inverse.dx(), idy = inverse.dy();
    const int width = target.Width();
    const int bandHeight = 128;
    const int bands = (target.Height() + bandHeight - 1) / bandHeight;
    const QRect sourceRect = source.GetImageRect();
    VLParallelFor(bands, [&](int band) {
        const int y0 = band * bandHeight;
        const int y1 = std::min(target.Height(), y0 + bandHeight);
        auto sourceOf = [&](int x, int y) {
            return QPoint(int(std::floor(ia * (x + 0.5) + ic * (y + 0.5) + idx)),
                          int(std::floor(ib * (x + 0.5) + id * (y + 0.5) + idy)));
        };
        QRect need;
        for (const QPoint& corner : {sourceOf(0, y0), sourceOf(width - 1, y0), sourceOf(0, y1 - 1), sourceOf(width - 1, y1 - 1)})
            need |= QRect(corner, QSize(1, 1));
        need &= sourceRect;
        if (need.isEmpty())
            return;
        std::vector<KTRGBA32i> block(size_t(need.width()) * size_t(need.height()));
        for (int y = need.top(); y <= need.bottom(); ++y)
            source.ReadLine(y, need.left(), block.data() + size_t(y - need.top()) * size_t(need.width()),
                            need.width() * int(sizeof(KTRGBA32i)));
        std::vector<KTRGBA32i> row(static_cast<size_t>(width));
        const int left = need.left(), top = need.top(), right = need.right(), bottom = need.bottom();
        const size_t stride = size_t(need.width());
        for (int y = y0; y < y1; ++y) {
            target.ReadLine(y, 0, row.data(), width * int(sizeof(KTRGBA32i)));
            // One step along the target row is one whole step in the source.
            const QPoint start = sourceOf(0, y);
            int sx = start.x(), sy = start.y();
            for (int x = 0; x < width; ++x, sx += ia, sy += ib) {
                if (sx >= left && sx <= right && sy >= top && sy <= bottom)
                    row[size_t(x)] = block[size_t(sy - top) * stride + size_t(sx - left)];
            }
            target.WriteLine(y, 0, row.data(), width * int(sizeof(KTRGBA32i)));
        }
    });
}

} // namespace

void TransformCommand::RedoExecute(KestCommandData* data)
{
    Execute(m_document, m_maskFlag, m_rolledBack, data, +1, [this](TransformCommandData& transform, Changes& changes) {
        const QTransform T = *transform.GetTransform();
        const QTransform O = *transform.GetOldTransform();
        for (uint i : transform.GetIndexList()) {
            VLImageRGBA32 S;
            QPoint recorded;
            if (!transform.GetUndoLayerImage(i, S, recorded))
                continue;
            const int kind = m_document->GetLayerType(i);
            if (m_maskFlag || kind == KTDocumentInterface::RasterLayer) {
                const QRectF R = T.mapRect(QRectF(0, 0, S.Width(), S.Height()));
                const double epsilon = std::numeric_limits<double>::epsilon();
                bool maskType = false;
                if (m_maskFlag)
                    m_document->GetMaskType(i, maskType);
                changes.Record(i);
                VLImageRGBA32 N(int(R.width() + epsilon), int(R.height() + epsilon), S.IsTiled());
                if (maskType)
                    N.Fill(KTRGBA32i(0xFFFFFFFFu));
                const QTransform placed = T * QTransform::fromTranslate(-R.left(), -R.top());
                // A quarter turn or flip onto whole pixels samples every
                // source pixel at its centre: the bicubic weights are then
                // one and zeros, and copying the pixels gives the same image
                // several times faster.
                if (MapsPixelsOntoPixels(placed))
                    CopyOntoPixels(S, placed, N);
                else
                    BicubicTransformImage(S, placed, N, QRect());
                const QPoint P = R.topLeft().toPoint();
                if (m_maskFlag) {
                    m_document->SetLayerMask(i, N);
                    m_document->SetMaskPosition(i, P);
                } else {
                    m_document->SetLayerImage(i, N);
                    m_document->SetLayerPosition(i, P);
                }
                m_document->LayerDataChangedExternal(i);
            } else if (kind == KTDocumentInterface::TextLayer) {
                changes.Record(i);
                const QTransform rendered = KestRenderTextLayer(m_document, i, T);
                m_document->SetTextTransformation(i, QMatrix4x4(O.isIdentity() ? T : rendered));
            }
        }
    });
}

void TransformCommand::UndoExecute(KestCommandData* data)
{
    Execute(m_document, m_maskFlag, m_rolledBack, data, -1, [this](TransformCommandData& transform, Changes& changes) {
        const QMatrix4x4 O(*transform.GetOldTransform());
        for (uint i : transform.GetIndexList()) {
            VLImageRGBA32 S;
            QPoint Q;
            if (!transform.GetUndoLayerImage(i, S, Q))
                continue;
            changes.Record(i);
            if (m_maskFlag) {
                m_document->SetLayerMask(i, S);
                m_document->SetMaskPosition(i, Q);
            } else {
                m_document->SetLayerImage(i, S);
                m_document->SetLayerPosition(i, Q);
                // Ignored by layers other than text layers.
                m_document->SetTextTransformation(i, O);
            }
            m_document->LayerDataChangedExternal(i);
        }
    });
}
