/*
 * Checks image composition at two levels: whole images through the Compose family, and the row
 * loops beneath them in every build the processor runs. The image tests compare against Reference,
 * a slow version in doubles of each operation, against QPainter, or against the same work done by
 * simpler calls; hand-worked values check Reference itself. Once single calls are covered, the
 * stack tests use them as the expected result. The kernel tests take the plain loops as the truth
 * and ask the vector builds for the same bits. Noise and fixed seeds make the input the same on
 * every run.
 */
#include "VLCompose.h"

#include "VLComposeKernels_p.h"

#include <QByteArray>
#include <QPainter>
#include <QRgb>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Image = VLImageRGBA32;

// ---- reference arithmetic, in double, from the written formulas ----------

struct Px
{
    // Straight values from 0 to 1: the colours are not multiplied by alpha, and the formulas below
    // multiply where they need it.
    double a, r, g, b;
};

Px Unpack(quint32 p)
{
    // 0x80FF0000 becomes a = 128 / 255, about 0.502, r = 1 and g = b = 0.
    return {(p >> 24) / 255.0, ((p >> 16) & 255) / 255.0, ((p >> 8) & 255) / 255.0, (p & 255) / 255.0};
}

int Byte(double v)
{
    // Values outside 0 to 1 are cut before rounding, so a sum of 1.2 gives 255 and does not wrap
    // into another channel. Halves go up: 0.5 gives 127.5 and then 128.
    return int(std::floor(std::min(1.0, std::max(0.0, v)) * 255.0 + 0.5));
}

// W3C separable blend functions B(backdrop, source).
double Blend(int code, double cb, double cs)
{
    switch (code) {
    case 13: return cb * cs;
    case 14: return cb + cs - cb * cs;
    // Overlay lets the backdrop choose between multiplying and screening, where hard light lets
    // the source choose; swapping the arguments is the whole difference.
    case 15: return Blend(20, cs, cb); // overlay = hard light with the arguments swapped
    case 16: return std::min(cb, cs);
    case 17: return std::max(cb, cs);
    // The black backdrop is tested first, so it stays black even under a white source. Code 56
    // below has the same quotient without that test and gives white there.
    case 18: return cb == 0 ? 0 : (cs >= 1 ? 1 : std::min(1.0, cb / (1 - cs)));
    // The order of the tests decides the corner where both apply: a white backdrop stays white
    // even under a black source, and the division is only reached with a source above 0.
    case 19: return cb >= 1 ? 1 : (cs <= 0 ? 0 : 1 - std::min(1.0, (1 - cb) / cs));
    // At 0.5 the halves meet: the first gives cb * 1, and the second would screen with 0, which is
    // also cb.
    case 20: return cs <= 0.5 ? cb * 2 * cs : Blend(14, cb, 2 * cs - 1);
    case 21: {
        // The cubic and the square root meet at a backdrop of 0.25, where both give 0.5, so the
        // switch makes no jump.
        const double d = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
        return cs <= 0.5 ? cb - (1 - 2 * cs) * cb * (1 - cb) : cb + (2 * cs - 1) * (d - cb);
    }
    case 22: return std::fabs(cb - cs);
    case 23: return cb + cs - 2 * cb * cs;
    case 50: return std::max(0.0, cb + cs - 1);
    // The sum is taken on whole bytes because the limit is sharp: 127 + 128 = 255 must count as
    // reached, and fractions added in doubles could land just below 1.
    case 54: return std::lround(cb * 255) + std::lround(cs * 255) >= 255 ? 1 : 0;
    case 56: return cs >= 1 ? 1 : std::min(1.0, cb / (1 - cs));
    default: return cs; // normal
    }
}

bool IsBlendFamily(int code)
{
    return code == 0 || (code >= 13 && code <= 23) || code == 50 || code == 54 || code == 56 || code == 57 ||
           !((code >= 1 && code <= 12) || (code >= 38 && code <= 47) || code == 55);
}

// Porter-Duff factors (Fa, Fb) of R = Fa S + Fb D on premultiplied values.
void Factors(int code, double sa, double da, double& fa, double& fb)
{
    // With fa and fb the result is fa * source + fb * destination, for colour and alpha alike. For
    // code 8 under an opaque source both are 0 and the pixel is erased; with a source of alpha
    // 0.25, fb is 0.75 and a quarter of the destination goes.
    switch (code) {
    case 1: case 41: fa = 1 - da; fb = 1; break;
    case 2: fa = 0; fb = 0; break;
    case 3: case 39: case 40: fa = 1; fb = 0; break;
    case 4: fa = 0; fb = 1; break;
    case 5: fa = da; fb = 0; break;
    case 6: case 43: fa = 0; fb = sa; break;
    case 7: fa = 1 - da; fb = 0; break;
    case 8: fa = 0; fb = 1 - sa; break;
    case 9: fa = da; fb = 1 - sa; break;
    case 10: fa = 1 - da; fb = sa; break;
    case 11: fa = 1 - da; fb = 1 - sa; break;
    // The destination gives up as much alpha as the source brings, so the result's alpha is the
    // larger of the two: sa = 0.25 over da = 0.5 gives fb = 0.5 and 0.25 + 0.5 * 0.5 = 0.5. The
    // test on da avoids dividing by 0.
    case 42: fa = 1; fb = 1 - (da > 0 ? std::min(1.0, sa / da) : 1.0); break;
    default: fa = 1; fb = 1 - sa; break;
    }
}

quint32 Reference(int code, quint32 sWord, quint32 dWord, double c, bool keep)
{
    // This code first turns the source's alpha into opaque grey, 0x80123456 into 0xFF808080, and
    // then goes through Factors as a plain replacement of the destination.
    if (code == 39)
        sWord = 0xFF000000u | ((sWord >> 24) * 0x010101u);
    const Px s = Unpack(sWord);
    const Px d = Unpack(dWord);
    // Codes 44 to 47 change only the destination's alpha, so with transparency kept there is
    // nothing left to do. Otherwise they take the larger level, fade to the smaller one, remove
    // the source's level, or pull the alpha towards the source's brightness.
    if (code >= 44 && code <= 47) {
        if (keep)
            return dWord;
        double a;
        if (code == 44)
            a = std::max(d.a, s.a * c);
        else if (code == 45)
            a = d.a + c * (std::min(d.a, s.a) - d.a);
        else if (code == 46)
            a = d.a * (1 - s.a * c);
        else
            a = d.a + s.a * c * ((0.299 * s.r + 0.587 * s.g + 0.114 * s.b) - d.a);
        // The colour bits are carried over untouched, even where the new alpha is 0.
        return (dWord & 0x00FFFFFFu) | (quint32(Byte(a)) << 24);
    }
    double oa;
    double o[3];
    const double sc[3] = {s.r, s.g, s.b};
    const double dc[3] = {d.r, d.g, d.b};
    if (IsBlendFamily(code)) {
        // For blend codes the coverage c scales the source's alpha before the formula. The other
        // families fade between the old pixel and the finished result instead, which is not the
        // same sum.
        const double as = s.a * c;
        oa = as + d.a - as * d.a;
        for (int k = 0; k < 3; ++k) {
            // The three terms are the parts of the pixel covered by the source alone, by both, and
            // by the destination alone; the blend function counts only where both are. With half a
            // source over an opaque destination they weigh 0, 0.5 and 0.5.
            const double co = as * (1 - d.a) * sc[k] + as * d.a * Blend(code, dc[k], sc[k]) + (1 - as) * d.a * dc[k];
            o[k] = oa > 0 ? co / oa : 0;
        }
    } else if (code == 38 || code == 55) {
        // Here c runs the other way round: 0 gives the source and 1 gives the destination. At
        // opacity 0 the result is therefore not the old pixel, as it is for the other codes.
        oa = s.a + c * (d.a - s.a);
        for (int k = 0; k < 3; ++k)
            o[k] = oa > 0 ? (s.a * sc[k] + c * (d.a * dc[k] - s.a * sc[k])) / oa : 0;
    } else if (code == 12) {
        // The sum is capped on premultiplied values, alpha and colours each on their own, before
        // it is faded in by c.
        oa = d.a + c * (std::min(1.0, s.a + d.a) - d.a);
        for (int k = 0; k < 3; ++k) {
            const double r = std::min(1.0, s.a * sc[k] + d.a * dc[k]);
            o[k] = oa > 0 ? (d.a * dc[k] + c * (r - d.a * dc[k])) / oa : 0;
        }
    } else {
        double fa, fb;
        Factors(code, s.a, d.a, fa, fb);
        // c fades from the old destination to the full result, on premultiplied values; dividing
        // by oa afterwards makes the colours straight again.
        oa = d.a + c * (fa * s.a + fb * d.a - d.a);
        for (int k = 0; k < 3; ++k) {
            const double r = fa * s.a * sc[k] + fb * d.a * dc[k];
            o[k] = oa > 0 ? (d.a * dc[k] + c * (r - d.a * dc[k])) / oa : 0;
        }
    }
    if (keep) {
        // Keeping transparency leaves the destination's alpha and changes only its colour. A fully
        // transparent pixel is returned as it was, hidden colour included.
        if ((dWord >> 24) == 0)
            return dWord;
        return (dWord & 0xFF000000u) | (quint32(Byte(o[0])) << 16) | (quint32(Byte(o[1])) << 8) | quint32(Byte(o[2]));
    }
    const int a = Byte(oa);
    // When the alpha rounds to 0 there are two outcomes: a destination that was already
    // transparent keeps its word, so 0x00FFFFFF stays 0x00FFFFFF, while one that has just been
    // erased becomes 0.
    if (a == 0)
        return (dWord >> 24) == 0 ? dWord : 0u;
    return (quint32(a) << 24) | (quint32(Byte(o[0])) << 16) | (quint32(Byte(o[1])) << 8) | quint32(Byte(o[2]));
}

