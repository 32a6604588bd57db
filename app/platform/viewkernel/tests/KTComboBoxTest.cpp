/*
 * Checks the combo box from its callers' side: which signals it sends, and in what order, as
 * entries are added, written, raised and removed, and how its popup, bars and delegate behave. The
 * signal tests attach a ComboRecorder and empty it with Take after a step, so an expected list
 * covers just the calls since the last Take. The delegate tests emit its click signal or hand it
 * made-up mouse events, so no pointer has to move.
 */
#include "KTComboBox.h"
#include "KTComboBoxItemDelegate.h"
#include "KTFooterBar.h"
#include "KTKernelTestHelpers.h"
#include "KTTitleBar.h"
#include "KTWidget.h"

#include <QGridLayout>
#include <QImage>
#include <QListView>
#include <QSignalSpy>

namespace {

using KTTest::KernelTest;

// Records every signal of the combo box as one line, in order.
struct ComboRecorder
{
    // The connections hold the address of this recorder, so it must stay where it is while the box
    // can still signal.
    explicit ComboRecorder(KTComboBox* box)
    {
        QObject::connect(box, &KTComboBox::ItemInserted, [this](int i) { log << QString("inserted %1").arg(i); });
        QObject::connect(box, &KTComboBox::ItemRemoved, [this](int i) { log << QString("removed %1").arg(i); });
        QObject::connect(box, &KTComboBox::ItemDataChanged,
                         [this](int a, int b) { log << QString("data %1-%2").arg(a).arg(b); });
        QObject::connect(box, &KTComboBox::CurrentIndexChanged,
                         [this](int i) { log << QString("current %1").arg(i); });
    }
    // Hands out the lines and clears them, so calling it twice in a row gives an empty list the
    // second time.
    QStringList Take()
    {
        QStringList l = log;
        log.clear();
        return l;
    }
    QStringList log;
};

// Each step works on the entries the one before left behind, so steps cannot be moved or dropped
// alone.
TEST_F(KernelTest, ComboBoxSignalsAfterInsertsWritesAndRemovals)
{
    KTComboBox box;
    ComboRecorder rec(&box);
    EXPECT_EQ(box.InsertItem(0), 0);
    EXPECT_EQ(rec.Take(), QStringList({"inserted 0"}));
    EXPECT_EQ(box.CurrentIndex(), -1); // inserting never selects

    box.SetItemData(0, "Untitled-1", Qt::DisplayRole);
    box.SetItemData(0, QImage(8, 8, QImage::Format_ARGB32), Qt::DecorationRole);
    box.SetItemData(0, 0, Qt::CheckStateRole);
    // Three writes to different roles of one entry give three signals; they are not merged.
    EXPECT_EQ(rec.Take(), QStringList({"data 0-0", "data 0-0", "data 0-0"}));
    EXPECT_EQ(box.GetItemData(0).toString(), "Untitled-1");
    // A role that was never written reads as an invalid variant.
    EXPECT_EQ(box.GetItemData(0, 257), QVariant());

    box.SetCurrentIndex(0);
    EXPECT_EQ(rec.Take(), QStringList({"current 0"}));

    box.InsertItem(0); // shifts the current entry
    EXPECT_EQ(rec.Take(), QStringList({"inserted 0", "current 1"}));
    // The text moved from 0 to 1 along with the current index, so the same entry is still the
    // current one.
    EXPECT_EQ(box.GetItemData(1).toString(), "Untitled-1");

    box.InsertItem(99); // out of range appends
    // The current entry at 1 stays where it is, so no current signal comes.
    EXPECT_EQ(rec.Take(), QStringList({"inserted 2"}));
    EXPECT_EQ(box.Count(), 3);

    box.RemoveItem(1); // the current entry: its successor takes over
    // The entry from 2 slides to 1. The index is still 1, but the signal is sent because it now
    // means another entry.
    EXPECT_EQ(rec.Take(), QStringList({"removed 1", "current 1"}));
    box.RemoveItem(0);
    // Here the current entry itself stays and only its index drops from 1 to 0.
    EXPECT_EQ(rec.Take(), QStringList({"removed 0", "current 0"}));
    box.RemoveItem(0);
    EXPECT_EQ(rec.Take(), QStringList({"removed 0", "current -1"}));
    box.RemoveItem(0); // nothing left: nothing happens
    EXPECT_TRUE(rec.Take().isEmpty());
}

// With doc1 current, raising index 2 turns doc0, doc1, doc2 into doc2, doc0, doc1. Listeners hear
// only the new current index, with no removal or insertion.
TEST_F(KernelTest, RaiseItemMovesTheEntryToTheTopAndMakesItCurrent)
{
    KTComboBox box;
    for (int i = 0; i < 3; ++i) {
        box.InsertItem(i);
        box.SetItemData(i, QString("doc%1").arg(i));
        box.SetItemData(i, quintptr(0x1000 + i), Qt::UserRole + 2);
    }
    box.SetCurrentIndex(1);
    ComboRecorder rec(&box);
    box.RaiseItem(2);
    EXPECT_EQ(rec.Take(), QStringList({"current 0"}));
    EXPECT_EQ(box.GetItemData(0).toString(), "doc2");
    EXPECT_EQ(box.GetItemData(1).toString(), "doc0");
    EXPECT_EQ(box.GetItemData(2).toString(), "doc1");
    // The value stored under a user role travels with its entry: 0x1002 was given to doc2.
    EXPECT_EQ(box.GetItemData(0, Qt::UserRole + 2).value<quintptr>(), quintptr(0x1002));
    box.RaiseItem(0); // already on top and current
    EXPECT_TRUE(rec.Take().isEmpty());
    // An index past the last entry, here 7 of three entries, is ignored.
    box.RaiseItem(7);
    EXPECT_TRUE(rec.Take().isEmpty());
}

TEST_F(KernelTest, ClickedEntryBecomesCurrentAndClosesThePopup)
{
    KTComboBox box;
    KTComboBoxItemDelegate delegate;
    box.SetItemDelegate(&delegate);
    EXPECT_EQ(box.ItemDelegate(), &delegate);
    box.InsertItem(0);
    box.InsertItem(1);
    box.resize(200, 30);
    box.show();
    box.ShowPopup();
    EXPECT_TRUE(box.IsPopupVisible());
    // The box listens to the delegate's signal, so emitting it takes the place of a mouse click on
    // the second entry.
    emit delegate.Clicked(box.Model()->index(1, 0));
    EXPECT_EQ(box.CurrentIndex(), 1);
    EXPECT_FALSE(box.IsPopupVisible());
}

TEST_F(KernelTest, DelegateReportsLeftClicksOnly)
{
    KTComboBox box;
    box.InsertItem(0);
    KTComboBoxItemDelegate delegate;
    QSignalSpy clicked(&delegate, &KTComboBoxItemDelegate::Clicked);
    QSignalSpy doubleClicked(&delegate, &KTComboBoxItemDelegate::DoubleClicked);
    QStyleOptionViewItem option;
    const QModelIndex index = box.Model()->index(0, 0);
    auto send = [&](QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent e(type, QPointF(2, 2), QPointF(2, 2), button, button, Qt::NoModifier);
        // editorEvent is public in QAbstractItemDelegate, so the call goes through a reference to
        // that base.
        QAbstractItemDelegate& base = delegate;
        return base.editorEvent(&e, box.Model(), option, index);
    };
    EXPECT_FALSE(send(QEvent::MouseButtonPress, Qt::LeftButton));
    EXPECT_FALSE(send(QEvent::MouseButtonPress, Qt::RightButton));
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, Qt::LeftButton));
    // The left press gave the one click; neither the right press nor the double-click added to it.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubleClicked.count(), 1);
}

TEST_F(KernelTest, PopupTitleFooterAndDelegateLifetime)
{
    KTComboBox box;
    box.SetPopupTitle("Documents");
    EXPECT_EQ(box.PopupTitle(), "Documents");
    EXPECT_EQ(box.Popup()->TitleBar()->Text(), "Documents");
    box.SetPopupTitleBarVisible(false);
    EXPECT_TRUE(box.Popup()->TitleBar()->isHidden());
    // Qt takes a new layout only for a widget that has none yet, so Content has to come without
    // one.
    auto* grid = new QGridLayout(box.FooterBar()->Content());
    grid->setContentsMargins(0, 0, 0, 0);
    EXPECT_EQ(box.FooterBar()->Content()->layout(), grid);
    box.SetFooterBarVisible(false);
    EXPECT_TRUE(box.FooterBar()->isHidden());
    {
        KTComboBoxItemDelegate temporary;
        box.SetItemDelegate(&temporary);
    }
    // The combo box does not own the delegate and survives its deletion.
    ASSERT_NE(box.ItemDelegate(), nullptr);
    box.InsertItem(0);
    box.resize(120, 28);
    // Painting the box with an entry in it would reach for the destroyed delegate if its address
    // were still held.
    box.grab();
}

} // namespace
