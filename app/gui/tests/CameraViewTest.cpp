// The magnifier: grid lines on document pixel borders and their blending,
// the look point near an edge, wheel steps, scale bounds and signals, the
// scale factors and zoom steps it refuses, and a document closed while a
// picture is being made.

#include "CameraView.h"
#include "PanelTestSupport.h"
#include "VLGuiTestHelpers.h"

#include <VLCMSManager.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Checks the magnifier by comparing single pixels of the picture it makes. A typical test builds a
// document of one colour, sets scale, grid and look point on a shown view, and calls SetDocument.
// SettleRenders must come before GetResultImage, because the picture is made by a task that runs
// apart from the call. Tests that care about the tasks themselves count or hold them with a
// RenderTaskGate. Where a test releases its document while the view has no more use for it, the
// view is destroyed first.
class CameraViewTest : public PanelDocumentTest
{
protected:
    // Showing the view already asks for a picture, and this returns without waiting for it. A test
    // that counts or holds tasks has to settle that first one or allow for it.
    static std::unique_ptr<CameraView> ShownView(QSize size)
    {
        auto view = std::make_unique<CameraView>();
        view->resize(size);
        view->show();
        view->DisplayCursorPos(false);
        return view;
    }
};

// The delta is in Qt's eighths of a degree, so 120 is one notch of a common wheel. sendEvent
// delivers before it returns, and the new scale can be read straight after.
void Wheel(CameraView& view, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &event);
}

} // namespace

