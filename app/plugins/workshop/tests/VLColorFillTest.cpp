// Fill layers through Layer > New fill layer and the layers list in a real
// document window: a new solid-colour layer with its live colour, OK as one
// row and its undo, Cancel leaving nothing behind, an existing layer edited
// and restored, and colour picking on the canvas. The live preview renders
// on the global pool: a burst of changes while one render runs, and OK or
// Cancel arriving during a render, are driven through a gate that holds the
// render until the interface thread waits for it.
#include "VLWorkshopFixtures.h"
#include "VLTestSupport.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTFillRenderer.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "SolidColorFillLayerData.h"
#include "VLApplication.h"
#include "VLColorDialog.h"
#include "VLActivateAction.h"
#include "VLColorFill.h"
#include "GradientFillLayerData.h"
#include "VLGradient.h"
#include "VLGradientFillDialog.h"
#include "GradientFillRendering.h"
#include "VLGradientFillGeometry.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLToolGroupManager.h"
#include "VLWorkshop.h"

#include <VLGradientFillReference.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSemaphore>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace {

// Gives each test a 60 x 40 document with one opaque raster layer, shown unscaled in its window.
// Index 0 is the composite and layers count from 1, while the model's rows count from 0 at the
// top: a fill layer inserted at index 1 is row 0 and pushes the raster layer to row 1.
class ColorFillTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The foreground colour belongs to the whole application, so the old one is kept for
        // TearDown; otherwise this test's green would leak into the next one.
        previousForeground = VLApplication::GetForeground();
        VLApplication::SetForeground(QColor(10, 200, 30));
        Load({{"Color fill layer menu", []() -> VLGeneralTool* { return new VLColorFill; }}});
        for (VLGeneralTool* tool : workshop->GetTools())
            if (auto* found = qobject_cast<VLColorFill*>(tool))
                fill = found;
        ASSERT_TRUE(fill);
        document = AddDocument(QStringLiteral("Fills"));
        document->SetDocumentSize(QSize(60, 40));
        VLImageRGBA32 image(60, 40);
        // Pixels are written as alpha, red, green, blue: this one is opaque with red 0x80, green
        // 0x40 and blue 0x20.
        image.Fill(KTRGBA32i(0xFF804020u));
        document->SetLayerImage(1, image);
        document->SetLayerPosition(1, QPoint(0, 0));
        std::atomic<bool> cancelled{false};
        // Composes on this thread, with a cancel flag that is never set, so the composite matches
        // the new layer when SetUp goes on.
        document->RebuildComposition(cancelled);
        view = WindowOf(document)->GetView();
        view->resize(200, 200);
        view->SetFactor(1.0, QPointF(0, 0));
        SelectRows({0});
        // Comes last, when document and selection are in place, because the tests expect the menu
        // entries to be usable from the start.
        fill->UpdateState();
    }
    void TearDown() override
    {
        VLApplication::SetForeground(previousForeground);
        WorkshopTest::TearDown();
    }
    void SelectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = view->GetLayerSelection();
        // Cleared once before the loop, and the rows are then added with Select; clearing per row
        // would keep just the last one. An empty list leaves nothing selected.
        selection->clearSelection();
        for (int row : rows)
            selection->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    quint32 PixelOf(uint index, const QPoint& at) const
    {
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        // A missing image reads as 0, which is fully transparent and so differs from the opaque
        // colours the tests compare with.
        return image ? image->GetPixel(at.x(), at.y()).value : 0u;
    }
    KestUndoStack* History() const { return view->GetHistory(); }
    // Until no preview render runs: each finish is heard through the render
    // watcher, which may start the one pending change.
    void AwaitPreview()
    {
        while (fill->IsRenderRunning()) {
            // The watcher reports the end of a render through this thread's event loop, so a
            // render that ends between the check and this connection is still heard by the wait.
            QSignalSpy finished(fill->GetRenderWatcher(), &QFutureWatcherBase::finished);
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(finished.wait(VLTest::Scaled(30000)));
        }
    }
    // Whether the layer holds exactly these pixels.
    bool LayerEquals(uint index, const VLImageRGBA32& expected) const
    {
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        // Sizes are compared first, so the loops below never read outside either image.
        if (!image || image->Width() != expected.Width() || image->Height() != expected.Height())
            return false;
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x)
                if (image->GetPixel(x, y).value != expected.GetPixel(x, y).value)
                    return false;
        return true;
    }

    VLColorFill* fill = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
    QColor previousForeground;
};

} // namespace

