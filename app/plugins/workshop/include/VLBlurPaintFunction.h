#pragma once

// The paint functions that rework the layer's own pixels (blur, dodge,
// burn). Every dab reads the layer's (or mask's) pixels under it, grown by
// the function's reach, reworks them (Rework, once per dab) and lays them
// into the technical layer through the dab's coverage and flow. The
// technical layer composes onto the layer with the stroke's blend mode and
// the reworked pixels come from what the layer held when the stroke began,
// so dabs that cross lay the same pixels again and never rework twice.

#include "VLBrushPaintFunction.h"
#include "VLImage.h"

class VLSourceDabPaintFunction : public VLBrushPaintFunction
{
public:
    VLSourceDabPaintFunction();
    ~VLSourceDabPaintFunction() override;

    // The document and layer the pixels are read from (the target's by
    // default).
    void SetSourceDocument(KTDocumentInterface* document);
    void SetSourceLayer(int index);

    QRect PaintDab(IBrush* brush, const QPointF& point, int index);

protected:
    // How far around a dab the rework reads (pixels).
    virtual int Reach() const = 0;
    // Reworks the pixels read (the dab's rectangle grown by the reach,
    // clipped to the layer; straight 0xAARRGGBB words, row after row), in
    // place.
    virtual void Rework(quint32* pixels, int width, int height) const = 0;
    // Where the pixels for a target position X are read: X + ReadOffset()
    // in the source (none by default). Target pixels whose source lies
    // outside the source layer are left alone.
    virtual QPoint ReadOffset() const { return QPoint(); }
    // The rework of one dab's pixels whose target lies at target (canvas
    // pixels, the same size); Rework by default.
    virtual void ReworkAt(quint32* pixels, int width, int height, const QRect& target)
    {
        Q_UNUSED(target);
        Rework(pixels, width, height);
    }
    // Fills pixels (read's size, row after row) with the source's pixels of
    // read (source coordinates, inside layerRect, the rectangle of layer or
    // of its mask) reworked for the target pixels at target; false when the
    // source has no pixels. By default the pixels are read under the source
    // layer's read lock, then ReworkAt.
    virtual bool ReadReworked(KTDocumentInterface* source, uint layer, bool mask, const QRect& layerRect,
                              const QRect& read, const QRect& target, quint32* pixels);
    // Whether a dab reads the source layer's mask (default: when the mask
    // is the target).
    virtual bool ReadsMask(KTDocumentInterface* source, uint layer) const;

    KTDocumentInterface* m_sourceDocument = nullptr;
    int m_sourceLayer = -1;
};

// The blur tool's: a box of equal weights whose reach follows the strength:
// strength 0 none, else 1 + strength x 4 / 255 (integer), so 1 to 5 pixels
// each side (a box of 3 x 3 up to 11 x 11 pixels), rows then columns, the
// colour averaged premultiplied by alpha, the pixels read repeated beyond
// their edges, every pass rounded to the nearest level.
class VLBlurPaintFunction : public VLSourceDabPaintFunction
{
public:
    // 0 to 255 (clamped).
    void SetStrength(int strength);
    int GetStrength() const { return m_strength; }
    static int KernelReach(int strength);

protected:
    int Reach() const override { return KernelReach(m_strength); }
    void Rework(quint32* pixels, int width, int height) const override;

private:
    int m_strength = 0;
};
