#pragma once

// What a composition pass asks of an adjustment layer's adjustment. The
// document implements it over the layer's adjustment session; tests over a
// plain pixel operation. A layer without one (its plug-in is missing)
// changes nothing.

#include <VLImage.h>

#include <QRect>
#include <QSize>

class BaseTransformation;

class KTCompositionAdjustment
{
public:
    virtual ~KTCompositionAdjustment() = default;

    // The image the adjustment sees becomes `target` (sharing its tiles), as
    // it is before the adjustment is applied.
    virtual void AttachTarget(const VLImageRGBA32& target) { Q_UNUSED(target); }

    // A per-pixel transformation of the adjustment for the target, applied
    // inside the composition without a copy; null when the adjustment has
    // none (then Process runs on a copy). EndTransformation follows every
    // BeginTransformation.
    virtual BaseTransformation* BeginTransformation(VLImageRGBA32& target, const QRect& rect, const QSize& jobSize)
    {
        Q_UNUSED(target);
        Q_UNUSED(rect);
        Q_UNUSED(jobSize);
        return nullptr;
    }
    virtual void EndTransformation() {}
    // Whether BeginTransformation's transformation ignores the target's
    // pixels (made from the settings alone): then the pass may begin it
    // before the layers beneath are composed and apply it tile by tile
    // among them.
    virtual bool TransformsPixelsAlone() const { return false; }

    // Adjusts the image in place inside rect; jobSize is the canvas size.
    virtual void Process(VLImageRGBA32& image, const QRect& rect, const QSize& jobSize) = 0;

    // The attached image changed inside rect (canvas coordinates).
    virtual void AttachedImageChanged(const QRect& rect) { Q_UNUSED(rect); }
};
