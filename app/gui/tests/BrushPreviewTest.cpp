// The stroke preview with real brushes and the real painter: when it paints
// (hidden, shown, during a stroke), the wave and its canvas in device
// pixels, the pixel rules of a dab, and the error path.

#include "BrushPanelTestSupport.h"
#include "VLTestSupport.h"

#include "IBrushAirbrush.h"
#include "IBrushDualBrush.h"
#include "IBrushTransfer.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "VLBrushPixels.h"
#include "VLBrushPreviewFunction.h"
#include "VLCompose.h"

#include <VLPixelRatioRound.h>

#include <QPointer>
#include <QSemaphore>

#include <atomic>
#include <cmath>
#include <deque>

using namespace VLBrushPanelTest;

namespace {

// Drives the stroke preview at three levels: the BrushPreview widget with its painter, the preview
// function that puts dabs on a plain QImage, and the free functions that combine a dual brush. The
// widget tests start a stroke with SetBrush or show, wait for PaintFinished through a signal spy
// and then read the shown image. The function tests need no widget and no waiting: SetTarget names
// the canvas, Begin clears it, and PaintDab writes to it at once. The last test swaps in its own
// tracer through a static maker, which the fixture's destructor resets for the tests that follow.
class BrushPreviewTest : public BrushPagesTest
{
protected:
    BrushPreviewTest() { EXPECT_NE(LoadedBrushFactory(), nullptr); }
    ~BrushPreviewTest() override { BrushPreview::SetProcessorMakerForTesting({}); }

    // Opacity is a percentage. Callers vary the size where they need to tell afterwards which of
    // several brushes was painted.
    IBrush* HardBrush(int size, int opacity = 100)
    {
        IBrush* brush = MakeBrush();
        brush->SetSize(size);
        brush->SetHardness(100);
        brush->SetOpacity(opacity);
        return brush;
    }

