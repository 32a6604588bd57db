#pragma once

// The dodge and burn tools' paint functions: every dab lays the layer's
// pixels under it, lightened (dodge) or darkened (burn) by the image
// library's correction of the stroke's exposure and tonal range
// (VLDodgeBurn.h), through the dab's coverage; full coverage shows the
// corrected pixel itself.

#include "VLBlurPaintFunction.h"

class VLDodgePaintFunction : public VLSourceDabPaintFunction
{
public:
    VLDodgePaintFunction();
    ~VLDodgePaintFunction() override;

    // The exposure in percent (0 to 100, clamped).
    void SetStrength(int percent);
    int GetStrength() const { return m_exposure; }
    // 0 shadows, 1 midtones, 2 highlights (anything else counts as 2).
    void SetRange(int range);
    int GetRange() const { return m_range; }

protected:
    int Reach() const override { return 0; }
    void Rework(quint32* pixels, int width, int height) const override;
    bool m_burn = false;

private:
    int m_exposure = 50;
    int m_range = 2;
};

class VLBurnPaintFunction : public VLDodgePaintFunction
{
public:
    VLBurnPaintFunction() { m_burn = true; }
};
