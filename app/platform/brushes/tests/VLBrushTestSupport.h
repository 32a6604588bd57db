#pragma once

// Small helpers of the brush engine's tests.

#include "VLBrushImpl.h"
#include "VLDabMask.h"
#include "VLRoundTip.h"

#include <memory>

namespace VLBrushTest {

// The coverage of a mask as a sum of levels / 255 (area in pixels).
inline double Area(const VLDabMask& mask)
{
    double sum = 0;
    for (std::size_t i = 0; i < mask.Bytes(); ++i)
        sum += mask.Data()[i];
    return sum / 255.0;
}

// The coverage-weighted centre of a mask, in canvas pixels (pixel centres
// at .5).
inline QPointF Centroid(const VLDabMask& mask)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x) {
            const double w = mask.Row(y)[x];
            sum += w;
            sx += w * (mask.Rect().left() + x + 0.5);
            sy += w * (mask.Rect().top() + y + 0.5);
        }
    return sum > 0 ? QPointF(sx / sum, sy / sum) : QPointF();
}

inline std::unique_ptr<VLBrushImpl> RoundBrush(int size, double hardness = 100.0)
{
    auto brush = std::make_unique<VLBrushImpl>(VLRoundTip::Shared());
    brush->VLBrushBasePart::SetSize(size);
    brush->SetHardness(hardness);
    brush->SeedRandom(7);
    return brush;
}

} // namespace VLBrushTest
