/*
 * Checks a routine that shrinks an image by averaging boxes of source pixels, with colours
 * weighted by their alpha, against a slow reference that sums each box directly. Destination
 * column i covers source columns from i * sw / dw up to, but not including, (i + 1) * sw / dw,
 * both rounded down, and rows work alike, so the boxes cover the source without gaps or overlaps.
 * Pixels are 32-bit values with alpha in the top byte. Destinations are mostly filled with a
 * marker first, so that a pixel left unwritten shows.
 */
#include "KTPixelAverager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The averaged pixel of a source block, straight from its definition: 64-bit
// sums and rounding to the nearest.
quint32 Direct(const std::vector<quint32>& src, int sw, int x0, int x1, int y0, int y1)
{
    // A destination larger than its source has such empty boxes; returning here also keeps n from
    // being 0 in the division below.
    if (x0 >= x1 || y0 >= y1)
        return 0;
    std::uint64_t n = 0, a = 0, s[3] = {0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const quint32 p = src[std::size_t(y) * sw + x];
            const std::uint64_t alpha = p >> 24;
            ++n;
            a += alpha;
            for (int k = 0; k < 3; ++k)
                s[k] += ((p >> (8 * k)) & 0xFF) * alpha;
        }
    // With no alpha at all the colours have no weight, and the division by a below would be by
    // zero.
    if (a == 0)
        return 0;
    // Alpha is averaged over the pixel count, colours over the alpha sum. One opaque pixel among
    // four gives (255 + 2) / 4 = 64 for alpha, while its colour comes through unchanged.
    quint32 out = quint32(std::min<std::uint64_t>(255, (a + n / 2) / n)) << 24;
    for (int k = 0; k < 3; ++k)
        out |= quint32(std::min<std::uint64_t>(255, (s[k] + a / 2) / a)) << (8 * k);
    return out;
}

std::vector<quint32> Random(int count, unsigned seed)
{
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 gen(seed);
    std::vector<quint32> v(count);
    for (auto& p : v)
        p = gen();
    return v;
}

} // namespace

