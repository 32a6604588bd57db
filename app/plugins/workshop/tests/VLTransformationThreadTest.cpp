// The transformation thread driven as the free transform tool drives it, on
// a real document in a real view: renders against OpenCV on the same
// pixels, Cancel giving the target back byte for byte, the targets Begin
// chooses, the convexity rule, the history rows of the commit and the faults
// of a Begin that cannot save its target.
#include "VLEngineFixture.h"

#include "TransformTask.h"
#include "TransformationThread.h"

#include <KTDocumentModel.h>
#include <KTImageHelper.h>
#include <KestCommand.h>
#include <KestUndoStack.h>
#include <VLDocumentView.h>

#include "VLTextDrawnElsewhere.h"

#include <QCoreApplication>
#include <QMatrix4x4>
#include <QSemaphore>
#include <QSignalSpy>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace {

// QTransform puts a later call in front of the earlier ones, so a point goes through them from
// right to left: the centre is moved to the origin, the turn is made there, and the centre is
// moved back. The centre itself therefore stays where it is.
QTransform RotationAbout(const QPointF& centre, double degrees)
{
    QTransform t;
    t.translate(centre.x(), centre.y()).rotate(degrees).translate(-centre.x(), -centre.y());
    return t;
}

// The eight frame nodes of a quadrilateral (corners at 0, 2, 4, 6).
QVector<QPointF> Nodes(QPointF a, QPointF b, QPointF c, QPointF d)
{
    // Edge midpoints fall on the odd indexes and the last one closes the ring. The square (0,0),
    // (10,0), (10,10), (0,10) gives (0,0), (5,0), (10,0), (10,5), (10,10), (5,10), (0,10), (0,5).
    return {a, (a + b) / 2, b, (b + c) / 2, c, (c + d) / 2, d, (d + a) / 2};
}

cv::Mat ToMat(const VLImage<KTRGBA32i, 128, 128>& image)
{
    cv::Mat mat(image.Height(), image.Width(), CV_8UC4);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const quint32 v = image.GetPixel(x, y).value;
            // The 32-bit pixel is copied whole, without reordering channels. On a little-endian
            // machine its top byte, the alpha, becomes channel 3 of the Vec4b, which the edge test
            // in the rotation comparison reads.
            std::memcpy(mat.ptr<quint32>(y) + x, &v, 4);
        }
    return mat;
}

// Runs a real TransformationThread beside the engine fixture's document and view. The tests post
// work from their own thread and must pass a Barrier on the work object before they look at what a
// render left in the document.
class TransformationThreadTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        thread.reset(new TransformationThread);
        thread->start();
        // The wait has to come before the pointer is fetched, because the work object is made on
        // the started thread.
        thread->WaitForWorkObject();
        work = thread->GetWorkObject();
    }
    void TearDown() override
    {
        // Hook and fail point are static and outlive a test. The hooks used here capture locals by
        // reference, so a test that leaves early through a failed ASSERT would otherwise hand the
        // next one a hook into a dead stack frame.
        TransformationWorkObject::SetRenderHookForTesting(nullptr);
        TransformationWorkObject::FailNextBeginForTesting(TransformationWorkObject::FailPoint::None);
        // The thread goes before the base fixture takes down its part, so no render can still be
        // at work on the document by then. From here on the work pointer must not be used.
        thread.reset();
        EngineTest::TearDown();
    }
    // Posts and waits until the render has run.
    void Render(const QTransform& transform)
    {
        // An ASSERT in a helper leaves the helper and not the test: after a refused post the
        // barrier is skipped, the failure is recorded and the test runs on.
        ASSERT_TRUE(thread->PostTransform(transform));
        Barrier(work);
    }
    // The error codes the thread reported so far.
    QList<int> Errors(QSignalSpy& spy)
    {
        // The barrier lets the worker finish reporting, and sendPostedEvents then delivers what
        // was queued for this thread. Without the second step an error sent as a queued signal
        // would be missing from the spy.
        Barrier(work);
        QCoreApplication::sendPostedEvents();
        QList<int> codes;
        for (const QList<QVariant>& call : spy)
            codes << call.at(0).toInt();
        return codes;
    }

    std::unique_ptr<TransformationThread> thread;
    // Borrowed from the thread; nothing in the fixture deletes it.
    TransformationWorkObject* work = nullptr;
};

