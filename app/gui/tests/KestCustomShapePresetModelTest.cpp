// The custom shape preset model: outlines in step with the rows whichever
// way rows come and go, diagnostics for rows outside the model.

#include "DocumentAreaTestSupport.h"
#include "KestCustomShapePresetModel.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Squares of unequal sides compare unequal, so a path equal to Square(2) shows which row's outline
// was stored there.
QPainterPath Square(int side)
{
    QPainterPath path;
    path.addRect(0, 0, side, side);
    return path;
}

QIcon Icon(Qt::GlobalColor colour)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

TEST(KestCustomShapePresetModelTest, PathsFollowTheRows)
{
    KestCustomShapePresetModel model;
    for (int i = 1; i <= 3; ++i)
        model.PushBackPath(Square(i), Icon(Qt::red), QStringLiteral("Shape %1").arg(i));
    // The insertion at 1 pushes "Shape 2" from row 1 to row 2, and its outline has to move with it
    // or names and paths would drift apart.
    model.InsertPath(1, Square(10), Icon(Qt::blue), QStringLiteral("Inserted"));
    ASSERT_EQ(model.rowCount(), 4);
    ASSERT_EQ(model.GetPathCount(), 4);
    EXPECT_EQ(model.GetName(1), QStringLiteral("Inserted"));
    EXPECT_EQ(model.GetPath(1), Square(10));
    EXPECT_EQ(model.GetName(2), QStringLiteral("Shape 2"));
    EXPECT_EQ(model.GetPath(2), Square(2));
    EXPECT_FALSE(model.GetIcon(1).isNull());

    model.RemovePath(1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.GetPathCount(), 3);
    EXPECT_EQ(model.GetPath(1), Square(2));
    // The rows are Shape 1, 2 and 3 again by now. Taking two from row 0 through Qt's own row call,
    // not RemovePath, must drop their outlines as well, which leaves Shape 3 with Square(3).
    model.removeRows(0, 2);
    EXPECT_EQ(model.GetPathCount(), 1);
    EXPECT_EQ(model.GetName(0), QStringLiteral("Shape 3"));
    EXPECT_EQ(model.GetPath(0), Square(3));
}

TEST(KestCustomShapePresetModelTest, RowsOutsideTheModelAreRefusedWithADiagnostic)
{
    KestCustomShapePresetModel model;
    {
        // The inner block ends this capture before the second one starts, so the three messages
        // here and the two below are counted apart.
        LogCapture log;
        EXPECT_TRUE(model.GetPath(-1).isEmpty());
        EXPECT_TRUE(model.GetName(0).isEmpty());
        EXPECT_TRUE(model.GetIcon(0).isNull());
        EXPECT_EQ(log.Matching(QStringLiteral("Wrong path index.")).size(), 3);
    }
    for (int i = 0; i < 3; ++i)
        model.PushBackPath(Square(i + 1), Icon(Qt::red), QString::number(i));
    LogCapture log;
    // With three rows, 7 lies past the end and -1 before the start. A refused insertion must add
    // neither a row nor an outline.
    model.InsertPath(7, Square(9), Icon(Qt::blue), QStringLiteral("Out"));
    model.InsertPath(-1, Square(9), Icon(Qt::blue), QStringLiteral("Out"));
    EXPECT_EQ(log.Matching(QStringLiteral("Wrong path index.")).size(), 2);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.GetPathCount(), 3);
    EXPECT_EQ(model.GetPath(2), Square(3));
}

} // namespace