TEST_F(ColorFillTest, ANewSolidColorLayerFollowsTheDialogAndOkIsOneUndoableRow)
{
    ASSERT_TRUE(fill->GetFillLayerMenu());
    EXPECT_EQ(fill->GetFillLayerMenu()->title(), "New fill layer");
    ASSERT_TRUE(fill->GetSolidColorEntry());
    EXPECT_EQ(fill->GetSolidColorEntry()->text(), "Solid Color");
    EXPECT_TRUE(fill->GetSolidColorEntry()->isEnabled());
    const int layers = int(document->GetLayerCount());
    // Kept to show that the whole edit, colour changes included, moves the document state by one
    // step, and not until OK.
    const int state = document->GetDocumentState();

    fill->GetSolidColorEntry()->trigger();
    ASSERT_TRUE(fill->IsEditing());
    ASSERT_EQ(int(document->GetLayerCount()), layers + 1);
    EXPECT_EQ(document->GetLayerName(1), "Color Fill 1");
    EXPECT_EQ(document->GetLayerType(1), KTDocumentInterface::ColorFillLayer);
    EXPECT_TRUE(document->GetLockState());
    EXPECT_FALSE(fill->GetSolidColorEntry()->isEnabled()) << "the entries wait while the document is locked";
    // 10, 200, 30 from SetUp is 0A, C8, 1E. No wait comes before this read: the new layer has its
    // pixels as soon as the entry has been triggered.
    EXPECT_EQ(PixelOf(1, QPoint(5, 5)), 0xFF0AC81Eu) << "the foreground colour at first";

    fill->GetColorDialog()->SetColor(QColor(200, 0, 100));
    // The preview renders on another thread, so the pixel can be read only after it has ended.
    AwaitPreview();
    EXPECT_EQ(PixelOf(1, QPoint(30, 20)), 0xFFC80064u) << "the layer follows the dialog";
    // Still no history row: the preview changes the layer without recording anything.
    EXPECT_EQ(History()->index(), 0);
    fill->GetColorDialog()->Accept();
    EXPECT_FALSE(fill->IsEditing());
    EXPECT_FALSE(document->GetLockState());
    ASSERT_EQ(History()->index(), 1);
    EXPECT_EQ(History()->text(0), "New Color Fill Layer");
    EXPECT_EQ(document->GetDocumentState(), state + 1);
    QColor colour;
    ASSERT_TRUE(document->GetFillColor(1, colour));
    EXPECT_EQ(colour, QColor(200, 0, 100));
    // The far corner of the 60 x 40 canvas, which shows that the fill reaches its last pixel.
    EXPECT_EQ(PixelOf(1, QPoint(59, 39)), 0xFFC80064u);

    History()->undo();
    EXPECT_EQ(int(document->GetLayerCount()), layers);
    History()->redo();
    ASSERT_EQ(int(document->GetLayerCount()), layers + 1);
    ASSERT_TRUE(document->GetFillColor(1, colour));
    EXPECT_EQ(colour, QColor(200, 0, 100));

    // The next one counts on.
    fill->GetSolidColorEntry()->trigger();
    EXPECT_EQ(document->GetLayerName(1), "Color Fill 2");
    // Ends the open edit, so the test does not finish with a locked document.
    fill->GetColorDialog()->Reject();
}

TEST_F(ColorFillTest, CancelOnANewLayerLeavesNoLayerNoRowAndTheStateWhereItWas)
{
    const int layers = int(document->GetLayerCount());
    const int state = document->GetDocumentState();
    // The raster layer's name at index 1. The new layer takes that index during the edit, so
    // finding this name there again shows that Cancel removed it.
    const QString selectedBefore = document->GetLayerName(1);
    fill->OnNewSolidColorFillLayerCreate();
    ASSERT_TRUE(fill->IsEditing());
    // Not waited for, so Cancel may come while this colour is still being rendered.
    fill->GetColorDialog()->SetColor(QColor(1, 2, 3));
    fill->GetColorDialog()->Reject();
    EXPECT_FALSE(fill->IsEditing());
    EXPECT_EQ(int(document->GetLayerCount()), layers);
    EXPECT_EQ(History()->index(), 0);
    EXPECT_EQ(document->GetDocumentState(), state);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(fill->GetCurrentLayerIndex(), 1);
    EXPECT_EQ(document->GetLayerName(1), selectedBefore);
}