// Compares the inner pixels of a 45 degree turn with OpenCV's, then checks that Cancel restores
// pixels and place and that a transform posted afterwards has no effect.
TEST_F(TransformationThreadTest, ARotationRendersAsOpenCVAndCancelGivesTheLayerBack)
{
    Bind(QSize(300, 300));
    const VLImage<KTRGBA32i, 128, 128> source = Smooth(80, 60);
    const uint layer = AddLayer(source, QPoint(100, 120));
    SelectLayers({layer});
    ASSERT_TRUE(thread->Begin(view.get(), false));
    EXPECT_EQ(work->GetMode(), WorkMode_Layer);
    EXPECT_FALSE(thread->Begin(view.get(), false)) << "already bound";

    // The left factor of a QTransform product applies first: layer pixels are placed at the
    // layer's corner (100,120), then turned about (140,150), the middle of the 80 by 60 layer.
    // Transforms handed to a single-layer render thus map layer pixels to document positions.
    const QTransform t = QTransform::fromTranslate(100, 120) * RotationAbout(QPointF(140, 150), 45);
    Render(t);
    const QRectF box = t.mapRect(QRectF(0, 0, 80, 60));
    const QRect rect = document->GetLayerRect(layer);
    // The size is cut down while the corner is rounded. Turned by 45 degrees the box is (80 + 60)
    // * 0.7071 = 98.99 wide and high, giving 98 by 98, and its corner (90.50, 100.50) becomes (91,
    // 101).
    EXPECT_EQ(rect.size(), QSize(int(box.width()), int(box.height())));
    EXPECT_EQ(rect.topLeft(), QPoint(int(std::lround(box.left())), int(std::lround(box.top()))));

    // OpenCV samples with pixel centres at integer coordinates, the image
    // library at half-integer ones: the same map, shifted by half a pixel
    // on both sides.
    const QTransform placed = t * QTransform::fromTranslate(-box.left(), -box.top());
    // The placed map takes the box's exact corner, about (90.50, 100.50), to the origin and not
    // the rounded corner of the layer's rectangle. Using the rounded one would shift the expected
    // pixels by half a pixel.
    const QTransform centred = QTransform::fromTranslate(0.5, 0.5) * placed * QTransform::fromTranslate(-0.5, -0.5);
    // Qt multiplies row vectors and OpenCV column vectors, so the matrix is passed transposed: the
    // translation m31, m32 ends up in the last column.
    const cv::Matx33d m(centred.m11(), centred.m21(), centred.m31(), centred.m12(), centred.m22(), centred.m32(),
                        centred.m13(), centred.m23(), centred.m33());
    cv::Mat expected = cv::Mat::zeros(rect.height(), rect.width(), CV_8UC4);
    // With BORDER_TRANSPARENT the pixels that no source pixel reaches keep the zeros the matrix
    // was filled with, so they read as alpha 0 in the edge test below.
    cv::warpPerspective(ToMat(source), expected, m, expected.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    const VLImage<KTRGBA32i, 128, 128> rendered = Layer(layer);
    const cv::Mat actual = ToMat(rendered);
    int compared = 0;
    int worst = 0;
    for (int y = 1; y + 1 < expected.rows; ++y)
        for (int x = 1; x + 1 < expected.cols; ++x) {
            // A one-pixel band at the content's edge is left out.
            bool inside = true;
            // A pixel counts when its whole 3 by 3 neighbourhood is opaque in OpenCV's result. The
            // outer loops start at 1 and stop one short of the end so that this neighbourhood
            // stays inside the matrix.
            for (int dy = -1; dy <= 1 && inside; ++dy)
                for (int dx = -1; dx <= 1 && inside; ++dx)
                    inside = expected.at<cv::Vec4b>(y + dy, x + dx)[3] == 255;
            if (!inside)
                continue;
            ++compared;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(expected.at<cv::Vec4b>(y, x)[c]) -
                                                 int(actual.at<cv::Vec4b>(y, x)[c])));
        }
    // Keeps the comparison from passing on an empty set. A turn preserves the area, 80 * 60 = 4800
    // pixels, so well over 3000 remain once the edge band is left out.
    EXPECT_GT(compared, 3000);
    // Two steps per channel leave room for the different rounding of two bilinear samplers.
    EXPECT_LE(worst, 2);
    EXPECT_EQ(rendered.GetPixel(0, 0).value, 0u) << "outside the turned content";

    EXPECT_TRUE(thread->Cancel());
    EXPECT_EQ(Difference(Layer(layer), source), "");
    EXPECT_EQ(document->GetLayerRect(layer), QRect(100, 120, 80, 60));
    // The post itself is still accepted after Cancel, as Render asserts; what must not happen is a
    // change to the layer.
    Render(RotationAbout(QPointF(140, 150), 10));
    EXPECT_EQ(Difference(Layer(layer), source), "") << "an event after Cancel changes nothing";
    EXPECT_EQ(document->GetLayerRect(layer), QRect(100, 120, 80, 60));
    thread->End();
    // A second End on an unbound thread has to be harmless.
    thread->End();
    EXPECT_FALSE(work->IsBound());
}

// Follows a floating part through its life: Begin cuts it into a technical layer, a render moves
// it together with the selection, and Cancel puts pixels, selection mask and mask offset back.
TEST_F(TransformationThreadTest, ASelectedPartFloatsAndCancelPutsPixelsAndSelectionBack)
{
    Bind(QSize(200, 200));
    const VLImage<KTRGBA32i, 128, 128> source = Noise(100, 80, 2);
    const uint layer = AddLayer(source, QPoint(20, 30));
    SelectLayers({layer});
    SelectRect(QRect(40, 50, 30, 20));
    // A copy is taken because the document's own mask changes during the transform and could not
    // serve as the reference afterwards.
    const VLImage<KTRGBA32i, 128, 128> selection = document->GetSelectionMask().Clone(false);
    const QPoint selectionOffset = document->GetSelectionMaskOffset();

    ASSERT_TRUE(thread->Begin(view.get(), false));
    ASSERT_EQ(work->GetMode(), WorkMode_LayerPart);
    ASSERT_NE(document->GetAdditionalLayerImage(layer), nullptr);
    // Layer pixel (25,25) lies at document position (45,55), inside the selection that spans x 40
    // to 69 and y 50 to 69. An alpha of 0 there shows the hole.
    EXPECT_EQ(Layer(layer).GetPixel(25, 25).value >> 24, 0u) << "the part is cut out of the layer";
    // The floating part starts at the selection's corner (40,50), not at the layer's (20,30), and
    // turns about the middle of the 30 by 20 rectangle, (55,60).
    Render(QTransform::fromTranslate(40, 50) * RotationAbout(QPointF(55, 60), 30));
    EXPECT_NE(document->GetSelectionMaskOffset(), selectionOffset);

    EXPECT_TRUE(thread->Cancel());
    EXPECT_EQ(document->GetAdditionalLayerImage(layer), nullptr) << "the technical layer is gone";
    EXPECT_EQ(Difference(Layer(layer), source), "");
    EXPECT_EQ(document->GetLayerRect(layer), QRect(20, 30, 100, 80));
    EXPECT_EQ(Difference(document->GetSelectionMask(), selection), "");
    EXPECT_EQ(document->GetSelectionMaskOffset(), selectionOffset);
    thread->End();
}

