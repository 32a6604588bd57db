// The gradient preset list: rows of one height under folders that go with
// their last preset, the bar drawn from the preset's stops, selection.

#include "BrushGeneralPreviewList.h"
#include "VLGradient.h"
#include "VLGradientPreviewList.h"
#include "VLLogCapture.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The folder name decides which folder row the preset is listed under; the two colours sit at the
// ends of the bar, positions 0.0 and 1.0.
VLGradient Preset(const QString& folder, const QColor& from = Qt::red, const QColor& to = Qt::blue)
{
    VLGradient gradient = FromGradientStops({{0.0, from}, {1.0, to}});
    gradient.SetFolderName(folder);
    return gradient;
}

QList<int> Tops(const VLGradientPreviewList& list)
{
    // Rows() holds folder rows as well as presets. Hidden rows are left out, so the result is what
    // the user sees from top to bottom.
    QList<int> tops;
    for (QGraphicsItem* row : list.Rows())
        if (row->isVisible())
            tops << int(row->pos().y());
    return tops;
}

int SceneHeight(const VLGradientPreviewList& list)
{
    return int(list.scene()->sceneRect().height());
}

TEST(VLGradientPreviewListTest, FoldersLayOutTheRowsAndGoWithTheirLastPreset)
{
    // d1 and d2 are built alike, yet each gets its own row: presets are told apart by address, and
    // the list hands the same pointer back. They are declared before the list, so they outlive it.
    const VLGradient d1 = Preset("Default Gradients");
    const VLGradient d2 = Preset("Default Gradients");
    const VLGradient c1 = Preset("Custom Gradients");
    // QSignalSpy can record the pointer argument only when its type is registered with the
    // meta-object system.
    qRegisterMetaType<const VLGradient*>();
    VLGradientPreviewList list;
    list.resize(320, 300);
    list.show();
    for (const VLGradient* g : {&d1, &d2, &c1})
        EXPECT_TRUE(list.AppendGradient(g));
    list.SetItemSize(QSize(288, 30));
    // Two folder rows and three presets, each 30 high, stand at a pitch of 31: folder, d1, d2,
    // folder, c1. The scene is 5 * 31 + 1 = 156 high.
    EXPECT_EQ(Tops(list), (QList<int>{0, 31, 62, 93, 124}));
    EXPECT_EQ(SceneHeight(list), 156);

    // y = 10 falls in the first folder's row. Folding it hides d1 and d2, so the second folder and
    // c1 move up to 31 and 62, and the height drops to 3 * 31 + 1 = 94.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.mapFromScene(QPointF(100, 10)));
    EXPECT_EQ(Tops(list), (QList<int>{0, 31, 62}));
    EXPECT_EQ(SceneHeight(list), 94);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.mapFromScene(QPointF(100, 10)));
    EXPECT_EQ(SceneHeight(list), 156);

    QSignalSpy picked(&list, &VLGradientPreviewList::SelectGradient);
    // Unfolded again, c1 starts at 124; 15 more is the middle of its row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.mapFromScene(QPointF(100, 124 + 15)));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<const VLGradient*>(), &c1);
    EXPECT_EQ(list.GetCurrentGradient(), &c1);

    list.RemoveGradient(&c1);
    EXPECT_EQ(list.Folders(), (QList<QString>{"Default Gradients"})) << "the folder goes with its last preset";
    EXPECT_EQ(list.GetCurrentGradient(), nullptr);
    EXPECT_EQ(Tops(list), (QList<int>{0, 31, 62}));
    EXPECT_EQ(SceneHeight(list), 94);
    list.RemoveGradient(&c1); // no row: nothing
    EXPECT_EQ(list.Count(), 2);
}

TEST(VLGradientPreviewListTest, SizesSelectionAndTheBar)
{
    const VLGradient a = Preset("Default Gradients", Qt::red, Qt::blue);
    const VLGradient unknown = Preset("Default Gradients");
    VLGradient bare;
    bare.SetFolderName(QStringLiteral("Default Gradients"));
    qRegisterMetaType<const VLGradient*>();
    VLGradientPreviewList list;
    list.AppendGradient(&a);
    list.AppendGradient(&bare);
    QSignalSpy sizes(&list, &VLGradientPreviewList::SizeChanged);
    list.SetItemSize(QSize(288, 30));
    list.SetItemSize(QSize(288, 30));
    EXPECT_EQ(sizes.count(), 2) << "every call is announced";
    GradientPreviewItem* item = list.ItemOf(&a);
    EXPECT_EQ(item->boundingRect().size(), QSizeF(288, 30));
    auto* folder = dynamic_cast<FolderItem*>(list.Rows().first());
    ASSERT_NE(folder, nullptr);
    // A folder row has the height of a preset row but is 50 wider than the width set: 288 + 50 =
    // 338.
    EXPECT_EQ(folder->boundingRect().size(), QSizeF(338, 30));

    QSignalSpy picked(&list, &VLGradientPreviewList::SelectGradient);
    // This preset was never appended, so selecting it must not emit anything.
    list.SetSelectedGradient(&unknown);
    EXPECT_EQ(picked.count(), 0);
    list.SetSelectedGradient(&a);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_TRUE(item->isSelected());
    // Null clears the selection and, unlike an unknown preset, is announced, with a null pointer
    // as the argument.
    list.SetSelectedGradient(nullptr);
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(1).at(0).value<const VLGradient*>(), nullptr);
    EXPECT_FALSE(item->isSelected());

    // The bar: 10 in from each side, 5 from top and bottom, red to blue.
    QImage shot(288, 30, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. After this fill, alpha 0 means that the item painted
    // nothing there.
    shot.fill(Qt::transparent);
    {
        QPainter painter(&shot);
        QStyleOptionGraphicsItem option;
        item->paint(&painter, &option, nullptr);
    }
    // In a 288 by 30 item the bar covers x 10 to 277 and y 5 to 24. These four pixels lie just
    // outside its edges; the two after them are its opposite corners.
    EXPECT_EQ(qAlpha(shot.pixel(9, 15)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(278, 15)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(100, 4)), 0);
    EXPECT_EQ(qAlpha(shot.pixel(100, 25)), 0);
    EXPECT_GT(qRed(shot.pixel(10, 5)), 200);
    EXPECT_GT(qBlue(shot.pixel(277, 24)), 200);

    // A preset without stops: an empty bar, no warning.
    QImage empty(288, 30, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    QStringList warnings;
    {
        VLTest::LogCapture log;
        {
            QPainter painter(&empty);
            QStyleOptionGraphicsItem option;
            list.ItemOf(&bare)->paint(&painter, &option, nullptr);
        }
        warnings = log.Lines();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // This point would lie inside a drawn bar, so alpha 0 shows that nothing was filled.
    EXPECT_EQ(qAlpha(empty.pixel(100, 15)), 0);
}

} // namespace
