/*
 * Renders a Bezier warp and stores the result in the document at the source's offset plus the
 * mesh's destination origin. The constructors only gather the inputs; the rendering happens in
 * run, which skips an adjustment layer unless its mask is the target and leaves the document alone
 * when the render is empty. The plain task replaces one layer image or mask. The selection task
 * writes the selection mask first, then sends the selected part through the same mesh so that both
 * land on the same cells.
 */
#include "WarpTransformTask.h"

#include "TransformTask.h"
#include "VLEngineLog.h"

#include <KTDocumentInterface.h>
#include <VLCompose.h>

WarpTransformTask::WarpTransformTask(KTDocumentInterface* document, const VLWarpGrid& grid, int columnDegree,
                                     int rowDegree, const VLImage<KTRGBA32i, 128, 128>& source,
                                     const QPoint* sourceOffset, uint layer, bool mask)
    : m_document(document), m_mesh(grid, columnDegree, rowDegree, source), m_sourceOffset(sourceOffset),
      m_layer(layer), m_mask(mask)
{
    // A thread pool must not delete the task after run, so its creator keeps ownership.
    setAutoDelete(false);
}

// The source offset is read through its pointer here, not in the constructor, so it must still be
// alive by now. With an offset of (40, 10) and a destination origin of (-5, 3) the image is placed
// at (35, 13).
void WarpTransformTask::run()
{
    if (!m_document)
        return;
    VL_LOG_AND_RETHROW({
        if (!m_mask && m_document->GetLayerType(m_layer) == KTDocumentInterface::AdjustmentLayer)
            return;
        const VLImage<KTRGBA32i, 128, 128> image = m_mesh.Render();
        if (image.IsEmpty())
            return;
        const QPoint position = *m_sourceOffset + m_mesh.GetDestinationOrigin();
        QRect before;
        QRect after;
        if (m_mask) {
            // Taken before the change and again after it, because the warp can move or shrink the
            // content: blending the new rectangle alone would leave the old area stale.
            before = m_document->GetMaskRect(m_layer);
            m_document->SetLayerMask(m_layer, image);
            m_document->SetMaskPosition(m_layer, position);
            after = m_document->GetMaskRect(m_layer);
        } else {
            before = m_document->GetLayerRect(m_layer);
            m_document->SetLayerImage(m_layer, image);
            m_document->SetLayerPosition(m_layer, position);
            after = m_document->GetLayerRect(m_layer);
        }
        m_document->BlendRect(before.united(after));
    });
}

WarpTransformSelectionTask::WarpTransformSelectionTask(KTDocumentInterface* document,
                                                       const VLImage<KTRGBA32i, 128, 128>& part,
                                                       const QPoint& partOffset,
                                                       const VLImage<KTRGBA32i, 128, 128>& selection,
                                                       const QPoint* selectionOffset, uint layer,
                                                       const VLWarpGrid& grid, int columnDegree, int rowDegree,
                                                       bool mask)
    : m_document(document), m_mesh(new WarpMesh(grid, columnDegree, rowDegree, selection)), m_noPart(part.IsEmpty()),
      m_selectionOffset(selectionOffset), m_layer(layer), m_mask(mask)
{
    setAutoDelete(false);
    if (m_noPart)
        return;
    if (part.Size() == selection.Size()) {
        m_partCanvas = part;
    } else {
        // The part on a canvas of the selection's size, so both warp alike.
        m_partCanvas = VLImage<KTRGBA32i, 128, 128>(selection.Width(), selection.Height(), false);
        // The canvas starts at the selection's corner, so the part's place is made relative to it:
        // a part at (30, 20) with the selection at (25, 12) is drawn at (5, 8).
        const QPoint at = partOffset - *selectionOffset;
        Compose(part, QRect(), VLCompositionMode_SourceOver, m_partCanvas, QRect(at, part.Size()), 1.0);
    }
}

void WarpTransformSelectionTask::run()
{
    if (!m_document)
        return;
    // Render has to come first: it builds the geometry that gives the origin and that Resample
    // uses again after SetSourceImage has swapped the pixels. Without a part, the new selection
    // mask is the whole result.
    VL_LOG_AND_RETHROW({
        if (!m_mask && m_document->GetLayerType(m_layer) == KTDocumentInterface::AdjustmentLayer)
            return;
        const VLImage<KTRGBA32i, 128, 128> selection = m_mesh->Render();
        if (selection.IsEmpty())
            return;
        const QPoint position = *m_selectionOffset + m_mesh->GetDestinationOrigin();
        m_document->SetSelectionMask(selection, position);
        if (m_noPart || m_partCanvas.IsEmpty())
            return;
        m_mesh->SetSourceImage(m_partCanvas);
        const VLImage<KTRGBA32i, 128, 128> part = m_mesh->Resample();
        const QRect changed = VLReplaceTechnicalImage(m_document, m_layer, m_mask, part, position);
        m_document->BlendRect(changed);
    });
}
