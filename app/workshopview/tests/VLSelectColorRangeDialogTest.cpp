/*
 * Drives the colour range dialog through its child widgets and public calls, and checks the pair
 * list, the current index and the signals against each other. AddColor takes a shown colour and a
 * source colour. The first feeds the red, green and blue read-outs, the second comes back from
 * GetSourceColors. A new pair becomes current, and clicks on cells or the remove buttons then move
 * or clear that choice. Signal spies confirm that calls which change nothing stay silent.
 */
#include "VLSelectColorRangeDialog.h"

#include <VLSlider.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Finds the dialog's child widgets by object name, so renaming one in the form leaves a null
// pointer here. The dialog owns the widgets, and the form must not be used after it is gone.
struct RangeForm
{
    explicit RangeForm(VLSelectColorRangeDialog& dialog)
        : red(dialog.findChild<QLabel*>("m_pRed")), green(dialog.findChild<QLabel*>("m_pGreen")),
          blue(dialog.findChild<QLabel*>("m_pBlue")), remove(dialog.findChild<QPushButton*>("m_pRemove")),
          removeAll(dialog.findChild<QPushButton*>("m_pRemoveAll")),
          area(dialog.findChild<QScrollArea*>("m_pColorArea"))
    {
    }
    // Searches the strip afresh on each call because cells come and go with the pairs. Limiting
    // the search to direct children keeps labels nested deeper out of the index.
    QList<QLabel*> Cells() const
    {
        QList<QLabel*> cells = area->widget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        return cells;
    }
    QLabel* red;
    QLabel* green;
    QLabel* blue;
    QPushButton* remove;
    QPushButton* removeAll;
    QScrollArea* area;
};

// Delivers the press synchronously, so the dialog has reacted by the time this returns and the
// event can live on the stack.
void Press(QLabel* cell, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(cell, &press);
}

