#include "DocumentTestSupport.h"
#include "VLTestSupport.h"
#include "KTBlendingThread.h"
#include "KTCompositionTestSupport.h"
#include "KTDocumentRGBA32i.h"
#include "SolidColorFillLayerData.h"

#include <KTColorTransformStack.h>
#include <VLConvertImage.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace KTCompositionTest;

namespace {

constexpr int Timeout = 20000;

struct DocumentDeleter
{
    void operator()(KTDocumentInterface* document) const { KTDocumentRGBA32i::ReleaseDocument(document); }
};
using DocumentPtr = std::unique_ptr<KTDocumentRGBA32i, DocumentDeleter>;

// A document whose passes run only when a test calls them.
DocumentPtr NewDocument()
{
    DocumentPtr document(static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance()));
    StopBlendingThenResize(document.get(), Canvas);
    return document;
}

// A document whose blending thread runs, held back (forced) until the test
// lets it go, so the size change composes nothing.
DocumentPtr NewBlendingDocument()
{
    DocumentPtr document(static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance()));
    document->SuspendBlending(true, true);
    document->SetDocumentSize(Canvas);
    return document;
}

// Background, a multiply layer, a normal group of two (one masked), a
// clipping layer on the group's lower member and a colour fill, crossing
// the tile seams.
void BuildStack(KTDocumentRGBA32i& document)
{
    ASSERT_TRUE(document.CreateBackgroundLayer(Pattern(300, 260, 3, false)));
    ASSERT_TRUE(document.InsertLayerWithImage("fill base", Pattern(200, 190, 21), QPoint(80, 60), 0, 1.0, 1));
    ASSERT_TRUE(document.InsertFillLayer("fill", 1, 0, new SolidColorFillLayerData(QColor(40, 90, 200, 120))));
    ASSERT_TRUE(document.InsertLayerWithImage("a", Pattern(170, 150, 9), QPoint(60, 50), 1, 0.8, 1));
    ASSERT_TRUE(document.InsertLayerWithImage("b", Pattern(150, 140, 10), QPoint(100, 90), 9, 0.9, 1));
    ASSERT_TRUE(document.InsertLayerWithImage("c", Pattern(120, 100, 11), QPoint(20, 140), 3, 1.0, 1));
    ASSERT_TRUE(document.CreateLayerMask(2, RampMask(150, 140), true));
    // Table: 1 c, 2 b (masked), 3 a, 4 fill, 5 fill base, 6 background.
    ASSERT_TRUE(document.CreateGroupFromLayers("group", 11, Qt::red, 0.7, {2, 3}, 2));
    ASSERT_TRUE(document.CreateClippingMasks({1}));
}

VLImageRGBA32& Composite(KTDocumentRGBA32i& document)
{
    return document.GetContainer().composite.composite;
}

} // namespace

// The rectangle pass gives the pixels of the full pass and touches only the
// composite tiles that meet its rectangle.
TEST(KTDocumentComposition, RectanglePassMatchesFullPassAndTouchesOnlyItsTiles)
{
    DocumentPtr document = NewDocument();
    BuildStack(*document);
    EXPECT_EQ(document->ComposeLayersInRect(QRect()), CanvasRect);
    const VLImageRGBA32 full = Composite(*document).Clone();
    EXPECT_TRUE(document->GetFlattenedImage() == full);

    const QRect region(120, 60, 30, 40); // across tiles (0, 0) and (1, 0)
    {
        VLImageRGBA32& composite = Composite(*document);
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                composite.SetPixel(x, y, KTRGBA32i(0xFF00FF00u));
    }
    const VLImageRGBA32 before = Composite(*document);
    EXPECT_EQ(document->ComposeLayersInRect(region), region);
    const VLImageRGBA32& after = Composite(*document);
    EXPECT_TRUE(after == full);
    int touched = 0;
    for (int ty = 0; ty < after.TilesDown(); ++ty)
        for (int tx = 0; tx < after.TilesAcross(); ++tx)
            touched += after.GetTile(tx, ty) != before.GetTile(tx, ty) ? 1 : 0;
    EXPECT_EQ(touched, 2);

    // A request partly outside the canvas composes its inside part only.
    EXPECT_EQ(document->ComposeLayersInRect(QRect(250, 200, 100, 100)), QRect(250, 200, 50, 60));
    EXPECT_TRUE(Composite(*document) == full);
}

