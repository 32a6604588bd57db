#pragma once

// The soft round tip: a bell exp(-4.6 (d / max(1 - 0.9 H, 0.1))^2), cut to 0
// from the edge on.

#include "VLComputedTip.h"

class VLSoftRoundTip : public VLComputedTip
{
public:
    static VLBrushTipPointer Shared();

    QString TypeID() const override;
    bool HasHardness() const override { return true; }
    bool HasAntialiasing() const override { return true; }
    ProfileKind Kind() const override { return ProfileKind::Bell; }
};