TEST_F(ColorFillTest, AnExistingLayerIsRestoredByCancelAndChangedByOkAsOneRow)
{
    // Inserted straight into the document, past the tool, so the history stays at index 0 and the
    // first row counted below is the one OK makes.
    ASSERT_TRUE(document->InsertFillLayer("Color Fill 1", 1, 0, new SolidColorFillLayerData(QColor(0, 0, 255))));
    SelectRows({0});
    fill->OnActivateFillLayer();
    ASSERT_TRUE(fill->IsEditing());
    EXPECT_EQ(fill->GetColorDialog()->GetColor(), QColor(0, 0, 255));
    fill->GetColorDialog()->SetColor(QColor(255, 255, 0));
    AwaitPreview();
    EXPECT_EQ(PixelOf(1, QPoint(3, 3)), 0xFFFFFF00u);
    fill->GetColorDialog()->Reject();
    QColor colour;
    ASSERT_TRUE(document->GetFillColor(1, colour));
    EXPECT_EQ(colour, QColor(0, 0, 255));
    // Read without a wait: Cancel has to put back the pixels, and not just the colour in the
    // record, before it returns.
    EXPECT_EQ(PixelOf(1, QPoint(3, 3)), 0xFF0000FFu);
    EXPECT_EQ(History()->index(), 0);

    fill->OnActivateFillLayer();
    fill->GetColorDialog()->SetColor(QColor(255, 255, 0));
    // OK follows the change directly, so it must take the dialog's latest colour whether or not
    // the preview has shown it.
    fill->GetColorDialog()->Accept();
    ASSERT_EQ(History()->index(), 1);
    EXPECT_EQ(History()->text(0), "Modify Color Fill Layer");
    ASSERT_TRUE(document->GetFillColor(1, colour));
    EXPECT_EQ(colour, QColor(255, 255, 0));
    History()->undo();
    ASSERT_TRUE(document->GetFillColor(1, colour));
    EXPECT_EQ(colour, QColor(0, 0, 255));

    // A raster layer has no fill record: nothing opens.
    SelectRows({1});
    // Opened before the call so that its message is captured. The text below has to match the
    // tool's log message letter for letter.
    LogCapture log;
    fill->OnActivateFillLayer();
    EXPECT_FALSE(fill->IsEditing());
    EXPECT_TRUE(log.Has("Unable to activate coplor fill layer. Wrong layer id."));
}

TEST_F(ColorFillTest, ACanvasClickPicksTheOpaqueColourAndAClickOffItChangesNothing)
{
    fill->OnNewSolidColorFillLayerCreate();
    ASSERT_TRUE(fill->IsEditing());
    // The composite under the new layer's colour; the dialog then shows
    // another colour without a new render.
    fill->GetColorDialog()->SetColor(QColor(12, 34, 56));
    AwaitPreview();
    std::atomic<bool> cancelled{false};
    // The click is expected to read the composite, so it is brought up to the new colour here
    // instead of waiting for a background pass.
    document->RebuildComposition(cancelled);
    {
        // With its signals blocked the dialog turns black without starting a render, and layer and
        // composite keep 12, 34, 56. Without this, the check below could not tell a picked colour
        // from the one already in the dialog.
        const QSignalBlocker quiet(fill->GetColorDialog());
        fill->GetColorDialog()->SetColor(QColor(0, 0, 0));
    }
    // The middle of canvas pixel (20, 10), so rounding in the mapping cannot land on its
    // neighbour.
    const QPoint at = view->mapFromScene(QPointF(20.5, 10.5));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    const QColor picked = fill->GetColorDialog()->GetColor();
    KTRGBA32i pixel;
    ASSERT_TRUE(document->GetLayerPixel(0, QPoint(20, 10), pixel));
    EXPECT_EQ(picked, QColor(12, 34, 56));
    EXPECT_EQ(picked, QColor(int(pixel.r()), int(pixel.g()), int(pixel.b())));
    EXPECT_EQ(picked.alpha(), 255);
    fill->GetColorDialog()->SetColor(QColor(9, 9, 9));
    AwaitPreview();
    // Outside the 60 x 40 canvas but inside the 200 x 200 view, so the click arrives and finds no
    // pixel to pick.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(QPointF(150, 150)));
    EXPECT_EQ(fill->GetColorDialog()->GetColor(), QColor(9, 9, 9));
    fill->GetColorDialog()->Reject();
}

// A backup round already reading the document when a solid-colour edit
// begins holds the pointer back: a click picks nothing until the round
// ends, then picks as usual.
TEST_F(ColorFillTest, WhileABackupReadsTheDocumentACanvasClickPicksNothing)
{
    ASSERT_TRUE(document->InsertFillLayer("Color Fill 1", 1, 0, new SolidColorFillLayerData(QColor(12, 34, 56))));
    std::atomic<bool> cancelled{false};
    // Puts 12, 34, 56 into the composite before the round starts; it is the colour the second
    // click is expected to pick.
    document->RebuildComposition(cancelled);
    SelectRows({0});
    document->SetDocumentState(1);
    {
        // The round is held before the edit begins, and that order is the case under test. The
        // inner scope ends the round before the document state is set back.
        HeldBackupRound round(main, document);
        ASSERT_TRUE(round.IsHeld());
        fill->OnActivateFillLayer();
        ASSERT_TRUE(fill->GetColorDialog());
        {
            // Black is set without signals, so the layer keeps its colour and an unchanged dialog
            // proves that the first click was ignored.
            const QSignalBlocker quiet(fill->GetColorDialog());
            fill->GetColorDialog()->SetColor(QColor(0, 0, 0));
        }
        const QPoint at = view->mapFromScene(QPointF(20.5, 10.5));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(fill->GetColorDialog()->GetColor(), QColor(0, 0, 0)) << "held back during the round";

        ASSERT_TRUE(round.Release());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(fill->GetColorDialog()->GetColor(), QColor(12, 34, 56)) << "picked once the round ended";
        fill->GetColorDialog()->Reject();
    }
    document->SetDocumentState(0);
}