    // Takes x and y in the image's own pixels; the device pixel ratio plays no part in
    // QImage::pixel. The answer runs from 0 to 255.
    static int Alpha(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }
};

// A brush of the engine with transfer answers of the test's choosing.
class TransferProbe : public VLProbeBrush
{
public:
    // Percentages handed out front first, one for each call of GetPreviewOpacity. Once they are
    // used up the answer is 100, so a dab that asked more often than expected would shift the
    // answers of later dabs.
    std::deque<double> opacities;
    bool IsActive() const override { return true; }
    double GetPreviewOpacity() override
    {
        const double value = opacities.empty() ? 100.0 : opacities.front();
        if (!opacities.empty())
            opacities.pop_front();
        return value;
    }
    double GetPreviewFlow() override { return 100.0; }
};

// Follows one spy through the whole test, so the counts passed to WaitForStrokes are totals since
// the spy was made, not further strokes to wait for.
TEST_F(BrushPreviewTest, PaintsOnlyWhileShownAndFoldsRequestsDuringAStroke)
{
    BrushPreview preview;
    preview.resize(200, 60);
    IBrush* brush = HardBrush(12);
    preview.SetBrush(brush);
    ASSERT_NE(preview.Painter(), nullptr);
    EXPECT_FALSE(preview.IsPainting()) << "a hidden preview paints nothing";
    // Attached while the preview is still hidden, so the end of the very first stroke is counted
    // too.
    QSignalSpy finished(preview.Painter(), &VLBrushPainter::PaintFinished);
    preview.show();
    EXPECT_TRUE(preview.IsPainting()) << "showing it paints";
    ASSERT_TRUE(WaitForStrokes(finished, 1));
    EXPECT_FALSE(preview.IsPainting());
    EXPECT_EQ(preview.ShownImage().size(), QSize(200, 60));

    // Three requests while a stroke runs: one more stroke, with the last.
    preview.SetBrush(HardBrush(20));
    // The requests below are folded only if this stroke is still running, so the test stops here
    // if it is not.
    ASSERT_TRUE(preview.IsPainting());
    preview.SetBrush(HardBrush(6));
    IBrush* last = HardBrush(9);
    preview.SetBrush(last);
    // Three in all: the stroke of size 12, the one of size 20, and a single one for the two
    // requests made meanwhile. Size 6 never gets a stroke of its own.
    ASSERT_TRUE(WaitForStrokes(finished, 3));
    // Gives a surplus stroke the chance to report itself before the exact count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 3);
    EXPECT_FALSE(preview.IsPainting());
    ASSERT_NE(preview.Painter()->GetBrush(), nullptr);
    EXPECT_EQ(preview.Painter()->GetBrush()->GetSize(), last->GetSize());

    // No brush: the last picture stays and nothing is painted.
    const QImage before = preview.ShownImage();
    preview.SetBrush(nullptr);
    EXPECT_FALSE(preview.IsPainting());
    EXPECT_EQ(preview.ShownImage(), before);
}

TEST_F(BrushPreviewTest, WaveAndCanvasAreInDevicePixels)
{
    // The ratio is shared by the whole process, so it is kept here and put back once the preview
    // of the inner block is gone.
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    VLPixelRatioRound::SetPixelRatio(2.0);
    {
        BrushPreview preview;
        preview.resize(100, 50);
        preview.show();
        const QRectF bounds = preview.Path().boundingRect();
        // A widget of 100 by 50 at ratio 2 has 200 by 100 device pixels. The wave leaves 25 of
        // them free on either side, 25 to 175, and swings 10 around the middle line at 50.
        EXPECT_DOUBLE_EQ(bounds.left(), 25.0);
        EXPECT_DOUBLE_EQ(bounds.right(), 175.0);
        // The tolerance leaves room for a crest that falls between two points of the path.
        EXPECT_NEAR(bounds.top(), 40.0, 0.05);
        EXPECT_NEAR(bounds.bottom(), 60.0, 0.05);
        // Upwards first: y grows downwards.
        EXPECT_LT(preview.Path().elementAt(10).y, 50.0);
        preview.SetBrush(HardBrush(10));
        QSignalSpy finished(preview.Painter(), &VLBrushPainter::PaintFinished);
        ASSERT_TRUE(WaitForStrokes(finished, 1));
        EXPECT_EQ(preview.ShownImage().size(), QSize(200, 100));
        // With the ratio stored in it, the image of 200 by 100 pixels covers exactly the 100 by 50
        // of the widget.
        EXPECT_DOUBLE_EQ(preview.ShownImage().devicePixelRatio(), 2.0);
    }
    VLPixelRatioRound::SetPixelRatio(ratio);

    BrushPreview narrow;
    narrow.resize(40, 50);
    narrow.show();
    // The path is not empty even then, so code that reads its first element still finds one.
    EXPECT_EQ(narrow.Path().elementCount(), 1) << "a wave too short has its first point only";
}

// Measures each painted pixel from its centre, hence the 0.5, to the nearest point of the wave.
// Only the points are tried and not the segments between them, so the check relies on the points
// lying close together. For size 20 the limit is 10 plus 1 pixel for the soft edge.
TEST_F(BrushPreviewTest, HardRoundBrushStaysWithinHalfItsSizeOfTheWave)
{
    BrushPreview preview;
    preview.resize(540, 90);
    preview.show();
    const int size = 20;
    preview.SetBrush(HardBrush(size));
    QSignalSpy finished(preview.Painter(), &VLBrushPainter::PaintFinished);
    ASSERT_TRUE(WaitForStrokes(finished, 1));
    const QImage shown = preview.ShownImage();
    const QPainterPath& path = preview.Path();
    int painted = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (Alpha(shown, x, y) == 0)
                continue;
            ++painted;
            double nearest = 1e9;
            for (int i = 0; i < path.elementCount(); i += 1)
                nearest = std::min(nearest, std::hypot(path.elementAt(i).x - (x + 0.5), path.elementAt(i).y - (y + 0.5)));
            ASSERT_LE(nearest, size / 2.0 + 1.0) << x << "," << y;
        }
    }
    // An empty picture would pass the loop above without a single check.
    EXPECT_GT(painted, 1000);
}

