/*
 * Checks a selective colour adjustment against a separate double-precision formula, and its
 * parameter list against hand-built byte records. One test sweeps a grid of pixels in both modes,
 * comparing Apply with ReferenceSelective, and then holds ProcessRow to Apply's pixels. The other
 * writes a list and reads it back, then feeds Read the records that Record builds: some it must
 * accept, clamp or cut to nine entries, and some it must refuse without touching the list.
 */
#include "VLSelectiveColorsTransformation.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The rule of docs/adjustments.md in double precision, weights by sorting.
quint32 ReferenceSelective(quint32 pixel, const SelectiveParamsList& params)
{
    const int c[3] = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
    int sorted[3] = {c[0], c[1], c[2]};
    std::sort(sorted, sorted + 3);
    const int lo = sorted[0], mid = sorted[1], hi = sorted[2];
    double w[9] = {};
    // Ties need no care: when two channels share the top, hi - mid is 0, and the same holds for
    // the bottom. For (200, 100, 50) the reds get 100, the yellows 50 and the neutrals 255 - 72 -
    // 78 = 105.
    const int top = c[0] == hi ? 0 : c[1] == hi ? 1 : 2;
    const int bottom = c[2] == lo ? 2 : c[0] == lo ? 0 : 1;
    w[top * 2] = hi - mid;                                // reds, greens, blues
    w[bottom == 2 ? 1 : bottom == 0 ? 3 : 5] = mid - lo; // yellows, cyans, magentas
    w[6] = std::max(0, 2 * lo - 255);
    w[7] = 255 - std::abs(hi - 128) - std::abs(lo - 128);
    w[8] = std::max(0, 255 - 2 * hi);
    quint32 out = pixel & 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch) {
        const double v = c[ch] / 255.0;
        double change = 0;
        for (int r = 0; r < 9; ++r) {
            const SelectiveParams& p = params.list.at(r);
            const double ink = (ch == 0 ? p.cyan : ch == 1 ? p.magenta : p.yellow) / 100.0;
            // For an ink of 30 and a black of 15, t is -(0.3 + 1.3 * 0.15) = -0.495. Relative mode
            // scales this by 1 - v, the ink already present, so a channel at 255 does not move
            // there.
            double t = -(ink + (1 + ink) * p.black / 100.0);
            if (params.mode == SelectiveParamsList::Relative)
                t *= 1 - v;
            // The limit applies to one range before weighting, so a strong range cannot borrow
            // room from another that pulls the opposite way.
            t = std::min(std::max(t, -v), 1 - v);
            change += w[r] / 255.0 * t;
        }
        // The nine weights add up to 254, 255 or 256, so the sum may pass the end of the range
        // slightly and is clamped again.
        const int result = std::min(255, std::max(0, int(std::lround(c[ch] + 255.0 * change))));
        out |= quint32(result) << (16 - 8 * ch);
    }
    return out;
}

QByteArray Record(std::initializer_list<qint32> ints)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 v : ints)
        stream << v;
    return bytes;
}

} // namespace

