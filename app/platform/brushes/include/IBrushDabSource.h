#pragma once

// The fast path of the paint functions: a brush that renders its coming dab
// straight into a coverage mask, with no image in between. Reached by a
// dynamic cast of the IBrush*, like the parts.

#include <QPointF>

class VLDabMask;

class IBrushDabSource
{
public:
    virtual ~IBrushDabSource();

    // The coverage of the coming dab centred at centre (canvas pixels), with
    // the shape dynamics applied, into mask (its rectangle in canvas pixels);
    // false when the dab is empty.
    virtual bool RenderDabMask(const QPointF& centre, VLDabMask& mask) = 0;
};