TEST(KTPixelAverager, ExactAgainstDirectSums)
{
    struct Case
    {
        // Most ratios are not whole, so box sizes vary within an image: 257 columns into 100 gives
        // boxes 2 or 3 wide.
        int sw, sh, dw, dh;
    } cases[] = {{300, 200, 150, 100}, {257, 131, 100, 47}, {1000, 7, 333, 3}, {64, 64, 1, 1}, {5, 9, 4, 8},
                 {3, 1000, 2, 1}};
    for (const Case& c : cases) {
        const auto src = Random(c.sw * c.sh, unsigned(c.sw * 31 + c.dh));
        std::vector<quint32> dst(std::size_t(c.dw) * c.dh, 0xDEADBEEF);
        AveragePixels(reinterpret_cast<const KTRGBA32i*>(src.data()), c.sw, c.sh,
                      reinterpret_cast<KTRGBA32i*>(dst.data()), c.dw, c.dh, Qt::IgnoreAspectRatio);
        // Mismatches are counted, so a broken case reports one line and not thousands.
        int wrong = 0;
        for (int j = 0; j < c.dh; ++j)
            for (int i = 0; i < c.dw; ++i) {
                // For 5 columns into 4 the boxes are 0-1, 1-2, 2-3 and 3-5, end excluded: the last
                // one takes two columns.
                const int x0 = int(std::int64_t(i) * c.sw / c.dw), x1 = int(std::int64_t(i + 1) * c.sw / c.dw);
                const int y0 = int(std::int64_t(j) * c.sh / c.dh), y1 = int(std::int64_t(j + 1) * c.sh / c.dh);
                wrong += dst[std::size_t(j) * c.dw + i] != Direct(src, c.sw, x0, x1, y0, y1);
            }
        EXPECT_EQ(wrong, 0) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(KTPixelAverager, EdgeCases)
{
    // One opaque pixel among three transparent ones: its colour, alpha 64.
    const quint32 block[4] = {0xFF123456, 0x00FFFFFF, 0x00000000, 0x00ABCDEF};
    quint32 out = 0;
    AveragePixels(reinterpret_cast<const KTRGBA32i*>(block), 2, 2, reinterpret_cast<KTRGBA32i*>(&out), 1, 1,
                  Qt::IgnoreAspectRatio);
    EXPECT_EQ(out, 0x40123456u);

    // All transparent: 0 whatever the colour bytes.
    const quint32 clear[4] = {0x00FFFFFF, 0x00123456, 0x00FFFFFF, 0x00ABCDEF};
    out = 0xFFFFFFFF;
    AveragePixels(reinterpret_cast<const KTRGBA32i*>(clear), 2, 2, reinterpret_cast<KTRGBA32i*>(&out), 1, 1,
                  Qt::IgnoreAspectRatio);
    EXPECT_EQ(out, 0u);

    // Equal sizes copy.
    const auto src = Random(12, 5);
    std::vector<quint32> same(12);
    AveragePixels(reinterpret_cast<const KTRGBA32i*>(src.data()), 4, 3, reinterpret_cast<KTRGBA32i*>(same.data()),
                  4, 3, Qt::IgnoreAspectRatio);
    EXPECT_EQ(same, src);

    // A larger destination: pixels with an empty span are 0.
    const quint32 opaque[2] = {0xFF0000FF, 0xFF00FF00};
    std::vector<quint32> wide(4, 0x12345678);
    AveragePixels(reinterpret_cast<const KTRGBA32i*>(opaque), 2, 1, reinterpret_cast<KTRGBA32i*>(wide.data()), 4, 1,
                  Qt::IgnoreAspectRatio);
    // Two columns into four give the spans 0-0, 0-1, 1-1 and 1-2, so the first and third are
    // empty.
    EXPECT_EQ(wide, (std::vector<quint32>{0, 0xFF0000FF, 0, 0xFF00FF00}));

    // A box taller than 32-bit column sums hold, of bright, nearly opaque
    // pixels: still the exact mean.
    std::vector<quint32> tall = Random(140000, 9);
    // Alpha and colours are at least 240, so each colour sum reaches at least 240 * 240 * 140000 =
    // 8064000000, beyond the 4294967295 that 32 bits hold.
    for (quint32& p : tall)
        p |= 0xF0F0F0F0u;
    out = 0;
    AveragePixels(reinterpret_cast<const KTRGBA32i*>(tall.data()), 1, 140000, reinterpret_cast<KTRGBA32i*>(&out), 1,
                  1, Qt::IgnoreAspectRatio);
    EXPECT_EQ(out, Direct(tall, 1, 0, 1, 0, 140000));

    // Null pointers and empty sizes write nothing.
    quint32 untouched = 7;
    AveragePixels(nullptr, 2, 2, reinterpret_cast<KTRGBA32i*>(&untouched), 1, 1, Qt::IgnoreAspectRatio);
    AveragePixels(reinterpret_cast<const KTRGBA32i*>(block), 0, 2, reinterpret_cast<KTRGBA32i*>(&untouched), 1, 1,
                  Qt::IgnoreAspectRatio);
    EXPECT_EQ(untouched, 7u);

    // Keeping the aspect ratio of a 4 x 2 source in 4 x 4: a centred band,
    // cleared above and below.
    std::vector<quint32> wideSrc(8, 0xFF808080), kept(16, 0x12345678);
    // The source fits at its own size, 4 x 2, which leaves two of the four rows: one above the
    // band and one below.
    AveragePixels(reinterpret_cast<const KTRGBA32i*>(wideSrc.data()), 4, 2, reinterpret_cast<KTRGBA32i*>(kept.data()),
                  4, 4, Qt::KeepAspectRatio);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(kept[y * 4 + x], (y == 1 || y == 2) ? 0xFF808080u : 0u) << x << "," << y;
}

TEST(KTPixelAverager, FallsBackToTheBuiltInRoutine)
{
    // No vector library is installed beside the tests.
    const KTPixelAverageFunction f = ResolvePixelAverager();
    // Stops the test here when no function was found, as the next step calls it.
    ASSERT_TRUE(bool(f));
    const quint32 block[4] = {0xFF123456, 0x00FFFFFF, 0x00000000, 0x00ABCDEF};
    quint32 out = 0;
    f(reinterpret_cast<const KTRGBA32i*>(block), 2, 2, reinterpret_cast<KTRGBA32i*>(&out), 1, 1,
      Qt::IgnoreAspectRatio);
    // Same block and same value as in the edge cases above, so the resolved function must round as
    // AveragePixels does.
    EXPECT_EQ(out, 0x40123456u);
}