// Through the document's own blending thread: the whole canvas is composed
// and announced, then styled.
TEST(KTDocumentComposition, BlendingThreadComposesTheDocument)
{
    DocumentPtr document = NewBlendingDocument();
    BuildStack(*document);
    document->SuspendBlending(false, true);
    QSignalSpy composed(document.get(), &KTDocumentInterface::CompositionChanged);
    QSignalSpy styled(document.get(), &KTDocumentInterface::StyledCompositionChanged);
    document->BlendAll();
    ASSERT_TRUE(composed.wait(VLTest::Scaled(Timeout)));
    EXPECT_EQ(composed.at(0).at(0).toRect(), CanvasRect);
    // Styling follows (requests made before may still be on their way).
    const VLImageRGBA32 flat = document->GetFlattenedImage();
    while (!(document->GetStyledComposition() == flat))
        ASSERT_TRUE(styled.wait(VLTest::Scaled(Timeout)));
    {
        QReadLocker lock(&document->GetContainer().composite.compositeLock);
        EXPECT_TRUE(Composite(*document) == flat);
    }

    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    EXPECT_TRUE(Composite(*document) == flat);
    cancelled = true;
    {
        QWriteLocker lock(&document->GetContainer().composite.compositeLock);
        Composite(*document) = VLImageRGBA32(300, 260, true);
    }
    document->RebuildComposition(cancelled);
    EXPECT_TRUE(Composite(*document) == VLImageRGBA32(300, 260, true));
}

// A failed blending thread is replaced; the document forwards its message
// and the new thread composes the next request.
TEST(KTDocumentComposition, FailedBlendingThreadIsReplaced)
{
    DocumentPtr document = NewBlendingDocument();
    ASSERT_TRUE(document->CreateBackgroundLayer(Pattern(300, 260, 3, false)));
    QSignalSpy failed(document.get(), &KTDocumentInterface::Exception);
    KTBlendingThread* old = document->GetBlendingThread();
    // The worker's report of an out-of-memory pass.
    QMetaObject::invokeMethod(old, "OnException", Qt::QueuedConnection, Q_ARG(int, 0));
    ASSERT_TRUE(failed.wait(VLTest::Scaled(Timeout)));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("BadAlloc exception in KTBlendingThread"));
    ASSERT_NE(document->GetBlendingThread(), nullptr);
    EXPECT_TRUE(document->GetBlendingThread()->isRunning());

    QSignalSpy composed(document.get(), &KTDocumentInterface::CompositionChanged);
    document->BlendRect(QRect(10, 10, 20, 20));
    while (composed.isEmpty() || !composed.last().at(0).toRect().contains(QRect(10, 10, 20, 20)))
        ASSERT_TRUE(composed.wait(VLTest::Scaled(Timeout)));
}

// A pass that fails after reporting itself busy never reports its end: the
// replacement leaves the document idle, and the failed thread's late reports
// no longer reach it.
TEST(KTDocumentComposition, FailedBlendingThreadLeavesTheDocumentIdle)
{
    DocumentPtr document = NewBlendingDocument();
    QSignalSpy failed(document.get(), &KTDocumentInterface::Exception);
    QSignalSpy busy(document.get(), &KTDocumentInterface::InBlending);
    QSignalSpy styling(document.get(), &KTDocumentInterface::Stylizing);
    QPointer<KTBlendingThread> old = document->GetBlendingThread();
    QMetaObject::invokeMethod(old, "InBlending", Qt::QueuedConnection, Q_ARG(bool, true));
    QMetaObject::invokeMethod(old, "Stylizing", Qt::QueuedConnection, Q_ARG(bool, true));
    QMetaObject::invokeMethod(old, "OnException", Qt::QueuedConnection, Q_ARG(int, 5));
    ASSERT_TRUE(failed.wait(VLTest::Scaled(Timeout)));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Undefined exception in KTBlendingThread"));
    EXPECT_FALSE(document->IsInBlending());
    EXPECT_FALSE(document->IsStylizing());
    ASSERT_FALSE(busy.isEmpty());
    EXPECT_FALSE(busy.last().at(0).toBool());
    ASSERT_FALSE(styling.isEmpty());
    EXPECT_FALSE(styling.last().at(0).toBool());

    // A busy report of the old thread that arrives late changes nothing
    // (while the old thread object still exists).
    if (old)
        emit old->InBlending(true);
    EXPECT_FALSE(document->IsInBlending());
}

