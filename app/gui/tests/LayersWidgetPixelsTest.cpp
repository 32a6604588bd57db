// The layers panel's pixel operations over real documents, views and undo
// stacks: delete selection and Layer via Copy against a per-pixel
// reference, their refusals and the revealing mask; fill and stroke path
// with the fill options dialog and a registered brush tool.

#include "KTFillOptionsDialog.h"
#include "KTLayersListView.h"
#include "KTPathSelectionModel.h"
#include "LayersWidget.h"
#include "PathListView.h"
#include "StrokeOptionsDialog.h"
#include "VLApplication.h"
#include "VLDocumentTestSupport.h"

#include <KTCommonComboBox.h>
#include <KTDocumentModel.h>
#include <KTKernelTesting.h>
#include <KTLayerNameHelper.h>
#include <KTMessageBox.h>
#include <KTPathsListModel.h>
#include <KestUndoStack.h>
#include <VLBrushPlugin.h>
#include <VLBrushToolManager.h>

#include <QAction>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

using VLGuiTest::DocumentFixture;

// The top byte is left zero so that an alpha can be put in by shifting it 24 bits. The channels
// 0x12, 0x34 and 0x56 differ, which would show a swap of channels.
constexpr quint32 kColour = 0x00123456u;

// A brush tool that keeps the outlines it was asked to paint.
class OutlineTool : public VLBrushPlugin
{
public:
    explicit OutlineTool(const char* id) : m_id(QLatin1String(id)) {}
    QString GetPluginName() const override { return QStringLiteral("Outline tool"); }
    QString GetPluginID() const override { return m_id; }
    // Nothing is painted and success is reported, so a test sees what a stroke asked for without a
    // change to the document's pixels.
    bool PaintPath(const QPainterPath& path) override
    {
        outlines << path;
        return true;
    }
    QList<QPainterPath> outlines;

private:
    QString m_id;
};

// The first corner is repeated to close the outline, which makes five elements: one move and four
// lines. The stroke test counts on that number.
QList<KTPathElement> Outline(const QRectF& r)
{
    return {KTPathElement(r.topLeft(), KTPathElement::MoveToElement),
            KTPathElement(r.topRight(), KTPathElement::LineToElement),
            KTPathElement(r.bottomRight(), KTPathElement::LineToElement),
            KTPathElement(r.bottomLeft(), KTPathElement::LineToElement),
            KTPathElement(r.topLeft(), KTPathElement::LineToElement)};
}

class PanelPixelsTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The testing mode is switched on before the panel exists, so that message boxes and
        // dialogs take the answers queued by a test. The reset drops whatever an earlier test left
        // behind.
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        LayersWidget::InitInstance(nullptr);
        panel = LayersWidget::GetInstance();
        panel->resize(360, 600);
        panel->show();
    }
    void TearDown() override
    {
        // The panel holds a plain pointer to the view, so it is released before the view is
        // destroyed.
        LayersWidget::ReleaseInstance();
        view.reset();
        // An answer still queued means that a dialog the test expected did not open. This has to
        // be read before the reset clears the queue.
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        DocumentFixture::TearDown();
    }

    // A canvas with one raster layer of the size at the offset, every pixel
    // the colour at the alpha.
    void Bind(QSize canvas, QRect layer, int alpha)
    {
        document = NewDocument(canvas);
        VLImageRGBA32 pixels(layer.width(), layer.height(), true);
        pixels.Fill(KTRGBA32i((quint32(alpha) << 24) | kColour));
        // The layer gets number 1 in the document but is row 0 in the panel. The document's layer
        // count is then 2, and throughout these tests layer n is row n - 1.
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L1"), pixels, layer.topLeft(), 0, 1.0, 1));
        view = NewView(QSize(200, 200));
        view->SetDocument(document);
        view->GetHistory()->SetInitialMeta(QStringLiteral("New"), QString());
        panel->setDocumentView(view.get());
        Settle();
        SelectRows({0});
    }
    static void Settle()
    {
        // Work in the thread pool may post its result to this thread, and handling that may start
        // more work. Waiting first and then processing events, three times over, lets such chains
        // run out.
        for (int i = 0; i < 3; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }
    void SelectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = view->GetLayerSelection();
        // The rows are added one by one to a cleared selection, so the list given is the whole
        // selection afterwards.
        selection->clearSelection();
        for (int row : rows)
            selection->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select);
        Settle();
    }
    // A selection mask of the size at the offset, coverage(x) per canvas column.
    void Select(QRect mask, const std::function<int(int x, int y)>& coverage)
    {
        VLImageRGBA32 image(mask.width(), mask.height(), true);
        // The loops count in the mask's own pixels while coverage is asked in canvas coordinates:
        // for a mask at x = 70 its column 0 asks for coverage(70, y). The value goes into the
        // alpha byte and the colour stays zero.
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                image.SetPixel(x, y, KTRGBA32i(quint32(coverage(x + mask.left(), y + mask.top())) << 24));
        document->SetSelectionMask(image, mask.topLeft());
        ASSERT_TRUE(document->HasSelection());
    }
    KTRGBA32i LayerPixel(uint layer, QPoint canvas) const
    {
        // The image starts at the layer's corner, so with a layer at (20, 20) the canvas point
        // (25, 30) reads pixel (5, 10). The rectangle is read again at each call because fills and
        // undo change it.
        const QRect rect = document->GetLayerRect(layer);
        return document->GetLayerImageForRead(layer)->GetPixel(canvas.x() - rect.left(), canvas.y() - rect.top());
    }
    KTRGBA32i MaskPixel(uint layer, QPoint canvas) const
    {
        const QRect rect = document->GetMaskRect(layer);
        return document->GetLayerMaskForRead(layer)->GetPixel(canvas.x() - rect.left(), canvas.y() - rect.top());
    }
    KestUndoStack* History() const { return view->GetHistory(); }
    QToolButton* Button(const char* name) const { return panel->findChild<QToolButton*>(QLatin1String(name)); }

    // The paths tab with one path of the sub-paths (outline, operation).
    void BindPath(const QList<QPair<QRectF, KTPathsListModel::LogicalOp>>& subPaths)
    {
        paths = document->GetPathListModel();
        ASSERT_NE(paths, nullptr);
        // The path starts without an outline and gets its sub-paths below. An empty list therefore
        // gives a path with nothing in it, which one test needs. Bind must have run before, since
        // the document and view are used here.
        paths->PushBackPath(KTPath(), QStringLiteral("Path 1"));
        for (const auto& sub : subPaths)
            ASSERT_TRUE(paths->AddSubPath(0, Outline(sub.first), sub.second, true));
        panel->setPathsModel(paths, view->GetPathSelection());
        panel->GetTabs()->setCurrentIndex(2);
        panel->GetPathList()->selectionModel()->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // A fill needs both a current path and a target layer, so the layer row is selected again
        // after the path has been made current.
        SelectRows({0});
    }

    // The view is the one object owned here. The panel belongs to LayersWidget and goes in
    // TearDown, while document and paths are plain pointers that these tests do not delete.
    LayersWidget* panel = nullptr;
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;
    KTPathsListModel* paths = nullptr;
};

