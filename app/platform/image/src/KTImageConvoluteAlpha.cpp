#include "KTImageConvoluteAlpha.h"

#include "VLParallel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// One band per tile row, so no two workers write into one tile.
constexpr int kBandRows = 128;

// The alpha bytes of one image row (zero where the row has no tile).
void ReadAlphaRow(const VLImageRGBA32& image, int y, uint8_t* out)
{
    const int width = image.Width();
    for (int x = 0; x < width;) {
        int run = 0;
        const KTRGBA32i* p = image.ConstRow(x, y, &run);
        run = std::min(run, width - x);
        if (run <= 0)
            break;
        if (p) {
            for (int k = 0; k < run; ++k)
                out[x + k] = uint8_t(p[k].value >> 24);
        } else {
            std::fill(out + x, out + x + run, uint8_t(0));
        }
        x += run;
    }
}

} // namespace

void KTImageConvoluteAlpha(VLImageRGBA32& image)
{
    if (image.IsNull())
        return;
    const int width = image.Width();
    const int height = image.Height();
    // Padded by two transparent columns and rows each side.
    const int stride = width + 4;
    std::vector<uint8_t> alpha(std::size_t(stride) * (height + 4), 0);
    VLParallelFor((height + kBandRows - 1) / kBandRows, [&](int band) {
        const int last = std::min(height, (band + 1) * kBandRows);
        for (int y = band * kBandRows; y < last; ++y)
            ReadAlphaRow(image, y, alpha.data() + std::size_t(y + 2) * stride + 2);
    });

    if (!image.IsTiled()) {
        // The flat buffer becomes the image's own before the workers write.
        int run = 0;
        image.RowForWrite(0, 0, &run);
    }
    // The kernel is the 5 x 5 box, three times the 3 x 3 box and eight
    // times the centre: horizontal sums first, then vertical ones.
    VLParallelFor((height + kBandRows - 1) / kBandRows, [&](int band) {
        const int first = band * kBandRows;
        const int last = std::min(height, first + kBandRows);
        const int rows = last - first + 4;
        std::vector<uint16_t> h5(std::size_t(rows) * width), h3(std::size_t(rows) * width);
        for (int r = 0; r < rows; ++r) {
            const uint8_t* a = alpha.data() + std::size_t(first + r) * stride + 2;
            uint16_t* o5 = h5.data() + std::size_t(r) * width;
            uint16_t* o3 = h3.data() + std::size_t(r) * width;
            for (int x = 0; x < width; ++x) {
                const int s3 = a[x - 1] + a[x] + a[x + 1];
                o3[x] = uint16_t(s3);
                o5[x] = uint16_t(s3 + a[x - 2] + a[x + 2]);
            }
        }
        for (int y = first; y < last; ++y) {
            const int r = y - first + 2;
            const uint8_t* centre = alpha.data() + std::size_t(y + 2) * stride + 2;
            for (int x = 0; x < width;) {
                int run = 0;
                KTRGBA32i* p = image.RowForWrite(x, y, &run);
                run = std::min(run, width - x);
                if (run <= 0)
                    break;
                for (int k = 0; k < run; ++k) {
                    const int c = x + k;
                    int box5 = 0;
                    for (int d = -2; d <= 2; ++d)
                        box5 += h5[std::size_t(r + d) * width + c];
                    const int box3 = h3[std::size_t(r - 1) * width + c] + h3[std::size_t(r) * width + c] +
                                     h3[std::size_t(r + 1) * width + c];
                    const int sum = box5 + 3 * box3 + 8 * centre[c];
                    const uint32_t value = uint32_t((sum + 30) / 60);
                    p[k].value = (p[k].value & 0x00FFFFFFu) | (value << 24);
                }
                x += run;
            }
        }
    });
}