TEST(VLSelectiveColorsTest, TheTransformationFollowsTheRuleInBothModes)
{
    SelectiveParamsList params;
    params.list[0] = {30, -20, 10, 15};   // reds
    params.list[1] = {-40, 0, 60, 0};     // yellows
    params.list[4] = {0, 25, -100, -30};  // blues
    params.list[6] = {0, 0, 0, -50};      // whites
    params.list[7] = {10, 10, -10, 20};   // neutrals
    params.list[8] = {0, 0, 0, 100};      // blacks
    for (int mode : {SelectiveParamsList::Relative, SelectiveParamsList::Absolute}) {
        params.mode = mode;
        const VLSelectiveColorsTransformation transformation(params);
        int off = 0, offByMore = 0;
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 7)
                for (int b = 0; b < 256; b += 9) {
                    const quint32 pixel = 0x80000000u | quint32(r << 16) | quint32(g << 8) | quint32(b);
                    KTRGBA32i ours(pixel);
                    transformation.Apply(ours);
                    const quint32 reference = ReferenceSelective(pixel, params);
                    for (int shift : {16, 8, 0}) {
                        const int d = std::abs(int((ours.value >> shift) & 0xFF) - int((reference >> shift) & 0xFF));
                        off += d > 0;
                        offByMore += d > 1;
                    }
                    EXPECT_EQ(ours.value >> 24, 0x80u);
                }
        // The tabulated shifts are rounded to 1/256 of a value first.
        EXPECT_EQ(offByMore, 0) << mode;
        // The grid has 52 * 37 * 29 pixels of three channels; fewer than a twentieth of those
        // values, 8369, may be one level off.
        EXPECT_LT(off, 52 * 37 * 29 * 3 / 20) << mode;
    }

    // Neutral settings and the row loop: nothing moves; rows give Apply's pixels.
    const VLSelectiveColorsTransformation neutral{SelectiveParamsList()};
    KTRGBA32i row[3] = {KTRGBA32i(200, 30, 40), KTRGBA32i(10, 250, 90), KTRGBA32i(128, 128, 128)};
    KTRGBA32i kept[3] = {row[0], row[1], row[2]};
    neutral.ProcessRow(row, 3);
    EXPECT_TRUE(std::equal(row, row + 3, kept, [](KTRGBA32i a, KTRGBA32i b) { return a.value == b.value; }));
    // The neutral run left row as it was, so row and kept start equal here; params still holds the
    // loop's last mode, Absolute.
    const VLSelectiveColorsTransformation some(params);
    some.ProcessRow(row, 3);
    for (int i = 0; i < 3; ++i) {
        some.Apply(kept[i]);
        EXPECT_EQ(row[i].value, kept[i].value);
    }
}

TEST(VLSelectiveColorsTest, TheListRoundTripsAndBadRecordsAreRefused)
{
    SelectiveParamsList params;
    params.list[2] = {20, -5, 100, -100};
    params.mode = SelectiveParamsList::Absolute;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        EXPECT_TRUE(params.Write(out));
    }
    // A count, nine entries of four 32-bit values and the mode: 152 bytes.
    EXPECT_EQ(bytes.size(), 4 + 9 * 16 + 4);
    SelectiveParamsList back;
    QDataStream in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back, params);

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool ok;
        SelectiveParams first;
        int mode;
    };
    const Case cases[] = {
        {"one entry, the rest neutral", Record({1, 5, 6, 7, 8, 1}), true, {5, 6, 7, 8}, 1},
        {"values clamped", Record({1, 500, -500, 0, 101, 0}), true, {100, -100, 0, 100}, 0},
        {"empty list", Record({0, 0}), true, {}, 0},
        {"count beyond the bytes", Record({1000000, 1, 2, 3, 4, 0}), false, {}, 0},
        {"huge count", Record({0x7fffffff, 0}), false, {}, 0},
        {"negative count", Record({-1, 0}), false, {}, 0},
        {"mode 2", Record({1, 1, 1, 1, 1, 2}), false, {}, 0},
        {"no mode", Record({1, 1, 1, 1, 1}), false, {}, 0},
        {"empty", QByteArray(), false, {}, 0},
    };
    for (const Case& c : cases) {
        SelectiveParamsList read;
        // The nines show whether a refused Read touched the list; after an accepted empty list
        // they must be gone, replaced by neutral values.
        read.list[0] = {9, 9, 9, 9};
        QDataStream stream(c.bytes);
        EXPECT_EQ(read.Read(stream), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(read.list[0], (SelectiveParams{9, 9, 9, 9})) << c.name;
            continue;
        }
        EXPECT_EQ(read.list.size(), 9) << c.name;
        EXPECT_EQ(read.list[0], c.first) << c.name;
        EXPECT_EQ(read.list[8], SelectiveParams()) << c.name;
        EXPECT_EQ(read.mode, c.mode) << c.name;
    }

    // Eleven entries: the first nine stay.
    QByteArray eleven = Record({11});
    // The first value of an entry is its index, so cyan 8 below proves the ninth was kept. A
    // reader that stopped there would take the tenth entry's 9 for the mode.
    for (int i = 0; i < 11; ++i)
        eleven += Record({i, 0, 0, 0});
    eleven += Record({0});
    SelectiveParamsList read;
    QDataStream stream(eleven);
    ASSERT_TRUE(read.Read(stream));
    EXPECT_EQ(read.list.size(), 9);
    EXPECT_EQ(read.list[8].cyan, 8);
}