// Columns 0-9 fully selected, 10-19 at 128, 20-29 not at all, over a layer
// of alpha 200: each operation against the rule computed here.
TEST_F(PanelPixelsTest, DeleteAndLayerViaCopyFollowTheCoverageRule)
{
    Bind(QSize(30, 10), QRect(0, 0, 30, 10), 200);
    const auto coverage = [](int x, int) { return x < 10 ? 255 : (x < 20 ? 128 : 0); };
    Select(QRect(0, 0, 30, 10), coverage);
    // This is a copy of the pixels, not a reference, as the operations below change the layer's
    // image.
    const VLImageRGBA32 before = *document->GetLayerImageForRead(1);

    panel->GetLayersList()->setFocus();
    panel->findChild<QAction*>(QStringLiteral("LayersPanelDelete"))->trigger();
    EXPECT_EQ(History()->undoText(), "Delete selection");
    // These are the first and last columns of the three coverage bands, so a band shifted by one
    // pixel would show.
    for (int x : {0, 9, 10, 19, 20, 29}) {
        const KTRGBA32i pixel = LayerPixel(1, QPoint(x, 5));
        // Integer division cuts the result down: at coverage 128 it is (255 - 128) * 200 / 255 =
        // 99.6, stored as 99.
        EXPECT_EQ(pixel.a(), (255 - coverage(x, 0)) * 200 / 255) << x;
        EXPECT_EQ(pixel.value & 0xFFFFFFu, kColour) << "the colour stays, " << x;
    }
    EXPECT_EQ(LayerPixel(1, QPoint(0, 0)).a(), 0);
    EXPECT_EQ(LayerPixel(1, QPoint(15, 0)).a(), 99);
    History()->undo();
    EXPECT_TRUE(*document->GetLayerImageForRead(1) == before);

    // Ctrl+J: a new layer in the source's row holding the selected pixels.
    const QString name = KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::NewLayerName, 1);
    const_cast<QAction*>(panel->GetLayerViaCopyAction())->trigger();
    ASSERT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(History()->undoText(), "Past selection as new layer");
    EXPECT_EQ(document->GetLayerName(1), name);
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("L1"));
    // Columns 20 to 29 have no coverage, so the new layer ends at column 20 and not at the
    // source's 30.
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 20, 10)) << "the selected pixels' rectangle";
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(1), 1.0);
    EXPECT_EQ(document->GetLayerBlendMode(1), 0u);
    for (int x : {0, 9, 10, 19}) {
        const KTRGBA32i pixel = LayerPixel(1, QPoint(x, 3));
        EXPECT_EQ(pixel.a(), coverage(x, 0) * 200 / 255) << x;
        EXPECT_EQ(pixel.value & 0xFFFFFFu, kColour) << x;
    }
    // 128 * 200 / 255 is 100.4, cut to 100. The same column kept 99 after the deletion, so the two
    // parts add up to 199, not 200, because each is cut down by itself.
    EXPECT_EQ(LayerPixel(1, QPoint(12, 3)).a(), 100);
    EXPECT_TRUE(*document->GetLayerImageForRead(2) == before) << "the source stays";
    // The copy took row 0 and pushed the source to row 1; the selection must have moved to the
    // copy.
    EXPECT_EQ(view->GetLayerSelection()->selectedRows(), QModelIndexList{view->GetModel()->index(0, 0)});
    History()->undo();
    EXPECT_EQ(document->GetLayerCount(), 2u) << "one undo takes both steps back";
}