// Walks through combinations of layer, mask, selection and warp and checks the mode that Begin
// derives from them. A text layer is taken whole even with a selection, while a raster layer or a
// mask is then taken in part.
TEST_F(TransformationThreadTest, BeginChoosesItsTargetFromTheLayersPanel)
{
    Bind(QSize(200, 200));
    const uint raster = AddLayer(Noise(50, 40, 3), QPoint(10, 10));
    const uint text = document->GetLayerCount();
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), text));
    document->SetLayerText(text, QStringLiteral("Words"));
    const uint masked = AddLayer(Noise(40, 40, 4), QPoint(60, 60));
    ASSERT_TRUE(document->CreateLayerMask(masked, Noise(40, 40, 5), false));
    struct Case
    {
        const char* name;
        uint layer;
        bool mask;
        bool selection;
        bool warp;
        int mode;
    };
    const Case cases[] = {
        {"a raster layer", raster, false, false, false, WorkMode_Layer},
        {"a raster layer, warped", raster, false, false, true, WorkMode_WarpLayer},
        {"a raster layer's part", raster, false, true, false, WorkMode_LayerPart},
        {"a text layer with a selection", text, false, true, false, WorkMode_Layer},
        {"a text layer with a selection, warped", text, false, true, true, WorkMode_WarpLayer},
        {"a mask", masked, true, false, false, WorkMode_Mask},
        {"a mask, warped", masked, true, false, true, WorkMode_WarpMask},
        {"a mask's part", masked, true, true, false, WorkMode_MaskPart},
        {"a mask's part, warped", masked, true, true, true, WorkMode_WarpMaskPart},
    };
    for (const Case& c : cases) {
        // Selection, mask choice and warp flag are set anew in each turn, since the previous row's
        // values would otherwise decide the mode of this one.
        document->ClearSelection();
        if (c.selection)
            SelectRect(QRect(20, 20, 60, 60));
        SelectLayers({c.layer});
        // The mask choice is made on the masked layer in every row, also when another layer is
        // selected, so that the choice of an earlier row is taken back.
        SelectMask(masked, c.mask);
        thread->SetWarp(c.warp);
        ASSERT_TRUE(thread->Begin(view.get(), false)) << c.name;
        EXPECT_EQ(work->GetMode(), c.mode) << c.name;
        EXPECT_TRUE(thread->Cancel()) << c.name;
        // Cancel alone does not free the thread for the next row: Begin refuses while a target is
        // still bound, and End releases it.
        thread->End();
    }
    SelectMask(masked, false);
    document->ClearSelection();
    // The second argument asks for the selection itself. The warp flag set by the last row is not
    // taken back here, and the expected mode is still the plain selection one.
    ASSERT_TRUE(thread->Begin(view.get(), true));
    EXPECT_EQ(work->GetMode(), WorkMode_Selection) << "the selection alone";
    thread->End();
}

// Checks which layers a multiple selection stands for: an adjustment layer gets no record, and a
// selected group is replaced by its members unless its mask is what is selected.
TEST_F(TransformationThreadTest, SeveralLayersLeaveAdjustmentLayersOutAndGroupsStandForTheirMembers)
{
    Bind(QSize(200, 200));
    const uint a = AddLayer(Noise(30, 30, 6), QPoint(10, 10));
    const uint adjustment = document->GetLayerCount();
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Adjustment"), adjustment, nullptr));
    const uint b = AddLayer(Noise(30, 30, 7), QPoint(50, 50));
    SelectLayers({a, adjustment, b});
    ASSERT_TRUE(thread->Begin(view.get(), false));
    EXPECT_EQ(work->GetMode(), WorkMode_Layers);
    EXPECT_EQ(work->GetLayerRecordCount(), 2) << "no record for the adjustment layer";
    thread->End();

    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Group"), 0, Qt::red, 1.0, {a, adjustment}, 1));
    // The document is asked about the group by index 1, while the model calls below address it by
    // 0: the two numberings must not be mixed up.
    ASSERT_EQ(document->GetLayerType(1), int(KTDocumentInterface::GroupLayer));
    KTDocumentModel* model = view->GetModel();
    EXPECT_EQ(CollectSelectedLayers(document, model, {0}), (std::set<int>{1, 2})) << "the group's members";
    model->SetMaskSelected(0, true);
    EXPECT_EQ(CollectSelectedLayers(document, model, {0}), (std::set<int>{0})) << "its mask: the group itself";
}

