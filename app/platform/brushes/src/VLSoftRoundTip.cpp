#include "VLSoftRoundTip.h"

#include "VLUID.h"

#include <algorithm>
#include <cmath>

VLBrushTipPointer VLSoftRoundTip::Shared()
{
    static const VLBrushTipPointer tip = std::make_shared<VLSoftRoundTip>();
    return tip;
}

QString VLSoftRoundTip::TypeID() const
{
    return VLUID::BRUSH_SOFTROUND;
}

double VLSoftRoundTip::Profile(double d, double hardness) const
{
    if (d >= 1.0)
        return 0.0;
    const double k = d / std::max(1.0 - 0.9 * hardness, 0.1);
    return std::exp(-4.6 * k * k);
}
