#include "VLDodgePaintFunction.h"

#include "VLDodgeBurn.h"

#include <algorithm>

VLDodgePaintFunction::VLDodgePaintFunction() = default;
VLDodgePaintFunction::~VLDodgePaintFunction() = default;

void VLDodgePaintFunction::SetStrength(int percent)
{
    m_exposure = std::clamp(percent, 0, 100);
}

void VLDodgePaintFunction::SetRange(int range)
{
    m_range = range >= 0 && range <= 2 ? range : 2;
}

void VLDodgePaintFunction::Rework(VLImageRGBA32& pixels) const
{
    const double exposure = m_exposure / 100.0;
    if (m_burn)
        DodgeBurnBlendFunction(pixels, VLBurnCorrection(exposure, m_range));
    else
        DodgeBurnBlendFunction(pixels, VLDodgeCorrection(exposure, m_range));
}
