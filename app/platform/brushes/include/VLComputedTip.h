#pragma once

// The tips computed from a radial profile over the elliptic distance d (0 in
// the centre, 1 on the edge): one row loop for every such tip, a template
// over the profile's formula (a raised cosine or a bell), with the
// one-pixel anti-aliasing ramp on the edge and supersampling for tips under
// 8 px. The formulas run on polynomials the compiler vectorises, with no
// table and no call per pixel.

#include "VLBrushTip.h"

class VLComputedTip : public VLBrushTip
{
public:
    enum class ProfileKind
    {
        RaisedCosine,
        Bell,
    };
    virtual ProfileKind Kind() const = 0;
    void RenderRows(const VLDabGeometry& geometry, VLDabMask& mask, int first, int last) const override;
};