TEST_F(PanelPixelsTest, LayerViaCopyInAGroupStaysInItAndMissesMakeNoEntry)
{
    Bind(QSize(100, 100), QRect(20, 20, 40, 40), 255);
    // The group takes number 1 and the layer inside it becomes number 2, which is why the test
    // selects row 1 from here on.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Group 1"), 100, QColor(), 1.0, {1}, 1));
    ASSERT_EQ(document->GetLayerType(1), int(KTDocumentInterface::GroupLayer));
    ASSERT_EQ(document->GetLayerGroup(2), 1u);
    const int before = History()->index();
    // A selection mask beside the layer: nothing to copy or delete, no entry.
    Select(QRect(70, 0, 30, 100), [](int, int) { return 255; });
    SelectRows({1});
    panel->OnNewLayerBySelection();
    // True means that the deletion was taken on, not that pixels changed: the mask covers columns
    // 70 to 99 and the layer 20 to 59. A caller must not read it as a sign of a new history entry.
    EXPECT_TRUE(panel->DeleteSelection(QStringLiteral("Delete selection")));
    EXPECT_EQ(History()->index(), before);
    EXPECT_EQ(document->GetLayerCount(), 3u);

    Select(QRect(0, 0, 100, 100), [](int x, int) { return x < 30 ? 255 : 0; });
    SelectRows({1});
    panel->OnNewLayerBySelection();
    ASSERT_EQ(document->GetLayerCount(), 4u);
    EXPECT_EQ(History()->index(), before + 1) << "one history row";
    EXPECT_EQ(document->GetLayerGroup(2), 1u) << "the copy joins the source's group";
    EXPECT_EQ(document->GetLayerGroup(3), 1u);
    // The selection ends at column 29 and the layer starts at 20, so the overlap is 10 wide and
    // keeps the layer's full height of 40.
    EXPECT_EQ(document->GetLayerRect(2), QRect(20, 20, 10, 40));
    History()->undo();
    EXPECT_EQ(document->GetLayerCount(), 3u);
}

TEST_F(PanelPixelsTest, RefusalsFallBackToTheTabsAndLocksAreNotConsulted)
{
    Bind(QSize(40, 40), QRect(0, 0, 40, 40), 255);
    // Without a selection: nothing to try; on the Paths tab Delete asks to
    // delete the current path.
    EXPECT_FALSE(panel->DeleteSelection(QStringLiteral("Erase")));
    BindPath({{QRectF(5, 5, 10, 10), KTPathsListModel::Replace}});
    // The answer is queued before the call, because the message box is opened and answered inside
    // OnDelete.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    panel->OnDelete();
    EXPECT_EQ(paths->rowCount(), 0);
    EXPECT_EQ(History()->undoText(), "Remove path");
    // A Delete press a tool used already does nothing else.
    Select(QRect(0, 0, 40, 40), [](int x, int) { return x < 20 ? 255 : 0; });
    // The flag is used up by one press: OnDelete leaves the history alone and clears it, so that
    // the next Delete works as usual.
    view->SetDeleteState(true);
    panel->OnDelete();
    EXPECT_EQ(History()->undoText(), "Remove path");
    EXPECT_FALSE(view->GetDeleteState());
    // Locked layer bits do not stop it; another caller's text is used.
    document->SetLayerLocks(1, LayersWidget::LockAllBit);
    EXPECT_TRUE(panel->DeleteSelection(QStringLiteral("Erase")));
    EXPECT_EQ(History()->undoText(), "Erase");
    EXPECT_EQ(LayerPixel(1, QPoint(3, 3)).a(), 0);
    document->SetLayerLocks(1, 0);
    // Two rows: not tried; a text layer: tried, and nothing changes.
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Words"), 1));
    const int rows = History()->count();
    SelectRows({0, 1});
    // False is the answer for a request that is not taken on, here because of two rows. The text
    // layer below gives true although it stays as it was, and neither case adds to the history.
    EXPECT_FALSE(panel->DeleteSelection(QStringLiteral("Erase")));
    SelectRows({0});
    EXPECT_TRUE(panel->DeleteSelection(QStringLiteral("Erase")));
    EXPECT_EQ(History()->count(), rows);
    // A locked document refuses.
    SelectRows({1});
    ASSERT_TRUE(document->Lock());
    EXPECT_FALSE(panel->DeleteSelection(QStringLiteral("Erase")));
    document->Unlock();
}