// Channels may differ by one step (float against double rounding).
::testing::AssertionResult Near(quint32 actual, quint32 expected, int tolerance = 1)
{
    // Each channel is compared alone, because a step in a high byte would look huge in the whole
    // word. Alpha is tested first, and the message names the first channel that is too far off.
    for (int shift : {24, 16, 8, 0}) {
        const int a = int((actual >> shift) & 255);
        const int e = int((expected >> shift) & 255);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << "got 0x" << QString::number(actual, 16).toStdString() << ", expected 0x"
                   << QString::number(expected, 16).toStdString() << " (channel at bit " << std::dec
                   << shift << ")";
    }
    return ::testing::AssertionSuccess();
}

const std::vector<std::pair<quint32, quint32>>& Pairs()
{
    // (source, destination): opaque, partial, fully transparent on either
    // side, and the extremes where dodge, burn and hard mix change branch.
    static const std::vector<std::pair<quint32, quint32>> pairs = {
        {0xFF336699u, 0xFFCC8844u}, {0x80FF0000u, 0xFF00FF00u}, {0xFF123456u, 0x00000000u},
        {0x00ABCDEFu, 0xFF102030u}, {0x80408040u, 0x40C0C0C0u}, {0xFFFFFFFFu, 0xFF000000u},
        {0xFF000000u, 0xFFFFFFFFu}, {0xFF808080u, 0xFF7F7F7Fu}, {0x01FFFFFFu, 0xFF000000u},
        {0xFF40C0FFu, 0x80C04000u}, {0xFF000000u, 0x00FFFFFFu}, {0xC0E0E0E0u, 0xFF202020u},
    };
    return pairs;
}

std::vector<int> KnownCodes()
{
    std::vector<int> codes;
    // These are 0 to 23, 38 to 47, 50 and 54 to 57, 39 codes in all. The numbers in the gaps are
    // left to the test of unknown codes.
    for (int code = 0; code <= 23; ++code)
        codes.push_back(code);
    for (int code : {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 50, 54, 55, 56, 57})
        codes.push_back(code);
    return codes;
}

Image Row(const std::vector<quint32>& words)
{
    // Word i becomes pixel (i, 0), which lets the tests match a result to its pair by index. The
    // image is flat, so it has no tiles.
    Image image(int(words.size()), 1, false);
    for (std::size_t i = 0; i < words.size(); ++i)
        image.SetPixel(int(i), 0, words[i]);
    return image;
}

// ---- golden pixels ---------------------------------------------------------

TEST(VLCompose, GoldenPixelsOfEveryOperation)
{
    std::vector<quint32> sources, dests;
    for (const auto& pair : Pairs()) {
        sources.push_back(pair.first);
        dests.push_back(pair.second);
    }
    // Rows whose destination is wholly opaque take a shorter road: check
    // both.
    std::vector<quint32> opaqueDests;
    for (quint32 d : dests)
        opaqueDests.push_back(d | 0xFF000000u);
    const Image source = Row(sources);
    for (const std::vector<quint32>* destWords : {&dests, &opaqueDests})
        for (int code : KnownCodes())
            for (double opacity : {1.0, 0.5, 0.0})
                for (bool keep : {false, true}) {
                    // Composing writes into the destination, so each combination starts from a
                    // fresh row. The empty rectangles stand for the whole image.
                    Image dest = Row(*destWords);
                    ASSERT_TRUE(Compose(source, QRect(), code, dest, QRect(), opacity, keep));
                    for (std::size_t i = 0; i < sources.size(); ++i)
                        EXPECT_TRUE(Near(dest.GetPixel(int(i), 0),
                                         Reference(code, sources[i], (*destWords)[i], opacity, keep)))
                            << "code " << code << " opacity " << opacity << " keep " << keep << " pair " << i
                            << (destWords == &opaqueDests ? " (opaque destination)" : "");
                }
}

TEST(VLCompose, HandPickedResults)
{
    struct Case
    {
        int code;
        quint32 source, dest, expected;
    };
    // A few results worked out by hand, as a check on the reference itself.
    const Case cases[] = {
        {0, 0xFF336699u, 0xFFCC8844u, 0xFF336699u},  // opaque source over: the source
        {0, 0x00336699u, 0xFFCC8844u, 0xFFCC8844u},  // transparent source: nothing changes
        {13, 0xFF808080u, 0xFFFFFFFFu, 0xFF808080u}, // multiply by white
        {14, 0xFF000000u, 0xFF123456u, 0xFF123456u}, // screen with black
        {22, 0xFFFFFFFFu, 0xFF102030u, 0xFFEFDFCFu}, // difference with white inverts
        {3, 0x00FFFFFFu, 0xFF102030u, 0x00000000u},  // source: a transparent source clears
        {8, 0xFF000000u, 0xFF102030u, 0x00000000u},  // destination-out with an opaque source erases
        {6, 0x00000000u, 0xFF102030u, 0x00000000u},  // destination-in with nothing keeps nothing
        {41, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u}, // behind an opaque destination: unchanged
        {41, 0xFFFF0000u, 0x00000000u, 0xFFFF0000u}, // behind a hole: the source
        {39, 0x80123456u, 0x00000000u, 0xFF808080u}, // mask level 128 as grey
        {44, 0xC0000000u, 0x40FFFFFFu, 0xC0FFFFFFu}, // union: the larger level
        {45, 0xC0000000u, 0x40FFFFFFu, 0x40FFFFFFu}, // intersection: the smaller level
        {46, 0xFF000000u, 0xFFFFFFFFu, 0x00FFFFFFu}, // subtracting everything
        {47, 0xFFFFFFFFu, 0x00000000u, 0xFF000000u}, // painting white reveals
        {47, 0xFF000000u, 0xFF000000u, 0x00000000u}, // painting black hides
        {54, 0xFF808080u, 0xFF808080u, 0xFFFFFFFFu}, // hard mix: 128 + 128 >= 255
        {54, 0xFF404040u, 0xFF404040u, 0xFF000000u},
    };
    for (const Case& c : cases) {
        Image source = Row({c.source});
        Image dest = Row({c.dest});
        Compose(source, QRect(), c.code, dest, QRect(), 1.0, false);
        // The composed pixel and the reference are both held to the value worked out by hand, so
        // an error made in both alike would still be found.
        EXPECT_TRUE(Near(dest.GetPixel(0, 0), c.expected, 1)) << "code " << c.code;
        EXPECT_TRUE(Near(Reference(c.code, c.source, c.dest, 1.0, false), c.expected, 1)) << "reference, code " << c.code;
    }
}