// Makes Begin fail at its two saving steps, the copy of a mask and the cut of a selected part, and
// checks that layer, mask and technical images are as before.
TEST_F(TransformationThreadTest, ABeginThatCannotSaveItsTargetLeavesItUntouched)
{
    Bind(QSize(200, 200));
    const VLImage<KTRGBA32i, 128, 128> source = Noise(60, 50, 8);
    const uint layer = AddLayer(source, QPoint(10, 20));
    const VLImage<KTRGBA32i, 128, 128> mask = Noise(60, 50, 9);
    ASSERT_TRUE(document->CreateLayerMask(layer, mask, false));
    SelectLayers({layer});

    SelectMask(layer, true);
    TransformationWorkObject::FailNextBeginForTesting(TransformationWorkObject::FailPoint::MaskCopy);
    EXPECT_FALSE(thread->Begin(view.get(), false)) << "a mask that cannot be copied";
    // Cancel succeeds even though Begin failed. The risk is that it restores from a copy that was
    // not made, which would overwrite the real mask, so the mask is compared next.
    EXPECT_TRUE(thread->Cancel());
    EXPECT_EQ(Difference(Mask(layer), mask), "") << "Cancel wrote nothing over the mask";
    thread->End();

    for (bool onMask : {false, true}) {
        SelectMask(layer, onMask);
        // The rectangle lies inside the layer, which covers x 10 to 69 and y 20 to 69, so both
        // turns have a part to cut, once from the layer and once from the mask.
        SelectRect(QRect(20, 30, 25, 15));
        TransformationWorkObject::FailNextBeginForTesting(TransformationWorkObject::FailPoint::Cut);
        EXPECT_FALSE(thread->Begin(view.get(), false)) << "a failed cut, mask " << onMask;
        EXPECT_EQ(Difference(Layer(layer), source), "") << "mask " << onMask;
        EXPECT_EQ(Difference(Mask(layer), mask), "") << "mask " << onMask;
        EXPECT_EQ(document->GetAdditionalLayerImage(layer), nullptr);
        EXPECT_EQ(document->GetAdditionalMaskImage(layer), nullptr);
        thread->End();
    }
}