TEST_F(PanelPixelsTest, ARevealingMaskGrowsOverTheSelectionAndUndoesBack)
{
    Bind(QSize(400, 300), QRect(0, 0, 400, 300), 255);
    VLImageRGBA32 mask(100, 100, false);
    mask.Fill(KTRGBA32i(0x80000000u));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, true));
    document->SetMaskPosition(1, QPoint(50, 50));
    ASSERT_EQ(document->GetMaskRect(1), QRect(50, 50, 100, 100));
    // With the mask selected, the deletion works on the mask's pixels instead of the layer's.
    view->GetModel()->SetMaskSelected(0, true);
    Select(QRect(0, 0, 400, 300), [](int x, int y) { return x < 80 && y < 80 ? 255 : 0; });

    ASSERT_TRUE(panel->DeleteSelection(QStringLiteral("Delete selection")));
    // The selection reaches outside the 100 by 100 mask, where a revealing mask counts as 255.
    // Erasing there needs real pixels, so the mask is enlarged and the new part filled with 255
    // before the selected part goes to 0.
    EXPECT_EQ(document->GetMaskRect(1), QRect(0, 0, 400, 300));
    EXPECT_EQ(MaskPixel(1, QPoint(10, 10)).a(), 0) << "selected, outside the old mask";
    EXPECT_EQ(MaskPixel(1, QPoint(60, 60)).a(), 0) << "selected, inside the old mask";
    EXPECT_EQ(MaskPixel(1, QPoint(100, 100)).a(), 128) << "the old mask's pixels";
    EXPECT_EQ(MaskPixel(1, QPoint(300, 200)).a(), 255) << "revealing beyond";
    EXPECT_EQ(MaskPixel(1, QPoint(10, 200)).a(), 255);
    EXPECT_EQ(History()->undoText(), "Delete selection");
    History()->undo();
    EXPECT_EQ(document->GetMaskRect(1), QRect(50, 50, 100, 100));
    // The first two points were erased, (79, 79) being the last selected pixel, and the other two
    // were not. A value of 128 at all four shows that undo restored the pixels and not just the
    // rectangle.
    for (QPoint at : {QPoint(50, 50), QPoint(79, 79), QPoint(80, 50), QPoint(149, 149)})
        EXPECT_EQ(MaskPixel(1, at).a(), 128) << at.x() << "," << at.y();

    // A hiding mask and a selection outside it: no change, no entry.
    ASSERT_TRUE(document->SetMaskType(1, false));
    const int rows = History()->count();
    Select(QRect(0, 0, 400, 300), [](int x, int y) { return x < 40 && y < 40 ? 255 : 0; });
    // Beyond a hiding mask everything is hidden already, so erasing there has no effect and the
    // mask need not grow. The selection ends at 39 and the mask starts at 50.
    EXPECT_TRUE(panel->DeleteSelection(QStringLiteral("Delete selection")));
    EXPECT_EQ(History()->count(), rows);
    EXPECT_EQ(document->GetMaskRect(1), QRect(50, 50, 100, 100));
}