// ---- gradient fill layers ------------------------------------------------------------

TEST(GradientFillGeometry, BaseLinesCentresAndRadii)
{
    GradientFillLayerData linear;
    linear.gradientScale = 50;
    ComputeGradientGeometry(linear, QSize(1000, 600));
    // The record's angle is left at its default, which has to be -90 for this to match; a scale of
    // 50 percent becomes the factor 0.5.
    EXPECT_EQ(linear.baseLine, GradientBaseLine(QRectF(0, 0, 1000, 600), -90, 0.5));
    EXPECT_EQ(linear.additionalValue, 0);
    GradientFillLayerData diamond;
    diamond.gradientStyle = 2;
    diamond.gradientAngle = 0;
    ComputeGradientGeometry(diamond, QSize(301, 401));
    // Half of 301 x 401 is 150.5 x 200.5. The start is cut to whole numbers, while the end keeps
    // its half.
    EXPECT_EQ(diamond.baseLine, QLineF(150, 200, 301, 200.5)) << "the integer centre, the exact base line end";

    GradientFillLayerData circular;
    circular.gradientStyle = 1;
    ComputeGradientGeometry(circular, QSize(300, 400));
    EXPECT_EQ(circular.baseLine.p1(), QPointF(150, 200));
    // The radius is half the diagonal: 300 x 400 has a diagonal of 500, which gives 250.
    EXPECT_EQ(circular.additionalValue, 250);
    circular.gradientScale = 50;
    ComputeGradientGeometry(circular, QSize(301, 401));
    EXPECT_EQ(circular.baseLine.p1(), QPointF(150, 200)) << "halves truncated";
    // The diagonal of 301 x 401 is about 501.4; half of it at 50 percent is about 125.35, cut to
    // 125.
    EXPECT_EQ(circular.additionalValue, 125);
    GradientFillLayerData angle;
    angle.gradientStyle = 3;
    angle.gradientAngle = -90;
    ComputeGradientGeometry(angle, QSize(300, 400));
    // A negative angle is stored in its positive form, -90 + 360 = 270, and the base line shrinks
    // to the centre point.
    EXPECT_EQ(angle.additionalValue, 270);
    EXPECT_EQ(angle.baseLine, QLineF(150, 200, 150, 200));
}

TEST_F(ColorFillTest, ANewGradientLayerFollowsItsDialogAndCancelOnAnEditRestoresEveryField)
{
    ASSERT_TRUE(fill->GetGradientEntry());
    EXPECT_EQ(fill->GetGradientEntry()->text(), "Gradient");
    fill->GetGradientEntry()->trigger();
    ASSERT_TRUE(fill->GetGradientDialog());
    EXPECT_EQ(document->GetLayerName(1), "Gradient Fill 1");
    int fillType = -1;
    ASSERT_TRUE(document->GetFillType(1, fillType));
    EXPECT_EQ(fillType, 1);
    fill->GetGradientDialog()->SetUserGradient(FromGradientStops({{0.0, Qt::red}, {1.0, Qt::blue}}));
    fill->GetGradientDialog()->SetAngle(0);
    // GetFillData gives a pointer to the base type, so each use casts it. It is asked for again
    // after Accept, since the commit may have put another record in its place.
    FillLayerDataBase* data = nullptr;
    ASSERT_TRUE(document->GetFillData(1, data));
    auto* record = dynamic_cast<GradientFillLayerData*>(data);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->gradientAngle, 0);
    EXPECT_EQ(record->baseLine, QLineF(0, 20, 60, 20)) << "left to right across the 60 x 40 canvas";
    fill->GetGradientDialog()->Accept();
    ASSERT_EQ(History()->index(), 1);
    EXPECT_EQ(History()->text(0), "New Gradient Fill Layer");
    const quint32 left = PixelOf(1, QPoint(0, 20)), right = PixelOf(1, QPoint(59, 20));
    // Red sits in bits 16 to 23 and blue in the lowest eight. The limit is 200 and not 255 because
    // the end pixels lie close to the colour stops rather than exactly on them.
    EXPECT_GT(left >> 16 & 0xFF, 200u) << "red on the left";
    EXPECT_GT(right & 0xFF, 200u) << "blue on the right";
    // Every pixel is the plain render of the committed record.
    {
        ASSERT_TRUE(document->GetFillData(1, data));
        const QImage expected = PaintGradientFillReference(QSize(60, 40), *dynamic_cast<GradientFillLayerData*>(data));
        // Differences are counted, so a wrong render gives one failure with a number instead of up
        // to 2400 separate ones.
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                differing += PixelOf(1, QPoint(x, y)) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    // Editing it: every field changed in the dialog comes back on Cancel.
    ASSERT_TRUE(document->GetFillData(1, data));
    // A copy by value: the edit below changes the layer's record, and a pointer to it would
    // compare the record with itself.
    const GradientFillLayerData before = *dynamic_cast<GradientFillLayerData*>(data);
    fill->OnActivateFillLayer();
    ASSERT_TRUE(fill->GetGradientDialog());
    EXPECT_EQ(fill->GetGradientDialog()->GetAngle(), 0);
    fill->GetGradientDialog()->SetGradientStyle(2);
    fill->GetGradientDialog()->SetAngle(45);
    fill->GetGradientDialog()->SetScale(50);
    fill->GetGradientDialog()->SetDrawOutside(true);
    fill->GetGradientDialog()->SetReverse(true);
    fill->GetGradientDialog()->Reject();
    ASSERT_TRUE(document->GetFillData(1, data));
    EXPECT_TRUE(*dynamic_cast<GradientFillLayerData*>(data) == before);
    EXPECT_EQ(History()->index(), 1);

    fill->OnActivateFillLayer();
    // One field differs from the committed record, so the undo below can be judged by
    // gradientReverse alone.
    fill->GetGradientDialog()->SetReverse(true);
    fill->GetGradientDialog()->Accept();
    ASSERT_EQ(History()->index(), 2);
    EXPECT_EQ(History()->text(1), "Modify Gradient Fill Layer");
    History()->undo();
    ASSERT_TRUE(document->GetFillData(1, data));
    EXPECT_FALSE(dynamic_cast<GradientFillLayerData*>(data)->gradientReverse);
}

