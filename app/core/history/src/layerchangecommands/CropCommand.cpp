#include "CropCommand.h"

#include "CropCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "KestResampling.h"
#include "LogDebug.h"

#include <KTImageHelper.h>
#include <KTPathsListModel.h>

#include <QMatrix4x4>

#include <cfloat>

namespace {

// The shift that puts the image `source` through t at (0, 0): layers keep
// the fractional part of the mapping (wholeShift false); masks are shifted by
// whole pixels.
QPointF TurnedShift(const QRectF& mapped, bool wholeShift)
{
    return wholeShift ? QPointF(qRound(-mapped.left()), qRound(-mapped.top())) : QPointF(-mapped.left(), -mapped.top());
}

// The part `part` (pixels of the whole transformed image) of `source` through
// t, in a new untiled image filled with `background` first. Each pixel is
// sampled alone, so a part holds what the whole image holds there.
VLImageRGBA32 TransformedPart(const VLImageRGBA32& source, const QTransform& t, const QPointF& shift,
                              const QRect& part, bool smooth, KTRGBA32i background)
{
    VLImageRGBA32 target(part.width(), part.height(), false);
    if (background != 0u)
        target.Fill(background);
    KestResample(source, t * QTransform::fromTranslate(shift.x() - part.left(), shift.y() - part.top()), target,
                 smooth ? KestResample_Bicubic : KestResample_NearestNeighbor);
    return target;
}

// `source`, lying at `at`, through the crop onto the new canvas; `position`
// receives where it goes. A layer that keeps its pixels is transformed whole
// and goes to the mapped place; otherwise only its part on the new canvas is
// rendered (a turned crop of a large layer samples the frame's pixels, not
// the whole turned layer's).
VLImageRGBA32 Cropped(const VLImageRGBA32& source, const QPoint& at, const QTransform& t, const QSize& canvas,
                      bool keep, bool smooth, KTRGBA32i background, bool wholeShift, QPoint& position)
{
    const QRectF local = t.mapRect(QRectF(0, 0, source.Width(), source.Height()));
    const QRect whole(0, 0, int(local.width() + DBL_EPSILON), int(local.height() + DBL_EPSILON));
    const QPointF shift = TurnedShift(local, wholeShift);
    const QRectF mapped = t.mapRect(QRectF(QPointF(at), QSizeF(source.Size())));
    if (keep) {
        position = mapped.topLeft().toPoint();
        return TransformedPart(source, t, shift, whole, smooth, background);
    }
    const QRectF inside = mapped & QRectF(QPointF(0, 0), QSizeF(canvas));
    position = inside.topLeft().toPoint();
    const QRect part = inside.translated(-mapped.topLeft()).toRect() & whole;
    if (inside.isEmpty() || part.isEmpty())
        return VLImageRGBA32();
    return TransformedPart(source, t, shift, part, smooth, background);
}

} // namespace

CropCommand::CropCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

CropCommandData* CropCommand::Checked(KestCommandData* data) const
{
    if (!data || data->GetDataType() != KestDataType_CropCommandData) {
        KEST_LOG_DEBUG(QStringLiteral("Error to read data."));
        return nullptr;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error."));
        return nullptr;
    }
    return static_cast<CropCommandData*>(data);
}

