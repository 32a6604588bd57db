// The brush preset list, the compact brush settings and the brush picker
// with real brushes of the engine and real painters: the row layout with
// folders opening and closing, the steering signals, the painted strokes;
// setters that never echo; a picker that shows a brush without writing it.

#include "BrushPanelTestSupport.h"

#include "BrushGeneralPreviewList.h"
#include "BrushView.h"
#include "BrushGraphicsItem.h"
#include "BrushRoundnessControl.h"
#include "SelectBrushWidget.h"
#include "VLDefaultBrushSets.h"
#include "VLBrushPainter.h"
#include "VLSmallBrushSettings.h"

#include <VLSlider.h>

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace VLBrushPanelTest;

namespace {

// Brushes come from the fixture's own factory, yet the program's brush factory must be loaded as
// well, since the stroke previews copy brushes through it.
class BrushPresetListTest : public BrushPagesTest
{
protected:
    // ASSERT macros cannot be used in a constructor, so a failed load is recorded as a nonfatal
    // failure and the test body still runs.
    BrushPresetListTest() { EXPECT_NE(LoadedBrushFactory(), nullptr); }

    IBrush* Brush(const QString& folder, int size = 12)
    {
        IBrush* brush = MakeBrush();
        brush->SetFolder(folder);
        brush->SetSize(size);
        return brush;
    }

    // The y of each visible row, folder rows included, in the order of Rows(). Hidden rows are
    // left out, so the length of the result also shows how many rows are open.
    static QList<int> Tops(const BrushGeneralPreviewList& list)
    {
        QList<int> tops;
        for (QGraphicsItem* row : list.Rows())
            if (row->isVisible())
                tops << int(row->pos().y());
        return tops;
    }

    static int SceneHeight(const BrushGeneralPreviewList& list) { return int(list.scene()->sceneRect().height()); }

    // A press on the list's scene at a scene point, as the view delivers it.
    static void PressAt(BrushGeneralPreviewList& list, const QPointF& scenePos)
    {
        // Mouse events of a scroll area go to its viewport, and mapFromScene allows for scrolling.
        // The scene point must therefore lie in the part of the list that is in view.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.mapFromScene(scenePos));
    }
};

TEST_F(BrushPresetListTest, FoldersLayOutTheRowsAndOpenAndClose)
{
    BrushGeneralPreviewList list;
    list.resize(320, 300);
    list.show();
    list.SetItemSize(QSize(300, 50));
    IBrush* a1 = Brush("A");
    IBrush* a2 = Brush("A");
    IBrush* b1 = Brush("B");
    for (IBrush* brush : {a1, a2, b1})
        EXPECT_TRUE(list.AppendBrush(brush));
    // A folder row takes 31 in height and a brush row 51: folder A at 0, a1 at 31, a2 at 31 + 51 =
    // 82, folder B at 133, b1 at 133 + 31 = 164. The scene ends at 164 + 51 + 1 = 216.
    EXPECT_EQ(Tops(list), (QList<int>{0, 31, 82, 133, 164}));
    EXPECT_EQ(SceneHeight(list), 216);
    EXPECT_EQ(list.Folders(), (QList<QString>{"A", "B"}));

    // The list is steered by emitting its own signal from outside, which makes a2 the current row
    // without a mouse.
    emit list.BrushSelected(a2);
    ASSERT_EQ(list.Current(), list.ItemOf(a2));
    // y 10 lies in folder A's row, so the press closes A. Folder B moves up to 31 and b1 to 62,
    // and the scene shrinks to 62 + 51 + 1 = 114.
    PressAt(list, QPointF(100, 10));
    EXPECT_EQ(Tops(list), (QList<int>{0, 31, 62}));
    EXPECT_EQ(SceneHeight(list), 114);
    EXPECT_EQ(list.FolderOf("A")->ArrowTurn(), -90);
    EXPECT_FALSE(list.ItemOf(a2)->isSelected()) << "hiding a row unselects it";

    // A brush appended after a hidden row starts hidden.
    IBrush* late = MakeBrush();
    late->SetFolder("A");
    // The second list shares a1 with the first and is never shown. That does not matter to
    // isVisible, which for a graphics item tells the item's own state and not that of a view.
    BrushGeneralPreviewList tail;
    tail.AppendBrush(a1);
    tail.FolderOf("A")->ChangeOpenState();
    tail.AppendBrush(late);
    EXPECT_FALSE(tail.ItemOf(late)->isVisible());
    // Both counts are of brush rows: two brushes are held and none is visible, and the folder row
    // adds to neither.
    EXPECT_EQ(tail.VisibleCount(), 0);
    EXPECT_EQ(tail.Count(), 2);

    // Opening the folder must bring back the selection as well as the places. Qt drops the
    // selection of a hidden item, so the list has to remember its current row apart from the
    // scene's selection.
    PressAt(list, QPointF(100, 10));
    EXPECT_EQ(Tops(list), (QList<int>{0, 31, 82, 133, 164}));
    EXPECT_EQ(SceneHeight(list), 216);
    EXPECT_TRUE(list.ItemOf(a2)->isSelected()) << "the current row is selected again";

    QSignalSpy picked(&list, &BrushGeneralPreviewList::SelectBrush);
    PressAt(list, QPointF(100, 164 + 20));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<IBrush*>(), b1);
    EXPECT_EQ(list.Current(), list.ItemOf(b1));

