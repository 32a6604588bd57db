/*
 * Checks unit conversion between inches, millimetres and pixels, and the mapping between brush
 * sizes and slider positions. Both parts run tables of inputs and expected results, then convert
 * values there and back to show that the two directions agree.
 */
#include "VLBrushSizeConverter.h"
#include "VLMeasureUnit.h"
#include "VLMeasureUnitConverter.h"

#include <gtest/gtest.h>

namespace {

// Conversions to and from this unit go by the resolution: 300 px at 150 is 2 inches, and 2 inches
// at 150 is 300 px.
const VLMeasureUnit kPixels("Pixels", "px", -1);

} // namespace

TEST(VLMeasureUnitConverter, ConversionTable)
{
    const QList<VLMeasureUnit> units = VLMeasureUnit::StandardUnits();
    ASSERT_EQ(units.size(), 2);
    const VLMeasureUnit inches = units[0];
    const VLMeasureUnit mm = units[1];
    EXPECT_EQ(inches.GetName(), QString("Inches"));
    EXPECT_EQ(mm.GetAbbreviation(), QString("mm"));
    EXPECT_EQ(mm.GetFactor(), 25.399999618530273);

    struct Case
    {
        VLMeasureUnit from;
        VLMeasureUnit to;
        double resolution;
        double value;
        double expected;
    };
    // The last two rows fix the behaviour at resolution 0: a length turned into pixels gives 0,
    // while pixels turned into a length come back unchanged.
    const QList<Case> cases = {
        {inches, mm, 72, 1.0, 25.399999618530273},
        {mm, inches, 72, 25.399999618530273, 1.0},
        {kPixels, inches, 150, 300, 2.0},
        {inches, kPixels, 150, 2, 300},
        {kPixels, mm, 300, 300, 25.399999618530273},
        {kPixels, kPixels, 300, 17, 17},
        {inches, kPixels, 0, 5, 0},
        {kPixels, inches, 0, 42, 42}, // with the warning
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(VLMeasureUnitConverter(c.from, c.to, c.resolution)(c.value), c.expected)
            << c.from.GetName().toStdString() << "->" << c.to.GetName().toStdString() << " " << c.value;

    // Round trips through the stored constant come back exactly.
    for (double v : {0.5, 1.0, 3.25, 1000.0}) {
        // A resolution of 0 does no harm here because neither unit is pixels.
        const double there = VLMeasureUnitConverter(inches, mm, 0)(v);
        EXPECT_DOUBLE_EQ(VLMeasureUnitConverter(mm, inches, 0)(there), v);
    }
}

TEST(VLBrushSizeConverter, SliderMappingEndPoints)
{
    struct Case
    {
        int size;
        int slider;
    };
    // A size between two slider steps takes the lower one: 500 and 501 both give 114, and 115
    // starts to show at 553.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{101, 34}, Case{105, 35}, Case{500, 114}, Case{501, 114},
                          Case{553, 115}})
        EXPECT_EQ(VLBrushSizeConverter::ConvertBrushSizeToSliderValue(c.size), c.slider) << c.size;

    struct Back
    {
        int slider;
        int size;
    };
    // Positions below zero give size 0, while position 0 itself gives size 1.
    for (const Back& c : {Back{-3, 0}, Back{0, 1}, Back{1, 2}, Back{34, 101}, Back{35, 105}, Back{114, 500},
                          Back{115, 553}, Back{200, 4973}})
        EXPECT_EQ(VLBrushSizeConverter::ConvertSliderValueToBrushSize(c.slider), c.size) << c.slider;

    EXPECT_EQ(VLBrushSizeConverter::ConvertBrushSizeToSliderValue(4973), 201);
    // The exact round trip is claimed for 1 to 114 only; further up, position 200 gives size 4973,
    // which maps back to 201.
    for (int slider = 1; slider <= 114; ++slider)
        EXPECT_EQ(VLBrushSizeConverter::ConvertBrushSizeToSliderValue(
                      VLBrushSizeConverter::ConvertSliderValueToBrushSize(slider)),
                  slider);
    // A huge position ends at the largest 32-bit int instead of overflowing.
    EXPECT_EQ(VLBrushSizeConverter::ConvertSliderValueToBrushSize(1 << 30), 2147483647);
}
