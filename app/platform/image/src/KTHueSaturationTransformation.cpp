#include "KTHueSaturationTransformation.h"

#include <algorithm>
#include <cmath>

namespace {

float HueToChannel(float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

int ToByte(float value)
{
    return std::clamp(int(std::lround(value * 255.0f)), 0, 255);
}

} // namespace

KTHueSaturationTransformation::KTHueSaturationTransformation(int hue, int saturation, int lightness, bool colorize)
    : m_hue(((hue % 360) + 360) % 360), m_saturation(std::clamp(saturation, -100, 100)),
      m_lightness(std::clamp(lightness, -100, 100)), m_colorize(colorize)
{
    m_identity = !m_colorize && m_hue == 0 && m_saturation == 0 && m_lightness == 0;
    m_hueTurn = float(m_hue) / 360.0f;
    m_saturationScale = 1.0f + float(m_saturation) / 100.0f;
    m_lightness01 = float(m_lightness) / 100.0f;
    m_colorizeSaturation = float(m_saturation + 100) / 200.0f;
}

void KTHueSaturationTransformation::Apply(KTRGBA32i& pixel) const
{
    if (m_identity)
        return;
    const float r = float(pixel.r()) / 255.0f;
    const float g = float(pixel.g()) / 255.0f;
    const float b = float(pixel.b()) / 255.0f;
    const float maximum = std::max({r, g, b});
    const float minimum = std::min({r, g, b});
    const float delta = maximum - minimum;
    float l = (maximum + minimum) * 0.5f;
    float h = 0.0f;
    float s = 0.0f;
    if (delta > 0.0f) {
        s = l < 0.5f ? delta / (maximum + minimum) : delta / (2.0f - maximum - minimum);
        if (maximum == r)
            h = (g - b) / delta + (g < b ? 6.0f : 0.0f);
        else if (maximum == g)
            h = (b - r) / delta + 2.0f;
        else
            h = (r - g) / delta + 4.0f;
        h /= 6.0f;
    }
    if (m_colorize) {
        h = m_hueTurn;
        s = m_colorizeSaturation;
    } else {
        h += m_hueTurn;
        if (h >= 1.0f)
            h -= 1.0f;
        s = std::min(1.0f, s * m_saturationScale);
    }
    l = m_lightness01 < 0.0f ? l * (1.0f + m_lightness01) : l + (1.0f - l) * m_lightness01;
    int outR, outG, outB;
    if (s <= 0.0f) {
        outR = outG = outB = ToByte(l);
    } else {
        const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float p = 2.0f * l - q;
        outR = ToByte(HueToChannel(p, q, h + 1.0f / 3.0f));
        outG = ToByte(HueToChannel(p, q, h));
        outB = ToByte(HueToChannel(p, q, h - 1.0f / 3.0f));
    }
    pixel = KTRGBA32i(outR, outG, outB, pixel.a());
}

void KTHueSaturationTransformation::ProcessRow(KTRGBA32i* pixels, int count) const
{
    if (m_identity)
        return;
    for (int i = 0; i < count; ++i)
        Apply(pixels[i]);
}