    // Clear drops brush rows, folder rows and the current row, but the brushes live on with the
    // fixture, which is why a1 can be appended again.
    list.Clear();
    EXPECT_TRUE(list.Rows().isEmpty());
    EXPECT_EQ(list.Current(), nullptr);
    list.AppendBrush(a1);
    EXPECT_EQ(list.Folders(), (QList<QString>{"A"})) << "the folder rows are made again";
}

TEST_F(BrushPresetListTest, ItemSizeRemovalAndTheDefaultSizeLabel)
{
    BrushGeneralPreviewList list;
    IBrush* a = Brush("A");
    IBrush* b = Brush("A");
    list.AppendBrush(a);
    list.AppendBrush(b);
    QSignalSpy paths(&list, &BrushGeneralPreviewList::PathChanged);
    QSignalSpy sizes(&list, &BrushGeneralPreviewList::SizeChanged);
    list.SetItemSize(QSize(300, 50));
    // The same size a second time must change nothing, so each spy below still holds a single
    // signal.
    list.SetItemSize(QSize(300, 50));
    EXPECT_EQ(paths.count(), 1);
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(list.ItemOf(a)->boundingRect().width(), 250 + 30 + 20) << "a row is as wide as asked";
    EXPECT_EQ(list.FolderOf("A")->boundingRect().size(), QSizeF(300, 30));
    // Of the 300 asked for, 50 go to the space beside the stroke and 2 more to the picture's edge,
    // which leaves 248. With 20 kept free on either side the path runs from x 20 to 228.
    const QPainterPath path = paths.at(0).at(0).value<QPainterPath>();
    EXPECT_EQ(path.elementAt(0).x, 20.0);
    EXPECT_EQ(path.elementAt(path.elementCount() - 1).x, 248.0 - 20);

    // A brush that was never appended: its removal must leave both rows in place.
    IBrush* stranger = MakeBrush();
    emit list.BrushRemoved(stranger);
    EXPECT_EQ(list.Count(), 2);
    emit list.BrushSelected(a);
    // Removing the current brush must also clear Current, or it would point at a row that is gone.
    // The other row moves up to 31, right below its folder.
    emit list.BrushRemoved(a);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.ItemOf(a), nullptr);
    EXPECT_EQ(Tops(list), (QList<int>{0, 31}));
    list.RepaintCurrentBrush(); // nothing to repaint

    // "100" has its base line at x 19: the first glyph starts there.
    IBrush* hundred = MakeBrush();
    hundred->SetSize(100);
    // The label shows the default size and not the size in use, so 100 has to be saved as the
    // default first.
    hundred->SaveAsDefaultSettings();
    ASSERT_EQ(hundred->GetDefaultSize(), 100);
    BrushItem item(hundred, QSize());
    QImage shot(80, 60, QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read; the reference picture below
        // is made the same way.
        QPainter painter(&shot);
        QStyleOptionGraphicsItem option;
        item.paint(&painter, &option, nullptr);
    }
    // The expected label is drawn here instead of being stored as a picture, so both images get
    // whatever font the machine supplies for Arial.
    QImage text(80, 60, QImage::Format_ARGB32);
    text.fill(Qt::transparent);
    {
        QPainter painter(&text);
        painter.setFont(QFont(QStringLiteral("Arial"), 5));
        painter.setPen(hundred->GetLabelColor());
        painter.drawText(QPointF(19, QFontMetrics(QFont(QStringLiteral("Arial"), 5)).height() + 40),
                         QStringLiteral("100"));
    }
    // Below the tip picture (which ends at y 40) the shot is the text alone.
    EXPECT_EQ(shot.copy(0, 41, 80, 19), text.copy(0, 41, 80, 19));
}