// A tool in effect that refuses to step aside: no layer, no edit, no row.
TEST_F(WorkshopTest, AToolThatRefusesToStepAsideLeavesNoNewFillLayer)
{
    FixtureSetup setup;
    setup.name = "Stubborn";
    setup.id = "{fill-stubborn}";
    setup.position = 1;
    FixtureTool* stubborn = nullptr;
    VLColorFill* fill = nullptr;
    // Load runs these functions, and that is what sets both local pointers through the captured
    // references.
    Load({{"stubborn", [&]() -> VLGeneralTool* { return stubborn = new FixtureTool(setup); }},
          {"Color fill layer menu", [&]() -> VLGeneralTool* { return fill = new VLColorFill; }}});
    ASSERT_TRUE(stubborn && fill);
    KTDocumentInterface* document = AddDocument(QStringLiteral("Refused"));
    ASSERT_TRUE(Activate(stubborn));
    fill->UpdateState();
    // Refusal starts after the tool has become active. Both kinds of new layer are then tried, and
    // the checks below cover the two attempts together.
    stubborn->allowChange = false;
    const uint layers = document->GetLayerCount();
    const int state = document->GetDocumentState();
    fill->OnNewSolidColorFillLayerCreate();
    fill->OnNewGradientFillLayerCreate();
    EXPECT_FALSE(fill->IsEditing());
    EXPECT_EQ(document->GetLayerCount(), layers);
    EXPECT_EQ(document->GetDocumentState(), state);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(WindowOf(document)->GetView()->GetHistory()->index(), 0);
    // Lets the tool step aside again, so that the clean-up is not refused too.
    stubborn->allowChange = true;
}

// ---- the live preview on the pool ----------------------------------------------------

namespace {

// Holds every preview render at its start until it is opened, and opens it
// itself when the interface thread is about to wait for a running render
// (OK, Cancel): so a commit or a restore arrives while a render is still
// under way, whatever the scheduling.
class RenderGate
{
public:
    // Two semaphores work in opposite directions: m_entered tells the test that a render has
    // arrived, m_open lets one render go on. The arrival is signalled before the render blocks, so
    // after Entered() the render is at the gate and stays there until a permit comes.
    explicit RenderGate(VLColorFill* fill) : m_fill(fill)
    {
        VLColorFill::SetRenderHookForTesting([this] {
            ++started;
            m_entered.release();
            m_open.acquire();
        });
        // Runs when the tool is about to block on a render. Without this permit the interface
        // thread would wait for a render that is itself waiting for the gate, and neither would go
        // on.
        VLColorFill::SetWaitHookForTesting([this] {
            ++waits;
            m_open.release();
        });
    }
    ~RenderGate()
    {
        // A failed check may leave a render held: let it go before the
        // hooks go away.
        m_open.release(100);
        // Both hooks use this object's semaphores, so a running render has to end before the
        // object goes away.
        if (m_fill && m_fill->GetRenderWatcher())
            m_fill->GetRenderWatcher()->waitForFinished();
        VLColorFill::SetRenderHookForTesting(nullptr);
        VLColorFill::SetWaitHookForTesting(nullptr);
    }
    // A render has reached the gate.
    bool Entered() { return m_entered.tryAcquire(1, VLTest::Scaled(30000)); }
    // One permit passes one render; given before a render arrives, it is kept for the next one.
    void Open() { m_open.release(); }

