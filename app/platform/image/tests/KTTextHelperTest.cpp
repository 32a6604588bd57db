/*
 * Drives one text engine from string to pixels: settings go in, an outline comes out with the box
 * it was shaped in, and that outline is then turned into an image. The early tests look at
 * geometry alone, that is warp limits, wrapping, caret position and stretch, so they hold for
 * whatever font is found. The later ones compare pixels, either with a plain QPainter fill of the
 * same path or with an earlier drawing of the same text. An engine keeps its settings and the
 * result of its last wrapping, so the pixel tests and the warp helper build a fresh one for each
 * drawing.
 */
#include "KTTextHelper.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "VLTextDrawnElsewhere.h"

#include <gtest/gtest.h>

namespace {

// A size in pixels, unlike one in points, does not depend on the screen's resolution, so the box
// and area numbers used below mean the same on any machine.
QFont PixelFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// The outline after stretch and warp, and the box it is warped in.
struct Outline
{
    QRectF box;
    QRectF bounds;
};

// Builds a new engine for each call, so no style or distortion carries over to the next case. On
// the way it checks that the second rectangle is the path's own bounding box and that the offset
// is its top left corner.
Outline Deformed(int style, double bend, double h = 0, double v = 0)
{
    KTTextHelper engine;
    engine.SetText(QStringLiteral("Warped words"));
    engine.SetFont(PixelFont(30));
    engine.SetStyle(style);
    engine.SetBend(bend);
    engine.SetHDistortion(h);
    engine.SetVDistortion(v);
    QPainterPath path;
    QRectF rect, second;
    QPointF offset;
    engine.CreatePathByTextWithDeformationWithRect(path, rect, second, offset);
    EXPECT_EQ(second, path.boundingRect());
    EXPECT_EQ(offset, second.topLeft());
    return {rect, second};
}

TEST(KTTextHelperTest, DeformedTextStaysInsideTheBoundsOfItsWarp)
{
    // Style 0 without distortion serves as the unwarped reference. The limits of all the cases are
    // measured from its box, so they follow the font instead of relying on fixed numbers.
    const Outline plain = Deformed(0, 0.8);
    const QRectF box = plain.box;
    ASSERT_FALSE(box.isEmpty());
    const double h = box.height();
    struct Case
    {
        int style;
        double bend, hd, vd;
        QRectF limit;
    };
    const double slack = 1.0;
    // Each limit is the plain box widened by the share the warp may use. With a box 40 high, style
    // 1 at bend 0.5 may rise 20 above the top but not sink below the bottom, while style 2 may go
    // 10 beyond both.
    for (const Case& c : {Case{1, 0.5, 0, 0, box.adjusted(0, -0.5 * h, 0, 0)},
                          Case{1, -0.5, 0, 0, box.adjusted(0, 0, 0, 0.5 * h)},
                          Case{2, 0.5, 0, 0, box.adjusted(0, -0.25 * h, 0, 0.25 * h)},
                          Case{3, 0.6, 0, 0, box.adjusted(0, -0.3 * h, 0, 0.3 * h)},
                          Case{0, 0, 0.5, 0, box.adjusted(-0.125 * box.width(), 0, 0.125 * box.width(), 0)},
                          Case{0, 0, 0, -0.5, box.adjusted(0, -0.125 * h, 0, 0.125 * h)}}) {
        const Outline warped = Deformed(c.style, c.bend, c.hd, c.vd);
        EXPECT_TRUE(c.limit.adjusted(-slack, -slack, slack, slack).contains(warped.bounds))
            << c.style << " " << c.bend;
        // Lying inside the limit is not enough: a warp that did nothing would pass that check too,
        // so the outline also has to differ from the plain one.
        EXPECT_NE(warped.bounds, plain.bounds) << c.style;
    }
    // An arc lifts the middle of the text: the outline reaches higher.
    EXPECT_LT(Deformed(1, 0.5).bounds.top(), plain.bounds.top() - 0.3 * h);
}

TEST(KTTextHelperTest, AreasWrapLinesAndPositionsMapBothWays)
{
    KTTextHelper engine;
    engine.SetFont(PixelFont(20));
    engine.SetTextArea(QRect(0, 0, 90, 400));
    const QString text = QStringLiteral("alpha beta gamma\ndelta");
    // Wrapping comes first because the line count and the position mapping below are read from the
    // engine after it. The text holds one line break of its own, so three lines or more show that
    // the width of 90 broke it at least once.
    const QString wrapped = engine.MakeWrappedText(text);
    ASSERT_GE(engine.GetLinesCount(), 3);
    EXPECT_EQ(QString(wrapped).remove('\n'), QString(text).remove('\n'));
    EXPECT_EQ(wrapped.count('\n'), engine.GetLinesCount() - 1);
    // Runs to text.size() inclusive, since a caret can stand behind the last character. The
    // character comparison skips that end, where there is nothing to read, and the text's own line
    // break.
    for (int position = 0; position <= text.size(); ++position) {
        const int there = engine.GetPositionWithWrap(position);
        EXPECT_EQ(engine.GetPositionWithoutWrap(there, wrapped), position);
        if (position < text.size() && text[position] != '\n') {
            EXPECT_EQ(wrapped[there], text[position]) << position;
        }
    }
    EXPECT_EQ(engine.GetLineByPosition(0, false), 0);
    EXPECT_EQ(engine.GetLineByPosition(text.size(), false), engine.GetLinesCount() - 1);
    EXPECT_FALSE(engine.textOutsideArea);
    // At a font size of 20 pixels an area 20 high cannot hold three lines. The text is wrapped
    // again before the flag is read, as the new area alone is not expected to update it.
    engine.SetTextArea(QRect(0, 0, 90, 20));
    engine.MakeWrappedText(text);
    EXPECT_TRUE(engine.textOutsideArea);

    engine.selectionStart = 0;
    engine.selectionEnd = 2;
    EXPECT_EQ(engine.GetSelectedLines(), QSet<int>({0}));
}

TEST(KTTextHelperTest, AlignmentAndStretchPlaceTheLines)
{
    KTTextHelper engine;
    engine.SetFont(PixelFont(20));
    engine.SetText(QStringLiteral("wide line here\nx"));
    KTTextHelper::Paragraph right;
    right.alignment = 3;
    engine.SetParagraphParameters({KTTextHelper::Paragraph(), right});
    const QRectF box = engine.GetTextRect();
    // The first line has 14 characters and its break is number 14, so x is number 15 and position
    // 16 lies behind it. In the right-aligned paragraph that caret must stand at the right edge of
    // the box.
    const QPainterPath caret = engine.GetVerticalLine(QPoint(0, 0), 16, 1);
    EXPECT_NEAR(caret.boundingRect().left(), box.right(), 1.5);

    // The stretch is a percentage: 200 doubles the width and must leave the height alone.
    engine.horizontalStretch = 200;
    QPainterPath path;
    QRectF rect, second;
    QPointF offset;
    engine.CreatePathByTextWithDeformationWithRect(path, rect, second, offset);
    EXPECT_NEAR(rect.width(), 2 * box.width(), 0.01);
    EXPECT_NEAR(rect.height(), box.height(), 0.01);
}

} // namespace