TEST(VLCompose, UnknownCodesComposeAsNormal)
{
    std::vector<quint32> sources, dests;
    for (const auto& pair : Pairs()) {
        sources.push_back(pair.first);
        dests.push_back(pair.second);
    }
    const Image source = Row(sources);
    Image normal = Row(dests);
    Compose(source, QRect(), 0, normal, QRect(), 0.7, false);
    // The codes lie below 0, in the gaps between the known ones, and at and past 64, the number of
    // codes the row tables are run over below. Negative and very large numbers must not be used as
    // an index.
    for (int code : {-1, -1000, 24, 37, 48, 49, 58, 63, 64, 100, 1 << 30}) {
        Image dest = Row(dests);
        ASSERT_TRUE(Compose(source, QRect(), code, dest, QRect(), 0.7, false)) << code;
        // Equality is exact here, as an unknown code has to give the very result of code 0.
        EXPECT_EQ(dest, normal) << "code " << code;
    }
}

TEST(VLCompose, PorterDuffCodesAgreeWithQPainter)
{
    // Every pair of a grid of colours with alpha 0, partial and 255.
    const quint32 colours[] = {0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0x80FF8000u, 0xFF3366CCu, 0x40FFFFFFu,
                               0xC0204080u, 0x10FF00FFu, 0xFF808080u, 0xE0E0A020u};
    const int n = int(std::size(colours));
    QImage sourceImage(n * n, 1, QImage::Format_ARGB32);
    QImage destImage(n * n, 1, QImage::Format_ARGB32);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Pixel i * n + j holds source i over destination j, so the row of 100 pixels contains
            // every pair once; pixel 37 is source 3 over destination 7.
            sourceImage.setPixel(i * n + j, 0, colours[i]);
            destImage.setPixel(i * n + j, 0, colours[j]);
        }
    Image source(n * n, 1, false);
    for (int x = 0; x < n * n; ++x)
        source.SetPixel(x, 0, sourceImage.pixel(x, 0));

    for (int code = 0; code <= 12; ++code)
        for (double opacity : {1.0, 0.5}) {
            QImage painted = destImage.copy();
            {
                // The painter lives in its own scope, so it has finished with the image before the
                // pixels are read.
                QPainter painter(&painted);
                // The cast works because codes 0 to 12 have the numbers of QPainter's own modes,
                // from SourceOver at 0 to Plus at 12.
                painter.setCompositionMode(QPainter::CompositionMode(code));
                painter.setOpacity(opacity);
                painter.drawImage(0, 0, sourceImage);
            }
            QImage ours = destImage.copy();
            ASSERT_TRUE(Compose(source, QRect(), code, ours, QRect(), opacity, false));
            for (int x = 0; x < n * n; ++x) {
                const quint32 q = painted.pixel(x, 0);
                const quint32 o = ours.pixel(x, 0);
                // Alpha within 2 steps; colours, where they mean something
                // (alpha not tiny), within 3 (QPainter rounds through
                // premultiplied bytes).
                EXPECT_LE(std::abs(int(q >> 24) - int(o >> 24)), 2)
                    << "code " << code << " opacity " << opacity << std::hex << " src 0x" << sourceImage.pixel(x, 0)
                    << " dst 0x" << destImage.pixel(x, 0) << " qt 0x" << q << " ours 0x" << o;
                // At alpha 24 one step of a premultiplied byte is already worth more than ten
                // straight steps, so below it the colours cannot be compared within 3.
                if ((q >> 24) >= 24) {
                    EXPECT_TRUE(Near(o & 0x00FFFFFFu, q & 0x00FFFFFFu, 3))
                        << "code " << code << " opacity " << opacity << std::hex << " src 0x"
                        << sourceImage.pixel(x, 0) << " dst 0x" << destImage.pixel(x, 0);
                }
            }
        }
}

// ---- masks, clips and keep-transparency across tile seams -----------------

quint32 Noise(int x, int y, quint32 salt)
{
    // The word depends only on position and salt, so a test can make the same image again instead
    // of keeping a copy. The products wrap at 32 bits, and the shifts carry the high bits down
    // into the low ones.
    quint32 h = quint32(x) * 0x9E3779B1u ^ quint32(y) * 0x85EBCA77u ^ salt;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

Image NoiseImage(int w, int h, quint32 salt, bool tiled = true)
{
    Image image(w, h, tiled);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, Noise(x, y, salt));
    return image;
}

double LevelAt(const Image& image, int x, int y, bool outsideReveals)
{
    // Outside its image a mask counts as fully revealing or fully hiding, depending on its type;
    // inside, the level is the pixel's alpha.
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height())
        return outsideReveals ? 1.0 : 0.0;
    return (image.GetPixel(x, y) >> 24) / 255.0;
}

TEST(VLCompose, MasksClipsAndKeepTransparencyAcrossTileSeams)
{
    const Image source = NoiseImage(330, 300, 1);
    const Image destStart = NoiseImage(300, 290, 2);
    const Image mask = NoiseImage(200, 260, 3);
    const Image clip = NoiseImage(310, 280, 4);
    const Image clipMask = NoiseImage(150, 300, 5);

    // Regions that cross the 128 and 256 seams at different phases in each
    // image, and run past the mask and the clip mask.
    const QRect sourceRect(7, 3, 250, 240);
    // The region runs from x = 100 to 349 while the destination ends at 299, so 200 of its 250
    // columns remain. All 240 rows fit below y = 40.
    const QRect destRect(100, 40, 250, 240);
    // The first 30 columns of the region lie left of the mask and the last 20 right of it, so both
    // sides use the level given for the outside.
    const QRect maskRect(-30, 10, 250, 240);
    const QRect clipRect(45, 33, 250, 240);
    const QRect clipMaskRect(20, 50, 250, 240);
    const int code = VLCompositionMode_Overlay;
    const double opacity = 0.8;

    for (int variant = 0; variant < 3; ++variant)
        for (bool maskType : {false, true})
            for (bool keep : {false, true}) {
                Image dest = destStart;
                if (variant == 0) {
                    ComposeMaskOn(source, sourceRect, code, dest, destRect, opacity, mask, maskRect, maskType, keep);
                } else if (variant == 1) {
                    ComposeClippingMaskOn(source, sourceRect, code, dest, destRect, clip, clipRect, clipMask,
                                          clipMaskRect, maskType, opacity, keep);
                } else {
                    // The two mask types are always opposite in this call, so a mix-up of the two
                    // flags would change the picture.
                    ComposeClippingMaskAndMaskOn(source, sourceRect, code, dest, destRect, opacity, clip, clipRect,
                                                 clipMask, clipMaskRect, !maskType, mask, maskRect, maskType, keep);
                }
                int checked = 0;
                for (int y = 0; y < dest.Height(); ++y)
                    for (int x = 0; x < dest.Width(); ++x) {
                        const quint32 before = destStart.GetPixel(x, y);
                        const quint32 after = dest.GetPixel(x, y);
                        if (!destRect.contains(x, y)) {
                            ASSERT_EQ(after, before) << "outside the region at " << x << "," << y;
                            continue;
                        }
                        // The offset from the destination's corner is the same in every image;
                        // adding it to the corner of each rectangle finds the pixels that belong
                        // together. At x = 100 the offset is 0 and the mask is read at x = -30,
                        // outside.
                        const int ox = x - destRect.left(), oy = y - destRect.top();
                        double c = opacity;
                        if (variant == 0 || variant == 2)
                            c *= LevelAt(mask, maskRect.left() + ox, maskRect.top() + oy, maskType);
                        if (variant >= 1) {
                            // The clip always hides beyond its edge, whatever the mask types are;
                            // only the two masks can reveal there.
                            c *= LevelAt(clip, clipRect.left() + ox, clipRect.top() + oy, false);
                            c *= LevelAt(clipMask, clipMaskRect.left() + ox, clipMaskRect.top() + oy,
                                         variant == 1 ? maskType : !maskType);
                        }
                        const quint32 s = source.GetPixel(sourceRect.left() + ox, sourceRect.top() + oy);
                        ASSERT_TRUE(Near(after, Reference(code, s, before, c, keep)))
                            << "variant " << variant << " type " << maskType << " keep " << keep << std::hex << " s " << s << " d " << before << std::dec << " c " << c << " at " << x << ","
                            << y;
                        ++checked;
                    }
                // The count makes sure that the loop really compared the 48,000 pixels of the cut
                // region and did not skip them.
                EXPECT_EQ(checked, 200 * 240) << "the region is cut to the destination";
            }
}

