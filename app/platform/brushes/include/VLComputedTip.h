#pragma once

// The tips computed from a radial profile over the elliptic distance d (0 in
// the centre, 1 on the edge): one row loop for every such tip, reading the
// profile from a table built once per tip and hardness, with the one-pixel
// anti-aliasing ramp on the edge and supersampling for tips under 8 px.

#include "VLBrushTip.h"

class VLComputedTip : public VLBrushTip
{
public:
    // The coverage (0..1) at distance d (0..1) for hardness (0..1).
    virtual double Profile(double d, double hardness) const = 0;
    void Render(const VLDabGeometry& geometry, VLDabMask& mask) const override;
};
