#pragma once

// The renders of one Bezier warp (WarpMesh) into the document: a layer
// image or a layer mask (WarpTransformTask); the selection mask with the
// selected part floating in the technical layer, the part riding on the
// selection's own geometry (WarpTransformSelectionTask). Run on the
// transformation thread with its work lock held; exceptions are logged and
// passed on.

#include "WarpMesh.h"

#include <QRunnable>

#include <memory>

class KTDocumentInterface;

class WarpTransformTask : public QRunnable
{
public:
    WarpTransformTask(KTDocumentInterface* document, const VLWarpGrid& grid, int columnDegree, int rowDegree,
                      const VLImage<KTRGBA32i, 128, 128>& source, const QPoint* sourceOffset, uint layer, bool mask);
    void run() override;

private:
    KTDocumentInterface* m_document;
    WarpMesh m_mesh;
    const QPoint* m_sourceOffset;
    uint m_layer;
    bool m_mask;
};

class WarpTransformSelectionTask : public QRunnable
{
public:
    WarpTransformSelectionTask(KTDocumentInterface* document, const VLImage<KTRGBA32i, 128, 128>& part,
                               const QPoint& partOffset, const VLImage<KTRGBA32i, 128, 128>& selection,
                               const QPoint* selectionOffset, uint layer, const VLWarpGrid& grid, int columnDegree,
                               int rowDegree, bool mask);
    void run() override;

private:
    KTDocumentInterface* m_document;
    std::unique_ptr<WarpMesh> m_mesh;
    VLImage<KTRGBA32i, 128, 128> m_partCanvas;
    bool m_noPart;
    const QPoint* m_selectionOffset;
    uint m_layer;
    bool m_mask;
};
