#pragma once

// The free transformation of several layers at once: every layer (and its
// mask) takes the projective map that carries its own rectangle to the
// frame transform's image of that rectangle, so a perspective of the frame
// bends all of them alike on the canvas. The layers render in parallel on
// the global thread pool with blending suspended by the caller, who
// recomposes the canvas once afterwards. OnlySelectionMultiselectTransformTask
// carries the selection along in the same frame.

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRunnable>
#include <QTransform>

class KTDocumentInterface;

// One layer of a several-layer transformation, as it was at the start.
struct LayerData
{
    VLImage<KTRGBA32i, 128, 128> layerImage;
    QRect layerRect;
    VLImage<KTRGBA32i, 128, 128> maskImage;
    QRect maskRect;
    uint layerIndex = 0;
    int layerKind = 0;
    bool hasMask = false;
};

class MultiselectTransformTask : public QRunnable
{
public:
    MultiselectTransformTask(KTDocumentInterface* document, const QTransform& transform,
                             const QList<LayerData*>& layers, const QPoint& frameOffset);
    // Every record one after another on the calling thread.
    void run() override;
    // Every record in parallel on the global pool (the caller takes part).
    void RunParallel();
    void TransformLayer(const LayerData& record);

    // The projective map taking local's corners to transform's images of
    // frame's corners; the identity (logged) when none exists.
    static QTransform LayerTransform(const QTransform& transform, const QRectF& frame, const QRectF& local);

private:
    KTDocumentInterface* m_document;
    QTransform m_transform;
    QList<LayerData*> m_layers;
    QPoint m_frameOffset;
};

class OnlySelectionMultiselectTransformTask : public QRunnable
{
public:
    OnlySelectionMultiselectTransformTask(KTDocumentInterface* document, const QTransform& transform,
                                          const VLImage<KTRGBA32i, 128, 128>* selection, const QRect& selectionRect,
                                          const QPoint& frameOffset);
    void run() override;

private:
    KTDocumentInterface* m_document;
    QTransform m_transform;
    const VLImage<KTRGBA32i, 128, 128>* m_selection;
    QRect m_selectionRect;
    QPoint m_frameOffset;
};
