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
    // The shifts (value x 255 x 256, rounded) of red, green and blue of each
    // range by the old value; zero for a neutral range. A pixel belongs to
    // one primary and one secondary hue range at most, so it reads two hue
    // tables (when any hue range is active) and the active tone ranges'.
    using Table = std::array<std::array<qint32, 256>, 3>;
    std::array<Table, SelectiveParamsList::RangeCount> m_shift{};
    bool m_hueActive = false;
    std::array<int, 3> m_tones{};
    int m_toneCount = 0;
};

// The preview's and the layers' form.
using VLIterativeSelectiveColorsTransformation = KTIterativeAdjustmentTransformation<VLSelectiveColorsTransformation>;