// Merging two neighbouring members of a normal group composes them into the
// output (not into the group's buffer, which the merge never lays down).
TEST(KTDocumentComposition, MergeOfTwoGroupMembers)
{
    DocumentPtr document = NewDocument();
    ASSERT_TRUE(document->CreateBackgroundLayer(Solid(300, 260, 0xFFFFFFFF)));
    ASSERT_TRUE(document->InsertLayerWithImage("a", Solid(50, 50, 0xFFFF0000), QPoint(10, 10), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertLayerWithImage("b", Solid(50, 50, 0xFF0000FF), QPoint(40, 40), 0, 1.0, 1));
    ASSERT_TRUE(document->CreateGroupFromLayers("group", 0, Qt::red, 1.0, {1, 2}, 1));
    VLImageRGBA32 merged;
    const QRect rect = document->MergeLayersToImage(merged, {2, 3}, false);
    EXPECT_EQ(rect, QRect(10, 10, 80, 80));
    ASSERT_EQ(merged.Size(), QSize(80, 80));
    EXPECT_EQ(quint32(merged.GetPixel(5, 5)), 0xFFFF0000u);
    EXPECT_EQ(quint32(merged.GetPixel(75, 75)), 0xFF0000FFu);
    EXPECT_EQ(quint32(merged.GetPixel(75, 5)), 0u);
}

// Flattening and the thumbnails of the composite show the composite's pixels.
TEST(KTDocumentComposition, FlattenAndThumbnailsEqualTheComposite)
{
    DocumentPtr document = NewDocument();
    BuildStack(*document);
    document->ComposeLayersInRect(QRect());
    document->SnapshotComposition();
    const VLImageRGBA32 composite = Composite(*document);
    EXPECT_TRUE(document->GetFlattenedImage() == composite);
    const QImage expected = ConvertImage(composite);
    EXPECT_EQ(document->GetLayerThumbnail(0, Canvas, false), expected);
    EXPECT_EQ(document->GetLayerThumbnail(0, Canvas, true), expected);
    EXPECT_EQ(document->GetStyledCompositionThumbnail(Canvas, false), expected);
    EXPECT_EQ(document->GetStyledCompositionPreview(QPointF(0, 0), 1.0, Canvas), expected);
    // Half size keeps the proportions.
    EXPECT_EQ(document->GetLayerThumbnail(0, QSize(150, 150), true).size(), QSize(150, 130));
    // A canvas more than 64 times wider or taller than high or wide keeps a
    // line of pixels in a 64-pixel box.
    for (const QSize& canvas : {QSize(6500, 60), QSize(60, 6500)}) {
        document->SetDocumentSize(canvas);
        const QSize expectedSize = canvas.width() > canvas.height() ? QSize(64, 1) : QSize(1, 64);
        EXPECT_EQ(document->GetLayerThumbnail(0, QSize(64, 64), true).size(), expectedSize);
        EXPECT_EQ(document->GetStyledCompositionThumbnail(QSize(64, 64), true).size(), expectedSize);
    }
}

// A group's preview shows what its members compose to on their own, after
// the pass that made it; a rectangle pass patches that. A group has no
// thumbnail of its own.
TEST(KTDocumentComposition, GroupPreviewEqualsItsMembersComposed)
{
    // The members alone, no group, in their own document.
    auto buildMembers = [](KTDocumentRGBA32i& document) {
        ASSERT_TRUE(document.InsertLayerWithImage("a", Pattern(170, 150, 9), QPoint(60, 50), 0, 0.8, 1));
        ASSERT_TRUE(document.InsertLayerWithImage("b", Pattern(150, 140, 10), QPoint(100, 90), 9, 0.9, 1));
        ASSERT_TRUE(document.CreateLayerMask(1, RampMask(150, 140), true));
    };
    DocumentPtr members = NewDocument();
    buildMembers(*members);
    members->ComposeLayersInRect(QRect());

    DocumentPtr document = NewDocument();
    ASSERT_TRUE(document->CreateBackgroundLayer(Pattern(300, 260, 3, false)));
    buildMembers(*document);
    // Table: 1 group, 2 b (masked), 3 a, 4 background.
    ASSERT_TRUE(document->CreateGroupFromLayers("group", 0, Qt::red, 0.7, {1, 2}, 1));
    ASSERT_EQ(document->GetLayerType(1), 3);
    // Before any pass the group has nothing to show.
    QImage blank(Canvas, QImage::Format_ARGB32);
    blank.fill(0);
    EXPECT_EQ(document->GetLayerPreview(1, QPointF(0, 0), 1.0, Canvas), blank);
    document->ComposeLayersInRect(QRect());

    QImage expected = members->GetLayerThumbnail(0, Canvas, false);
    EXPECT_TRUE(document->GetLayerThumbnail(1, Canvas, false).isNull());
    EXPECT_TRUE(document->GetLayerThumbnail(1, Canvas, true).isNull());
    EXPECT_EQ(document->GetLayerPreview(1, QPointF(0, 0), 1.0, Canvas), expected);
    // The preview shares the pixels the pass composed, so it is not blank.
    EXPECT_NE(expected.pixel(120, 100), 0u);

    // A rectangle pass after a member changed patches the kept image there.
    const QRect region(120, 60, 30, 40);
    ASSERT_TRUE(document->SetLayerVisibleQuiet(3, false));
    ASSERT_TRUE(members->SetLayerVisibleQuiet(2, false));
    document->ComposeLayersInRect(region);
    members->ComposeLayersInRect(QRect());
    const QImage hidden = members->GetLayerThumbnail(0, Canvas, false);
    const QImage patched = document->GetLayerPreview(1, QPointF(0, 0), 1.0, Canvas);
    EXPECT_EQ(patched.copy(region), hidden.copy(region));
    EXPECT_EQ(patched.copy(70, 60, 40, 40), expected.copy(70, 60, 40, 40));
    EXPECT_NE(patched.copy(70, 60, 40, 40), hidden.copy(70, 60, 40, 40));
}

TEST(KTDocumentComposition, PreviewsByLayerKind)
{
    DocumentPtr document = NewDocument();
    BuildStack(*document);
    // Table: 1 c (clipping), 2 group, 3 b (masked), 4 a, 5 fill, 6 fill base, 7 background.
    const uint fill = 5;
    ASSERT_EQ(document->GetLayerType(fill), 4);
    document->SetLayerColor(fill, Qt::red);
    // The plain preview of a fill layer is null; the colour-managed one shows
    // the fill itself, not the colour label.
    EXPECT_TRUE(document->GetLayerPreview(fill, QPointF(0, 0), 1.0, QSize(20, 20)).isNull());
    KTColorTransformStack identity;
    const QImage managed = document->GetLayerPreviewColorManaged(fill, QPointF(0, 0), 1.0, QSize(20, 20), identity);
    ASSERT_EQ(managed.size(), QSize(20, 20));
    EXPECT_EQ(QColor::fromRgba(managed.pixel(10, 10)), QColor(40, 90, 200, 120));

    // The thumbnail of a raster layer places it on the canvas.
    const QImage thumbnail = document->GetLayerThumbnail(4, Canvas, false);
    EXPECT_EQ(thumbnail.pixel(0, 0), 0u);
    EXPECT_EQ(thumbnail.pixel(60, 50), quint32(Pattern(170, 150, 9).GetPixel(0, 0)));

    // Masks: the masked layer's thumbnail is grey from the mask's alpha; a
    // layer without a mask has none.
    EXPECT_FALSE(document->GetMaskThumbnail(3, QSize(30, 26)).isNull());
    EXPECT_TRUE(document->GetMaskThumbnail(4, QSize(30, 26)).isNull());

    // The clipping run of the group.
    EXPECT_EQ(document->GetClippingMasks(1), QList<uint>{1});
    EXPECT_EQ(document->GetClippingMasks(2), QList<uint>{1});
    EXPECT_TRUE(document->GetClippingMasks(4).isEmpty());
    EXPECT_TRUE(document->GetClippingMasks(0).isEmpty());
}

// A pass-through group is composed as a unit, as a normal group is, while a
// clipping mask rests on it; once none does any more (the mask moved away,
// deleted, or released through its base) its members blend with what lies
// beneath it again.
TEST(KTDocumentComposition, APassThroughGroupIsAUnitOnlyWhileAClippingMaskRestsOnIt)
{
    // Table: 1 top, 2 group, 3 multiply member, 4 background.
    auto build = [](KTDocumentRGBA32i& document, int groupMode, bool clipped) {
        ASSERT_TRUE(document.CreateBackgroundLayer(Pattern(300, 260, 3, false)));
        ASSERT_TRUE(document.InsertLayerWithImage("multiply", Pattern(170, 150, 9), QPoint(60, 50), 1, 1.0, 1));
        ASSERT_TRUE(document.CreateGroupFromLayers("group", groupMode, Qt::red, 1.0, {1}, 1));
        ASSERT_TRUE(document.InsertLayerWithImage("top", Pattern(120, 100, 11), QPoint(20, 140), 0, 1.0, 1));
        if (clipped) {
            ASSERT_TRUE(document.CreateClippingMasks({1}));
        }
    };
    auto composed = [](KTDocumentRGBA32i& document) {
        document.ComposeLayersInRect(QRect());
        return Composite(document).Clone();
    };
    DocumentPtr normal = NewDocument();
    build(*normal, 0, true);
    DocumentPtr clipped = NewDocument();
    build(*clipped, KTDocumentInterface::PassThroughBlendMode, true);
    EXPECT_TRUE(composed(*clipped) == composed(*normal));

    DocumentPtr plain = NewDocument();
    build(*plain, KTDocumentInterface::PassThroughBlendMode, false);
    const VLImageRGBA32 expected = composed(*plain);
    const std::vector<std::function<void(KTDocumentRGBA32i&)>> ways = {
        // The mask taken to the bottom, where the sweep releases it, and back.
        [](KTDocumentRGBA32i& d) {
            ASSERT_TRUE(d.SetLayersSequence({0, 2, 3, 4, 1}));
            d.UpdateClippingMasks({4});
            ASSERT_TRUE(d.SetLayersSequence({0, 4, 1, 2, 3}));
        },
        // Deleted, and a plain layer put in its place.
        [](KTDocumentRGBA32i& d) {
            ASSERT_TRUE(d.DeleteLayer(1));
            ASSERT_TRUE(d.InsertLayerWithImage("top", Pattern(120, 100, 11), QPoint(20, 140), 0, 1.0, 1));
        },
        // Released through its base.
        [](KTDocumentRGBA32i& d) { ASSERT_EQ(d.ReleaseClippingMasks({2}), QList<uint>({1})); },
    };
    for (size_t w = 0; w < ways.size(); ++w) {
        DocumentPtr document = NewDocument();
        build(*document, KTDocumentInterface::PassThroughBlendMode, true);
        ways[w](*document);
        ASSERT_TRUE(document->GetClippingMaskLayers().isEmpty()) << w;
        EXPECT_TRUE(composed(*document) == expected) << w;
    }
}

// A copy of a layer that clipping masks rest on comes in between the layer
// and its masks: the masks rest on the copy then, and stay on it when the
// clipping masks are next re-evaluated, so the copy shows what the layer
// showed, masks included. A copy of a group holding a mask and its base
// clips the mask's copy to the base's copy.
TEST(KTDocumentComposition, ACopiedClippingBaseComposesAsItsOriginal)
{
    struct Case
    {
        const char* what;
        int groupMode; // a group base; -1 for a raster base
        bool enclosed; // the mask and its base are copied inside their enclosing group
    };
    const int passThrough = KTDocumentInterface::PassThroughBlendMode;
    const Case cases[] = {
        {"a normal group", 0, false},
        {"a pass-through group", passThrough, false},
        {"a raster layer", -1, false},
        {"a normal group inside the copied group", 0, true},
        {"a pass-through group inside the copied group", passThrough, true},
    };
    auto composed = [](KTDocumentRGBA32i& document) {
        document.ComposeLayersInRect(QRect());
        return Composite(document).Clone();
    };
    for (const Case& c : cases) {
        DocumentPtr document = NewDocument();
        ASSERT_TRUE(document->CreateBackgroundLayer(Pattern(300, 260, 3, false)));
        ASSERT_TRUE(document->InsertLayerWithImage("under", Pattern(150, 140, 10), QPoint(100, 90), 0, 1.0, 1));
        if (c.groupMode >= 0) {
            ASSERT_TRUE(document->InsertLayerWithImage("multiply", Pattern(170, 150, 9), QPoint(60, 50), 1, 1.0, 1));
            ASSERT_TRUE(document->CreateGroupFromLayers("base", c.groupMode, Qt::red, 0.8, {1, 2}, 1));
        }
        ASSERT_TRUE(document->InsertLayerWithImage("mask 2", Pattern(200, 120, 11), QPoint(20, 100), 0, 1.0, 1));
        ASSERT_TRUE(document->InsertLayerWithImage("mask 1", Pattern(90, 200, 12), QPoint(140, 30), 0, 0.7, 1));
        ASSERT_TRUE(document->CreateClippingMasks({1, 2}));
        // 1 mask 1, 2 mask 2, 3 base (with its members), ..., background
        if (c.enclosed) {
            ASSERT_TRUE(document->CreateGroupFromLayers("outer", 0, Qt::blue, 1.0, {1, 2, 3}, 1));
            // 1 outer, 2 mask 1, 3 mask 2, 4 base, ...
        }
        const KTLayerTable& layers = document->GetContainer().layers;
        const uint copied = c.enclosed ? 1 : 3;
        const uint run = 1 + document->GetGroupLayerCount(copied);
        const VLImageRGBA32 before = composed(*document);

        ASSERT_TRUE(document->DuplicateLayer(copied, QString())) << c.what;
        // The next edit of the layers re-evaluates the clipping masks.
        document->UpdateClippingMasks({});
        // Each mask rests on the base directly beneath it.
        const QList<std::pair<uint, uint>> rests =
            c.enclosed ? QList<std::pair<uint, uint>>{{2, 4}, {3, 4}, {2 + run, 4 + run}, {3 + run, 4 + run}}
                       : QList<std::pair<uint, uint>>{{1, 3}, {2, 3}};
        for (const auto& [mask, base] : rests) {
            EXPECT_TRUE(document->IsClippingMask(mask)) << c.what << ", mask " << mask;
            EXPECT_EQ(layers[int(mask)].layer->clipBase, layers[int(base)].layer) << c.what << ", mask " << mask;
        }
        // The copy alone shows the picture the original showed.
        ASSERT_TRUE(document->SetLayerVisibleQuiet(copied + run, false));
        EXPECT_TRUE(composed(*document) == before) << c.what;
        if (c.enclosed) {
            // And so does the original alone, clipped to its own base.
            ASSERT_TRUE(document->SetLayerVisibleQuiet(copied + run, true));
            ASSERT_TRUE(document->SetLayerVisibleQuiet(copied, false));
            EXPECT_TRUE(composed(*document) == before) << c.what;
        }
    }
}
