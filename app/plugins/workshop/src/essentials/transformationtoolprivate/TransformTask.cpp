/*
 * Resamples saved images through a QTransform and writes the results into the document.
 * VLTransformIntoNewImage builds a new image and its position without touching the document, and
 * the run() methods then store both as a layer, mask, selection or technical image and blend the
 * area touched. Text layers take another path and are redrawn by KTImageHelper. The tasks hold
 * plain pointers to their source images, which must outlive run(). Rendering comes before writing,
 * so a render found outdated can still return with the document unchanged.
 */
#include "TransformTask.h"

#include "VLEngineLog.h"

#include <KTDocumentInterface.h>
#include <KTImageHelper.h>
#include <VLTransformImage.h>

#include <QRectF>

#include <algorithm>
#include <cmath>

VLImage<KTRGBA32i, 128, 128> VLTransformIntoNewImage(const VLImage<KTRGBA32i, 128, 128>& source,
                                                     const QTransform& transform, quint32 fill, QPoint& position,
                                                     const QPoint& sourceOffset, const std::function<bool()>& outdated)
{
    using Image = VLImage<KTRGBA32i, 128, 128>;
    Image result;
    position = QPoint();
    if (source.IsEmpty())
        return result;
    const QRectF mapped =
        transform.mapRect(QRectF(sourceOffset.x(), sourceOffset.y(), source.Width(), source.Height()));
    // The position is rounded while the size is cut: a mapped box at x 10.6 and 20.9 wide gives an
    // image 20 pixels wide placed at x 11. The callers need both values, since the image alone
    // does not know its place.
    position = QPoint(int(std::lround(mapped.left())), int(std::lround(mapped.top())));
    const int width = int(mapped.width());
    const int height = int(mapped.height());
    if (width <= 0 || height <= 0)
        return result;
    // Asked before the result is made, so a render that is already outdated costs no tiles.
    if (outdated && outdated())
        return Image();
    // Tiled: each band makes (and clears) the tiles it writes, on its own
    // pool thread, and tiles outside the mapped layer are never made, where
    // a flat buffer of the whole box is cleared by its first writer while
    // the other bands wait.
    result = Image(width, height, true);
    result.TakeAttributes(source);
    if (fill)
        result.Fill(KTRGBA32i(fill));
    // The shift uses the unrounded corner, so the mapped box starts exactly at pixel (0, 0) of the
    // result. QTransform products apply the left factor first: a source point is mapped, then
    // shifted.
    const QTransform placed = transform * QTransform::fromTranslate(-mapped.left(), -mapped.top());
    if (!outdated) {
        if (sourceOffset.isNull())
            BilinearTransformImage(source, placed, result, QRect());
        else
            TransformImageWithOffset(source, placed, result, sourceOffset);
        return result;
    }
    // A render that may be dropped goes in strips of tile rows (each one
    // still in bands on the pool), asking between them. Every pixel is
    // sampled as in one piece.
    constexpr int kStripRows = 8 * Image::TileHeight;
    // The source offset goes in front of the map, so pixel (0, 0) enters the transform at
    // sourceOffset. The strips therefore need no separate call for sources with an offset.
    const QTransform offsetPlaced = QTransform::fromTranslate(sourceOffset.x(), sourceOffset.y()) * placed;
    for (int top = 0; top < height; top += kStripRows) {
        // The first strip skips the question because it was asked just before the image was made.
        // position is already set here, so a caller must check outdated again before using the
        // pair.
        if (top > 0 && outdated())
            return Image();
        BilinearTransformImage(source, offsetPlaced, result, QRect(0, top, width, std::min(kStripRows, height - top)));
    }
    return result;
}

QRect VLReplaceTechnicalImage(KTDocumentInterface* document, uint layer, bool mask,
                              const VLImage<KTRGBA32i, 128, 128>& image, const QPoint& position)
{
    // The old rectangle is read before the image and position change; afterwards the area the part
    // has left could no longer be found and would not be committed.
    const QRect before = mask ? document->GetAdditionalMaskRect(layer) : document->GetAdditionalLayerRect(layer);
    if (mask)
        document->LockAdditionalMaskForWrite(layer);
    else
        document->LockAdditionalLayerForWrite(layer);
    struct Unlock
    {
        KTDocumentInterface* document;
        uint layer;
        bool mask;
        ~Unlock()
        {
            if (mask)
                document->UnlockAdditionalMask(layer);
            else
                document->UnlockAdditionalLayer(layer);
        }
    };
    {
        // The guard ends with this block, so the lock is already released when the position is set
        // and the rectangle read again. Copying the image may throw, and the guard unlocks then
        // too.
        Unlock unlock{document, layer, mask};
        VLImage<KTRGBA32i, 128, 128>* target =
            mask ? document->GetAdditionalMaskImage(layer) : document->GetAdditionalLayerImage(layer);
        if (target)
            *target = image;
    }
    QRect after;
    if (mask) {
        document->SetAdditionalMaskPosition(layer, position);
        after = document->GetAdditionalMaskRect(layer);
    } else {
        document->SetAdditionalLayerPosition(layer, position);
        after = document->GetAdditionalLayerRect(layer);
    }
    const QRect changed = before.united(after);
    if (mask)
        document->CommitAdditionalMask(layer, changed);
    else
        document->CommitAdditionalLayer(layer, changed);
    return changed;
}