    // Atomic because the hook counts on a pool thread while the test reads on the interface
    // thread. `waits` changes on the interface thread alone and can be a plain int.
    std::atomic<int> started{0};
    int waits = 0;

private:
    VLColorFill* m_fill;
    QSemaphore m_entered;
    QSemaphore m_open;
};

// One fill type's changes and the pixels they make: change k is a colour
// (solid) or an angle of a linear gradient.
struct PreviewCase
{
    // The name goes into SCOPED_TRACE, so a failure says which kind of fill it came from.
    const char* name;
    // The document's own fill type, 0 for solid and 1 for gradient, as passed to InsertFillLayer.
    int fillType;
};

const PreviewCase kPreviewCases[] = {{"solid colour", 0}, {"gradient", 1}};

} // namespace

// Lets one test body cover both kinds of fill: a change is just a number k, which Change sends to
// the open dialog and Expected turns into the pixels it should make.
class ColorFillPreviewTest : public ColorFillTest
{
protected:
    // Distinct for each k, so a stale render cannot pass for the latest: k = 1 is 20, 235, 7 and k
    // = 5 is 100, 155, 35. k has to stay within 0 to 12, since 13 would give a red of 260.
    static QColor ColourOf(int k) { return QColor(20 * k, 255 - 20 * k, 7 * k); }
    static int AngleOf(int k) { return 10 * k; }

    void StartNew(int fillType)
    {
        if (fillType == 0)
            fill->OnNewSolidColorFillLayerCreate();
        else
            fill->OnNewGradientFillLayerCreate();
    }
    // The dialog for this fill type must be open, so StartNew or an activation comes first.
    void Change(int fillType, int k)
    {
        if (fillType == 0)
            fill->GetColorDialog()->SetColor(ColourOf(k));
        else
            fill->GetGradientDialog()->SetAngle(AngleOf(k));
    }
    GradientFillLayerData* GradientRecord(uint index) const
    {
        FillLayerDataBase* data = nullptr;
        // Null when the layer has no fill record or the record is not a gradient.
        return document->GetFillData(index, data) ? dynamic_cast<GradientFillLayerData*>(data) : nullptr;
    }
    // The pixels change k makes: the document's own render of those values.
    VLImageRGBA32 Expected(int fillType, int k) const
    {
        const QSize canvas = document->GetLayerRect(0).size();
        if (fillType == 0)
            return KTFillRenderer::RenderSolid(canvas, ColourOf(k));
        // Works on a copy, so the document's record is untouched. Stops, style and scale come from
        // layer 1, which must be a gradient here; just the angle is replaced, and the geometry is
        // computed again because it depends on the angle.
        GradientFillLayerData record = *GradientRecord(1);
        record.gradientAngle = AngleOf(k);
        ComputeGradientGeometry(record, canvas);
        return KTFillRenderer::RenderGradient(canvas, record);
    }
};

// Every gradient style makes its layer through the dialog, and an edit of
// it renders again, on a pool of one thread, as on a machine of one
// processor: the preview renders inside a pool task, the only thread there
// is. A render that does not end in time gets a second thread to end on, so
// the test reports it and goes on.
TEST_F(ColorFillPreviewTest, EveryStyleRendersAndCommitsOnAPoolOfOneThread)
{
    // Lives to the end of the test, so previews and commits both run under the limit of one
    // thread.
    const VLTest::PoolThreads one(1);
    // Returns a bool instead of asserting, so the ASSERT_TRUE around it stops the test itself. The
    // ten rounds leave room for pending changes that start as a render ends.
    const auto previewEnds = [this] {
        for (int round = 0; fill->IsRenderRunning() && round < 10; ++round) {
            QSignalSpy finished(fill->GetRenderWatcher(), &QFutureWatcherBase::finished);
            if (!finished.wait(VLTest::Scaled(30000))) {
                // The limit is raised before the blocking wait: a render stuck waiting for a
                // second pool task would otherwise never end. The result stays false although the
                // render then finishes.
                QThreadPool::globalInstance()->setMaxThreadCount(2);
                fill->GetRenderWatcher()->waitForFinished();
                return false;
            }
        }
        return !fill->IsRenderRunning();
    };
    const QSize canvas = document->GetLayerRect(0).size();
    const int rows = History()->index();
    for (int style = 0; style < 4; ++style) {
        SCOPED_TRACE(style);
        fill->OnNewGradientFillLayerCreate();
        ASSERT_TRUE(fill->GetGradientDialog());
        fill->GetGradientDialog()->SetUserGradient(FromGradientStops({{0.0, Qt::red}, {1.0, Qt::blue}}));
        fill->GetGradientDialog()->SetGradientStyle(style);
        fill->GetGradientDialog()->SetAngle(30);
        ASSERT_TRUE(previewEnds()) << "the preview of the new layer";
        // The preview is compared with a fresh render of the record now in the layer, so record
        // and pixels have to agree.
        EXPECT_TRUE(LayerEquals(1, KTFillRenderer::RenderGradient(canvas, *GradientRecord(1))));
        fill->GetGradientDialog()->Accept();
        ASSERT_EQ(History()->index(), rows + 1);

        fill->OnActivateFillLayer();
        ASSERT_TRUE(fill->GetGradientDialog());
        // Moves to the next style and wraps round: 0 to 1, and 3 back to 0.
        fill->GetGradientDialog()->SetGradientStyle((style + 1) % 4);
        fill->GetGradientDialog()->SetReverse(true);
        ASSERT_TRUE(previewEnds()) << "the preview of the edit";
        fill->GetGradientDialog()->Accept();
        ASSERT_EQ(History()->index(), rows + 2);
        EXPECT_EQ(History()->text(rows + 1), "Modify Gradient Fill Layer");
        EXPECT_EQ(GradientRecord(1)->gradientStyle, (style + 1) % 4);
        EXPECT_TRUE(LayerEquals(1, KTFillRenderer::RenderGradient(canvas, *GradientRecord(1))));
        // The first undo takes back the edit, the second the new layer, so the next style starts
        // at the same history index `rows`.
        History()->undo();
        History()->undo();
    }
}

