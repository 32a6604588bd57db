#pragma once

// Selective Color: each colour range's cyan, magenta, yellow and black shift
// changes the pixels of that range, weighted by how much the pixel belongs
// to it (docs/adjustments.md gives the rule). The shifts are tabulated once
// per range and channel (256 entries); a pixel costs its weights and one
// table look-up per active range and channel, in integers.

#include "BaseTransformation.h"
#include "KTAdjustmentProcessing.h"
#include "SelectiveParamsList.h"

#include <array>

class VLSelectiveColorsTransformation : public VLRowTransformation<VLSelectiveColorsTransformation>
{
public:
    VLSelectiveColorsTransformation();
    explicit VLSelectiveColorsTransformation(const SelectiveParamsList& params);

    // How much a pixel belongs to each range, 0..255, in range order.
    static std::array<int, SelectiveParamsList::RangeCount> Weights(int r, int g, int b);
    // The shift of a channel value v (0..1) by an ink shift and a black
    // shift (each -1..1), unrounded, kept within 0..1 - v and -v.
    static double Shift(double v, double ink, double black, bool relative);

    void Apply(KTRGBA32i& pixel) const;
    void ProcessRow(KTRGBA32i* pixels, int count) const override;

private:
    // Active ranges only: their index and the shifts (value x 255 x 256,
    // rounded) of red, green and blue by the old value.
    struct Range
    {
        int index = 0;
        std::array<std::array<qint32, 256>, 3> shift{};
    };
    std::array<Range, SelectiveParamsList::RangeCount> m_ranges;
    int m_active = 0;
};

// The preview's and the layers' form.
using VLIterativeSelectiveColorsTransformation = KTIterativeAdjustmentTransformation<VLSelectiveColorsTransformation>;
