#pragma once

// The clone stamp's paint function: every dab lays the source pixels at
// the dab's position shifted by (source point - aligned offset) through the
// dab's coverage into the target's technical layer, so the source point
// lands on the reference point. Source layer 0 reads the composite of all
// layers; with the mask as target the source's mask is read when it has
// one, else its pixels. Only the dab's own rectangle is read and written.

#include "VLBlurPaintFunction.h"
#include "VLImage.h"

#include <QPointF>

class VLStampPaintFunction : public VLSourceDabPaintFunction
{
public:
    VLStampPaintFunction();
    ~VLStampPaintFunction() override;

    // Image pixels.
    void SetSourcePoint(const QPointF& point);
    void SetAlignedOffset(const QPointF& point);
    // The source document's layers composed at the press, canvas-sized; a
    // stroke that samples all layers reads it in place of the composite,
    // which the blending thread may not have brought up to date yet. Empty:
    // the composite is read. It goes once the stroke is recorded.
    void SetSourceComposite(VLImageRGBA32 image);
    bool HasSourceComposite() const { return !m_sourceComposite.IsEmpty(); }
    QPointF GetSourcePoint() const { return m_sourcePoint; }
    QPointF GetAlignedOffset() const { return m_alignedOffset; }
    int GetSourceLayer() const { return m_sourceLayer; }
    KTDocumentInterface* GetSourceDocument() const { return m_sourceDocument; }

protected:
    int Reach() const override { return 0; }
    void ReworkAt(quint32* pixels, int width, int height, const QRect& target) override;
    // Heals the copied pixels against the target's when on.
    bool m_heal = false;
    void Rework(quint32*, int, int) const override {}
    QPoint ReadOffset() const override;
    bool ReadsMask(KTDocumentInterface* source, uint layer) const override;
    bool ReadReworked(KTDocumentInterface* source, uint layer, bool mask, const QRect& layerRect, const QRect& read,
                      const QRect& target, quint32* pixels) override;
    void StrokeRecorded() override;

private:
    QPointF m_sourcePoint;
    QPointF m_alignedOffset;
    VLImageRGBA32 m_sourceComposite;
};

// The healing brush's: the copied source pixels are healed against the
// target pixels under the dab (the shared solve, VLHealingSolver.h) before
// they are laid, so the dab's border takes the target's colours and its
// inside the source's texture. Where the dab touches the canvas edge the
// outermost solved row or column repeats its inner neighbour.
class VLHealingPaintFunction : public VLStampPaintFunction
{
public:
    VLHealingPaintFunction() { m_heal = true; }
};