// Changes made while a render runs collapse into one pending change: after
// the running render exactly one more starts, with the latest values; the
// tool's activate action refuses a change of tools while either runs.
TEST_F(ColorFillPreviewTest, ABurstOfChangesRendersOnceMoreWithTheLatestValues)
{
    VLActivateAction other;
    VLToolGroupManager::Add(&other, QStringLiteral("{preview-other}"));
    for (const PreviewCase& c : kPreviewCases) {
        SCOPED_TRACE(c.name);
        // A new gate for each case, so its counters start at 0 and its hooks are gone before the
        // next case begins.
        RenderGate gate(fill);
        StartNew(c.fillType);
        ASSERT_TRUE(fill->IsEditing());
        VLActivateAction* own = fill->GetActivateAction();
        ASSERT_TRUE(own);
        EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), own) << "the tool is in effect for the edit";
        // Opening the edit starts no preview, so the first render counted is the one for change 1.
        EXPECT_EQ(gate.started, 0);

        Change(c.fillType, 1);
        // Waits until change 1 is held at the gate. The four changes that follow therefore arrive
        // during a running render, whatever the timing.
        ASSERT_TRUE(gate.Entered());
        EXPECT_TRUE(fill->IsRenderRunning());
        EXPECT_FALSE(own->IsAllowChange());
        EXPECT_FALSE(VLToolGroupManager::Activate(&other)) << "no change of tools during a render";
        for (int k = 2; k <= 5; ++k)
            Change(c.fillType, k);
        EXPECT_TRUE(fill->IsChangePending());
        EXPECT_EQ(gate.started, 1) << "the changes wait for the running render";

        // The spy is connected before the gate opens, so the end of the render cannot be missed.
        QSignalSpy finished(fill->GetRenderWatcher(), &QFutureWatcherBase::finished);
        gate.Open();
        ASSERT_TRUE(finished.wait(VLTest::Scaled(30000)));
        // The second render may already have started, but it is held at the gate, so the layer
        // still shows change 1.
        EXPECT_TRUE(LayerEquals(1, Expected(c.fillType, 1))) << "the first render's pixels are in the layer";
        ASSERT_TRUE(gate.Entered()) << "the pending change starts as the running render ends";
        EXPECT_EQ(gate.started, 2);
        EXPECT_FALSE(fill->IsChangePending());
        EXPECT_FALSE(own->IsAllowChange());

        gate.Open();
        AwaitPreview();
        // Five changes and two renders: 1 at once, then 5; 2, 3 and 4 were replaced while they
        // waited.
        EXPECT_EQ(gate.started, 2) << "one render for the whole burst";
        EXPECT_TRUE(LayerEquals(1, Expected(c.fillType, 5))) << "the latest values";
        EXPECT_TRUE(own->IsAllowChange());

        if (c.fillType == 0)
            fill->GetColorDialog()->Reject();
        else
            fill->GetGradientDialog()->Reject();
        EXPECT_FALSE(fill->IsEditing());
        EXPECT_NE(VLToolGroupManager::GetImplicitAction(), own) << "the tool lets go at the end of the edit";
    }
    // `other` is a local object, so it is taken out of the manager before it is destroyed.
    VLToolGroupManager::Remove(&other);
}