TransformTask::TransformTask(KTDocumentInterface* document, const QTransform& transform,
                             const VLImage<KTRGBA32i, 128, 128>* source, uint layer, bool mask)
    : m_document(document), m_transform(transform), m_source(source), m_layer(layer), m_mask(mask)
{
    // The tasks are made on the stack and run directly, so a thread pool must not delete them.
    setAutoDelete(false);
}

void TransformTask::run()
{
    if (!m_document || !m_source || m_source->IsEmpty())
        return;
    VL_LOG_AND_RETHROW({
        const int kind = m_document->GetLayerType(m_layer);
        if (!m_mask && kind == KTDocumentInterface::TextLayer) {
            // Text is drawn again from its characters, never resampled.
            KTImageHelper helper;
            // The text path does not ask m_outdated: once started, a text redraw runs to its end.
            helper.InitHelper(m_document, m_layer);
            helper.SetRenderMode(m_document->GetTextRenderMode(m_layer));
            helper.drawImage(m_document, m_layer, m_transform, m_textTransform, false, false, true);
            return;
        }
        if (!m_mask && kind != KTDocumentInterface::RasterLayer)
            return;
        QPoint position;
        QRect before;
        QRect after;
        if (m_mask) {
            // With maskType true the pixels the mapped mask does not reach become opaque white;
            // otherwise they stay zero.
            bool maskType = false;
            m_document->GetMaskType(m_layer, maskType);
            const VLImage<KTRGBA32i, 128, 128> image = VLTransformIntoNewImage(
                *m_source, m_transform, maskType ? 0xFFFFFFFFu : 0u, position, QPoint(), m_outdated);
            // A stopped render gives a null image, which would wipe the mask if it were stored.
            // This relies on m_outdated staying true once it has answered true.
            if (m_outdated && m_outdated())
                return;
            before = m_document->GetMaskRect(m_layer);
            m_document->SetLayerMask(m_layer, image);
            m_document->SetMaskPosition(m_layer, position);
            after = m_document->GetMaskRect(m_layer);
        } else {
            const VLImage<KTRGBA32i, 128, 128> image =
                VLTransformIntoNewImage(*m_source, m_transform, 0u, position, QPoint(), m_outdated);
            if (m_outdated && m_outdated())
                return;
            // Read before the layer is replaced: the blend must cover the place it left as well as
            // the one it now takes.
            before = m_document->GetLayerRect(m_layer);
            m_document->SetLayerImage(m_layer, image);
            m_document->SetLayerPosition(m_layer, position);
            after = m_document->GetLayerRect(m_layer);
        }
        m_document->BlendRect(before.united(after));
    });
}

TransformSelectionTask::TransformSelectionTask(KTDocumentInterface* document, const QTransform& transform,
                                               const VLImage<KTRGBA32i, 128, 128>* part, uint layer,
                                               const VLImage<KTRGBA32i, 128, 128>* selection,
                                               const QPoint* partOffset, const QPoint* selectionOffset, bool mask)
    : m_document(document), m_transform(transform), m_part(part), m_layer(layer), m_selection(selection),
      m_partOffset(partOffset), m_selectionOffset(selectionOffset), m_mask(mask)
{
    setAutoDelete(false);
}

void TransformSelectionTask::run()
{
    if (!m_document || !m_selection || m_selection->IsEmpty())
        return;
    VL_LOG_AND_RETHROW({
        QPoint position;
        const VLImage<KTRGBA32i, 128, 128> selection =
            VLTransformIntoNewImage(*m_selection, m_transform, 0u, position, QPoint(), m_outdated);
        const bool withPart = m_part && !m_part->IsEmpty();
        QPoint partPosition;
        VLImage<KTRGBA32i, 128, 128> part;
        if (withPart) {
            // The transform is given in the selection's local coordinates. With the selection at
            // (100, 50) and the part at (110, 65) the shift is (10, 15), so both images move as
            // one. The offsets are read only when there is a part.
            const QPoint shift = *m_partOffset - *m_selectionOffset;
            const QTransform partTransform = QTransform::fromTranslate(shift.x(), shift.y()) * m_transform;
            part = VLTransformIntoNewImage(*m_part, partTransform, 0u, partPosition, QPoint(), m_outdated);
        }
        if (m_outdated && m_outdated())
            return;
        m_document->SetSelectionMask(selection, position);
        if (withPart) {
            // The selection is stored first, then the part, and only the area the part left or
            // entered is blended.
            const QRect changed = VLReplaceTechnicalImage(m_document, m_layer, m_mask, part, partPosition);
            m_document->BlendRect(changed);
        }
    });
}

OnlySelectionTransformTask::OnlySelectionTransformTask(KTDocumentInterface* document, const QTransform& transform,
                                                       const VLImage<KTRGBA32i, 128, 128>* selection)
    : m_document(document), m_transform(transform), m_selection(selection)
{
    setAutoDelete(false);
}

void OnlySelectionTransformTask::run()
{
    if (!m_document || !m_selection || m_selection->IsEmpty())
        return;
    VL_LOG_AND_RETHROW({
        QPoint position;
        const VLImage<KTRGBA32i, 128, 128> selection = VLTransformIntoNewImage(*m_selection, m_transform, 0u, position);
        m_document->SetSelectionMask(selection, position);
    });
}