// A hook that runs at the start of a render posts newer transforms while the first one is under
// way. The first must give up without writing, and the newest must end up in the document.
TEST_F(TransformationThreadTest, ARenderANewerTransformOutdatedChangesNothingAndTheNewestRenders)
{
    // Large enough for a render in several strips of tile rows.
    Bind(QSize(1200, 1200));
    const VLImage<KTRGBA32i, 128, 128> source = Smooth(900, 1100);
    const uint layer = AddLayer(source, QPoint(0, 0));
    SelectLayers({layer});
    const QTransform newest = RotationAbout(QPointF(450, 550), 10);
    const struct
    {
        const char* name;
        bool posted; // the newest comes in order (a release), else offered
        // Counts renders that took an offered transform. Offers give 2, the first and the newest;
        // a newest that was posted is not counted as one, which leaves 1. The hook still sees two
        // renders in both cases.
        int latestRenders;
    } cases[] = {
        {"newer offers of the drag", false, 2},
        {"the release's transform", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(thread->Begin(view.get(), false));
        const QRect original = document->GetLayerRect(layer);
        int renders = 0;
        QList<QRect> seen;
        // Runs on the render's side while this thread waits in Flush and Barrier, so the captured
        // locals are not touched from two threads at once.
        TransformationWorkObject::SetRenderHookForTesting([&]() {
            // The rectangle is noted before the render writes. The second entry therefore shows
            // what the first render left behind, which has to be the original place.
            seen << document->GetLayerRect(layer);
            // Newer transforms arrive once the first render has taken its
            // own.
            if (renders++ != 0)
                return;
            if (c.posted) {
                thread->PostTransform(newest);
            } else {
                // This offer is replaced by the next before a render can take it. If it were
                // rendered, the hook would run a third time and the check on the number of entries
                // would fail.
                thread->PostLatestTransform(QTransform::fromTranslate(60, 50));
                thread->PostLatestTransform(newest);
            }
        });
        // The counter runs on across both cases, so the difference is compared.
        const int before = work->GetLatestRenders();
        ASSERT_TRUE(thread->PostLatestTransform(QTransform::fromTranslate(30, 20)));
        thread->Flush();
        Barrier(work);
        // The hook refers to locals of this turn and has to go before they do.
        TransformationWorkObject::SetRenderHookForTesting(nullptr);
        EXPECT_EQ(work->GetLatestRenders() - before, c.latestRenders);
        // An ASSERT, because the next check reads the entry at index 1.
        ASSERT_EQ(seen.size(), 2) << "the outdated render and the newest";
        EXPECT_EQ(seen.at(1), original) << "the outdated render did not write the layer";
        // The document shows the newest as a render of it alone makes it.
        const QRectF box = newest.mapRect(QRectF(original));
        // The layer sits at (0,0), so its pixels and document positions coincide and the transform
        // needs no translation in front. The turned box begins near (-88.67, -69.79), which rounds
        // to (-89, -70); cutting off the fraction would give (-88, -69).
        EXPECT_EQ(document->GetLayerRect(layer).topLeft(),
                  QPoint(int(std::lround(box.left())), int(std::lround(box.top()))));
        QPoint position;
        EXPECT_EQ(Difference(Layer(layer), VLTransformIntoNewImage(source, newest, 0u, position)), "");
        ASSERT_TRUE(thread->Cancel());
        EXPECT_EQ(Difference(Layer(layer), source), "");
        thread->End();
    }
}

// Renders the same transform in one piece and in strips and demands identical pixels and position,
// so that splitting the work leaves no seam.
TEST_F(TransformationThreadTest, ARenderInStripsGivesTheOnePiecePixels)
{
    const VLImage<KTRGBA32i, 128, 128> source = Noise(700, 1300, 5, false);
    const struct
    {
        const char* name;
        QTransform transform;
        QPoint offset;
    } cases[] = {
        {"rotation", RotationAbout(QPointF(350, 650), 17), QPoint()},
        {"perspective", QTransform(1.0, 0.1, 0.0002, -0.05, 0.9, 0.0001, 40, 10, 1), QPoint()},
        {"offset source", QTransform::fromScale(1.3, 1.1), QPoint(7, -3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPoint whole;
        QPoint strips;
        const VLImage<KTRGBA32i, 128, 128> one = VLTransformIntoNewImage(source, c.transform, 0u, whole, c.offset);
        // The extra callback is what selects the strip path. It is asked whether the render is
        // outdated, and a constant false lets all strips run to the end.
        const VLImage<KTRGBA32i, 128, 128> banded =
            VLTransformIntoNewImage(source, c.transform, 0u, strips, c.offset, [] { return false; });
        EXPECT_EQ(strips, whole);
        // Guards the cases against becoming too small to be split; 1024 is eight tile rows of 128.
        // The perspective case clears it narrowly: its rows run from y = 10 to 1180 / 1.13 =
        // 1044.2, about 1034 in all, so a small change to its numbers can drop it below the limit.
        ASSERT_GT(one.Height(), 1024) << "more than one strip";
        EXPECT_EQ(Difference(banded, one), "");
    }
}

// Holds a render in its hook and checks that Begin is refused meanwhile instead of waiting.
TEST_F(TransformationThreadTest, ARunningRenderRefusesBegin)
{
    Bind(QSize(100, 100));
    const uint layer = AddLayer(Noise(20, 20, 10), QPoint(0, 0));
    SelectLayers({layer});
    ASSERT_TRUE(thread->Begin(view.get(), false));
    // The first semaphore tells the test that the render is inside the hook; the second keeps it
    // there until the test lets go.
    QSemaphore entered;
    QSemaphore leave;
    TransformationWorkObject::SetRenderHookForTesting([&]() {
        entered.release();
        leave.acquire();
    });
    ASSERT_TRUE(thread->PostTransform(QTransform::fromTranslate(3, 4)));
    entered.acquire();
    // Must return at once. A Begin that waited for the render would hang here, because the render
    // is released further down by this same thread.
    EXPECT_FALSE(work->Begin(view.get(), false));
    thread->SetImplicit(true); // dropped: the render holds the work lock
    // One permit lets one render pass. The hook is removed before further work, since another
    // render would block on it.
    leave.release();
    Barrier(work);
    TransformationWorkObject::SetRenderHookForTesting(nullptr);
    // The refused calls did not disturb the render that was running: it places the layer at (3,4).
    EXPECT_EQ(document->GetLayerRect(layer), QRect(3, 4, 20, 20));
    thread->End();
    EXPECT_TRUE(thread->Begin(view.get(), false)) << "free again after End";
    thread->End();
}

// Checks the convexity rule on bare frames first, then which combinations of target and warp apply
// it during a render.
TEST_F(TransformationThreadTest, NonConvexFramesFailAFreeTransformButNotALayerWarp)
{
    const QVector<QPointF> square = Nodes({0, 0}, {10, 0}, {10, 10}, {0, 10});
    // The edges between the corners cross, so the turning direction changes along the way round.
    const QVector<QPointF> bowTie = Nodes({0, 0}, {10, 10}, {10, 0}, {0, 10});
    // The corner (3,3) lies inside the triangle of the other three, as 3 + 3 is less than 10. The
    // frame turns one way at (10,0) and the other way at (3,3).
    const QVector<QPointF> concave = Nodes({0, 0}, {10, 0}, {3, 3}, {0, 10});
    EXPECT_TRUE(TransformationWorkObject::IsConvexFrame(square));
    EXPECT_FALSE(TransformationWorkObject::IsConvexFrame(bowTie));
    EXPECT_FALSE(TransformationWorkObject::IsConvexFrame(concave));
    // Six nodes do not reach the fourth corner at index 6, so there is no full frame to judge and
    // the answer is true.
    EXPECT_TRUE(TransformationWorkObject::IsConvexFrame(bowTie.mid(0, 6))) << "fewer than seven nodes";

    Bind(QSize(100, 100));
    const VLImage<KTRGBA32i, 128, 128> source = Noise(20, 20, 11);
    const uint layer = AddLayer(source, QPoint(0, 0));
    ASSERT_TRUE(document->CreateLayerMask(layer, source, false));
    SelectLayers({layer});
    struct Case
    {
        const char* name;
        bool mask;
        bool warp;
        // The codes expected from one render, compared as a whole list: a repeated report would
        // fail as well as a missing one.
        QList<int> errors;
    };
    const Case cases[] = {
        {"free transform", false, false, {6}},
        {"layer warp", false, true, {}},
        {"mask free transform", true, false, {6}},
        {"mask warp", true, true, {6}},
    };
    for (const Case& c : cases) {
        SelectMask(layer, c.mask);
        thread->SetWarp(c.warp);
        ASSERT_TRUE(thread->Begin(view.get(), false)) << c.name;
        // Made anew in each turn so that it holds this turn's errors and none of the earlier ones.
        QSignalSpy errors(thread.get(), &TransformationThread::TransformationError);
        thread->SetControlNodes(bowTie);
        Render(QTransform());
        EXPECT_EQ(Errors(errors), c.errors) << c.name;
        // The nodes were handed to the thread, which lives on into the next turn, so they are
        // taken back here.
        thread->ClearControlNodes();
        EXPECT_TRUE(thread->Cancel());
        thread->End();
    }
}

// Commits a whole layer, a selected part, a transform without a stack and an embedded placement in
// turn. The steps build on one another: each starts from the layer the previous one left.
TEST_F(TransformationThreadTest, TheCommitRecordsOneRowPerTarget)
{
    Bind(QSize(200, 200));
    const VLImage<KTRGBA32i, 128, 128> source = Noise(50, 40, 12);
    const uint layer = AddLayer(source, QPoint(30, 30));
    KestUndoStack* stack = Stack();
    ASSERT_NE(stack, nullptr);
    const QTransform t = QTransform::fromTranslate(30, 30) * RotationAbout(QPointF(55, 50), 20);

    // A layer: one row, undo and redo exact.
    SelectLayers({layer});
    ASSERT_TRUE(thread->Begin(view.get(), false));
    Render(t);
    const VLImage<KTRGBA32i, 128, 128> rendered = Layer(layer);
    const QRect renderedRect = document->GetLayerRect(layer);
    const int rows = stack->count();
    ASSERT_TRUE(thread->Apply(t, stack));
    thread->End();
    ASSERT_EQ(stack->count(), rows + 1);
    // The index points behind the last command done, so the row just pushed is the one before it.
    EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform layer"));
    // Apply records the state that the render already put into the document. Pushing the row must
    // not transform the pixels a second time.
    EXPECT_EQ(Difference(Layer(layer), rendered), "") << "the push changed nothing";
    stack->undo();
    EXPECT_EQ(Difference(Layer(layer), source), "");
    EXPECT_EQ(document->GetLayerRect(layer), QRect(30, 30, 50, 40));
    stack->redo();
    EXPECT_EQ(Difference(Layer(layer), rendered), "");
    EXPECT_EQ(document->GetLayerRect(layer), renderedRect);
    // Brings the original layer back to (30,30), which the positions in the next step count on.
    stack->undo();

    // A selected part: one row of three commands, undone together.
    SelectRect(QRect(40, 40, 20, 15));
    const VLImage<KTRGBA32i, 128, 128> selection = document->GetSelectionMask().Clone(false);
    ASSERT_TRUE(thread->Begin(view.get(), false));
    ASSERT_EQ(work->GetMode(), WorkMode_LayerPart);
    Render(QTransform::fromTranslate(45, 43));
    const int state = document->GetDocumentState();
    ASSERT_TRUE(thread->Apply(QTransform::fromTranslate(45, 43), stack));
    thread->End();
    EXPECT_EQ(document->GetAdditionalLayerImage(layer), nullptr);
    EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform layer"));
    // The document state advances by three although the stack gains a single row, which one undo
    // takes back entirely.
    EXPECT_EQ(document->GetDocumentState() - state, 3) << "three commands, each a step";
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(45, 43));
    // The part was cut at (40,40), which is (10,10) within the layer at (30,30), so its pixel
    // (2,2) is source pixel (12,12). Placed at (45,43) the same pixel is found at (17,15) of the
    // layer.
    EXPECT_EQ(Layer(layer).GetPixel(45 - 30 + 2, 43 - 30 + 2).value, source.GetPixel(12, 12).value)
        << "the part landed at its new place";
    stack->undo();
    EXPECT_EQ(Difference(Layer(layer), source), "") << "hole and part undone";
    EXPECT_EQ(Difference(document->GetSelectionMask(), selection), "");
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(40, 40));

    // Without a stack nothing is recorded and the document keeps the render.
    document->ClearSelection();
    const int before = stack->count();
    ASSERT_TRUE(thread->Begin(view.get(), false));
    // A translation names the new place and not a step: the layer at (30,30) ends up at (31,32).
    Render(QTransform::fromTranslate(31, 32));
    ASSERT_TRUE(thread->Apply(QTransform::fromTranslate(31, 32), nullptr));
    thread->End();
    EXPECT_EQ(stack->count(), before);
    EXPECT_EQ(document->GetLayerRect(layer), QRect(31, 32, 50, 40));

    // Placed embedded: the commit closes the caller's macro.
    stack->beginMacro(QStringLiteral("Place Embedded"), QStringLiteral("default"));
    thread->SetEmbedded(true);
    ASSERT_TRUE(thread->Begin(view.get(), false));
    Render(QTransform::fromTranslate(33, 34));
    ASSERT_TRUE(thread->Apply(QTransform::fromTranslate(33, 34), stack));
    thread->End();
    EXPECT_FALSE(stack->isMacroInProgress());
    EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Place Embedded"));
}

// Switches from free transform to warp and back within one Begin. The warp has to work on the
// pixels shown at the switch, while Cancel has to reach back to those from before Begin.
TEST_F(TransformationThreadTest, ASwitchToWarpStartsFromWhatTheUserSeesAndCancelStillRestores)
{
    Bind(QSize(200, 200));
    const VLImage<KTRGBA32i, 128, 128> source = Noise(40, 30, 17);
    const uint layer = AddLayer(source, QPoint(20, 20));
    SelectLayers({layer});
    ASSERT_TRUE(thread->Begin(view.get(), false));
    Render(QTransform::fromTranslate(20, 20) * RotationAbout(QPointF(40, 35), 20));
    const VLImage<KTRGBA32i, 128, 128> turned = Layer(layer);
    const QRect turnedRect = document->GetLayerRect(layer);
    thread->SwitchToWarp();
    EXPECT_EQ(work->GetMode(), WorkMode_WarpLayer);
    VLWarpGrid rest(3);
    // The outer index runs along x and the inner one along y, from 0 to the last pixel. The turned
    // layer measures 47 by 41, so the nodes lie at x 0, 23, 46 and y 0, 20, 40, a grid that bends
    // nothing.
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            rest[i].append(QPointF(i * (turned.Width() - 1) / 2.0, j * (turned.Height() - 1) / 2.0));
    thread->SetWarpGrid(rest);
    // Degree 2 in both directions goes with three nodes in each; the two calls have to agree.
    thread->SetWarpDegrees(2, 2);
    // In a warp the grid carries the shape, so the posted transform is the identity.
    Render(QTransform());
    EXPECT_EQ(Difference(Layer(layer), turned), "") << "the warp at rest starts from the turned pixels";
    EXPECT_EQ(document->GetLayerRect(layer), turnedRect);
    thread->SwitchToFreeTransform();
    EXPECT_EQ(work->GetMode(), WorkMode_Layer);
    EXPECT_TRUE(thread->Cancel());
    EXPECT_EQ(Difference(Layer(layer), source), "");
    EXPECT_EQ(document->GetLayerRect(layer), QRect(20, 20, 40, 30));
    thread->End();
}

// A text layer is drawn again through the transform. The commit has to record the text's matrix as
// well as the layer's place, so that undo restores both and redo changes the matrix again.
TEST_F(TransformationThreadTest, ATextLayerIsRedrawnAndRecordsBothTextTransformations)
{
    Bind(QSize(300, 200));
    const uint text = document->GetLayerCount();
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), text));
    document->SetLayerText(text, QStringLiteral("Velmora"));
    {
        // The layer's pixels, drawn once from its text.
        KTImageHelper helper;
        // Inserting the text and setting its words does not suffice for this test: the layer needs
        // pixels and a rectangle before Begin, which the ASSERT below makes sure of.
        helper.InitHelper(document, text);
        helper.SetRenderMode(document->GetTextRenderMode(text));
        QTransform applied;
        helper.drawImage(document, text, QTransform(), applied, false, false, false);
    }
    ASSERT_FALSE(document->GetLayerRect(text).isEmpty());
    SelectLayers({text});
    const QMatrix4x4 before = document->GetTextTransformation(text);
    const QRect rect = document->GetLayerRect(text);
    ASSERT_TRUE(thread->Begin(view.get(), false));
    ASSERT_EQ(work->GetMode(), WorkMode_Layer);
    const QTransform t = QTransform::fromTranslate(40, 30) * RotationAbout(QPointF(80, 60), 25);
    Render(t);
    EXPECT_NE(document->GetLayerRect(text), rect) << "the text is drawn again through the transform";
    ASSERT_TRUE(thread->Apply(t, Stack()));
    thread->End();
    EXPECT_EQ(Stack()->text(Stack()->index() - 1), QStringLiteral("Transform layer"));
    Stack()->undo();
    EXPECT_EQ(document->GetTextTransformation(text), before) << "undo puts the text matrix back";
    EXPECT_EQ(document->GetLayerRect(text), rect);
    Stack()->redo();
    EXPECT_NE(document->GetTextTransformation(text), before) << "redo draws it transformed again";
}

