#pragma once

// A brush tip: immutable once made and shared between brushes, their copies
// and the threads that paint with them. RenderRows fills rows of a mask
// whose rectangle the caller has set with the tip's coverage for a dab
// geometry; it is called once per dab (or per band of a large dab), never
// per pixel, and bands of one mask may be rendered on several threads.

#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <memory>

class VLDabMask;
struct VLDabGeometry;

class VLBrushTip
{
public:
    VLBrushTip();
    virtual ~VLBrushTip();
    VLBrushTip(const VLBrushTip&) = delete;
    VLBrushTip& operator=(const VLBrushTip&) = delete;

    // The tip kind (VLUID's BRUSH_ROUND, BRUSH_SOFTROUND, BRUSH_PIXMAP).
    virtual QString TypeID() const = 0;
    virtual bool HasHardness() const = 0;
    virtual bool HasAntialiasing() const = 0;
    // The width and height of the tip's natural shape, the larger side 1.
    virtual QSizeF Proportions() const { return QSizeF(1.0, 1.0); }
    // Whether the tip fills its whole box (a sampled image) rather than an
    // ellipse inside it.
    virtual bool IsRectangular() const { return false; }
    // Mask rows first to last (0 = the mask's top).
    virtual void RenderRows(const VLDabGeometry& geometry, VLDabMask& mask, int first, int last) const = 0;
    // Every row of the mask, large masks in bands on the global thread pool.
    void Render(const VLDabGeometry& geometry, VLDabMask& mask) const;

    // A number no other tip of the process has: the key of cached masks.
    quint64 Serial() const { return m_serial; }

private:
    quint64 m_serial;
};

using VLBrushTipPointer = std::shared_ptr<const VLBrushTip>;