void CropCommand::RedoExecute(KestCommandData* data)
{
    CropCommandData* crop = Checked(data);
    if (!crop)
        return;
    QTransform t;
    QSize size;
    bool keep = false, smooth = false;
    if (!crop->GetRedoData(t, size, keep, smooth)) {
        KEST_LOG_DEBUG(QStringLiteral("Internal error."));
        return;
    }
    KestBlendingSuspension suspension(m_document);
    m_document->SetDocumentSize(size);
    for (uint i : crop->GetIndexes()) {
        // The queries take the layer's lock themselves: they run before the
        // write locker is taken.
        const int kind = m_document->GetLayerType(i);
        const QPoint layerAt = m_document->GetLayerRect(i).topLeft();
        if (kind == KTDocumentInterface::RasterLayer) {
            QPoint position;
            if (KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerImage(i); },
                                      [&](const VLImageRGBA32& image) {
                                          return Cropped(image, layerAt, t, size, keep, smooth, 0u, false, position);
                                      }))
                m_document->SetLayerPosition(i, position);
        } else if (kind == KTDocumentInterface::TextLayer) {
            QRect layerRect;
            QTransform textTransformation, second;
            bool hasMask = false;
            QRect maskRect;
            VLImageRGBA32 mask;
            if (crop->GetUndoLayerData(i, layerRect, textTransformation, second, hasMask, maskRect, mask)) {
                // A text's transformation maps its outline onto the canvas
                // whole, so the crop comes after it; without one the outline
                // stands where the layer is. The text is drawn through the
                // transformation it keeps, as every later drawing draws it.
                KTImageHelper helper;
                helper.InitHelper(m_document, i);
                helper.SetRenderMode(m_document->GetTextRenderMode(i));
                QRectF outline, secondOutline;
                helper.CreatePathWithDeformation(outline, secondOutline);
                const QPoint shift = layerRect.topLeft() - helper.GetBaseRect().topLeft();
                const QTransform own = textTransformation.isIdentity()
                                           ? QTransform::fromTranslate(shift.x(), shift.y())
                                           : textTransformation;
                m_document->SetTextTransformation(i, QMatrix4x4(own * t));
                QTransform drawn;
                helper.drawImage(m_document, i, QTransform(), drawn, false, false, false);
                m_document->SetLayerPosition(i, t.mapRect(layerRect).topLeft());
            }
        }
        if (m_document->HasLayerMask(i)) {
            const QPoint maskAt = m_document->GetMaskRect(i).topLeft();
            bool maskType = true;
            m_document->GetMaskType(i, maskType);
            QPoint position;
            if (KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerMask(i); },
                                      [&](const VLImageRGBA32& mask) {
                                          return Cropped(mask, maskAt, t, size, keep, smooth,
                                                         KestMaskBackground(maskType), true, position);
                                      }))
                m_document->SetMaskPosition(i, position);
        }
        m_document->LayerDataChangedExternal(i);
    }
    QList<KTPath> paths;
    KTPathsListModel* model = m_document->GetPathListModel();
    if (model && crop->GetUndoPathList(paths)) {
        for (int j = 0; j < paths.size(); ++j) {
            for (KTSubPath& sub : paths[j])
                TransformPath(sub.first, t);
            model->SetPath(j, paths[j]);
        }
    }
    KestStepDocumentState(m_document, +1);
}

void CropCommand::UndoExecute(KestCommandData* data)
{
    CropCommandData* crop = Checked(data);
    if (!crop)
        return;
    QSize size;
    if (!crop->GetUndoCanvasSize(size)) {
        KEST_LOG_DEBUG(QStringLiteral("Internal error."));
        return;
    }
    KestBlendingSuspension suspension(m_document);
    m_document->SetDocumentSize(size);
    for (uint i : crop->GetIndexes()) {
        const int kind = m_document->GetLayerType(i);
        QRect layerRect, maskRect;
        VLImageRGBA32 image, mask;
        QTransform textTransformation, second;
        bool hasMask = false;
        if (kind == KTDocumentInterface::RasterLayer &&
            crop->GetUndoLayerData(i, layerRect, image, hasMask, maskRect, mask)) {
            KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerImage(i); },
                                  [&](const VLImageRGBA32&) { return image; });
            if (hasMask) {
                KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerMask(i); },
                                      [&](const VLImageRGBA32&) { return mask; });
                m_document->SetLayerAndMaskPosition(i, layerRect.topLeft(), maskRect.topLeft());
            } else {
                m_document->SetLayerPosition(i, layerRect.topLeft());
            }
            m_document->LayerDataChangedExternal(i);
            continue;
        }
        if (kind == KTDocumentInterface::TextLayer &&
            crop->GetUndoLayerData(i, layerRect, textTransformation, second, hasMask, maskRect, mask)) {
            m_document->SetTextTransformation(i, QMatrix4x4(textTransformation));
            KestRenderTextLayer(m_document, i, QTransform());
            // The rendering places the layer by its text settings; the
            // recorded place is where it was.
            m_document->SetLayerPosition(i, layerRect.topLeft());
        } else if (kind == KTDocumentInterface::TextLayer || kind == KTDocumentInterface::RasterLayer ||
                   !crop->GetUndoLayerData(i, hasMask, maskRect, mask)) {
            // A layer whose kind no longer matches its record is left alone.
            continue;
        }
        if (!hasMask)
            continue;
        KestReplaceLayerImage(m_document, i, [&] { return m_document->GetLayerMask(i); },
                              [&](const VLImageRGBA32&) { return mask; });
        m_document->SetMaskPosition(i, maskRect.topLeft());
        m_document->LayerDataChangedExternal(i);
    }
    QList<KTPath> paths;
    KTPathsListModel* model = m_document->GetPathListModel();
    if (model && crop->GetUndoPathList(paths))
        for (int j = 0; j < paths.size(); ++j)
            model->SetPath(j, paths[j]);
    KestStepDocumentState(m_document, -1);
}