TEST_F(BrushPreviewTest, LoneDabAtHalfOpacityShowsAQuarter)
{
    // A new QImage has undefined contents and is not filled here. The zero alpha checked far from
    // the dab depends on Begin having cleared the target.
    QImage canvas(80, 80, QImage::Format_ARGB32);
    VLBrushPreviewFunction function;
    function.SetTarget(&canvas);
    function.Begin();
    IBrush* brush = HardBrush(30, 50);
    function.PaintDab(brush, QPointF(40, 40));
    const int centre = Alpha(canvas, 40, 40);
    // A quarter of 255 is 63.75, so both the truncated and the rounded value are accepted.
    EXPECT_TRUE(centre == 63 || centre == 64) << centre;
    EXPECT_EQ(Alpha(canvas, 2, 2), 0);

    // Overlapping dabs build up towards half.
    for (int i = 0; i < 40; ++i)
        function.PaintDab(brush, QPointF(40, 40));
    // After 41 dabs on one spot the alpha has settled near half of 255, which is 127.5. The
    // brush's opacity limits the whole stroke, however many dabs overlap.
    EXPECT_NEAR(Alpha(canvas, 40, 40), 127, 2);
}

TEST_F(BrushPreviewTest, TransferCeilingAndAirbrushFollowTheirRules)
{
    QImage canvas(60, 60, QImage::Format_ARGB32);
    VLBrushPreviewFunction function;
    function.SetTarget(&canvas);
    function.Begin();
    TransferProbe brush;
    brush.SetSize(10);
    dynamic_cast<IBrushTransfer&>(brush).SetEnabled(true);
    brush.opacities = {60.0, 40.0};
    function.PaintDab(&brush, QPointF(30, 30));
    // The first dab takes its answer of 60 percent as the ceiling outright.
    EXPECT_DOUBLE_EQ(function.OpacityCeiling(), 0.6);
    function.PaintDab(&brush, QPointF(30, 30));
    // Later dabs only pull the ceiling along: 0.6 moved a tenth of the way towards 0.4 is 0.58.
    // OpacityNow, by contrast, is the latest answer itself.
    EXPECT_NEAR(function.OpacityCeiling(), 0.58, 1e-12);
    EXPECT_DOUBLE_EQ(function.OpacityNow(), 0.4);

    struct Case
    {
        int intensity;
        bool painted;
    };
    // The painting case comes first, so pixels that Begin failed to clear would show up in the
    // count of the case with intensity 0.
    for (const Case& c : {Case{100, true}, Case{0, false}}) {
        IBrush* airbrushed = HardBrush(16);
        auto* airbrush = dynamic_cast<IBrushAirbrush*>(airbrushed);
        airbrush->SetEnabled(true);
        airbrush->SetIntensity(c.intensity);
        function.Begin();
        function.PaintDab(airbrushed, QPointF(30, 30));
        EXPECT_EQ(Alpha(canvas, 30, 30) > 0, c.painted) << c.intensity;
        int left = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                left += Alpha(canvas, x, y) > 0;
        // A full disc of size 16 covers about 200 pixels, so 100 separates a real dab from next to
        // nothing.
        EXPECT_EQ(left > 100, c.painted) << c.intensity;
    }
}

TEST_F(BrushPreviewTest, DualModesCombineByTheImageLibrarysCodes)
{
    // The first seven entries belong to modes 0 to 6. The last two stand for modes outside that
    // range, 7 and -3, which both give -1.
    const int codes[] = {13, 16, 15, 56, 19, 50, 54, -1, -1};
    for (int index = 0; index < 9; ++index) {
        const int mode = index == 8 ? -3 : index;
        EXPECT_EQ(VLDualBrushModeCode(mode), codes[index]) << mode;
        QImage canvas(20, 20, QImage::Format_ARGB32);
        // Partly opaque, so that a combination can raise the alpha as well as lower it.
        canvas.fill(qRgba(0, 0, 0, 200));
        VLBrushPreviewFunction function;
        function.SetTarget(&canvas);
        IBrush* brush = HardBrush(40);
        auto* dualPart = dynamic_cast<IBrushDualBrush*>(brush);
        dualPart->SetEnabled(true);
        dualPart->SetDualBrush(HardBrush(14));
        function.DrawDualBrush(brush, QPointF(10, 10));
        // With an empty dual canvas the comparison below would say little about the mode.
        ASSERT_GT(qAlpha(function.DualCanvas().pixel(10, 10)), 0);
        // Copied before the combination changes the canvas. ComposeDualBrush, called directly with
        // the expected code, then serves as the reference, also for -1.
        QImage expected = canvas.copy();
        ComposeDualBrush(function.DualCanvas(), function.DualCanvas().rect(), expected, expected.rect(), codes[index]);
        EXPECT_EQ(function.CombineDualBrushAndMainBrush(mode), canvas.rect());
        EXPECT_EQ(canvas, expected) << mode;
    }
}