TEST(VLCompose, EmptyMaskFollowsItsTypeAndNullClipMaskMeansNone)
{
    const Image source = NoiseImage(140, 140, 7);
    const Image destStart = NoiseImage(140, 140, 8);
    const Image emptyMask;

    Image revealed = destStart;
    ComposeMaskOn(source, QRect(), 0, revealed, QRect(), 1.0, emptyMask, QRect(), true, false);
    Image plain = destStart;
    Compose(source, QRect(), 0, plain, QRect(), 1.0, false);
    EXPECT_EQ(revealed, plain) << "an empty mask of the reveal type hides nothing";

    Image hidden = destStart;
    ComposeMaskOn(source, QRect(), 0, hidden, QRect(), 1.0, emptyMask, QRect(), false, false);
    EXPECT_EQ(hidden, destStart) << "an empty mask of the other type hides everything";

    Image opaqueClip(140, 140);
    opaqueClip.Fill(0xFF000000u);
    Image clipped = destStart;
    // The clip mask is empty and its type is false, the type for which an empty mask hides
    // everything. As a clip mask it must instead count as not there.
    ComposeClippingMaskOn(source, QRect(), 0, clipped, QRect(), opaqueClip, QRect(), emptyMask, QRect(), false, 1.0,
                          false);
    EXPECT_EQ(clipped, plain) << "a base without a mask clips by its pixels alone";
}

// ---- transformations, aliasing and copies -----------------------------

class Invert : public VLRowTransformation<Invert>
{
public:
    // Alpha is left alone, as in the inverted image the tests build by hand with the same mask.
    void Apply(KTRGBA32i& pixel) const { pixel.value ^= 0x00FFFFFFu; }
};

TEST(VLCompose, TransformationAppliesToTheSourceInPlace)
{
    const Image start = NoiseImage(260, 200, 11);
    // A plain copy shares its tiles with the original, while the clone gives this image pixels of
    // its own.
    Image inverted = start.Clone();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 260; ++x)
            inverted.SetPixel(x, y, start.GetPixel(x, y) ^ 0x00FFFFFFu);
    const Image mask = NoiseImage(260, 200, 12);
    const Invert invert;

    // In place: the destination is its own source.
    Image target = start;
    // The destination is its own source, so each pixel has to be read and inverted before the
    // result is written over it. The expected image takes its source from a separate, already
    // inverted picture.
    ComposeWithTransformation(target, QRect(), VLCompositionMode_Screen, target, QRect(), &invert, 0.6, true);
    Image expected = start;
    Compose(inverted, QRect(), VLCompositionMode_Screen, expected, QRect(), 0.6, true);
    EXPECT_EQ(target, expected);

    Image masked = start;
    ComposeWithTransformationMaskOn(masked, QRect(), 0, masked, QRect(), 1.0, mask, QRect(), false, &invert, true);
    Image maskedExpected = start;
    ComposeMaskOn(inverted, QRect(), 0, maskedExpected, QRect(), 1.0, mask, QRect(), false, true);
    EXPECT_EQ(masked, maskedExpected);

    Image clipped = start;
    // The same image serves as clip and as mask here, so its level counts twice in the coverage,
    // and the empty image means that the clip has no mask.
    ComposeWithTransformationClippingMaskAndMaskOn(clipped, QRect(), 13, clipped, QRect(), 0.9, mask, QRect(), Image(),
                                                   QRect(), true, mask, QRect(), true, &invert, true);
    Image clippedExpected = start;
    ComposeClippingMaskAndMaskOn(inverted, QRect(), 13, clippedExpected, QRect(), 0.9, mask, QRect(), Image(), QRect(),
                                 true, mask, QRect(), true, true);
    EXPECT_EQ(clipped, clippedExpected);

    // A null transformation is plain composition.
    Image none = start;
    ComposeWithTransformation(inverted, QRect(), 0, none, QRect(), nullptr, 0.5, false);
    Image noneExpected = start;
    Compose(inverted, QRect(), 0, noneExpected, QRect(), 0.5, false);
    EXPECT_EQ(none, noneExpected);
    // Noise with the same size and salt rebuilds the start, which several images above shared
    // before they were written to.
    EXPECT_EQ(start, NoiseImage(260, 200, 11)) << "images that shared the start were never written";
}

TEST(VLCompose, ImageComposedOntoItselfReadsItsOldPixels)
{
    Image image = NoiseImage(300, 300, 21);
    const Image copy = image.Clone();
    // Source and destination areas overlap with a shift of (40, 30). Reading straight from the
    // image would pick up pixels that this call has already written, so the old content has to be
    // kept aside; the expected result reads it from a clone.
    Compose(image, QRect(0, 0, 250, 250), VLCompositionMode_Multiply, image, QRect(40, 30, 250, 250), 1.0, false);
    Image expected = copy.Clone();
    Compose(copy, QRect(0, 0, 250, 250), VLCompositionMode_Multiply, expected, QRect(40, 30, 250, 250), 1.0, false);
    EXPECT_EQ(image, expected);
}

TEST(VLCompose, ComposeSourceCopiesWordsAndSharesAlignedTiles)
{
    Image source(400, 300);
    source.Fill(0x00FFFFFFu); // transparent white, a mask's blank content
    source.SetPixel(200, 200, 0x80123456u);
    Image dest(400, 300);
    dest.Fill(0xFF000000u);
    ASSERT_TRUE(ComposeSource(source, QRect(), dest, QRect()));
    EXPECT_EQ(dest.GetPixel(0, 0), 0x00FFFFFFu) << "alpha-0 words are copied as they are";
    EXPECT_EQ(dest.GetPixel(200, 200), 0x80123456u);
    // What is compared is the tile itself, not its pixels: equal tiles mean that the two images
    // hold the same storage.
    EXPECT_EQ(dest.GetTile(1, 1), source.GetTile(1, 1)) << "whole aligned tiles are shared, not copied";

    Image shifted(400, 300);
    ASSERT_TRUE(ComposeSource(source, QRect(150, 150, 100, 100), shifted, QRect(5, 6, 100, 100)));
    // The marked pixel at (200, 200) lies 50 pixels into the source rectangle both ways, so it
    // lands at (5 + 50, 6 + 50). The pixel just left of the target rectangle must stay empty.
    EXPECT_EQ(shifted.GetPixel(55, 56), 0x80123456u);
    EXPECT_EQ(shifted.GetPixel(4, 6), 0u);

    Image flat(400, 300, false);
    ASSERT_TRUE(CopyFlatImageData(source, flat));
    EXPECT_EQ(flat, source);
    Image small(4, 4, false);
    // The flat copy does not cut or scale: a target of another size is refused.
    EXPECT_FALSE(CopyFlatImageData(source, small));
}

