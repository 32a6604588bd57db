/*
 * Turns the settings into one set of float parameters at construction, which the single-pixel and
 * row paths share; neutral settings leave pixels untouched.
 */
#include "KTHueSaturationTransformation.h"

#include "VLAdjustKernels_p.h"

#include <algorithm>

// Hue wraps instead of clamping: -30 becomes 330, and 360 becomes 0, which counts as no change.
KTHueSaturationTransformation::KTHueSaturationTransformation(int hue, int saturation, int lightness, bool colorize)
    : m_hue(((hue % 360) + 360) % 360), m_saturation(std::clamp(saturation, -100, 100)),
      m_lightness(std::clamp(lightness, -100, 100)), m_colorize(colorize)
{
    m_identity = !m_colorize && m_hue == 0 && m_saturation == 0 && m_lightness == 0;
    m_row.hueTurn = float(m_hue) / 360.0f;
    m_row.saturationScale = 1.0f + float(m_saturation) / 100.0f;
    m_row.lightness01 = float(m_lightness) / 100.0f;
    // Maps -100..100 onto 0..1, so a saturation of 0 gives 0.5 when colorizing.
    m_row.colorizeSaturation = float(m_saturation + 100) / 200.0f;
    m_row.colorize = m_colorize;
}

void KTHueSaturationTransformation::Apply(KTRGBA32i& pixel) const
{
    if (!m_identity)
        pixel = VLAdjustKernelsGeneric::HueSaturationPixel(pixel, m_row);
}

void KTHueSaturationTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    if (!m_identity)
        VLAdjustRows().hueSaturation(reinterpret_cast<quint32*>(pixels), count, m_row);
}
