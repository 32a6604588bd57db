// The tone transformations against double-precision references written from
// their formulas: all 256 values of each channel, random pixels with the
// alpha values that matter, the curve spline against one solved by hand,
// and the parameter values outside every range.

#include "KTToneTransformations.h"
#include "VLTestSupport.h"

#include "VLAdjustKernels_p.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using ToneMap = std::function<double(double)>;

// A NaN passes through unchanged, since both comparisons are false for it, so the references must
// only be given finite values.
double RefClamp(double v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Clamps before it rounds, so the result stays in 0..255, and halves go up: 127.5 gives 128, while
// 300 is cut to 255 first and stays 255.
int RefByte(double v)
{
    return int(std::floor(RefClamp(v) + 0.5));
}

// Works on 0..1, so callers divide the byte by 255. Bytes 0 to 10 take the linear branch (10 / 255
// is about 0.0392) and 11 is the first to take the power.
double RefSRGBDecode(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Inverse of RefSRGBDecode. Zero and small values stay on the linear branch. Callers cap the light
// at 1 beforehand, so the result does not pass 1 either.
double RefSRGBEncode(double l)
{
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

// The test pixels: every value on each channel alone (the others at other
// values so that channels cannot leak), then random pixels with alpha 0, 1,
// 254 and 255.
std::vector<KTRGBA32i> TonePixels()
{
    std::vector<KTRGBA32i> pixels;
    // The multipliers 7, 13 and 5 are odd, so v times one of them modulo 256 also visits each byte
    // once, in another order. Alpha 128 and 0 join the opaque pixels here, so colour is checked
    // under partly and fully transparent pixels too.
    for (int v = 0; v < 256; ++v) {
        pixels.emplace_back(v, 255 - v, (v * 7) & 255, 255);
        pixels.emplace_back((v * 13) & 255, v, 255 - v, 128);
        pixels.emplace_back(255 - v, (v * 5) & 255, v, 0);
    }
    // The fixed seed gives the same pixels on each call, which lets tests compare results and
    // repeat a failure.
    std::mt19937 random(91);
    const int alphas[] = {0, 1, 254, 255};
    for (int i = 0; i < 400; ++i)
        pixels.emplace_back(int(random() & 255), int(random() & 255), int(random() & 255), alphas[i % 4]);
    return pixels;
}

// One transformation with its reference. The reference takes a channel value 0..255 and may return
// fractions or values out of range, because RefByte clamps and rounds afterwards.
struct ToneCase
{
    const char* name;
    std::function<std::unique_ptr<BaseTransformation>()> make;
    ToneMap reference;
};

} // namespace

TEST(KTToneTransformationsTest, EachMapEqualsItsReferenceOnEveryChannelValueAndKeepsAlpha)
{
    // The posterize references round to the nearest of n levels. With 4 levels the step is 85, a
    // whole number. With 7 it is 42.5, so the level needs a second rounding: 60 is nearest to step
    // 1, which is 42.5 and becomes 43.
    const std::vector<ToneCase> cases = {
        {"brightness 30, contrast 40", [] { return std::make_unique<KTBrightnessContrastTransformation>(30, 40); },
         [](double v) {
             // Contrast 40 of 100 scaled to 255 is 102, which makes the slope about 2.31 around
             // the pivot 128. Value 100 gives -28 * 2.31 + 158, about 93, and value 200 overshoots
             // to 324 and is clamped to 255.
             const double c = 102.0;
             return (259 * (c + 255) / (255 * (259 - c))) * (v - 128) + 128 + 30;
         }},
        {"brightness -60, contrast -50", [] { return std::make_unique<KTBrightnessContrastTransformation>(-60, -50); },
         [](double v) {
             // Contrast -50 scales to -127.5, a slope of about 0.335. The range shrinks around 128
             // and then drops by 60, so 0 becomes 25 and 255 becomes 111.
             const double c = -127.5;
             return (259 * (c + 255) / (255 * (259 - c))) * (v - 128) + 128 - 60;
         }},
        {"gamma 2.2", [] { return std::make_unique<KTGammaCorrectionTransformation>(2.2); },
         [](double v) { return 255 * std::pow(v / 255, 1 / 2.2); }},
        {"gamma 0.45", [] { return std::make_unique<KTGammaCorrectionTransformation>(0.45); },
         [](double v) { return 255 * std::pow(v / 255, 1 / 0.45); }},
        {"exposure 1, offset 0", [] { return std::make_unique<KTExposureTransformation>(1.0, 0.0); },
         [](double v) { return 255 * RefSRGBEncode(std::min(1.0, RefSRGBDecode(v / 255) * 2)); }},
        {"exposure -1.5, offset 0.05", [] { return std::make_unique<KTExposureTransformation>(-1.5, 0.05); },
         [](double v) {
             // The scale 2^-1.5, about 0.354, and the offset both act on linear light, between
             // decoding and encoding. Black therefore becomes 0.05 in linear light, which encodes
             // to about 63, not to 0.05 * 255.
             return 255 * RefSRGBEncode(std::min(1.0, RefSRGBDecode(v / 255) * std::pow(2.0, -1.5) + 0.05));
         }},
        {"posterize 4", [] { return std::make_unique<KTPosterizeTransformation>(4); },
         [](double v) { return std::round(v / 85) * 85; }},
        {"posterize 7", [] { return std::make_unique<KTPosterizeTransformation>(7); },
         [](double v) { return std::round(std::round(v * 6 / 255) * 255 / 6); }},
        {"invert", [] { return std::make_unique<KTInvertTransformation>(); }, [](double v) { return 255 - v; }},
    };
    const std::vector<KTRGBA32i> input = TonePixels();
    for (const ToneCase& c : cases) {
        std::vector<KTRGBA32i> pixels = input;
        const std::unique_ptr<BaseTransformation> t = c.make();
        // ProcessRow overwrites its row, so it runs on a copy and the untouched input stays
        // available for the references.
        t->ProcessRow(pixels.data(), int(pixels.size()));
        int wrong = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const KTRGBA32i in = input[i], out = pixels[i];
            // The wanted pixel keeps the input's alpha and maps the colour whatever that alpha is,
            // so a pixel of alpha 0 must have its hidden colour changed as well.
            const KTRGBA32i want(RefByte(c.reference(in.r())), RefByte(c.reference(in.g())),
                                 RefByte(c.reference(in.b())), in.a());
            // The count rises only on a mismatch, because && stops early. The first three are
            // printed in full and the check after the loop reports the total, so a broken map does
            // not flood the log.
            if (out != want && ++wrong <= 3)
                ADD_FAILURE() << c.name << ": " << std::hex << in.value << " gave " << out.value << ", not "
                              << want.value;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(KTToneTransformationsTest, LevelsRunTheChannelMapThenTheCompositeAndMixByAmount)
{
    struct LevelsCase
    {
        // In these arrays index 0 is the composite and 1 to 3 are red, green and blue. Each pair
        // is a low and a high end.
        int inputs[4][2];
        int outputs[4][2];
        double gammas[4];
        // Percentage of the mix: 0 would leave the value as it was, 100 takes the full result.
        int amount;
    };
    const LevelsCase cases[] = {
        {{{0, 255}, {0, 255}, {0, 255}, {0, 255}}, {{0, 255}, {0, 255}, {0, 255}, {0, 255}}, {1, 1, 1, 1}, 100},
        {{{20, 230}, {0, 255}, {10, 200}, {0, 255}}, {{0, 255}, {30, 220}, {0, 255}, {255, 0}}, {1.4, 1, 0.7, 2.5}, 100},
        {{{40, 180}, {5, 250}, {0, 255}, {60, 61}}, {{10, 240}, {0, 255}, {0, 128}, {0, 255}}, {0.5, 3, 1, 1}, 60},
    };
    auto level = [](int lo, int hi, int olo, int ohi, double g, double v) {
        // Input ends closer than 2 are widened, upwards where there is room: 60 and 61 become 60
        // and 62, 255 and 255 become 253 and 255. This also keeps the division below from having a
        // zero width.
        if (hi - lo < 2) {
            hi = std::min(255, lo + 2);
            lo = hi - 2;
        }
        // Clamping comes before the power, since a negative base with a fractional exponent would
        // give NaN.
        const double t = std::min(1.0, std::max(0.0, (v - lo) / (hi - lo)));
        return olo + (ohi - olo) * std::pow(t, 1 / g);
    };
    for (const LevelsCase& c : cases) {
        KTLevelsTransformation levels(c.inputs, c.outputs, c.gammas, c.amount);
        for (int ch = 1; ch <= 3; ++ch)
            for (int v = 0; v < 256; ++v) {
                // The channel result goes into the composite as a double. Rounding it to a byte in
                // between would shift some final values by one or more.
                const double own = level(c.inputs[ch][0], c.inputs[ch][1], c.outputs[ch][0], c.outputs[ch][1],
                                         c.gammas[ch], v);
                const double both = level(c.inputs[0][0], c.inputs[0][1], c.outputs[0][0], c.outputs[0][1],
                                          c.gammas[0], own);
                // In the third case blue 61 lies halfway in 60..62, so own is 127.5. The composite
                // gives t = 0.625, squared by gamma 0.5, hence 10 + 230 * 0.390625 = 99.84. At
                // amount 60 the result is 61 + 38.84 * 0.6 = 84.3, stored as 84.
                ASSERT_EQ(int(levels.Table(ch - 1)[v]), RefByte(v + (both - v) * c.amount / 100.0))
                    << "channel " << ch << " value " << v << " amount " << c.amount;
            }
    }
}

TEST(KTToneTransformationsTest, CurvesFollowTheNaturalSplineThroughTheirPoints)
{
    // Two points on the diagonal: the identity.
    EXPECT_EQ(BuildSplineParts({QPoint(0, 0), QPoint(255, 255)}).size(), 2);
    for (int v = 0; v < 256; ++v)
        EXPECT_DOUBLE_EQ(SplineValue(BuildSplineParts({QPoint(0, 0), QPoint(255, 255)}), v), v);

    // Three points: the one inner second derivative solved here, the curve
    // in its textbook form.
    const double x0 = 0, y0 = 10, x1 = 100, y1 = 160, x2 = 255, y2 = 230;
    const double h0 = x1 - x0, h1 = x2 - x1;
    // A natural spline has zero second derivative at both ends, so with three points only the
    // middle one is unknown. Here the slopes 70 / 155 and 150 / 100 give about -0.0123, a curve
    // that bends downwards.
    const double m1 = 6 * ((y2 - y1) / h1 - (y1 - y0) / h0) / (2 * (h0 + h1));
    // The two cubic pieces meet at x1: putting x = x1 into either one cancels the m1 terms and
    // leaves y1, which is 160.
    auto spline = [&](double x) {
        if (x <= x1)
            return m1 * std::pow(x - x0, 3) / (6 * h0) + y0 / h0 * (x1 - x) + (y1 / h0 - m1 * h0 / 6) * (x - x0);
        return m1 * std::pow(x2 - x, 3) / (6 * h1) + (y1 / h1 - m1 * h1 / 6) * (x2 - x) + y2 / h1 * (x - x1);
    };
    // The points are given out of order on purpose, so this also requires the builder to sort them
    // by input.
    const QVector<KTSplinePart> parts = BuildSplineParts({QPoint(255, 230), QPoint(0, 10), QPoint(100, 160)});
    for (int v = 0; v < 256; ++v)
        EXPECT_NEAR(SplineValue(parts, v), RefClamp(spline(v)), 1e-9) << v;

    // The transformation: the channel curve, then the composite.
    QVector<QPoint> curves[4] = {{QPoint(0, 0), QPoint(255, 255)},
                                 {QPoint(0, 10), QPoint(100, 160), QPoint(255, 230)},
                                 {QPoint(0, 255), QPoint(255, 0)},
                                 {QPoint(0, 0), QPoint(255, 255)}};
    // Index 0 of the curves is the composite, an identity here, so Table(0) to Table(2) must show
    // the curves at index 1 to 3 alone.
    KTCurvesTransformation curvesMap(curves);
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(int(curvesMap.Table(0)[v]), RefByte(spline(v))) << v;
        EXPECT_EQ(int(curvesMap.Table(1)[v]), 255 - v) << v;
        EXPECT_EQ(int(curvesMap.Table(2)[v]), v) << v;
    }
}

TEST(KTToneTransformationsTest, CurvesMergeEqualInputsSortPointsAndClampValues)
{
    // Steep points overshoot between them: the values are clamped.
    const QVector<KTSplinePart> steep =
        BuildSplineParts({QPoint(0, 0), QPoint(40, 255), QPoint(60, 0), QPoint(255, 255)});
    for (int v = 0; v < 256; ++v) {
        const double s = SplineValue(steep, v);
        EXPECT_GE(s, 0.0);
        EXPECT_LE(s, 255.0);
    }
    // Equal inputs: the later point stays, no division by a zero width.
    const QVector<KTSplinePart> equal = BuildSplineParts({QPoint(0, 0), QPoint(128, 20), QPoint(128, 200), QPoint(255, 255)});
    // The merged point must still be hit exactly, and the next check requires the same value as a
    // curve that never had the dropped point.
    EXPECT_DOUBLE_EQ(SplineValue(equal, 128), 200.0);
    EXPECT_EQ(SplineValue(equal, 128), SplineValue(BuildSplineParts({QPoint(0, 0), QPoint(128, 200), QPoint(255, 255)}), 128));
    // Constant beyond the end points.
    const QVector<KTSplinePart> inner = BuildSplineParts({QPoint(50, 30), QPoint(200, 220)});
    // Extending the line would give about -33 at 0 and 290 at 255, which clamping would turn into
    // 0 and 255. Getting 30 and 220 shows that the end values are held instead.
    EXPECT_DOUBLE_EQ(SplineValue(inner, 0), 30.0);
    EXPECT_DOUBLE_EQ(SplineValue(inner, 255), 220.0);
}

TEST(KTToneTransformationsTest, ThresholdDesaturateFillAndInvertAlphaPerPixel)
{
    const std::vector<KTRGBA32i> input = TonePixels();
    std::vector<KTRGBA32i> thresholded = input, grey = input, filled = input, alpha = input;
    KTThresholdRGB32(128).ProcessRow(thresholded.data(), int(input.size()));
    KTDesaturateTransformation().ProcessRow(grey.data(), int(input.size()));
    VLFillTransformation(KTRGBA32i(10, 20, 30, 99)).ProcessRow(filled.data(), int(input.size()));
    KTInvertAlphaTransformation().ProcessRow(alpha.data(), int(input.size()));
    for (std::size_t i = 0; i < input.size(); ++i) {
        const KTRGBA32i in = input[i];
        const double luminance = 0.30 * in.r() + 0.59 * in.g() + 0.11 * in.b();
        // The weighted sum can land just under a whole number in binary, as it may for a grey of
        // 128, so a tiny amount is added before the floor. The weights have two decimals, so true
        // sums are multiples of 0.01 and none below the level is lifted over it. A luminance equal
        // to the level counts as white.
        const int level = std::floor(luminance + 1e-9) >= 128 ? 255 : 0;
        ASSERT_EQ(thresholded[i], KTRGBA32i(level, level, level, in.a())) << std::hex << in.value;
        const int hi = std::max({in.r(), in.g(), in.b()}), lo = std::min({in.r(), in.g(), in.b()});
        // Grey is the mean of the largest and smallest channel, not the weighted luminance used
        // for the threshold, and halves go down: 255 and 0 give 127.
        const int g = int(std::floor((hi + lo) / 2.0));
        ASSERT_EQ(grey[i], KTRGBA32i(g, g, g, in.a())) << std::hex << in.value;
        // The fill colour's own alpha of 99 must be ignored in favour of each pixel's alpha.
        ASSERT_EQ(filled[i], KTRGBA32i(10, 20, 30, in.a()));
        ASSERT_EQ(alpha[i], KTRGBA32i(in.r(), in.g(), in.b(), 255 - in.a()));
    }
    // Inverting twice must restore the row exactly, since 255 - (255 - a) is a.
    KTInvertAlphaTransformation().ProcessRow(alpha.data(), int(input.size()));
    EXPECT_EQ(alpha, input);
}

TEST(KTToneTransformationsTest, ParametersOutsideTheirRangesActAsTheNearestMeaningfulValue)
{
    const int ident[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    // Each of the first three pairs needs another way of widening: upwards from 100, downwards at
    // the top end, and upwards from 0. The array below holds the expected pairs.
    const int close[4][2] = {{100, 101}, {255, 255}, {0, 0}, {0, 255}};
    const int widened[4][2] = {{100, 102}, {253, 255}, {0, 2}, {0, 255}};
    const int beyond[4][2] = {{-40, 400}, {0, 255}, {0, 255}, {0, 255}};
    const double ones[4] = {1, 1, 1, 1};
    // NaN is the case to watch, as it fails every ordinary comparison. It has to end at the lower
    // limit 0.01, like zero and negative gammas.
    const double badGammas[4] = {0.0, -3.0, std::nan(""), 1e9};
    const double clampedGammas[4] = {0.01, 0.01, 0.01, 10.0};
    // The third list has two points with the same input, which merge into one, so it must behave
    // like a list that is too short. All of these must act like a default constructed table.
    const QVector<QPoint> fewPoints[4] = {{}, {QPoint(7, 7)}, {QPoint(9, 9), QPoint(9, 30)}, {}};
    const QVector<QPoint> outside[4] = {{QPoint(-5, -50), QPoint(300, 999)}, {}, {}, {}};
    const QVector<QPoint> identity[4] = {{QPoint(0, 0), QPoint(255, 255)}, {}, {}, {}};
    // Pairs a transformation built from unusable parameters with one built from the values they
    // should be taken as. The factories capture the arrays above by reference, so they must run
    // inside this test.
    struct BadCase
    {
        const char* name;
        std::function<std::unique_ptr<VLTableTransformation>()> bad;
        std::function<std::unique_ptr<VLTableTransformation>()> same;
    };
    const BadCase cases[] = {
        {"levels inputs less than 2 apart", [&] { return std::make_unique<KTLevelsTransformation>(close, ident, ones); },
         [&] { return std::make_unique<KTLevelsTransformation>(widened, ident, ones); }},
        {"levels ranges beyond 0..255", [&] { return std::make_unique<KTLevelsTransformation>(beyond, beyond, ones, 250); },
         [&] { return std::make_unique<KTLevelsTransformation>(ident, ident, ones, 100); }},
        {"levels gammas 0, negative, NaN, huge", [&] { return std::make_unique<KTLevelsTransformation>(ident, ident, badGammas); },
         [&] { return std::make_unique<KTLevelsTransformation>(ident, ident, clampedGammas); }},
        {"gamma 0", [] { return std::make_unique<KTGammaCorrectionTransformation>(0.0); },
         [] { return std::make_unique<KTGammaCorrectionTransformation>(0.01); }},
        {"gamma -1", [] { return std::make_unique<KTGammaCorrectionTransformation>(-1.0); },
         [] { return std::make_unique<KTGammaCorrectionTransformation>(0.01); }},
        {"posterize 0", [] { return std::make_unique<KTPosterizeTransformation>(0); },
         [] { return std::make_unique<KTPosterizeTransformation>(2); }},
        {"posterize 1", [] { return std::make_unique<KTPosterizeTransformation>(1); },
         [] { return std::make_unique<KTPosterizeTransformation>(2); }},
        {"posterize 300", [] { return std::make_unique<KTPosterizeTransformation>(300); },
         [] { return std::make_unique<KTPosterizeTransformation>(255); }},
        {"curves of 0 or 1 point or of equal inputs", [&] { return std::make_unique<KTCurvesTransformation>(fewPoints); },
         [] { return std::make_unique<VLTableTransformation>(); }},
        {"curve points beyond 0..255", [&] { return std::make_unique<KTCurvesTransformation>(outside); },
         [&] { return std::make_unique<KTCurvesTransformation>(identity); }},
        {"brightness and contrast beyond", [] { return std::make_unique<KTBrightnessContrastTransformation>(9999, -9999); },
         [] { return std::make_unique<KTBrightnessContrastTransformation>(255, -100); }},
        {"exposure beyond, offset NaN", [] { return std::make_unique<KTExposureTransformation>(1e6, std::nan("")); },
         [] { return std::make_unique<KTExposureTransformation>(20, -0.5); }},
    };
    const std::vector<KTRGBA32i> input = TonePixels();
    for (const BadCase& c : cases) {
        std::vector<KTRGBA32i> bad = input, same = input;
        c.bad()->ProcessRow(bad.data(), int(bad.size()));
        c.same()->ProcessRow(same.data(), int(same.size()));
        EXPECT_EQ(bad, same) << c.name;
        // Equality of the two rows would also hold if both had damaged alpha in the same way, so
        // alpha is compared with the input as well.
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(bad[i].a(), input[i].a()) << c.name;
    }
    // The threshold level clamps too.
    std::vector<KTRGBA32i> low = input, zero = input;
    KTThresholdRGB32(-7).ProcessRow(low.data(), int(low.size()));
    KTThresholdRGB32(0).ProcessRow(zero.data(), int(zero.size()));
    EXPECT_EQ(low, zero);
}

TEST(KTToneTransformationsTest, TheDispatchedLoopsEqualThePlainOnesBitForBit)
{
    // Adds the name of the selected build to any failure message, because which loops run is
    // decided outside this test.
    SCOPED_TRACE(VLAdjustBuildName());
    std::vector<quint32> input;
    std::mt19937 random(17);
    // Every length up to a few vectors, so the partial last vector is
    // covered, then a long random row.
    for (int i = 0; i < 4099; ++i)
        input.push_back(quint32(random()));
    const VLAdjustRowTable& rows = VLAdjustRows();
    const VLAdjustRowTable& plain = VLAdjustPlainRows();
    // Only the composite has points, so it alone bends the tables of the three channels.
    const QVector<QPoint> curves[4] = {{QPoint(0, 30), QPoint(90, 200), QPoint(255, 20)}, {}, {}, {}};
    const KTCurvesTransformation curve(curves);
    // Three blocks of 256 entries for red, green and blue, each byte already shifted to its place
    // in an ARGB word: a red result of 200 is stored as 0x00C80000. The alpha bits stay zero.
    quint32 words[768];
    for (int v = 0; v < 256; ++v) {
        words[v] = quint32(curve.Table(0)[v]) << 16;
        words[256 + v] = quint32(curve.Table(1)[v]) << 8;
        words[512 + v] = curve.Table(2)[v];
    }
    // The counts lie on both sides of 8 and 16 pixels, so rows shorter than, equal to and just
    // longer than a vector are run. 4099 leaves 3 pixels over after whole groups of 8.
    for (int count : {1, 3, 7, 8, 9, 15, 16, 17, 33, 4099}) {
        for (int level : {0, 1, 127, 128, 255}) {
            // Both rows start from the random input for each level, as a row that was already
            // thresholded holds only black and white.
            std::vector<quint32> a(input.begin(), input.begin() + count), b = a;
            rows.threshold(a.data(), count, 100 * level);
            plain.threshold(b.data(), count, 100 * level);
            ASSERT_EQ(a, b) << "threshold " << level << " count " << count;
        }
        std::vector<quint32> a(input.begin(), input.begin() + count), b = a;
        rows.desaturate(a.data(), count);
        plain.desaturate(b.data(), count);
        ASSERT_EQ(a, b) << "desaturate count " << count;
        // Restores the random pixels, since after desaturating the lookup would see nothing but
        // greys.
        a.assign(input.begin(), input.begin() + count);
        b = a;
        rows.lookup(a.data(), count, words);
        plain.lookup(b.data(), count, words);
        ASSERT_EQ(a, b) << "lookup count " << count;
    }
    // And the dispatched row loop of each transformation is its pixel
    // operator.
    std::vector<KTRGBA32i> pixels = TonePixels(), one = pixels;
    // Runs the same object once over a whole row and once pixel by pixel through Apply, so the two
    // paths cannot drift apart.
    KTThresholdRGB32 threshold(99);
    threshold.ProcessRow(pixels.data(), int(pixels.size()));
    for (KTRGBA32i& p : one)
        threshold.Apply(p);
    EXPECT_EQ(pixels, one);
}

// The standard operations against the command-line image tool on the same
// PNG (skipped where it is not installed): within 1 of each byte.
TEST(KTToneTransformationsTest, StandardMapsAgreeWithTheImageToolWithinOne)
{
    const QString tool = QStandardPaths::findExecutable("convert");
    if (tool.isEmpty())
        GTEST_SKIP() << "convert is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // All pixels are opaque, so alpha plays no part in the comparison. The first 256 sweep the
    // channels and the other 256 are random, which fills the two rows of the image.
    std::vector<KTRGBA32i> pixels;
    for (int v = 0; v < 256; ++v)
        pixels.emplace_back(v, 255 - v, (v * 7) & 255, 255);
    std::mt19937 random(5);
    for (int i = 0; i < 256; ++i)
        pixels.emplace_back(int(random() & 255), int(random() & 255), int(random() & 255), 255);
    QImage input(256, 2, QImage::Format_ARGB32);
    for (int i = 0; i < 512; ++i)
        input.setPixel(i % 256, i / 256, pixels[std::size_t(i)].value);
    const QString in = dir.filePath("in.png");
    ASSERT_TRUE(input.save(in));

    // The tool takes percentages, and 20% and 80% of 255 are exactly 51 and 204, so both sides use
    // the same ends without a rounding difference.
    const int levelIn[4][2] = {{51, 204}, {0, 255}, {0, 255}, {0, 255}};
    const int levelOut[4][2] = {{0, 255}, {0, 255}, {0, 255}, {0, 255}};
    const double levelGamma[4] = {1.4, 1, 1, 1};
    struct PeerCase
    {
        // Placed between the input and output file names, so they act on the image that was just
        // read.
        QStringList arguments;
        std::function<std::unique_ptr<BaseTransformation>()> make;
    };
    const PeerCase cases[] = {
        {{"-level", "20%,80%,1.4"}, [&] { return std::make_unique<KTLevelsTransformation>(levelIn, levelOut, levelGamma); }},
        {{"-gamma", "2.2"}, [] { return std::make_unique<KTGammaCorrectionTransformation>(2.2); }},
        {{"-gamma", "0.6"}, [] { return std::make_unique<KTGammaCorrectionTransformation>(0.6); }},
        {{"-posterize", "5"}, [] { return std::make_unique<KTPosterizeTransformation>(5); }},
        {{"-negate"}, [] { return std::make_unique<KTInvertTransformation>(); }},
        {{"-modulate", "100,0"}, [] { return std::make_unique<KTDesaturateTransformation>(); }},
    };
    for (const PeerCase& c : cases) {
        const QString out = dir.filePath("out.png");
        // Removes the previous case's result. If the tool wrote nothing, the image would load as
        // null and fail the size check instead of comparing old pixels.
        QFile::remove(out);
        QProcess process;
        // The PNG32: prefix makes the tool write 8-bit RGBA, even where a grey result could be
        // stored in a smaller format.
        process.start(tool, QStringList{in} + c.arguments + QStringList{"PNG32:" + out});
        // Also false when the process could not be started, so the exit code below is read only
        // after a run that ended.
        ASSERT_TRUE(process.waitForFinished(VLTest::Scaled(60000))) << qPrintable(c.arguments.join(' '));
        ASSERT_EQ(process.exitCode(), 0) << qPrintable(QString::fromLocal8Bit(process.readAllStandardError()));
        const QImage peer = QImage(out).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(peer.size(), input.size());
        std::vector<KTRGBA32i> ours = pixels;
        c.make()->ProcessRow(ours.data(), int(ours.size()));
        int worst = 0;
        for (int i = 0; i < 512; ++i) {
            const KTRGBA32i theirs(quint32(peer.pixel(i % 256, i / 256)));
            const KTRGBA32i mine = ours[std::size_t(i)];
            worst = std::max({worst, std::abs(theirs.r() - mine.r()), std::abs(theirs.g() - mine.g()),
                              std::abs(theirs.b() - mine.b())});
        }
        // One step is allowed because implementations can round halves differently: the mean of
        // 255 and 0 is 127.5, which desaturating here takes down to 127 while 128 is just as near.
        EXPECT_LE(worst, 1) << qPrintable(c.arguments.join(' '));
    }
}