namespace {

// The text filled once over the whole picture, as a reference.
QImage WholeFill(const QPainterPath& path, const QColor& color, bool antialias)
{
    // Takes the smallest rectangle of whole pixels around the path: edges at 1.3 and 4.2 give a
    // corner of 1 and a width of 5 - 1 = 4. The minimum of 1 keeps an empty path from asking for a
    // null image.
    const QRectF bounds = path.boundingRect();
    const QPoint corner(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize size(std::max(1, int(std::ceil(bounds.right())) - corner.x()),
                     std::max(1, int(std::ceil(bounds.bottom())) - corner.y()));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.translate(-corner);
    painter.fillPath(path, color);
    painter.end();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// A text many bands of rows tall (filled band by band) has the pixels of
// one fill over the whole picture, with and without antialiasing.
TEST(KTTextHelperTest, ALongTextIsFilledAsOneFillWouldFillIt)
{
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        KTTextHelper engine;
        // Mode 3: antialiased and placed by a translation, as a new layer is.
        QMatrix4x4 placed;
        if (mode == 3)
            placed.translate(120, 100);
        engine.SetTransform(placed);
        QString text;
        // The phrase has 29 characters, so the loop stops after 52 rounds at 1508. Wrapped at a
        // width of 333 this has to exceed 384 rows, which is asserted below.
        while (text.size() < 1500)
            text += QStringLiteral("quiet boats under a grey sky ");
        engine.SetText(text);
        engine.SetFont(PixelFont(23));
        engine.SetColor(QColor(30, 120, 200));
        engine.SetTextArea(QRect(0, 0, 333, 5000));
        engine.SetRenderMode(mode == 1 ? 1 : 2);
        QPainterPath path;
        QRectF rect, second;
        QPointF offset;
        engine.CreatePathByTextWithDeformationWithRect(path, rect, second, offset);
        QPointF origin;
        const VLImage<KTRGBA32i, 128, 128> image = engine.TransformAndCreateImage(path, rect, origin);
        // The engine gets the unplaced path and applies its transform itself, so the reference has
        // to map the path first.
        const QImage reference = WholeFill(placed.toTransform().map(path), QColor(30, 120, 200), mode != 1);
        ASSERT_GT(reference.height(), 3 * 128);
        ASSERT_EQ(image.Width(), reference.width());
        ASSERT_EQ(image.Height(), reference.height());
        int differ = 0, firstRow = -1;
        for (int y = 0; y < reference.height(); ++y) {
            const auto* row = reinterpret_cast<const quint32*>(reference.constScanLine(y));
            for (int x = 0; x < reference.width(); ++x) {
                if (image.GetPixel(x, y).value != row[x]) {
                    ++differ;
                    firstRow = firstRow < 0 ? y : firstRow;
                }
            }
        }
        EXPECT_EQ(differ, 0) << "first differing row " << firstRow << " of " << reference.height();
    }
}

// Text drawn in the same font file between two drawings of one text (the
// window's panels, the font list) leaves its fraction of a pixel on the
// face Qt takes glyph outlines from; taken after it, the outlines came out
// a fraction of a font unit off, rounded otherwise, and the same text drew
// other edges (hundreds of pixels of two lines, up to 4 levels apart).
TEST(KTTextHelperTest, ATextDrawsTheSamePixelsWhateverWasDrawnBeforeInItsFont)
{
    struct Case
    {
        const char* family;
        int points;
        bool bold;
    };
    for (const Case& c : {Case{"DejaVu Sans", 12, false}, Case{"DejaVu Sans", 24, true},
                          Case{"Liberation Serif", 12, false}, Case{"Liberation Serif", 24, false},
                          Case{"Liberation Mono", 18, false}}) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.points));
        QFont font(QString::fromLatin1(c.family), c.points, c.bold ? QFont::Bold : QFont::Normal);
        // Qt replaces a missing font without an error. Stopping here keeps the test from passing
        // on some other face.
        ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.family)) << "the font is installed";
        // A new engine for each drawing leaves the font as the one thing the drawings share.
        const auto draw = [&font] {
            KTTextHelper engine;
            engine.SetText(QStringLiteral("Hello quick brown fox\njumps over"));
            engine.SetFont(font);
            engine.SetRenderMode(2);
            QPainterPath path;
            QRectF rect, second;
            QPointF offset, origin;
            engine.CreatePathByTextWithDeformationWithRect(path, rect, second, offset);
            const VLImage<KTRGBA32i, 128, 128> image = engine.TransformAndCreateImage(path, rect, origin);
            return std::make_pair(path, image);
        };
        // The first drawing also follows a drawing elsewhere, at fraction 0, so the comparison
        // starts from a set state and not from whatever an earlier test left.
        VLTest::DrawTextElsewhere(font, 0.0);
        const auto first = draw();
        for (double fraction : {0.25, 0.5, 0.75}) {
            VLTest::DrawTextElsewhere(font, fraction);
            const auto again = draw();
            // Outline and pixels are compared separately, so a failure shows whether the path or
            // the fill moved.
            EXPECT_TRUE(again.first == first.first) << "the outline after a glyph drawn at " << fraction;
            ASSERT_EQ(again.second.Size(), first.second.Size());
            int differ = 0;
            for (int y = 0; y < first.second.Height(); ++y)
                for (int x = 0; x < first.second.Width(); ++x)
                    differ += again.second.GetPixel(x, y).value != first.second.GetPixel(x, y).value;
            EXPECT_EQ(differ, 0) << "pixels after a glyph drawn at " << fraction;
        }
    }
}