// Cancel while a render of a change is under way on an existing layer: the
// render ends first, then the layer gets back every pixel and every field.
TEST_F(ColorFillPreviewTest, CancelDuringARenderRestoresTheLayerExactly)
{
    for (const PreviewCase& c : kPreviewCases) {
        SCOPED_TRACE(c.name);
        FillLayerDataBase* record = nullptr;
        if (c.fillType == 0) {
            record = new SolidColorFillLayerData(QColor(0, 0, 255));
        } else {
            auto* gradient = new GradientFillLayerData;
            gradient->gradientStops = {{0.0, Qt::red}, {1.0, Qt::blue}};
            gradient->gradientAngle = 0;
            // The base line derives from angle, scale and canvas size, so it is filled in before
            // the record goes into the document.
            ComputeGradientGeometry(*gradient, QSize(60, 40));
            record = gradient;
        }
        ASSERT_TRUE(document->InsertFillLayer("Fill", 1, c.fillType, record));
        // The solid layer of the first case stays in the document; the gradient is inserted above
        // it, so row 0 and index 1 mean the new layer in both cases.
        SelectRows({0});
        // A clone, so a render that writes into the layer cannot alter the pixels it is compared
        // with.
        const VLImageRGBA32 before = document->GetLayerImageForRead(1)->Clone();
        const GradientFillLayerData gradientBefore = c.fillType == 1 ? *GradientRecord(1) : GradientFillLayerData();
        const int rows = History()->index();

        RenderGate gate(fill);
        fill->OnActivateFillLayer();
        ASSERT_TRUE(fill->IsEditing());
        Change(c.fillType, 3);
        // Without this, Cancel might come before the render has started, and the wait counted
        // below would not be certain.
        ASSERT_TRUE(gate.Entered());
        if (c.fillType == 0)
            fill->GetColorDialog()->Reject();
        else
            fill->GetGradientDialog()->Reject();
        EXPECT_EQ(gate.waits, 1) << "Cancel waited for the running render";
        EXPECT_EQ(gate.started, 1);
        EXPECT_FALSE(fill->IsEditing());
        EXPECT_FALSE(fill->IsRenderRunning());
        EXPECT_TRUE(LayerEquals(1, before)) << "every pixel back";
        if (c.fillType == 0) {
            QColor colour;
            ASSERT_TRUE(document->GetFillColor(1, colour));
            EXPECT_EQ(colour, QColor(0, 0, 255));
        } else {
            EXPECT_TRUE(*GradientRecord(1) == gradientBefore) << "every field back";
        }
        EXPECT_EQ(History()->index(), rows);
        // Lets the end of the render, which may still be queued, be delivered. A late result or a
        // forgotten pending change would show in the two checks that follow.
        QCoreApplication::processEvents();
        EXPECT_EQ(gate.started, 1) << "nothing renders after the edit";
        EXPECT_TRUE(LayerEquals(1, before));
    }
}

// OK while a render runs and a newer change waits: the running render ends,
// the waiting one never renders, and the one row commits the latest values;
// the layer's pixels are the render of what was committed.
TEST_F(ColorFillPreviewTest, OkDuringARenderCommitsTheLatestValues)
{
    for (const PreviewCase& c : kPreviewCases) {
        SCOPED_TRACE(c.name);
        // Read for each case, because the row committed by the first case stays: the gradient
        // starts at index 1 and ends at 2.
        const int rows = History()->index();
        RenderGate gate(fill);
        StartNew(c.fillType);
        ASSERT_TRUE(fill->IsEditing());
        Change(c.fillType, 1);
        ASSERT_TRUE(gate.Entered());
        // Change 1 is held at the gate, so change 2 can only be noted as pending. OK then has to
        // commit values that no preview has shown.
        Change(c.fillType, 2);
        EXPECT_TRUE(fill->IsChangePending());
        if (c.fillType == 0)
            fill->GetColorDialog()->Accept();
        else
            fill->GetGradientDialog()->Accept();
        EXPECT_EQ(gate.waits, 1) << "OK waited for the running render";
        EXPECT_FALSE(fill->IsEditing());
        QCoreApplication::processEvents();
        EXPECT_EQ(gate.started, 1) << "the waiting change is not rendered";
        ASSERT_EQ(History()->index(), rows + 1);
        EXPECT_EQ(History()->text(rows), c.fillType == 0 ? "New Color Fill Layer" : "New Gradient Fill Layer");
        if (c.fillType == 0) {
            QColor colour;
            ASSERT_TRUE(document->GetFillColor(1, colour));
            // Change 2 is the colour 40, 215, 14, or an angle of 20 for the gradient.
            EXPECT_EQ(colour, ColourOf(2));
        } else {
            ASSERT_TRUE(GradientRecord(1));
            EXPECT_EQ(GradientRecord(1)->gradientAngle, AngleOf(2));
        }
        // The preview hook ran once, for change 1, yet the layer holds the pixels of change 2: OK
        // makes the committed pixels itself, outside the hooked preview.
        EXPECT_TRUE(LayerEquals(1, Expected(c.fillType, 2))) << "the committed values' pixels";
    }
}