// The expected columns rest on the look point. At scale 4 a view of 64 shows 16 document pixels,
// and around 32 these are 24 to 39. Column 0 therefore starts on a pixel border, and further
// borders follow at 4, 8 and so on.
TEST_F(CameraViewTest, GridLinesFallOnDocumentPixelBordersAndBlendByType)
{
    struct Case
    {
        const char* name;
        quint32 document;
        double scale;
        int grid;
        // False also where a grid is drawn but cannot be seen: lightening leaves white as it is
        // and darkening leaves black as it is, whatever the colour of the line.
        bool linesBlack;
    };
    const Case cases[] = {
        {"scale 3 draws no grid", 0xFFFFFFFFu, 3, CameraView::GridStandard, false},
        {"standard at scale 4", 0xFFFFFFFFu, 4, CameraView::GridStandard, true},
        {"lighten over white", 0xFFFFFFFFu, 4, CameraView::GridLighten, false},
        {"darken over black", 0xFF000000u, 4, CameraView::GridDarken, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTDocumentInterface* document = DocumentOf(Filled(64, 64, c.document));
        auto view = ShownView(QSize(64, 64));
        view->SetScaleFactor(c.scale);
        view->SetGridType(c.grid);
        view->SetLookPoint(QPoint(32, 32));
        view->SetDocument(document, 0);
        SettleRenders();
        const QImage picture = view->GetResultImage();
        ASSERT_EQ(picture.size(), QSize(64, 64));
        // Row 30 lies inside a document pixel, since 30 is no multiple of 4. A horizontal grid
        // line would turn the whole row black.
        for (int x = 0; x < 64; ++x) {
            const bool border = std::fmod(x, c.scale) == 0;
            const quint32 expected = c.linesBlack && border ? 0xFF000000u : c.document;
            EXPECT_EQ(picture.pixel(x, 30), expected) << "column " << x;
        }
        // The view still shows the document, so it goes before the document is released.
        view.reset();
        KTDocumentFactory::Instance()->Release(document);
    }
}

// The picture has the screen's own density, fractional ones included: made
// at the whole part of 1.5 and stretched, the grid lines came out one and two
// screen pixels wide. The test below runs this at 1.25, 1.5 and 2.
TEST_F(CameraViewTest, ThePictureHasTheScreensDensity)
{
    KTDocumentInterface* document = DocumentOf(Filled(64, 64, 0xFFFFFFFFu));
    auto view = ShownView(QSize(64, 40));
    const double ratio = view->devicePixelRatioF();
    view->SetScaleFactor(4);
    view->SetGridType(CameraView::GridStandard);
    view->SetLookPoint(QPoint(32, 32));
    view->SetDocument(document, 0);
    SettleRenders();
    const QImage picture = view->GetResultImage();
    EXPECT_DOUBLE_EQ(picture.devicePixelRatioF(), ratio);
    // At a ratio of 1.5 the view of 64 by 40 needs a picture of 96 by 60 pixels, at 1.25 one of 80
    // by 50.
    EXPECT_EQ(picture.size(), QSize(qRound(64 * ratio), qRound(40 * ratio)));
    // One screen pixel of grid line every four, across a row between the
    // horizontal lines (the look point puts the columns' lines at 0, 4, ...).
    int row = 0;
    // Column 1 never holds a vertical line, so a pixel there that is not white belongs to a
    // horizontal one. The loop stops at the first row free of them.
    while (row < picture.height() && picture.pixel(1, row) != 0xFFFFFFFFu)
        ++row;
    ASSERT_LT(row, picture.height());
    // The period is 4 at every ratio, because the scale counts screen pixels for each document
    // pixel. A stretched picture would break it.
    for (int x = 0; x < picture.width(); ++x)
        EXPECT_EQ(picture.pixel(x, row), x % 4 == 0 ? 0xFF000000u : 0xFFFFFFFFu) << "column " << x;
    view.reset();
    KTDocumentFactory::Instance()->Release(document);
}

// Runs the test above again in scaled runs, finding it by its name, so the string has to change
// when that test is renamed.
TEST(CameraViewHighDensity, ThePictureHasTheScreensDensityAtFractionalAndDoubleRatios)
{
    // Keeps a scaled run from starting further scaled runs.
    if (VLGuiTest::InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    VLGuiTest::ExpectPassesWhenScaled(QStringLiteral("CameraViewTest.ThePictureHasTheScreensDensity"));
}

// At scale 2 a view of 40 shows 20 columns. Centred on 98 they would reach past the image, so the
// section is pushed back to columns 80 to 99. The blue column 99 then fills x 38 and 39, and x 37
// still belongs to column 98.
TEST_F(CameraViewTest, ALookPointNearTheRightEdgeShowsTheLastColumnAtTheRightEdge)
{
    VLImageRGBA32 image = Filled(100, 10, 0xFFFFFFFFu);
    for (int y = 0; y < 10; ++y)
        image.SetPixel(99, y, 0xFF0000FFu);
    KTDocumentInterface* document = DocumentOf(image);
    auto view = ShownView(QSize(40, 10));
    view->SetScaleFactor(2.0);
    view->SetLookPoint(QPoint(98, 5));
    view->SetDocument(document, 0);
    SettleRenders();
    const QImage picture = view->GetResultImage();
    ASSERT_EQ(picture.width(), 40);
    EXPECT_EQ(picture.pixel(39, 4), 0xFF0000FFu);
    EXPECT_EQ(picture.pixel(38, 4), 0xFF0000FFu);
    EXPECT_EQ(picture.pixel(37, 4), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(0, 4), 0xFFFFFFFFu);
}

TEST_F(CameraViewTest, WheelDeltasStepOnceForEveryFortyEighthsInOneDirection)
{
    struct Case
    {
        const char* name;
        std::vector<int> deltas;
        // The scale expected after the delta at the same index, so both lists need the same
        // length.
        std::vector<double> scales;
    };
    // A delta of 30 stays below the 40 needed, and a second one brings the sum to 60 and makes a
    // step. Turning back does not add up to a step. A delta of 360 gives one step too, not one for
    // each 40 it contains.
    const Case cases[] = {
        {"one notch", {120}, {2}},
        {"two quarter notches", {30, 30}, {1, 2}},
        {"back and forth", {30, -30}, {1, 1}},
        {"a large delta is one step", {360}, {2}},
    };
    for (const Case& c : cases) {
        // A new view for each case starts at scale 1 with no delta left over from the case before.
        CameraView view;
        for (size_t i = 0; i < c.deltas.size(); ++i) {
            Wheel(view, c.deltas[i]);
            EXPECT_EQ(view.GetScaleFactor(), c.scales[i]) << c.name << " event " << i;
        }
        // Lets the renders asked for by the steps end while the view still exists.
        SettleRenders();
    }
}

TEST_F(CameraViewTest, ScaleChangesAnnounceBothFormsInOrderWithinTheirBounds)
{
    CameraView view;
    // Both connections write to one list, which is what makes the order of the two signals
    // visible.
    QStringList heard;
    QObject::connect(&view, qOverload<double>(&CameraView::ScaleChanged),
                     [&](double scale) { heard << QStringLiteral("double %1").arg(scale); });
    QObject::connect(&view, qOverload<int>(&CameraView::ScaleChanged),
                     [&](int scale) { heard << QStringLiteral("int %1").arg(scale); });

    view.SetScaleFactor(32);
    // Drops what the step to 32 announced, so that the list shows ZoonIn alone.
    heard.clear();
    view.ZoonIn();
    EXPECT_TRUE(heard.isEmpty()) << "at the maximum already";
    view.SetScaleFactor(64);
    EXPECT_EQ(heard, QStringList({"double 64", "int 64"})) << "SetScaleFactor is not clamped";
    view.SetScaleFactor(4.0);
    EXPECT_EQ(view.GetZoomText(), QStringLiteral("4 : 1"));

    view.SetScaleFactor(1);
    // Setting a range moves a scale outside it to the nearer bound, here from 1 up to 2.
    view.SetScaleFactorRange(2, 8);
    EXPECT_EQ(view.GetScaleFactor(), 2);
    view.SetScaleFactor(16);
    // The range is the same as before but still applies again: SetScaleFactor had accepted 16, and
    // this call brings it down to 8.
    view.SetScaleFactorRange(2, 8);
    EXPECT_EQ(view.GetScaleFactor(), 8);
    // Refused are a lower bound of 0 and a lower bound above the upper one. From 8, two halvings
    // then end at 2.
    view.SetScaleFactorRange(0, 8);
    view.SetScaleFactorRange(9, 8);
    view.ZoonOut();
    view.ZoonOut();
    EXPECT_EQ(view.GetScaleFactor(), 2) << "the refused ranges left (2, 8)";
    SettleRenders();
}

TEST_F(CameraViewTest, ScaleFactorsAndZoomStepsThatCannotWorkAreIgnored)
{
    CameraView view;
    view.SetScaleFactor(4.0);
    QSignalSpy changed(&view, qOverload<double>(&CameraView::ScaleChanged));
    // NaN needs a test of its own in the setter, since every ordered comparison with it is false
    // and a plain check for values up to 0 lets it through.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        view.SetScaleFactor(bad);
    EXPECT_EQ(view.GetScaleFactor(), 4.0);
    EXPECT_EQ(changed.count(), 0);
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()})
        view.SetZoomStep(bad);
    // Doubling from 4 to 8 shows that none of the refused steps was stored.
    view.ZoonIn();
    EXPECT_EQ(view.GetScaleFactor(), 8.0) << "the step stayed 2";

    // Tiny but positive, so it is accepted, unlike the values above. It is the tile that has to
    // stay bounded here.
    view.SetScaleFactor(0.0001);
    const int ratio = int(view.devicePixelRatioF());
    EXPECT_LE(view.GetCheckerboardTile().width(), 256 * ratio) << "the tile is capped";
    view.SetScaleFactor(0.5);
    EXPECT_EQ(view.GetCheckerboardTile().width(), 2 * 18 * ratio);
    SettleRenders();
}

