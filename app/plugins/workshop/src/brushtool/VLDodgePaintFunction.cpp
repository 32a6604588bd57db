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

void VLDodgePaintFunction::Rework(quint32* pixels, int width, int height) const
{
    const double exposure = m_exposure / 100.0;
    const int count = width * height;
    if (m_burn)
        DodgeBurnBlendRow(pixels, count, VLBurnCorrection(exposure, m_range));
    else
        DodgeBurnBlendRow(pixels, count, VLDodgeCorrection(exposure, m_range));
}