// After every free transform of a text layer, a drawing of the text from its
// record (what an edit of the text, a font change or a profile conversion
// does) keeps the pixels and the place the transform showed; a second
// transform starts from a record that is no longer the identity, and undo
// and redo leave records that draw what they show too.
TEST_F(TransformationThreadTest, ATransformedTextDrawnAgainFromItsRecordStaysWhereItWasShown)
{
    Bind(QSize(300, 200));
    const uint text = document->GetLayerCount();
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), text));
    document->SetLayerText(text, QStringLiteral("Velmora"));
    // Draws the layer from the stored text and its matrix alone, with an identity transform on
    // top. It writes straight to the document and pushes nothing on the undo stack.
    const auto redraw = [&] {
        KTImageHelper helper;
        helper.InitHelper(document, text);
        helper.SetRenderMode(document->GetTextRenderMode(text));
        QTransform applied;
        helper.drawImage(document, text, QTransform(), applied, false, false, false);
    };
    struct Shown
    {
        QRect rect;
        VLImage<KTRGBA32i, 128, 128> pixels;
    };
    const auto shown = [&] { return Shown{document->GetLayerRect(text), Layer(text)}; };
    const auto expectRedrawKeeps = [&](const Shown& before, const char* when) {
        redraw();
        EXPECT_EQ(document->GetLayerRect(text), before.rect) << when;
        EXPECT_EQ(Difference(Layer(text), before.pixels), "") << when;
    };
    redraw();
    SelectLayers({text});
    // Entry 0 is the untransformed text, entries 1 and 2 the states after the two turns; the undo
    // and redo checks below index into it.
    QList<Shown> steps{shown()};
    for (double degrees : {25.0, -40.0}) {
        const QPoint at = document->GetLayerRect(text).topLeft();
        ASSERT_TRUE(thread->Begin(view.get(), false));
        // The fractions 7.3 and 4.6 keep the text off whole pixels, so a record that lost the part
        // below one pixel would show in the redrawn result.
        const QTransform t =
            QTransform::fromTranslate(at.x() + 7.3, at.y() + 4.6) * RotationAbout(QPointF(120, 80), degrees);
        Render(t);
        ASSERT_TRUE(thread->Apply(t, Stack()));
        thread->End();
        steps.append(shown());
        // If the transform left the layer in place, the redraw checks would pass without proving
        // anything.
        ASSERT_NE(steps.last().rect, steps[steps.size() - 2].rect);
        expectRedrawKeeps(steps.last(), degrees > 0 ? "after the first turn" : "after the second turn");
    }
    Stack()->undo();
    // Checked before the helper below, which draws the text anew and would cover up a wrong
    // rectangle left by undo itself.
    EXPECT_EQ(document->GetLayerRect(text), steps[1].rect);
    expectRedrawKeeps(steps[1], "undone once");
    Stack()->undo();
    expectRedrawKeeps(steps[0], "undone twice");
    Stack()->redo();
    Stack()->redo();
    EXPECT_EQ(document->GetLayerRect(text), steps[2].rect);
    expectRedrawKeeps(steps[2], "redone");
}

