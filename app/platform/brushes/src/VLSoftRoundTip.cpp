/*
 * Creates one tip when first asked and returns it from then on.
 */
#include "VLSoftRoundTip.h"

#include "VLUID.h"

VLBrushTipPointer VLSoftRoundTip::Shared()
{
    static const VLBrushTipPointer tip = std::make_shared<VLSoftRoundTip>();
    return tip;
}

QString VLSoftRoundTip::TypeID() const
{
    return VLUID::BRUSH_SOFTROUND;
}