TEST_F(BrushPresetListTest, EveryRowPaintsAStrokeAndClearingWhilePaintingIsSafe)
{
    BrushGeneralPreviewList list;
    list.SetItemSize(QSize(200, 50));
    QList<IBrush*> brushes;
    // Folders A, A and B with sizes 8, 12 and 16, so strokes of different widths are painted in
    // more than one folder.
    for (int i = 0; i < 3; ++i)
        brushes << Brush(i < 2 ? "A" : "B", 8 + 4 * i);
    QList<QSignalSpy*> spies;
    for (IBrush* brush : brushes) {
        list.AppendBrush(brush);
        BrushItem* item = list.ItemOf(brush);
        // The stroke must still be running here: the spy is attached after the append and would
        // miss a finish that had already been reported.
        ASSERT_TRUE(item->IsPainting());
        spies << new QSignalSpy(item->Painter(), &VLBrushPainter::PaintFinished);
    }
    for (QSignalSpy* spy : spies) {
        EXPECT_TRUE(WaitForStrokes(*spy, 1));
        delete spy;
    }
    for (IBrush* brush : brushes) {
        const QImage& shown = list.ItemOf(brush)->ShownImage();
        // From an item size of 200 x 50 the picture loses 50 + 2 in width and 2 in height, which
        // gives 148 x 48.
        ASSERT_EQ(shown.size(), QSize(148, 48));
        int inked = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                inked += qAlpha(shown.pixel(x, y)) > 0;
        EXPECT_GT(inked, 100) << "the row shows a stroke";
    }

    // Thirty rows painting while the list is cleared.
    for (int i = 0; i < 30; ++i)
        list.AppendBrush(Brush(QString::number(i % 4)));
    // No waiting comes before this, so the list is cleared while strokes may still be running. It
    // holds 33 rows at this point, the three painted ones and the thirty new ones.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// The panel is a member, so it is built before the constructor looks up its controls and destroyed
// before the base fixture releases the brushes. The two pointers belong to the panel.
class SmallBrushSettingsTest : public BrushPresetListTest
{
protected:
    SmallBrushSettingsTest()
    {
        spin = Child(&settings, "m_pSizeSpn");
        slider = Child<VLSlider>(&settings, "m_pSizeSldr");
    }

    VLSmallBrushSettings settings;
    QSpinBox* spin;
    VLSlider* slider;
};

TEST_F(SmallBrushSettingsTest, SettersNeverEchoAndUserEditsLeaveOnce)
{
    QSignalSpy sizeSpy(&settings, &VLSmallBrushSettings::SizeChanged);
    QSignalSpy angleSpy(&settings, &VLSmallBrushSettings::AngleChanged);
    QSignalSpy spacingSpy(&settings, &VLSmallBrushSettings::SpacingChanged);
    settings.SetSize(50);
    // The slider does not count pixels one to one: a size of 50 sits at position 17, and position
    // 40 further down stands for 130.
    EXPECT_EQ(slider->value(), 17);
    EXPECT_EQ(sizeSpy.count(), 0);
    // Values out of range are brought to the nearest limit: 5000 becomes 2500, and a spacing of 0
    // becomes 1 in both the field and the slider.
    settings.SetSize(5000);
    EXPECT_EQ(spin->value(), 2500);
    settings.SetSpacing(0);
    EXPECT_EQ(Child(&settings, "m_pSpacingSpn")->value(), 1);
    EXPECT_EQ(Child<VLSlider>(&settings, "m_pSpacingSldr")->value(), 1);
    settings.SetAngle(30);
    QSignalSpy roundness(Child<BrushRoundnessControl>(&settings, "m_pRoundnessControl"),
                         &BrushRoundnessControl::AngleChanged);
    settings.SetAngle(30);
    EXPECT_EQ(Child(&settings, "m_pAngleSpn")->value(), 30);
    EXPECT_EQ(angleSpy.count(), 0);
    EXPECT_EQ(spacingSpy.count(), 0);

    // Back from 2500 to an ordinary size before the user's part. The spy is cleared after the
    // window is exposed, so that only the drag is recorded.
    settings.SetSize(50);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    sizeSpy.clear();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, slider->height() / 2));
    // Moving the position while the button is held stands in for a drag, without working out the
    // pixel that belongs to 40.
    slider->setSliderPosition(40);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, slider->height() / 2));
    EXPECT_EQ(spin->value(), 130);
    ASSERT_FALSE(sizeSpy.isEmpty());
    EXPECT_EQ(sizeSpy.last().at(0).toInt(), 130);
    // The press may send sizes of its own, so the total is left open. The final 130 must leave
    // once, not once for the slider and again for the number field that follows it.
    EXPECT_EQ(std::count_if(sizeSpy.begin(), sizeSpy.end(), [](const QList<QVariant>& a) { return a.at(0).toInt() == 130; }), 1);
}