// The free transform of a text layer, plain and warped: undo gives back the
// pixels it had, and redo, which draws the text again from its record on
// the window's thread, the pixels the transform showed, whatever the window
// drew in the same font meanwhile (its panels' text at fractions of a
// pixel).
TEST_F(TransformationThreadTest, UndoAndRedoOfATransformedTextGiveBackThePixelsThatWereShown)
{
    for (bool warped : {false, true}) {
        SCOPED_TRACE(warped ? "warped" : "plain");
        // Each turn binds afresh, so the warped text does not start from the plain one's layers.
        Bind(QSize(320, 220));
        const uint text = document->GetLayerCount();
        ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), text));
        const QFont font(QStringLiteral("Liberation Sans"), 20);
        document->SetLayerFont(text, font);
        document->SetLayerText(text, QStringLiteral("Velmora quick fox"));
        document->SetTextRenderMode(text, 2);
        document->SetTextTransformation(text, QMatrix4x4(QTransform::fromTranslate(30, 40)));
        if (warped) {
            document->SetDeformationStyle(text, 1);
            document->SetDeformationBend(text, 0.35);
        }
        const auto shown = [&] { return std::make_pair(document->GetLayerRect(text), Layer(text)); };
        // The same font is drawn elsewhere at changing fractions of a pixel before the layer's own
        // drawings. Glyphs left over from those drawings must not find their way into the layer.
        VLTest::DrawTextElsewhere(font, 0.0);
        {
            KTImageHelper helper;
            helper.InitHelper(document, text);
            helper.SetRenderMode(document->GetTextRenderMode(text));
            QTransform applied;
            helper.drawImage(document, text, QTransform(), applied, false, false, false);
        }
        const auto before = shown();
        SelectLayers({text});
        ASSERT_TRUE(thread->Begin(view.get(), false));
        const QPoint at = before.first.topLeft();
        const QTransform t = QTransform::fromTranslate(at.x() + 5.3, at.y() + 2.6) * RotationAbout(QPointF(120, 90), 20);
        Render(t);
        const auto preview = shown();
        // Falls between the preview and the commit, so Apply is tested with the font just used at
        // another fraction than the one drawn before the preview.
        VLTest::DrawTextElsewhere(font, 0.25);
        ASSERT_TRUE(thread->Apply(t, Stack()));
        thread->End();
        const auto after = shown();
        ASSERT_NE(after.first, before.first);
        EXPECT_EQ(after.first, preview.first);
        EXPECT_EQ(Difference(after.second, preview.second), "") << "the commit keeps what the transform showed";
        // Two rounds of undo and redo with a different fraction ahead of each undo: 0.5 then 0.5
        // in the first, 0.75 then 0.25 in the second.
        for (double fraction : {0.5, 0.75}) {
            VLTest::DrawTextElsewhere(font, fraction);
            Stack()->undo();
            EXPECT_EQ(document->GetLayerRect(text), before.first);
            EXPECT_EQ(Difference(Layer(text), before.second), "") << "undone";
            VLTest::DrawTextElsewhere(font, 1.0 - fraction);
            Stack()->redo();
            EXPECT_EQ(document->GetLayerRect(text), after.first);
            EXPECT_EQ(Difference(Layer(text), after.second), "") << "redone";
        }
    }
}

