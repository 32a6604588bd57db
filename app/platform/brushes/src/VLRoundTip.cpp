#include "VLRoundTip.h"

#include "VLUID.h"

#include <cmath>

VLBrushTipPointer VLRoundTip::Shared()
{
    static const VLBrushTipPointer tip = std::make_shared<VLRoundTip>();
    return tip;
}

QString VLRoundTip::TypeID() const
{
    return VLUID::BRUSH_ROUND;
}

double VLRoundTip::Profile(double d, double hardness) const
{
    if (d <= hardness)
        return 1.0;
    if (d >= 1.0)
        return 0.0;
    return 0.5 * (1.0 + std::cos(M_PI * (d - hardness) / (1.0 - hardness)));
}
