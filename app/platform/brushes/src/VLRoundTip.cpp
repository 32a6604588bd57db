/*
 * Builds one tip on the first call and shares it afterwards.
 */
#include "VLRoundTip.h"

#include "VLUID.h"

VLBrushTipPointer VLRoundTip::Shared()
{
    static const VLBrushTipPointer tip = std::make_shared<VLRoundTip>();
    return tip;
}

QString VLRoundTip::TypeID() const
{
    return VLUID::BRUSH_ROUND;
}