TEST_F(SmallBrushSettingsTest, HiddenRowsLeaveNoGapAndTheListFollowsTheWidth)
{
    // isHidden is used because the panel is not shown yet: isVisible would be false for every
    // child, while isHidden is true only for one that was hidden on purpose.
    EXPECT_TRUE(Child<QLabel>(&settings, "m_pControlSizeLbl")->isHidden());
    settings.resize(300, 514);
    settings.show();
    QCoreApplication::processEvents();
    BrushGeneralPreviewList* list = settings.BrushesList();
    // A panel 300 wide gives items of 300 - 44 = 256, and ItemSize reports the width without the
    // 50 beside the stroke, so 206.
    EXPECT_EQ(list->ItemSize(), QSize(256 - 50, 50)) << "items of (width - 44) x 50";
    QWidget* spacing = Child(&settings, "m_pSpacingSpn");
    QWidget* hardness = Child(&settings, "m_pHardnessSpn");
    const int hardnessTop = hardness->y();
    settings.HideHardness();
    // Hiding a row only posts a layout request. Handling the events and then activating the layout
    // puts the rows in their final places before y is read.
    QCoreApplication::processEvents();
    settings.Content()->layout()->activate();
    EXPECT_TRUE(hardness->isHidden());
    EXPECT_EQ(spacing->y(), hardnessTop) << "the spacing row moves up";

    QSignalSpy picked(&settings, &VLSmallBrushSettings::SelectBrush);
    IBrush* brush = Brush("A");
    settings.AddBrush(brush);
    settings.BrushSelected(brush);
    EXPECT_EQ(list->Current(), list->ItemOf(brush));
    settings.BrushRemoved(brush);
    EXPECT_EQ(list->Count(), 0);
    // Adding, selecting and removing from the program's side must not come back as a user's pick.
    EXPECT_EQ(picked.count(), 0);
}

