#pragma once

// What the window does to the fonts between two steps of a test: it draws
// text (a layer's name in the Layers panel, a row of the history, the font
// list, the option bar) in the same font files, at fractions of a pixel.
// Qt draws such a glyph from a FreeType face that every engine of that font
// file shares on the thread, and the glyph drawn last leaves its fraction
// on the face.
//
// DrawTextElsewhere draws one glyph of the face of `font`, `fraction` of a
// pixel right of a whole pixel, at a size and of an index no call drew
// before, so the glyph is rasterised anew rather than taken from a glyph
// cache, and the fraction it leaves is the one given (Qt places glyphs in
// quarters of a pixel: 0.25, 0.5 and 0.75 leave three different ones).

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVector>

#include <algorithm>

namespace VLTest {

inline void DrawTextElsewhere(const QFont& font, double fraction)
{
    static int calls = 0;
    ++calls;
    QFont sized = font;
    // Whole pixel sizes small enough to be drawn from glyph pictures, not as
    // outlines, and a few hundred glyphs at each.
    sized.setPixelSize(8 + (calls / 256) % 40);
    const QRawFont face = QRawFont::fromFont(sized);
    QString letters;
    for (uint c = 0x21; c < 0x250; ++c)
        if (face.supportsCharacter(c))
            letters.append(QChar(c));
    const QVector<quint32> glyphs = face.glyphIndexesForString(letters);
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(QVector<quint32>{glyphs.at(calls % std::min(256, glyphs.size()))});
    run.setPositions(QVector<QPointF>{QPointF(8.0 + fraction, 40.0)});
    QImage picture(80, 64, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

} // namespace VLTest