TEST_F(CameraViewTest, ClosingTheShownDocumentWaitsForTheTaskAndLeavesNoDocumentWork)
{
    // Declared first so that the directory outlives the manager, which is released at the end of
    // the test, after the view.
    QTemporaryDir profiles;
    VLCMSManager::InitInstance(profiles.path());
    KTDocumentInterface* document = DocumentOf(Filled(32, 32, 0xFF336699u));
    auto view = ShownView(QSize(32, 32));
    // The picture asked for by the first show ends before a task is held.
    SettleRenders();
    RenderTaskGate tasks(view.get());

    // Lets the held task go as the close begins (connected before the view,
    // so it runs first); the view's own close handling must then wait for the
    // task, which still reads the document (a sanitizer run sees a read of a
    // destroyed document otherwise).
    QObject::connect(document, &KTDocumentInterface::AboutToClose, [&] { tasks.Release(); });
    // The gate closes before SetDocument, so the task for this document is the one held. Waiting
    // for its start makes sure it is under way when the document closes.
    tasks.Hold();
    view->SetDocument(document, 0);
    tasks.WaitForStart();
    KTDocumentFactory::Instance()->Release(document);
    SettleRenders();
    EXPECT_TRUE(view->GetResultImage().isNull()) << "the next picture has no document";

    const int before = tasks.Count();
    // A change of the colour profile would call for a new picture of a shown document. With the
    // document gone the count of tasks must stay the same.
    emit VLCMSManager::GetInstance()->WorkingRGBIndexChanged(1);
    SettleRenders();
    EXPECT_EQ(tasks.Count(), before);
    view.reset();
    VLCMSManager::ReleaseInstance();
}