// The popup's number fields show their widest value whole with its unit,
// in the font the field is given ("2500 px" once lost its last letters).
TEST_F(SmallBrushSettingsTest, NumberFieldsShowTheirWidestValueWhole)
{
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    for (const char* name : {"m_pSizeSpn", "m_pHardnessSpn", "m_pSpacingSpn", "m_pAngleSpn", "m_pRoundnessSpn"}) {
        QSpinBox* field = Child(&settings, name);
        ASSERT_NE(field, nullptr) << name;
        auto* edit = field->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << name;
        int widest = 0;
        // Both limits are measured, since a minus sign can make the minimum the wider text.
        for (int value : {field->minimum(), field->maximum()})
            widest = std::max(widest, edit->fontMetrics().horizontalAdvance(field->prefix() + QString::number(value) +
                                                                             field->suffix()));
        // The field's text sits 2 pixels in from each side of its contents.
        const QMargins margins = edit->textMargins();
        // With contents 60 wide and no text margins, 60 - 4 = 56 pixels are left for the text.
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 2 * 2;
        EXPECT_GE(room, widest) << name << " holds " << room << " pixels for a text of " << widest;
    }
}

// The picker is a member of the fixture and outlives the locals of a test body. A test that adds
// its own brushes must therefore remove them before it ends, or the picker would keep pointers to
// destroyed brushes.
class SelectBrushWidgetTest : public BrushPresetListTest
{
protected:
    SelectBrushWidget picker{QStringLiteral("Brush"), nullptr};
    QSpinBox* Size() { return Child(&picker, "m_pSizeSpin"); }
    QSpinBox* Hardness() { return Child(&picker, "m_pHardnessSpin"); }
};

TEST_F(SelectBrushWidgetTest, WithoutABrushEverythingIsDisabledAndSilent)
{
    QSignalSpy params(&picker, &SelectBrushWidget::BrushChangeParams);
    EXPECT_FALSE(Size()->isEnabled());
    EXPECT_FALSE(Hardness()->isEnabled());
    EXPECT_FALSE(Child<VLSlider>(&picker, "m_pSizeSlider")->isEnabled());
    EXPECT_EQ(Hardness()->value(), 100);
    // With no brush to write to, the setters must not announce changed parameters either.
    picker.SetSizeValue(20);
    picker.SetHardnessValue(20);
    picker.SetSpacing(20);
    EXPECT_EQ(params.count(), 0);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Brush"));
}

