/*
 * Renders every layer from the pixels stored in its record rather than from the last result, so
 * repeated steps do not resample each other's output; text layers go through KTImageHelper
 * instead. TransformLayer does the work for one record, and run and RunParallel differ only in how
 * they walk the records. Rectangles are first shifted by the frame offset into the frame's
 * coordinates, where the transform applies. The selection task has no rectangle map of its own and
 * passes the transform on directly.
 */
#include "MultiselectTransformTask.h"

#include "TransformTask.h"
#include "VLEngineLog.h"

#include <KTDocumentInterface.h>
#include <KTImageHelper.h>
#include <VLParallel.h>

#include <QPolygonF>

MultiselectTransformTask::MultiselectTransformTask(KTDocumentInterface* document, const QTransform& transform,
                                                   const QList<LayerData*>& layers, const QPoint& frameOffset)
    : m_document(document), m_transform(transform), m_layers(layers), m_frameOffset(frameOffset)
{
    // The thread pool must not delete the task after run, so whoever creates it keeps ownership.
    setAutoDelete(false);
}

QTransform MultiselectTransformTask::LayerTransform(const QTransform& transform, const QRectF& frame,
                                                    const QRectF& local)
{
    // Both polygons list the corners in the same order; a different order in one of them would
    // mirror or twist the layer.
    QPolygonF from;
    from << local.topLeft() << local.topRight() << local.bottomRight() << local.bottomLeft();
    QPolygonF to;
    to << transform.map(frame.topLeft()) << transform.map(frame.topRight()) << transform.map(frame.bottomRight())
       << transform.map(frame.bottomLeft());
    QTransform result;
    if (!QTransform::quadToQuad(from, to, result)) {
        VL_LOG(QStringLiteral("Transformation error."));
        return QTransform();
    }
    return result;
}

void MultiselectTransformTask::run()
{
    VL_LOG_AND_RETHROW({
        for (const LayerData* record : m_layers)
            TransformLayer(*record);
    });
}

void MultiselectTransformTask::RunParallel()
{
    // Records must name different layers, because two with the same layerIndex would write one
    // layer at the same time.
    VL_LOG_AND_RETHROW(VLParallelFor(m_layers.size(), [this](int i) { TransformLayer(*m_layers.at(i)); }));
}

void MultiselectTransformTask::TransformLayer(const LayerData& record)
{
    if (!m_document)
        return;
    // A layerRect at (110, 60) sized 40x20 with frame offset (100, 50) gives the frame (10, 10,
    // 40, 20). Under a shift by (5, 0) the local corner (0, 0) then lands on (15, 10).
    const QRectF frame = QRectF(record.layerRect.translated(-m_frameOffset));
    const QRectF local(0, 0, record.layerRect.width(), record.layerRect.height());
    const QTransform layerTransform = LayerTransform(m_transform, frame, local);
    // Layers of other kinds keep their content, but their mask below is still transformed.
    const int kind = m_document->GetLayerType(record.layerIndex);
    if (kind == KTDocumentInterface::TextLayer) {
        KTImageHelper helper;
        helper.InitHelper(m_document, record.layerIndex);
        helper.SetRenderMode(m_document->GetTextRenderMode(record.layerIndex));
        QTransform applied;
        helper.drawImage(m_document, record.layerIndex, layerTransform, applied, false, false, false);
    } else if (kind == KTDocumentInterface::RasterLayer) {
        QPoint position;
        const VLImage<KTRGBA32i, 128, 128> image =
            VLTransformIntoNewImage(record.layerImage, layerTransform, 0u, position);
        m_document->SetLayerImage(record.layerIndex, image);
        m_document->SetLayerPosition(record.layerIndex, position);
    }
    if (record.hasMask) {
        // The mask can differ from the layer in place and size, so it needs a map built from its
        // own rectangle.
        const QRectF maskFrame = QRectF(record.maskRect.translated(-m_frameOffset));
        const QRectF maskLocal(0, 0, record.maskRect.width(), record.maskRect.height());
        const QTransform maskTransform = LayerTransform(m_transform, maskFrame, maskLocal);
        bool maskType = false;
        m_document->GetMaskType(record.layerIndex, maskType);
        QPoint position;
        const VLImage<KTRGBA32i, 128, 128> mask =
            VLTransformIntoNewImage(record.maskImage, maskTransform, maskType ? 0xFFFFFFFFu : 0u, position);
        m_document->SetLayerMask(record.layerIndex, mask);
        m_document->SetMaskPosition(record.layerIndex, position);
    }
}

OnlySelectionMultiselectTransformTask::OnlySelectionMultiselectTransformTask(
    KTDocumentInterface* document, const QTransform& transform, const VLImage<KTRGBA32i, 128, 128>* selection,
    const QRect& selectionRect, const QPoint& frameOffset)
    : m_document(document), m_transform(transform), m_selection(selection), m_selectionRect(selectionRect),
      m_frameOffset(frameOffset)
{
    setAutoDelete(false);
}

void OnlySelectionMultiselectTransformTask::run()
{
    // The selection image is only pointed to and must outlive the task. An empty one leaves the
    // document's selection mask as it is.
    if (!m_document || !m_selection || m_selection->IsEmpty())
        return;
    VL_LOG_AND_RETHROW({
        const QRect placed = m_selectionRect.translated(-m_frameOffset);
        QPoint position;
        const VLImage<KTRGBA32i, 128, 128> selection =
            VLTransformIntoNewImage(*m_selection, m_transform, 0u, position, placed.topLeft());
        m_document->SetSelectionMask(selection, position);
    });
}
