// The blur window's average: the reciprocal multiplication gives the same
// rounded average as the division for every sum a window can hold, short
// windows and the longest exact one alike, in single precision too;
// longer windows divide.
#include "KTAlphaBlurAccumulator.h"

#include <gtest/gtest.h>

TEST(KTAlphaBlurAccumulatorTest, TheWindowAverageEqualsTheRoundedDivisionForEverySum)
{
    for (int radius : {0, 1, 4, 50, 333, 1000, 2047, 2048, 3000}) {
        const int count = 2 * radius + 1;
        KTAlphaBlurAccumulator window(radius);
        window.Reset();
        int sum = 0;
        for (int step = 0; step <= count; ++step) {
            // Every sum from 0 to 255 count is reached by whole alphas.
            for (int alpha = 0; alpha < 255; ++alpha) {
                ASSERT_EQ(int(window.Alpha()), KTAlphaBlurAccumulator::Average(sum, count))
                    << "radius " << radius << " sum " << sum;
                if (count < 4096) {
                    ASSERT_EQ(KTAlphaBlurAccumulator::DivideF(sum + count / 2, KTAlphaBlurAccumulator::ReciprocalF(count)),
                              KTAlphaBlurAccumulator::Average(sum, count))
                        << "radius " << radius << " sum " << sum;
                }
                window.AddAlpha(1);
                ++sum;
                if (sum > 255 * count)
                    break;
            }
            if (sum > 255 * count)
                break;
        }
        EXPECT_EQ(window.Value().value, quint32(window.Alpha()) << 24);
        window.Add(KTRGBA32i(0xFF000000u));
        window.Remove(KTRGBA32i(0xFF000000u));
        EXPECT_EQ(int(window.Alpha()), KTAlphaBlurAccumulator::Average(sum, count));
    }
}