TEST(VLCompose, RegionsThatDoNotMeetDoNothing)
{
    const Image source = NoiseImage(50, 50, 31);
    Image dest = NoiseImage(50, 50, 32);
    const Image before = dest.Clone();
    // False reports that nothing was drawn. The three calls miss in turn with the source
    // rectangle, with the destination rectangle and by having no source at all.
    EXPECT_FALSE(Compose(source, QRect(60, 0, 10, 10), 0, dest, QRect(), 1.0, false));
    EXPECT_FALSE(Compose(source, QRect(), 0, dest, QRect(-100, 0, 50, 50), 1.0, false));
    EXPECT_FALSE(Compose(Image(), QRect(), 0, dest, QRect(), 1.0, false));
    EXPECT_EQ(dest, before);
    // DrawImage places the whole source at the offset, cut to the target.
    EXPECT_TRUE(DrawImage(dest, VLCompositionMode_Source, QPoint(40, 45), source, 1.0, false));
    // With the offset (40, 45) the target's last pixel (49, 49) shows source pixel (9, 4), and
    // column 39 is the first one left of the drawing.
    EXPECT_EQ(dest.GetPixel(49, 49), source.GetPixel(9, 4));
    EXPECT_EQ(dest.GetPixel(39, 49), before.GetPixel(39, 49));
}

TEST(VLCompose, StackGivesTheSameResultAsLayerByLayer)
{
    // Over an opaque destination, with operations that keep it opaque and
    // one that does not (destination out) in between, at full and partial
    // opacities.
    const int modes[] = {0, 13, VLCompositionMode_DestinationOut, 14, VLCompositionMode_Plus, 15, -1, 17};
    const int count = int(std::size(modes));
    std::vector<Image> layers;
    for (int i = 0; i < count; ++i)
        layers.push_back(NoiseImage(300, 270, 40 + quint32(i)));
    std::vector<VLComposeLayer> stack;
    Image expected(320, 280);
    expected.Fill(0xFF808080u);
    Image dest = expected.Clone();
    for (int i = 0; i < count; ++i) {
        VLComposeLayer layer;
        layer.image = &layers[std::size_t(i)];
        layer.sourceRect = QRect(i, 2 * i, 290, 260);
        layer.destOffset = QPoint(10 * i, 3 * i);
        layer.mode = modes[i];
        // Odd layers are at full opacity, the even ones at 0.9, 0.7, 0.5 and 0.3.
        layer.opacity = i % 2 ? 1.0 : 0.9 - 0.1 * i;
        stack.push_back(layer);
        Compose(*layer.image, layer.sourceRect, layer.mode, expected, QRect(layer.destOffset, QSize(290, 260)),
                layer.opacity, false);
    }
    ASSERT_TRUE(ComposeStack(stack.data(), int(stack.size()), dest, false));
    // The comparison is exact: working through the layers together may not round differently from
    // one call per layer.
    EXPECT_EQ(dest, expected);
}

// Layers with masks and clips, crossing tile seams, with masks and clips
// that run past their images and the destination's own pixels as a mask:
// the stack gives what the single calls give, for both keep-transparency
// settings.
TEST(VLCompose, StackWithMasksAndClipsGivesTheSameResultAsLayerByLayer)
{
    std::vector<Image> layers;
    for (quint32 i = 0; i < 6; ++i)
        layers.push_back(NoiseImage(300, 270, 60 + i));
    const Image mask = NoiseImage(200, 150, 70);
    const Image clip = NoiseImage(280, 260, 71);
    const Image clipMask = NoiseImage(260, 200, 72);
    Image tiledStart = NoiseImage(320, 280, 73);
    const Image emptyMask;
    struct Case
    {
        const char* name;
        const Image* mask;
        bool maskType;
        const Image* clip;
        const Image* clipMask;
        bool clipMaskType;
        int mode;
    };
    // clipMask null or empty: the base has no mask.
    const Case cases[] = {
        {"plain", nullptr, true, nullptr, nullptr, false, 0},
        {"mask reveal", &mask, true, nullptr, nullptr, false, 13},
        {"mask hide", &mask, false, nullptr, nullptr, false, 0},
        {"empty mask", &emptyMask, false, nullptr, nullptr, false, 14},
        {"clip", nullptr, true, &clip, nullptr, false, 15},
        {"clip with mask", nullptr, true, &clip, &clipMask, true, 0},
        {"clip, empty clip mask", nullptr, true, &clip, &emptyMask, false, 20},
        {"clip and mask", &mask, true, &clip, &clipMask, false, 0},
    };
    for (const bool keep : {false, true}) {
        // Every case once per layer position, each rectangle shifted.
        std::vector<VLComposeLayer> stack;
        Image expected = tiledStart.Clone();
        Image dest = tiledStart.Clone();
        int i = 0;
        for (const Case& c : cases) {
            VLComposeLayer layer;
            // Eight cases share six images, so the last two use the first two again at another
            // offset.
            layer.image = &layers[std::size_t(i % 6)];
            layer.sourceRect = QRect(i, 2 * i, 290, 260);
            // The offsets start at x = -10, so the first layers hang over the left edge and must
            // be cut there, with their masks and clips shifted along.
            layer.destOffset = QPoint(7 * i - 10, 3 * i);
            layer.mode = c.mode;
            layer.opacity = 0.95 - 0.05 * i;
            layer.mask = c.mask;
            // Only the corner varies; the size is a single pixel. Stack and single call get the
            // same rectangle and have to read it the same way.
            layer.maskRect = QRect(QPoint(-20 + 5 * i, 30 - 4 * i), QSize(1, 1));
            layer.maskType = c.maskType;
            layer.clip = c.clip;
            layer.clipRect = QRect(QPoint(3 * i, -i), QSize(1, 1));
            layer.clipMask = c.clipMask;
            layer.clipMaskRect = QRect(QPoint(40 - 3 * i, 2 * i), QSize(1, 1));
            layer.clipMaskType = c.clipMaskType;
            stack.push_back(layer);
            const QRect destRect(layer.destOffset, layer.sourceRect.size());
            // The test for both comes first, since the next branches would drop one of the two. It
            // dereferences clipMask without a check, so a case with clip and mask needs a clip
            // mask that is not null, though it may be empty.
            if (c.clip && c.mask)
                ComposeClippingMaskAndMaskOn(*layer.image, layer.sourceRect, c.mode, expected, destRect,
                                             layer.opacity, *c.clip, layer.clipRect, *c.clipMask,
                                             layer.clipMaskRect, c.clipMaskType, *c.mask, layer.maskRect,
                                             c.maskType, keep);
            else if (c.clip)
                ComposeClippingMaskOn(*layer.image, layer.sourceRect, c.mode, expected, destRect, *c.clip,
                                      layer.clipRect, c.clipMask ? *c.clipMask : emptyMask, layer.clipMaskRect,
                                      c.clipMaskType, layer.opacity, keep);
            else if (c.mask)
                ComposeMaskOn(*layer.image, layer.sourceRect, c.mode, expected, destRect, layer.opacity, *c.mask,
                              layer.maskRect, c.maskType, keep);
            else
                Compose(*layer.image, layer.sourceRect, c.mode, expected, destRect, layer.opacity, keep);
            ++i;
        }
        ASSERT_TRUE(ComposeStack(stack.data(), int(stack.size()), dest, keep));
        EXPECT_EQ(dest, expected) << "keep transparency " << keep;
    }

    // A first layer masked by the destination itself reads it as it was.
    Image expected = tiledStart.Clone();
    Image dest = tiledStart.Clone();
    VLComposeLayer layer;
    layer.image = &layers[0];
    layer.mode = 13;
    // Composing changes the very image that serves as mask, so the levels must be those from
    // before the layer. The single call below is given the same overlap.
    layer.mask = &dest;
    layer.maskRect = QRect(5, 5, 1, 1);
    ComposeMaskOn(layers[0], QRect(), 13, expected, QRect(QPoint(0, 0), layers[0].Size()), 1.0, expected,
                  layer.maskRect, true, false);
    ASSERT_TRUE(ComposeStack(&layer, 1, dest, false));
    EXPECT_EQ(dest, expected);
}

