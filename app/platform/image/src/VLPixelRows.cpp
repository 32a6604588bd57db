/*
 * Row operations on 32-bit pixels with alpha in the top byte: most check for an empty row and pass
 * it to the kernel table from VLComposeRows, while the blend over white is done here in plain
 * integer arithmetic.
 */
#include "VLPixelRows.h"

#include "VLComposeKernels_p.h"

void VLPixelRows::Premultiply(quint32* pixels, int n)
{
    if (n > 0)
        VLComposeRows().pixels.premultiply(pixels, n);
}

void VLPixelRows::AddWeightedColumns(const quint32* pixels, int n, quint32* alpha, quint32* c0, quint32* c1,
                                     quint32* c2)
{
    if (n > 0)
        VLComposeRows().pixels.addWeightedColumns(pixels, n, alpha, c0, c1, c2);
}

bool VLPixelRows::AllOpaque(const quint32* pixels, int n)
{
    // An empty row counts as opaque.
    return n <= 0 || VLComposeRows().pixels.allOpaque(pixels, n);
}

void VLPixelRows::SumChannelPairs(const quint32* const* rows, int count, int n, quint32* low, quint32* high)
{
    if (n > 0 && count > 0)
        VLComposeRows().pixels.sumChannelPairs(rows, count, n, low, high);
}

void VLPixelRows::OverWhite(const quint32* source, quint32* target, int n)
{
    for (int i = 0; i < n; ++i) {
        const quint32 pixel = source[i];
        const quint32 alpha = pixel >> 24;
        if (alpha == 255) {
            target[i] = pixel;
            continue;
        }
        quint32 out = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const quint32 value = (pixel >> shift) & 0xffu;
            // Adding 127 rounds to nearest: value 0 at alpha 128 gives (0 + 32385 + 127) / 255 =
            // 127.
            out |= ((value * alpha + 255u * (255u - alpha) + 127u) / 255u) << shift;
        }
        target[i] = out;
    }
}
