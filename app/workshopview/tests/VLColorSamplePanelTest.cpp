/*
 * Drives a shown colour sample panel over a real document's sample model. The fixture fills the
 * model with twelve points before each test and hands it to the panel; the tests then resize,
 * click, select and scroll, and read the results back from the inner list view, its delegate and
 * two signal spies. Layout and painting are read only after pending events have settled.
 */
#include "VLColorSamplePanel.h"
#include "WorkshopTestSupport.h"

#include <KTColorSampleDelegate.h>
#include <KTColorSampleModel.h>

#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace VLWorkshopTest;

namespace {

class ColorSamplePanelTest : public DocumentFixture
{
public:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        document = NewDocument(QSize(40, 30));
        model = document->GetColorSamples();
        // Row n holds the point (n, 2n), so the last one, (11, 22), still lies inside the 40 by 30
        // document. The colours passed are invalid QColor values.
        for (int row = 0; row < 12; ++row)
            model->InsertPoint(row, QPoint(row, row * 2), QColor());
        panel = std::make_unique<VLColorSamplePanel>();
        panel->resize(300, 200);
        panel->SetModel(model);
        panel->show();
        SettleEvents();
    }
    void TearDown() override
    {
        // The panel goes first because it was given a raw pointer to the document's model, and the
        // base fixture's teardown follows.
        panel.reset();
        DocumentFixture::TearDown();
    }
    KTDocumentInterface* document = nullptr;
    KTColorSampleModel* model = nullptr;
    std::unique_ptr<VLColorSamplePanel> panel;
};

// The row widget follows the list's width less three pixels.
TEST_F(ColorSamplePanelTest, RowsFollowTheViewportWidth)
{
    auto* delegate = qobject_cast<KTColorSampleDelegate*>(panel->List()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // 300 repeats the fixture's width; 420 then grows the panel and 220 shrinks it, so both
    // directions are covered.
    for (int width : {300, 420, 220}) {
        panel->resize(width, 200);
        SettleEvents();
        const int viewport = panel->List()->viewport()->width();
        EXPECT_EQ(delegate->RowWidget()->width(), viewport - 3) << width;
    }
}

// Rows found under a global point, selected and scrolled to; presses and
// releases on the list reach the tool with their global point and button.
TEST_F(ColorSamplePanelTest, RowsUnderClicksSelectionAndScrolling)
{
    QListView* list = panel->List();
    const QRect second = list->visualRect(model->index(1, 0));
    const QPoint global = list->viewport()->mapToGlobal(second.center());
    EXPECT_EQ(panel->GetItemAt(global), 1);
    // The point is 40 pixels above the viewport's top edge, where no row lies, so the lookup
    // answers -1.
    EXPECT_EQ(panel->GetItemAt(list->viewport()->mapToGlobal(QPoint(5, -40))), -1);

    QSignalSpy presses(panel.get(), &VLColorSamplePanel::MousePressed);
    QSignalSpy releases(panel.get(), &VLColorSamplePanel::MouseReleased);
    QTest::mousePress(list->viewport(), Qt::RightButton, Qt::NoModifier, second.center());
    QTest::mouseRelease(list->viewport(), Qt::RightButton, Qt::NoModifier, second.center());
    ASSERT_EQ(presses.count(), 1);
    ASSERT_EQ(releases.count(), 1);
    EXPECT_EQ(presses.at(0).at(0).toPoint(), global);
    EXPECT_EQ(presses.at(0).at(1).toInt(), int(Qt::RightButton));

    panel->SelectRow(1);
    SettleEvents();
    const QImage shown = list->viewport()->grab().toImage();
    // One pixel inside the row's corner shows the selection colour; two pixels above its top
    // belongs to row 0 and must not.
    EXPECT_EQ(shown.pixelColor(second.left() + 1, second.top() + 1), QColor(0, 140, 255)) << "the selected row";
    EXPECT_NE(shown.pixelColor(second.left() + 1, second.top() - 2), QColor(0, 140, 255)) << "the row above";

    panel->SelectRow(11);
    // Comparing the whole list also proves that the earlier selection of row 1 was replaced, not
    // extended.
    EXPECT_EQ(list->selectionModel()->selectedIndexes(), QModelIndexList{model->index(11, 0)});
    panel->ScrollTo(11);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(model->index(11, 0))));
    // Without a model, selecting and scrolling must simply return; no expectation follows these
    // calls.
    panel->SetModel(nullptr);
    panel->SelectRow(0);
    panel->ScrollTo(0);
}

} // namespace