// An adjustment step among a stack's layers gives, tile by tile, what the
// layers before it, the transformation over the whole destination and the
// layers after it give one call after another; its capture holds the
// destination as the step found it, tiles never written left absent.
TEST(VLCompose, StackAdjustmentStepEqualsTheCallsInTurn)
{
    const Image below = NoiseImage(200, 150, 31);
    const Image above = NoiseImage(120, 260, 32);
    const Image mask = NoiseImage(300, 300, 33);
    const Invert invert;
    struct Case
    {
        const char* name;
        int mode;
        double opacity;
        const Image* mask;
        bool maskType;
        bool stackKeep;
    };
    const Case cases[] = {
        {"normal", 0, 1.0, nullptr, true, false},
        {"screen at 60 %", VLCompositionMode_Screen, 0.6, nullptr, true, false},
        {"overlay, masked, hidden beyond", 9, 0.8, &mask, false, false},
        {"multiply, masked, revealed beyond, the stack keeping", VLCompositionMode_Multiply, 1.0, &mask, true, true},
    };
    for (const Case& c : cases) {
        // 400 x 300 over four tiles across: the layers leave the right-hand
        // tiles absent.
        const Image start(400, 300, true);
        Image expected = start;
        Compose(below, QRect(), 12, expected, QRect(20, 10, 200, 150), 0.9, c.stackKeep);
        // Taken between the first layer and the adjustment, this copy is what the capture has to
        // hold afterwards.
        const Image beneath = expected.Clone();
        const QRect maskRect(-30, 17, 1, 1);
        if (c.mask)
            ComposeWithTransformationMaskOn(expected, QRect(), c.mode, expected, QRect(), c.opacity, *c.mask,
                                            maskRect, c.maskType, &invert, true);
        else
            ComposeWithTransformation(expected, QRect(), c.mode, expected, QRect(), &invert, c.opacity, true);
        Compose(above, QRect(), 3, expected, QRect(90, 20, 120, 260), 0.7, c.stackKeep);

        Image dest = start;
        Image capture(400, 300, true);
        VLComposeLayer layers[3];
        layers[0].image = &below;
        layers[0].destOffset = QPoint(20, 10);
        layers[0].mode = 12;
        layers[0].opacity = 0.9;
        // An adjustment step has the destination as its own image: it transforms what the layers
        // before it have left there.
        layers[1].image = &dest;
        layers[1].mode = c.mode;
        layers[1].opacity = c.opacity;
        layers[1].mask = c.mask;
        layers[1].maskRect = maskRect;
        layers[1].maskType = c.maskType;
        layers[1].transformation = &invert;
        layers[1].capture = &capture;
        // The step keeps transparency on its own account, even in the cases where the stack does
        // not, matching the true passed to the single calls above.
        layers[1].keepTransparency = true;
        layers[2].image = &above;
        layers[2].destOffset = QPoint(90, 20);
        layers[2].mode = 3;
        layers[2].opacity = 0.7;
        ASSERT_TRUE(ComposeStack(layers, 3, dest, c.stackKeep)) << c.name;
        EXPECT_EQ(dest, expected) << c.name;
        EXPECT_EQ(capture, beneath) << c.name;
        // Equal pixels are not enough here, as an absent tile reads like one filled with zeros.
        // The tiles are therefore compared one by one over the grid of four by three.
        for (int ty = 0; ty < capture.TilesDown(); ++ty)
            for (int tx = 0; tx < capture.TilesAcross(); ++tx)
                EXPECT_EQ(capture.HasTile(tx, ty), beneath.HasTile(tx, ty)) << c.name << " tile " << tx << "," << ty;
    }
}

// ---- the builds of the loops ----------------------------------------------

// A run forced to a vector build (VL_SIMD_TARGET) on a processor that lacks
// it has nothing to test: ctest counts it as skipped.
const bool g_forcedBuildRuns = [] {
    // This runs while the program's globals are set up, before any test. With no name given, or
    // with PLAIN, there is nothing to look for.
    const QByteArray forced = qgetenv("VL_SIMD_TARGET").trimmed().toUpper();
    if (forced.isEmpty() || forced == "PLAIN")
        return true;
    for (const VLComposeBuild& build : VLComposeSimdBuilds())
        if (forced == build.name && VLComposeBuildSupported(build))
            return true;
    std::fprintf(stderr, "This processor does not run the %s build of the loops.\n", forced.constData());
    // 77 is the exit code commonly used for a skipped test. A name that matches no build ends here
    // as well.
    std::exit(77);
}();

TEST(VLComposeKernels, StartUpChoosesTheBuildOfTheLoops)
{
    // The choice is global to the process, so it is noted here and put back at the end; otherwise
    // the tests that follow would run on another build.
    const bool before = VLComposeUsesVectorBuild();
    EXPECT_FALSE(loadAVX2Functions(false));
    EXPECT_FALSE(VLComposeUsesVectorBuild());
    EXPECT_STREQ(VLComposeBuildName(), "plain");
    const bool vector = loadAVX2Functions(true);
    EXPECT_EQ(VLComposeUsesVectorBuild(), vector);

    // The forced build is the one in use; otherwise the best this processor
    // runs.
    const QByteArray forced = qgetenv("VL_SIMD_TARGET").trimmed().toUpper();
    const char* expected = "plain";
    // The first supported build wins, so the list has to be in order of preference. When PLAIN is
    // forced no name matches, and the plain loops remain the expected choice.
    for (const VLComposeBuild& build : VLComposeSimdBuilds())
        if (VLComposeBuildSupported(build) && (forced.isEmpty() || forced == build.name)) {
            expected = build.name;
            break;
        }
    EXPECT_STREQ(VLComposeBuildName(), expected);
    loadAVX2Functions(before);
}

// Every vector build the processor runs gives the plain loops' bits, for
// every code and variant, over random pixels where the alpha extremes (0, 1,
// 254, 255) are common, at opacities from none to full, and for row lengths
// that end inside a vector.
// The plain loops and every vector build this processor runs, by name.
struct LoopBuilds
{
    // The tables are filled directly and do not depend on which build is in use, so the kernel
    // tests reach every supported build even when one is forced.
    VLComposeRowTable plain;
    std::vector<std::pair<std::string, VLComposeRowTable>> vector;
    LoopBuilds()
    {
        VLComposeKernelsGeneric::FillTable(plain);
        for (const VLComposeBuild& build : VLComposeSimdBuilds()) {
            if (!VLComposeBuildSupported(build))
                continue;
            vector.emplace_back(build.name, VLComposeRowTable());
            build.fill(vector.back().second);
        }
    }
};

