#pragma once

// The coverage of one dab: 8-bit levels (255 full) over a rectangle in canvas
// pixels, row after row. Its buffer is kept when the mask is reset, so a
// stroke renders its dabs without allocating once the buffer has grown.

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <vector>

class VLDabMask
{
public:
    // Empties the mask to rect, every level 0.
    void Reset(const QRect& rect);
    // Moves the mask without touching its levels.
    void MoveTo(const QPoint& topLeft) { m_rect.moveTopLeft(topLeft); }

    const QRect& Rect() const { return m_rect; }
    int Width() const { return m_rect.width(); }
    int Height() const { return m_rect.height(); }
    bool IsEmpty() const { return m_rect.isEmpty(); }
    // The levels of mask row y (0 = the rectangle's top).
    quint8* Row(int y) { return m_levels.data() + std::size_t(y) * std::size_t(m_rect.width()); }
    const quint8* Row(int y) const { return m_levels.data() + std::size_t(y) * std::size_t(m_rect.width()); }
    quint8* Data() { return m_levels.data(); }
    const quint8* Data() const { return m_levels.data(); }
    std::size_t Bytes() const { return std::size_t(qMax(0, m_rect.width())) * std::size_t(qMax(0, m_rect.height())); }
    // The level at a canvas point; 0 outside.
    int LevelAt(int x, int y) const;
    // Whether every level is 0.
    bool IsBlank() const;
    // The mask as a Format_ARGB32 image in colour (alpha = level x colour's
    // alpha), the rectangle's top-left at (0, 0).
    QImage ToImage(QRgb colour = 0xFF000000u) const;
    // Levels from an image's alpha, placed at topLeft.
    void FromImageAlpha(const QImage& image, const QPoint& topLeft);

private:
    QRect m_rect;
    std::vector<quint8> m_levels;
};
