#pragma once

// Hue, saturation and lightness in the HSL model, per pixel (alpha kept):
// the hue turned by hue degrees (0..359), the saturation scaled by
// 1 + saturation / 100 (-100..100), the lightness moved towards black
// (l x (1 + lightness / 100)) or white (l + (1 - l) x lightness / 100) for
// lightness -100..100. Colorize gives every pixel the hue itself and the
// saturation (saturation + 100) / 200, keeping the changed lightness.

#include "BaseTransformation.h"

class KTHueSaturationTransformation : public VLRowTransformation<KTHueSaturationTransformation>
{
public:
    KTHueSaturationTransformation(int hue, int saturation, int lightness, bool colorize);

    void Apply(KTRGBA32i& pixel) const;
    // The row loop with the pixel operation inlined.
    void ProcessRow(KTRGBA32i* pixels, int count) const override;

    int Hue() const { return m_hue; }
    int Saturation() const { return m_saturation; }
    int Lightness() const { return m_lightness; }
    bool Colorize() const { return m_colorize; }

private:
    int m_hue;
    int m_saturation;
    int m_lightness;
    bool m_colorize;
    bool m_identity;
    float m_hueTurn;
    float m_saturationScale;
    float m_lightness01;
    float m_colorizeSaturation;
};
