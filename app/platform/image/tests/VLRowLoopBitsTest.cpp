// The row loops of black and white and of the averaging tints pinned to
// their bits: a digest of every RGB value (alpha varying with it) through
// ProcessRow, as the plain pixel loops gave it, and each row loop equal to
// the pixel operator.

#include "KTColorBalanceTransformation.h"
#include "KTTintTransformation.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

quint64 RowDigest(const BaseTransformation& t)
{
    quint64 digest = 1469598103934665603ull;
    constexpr quint32 kRow = 4096;
    std::vector<KTRGBA32i> row(kRow), single(kRow);
    for (quint32 base = 0; base < (1u << 24); base += kRow) {
        for (quint32 i = 0; i < kRow; ++i) {
            const quint32 rgb = base + i;
            row[i] = KTRGBA32i(rgb | (((rgb * 2654435761u) >> 8) & 0xFF000000u));
        }
        single = row;
        t.ProcessRow(row.data(), int(kRow));
        // A stretch of pixels through the pixel operator as well.
        if (base % (1u << 20) == 0)
            for (quint32 i = 0; i < kRow; ++i) {
                t.ProcessPixel(single[i]);
                EXPECT_EQ(single[i].value, row[i].value) << std::hex << (base + i);
            }
        for (const KTRGBA32i& p : row) {
            digest ^= p.value;
            digest *= 1099511628211ull;
        }
    }
    return digest;
}

} // namespace

TEST(RowLoopBits, BlackAndWhiteAndTintsKeepTheirBits)
{
    const struct
    {
        const char* name;
        std::function<quint64()> digest;
        quint64 expected;
    } cases[] = {
        {"black and white", [] { return RowDigest(KTBlackAndWhiteTransformation(false, 0.3f, 0.59f, 0.11f)); },
         0xc84826e2ac379bf9ull},
        {"black and white, linear",
         [] { return RowDigest(KTBlackAndWhiteTransformation(true, 0.212671f, 0.71516f, 0.072169f)); },
         0x93e0bad5e773f3c5ull},
        {"black and white, clamped weight",
         [] { return RowDigest(KTBlackAndWhiteTransformation(false, 4.0f, 0.2f, 0.1f)); }, 0x942f4cf5609e8b1bull},
        {"average tint",
         [] { return RowDigest(KTAverageTintAverage(KTRGBA32i(0xFF050608u), KTRGBA32i(0xFFAAD1FFu), 75 * 2550)); },
         0x610cb4b43cc9808aull},
        {"NTSC tint, the tone alone",
         [] { return RowDigest(KTAverageTintNTSC(KTRGBA32i(0xFF102030u), KTRGBA32i(0xFFF0E0D0u), 255000)); },
         0xc3896760464355ccull},
        {"LUMA tint", [] { return RowDigest(KTAverageTintLUMA(KTRGBA32i(0xFF000000u), KTRGBA32i(0xFFFFFFFFu), 12345)); },
         0x571cd185cdeb2b6cull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.digest(), c.expected);
    }
}
