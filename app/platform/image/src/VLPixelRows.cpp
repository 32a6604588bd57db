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
    return n <= 0 || VLComposeRows().pixels.allOpaque(pixels, n);
}

void VLPixelRows::SumChannelPairs(const quint32* const* rows, int count, int n, quint32* low, quint32* high)
{
    if (n > 0 && count > 0)
        VLComposeRows().pixels.sumChannelPairs(rows, count, n, low, high);
}