TEST_F(PanelPixelsTest, FillGrowsTheLayerAndFollowsModeLockAndSelection)
{
    Bind(QSize(200, 200), QRect(0, 0, 100, 100), 255);
    VLApplication::SetForeground(QColor(0x80, 0x40, 0xFF));
    // The path runs from 50 to 150 and the layer ends at 100, so the fill has to enlarge the layer
    // to the union of both, 150 by 150.
    BindPath({{QRectF(50, 50, 100, 100), KTPathsListModel::Replace}});
    ASSERT_TRUE(Button("m_pFillWithForeground")->isEnabled());
    Button("m_pFillWithForeground")->click();
    EXPECT_EQ(History()->undoText(), "Fill path");
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 150, 150));
    EXPECT_EQ(LayerPixel(1, QPoint(10, 10)).value, 0xFF000000u | kColour) << "old pixels kept";
    EXPECT_EQ(LayerPixel(1, QPoint(120, 120)).value, 0xFF8040FFu);
    // This point lies in the enlarged area but above the path, so it must stay transparent.
    EXPECT_EQ(LayerPixel(1, QPoint(120, 20)).a(), 0);
    History()->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 100, 100));

    // Multiply at 50 % through the dialog: d + 0.5 (s d / 255 - d) per channel.
    KTKernelTesting::AnswerDialog([](KTDialog* shown) {
        EXPECT_TRUE(qobject_cast<KTFillOptionsDialog*>(shown));
        shown->findChild<KTCommonComboBox*>(QStringLiteral("m_pBlendCombo"))->setCurrentIndex(1);
        shown->findChild<QSpinBox*>(QStringLiteral("m_pOpacitySpn"))->setValue(50);
        return 1;
    });
    panel->GetPathElementActions().at(3)->trigger();
    const KTRGBA32i mixed = LayerPixel(1, QPoint(70, 70));
    // For red, s = 128 and d = 18: the product is 128 * 18 / 255 = 9.0, and half the way from 18
    // to it is 13.5. The tolerance of 1 allows for either way of rounding.
    const auto multiplied = [](int s, int d) { return d + 0.5 * (s * d / 255.0 - d); };
    EXPECT_NEAR(mixed.r(), multiplied(0x80, 0x12), 1.0);
    EXPECT_NEAR(mixed.g(), multiplied(0x40, 0x34), 1.0);
    EXPECT_NEAR(mixed.b(), multiplied(0xFF, 0x56), 1.0);
    EXPECT_EQ(mixed.a(), 255);
    History()->undo();

    // The transparency lock keeps the new area transparent; a selection
    // weighs the fill.
    document->SetLayerLocks(1, LayersWidget::LockTransparentBit);
    Button("m_pFillWithForeground")->click();
    EXPECT_EQ(LayerPixel(1, QPoint(120, 120)).a(), 0);
    EXPECT_EQ(LayerPixel(1, QPoint(70, 70)).value, 0xFF8040FFu) << "opaque pixels take the fill";
    History()->undo();
    document->SetLayerLocks(1, 0);
    Select(QRect(0, 0, 200, 200), [](int x, int) { return x < 100 ? 128 : 0; });
    Button("m_pFillWithForeground")->click();
    // The selection's 128 acts as a weight of about one half: red goes from 18 towards 128 by 110
    // * 128 / 255 = 55, to about 73.
    EXPECT_NEAR(LayerPixel(1, QPoint(70, 70)).r(), 0x12 + (0x80 - 0x12) * 128 / 255.0, 1.0);
    EXPECT_EQ(LayerPixel(1, QPoint(120, 120)).a(), 0) << "unselected";
}

TEST_F(PanelPixelsTest, SubtractedSubPathsStayUnfilledWhileStrokesFollowEveryOutline)
{
    // The layer starts fully transparent, so an alpha found later can come from the fill alone.
    Bind(QSize(200, 200), QRect(0, 0, 200, 200), 0);
    VLApplication::SetForeground(QColor(Qt::white));
    // The second square cuts a hole from 50 to 80 into the first: (30, 30) lies in the ring around
    // it and (65, 65) in the hole.
    BindPath({{QRectF(20, 20, 100, 100), KTPathsListModel::Replace},
              {QRectF(50, 50, 30, 30), KTPathsListModel::Subtract}});
    Button("m_pFillWithForeground")->click();
    EXPECT_EQ(LayerPixel(1, QPoint(30, 30)).a(), 255);
    EXPECT_EQ(LayerPixel(1, QPoint(65, 65)).a(), 0) << "subtracted";

    // The manager is shared by the whole process, so it is created just when no earlier code has
    // done so.
    if (!VLBrushToolManager::GetInstance())
        VLBrushToolManager::InitInstance();
    OutlineTool brush("{5e1ec7ed-0000-0000-0000-000000000001}");
    OutlineTool healing("{00000000-0000-0000-0000-000000000014}");
    VLBrushToolManager* manager = VLBrushToolManager::GetInstance();
    ASSERT_TRUE(manager->Register(&healing));
    // With only an excluded tool the dialog lists nothing: no stroke.
    KTKernelTesting::AnswerDialog(1);
    panel->GetPathElementActions().at(4)->trigger();
    EXPECT_TRUE(healing.outlines.isEmpty());
    // The main brush gets every outline once, operations ignored.
    manager->SetMainBrushPlugin(&brush);
    // The main brush is used here without being registered; registration matters for the list in
    // the dialog, which is tried afterwards.
    Button("m_pStrokeWithBrush")->click();
    ASSERT_EQ(brush.outlines.size(), 1);
    EXPECT_TRUE(brush.outlines.first().contains(QPointF(65, 65)) || brush.outlines.first().elementCount() >= 10);
    // The subtracted square is stroked as well, so the two outlines of five elements arrive joined
    // in one path of 10.
    EXPECT_EQ(brush.outlines.first().elementCount(), 10) << "both outlines, five anchors each";
    // Through the dialog, with the brush listed.
    ASSERT_TRUE(manager->Register(&brush));
    KTKernelTesting::AnswerDialog(1);
    panel->GetPathElementActions().at(4)->trigger();
    EXPECT_EQ(brush.outlines.size(), 2);
    // The manager was given the addresses of two local tools, so it has to let go of them before
    // they are destroyed at the end of the test.
    manager->SetMainBrushPlugin(nullptr);
    manager->Unregister(brush.GetPluginID());
    manager->Unregister(healing.GetPluginID());
}

