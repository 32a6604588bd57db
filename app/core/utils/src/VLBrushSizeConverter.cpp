/*
 * Maps brush sizes to slider positions and back in three linear stretches, with finer steps for
 * small sizes: 3 units per position up to 34, 5 up to 114 and about 50 beyond.
 */
#include "VLBrushSizeConverter.h"

#include <limits>

int VLBrushSizeConverter::ConvertBrushSizeToSliderValue(int size)
{
    if (size < 102)
        return (size + 1) / 3;
    if (size <= 500)
        return 34 + (size - 100) / 5;
    return 114 + (size - 501) / 51;
}

int VLBrushSizeConverter::ConvertSliderValueToBrushSize(int position)
{
    if (position == 0)
        return 1;
    if (position < 0)
        return 0;
    // Position 34 gives size 101 and 35 gives 105; both convert back to the same position.
    if (position <= 34)
        return 3 * position - 1;
    if (position <= 114)
        return 5 * (position - 14);
    // 64-bit so that an absurd position saturates instead of overflowing.
    const long long size = 52LL * position - 5427LL;
    return size > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(size);
}
