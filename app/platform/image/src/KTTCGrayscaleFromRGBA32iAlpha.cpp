/*
 * Turns alpha into opaque grey, in place: 0x80FF0000 becomes 0xFF808080.
 */
#include "KTTCGrayscaleFromRGBA32iAlpha.h"

void KTTCGrayscaleFromRGBA32iAlpha::Process(quint32* pixels, int count) const
{
    for (int i = 0; i < count; ++i) {
        const quint32 a = pixels[i] >> 24;
        pixels[i] = 0xFF000000u | (a << 16) | (a << 8) | a;
    }
}