TEST_F(PanelPixelsTest, AnEmptyPathRecordsAStepAndMasksGrowByTheirType)
{
    Bind(QSize(200, 200), QRect(0, 0, 200, 200), 255);
    BindPath({});
    const VLImageRGBA32 before = *document->GetLayerImageForRead(1);
    Button("m_pFillWithForeground")->setEnabled(true);
    panel->FillPathWithForeground();
    // A fill with an empty path still records its step, unlike a deletion that changes nothing.
    EXPECT_EQ(History()->undoText(), "Fill path");
    EXPECT_TRUE(*document->GetLayerImageForRead(1) == before);

    // A hiding mask grows to the path hidden, but inside the path.
    VLImageRGBA32 mask(40, 40, false);
    mask.Fill(KTRGBA32i(0xFF000000u));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
    view->GetModel()->SetMaskSelected(0, true);
    ASSERT_TRUE(paths->AddSubPath(0, Outline(QRectF(100, 100, 50, 50)), KTPathsListModel::Replace, true));
    // The mask has a foreground colour of its own, and its brightness ends up as mask alpha: white
    // gives 255 here and black gives 0 below.
    VLApplication::SetMaskForeground(QColor(Qt::white));
    panel->FillPathWithForeground();
    // The old mask covers 0 to 40 and the path 100 to 150, so their union is 150 by 150. The point
    // (60, 120) is in neither and shows what the enlargement itself was filled with.
    EXPECT_EQ(document->GetMaskRect(1), QRect(0, 0, 150, 150));
    EXPECT_EQ(MaskPixel(1, QPoint(10, 10)).a(), 255) << "the old mask";
    EXPECT_EQ(MaskPixel(1, QPoint(120, 120)).a(), 255) << "inside the path";
    EXPECT_EQ(MaskPixel(1, QPoint(60, 120)).a(), 0) << "the new area hides";
    // Undo brings back the small mask, so that the second fill has to enlarge it again, this time
    // by the rule for a revealing mask.
    History()->undo();
    // A revealing one reveals in the new area.
    ASSERT_TRUE(document->SetMaskType(1, true));
    VLApplication::SetMaskForeground(QColor(Qt::black));
    panel->FillPathWithForeground();
    EXPECT_EQ(MaskPixel(1, QPoint(60, 120)).a(), 255) << "the new area reveals";
    EXPECT_EQ(MaskPixel(1, QPoint(120, 120)).a(), 0) << "painted black";
}

} // namespace
