#pragma once

// One pixel of the program's images: a 32-bit word 0xAARRGGBB, alpha in the
// top 8 bits (0xFF000000 is opaque black), the same layout as QRgb and
// QImage::Format_ARGB32, so rows move to and from QImage without conversion.
// In memory (little-endian) the bytes are blue, green, red, alpha: byte 3 is
// alpha, bytes 0 to 2 are the colour.
//
// Alpha is STRAIGHT (not premultiplied) everywhere in the library: a pixel's
// colour is its colour whatever its alpha, so words such as 0x00FFFFFF
// ("transparent white", the blank content of a mask) are meaningful. The
// composition code premultiplies internally where a formula needs it.
//
// A mask or selection image is an ordinary image whose ALPHA carries the
// level: 255 lets everything through, 0 nothing; the colour of a mask pixel
// is never read.

#include <QtGlobal>

#include <cstdint>

struct KTRGBA32i
{
    quint32 value = 0;

    constexpr KTRGBA32i() = default;
    // Implicit on purpose: callers write pixel words directly (Fill(0xFF000000)).
    constexpr KTRGBA32i(quint32 word) : value(word) {}
    constexpr KTRGBA32i(int r, int g, int b, int a = 255)
        : value((quint32(a & 0xFF) << 24) | (quint32(r & 0xFF) << 16) | (quint32(g & 0xFF) << 8) | quint32(b & 0xFF))
    {
    }

    // Comparisons go through the word.
    constexpr operator quint32() const { return value; }

    constexpr int a() const { return int(value >> 24); }
    constexpr int r() const { return int((value >> 16) & 0xFF); }
    constexpr int g() const { return int((value >> 8) & 0xFF); }
    constexpr int b() const { return int(value & 0xFF); }

    void SetA(int a) { value = (value & 0x00FFFFFFu) | (quint32(a & 0xFF) << 24); }
    void SetR(int r) { value = (value & 0xFF00FFFFu) | (quint32(r & 0xFF) << 16); }
    void SetG(int g) { value = (value & 0xFFFF00FFu) | (quint32(g & 0xFF) << 8); }
    void SetB(int b) { value = (value & 0xFFFFFF00u) | quint32(b & 0xFF); }

    static constexpr KTRGBA32i FromARGB(int a, int r, int g, int b) { return KTRGBA32i(r, g, b, a); }
};

static_assert(sizeof(KTRGBA32i) == 4, "a pixel is one 32-bit word");
