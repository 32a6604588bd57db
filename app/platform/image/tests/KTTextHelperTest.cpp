#include "KTTextHelper.h"

#include <gtest/gtest.h>

namespace {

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
    for (const Case& c : {Case{1, 0.5, 0, 0, box.adjusted(0, -0.5 * h, 0, 0)},
                          Case{1, -0.5, 0, 0, box.adjusted(0, 0, 0, 0.5 * h)},
                          Case{2, 0.5, 0, 0, box.adjusted(0, -0.25 * h, 0, 0.25 * h)},
                          Case{3, 0.6, 0, 0, box.adjusted(0, -0.3 * h, 0, 0.3 * h)},
                          Case{0, 0, 0.5, 0, box.adjusted(-0.125 * box.width(), 0, 0.125 * box.width(), 0)},
                          Case{0, 0, 0, -0.5, box.adjusted(0, -0.125 * h, 0, 0.125 * h)}}) {
        const Outline warped = Deformed(c.style, c.bend, c.hd, c.vd);
        EXPECT_TRUE(c.limit.adjusted(-slack, -slack, slack, slack).contains(warped.bounds))
            << c.style << " " << c.bend;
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
    const QString wrapped = engine.MakeWrappedText(text);
    ASSERT_GE(engine.GetLinesCount(), 3);
    EXPECT_EQ(QString(wrapped).remove('\n'), QString(text).remove('\n'));
    EXPECT_EQ(wrapped.count('\n'), engine.GetLinesCount() - 1);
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
    const QPainterPath caret = engine.GetVerticalLine(QPoint(0, 0), 16, 1);
    EXPECT_NEAR(caret.boundingRect().left(), box.right(), 1.5);

    engine.horizontalStretch = 200;
    QPainterPath path;
    QRectF rect, second;
    QPointF offset;
    engine.CreatePathByTextWithDeformationWithRect(path, rect, second, offset);
    EXPECT_NEAR(rect.width(), 2 * box.width(), 0.01);
    EXPECT_NEAR(rect.height(), box.height(), 0.01);
}

} // namespace
