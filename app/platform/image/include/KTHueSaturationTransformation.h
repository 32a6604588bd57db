#pragma once

// Hue, saturation and lightness in the HSL model, per pixel (alpha kept):
// the hue turned by hue degrees (0..359), the saturation scaled by
// 1 + saturation / 100 (-100..100), the lightness moved towards black
// (l x (1 + lightness / 100)) or white (l + (1 - l) x lightness / 100) for
// lightness -100..100. Colorize gives every pixel the hue itself and the
// saturation (saturation + 100) / 200, keeping the changed lightness.

#include "BaseTransformation.h"

// The loop form of the change (the image library's row kernels).
struct VLHueSaturationRow
{
    float hueTurn = 0.0f;            // 0 <= turn < 1
    float saturationScale = 1.0f;    // 0 .. 2
    float lightness01 = 0.0f;        // -1 .. 1
    float colorizeSaturation = 0.5f; // 0 .. 1
    bool colorize = false;
};

class KTHueSaturationTransformation : public VLRowTransformation<KTHueSaturationTransformation>
{
public:
    KTHueSaturationTransformation(int hue, int saturation, int lightness, bool colorize);

    void Apply(KTRGBA32i& pixel) const;
    // The row loop, in the processor's vector build.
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
    VLHueSaturationRow m_row;
};