TEST_F(SelectBrushWidgetTest, ShowingABrushWritesNothingBack)
{
    VLProbeBrush probe;
    probe.SetSize(33);
    probe.SetHardness(57.9);
    // The two setters above counted as writes, so the counter starts again here.
    probe.writes = 0;
    picker.AddBrush(&probe);
    QSignalSpy changed(&picker, &SelectBrushWidget::BrushChanged);
    QSignalSpy sizes(&picker, qOverload<int>(&SelectBrushWidget::BrushChangeSize));
    QSignalSpy hardness(&picker, qOverload<int>(&SelectBrushWidget::BrushChangeHardness));
    QSignalSpy params(&picker, &SelectBrushWidget::BrushChangeParams);
    picker.SetCurrentBrush(&probe);
    EXPECT_EQ(picker.CurrentBrush(), &probe);
    EXPECT_EQ(Size()->value(), 33);
    // The whole-number field cuts 57.9 to 57. If showing the brush wrote the field back, the brush
    // would be left with 57, which is what the check on GetHardness rules out.
    EXPECT_EQ(Hardness()->value(), 57);
    EXPECT_EQ(probe.writes, 0) << "showing a brush writes nothing";
    EXPECT_DOUBLE_EQ(static_cast<IBrush&>(probe).GetHardness(), 57.9);
    EXPECT_EQ(sizes.count() + hardness.count() + params.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    picker.SetCurrentBrush(&probe);
    EXPECT_EQ(changed.count(), 1) << "the current brush again emits nothing";

    // An explicit update announces the parameters once, still without touching the brush.
    picker.UpdateCurrentBrushParams();
    EXPECT_EQ(params.count(), 1);
    EXPECT_EQ(probe.writes, 0);

    // A user edit writes once.
    Size()->setValue(40);
    EXPECT_EQ(static_cast<IBrush&>(probe).GetSize(), 40);
    // One write in all: changing the size must not send the hardness along with it.
    EXPECT_EQ(probe.writes, 1);
    EXPECT_EQ(sizes.count(), 1);

    changed.clear();
    picker.RemoveBrush(&probe);
    ASSERT_EQ(changed.count(), 1);
    // Removing the current brush is announced as a change to null, and the controls go back to
    // their disabled state.
    EXPECT_EQ(changed.at(0).at(0).value<IBrush*>(), nullptr);
    EXPECT_FALSE(Size()->isEnabled());
    EXPECT_FALSE(Hardness()->isEnabled());
}

TEST_F(SelectBrushWidgetTest, ANonResizableBrushKeepsTheSizeControlsOff)
{
    VLProbeBrush round;
    round.SetSize(21);
    picker.AddBrush(&round);
    picker.SetCurrentBrush(&round);
    ASSERT_EQ(Size()->value(), 21);

    // Refuses both size and hardness. Its own 80 and 30 must not show up: the size field keeps 21
    // from the brush before, and the hardness field goes to 100.
    struct FixedBrush : VLProbeBrush
    {
        bool IsResizable() const override { return false; }
        bool HasHardness() const override { return false; }
    } fixed;
    fixed.SetSize(80);
    fixed.SetHardness(30);
    picker.AddBrush(&fixed);
    picker.SetCurrentBrush(&fixed);
    EXPECT_FALSE(Size()->isEnabled());
    EXPECT_EQ(Size()->value(), 21) << "the previous size stays";
    EXPECT_FALSE(Hardness()->isEnabled());
    EXPECT_EQ(Hardness()->value(), 100);
    picker.RemoveBrush(&fixed);
    picker.RemoveBrush(&round);
}

TEST_F(SelectBrushWidgetTest, EscapeClosesDeactivationHidesAPickStaysOpen)
{
    VLProbeBrush probe;
    picker.AddBrush(&probe);
    picker.Popup(QPoint(40, 50));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.pos(), QPoint(40, 50));
    BrushGraphicsItem* cell = picker.View()->GetItem(&probe);
    ASSERT_NE(cell, nullptr);
    BrushView* view = picker.View();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(cell->sceneBoundingRect().center()));
    EXPECT_EQ(picker.CurrentBrush(), &probe);
    EXPECT_TRUE(picker.isVisible()) << "a pick leaves it open";

    // The event is sent directly and handled before sendEvent returns, so the check does not
    // depend on the window system moving the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&picker, &deactivate);
    EXPECT_FALSE(picker.isVisible());

    picker.Popup(QPoint(10, 10));
    ASSERT_TRUE(picker.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&picker, &escape);
    EXPECT_FALSE(picker.isVisible());
    picker.RemoveBrush(&probe);
}

// The tools fill the picker and mark their brush while it is hidden: the
// first popup lays the grid out anew, and the marked cell must stay in view.
TEST_F(SelectBrushWidgetTest, TheMarkedBrushIsInViewAtTheFirstPopup)
{
    // The picker keeps plain pointers, so each brush is allocated on its own and keeps its address
    // while the vector grows.
    std::vector<std::unique_ptr<VLProbeBrush>> brushes;
    for (int i = 0; i < 30; ++i) {
        brushes.push_back(std::make_unique<VLProbeBrush>());
        brushes.back()->SetSize(5 + 3 * i);
        picker.AddBrush(brushes.back().get());
    }
    // In five columns the thirty brushes fill six rows. Brush 8 is in the second row, 27 in the
    // last and 2 in the first, so the view has to scroll down and then back up.
    for (int marked : {8, 27, 2}) {
        picker.SetCurrentBrush(brushes.at(std::size_t(marked)).get());
        picker.Popup(QPoint(40, 50));
        // The scroll bars come and go on a queued call.
        QCoreApplication::sendPostedEvents();
        BrushView* view = picker.View();
        const QRect cell =
            view->mapFromScene(view->GetItem(brushes.at(std::size_t(marked)).get())->sceneBoundingRect())
                .boundingRect();
        // In view: all of it, give or take the pixel the scroll margins round
        // off (the mapped rectangle counts both of its edges).
        EXPECT_GE(view->viewport()->rect().intersected(cell).height(), cell.height() - 2)
            << "brush " << marked << " at " << cell.y()  << " in a viewport of " << view->viewport()->height()
            << " scrolled to " << view->verticalScrollBar()->value();
        // Hiding between the passes means that each brush is marked while the picker is out of
        // sight.
        picker.hide();
    }
    for (const auto& brush : brushes)
        picker.RemoveBrush(brush.get());
}

