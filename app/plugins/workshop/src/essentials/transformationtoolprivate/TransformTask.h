#pragma once

// The renders of one free transformation (a QTransform, affine or
// projective) of a single target into the document: a layer or its mask
// (TransformTask), a selected part floating in the technical layer with the
// selection (TransformSelectionTask), the selection mask alone
// (OnlySelectionTransformTask). Each writes its result straight into the
// document and keeps nothing: every render starts again from the images the
// transformation saved at its start. Run on the transformation thread with
// its work lock held; run() is called directly. Exceptions are logged and
// passed on.

#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QPoint>
#include <QRunnable>
#include <QTransform>

#include <functional>

class KTDocumentInterface;

// The transform of an image into a new flat image of exactly the mapped
// bounding box (sizes truncated), every pixel `fill` first, sampled
// bilinearly; position receives the box's top-left rounded. sourceOffset
// places the source's pixel (0, 0) in the transform's frame. A null image
// for an empty source or a box smaller than a pixel. outdated (when given)
// is asked before each band of tile rows: once it answers true the render
// stops and gives the null image.
VLImage<KTRGBA32i, 128, 128> VLTransformIntoNewImage(const VLImage<KTRGBA32i, 128, 128>& source,
                                                     const QTransform& transform, quint32 fill, QPoint& position,
                                                     const QPoint& sourceOffset = QPoint(),
                                                     const std::function<bool()>& outdated = {});

class TransformTask : public QRunnable
{
public:
    TransformTask(KTDocumentInterface* document, const QTransform& transform,
                  const VLImage<KTRGBA32i, 128, 128>* source, uint layer, bool mask);
    void run() override;
    // The combined transform a redrawn text layer took.
    const QTransform& GetTextTransform() const { return m_textTransform; }
    // A render a newer transform made outdated stops and changes nothing.
    void SetOutdated(std::function<bool()> outdated) { m_outdated = std::move(outdated); }

private:
    KTDocumentInterface* m_document;
    QTransform m_transform;
    QTransform m_textTransform;
    std::function<bool()> m_outdated;
    const VLImage<KTRGBA32i, 128, 128>* m_source;
    uint m_layer;
    bool m_mask;
};

class TransformSelectionTask : public QRunnable
{
public:
    TransformSelectionTask(KTDocumentInterface* document, const QTransform& transform,
                           const VLImage<KTRGBA32i, 128, 128>* part, uint layer,
                           const VLImage<KTRGBA32i, 128, 128>* selection, const QPoint* partOffset,
                           const QPoint* selectionOffset, bool mask);
    void run() override;
    // As TransformTask's: the selection and the part are both rendered
    // before either is written.
    void SetOutdated(std::function<bool()> outdated) { m_outdated = std::move(outdated); }

private:
    KTDocumentInterface* m_document;
    QTransform m_transform;
    std::function<bool()> m_outdated;
    const VLImage<KTRGBA32i, 128, 128>* m_part;
    uint m_layer;
    const VLImage<KTRGBA32i, 128, 128>* m_selection;
    const QPoint* m_partOffset;
    const QPoint* m_selectionOffset;
    bool m_mask;
};

class OnlySelectionTransformTask : public QRunnable
{
public:
    OnlySelectionTransformTask(KTDocumentInterface* document, const QTransform& transform,
                               const VLImage<KTRGBA32i, 128, 128>* selection);
    void run() override;

private:
    KTDocumentInterface* m_document;
    QTransform m_transform;
    const VLImage<KTRGBA32i, 128, 128>* m_selection;
};

// Replaces the image of the layer's (mask) technical layer under its write
// lock (released on every path), moves it and commits it over the union of
// its old and new rectangle, which is returned. Shared by the free and the
// warp render of a selected part.
QRect VLReplaceTechnicalImage(KTDocumentInterface* document, uint layer, bool mask,
                              const VLImage<KTRGBA32i, 128, 128>& image, const QPoint& position);