// Commits three layers, one of them with a mask, as a single row, first without and then with the
// selection following along.
TEST_F(TransformationThreadTest, SeveralLayersCommitAsOneRowWithAMaskAndTheSelection)
{
    Bind(QSize(200, 200));
    const uint a = AddLayer(Noise(30, 30, 13), QPoint(10, 10));
    const uint b = AddLayer(Noise(30, 30, 14), QPoint(50, 20));
    const uint c = AddLayer(Noise(30, 30, 15), QPoint(20, 60));
    ASSERT_TRUE(document->CreateLayerMask(b, Noise(30, 30, 16), false));
    KestUndoStack* stack = Stack();
    const QTransform t = RotationAbout(QPointF(40, 40), 15);
    for (bool follows : {false, true}) {
        document->ClearSelection();
        if (follows)
            SelectRect(QRect(15, 15, 40, 40));
        SelectLayers({a, b, c});
        // The corner of the layers' common bounds: the smallest x of 10, 50 and 20 and the
        // smallest y of 10, 20 and 60. It has to be changed along with the layers' places.
        thread->SetFrameOffset(QPoint(10, 10));
        thread->SetSelectionFollows(follows);
        ASSERT_TRUE(thread->Begin(view.get(), false));
        ASSERT_EQ(work->GetMode(), WorkMode_Layers);
        Render(t);
        const int state = document->GetDocumentState();
        ASSERT_TRUE(thread->ApplyLayers(t, stack));
        thread->End();
        EXPECT_EQ(stack->text(stack->index() - 1), QStringLiteral("Transform layers"));
        // Three layers and one mask make 4 steps; a selection that follows adds the fifth.
        EXPECT_EQ(document->GetDocumentState() - state, follows ? 5 : 4) << "commands, follows " << follows;
        // One undo returns the layers and the mask, which also gives the second turn the same
        // starting places as the first.
        stack->undo();
        EXPECT_EQ(document->GetLayerRect(a), QRect(10, 10, 30, 30));
        EXPECT_EQ(document->GetMaskRect(b), QRect(50, 20, 30, 30));
    }
}

} // namespace
