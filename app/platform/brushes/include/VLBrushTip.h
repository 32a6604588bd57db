#pragma once

// A brush tip: immutable once made and shared between brushes, their copies
// and the threads that paint with them. Render fills a mask whose rectangle
// the caller has set with the tip's coverage for a dab geometry; it is
// called once per dab, never per pixel.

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
    virtual void Render(const VLDabGeometry& geometry, VLDabMask& mask) const = 0;

    // A number no other tip of the process has: the key of cached masks.
    quint64 Serial() const { return m_serial; }

private:
    quint64 m_serial;
};

using VLBrushTipPointer = std::shared_ptr<const VLBrushTip>;
