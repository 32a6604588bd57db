/*
 * Checks how a delegate lays out, hit-tests, sizes and paints a row built from separate elements.
 * The fixture builds a one-row model and a four-element delegate afresh for each test. A test
 * picks a thumbnail type, asks for a row option whose height comes from the delegate's size hint,
 * then compares element rectangles or hit results against that same option. The type has to be set
 * before the option is made, because the row height depends on it.
 */
#include "KTItemViewCheckBoxElement.h"
#include "KTItemViewDelegate.h"
#include "KTItemViewPictureElement.h"
#include "KTItemViewTextElement.h"
#include "KTKernelTestHelpers.h"

#include <QImage>
#include <QListView>
#include <QStandardItemModel>

#include <limits>

namespace {

using KTTest::KernelTest;

constexpr int kShortcutRole = Qt::UserRole + 1;

// A row painter like the channels list: check box, thumbnail, name and a
// shortcut text that only takes the room it needs.
class ChannelLikeDelegate : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        model.appendRow(new QStandardItem("Red"));
        QStandardItem* item = model.item(0);
        item->setData(Qt::Checked, Qt::CheckStateRole);
        // The image only supplies the decoration data. The box's shape follows SetRatio: with this
        // same 40 by 20 image, a ratio of 1 gives a box 24 wide at type 1.
        item->setData(QImage(40, 20, QImage::Format_ARGB32), Qt::DecorationRole);
        item->setData("Ctrl + 3", kShortcutRole);
        picture = new KTItemViewPictureElement;
        picture->SetDataRole(Qt::DecorationRole);
        picture->SetRatio(2.0);
        auto* shortcut = new KTItemViewTextElement;
        shortcut->SetDataRole(kShortcutRole);
        shortcut->SetSizePolicy(0);
        // The order of these calls fixes both the place in the row and the index the tests use: 0
        // check box, 1 picture, 2 name, 3 shortcut.
        delegate.AddElement(new KTItemViewCheckBoxElement);
        delegate.AddElement(picture);
        delegate.AddElement(new KTItemViewTextElement);
        delegate.AddElement(shortcut);
        // The height stays 0 here, since it is known only once a type is set; RowOption fills it
        // in on a copy.
        option.rect = QRect(0, 0, 300, 0);
        option.fontMetrics = QFontMetrics(option.font);
    }

    QStyleOptionViewItem RowOption()
    {
        QStyleOptionViewItem o(option);
        o.rect.setHeight(delegate.sizeHint(option, index()).height());
        return o;
    }

    QModelIndex index() const { return model.index(0, 0); }

    QStandardItemModel model;
    KTItemViewDelegate delegate;
    // Kept so that a test can change the ratio after the element has joined the delegate.
    KTItemViewPictureElement* picture = nullptr;
    QStyleOptionViewItem option;
};

TEST_F(ChannelLikeDelegate, ElementsStandLeftToRightAndFillTheRow)
{
    delegate.SetType(1);
    const QStyleOptionViewItem row = RowOption();
    EXPECT_GE(row.rect.height(), KTItemViewDelegate::ThumbnailSize(1) + 2 * KTItemViewDelegate::Margin);
    QRect r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = delegate.GetElementGeometry(i, row, index());
    EXPECT_EQ(r[0].left(), KTItemViewDelegate::Margin);
    for (const QRect& e : r) // every element lies inside the row's margins
        EXPECT_TRUE(row.rect.adjusted(3, 3, -3, -3).contains(e)) << e.x() << "," << e.y();
    // QRect::right() is left + width - 1, so the 1 added here steps to the first pixel past the
    // box before the spacing is counted.
    EXPECT_EQ(r[1].left(), r[0].right() + 1 + KTItemViewDelegate::Spacing);
    EXPECT_EQ(r[1].size(), QSize(48, 24)); // ratio 2 of the small thumbnail
    EXPECT_EQ(r[2].left(), r[1].right() + 1 + KTItemViewDelegate::Spacing);
    EXPECT_EQ(r[3].left(), r[2].right() + 1 + KTItemViewDelegate::Spacing);
    EXPECT_EQ(r[3].right(), 300 - 1 - KTItemViewDelegate::Margin); // the name takes what is left
    EXPECT_EQ(r[3].width(), row.fontMetrics.horizontalAdvance("Ctrl + 3") + 4);
    // Four elements make 3 the last valid index; one past it and a negative one both give a null
    // rectangle.
    EXPECT_EQ(delegate.GetElementGeometry(4, row, index()), QRect());
    EXPECT_EQ(delegate.GetElementGeometry(-1, row, index()), QRect());
}

