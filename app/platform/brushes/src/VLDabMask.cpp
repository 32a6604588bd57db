/*
 * Holds a dab's coverage as one byte a pixel over a rectangle, and converts it to and from the
 * alpha of an image. Reset sets the rectangle and clears the levels, and has to come before rows
 * are written.
 */
#include "VLDabMask.h"

#include <algorithm>
#include <cstring>

void VLDabMask::Reset(const QRect& rect)
{
    m_rect = rect.isValid() ? rect : QRect();
    const std::size_t bytes = Bytes();
    // The buffer only grows, so it may be longer than the current mask: its extent is Bytes(), not
    // the vector's size.
    if (m_levels.size() < bytes)
        m_levels.resize(bytes);
    std::memset(m_levels.data(), 0, bytes);
}

int VLDabMask::LevelAt(int x, int y) const
{
    if (!m_rect.contains(x, y))
        return 0;
    return Row(y - m_rect.top())[x - m_rect.left()];
}

bool VLDabMask::IsBlank() const
{
    const quint8* p = m_levels.data();
    const std::size_t n = Bytes();
    return std::all_of(p, p + n, [](quint8 v) { return v == 0; });
}

QImage VLDabMask::ToImage(QRgb colour) const
{
    if (IsEmpty())
        return QImage();
    QImage image(Width(), Height(), QImage::Format_ARGB32);
    // The colour's alpha scales the levels, rounded to nearest: level 128 with alpha 128 gives
    // 16511 / 255 = 64.
    const quint32 rgb = colour & 0x00FFFFFFu;
    const quint32 alpha = qAlpha(colour);
    for (int y = 0; y < Height(); ++y) {
        const quint8* in = Row(y);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < Width(); ++x)
            out[x] = ((quint32(in[x]) * alpha + 127) / 255) << 24 | rgb;
    }
    return image;
}

void VLDabMask::FromImageAlpha(const QImage& imageIn, const QPoint& topLeft)
{
    const QImage image =
        imageIn.format() == QImage::Format_ARGB32 ? imageIn : imageIn.convertToFormat(QImage::Format_ARGB32);
    // Replaces the old rectangle and levels; a null image leaves the mask empty and the loop idle.
    Reset(QRect(topLeft, image.size()));
    for (int y = 0; y < Height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        quint8* out = Row(y);
        for (int x = 0; x < Width(); ++x)
            out[x] = quint8(qAlpha(in[x]));
    }
}