TEST(SelectColorRangeDialogTest, PairsAreKeptOnceUpTo256)
{
    VLSelectColorRangeDialog dialog;
    dialog.Show();
    RangeForm form(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Select color range");
    EXPECT_EQ(form.red->text(), "255");
    EXPECT_EQ(dialog.GetCurrentIndex(), -1);
    EXPECT_TRUE(dialog.GetSoftEdges());
    EXPECT_EQ(dialog.GetMode(), 0);
    QSignalSpy changed(&dialog, &VLSelectColorRangeDialog::ColorListChanged);
    dialog.AddColor(QColor(10, 20, 30), QColor(1, 2, 3));
    dialog.AddColor(QColor(10, 20, 30), QColor(1, 2, 3));
    // Shares its first colour with the pair already held but differs in the second, so it counts
    // as new. Only an exact repeat of both is dropped, which leaves two changes for three calls.
    dialog.AddColor(QColor(10, 20, 30), QColor(4, 5, 6));
    EXPECT_EQ(dialog.GetSourceColors(), (QList<QColor>{QColor(1, 2, 3), QColor(4, 5, 6)}));
    EXPECT_EQ(changed.count(), 2);
    dialog.AddColor(QColor(200, 0, 0, 0), QColor(7, 7, 7));
    // With alpha 0 the cell shows white, while the read-out below still gives the red of 200.
    EXPECT_EQ(form.Cells().last()->pixmap(Qt::ReturnByValue).toImage().pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(form.red->text(), "200") << "the read-out shows the colour as given";
    for (int i = dialog.GetSourceColors().size(); i < 256; ++i)
        dialog.AddColor(QColor(i, 0, 0), QColor(0, i, 0));
    // The loop starts at 3 and adds 253 distinct pairs. Without a full list the refusal tested
    // next would prove nothing.
    ASSERT_EQ(dialog.GetSourceColors().size(), 256);
    changed.clear();
    QSignalSpy selected(&dialog, &VLSelectColorRangeDialog::ColorSelected);
    dialog.AddColor(QColor(1, 1, 1), QColor(250, 250, 250));
    EXPECT_EQ(dialog.GetSourceColors().size(), 256);
    EXPECT_EQ(changed.count() + selected.count(), 0);
    EXPECT_EQ(dialog.GetCurrentIndex(), 255);
    QScrollBar* bar = form.area->horizontalScrollBar();
    EXPECT_GT(bar->value(), 0) << "the strip scrolled to the new cell";
    // The part of the strip now in view, in the strip's own coordinates, so that it can be
    // compared with a cell's geometry.
    const QRect shown(QPoint(bar->value(), 0), form.area->viewport()->size());
    EXPECT_TRUE(shown.contains(form.Cells().last()->geometry().center()));
}

TEST(SelectColorRangeDialogTest, RemovingMovesTheSelectionAndClicksSelect)
{
    VLSelectColorRangeDialog dialog;
    RangeForm form(dialog);
    for (int i = 1; i <= 3; ++i)
        dialog.AddColor(QColor(i * 10, i * 20, i * 30), QColor(i, i, i));
    EXPECT_EQ(dialog.GetCurrentIndex(), 2);
    // The third pair was added with (30, 60, 90), and being the newest it is the one read out.
    EXPECT_EQ(form.blue->text(), "90");
    EXPECT_EQ(form.Cells().at(2)->frameStyle(), int(QFrame::Box));

    QSignalSpy selected(&dialog, &VLSelectColorRangeDialog::ColorSelected);
    Press(form.Cells().at(1), Qt::RightButton);
    EXPECT_EQ(selected.count(), 0);
    Press(form.Cells().at(1), Qt::LeftButton);
    EXPECT_EQ(dialog.GetCurrentIndex(), 1);
    EXPECT_EQ(form.Cells().at(2)->frameStyle(), int(QFrame::NoFrame));
    Press(form.Cells().at(1), Qt::LeftButton);
    EXPECT_EQ(selected.count(), 1) << "the selected cell again emits nothing";

    // Removing index 1 of three keeps the index, so the former third pair moves under it. Removing
    // index 1 of two has to step back to 0.
    form.remove->click();
    EXPECT_EQ(dialog.GetSourceColors(), (QList<QColor>{QColor(1, 1, 1), QColor(3, 3, 3)}));
    EXPECT_EQ(dialog.GetCurrentIndex(), 1) << "the former third";
    EXPECT_EQ(form.red->text(), "30");
    form.remove->click();
    EXPECT_EQ(dialog.GetCurrentIndex(), 0) << "the new last";
    selected.clear();
    form.remove->click();
    EXPECT_EQ(dialog.GetCurrentIndex(), -1);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(form.red->text().isEmpty());
    EXPECT_FALSE(form.remove->isEnabled());
    EXPECT_FALSE(form.removeAll->isEnabled());

    dialog.AddColor(Qt::red, Qt::red);
    dialog.AddColor(Qt::blue, Qt::blue);
    form.removeAll->click();
    EXPECT_TRUE(dialog.GetSourceColors().isEmpty());
    EXPECT_FALSE(form.remove->isEnabled());
}

TEST(SelectColorRangeDialogTest, SliderAndSpinBoxFollowEachOther)
{
    VLSelectColorRangeDialog dialog;
    QSignalSpy tolerance(&dialog, &VLSelectColorRangeDialog::ToleranceChanged);
    dialog.findChild<VLSlider*>("m_pToleranceSlider")->setValue(40);
    EXPECT_EQ(dialog.GetTolerance(), 40);
    // One move gives one signal, so the two controls do not echo each other's change. The
    // assertion also guards the read of the first entry.
    ASSERT_EQ(tolerance.count(), 1);
    EXPECT_EQ(tolerance.at(0).at(0).toInt(), 40);
    dialog.SetTolerance(300);
    EXPECT_EQ(dialog.GetTolerance(), 255);
    EXPECT_EQ(dialog.findChild<VLSlider*>("m_pToleranceSlider")->value(), 255);
}

} // namespace
