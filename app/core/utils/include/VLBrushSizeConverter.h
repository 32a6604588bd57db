#pragma once

// The piecewise-linear mapping between a brush size in pixels and the
// position of the brush-size slider: fine steps for small brushes, coarse
// ones for large brushes.
class VLBrushSizeConverter
{
public:
    VLBrushSizeConverter() = delete;

    static int ConvertBrushSizeToSliderValue(int size);
    static int ConvertSliderValueToBrushSize(int position);
};