TEST_F(ChannelLikeDelegate, HitTestFindsEachElement)
{
    delegate.SetType(2);
    const QStyleOptionViewItem row = RowOption();
    for (int i = 0; i < 4; ++i) {
        const QRect r = delegate.GetElementGeometry(i, row, index());
        EXPECT_EQ(delegate.HitTest(r.center(), row, index()), i);
        EXPECT_EQ(delegate.HitTest(r.topLeft(), row, index()), i);
    }
    EXPECT_EQ(delegate.HitTest(QPoint(1, 1), row, index()), -1); // the margin
    const QRect gap = delegate.GetElementGeometry(0, row, index());
    // The first pixel past the box is right() + 1, so this point is the second pixel of the gap.
    EXPECT_EQ(delegate.HitTest(QPoint(gap.right() + 2, gap.center().y()), row, index()), -1); // the spacing
    EXPECT_EQ(delegate.HitTest(QPoint(500, 5), row, index()), -1);
}

TEST_F(ChannelLikeDelegate, TypesChangeTheThumbnailAndTheRow)
{
    int lastHeight = 0;
    for (int type = 1; type <= 3; ++type) {
        delegate.SetType(type);
        EXPECT_EQ(delegate.GetType(), type);
        const QStyleOptionViewItem row = RowOption();
        EXPECT_GT(row.rect.height(), lastHeight);
        lastHeight = row.rect.height();
        EXPECT_EQ(delegate.GetElementGeometry(1, row, index()).height(), KTItemViewDelegate::ThumbnailSize(type));
    }
    // Without thumbnails the picture takes no room and is never hit; the
    // name moves up to the check box.
    delegate.SetType(0);
    const QStyleOptionViewItem row = RowOption();
    EXPECT_TRUE(delegate.GetElementGeometry(1, row, index()).isEmpty());
    const QRect check = delegate.GetElementGeometry(0, row, index());
    // Only one spacing lies between check box and name, so the empty picture adds no gap of its
    // own.
    EXPECT_EQ(delegate.GetElementGeometry(2, row, index()).left(), check.right() + 1 + KTItemViewDelegate::Spacing);
    // A type above the range is clamped to the largest one, 3.
    delegate.SetType(9);
    EXPECT_EQ(delegate.GetType(), 3);
}

TEST_F(ChannelLikeDelegate, BrokenRatiosFallBackToSquare)
{
    delegate.SetType(1);
    for (double ratio : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        picture->SetRatio(ratio);
        EXPECT_EQ(picture->GetRatio(), 1.0);
        // A fresh option is made for each ratio, so the geometry is asked for with the size hint
        // of that moment.
        EXPECT_EQ(delegate.GetElementGeometry(1, RowOption(), index()).width(), 24);
    }
    picture->SetRatio(1000.0); // a sliver of a canvas keeps a sensible box
    // The width stops at four times the 24 pixel height instead of reaching 24000.
    EXPECT_EQ(delegate.GetElementGeometry(1, RowOption(), index()).width(), 96);
}

TEST_F(ChannelLikeDelegate, PaintsInAView)
{
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(300, 80);
    delegate.SetType(3);
    // grab() renders the view without showing it, which sends the row through the delegate's
    // painting.
    const QImage shot = view.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