// Popped up at the pointer, but never past the screen's available area.
TEST_F(SelectBrushWidgetTest, ThePopupStaysInsideTheAvailableArea)
{
    VLProbeBrush probe;
    picker.AddBrush(&probe);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = picker.sizeHint();
    // QRect's right and bottom are the last pixels inside. With an area of 0 to 1919 and a picker
    // 300 wide, a popup at the right edge starts at 1919 - 300 + 1 = 1620. Only the coordinate
    // that would overrun moves.
    const struct
    {
        QPoint at;
        QPoint expected;
    } cases[] = {
        {area.topLeft() + QPoint(40, 50), area.topLeft() + QPoint(40, 50)},
        {area.bottomRight() - QPoint(3, 3), area.bottomRight() - QPoint(size.width() - 1, size.height() - 1)},
        {QPoint(area.right() - 10, area.top() + 20), QPoint(area.right() - size.width() + 1, area.top() + 20)},
        {QPoint(area.left() + 20, area.bottom()), QPoint(area.left() + 20, area.bottom() - size.height() + 1)},
        {area.topLeft() - QPoint(30, 30), area.topLeft()},
    };
    for (const auto& c : cases) {
        picker.Popup(c.at);
        EXPECT_EQ(picker.frameGeometry().topLeft(), c.expected) << "popped up at " << c.at.x() << ", " << c.at.y();
        EXPECT_TRUE(area.contains(picker.frameGeometry()));
        picker.hide();
    }
    picker.RemoveBrush(&probe);
}

// The brush tool's own set in the picker's five columns puts its faintest
// tips (soft round 1 and 3) in the third row: every cell must show a mark
// that can be seen, whatever the strength of the tip.
TEST_F(SelectBrushWidgetTest, EveryCellOfTheDefaultSetShowsItsTip)
{
    const QList<VLBrushImpl*> made = VLDefaultBrushSets::Create(QStringLiteral("brushtool_brushes.pre"));
    // Takes over the raw pointers that Create returned, while made stays as a plain list to walk
    // through. The brushes are freed at the end of the test, after the picker has let go of them.
    std::vector<std::unique_ptr<VLBrushImpl>> owned(made.begin(), made.end());
    for (VLBrushImpl* brush : made)
        picker.AddBrush(brush);
    picker.Popup(QPoint(40, 50));
    QCoreApplication::sendPostedEvents();
    for (VLBrushImpl* brush : made) {
        BrushGraphicsItem* cell = picker.View()->GetItem(brush);
        ASSERT_NE(cell, nullptr);
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        cell->paint(&painter, &option, nullptr);
        // Painting must be finished before the pixels are read.
        painter.end();
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
        // Alpha runs to 255, so the strongest pixel of each cell must be about three quarters
        // opaque. The message counts rows from 1: index 12 gives 12 / 5 + 1 = 3.
        EXPECT_GE(strongest, 192) << static_cast<IBrush*>(brush)->GetName().toStdString() << " in row "
                                  << picker.View()->GetIndexOfBrush(brush) / 5 + 1;
    }
    for (VLBrushImpl* brush : made)
        picker.RemoveBrush(brush);
    picker.hide();
}

} // namespace
