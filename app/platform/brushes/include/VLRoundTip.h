#pragma once

// The round tip: coverage 1 up to the hardness H, then a raised cosine down
// to 0 on the edge: 1/2 (1 + cos(pi (d - H) / (1 - H))).

#include "VLComputedTip.h"

class VLRoundTip : public VLComputedTip
{
public:
    static VLBrushTipPointer Shared();

    QString TypeID() const override;
    bool HasHardness() const override { return true; }
    bool HasAntialiasing() const override { return true; }
    ProfileKind Kind() const override { return ProfileKind::RaisedCosine; }
};
