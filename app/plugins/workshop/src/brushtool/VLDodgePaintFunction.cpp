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
    // The table made once for the settings a thread last met, not for
    // every dab.
    struct Made
    {
        int exposure = -1;
        int range = -1;
        bool burn = false;
        VLToneCorrectionTable table;
    };
    thread_local Made made;
    if (made.exposure != m_exposure || made.range != m_range || made.burn != m_burn) {
        const double exposure = m_exposure / 100.0;
        if (m_burn)
            made.table = VLBurnCorrection(exposure, m_range);
        else
            made.table = VLDodgeCorrection(exposure, m_range);
        made.exposure = m_exposure;
        made.range = m_range;
        made.burn = m_burn;
    }
    DodgeBurnBlendRow(pixels, width * height, made.table);
}