TEST(VLComposeKernels, VectorBuildsGiveThePlainLoopsPixels)
{
    static const LoopBuilds loops;
    const VLComposeRowTable& plain = loops.plain;
    const auto& builds = loops.vector;
    if (builds.empty())
        GTEST_SKIP() << "no vector build runs on this processor";

    std::mt19937 random(12345);
    const int n = 1000;
    const quint32 alphas[] = {0u, 1u, 254u, 255u};
    std::vector<quint32> src(n), dstStart(n);
    std::vector<float> coverage(n);
    // Every second source and every third destination gets one of the extreme alphas, so at every
    // sixth index both have one. The coverage takes 0, 1, 254 or 255 four times out of five.
    for (int i = 0; i < n; ++i) {
        src[std::size_t(i)] = random();
        dstStart[std::size_t(i)] = random();
        if (i % 2 == 0)
            src[std::size_t(i)] = (src[std::size_t(i)] & 0x00FFFFFFu) | alphas[random() % 4] << 24;
        if (i % 3 == 0)
            dstStart[std::size_t(i)] = (dstStart[std::size_t(i)] & 0x00FFFFFFu) | alphas[random() % 4] << 24;
        const quint32 levels[] = {0u, 1u, 254u, 255u, quint32(random() % 256)};
        coverage[std::size_t(i)] = float(levels[random() % 5]) / 255.0f;
    }
    std::vector<quint32> opaqueStart = dstStart;
    for (quint32& d : opaqueStart)
        d |= 0xFF000000u;

    for (const auto& [name, table] : builds)
        for (const std::vector<quint32>* start : {&dstStart, &opaqueStart})
            for (int length : {n, 1, 7, 13, 128})
                for (float opacity : {0.0f, 1.0f / 255.0f, 0.7f, 1.0f})
                    for (int code = 0; code < 64; ++code)
                        for (int cov = 0; cov < 2; ++cov)
                            for (int keep = 0; keep < 2; ++keep) {
                                // The vectors are compared in full and not just up to the row's
                                // length, so a build that writes past the end of a short row fails
                                // too.
                                std::vector<quint32> a = *start, b = *start;
                                // A null pointer stands for a row without coverage, which has its
                                // own entry in the table.
                                const float* c = cov ? coverage.data() : nullptr;
                                plain.rows[code][cov][keep](a.data(), src.data(), c, length, opacity);
                                table.rows[code][cov][keep](b.data(), src.data(), c, length, opacity);
                                ASSERT_EQ(a, b) << name << " code " << code << " coverage " << cov << " keep "
                                                << keep << " length " << length << " opacity " << opacity;
                            }

    // The coverage loops of masks and clips.
    for (const auto& [name, table] : builds) {
        for (int length : {n, 1, 13}) {
            std::vector<float> a = coverage, b = coverage;
            plain.coverage.multiplyAlpha(a.data(), src.data(), length);
            table.coverage.multiplyAlpha(b.data(), src.data(), length);
            plain.coverage.scale(a.data(), length, 0.3f);
            table.coverage.scale(b.data(), length, 0.3f);
            EXPECT_EQ(a, b) << name;
            // Only b is filled, while a still holds the scaled values. The element just past the
            // row must therefore still be equal in both.
            table.coverage.fill(b.data(), length, 0.7f);
            EXPECT_EQ(b[std::size_t(length - 1)], 0.7f) << name;
            if (length < n) {
                EXPECT_EQ(b[std::size_t(length)], a[std::size_t(length)]) << name << ": filled past the row";
            }
        }
        EXPECT_FALSE(table.coverage.any(coverage.data(), 0)) << name;
        std::vector<float> zero(std::size_t(n), 0.0f);
        for (int at : {0, 7, 17, n - 1}) {
            // 0.001 is less than one byte step (about 0.0039), so the test has to look for any
            // value above 0. It is set back to 0 each time, which leaves one pixel to be found at
            // each position.
            zero[std::size_t(at)] = 0.001f;
            EXPECT_TRUE(table.coverage.any(zero.data(), n)) << name << " at " << at;
            zero[std::size_t(at)] = 0.0f;
        }
        EXPECT_FALSE(table.coverage.any(zero.data(), n)) << name;
    }
}

// Over an opaque destination, every pair of backdrop and source byte in
// each channel gives the plain loops' bits in every build: the edges of the
// formulas (divisions by a channel of 0 or 255, soft light's switch from
// its cubic to its square root at a quarter) are all met, not just the
// pairs random pixels happen to hit.
TEST(VLComposeKernels, EveryPairOfChannelBytesGivesThePlainLoopsPixels)
{
    static const LoopBuilds loops;
    if (loops.vector.empty())
        GTEST_SKIP() << "no vector build runs on this processor";
    const int n = 256 * 256;
    std::vector<quint32> src(n), dstStart(n);
    std::vector<float> coverage(n);
    const quint32 alphas[] = {1u, 77u, 128u, 254u, 255u};
    for (int i = 0; i < n; ++i) {
        // The high byte of i is the backdrop and the low byte the source: i = 0x4080 puts 0x80
        // over 0x40, with alpha 128 as i % 5 is 2. Every pair comes up once.
        dstStart[std::size_t(i)] = 0xFF000000u | quint32(i >> 8) * 0x010101u;
        src[std::size_t(i)] = alphas[i % 5] << 24 | quint32(i & 0xFF) * 0x010101u;
        coverage[std::size_t(i)] = float(i % 256) / 255.0f;
    }
    for (const auto& [name, table] : loops.vector)
        for (int code = 0; code < 64; ++code)
            for (int cov = 0; cov < 2; ++cov)
                for (float opacity : {1.0f, 0.6f}) {
                    std::vector<quint32> a = dstStart, b = dstStart;
                    const float* c = cov ? coverage.data() : nullptr;
                    loops.plain.rows[code][cov][0](a.data(), src.data(), c, n, opacity);
                    table.rows[code][cov][0](b.data(), src.data(), c, n, opacity);
                    ASSERT_EQ(a, b) << name << " code " << code << " coverage " << cov << " opacity " << opacity;
                }
}

// At full opacity over an opaque destination, the vector builds run normal,
// darken, lighten, difference, linear burn, hard mix and addition on whole
// numbers. That is only sound where the plain loops' float results round to
// the same bytes for every source alpha and every pair of channel bytes:
// all 2^24 of them are compared here.
TEST(VLComposeKernels, WholeNumberRowsGiveThePlainLoopsPixelsForEveryAlpha)
{
    static const LoopBuilds loops;
    if (loops.vector.empty())
        GTEST_SKIP() << "no vector build runs on this processor";
    const int n = 256 * 256;
    std::vector<quint32> src(n), dstStart(n), a(n), b(n);
    // The channels run through the pairs in different orders, so a
    // channel mixed up with another shows.
    for (int i = 0; i < n; ++i) {
        const quint32 hi = quint32(i >> 8), lo = quint32(i & 0xFF);
        // Red gets backdrop hi under source lo, green the reverse, and blue both bytes flipped by
        // 0x5A. Each channel still passes through all 65,536 pairs over the row.
        dstStart[std::size_t(i)] = 0xFF000000u | hi << 16 | lo << 8 | (hi ^ 0x5Au);
        src[std::size_t(i)] = lo << 16 | hi << 8 | (lo ^ 0x5Au);
    }
    for (int code : {VLCompositionMode_SourceOver, VLCompositionMode_Darken, VLCompositionMode_Lighten,
                     VLCompositionMode_Difference, VLCompositionMode_LinearBurn, VLCompositionMode_HardMix,
                     VLCompositionMode_Plus, VLCompositionMode_Floating})
        for (quint32 alpha = 0; alpha < 256; ++alpha) {
            for (quint32& s : src)
                s = (s & 0x00FFFFFFu) | alpha << 24;
            a = dstStart;
            // No coverage, no kept transparency and opacity 1 are the conditions under which the
            // whole-number rows are used, so only this table entry is run.
            loops.plain.rows[code][0][0](a.data(), src.data(), nullptr, n, 1.0f);
            for (const auto& [name, table] : loops.vector) {
                b = dstStart;
                table.rows[code][0][0](b.data(), src.data(), nullptr, n, 1.0f);
                ASSERT_EQ(a, b) << name << " code " << code << " alpha " << alpha;
            }
        }
}

