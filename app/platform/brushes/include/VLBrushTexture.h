#pragma once

// A brush texture ready to paint with: the pattern scaled (percent; 0 counts
// as 1), its brightness added and its contrast applied about 128, as one
// immutable Format_ARGB32 image shared by the brush and its copies. The
// texture is anchored to the canvas: canvas point (x, y) shows pattern pixel
// (x mod width, y mod height) in every dab.

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <memory>

class VLBrushTexture
{
public:
    // Null for a null pattern.
    static std::shared_ptr<const VLBrushTexture> Make(const QImage& pattern, int scalePercent, int brightness,
                                                      int contrast);
    // A pattern file of the folder the user fills: a null image, with a log
    // line, when the file does not decode or claims more than 8192 px a side.
    static QImage LoadPattern(const QString& path);

    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    const QImage& Image() const { return m_image; }
    // The pixel at a canvas point.
    const quint32& At(int x, int y) const
    {
        const int w = m_image.width(), h = m_image.height();
        int px = x % w, py = y % h;
        px += px < 0 ? w : 0;
        py += py < 0 ? h : 0;
        return reinterpret_cast<const quint32*>(m_image.constScanLine(py))[px];
    }

    // What the texture was made from (for the cache of a brush).
    qint64 PatternKey() const { return m_patternKey; }
    int Scale() const { return m_scale; }
    int Brightness() const { return m_brightness; }
    int Contrast() const { return m_contrast; }

private:
    QImage m_image;
    qint64 m_patternKey = 0;
    int m_scale = 100;
    int m_brightness = 0;
    int m_contrast = 0;
};