TEST_F(CameraViewTest, AnotherLayerOfTheShownDocumentKeepsTheLayerAndZoomTextOnlyRepaints)
{
    KTDocumentInterface* document = DocumentOf(Filled(16, 16, 0xFF00FF00u));
    auto view = ShownView(QSize(16, 16));
    RenderTaskGate tasks(view.get());
    view->SetDocument(document, 0);
    SettleRenders();
    // Taken once the picture of layer 0 is complete, so any later increase comes from the two
    // calls below.
    const int before = tasks.Count();
    view->SetDocument(document, 1);
    view->DisplayCurrentZoom(false);
    // A task started by those calls would have to show up here, before the counts are compared.
    SettleRenders();
    EXPECT_EQ(tasks.Count(), before);
    EXPECT_EQ(view->GetResultImage().pixel(8, 8), 0xFF00FF00u);
}

// At the starting scale of 1 the layer of 10 by 10 is smaller than the view, so the look point
// cannot shift it. It fills 0 to 9 in both directions.
TEST_F(CameraViewTest, ASmallLayerSitsAtTheTopLeftAndImageModeCentresTheLookPixel)
{
    KTDocumentInterface* document = DocumentOf(Filled(10, 10, 0xFFFF0000u));
    auto view = ShownView(QSize(40, 40));
    view->SetLookPoint(QPoint(5, 5));
    view->SetDocument(document, 0);
    SettleRenders();
    QImage picture = view->GetResultImage();
    ASSERT_EQ(picture.size(), QSize(40, 40));
    EXPECT_EQ(picture.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(picture.pixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(picture.pixel(10, 10)), 0) << "transparent beyond the layer";
    EXPECT_EQ(qAlpha(picture.pixel(39, 0)), 0);

    // Without a document: the source image, the look pixel in the middle.
    view->SetDocument(nullptr, 0);
    QImage source(100, 100, QImage::Format_ARGB32);
    source.fill(0xFFFFFFFFu);
    source.setPixel(50, 50, 0xFF0000FFu);
    // At scale 4 the view of 40 shows 10 source columns, 45 to 54 around the look point. Pixel 50
    // begins at (50 - 45) * 4 = 20 and ends at 23, and x 19 and 24 belong to its white neighbours.
    view->SetScaleFactor(4.0);
    view->SetLookPoint(QPoint(50, 50));
    view->SetImage(source);
    SettleRenders();
    picture = view->GetResultImage();
    ASSERT_EQ(picture.size(), QSize(40, 40));
    for (int y = 20; y < 24; ++y)
        for (int x = 20; x < 24; ++x)
            EXPECT_EQ(picture.pixel(x, y), 0xFF0000FFu) << x << "," << y;
    EXPECT_EQ(picture.pixel(19, 20), 0xFFFFFFFFu);
    EXPECT_EQ(picture.pixel(24, 20), 0xFFFFFFFFu);
}