// The other per-pixel loops: premultiplying gives qPremultiply's words for
// every alpha and channel value in every build; the weighted column sums of
// every build match the plain loop's over many rows of random pixels, the
// channel pair sums match sums taken channel by channel, and the opacity
// test of a row finds a pixel that is not opaque wherever it lies in the
// row and never looks past the row's end.
TEST(VLComposeKernels, PixelRowsOfEveryBuildGiveThePlainWords)
{
    static const LoopBuilds loops;
    std::vector<std::pair<std::string, VLComposeRowTable>> builds = loops.vector;
    // The plain loops go in front, so the last entry is still a vector build for the check at the
    // end of the test.
    builds.emplace(builds.begin(), "plain", loops.plain);

    std::vector<quint32> every(256 * 256);
    for (quint32 a = 0; a < 256; ++a)
        for (quint32 c = 0; c < 256; ++c)
            every[a * 256 + c] = a << 24 | c << 16 | (255 - c) << 8 | (c ^ 0x5Au);
    std::vector<quint32> expected(every.size());
    for (std::size_t i = 0; i < every.size(); ++i)
        expected[i] = qPremultiply(every[i]);
    for (const auto& [name, table] : builds) {
        std::vector<quint32> row = every;
        table.pixels.premultiply(row.data(), int(row.size()));
        ASSERT_EQ(row, expected) << name;
        // A row that ends inside a vector leaves the pixel after it alone.
        row = every;
        table.pixels.premultiply(row.data() + 255 * 256 + 3, 13);
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(row[255 * 256 + 3 + std::size_t(i)], expected[255 * 256 + 3 + std::size_t(i)]) << name;
        EXPECT_EQ(row[255 * 256 + 16], every[255 * 256 + 16]) << name;
    }

    for (const auto& [name, table] : builds) {
        std::vector<quint32> opaque(64, 0xFF000000u);
        EXPECT_TRUE(table.pixels.allOpaque(opaque.data(), 37)) << name;
        // Only the first 37 pixels belong to the row. A pixel that is not opaque must be found at
        // 0 to 36 and overlooked at 37 to 39, which a test working in whole vectors could read by
        // mistake.
        for (int at = 0; at < 40; ++at)
            for (quint32 alpha : {0u, 1u, 254u}) {
                std::vector<quint32> row = opaque;
                row[std::size_t(at)] = alpha << 24 | 0x00FFFFFFu;
                EXPECT_EQ(table.pixels.allOpaque(row.data(), 37), at >= 37) << name << " at " << at;
            }
    }

    std::mt19937 random(777);
    const int n = 1003;
    const quint32 alphas[] = {0u, 1u, 254u, 255u};
    std::vector<quint32> pixels(std::size_t(n) * 64);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = random();
        if (i % 2 == 0)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | alphas[random() % 4] << 24;
    }
    for (int length : {n, 1, 13}) {
        // The sums start at 7 because this loop adds to what is there, row after row; starting at
        // 0 would not tell adding from overwriting. The four blocks of n take alpha and the three
        // colours.
        std::vector<quint32> reference(std::size_t(n) * 4, 7u);
        for (int y = 0; y < 64; ++y)
            loops.plain.pixels.addWeightedColumns(pixels.data() + std::size_t(y) * n, length, reference.data(),
                                            reference.data() + n, reference.data() + 2 * n, reference.data() + 3 * n);
        for (const auto& [name, table] : builds) {
            std::vector<quint32> sums(std::size_t(n) * 4, 7u);
            for (int y = 0; y < 64; ++y)
                table.pixels.addWeightedColumns(pixels.data() + std::size_t(y) * n, length, sums.data(),
                                                sums.data() + n, sums.data() + 2 * n, sums.data() + 3 * n);
            ASSERT_EQ(sums, reference) << name << " length " << length;
        }
    }
    // Channel pairs: blue and red, green and alpha, summed over up to 257
    // rows (white ones included, the most a half holds), against sums taken
    // channel by channel.
    std::vector<quint32> tall = pixels;
    // The 64 random rows are followed by 193 white ones. The row pointers are taken after this, as
    // resizing may move the pixels.
    tall.resize(std::size_t(n) * 257, 0xFFFFFFFFu);
    std::vector<const quint32*> rows;
    for (int y = 0; y < 257; ++y)
        rows.push_back(tall.data() + std::size_t(y) * n);
    // 257 is the limit for sums packed in 16-bit halves: 257 * 255 = 65,535. One more white row
    // would spill into the channel above.
    for (int count : {1, 2, 7, 16, 257}) {
        const int first = count == 257 ? 0 : 3;
        std::vector<quint32> expectedLow(static_cast<std::size_t>(n)), expectedHigh(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            quint32 sum[4] = {};
            for (int k = 0; k < count; ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += (rows[std::size_t(first + k)][i] >> (8 * c)) & 0xFFu;
            // Channel 0 is blue and channel 2 red, so the low word holds blue in its lower half
            // and red in its upper half; green and alpha share the high word in the same way.
            expectedLow[std::size_t(i)] = sum[0] | sum[2] << 16;
            expectedHigh[std::size_t(i)] = sum[1] | sum[3] << 16;
        }
        for (const auto& [name, table] : builds)
            for (int length : {n, 13}) {
                // Unlike the weighted sums, these replace the old content: the 7 must be gone
                // inside the row and still be there just past it.
                std::vector<quint32> low(std::size_t(n), 7u), high(std::size_t(n), 7u);
                table.pixels.sumChannelPairs(rows.data() + first, count, length, low.data(), high.data());
                EXPECT_TRUE(std::equal(low.begin(), low.begin() + length, expectedLow.begin()) &&
                            std::equal(high.begin(), high.begin() + length, expectedHigh.begin()))
                    << name << " rows " << count << " length " << length;
                if (length < n) {
                    EXPECT_EQ(low[std::size_t(length)], 7u) << name << ": written past the row";
                }
            }
    }

    // Opaque white over the most rows a column sum holds.
    const quint32 white = 0xFFFFFFFFu;
    quint32 a = 0, c0 = 0, c1 = 0, c2 = 0;
    // Colour sums are weighted by alpha, so white adds 255 * 255 = 65,025 per row. 66,000 rows
    // make 4,291,650,000, just under the 4,294,967,295 that 32 bits hold.
    for (int y = 0; y < 66000; ++y)
        builds.back().second.pixels.addWeightedColumns(&white, 1, &a, &c0, &c1, &c2);
    EXPECT_EQ(a, 66000u * 255u);
    EXPECT_EQ(c2, 66000u * 255u * 255u);
}

} // namespace

namespace {

TEST(VLCompose, DualBrushCombinesCoverage)
{
    QImage target(3, 1, QImage::Format_ARGB32);
    target.setPixel(0, 0, 0xFF102030u);
    target.setPixel(1, 0, 0x80102030u);
    target.setPixel(2, 0, 0x00102030u);
    QImage dual(3, 1, QImage::Format_ARGB32);
    dual.fill(0x80FFFFFFu);

    QImage multiplied = target.copy();
    ASSERT_TRUE(ComposeDualBrush(dual, QRect(), multiplied, QRect(), VLCompositionMode_Multiply));
    EXPECT_EQ(multiplied.pixel(0, 0), 0x80102030u) << "colour kept, coverage multiplied";
    // 128 * 128 / 255 is 64.25, stored as 64. Only the coverages are combined, and the dual's
    // white does not reach the target's colour.
    EXPECT_EQ(qAlpha(multiplied.pixel(1, 0)), 64);
    EXPECT_EQ(qAlpha(multiplied.pixel(2, 0)), 0);

    QImage hardMix = target.copy();
    ComposeDualBrush(dual, QRect(), hardMix, QRect(), VLCompositionMode_HardMix);
    // Hard mix compares the sum of the two coverages with 255: 255 + 128 and 128 + 128 reach it
    // and give full coverage, while 0 + 128 does not and gives none.
    EXPECT_EQ(qAlpha(hardMix.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(hardMix.pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(hardMix.pixel(2, 0)), 0);

    QImage unknown = target.copy();
    ComposeDualBrush(dual, QRect(), unknown, QRect(), -1);
    EXPECT_EQ(qAlpha(unknown.pixel(2, 0)), 128) << "an unknown mode gives the dual coverage";
}

} // namespace