// A tracer that reports an error at the start of its first stroke and then
// holds the stroke until the error has been shown.
class FailingTracer : public VLBrushPreviewTracePaintProcessor<VLBrushPreviewFunction>
{
public:
    FailingTracer(QSemaphore* gate, bool fail)
        : m_gate(gate)
        , m_fail(fail)
    {
    }
    // Atomic because the test reads it while a stroke may be running on another thread.
    std::atomic<int> strokes{0};

protected:
    void BeginStroke() override
    {
        ++strokes;
        VLBrushPreviewTracePaintProcessor<VLBrushPreviewFunction>::BeginStroke();
        if (m_fail && strokes == 1) {
            emit ErrorPaint(QStringLiteral("x"));
            // A semaphore keeps a release that comes before this call, so the stroke goes on
            // whichever of the two happens first.
            m_gate->acquire();
        }
    }

private:
    QSemaphore* m_gate;
    bool m_fail;
};

TEST_F(BrushPreviewTest, AnErrorShowsItsReasonAndTheWaitingRepaintRunsOnTheNewPainter)
{
    QSemaphore gate;
    QList<QPointer<FailingTracer>> tracers;
    // Set before the preview exists, so that its first painter already gets a tracer from here.
    // Only that first tracer finds the list empty and fails; the one for the replacement painter
    // runs normally. The QPointers turn null when their tracer is destroyed.
    BrushPreview::SetProcessorMakerForTesting([&](VLBrushPreviewFunction* function) {
        auto* tracer = new FailingTracer(&gate, tracers.isEmpty());
        tracer->SetFunction(function);
        tracers.append(tracer);
        return tracer;
    });
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    // Answering the box is what frees the failed stroke. Without the release the tracer would stay
    // blocked in BeginStroke and its painter could not finish.
    KTKernelTesting::AnswerMessageBox([&gate](const KTKernelTesting::MessageBoxCall&) {
        gate.release();
        return int(KTMessageBox::Close);
    });
    {
        BrushPreview preview;
        preview.resize(200, 60);
        preview.show();
        preview.SetBrush(HardBrush(12));
        VLBrushPainter* first = preview.Painter();
        // A repaint waits for the stroke under way.
        preview.SetBrush(HardBrush(7));
        QSignalSpy firstGone(first, &QObject::destroyed);
        // The wait runs the event loop until the first painter is destroyed. After this the
        // pointer first must not be used.
        ASSERT_TRUE(firstGone.wait(VLTest::Scaled(20000)));
        ASSERT_EQ(tracers.size(), 2);
        EXPECT_TRUE(tracers.at(0).isNull()) << "the old tracer went with its painter";
        ASSERT_NE(preview.Painter(), nullptr);
        QSignalSpy finished(preview.Painter(), &VLBrushPainter::PaintFinished);
        // The new stroke may have ended before the spy was attached, and then waiting for its
        // signal would time out.
        if (preview.IsPainting()) {
            ASSERT_TRUE(WaitForStrokes(finished, 1));
        }
        ASSERT_FALSE(tracers.at(1).isNull());
        EXPECT_EQ(tracers.at(1)->strokes.load(), 1) << "the waiting repaint ran on the new painter";
        EXPECT_EQ(preview.Painter()->GetBrush()->GetSize(), 7);
    }
    // Copied out before Reset, and the testing switch goes off before the ASSERT below, which
    // leaves the test when it fails.
    const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).title, QStringLiteral("Operation error."));
    EXPECT_EQ(calls.at(0).text, QStringLiteral("Cannot complete the operation. Reason: 'x'"));
    EXPECT_EQ(calls.at(0).buttons.size(), 1);
}

} // namespace
