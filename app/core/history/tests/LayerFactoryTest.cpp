// The factories of the composite layer operations: each is one history step
// that undo and redo give back whole through the undo files (labels,
// clipping, masks, groups and the panel's selection included) and that
// makes the same change without an undo stack; a copy into a document of
// another profile; and failures on the way that leave neither a half-made
// change nor an open step behind.
#include "KestLayerFixture.h"

#include "ChangeCommandHelper.h"
#include "KestCommandSupport.h"
#include "KestDocumentSnapshot.h"

#include <KTDocumentLayerLockerForRead.h>
#include <KTRGBA32ColorProfileTransform.h>
#include <VLCMSProfile.h>
#include <VLTestDocuments.h>

#include <QMatrix4x4>

#include <functional>
#include <stdexcept>

namespace {

using Helper = ChangeCommandHelper;

struct FactoryContext
{
    KTDocumentInterface* document;
    KTDocumentModel* model;
    QItemSelectionModel* selection;
};

struct FactoryCase
{
    const char* name;
    // The history row of the step.
    const char* row;
    // What the document holds beyond every kind of layer.
    std::function<void(KTDocumentInterface*)> prepare;
    // The panel's rows selected before the step.
    QList<int> selected;
    // The factory, with what the user does while its step is pending.
    std::function<bool(const FactoryContext&, KestUndoStack*)> run;
    // What the change must show.
    std::function<void(KTDocumentInterface*)> check;
    // The count of unsaved changes without a stack, when it is not the
    // count with one (an edit recorded by nobody).
    int bareState = -1;
};

void PrintTo(const FactoryCase& c, std::ostream* os)
{
    *os << c.name;
}

QFont TextFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    return font;
}

const FactoryCase kCases[] = {
    {"MergeInsideAGroup", "Merge layers", nullptr, {5, 6},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeMergeCommand({6, 7}, c.selection, c.model, stack, false);
     },
     [](KTDocumentInterface* d) {
         EXPECT_EQ(d->GetLayerCount(), 8u);
         EXPECT_EQ(d->GetLayerType(6), int(KTDocumentInterface::RasterLayer));
         EXPECT_EQ(d->GetLayerGroup(6), 5u);
         EXPECT_EQ(d->GetGroupLayerCount(5), 1u);
         EXPECT_EQ(d->GetLayerName(7), QStringLiteral("Background"));
     }},
    // "Clip" and "Photo" rest on "Title"; "Photo" merged down into it.
    {"MergeIntoAClippingBase", "Merge layers",
     [](KTDocumentInterface* d) { ASSERT_TRUE(d->CreateClippingMasks({2})); },
     {1},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeMergeCommand({2, 3}, c.selection, c.model, stack, false);
     },
     [](KTDocumentInterface* d) {
         EXPECT_EQ(d->GetLayerCount(), 8u);
         EXPECT_EQ(d->GetLayerName(2), QStringLiteral("Merge layer"));
         EXPECT_TRUE(d->IsClippingMask(1)) << "the mask above lost its base";
         EXPECT_FALSE(d->IsClippingMask(2));
     }},
    // Two new layers nothing has been painted on yet.
    {"MergeLayersWithoutPixels", "Merge layers",
     [](KTDocumentInterface* d) {
         ASSERT_TRUE(d->InsertLayer(QStringLiteral("Empty 1"), 1));
         ASSERT_TRUE(d->InsertLayer(QStringLiteral("Empty 2"), 1));
     },
     {0, 1},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeMergeCommand({1, 2}, c.selection, c.model, stack, false);
     },
     [](KTDocumentInterface* d) {
         EXPECT_EQ(d->GetLayerCount(), 10u);
         EXPECT_EQ(d->GetLayerName(1), QStringLiteral("Merge layer"));
         EXPECT_EQ(d->GetLayerType(1), int(KTDocumentInterface::RasterLayer));
         EXPECT_TRUE(d->GetLayerRect(1).isEmpty());
         EXPECT_EQ(d->GetLayerName(2), QStringLiteral("Clip"));
     }},
    // "Tone", shown, merged down onto "Group" below it, as the layers panel
    // offers it: the group comes with the layers inside it.
    {"MergeDownOntoAGroup", "Merge layers", [](KTDocumentInterface* d) { d->SetLayerVisible(4, true); }, {3},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeMergeCommand({4, 5}, c.selection, c.model, stack, false);
     },
     [](KTDocumentInterface* d) {
         ASSERT_EQ(d->GetLayerCount(), 6u);
         EXPECT_EQ(d->GetLayerName(4), QStringLiteral("Merge layer"));
         EXPECT_EQ(d->GetLayerType(4), int(KTDocumentInterface::RasterLayer));
         EXPECT_EQ(d->GetLayerGroup(4), 0u);
         EXPECT_EQ(d->GetLayerName(5), QStringLiteral("Background"));
     }},
    {"MaskedTextInAGroupToRaster", "Rasterize layer",
     [](KTDocumentInterface* d) {
         ASSERT_TRUE(d->CreateLayerMask(3, RampMask(70, 50), false));
         d->SetMaskPosition(3, QPoint(9, 11));
         ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("Around"), 0, QColor(Qt::yellow), 1.0, {1, 2, 3}, 1));
         ASSERT_EQ(d->GetLayerType(4), int(KTDocumentInterface::TextLayer));
         ASSERT_TRUE(d->CreateClippingMasks({3}));
     },
     {3},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeRasterLayerFromTextLayer(stack, c.model, c.selection, 4, QStringLiteral("Rasterize layer"));
     },
     [](KTDocumentInterface* d) {
         EXPECT_EQ(d->GetLayerType(4), int(KTDocumentInterface::RasterLayer));
         EXPECT_EQ(d->GetLayerGroup(4), 1u);
         EXPECT_EQ(d->GetLayerColor(4), QColor(Qt::green));
         EXPECT_EQ(d->GetLayerName(4), QStringLiteral("Title"));
         EXPECT_TRUE(d->HasLayerMask(4));
         EXPECT_TRUE(d->IsClippingMask(3));
         EXPECT_FALSE(d->IsClippingMask(4));
     }},
    {"RemoveAClippingBase", "Delete layer", nullptr, {1},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::RemoveLayer(stack, c.document, c.selection, 2, QStringLiteral("Delete layer"),
                                    QStringLiteral("default"));
     },
     [](KTDocumentInterface* d) {
         EXPECT_EQ(d->GetLayerCount(), 8u);
         EXPECT_EQ(d->GetLayerName(2), QStringLiteral("Title"));
     }},
    {"DuplicateNestedGroups", "Duplicate layer",
     [](KTDocumentInterface* d) {
         ASSERT_TRUE(d->CreateGroupFromLayers(QStringLiteral("Inner"), 0, QColor(Qt::cyan), 0.8, {7}, 7));
         d->SetGroupCollapsed(7, true);
         ASSERT_EQ(d->GetGroupLayerCount(5), 3u);
     },
     {4},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeDuplicateLayerCommand(5, QStringLiteral("Group copy"), 0.6, 100, c.selection, c.model,
                                                  stack);
     },
     [](KTDocumentInterface* d) {
         ASSERT_EQ(d->GetLayerCount(), 14u);
         QStringList names;
         for (uint i = 5; i <= 12; ++i)
             names << d->GetLayerName(i);
         EXPECT_EQ(names.count(QStringLiteral("Group copy")), 1) << names.join(',').toStdString();
         EXPECT_EQ(names.count(QStringLiteral("Inner")), 2);
         EXPECT_EQ(names.count(QStringLiteral("Gradient")), 2);
         for (uint i = 5; i <= 12; ++i) {
             if (d->GetLayerType(i) != int(KTDocumentInterface::GroupLayer))
                 continue;
             EXPECT_TRUE(d->IsGroupCollapsed(i)) << i;
             EXPECT_EQ(d->GetGroupLayerCount(i), d->GetLayerName(i) == QStringLiteral("Inner") ? 1u : 3u) << i;
         }
     }},
    {"DuplicateTextKeepsItsLabel", "Duplicate layer", nullptr, {2},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeDuplicateLayerCommand(3, QStringLiteral("Title copy"), 0.5, 1, c.selection, c.model,
                                                  stack);
     },
     [](KTDocumentInterface* d) {
         const uint copy = d->GetLayerName(3) == QStringLiteral("Title copy") ? 3 : 4;
         EXPECT_EQ(d->GetLayerName(copy), QStringLiteral("Title copy"));
         EXPECT_EQ(d->GetLayerType(copy), int(KTDocumentInterface::TextLayer));
         EXPECT_EQ(d->GetLayerText(copy), d->GetLayerText(7 - copy));
         EXPECT_EQ(d->GetTextArea(copy), d->GetTextArea(7 - copy));
         EXPECT_EQ(d->GetLayerColor(copy), QColor(Qt::green));
         EXPECT_EQ(d->GetLayerBlendMode(copy), 1);
     }},
    {"CropClearsTheSelectionFirst", "Crop",
     [](KTDocumentInterface* d) {
         VLImageRGBA32 selection(80, 60, false);
         selection.Fill(0xFF000000u);
         d->SetSelectionMask(selection, QPoint(30, 40));
     },
     {},
     [](const FactoryContext& c, KestUndoStack* stack) {
         return Helper::MakeCropCommand(c.document, QStringLiteral("Crop"), QTransform::fromTranslate(-20, -10),
                                        QSize(150, 100), false, false, stack, QStringLiteral("crop"));
     },
     [](KTDocumentInterface* d) {
         EXPECT_EQ(d->GetDocumentSize(), QSize(150, 100));
         EXPECT_FALSE(d->HasSelection());
     }},
    {"NewTextWhileTyping", "Type text", nullptr, {0},
     [](const FactoryContext& c, KestUndoStack* stack) {
         QMatrix4x4 turn;
         turn.rotate(5, 0, 0, 1);
         if (!Helper::MakeNewTextCommand(stack, c.model, c.selection, 3, QStringLiteral("Type text"),
                                         QStringLiteral("Layer 1"), TextFont(), QBrush(Qt::darkRed), QPoint(30, 40),
                                         1, 0, 0.1, 0.0, 0.2, false, turn, 0, 0.9, 0))
             return false;
         // The tool selects the layer it types into.
         c.selection->select(c.model->index(2, 0), QItemSelectionModel::ClearAndSelect);
         c.document->SetLayerText(3, QStringLiteral("Hello"));
         KestRenderTextLayer(c.document, 3, QTransform());
         // The commit names the layer by its text; without a history the
         // tool does.
         if (stack)
             stack->commit();
         else
             c.document->SetLayerName(3, QStringLiteral("Hello"));
         return true;
     },
     [](KTDocumentInterface* d) {
         EXPECT_EQ(d->GetLayerType(3), int(KTDocumentInterface::TextLayer));
         EXPECT_EQ(d->GetLayerText(3), QStringLiteral("Hello"));
         EXPECT_EQ(d->GetLayerName(4), QStringLiteral("Title"));
     }},
    {"TextPass", "Edit text", nullptr, {2},
     [](const FactoryContext& c, KestUndoStack* stack) {
         if (!Helper::MakeChangeTextLayerCommand(stack, c.document, 3, QStringLiteral("Edit text"),
                                                 QStringLiteral("default")))
             return false;
         c.document->SetLayerText(3, QStringLiteral("Changed"));
         c.document->SetLayerFont(3, TextFont());
         c.document->SetTextArea(3, QRect(0, 0, 120, 60));
         KestRenderTextLayer(c.document, 3, QTransform());
         if (stack)
             stack->commit();
         return true;
     },
     [](KTDocumentInterface* d) { EXPECT_EQ(d->GetLayerText(3), QStringLiteral("Changed")); }, 0},
};

// Composed in two steps instead of one, a channel may round the other way.
int LargestChannelDifference(const VLImageRGBA32& a, const VLImageRGBA32& b)
{
    if (a.Size() != b.Size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((quint32(a.GetPixel(x, y)) >> shift) & 0xFF) -
                                                     int((quint32(b.GetPixel(x, y)) >> shift) & 0xFF)));
    return largest;
}

class LayerFactoryTest : public KestLayerFixture
{
protected:
    void TearDown() override
    {
        Drain();
        targetStack.reset();
        targetSelection.reset();
        targetModel.reset();
        KestLayerFixture::TearDown();
    }

    FactoryContext Context() const { return {document, model.get(), selection.get()}; }

    // A second document in the wide-gamut profile: a group "Folder" holding
    // "Member" above "Base".
    void BuildTarget()
    {
        target = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        ASSERT_NE(target, nullptr);
        VLTest::StopBlendingThenResize(target, QSize(200, 150));
        ASSERT_TRUE(wide.Load(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc")));
        target->SetICCProfile(wide);
        ASSERT_TRUE(target->InsertLayerWithImage(QStringLiteral("Base"), PatternImage(200, 150, 7, false), QPoint(),
                                                 0, 1.0, 1));
        ASSERT_TRUE(target->InsertLayerWithImage(QStringLiteral("Member"), PatternImage(40, 40, 8, false),
                                                 QPoint(5, 5), 0, 1.0, 1));
        ASSERT_TRUE(target->CreateGroupFromLayers(QStringLiteral("Folder"), 0, QColor(), 1.0, {1}, 1));
        target->SetDocumentState(0);
        targetModel.reset(new KTDocumentModel);
        targetModel->SetDevicePixelRatio(1.0);
        targetModel->SetDocument(target);
        targetSelection.reset(new QItemSelectionModel(targetModel.get()));
        targetStack.reset(new KestUndoStack);
        targetStack->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
    }

    static VLImageRGBA32 Pixels(KTDocumentInterface* d, uint index)
    {
        KTDocumentLayerLockerForRead locker(d, index);
        const VLImageRGBA32* image = d->GetLayerImageForRead(index);
        return image ? *image : VLImageRGBA32();
    }

    static VLImageRGBA32 Mask(KTDocumentInterface* d, uint index)
    {
        KTDocumentLayerLockerForRead locker(d, index);
        const VLImageRGBA32* mask = d->GetLayerMaskForRead(index);
        return mask ? *mask : VLImageRGBA32();
    }

    KTDocumentInterface* target = nullptr;
    VLCMSProfile wide;
    std::unique_ptr<KTDocumentModel> targetModel;
    std::unique_ptr<QItemSelectionModel> targetSelection;
    std::unique_ptr<KestUndoStack> targetStack;
};

class FactoryStepTest : public LayerFactoryTest, public ::testing::WithParamInterface<FactoryCase>
{
};

} // namespace

// The step on every kind of layer: one history row; undo and redo, twice
// and through the undo files, pass the first and the last state again with
// the count of unsaved changes and the panel's selection. Undone, the same
// factory without a stack makes the same change with no history.
TEST_P(FactoryStepTest, IsOneStepThatUndoAndRedoGiveBackWhole)
{
    const FactoryCase& c = GetParam();
    BuildEveryKind();
    if (c.prepare)
        c.prepare(document);
    if (HasFatalFailure())
        return;
    document->SetDocumentState(0);
    Select(c.selected);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const QList<int> selectedBefore = SelectedRows();
    const int rows = stack->count();

    ASSERT_TRUE(c.run(Context(), stack.get()));
    c.check(document);
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
    const QList<int> selectedAfter = SelectedRows();
    const int state = document->GetDocumentState();
    EXPECT_GT(state, 0);
    ASSERT_EQ(stack->count(), rows + 1);
    EXPECT_EQ(stack->GetItemMeta(rows, 0).toString(), QString::fromLatin1(c.row));
    EXPECT_FALSE(stack->hasDelayed());

    for (int pass = 0; pass < 2; ++pass) {
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << pass;
        EXPECT_EQ(document->GetDocumentState(), 0);
        EXPECT_EQ(SelectedRows(), selectedBefore);
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "") << pass;
        EXPECT_EQ(document->GetDocumentState(), state);
        EXPECT_EQ(SelectedRows(), selectedAfter);
    }

    stack->undo();
    stack->clear();
    // The undo's opacities reach the layers through the document's own
    // thread; a merge composes what the layers hold.
    KestSettleOpacity(document);
    ASSERT_TRUE(c.run(Context(), nullptr));
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
    EXPECT_EQ(document->GetDocumentState(), c.bareState < 0 ? state : c.bareState);
    EXPECT_EQ(stack->count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Factories, FactoryStepTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FactoryCase>& info) { return info.param.name; });

// A layer copied into a document of another profile: its pixels go through
// the transform between the profiles, its mask does not; it joins the group
// of the layer it is put above there and has no label. A group comes with
// its members. The source stays as it was; undo and redo act on the target's
// history alone.
TEST_F(LayerFactoryTest, ACopyIntoAnotherDocumentGoesThroughTheProfiles)
{
    BuildEveryKind();
    BuildTarget();
    if (HasFatalFailure())
        return;
    document->SetDocumentState(0);
    const KestDocumentSnapshot source = KestDocumentSnapshot::Take(document);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(target);
    KTRGBA32ColorProfileTransform transform(VLCMSProfile::CreateSRGB(), wide);
    VLImageRGBA32 expected = Pixels(document, 2);
    transform(expected);
    ASSERT_FALSE(expected == Pixels(document, 2)) << "the profiles differ";

    ASSERT_TRUE(Helper::MakeDuplicateLayerCommand(2, 2, QStringLiteral("Photo"), 0.7, 2, targetSelection.get(),
                                                  model.get(), targetModel.get(), targetStack.get(), &transform));
    ASSERT_EQ(target->GetLayerCount(), 5u);
    EXPECT_EQ(target->GetLayerName(2), QStringLiteral("Photo"));
    EXPECT_TRUE(Pixels(target, 2) == expected);
    EXPECT_EQ(target->GetLayerRect(2), document->GetLayerRect(2));
    EXPECT_TRUE(Mask(target, 2) == Mask(document, 2));
    EXPECT_EQ(target->GetMaskRect(2), document->GetMaskRect(2));
    EXPECT_FALSE(target->IsMaskEnabled(2));
    EXPECT_EQ(target->GetLayerLocks(2), document->GetLayerLocks(2));
    EXPECT_EQ(target->GetLayerGroup(2), 1u);
    EXPECT_EQ(target->GetLayerColor(2), QColor(Qt::transparent)) << "no label";
    EXPECT_EQ(target->GetDocumentState(), 1);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_EQ(stack->count(), 1);
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(target);
    for (int pass = 0; pass < 2; ++pass) {
        SerializerOf(*targetStack)->WaitForIdle();
        targetStack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(target).Difference(before), "");
        EXPECT_EQ(target->GetDocumentState(), 0);
        SerializerOf(*targetStack)->WaitForIdle();
        targetStack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(target).Difference(after), "");
    }

    // The group at the top, without a stack: no history.
    const int rows = targetStack->count();
    ASSERT_TRUE(Helper::MakeDuplicateLayerCommand(5, 1, QStringLiteral("Group"), 1.0, 100, targetSelection.get(),
                                                  model.get(), targetModel.get(), nullptr, &transform));
    EXPECT_EQ(targetStack->count(), rows);
    ASSERT_EQ(target->GetLayerCount(), 8u);
    EXPECT_EQ(target->GetLayerType(1), int(KTDocumentInterface::GroupLayer));
    EXPECT_EQ(target->GetGroupLayerCount(1), 2u);
    EXPECT_EQ(target->GetLayerName(2), QStringLiteral("Solid"));
    EXPECT_EQ(target->GetLayerName(3), QStringLiteral("Gradient"));
    EXPECT_EQ(target->GetLayerGroup(3), 1u);
    EXPECT_EQ(target->GetLayerGroup(4), 0u);
    EXPECT_EQ(target->GetLayerName(4), QStringLiteral("Folder"));

    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(source), "");
}

// Refusals change nothing. A plug-in that fails while the copy of its layer
// is made leaves no half-made layer, with a stack or without. A pending edit
// that fails as the merge opens its step ends the merge, and a push that
// fails in the middle of a step takes back what the step had done: no step
// stays open, nothing is deleted twice, and the next step is a row of its
// own.
TEST_F(LayerFactoryTest, FailuresLeaveTheDocumentAndTheHistoryAsTheyWere)
{
    BuildEveryKind();
    document->SetDocumentState(0);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const int rows = stack->count();
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << what;
        EXPECT_EQ(document->GetDocumentState(), 0) << what;
        EXPECT_EQ(stack->count(), rows) << what;
        EXPECT_FALSE(stack->hasDelayed()) << what;
        EXPECT_FALSE(stack->canRedo()) << what << ": a step taken back is no step to redo";
    };
    LogCapture capture;

    EXPECT_FALSE(Helper::MakeMergeCommand({3}, selection.get(), model.get(), stack.get(), false));
    EXPECT_FALSE(Helper::MakeMergeCommand({3, 0}, selection.get(), model.get(), stack.get(), false));
    EXPECT_FALSE(Helper::MakeDuplicateLayerCommand(0, QStringLiteral("x"), 1.0, 0, selection.get(), model.get(),
                                                   stack.get()));
    EXPECT_FALSE(Helper::MakeDuplicateLayerCommand(9, QStringLiteral("x"), 1.0, 0, selection.get(), model.get(),
                                                   stack.get()));
    EXPECT_FALSE(Helper::MakeCropCommand(document, QStringLiteral("Crop"), QTransform(), document->GetDocumentSize(),
                                         false, false, stack.get(), QStringLiteral("crop")));
    EXPECT_FALSE(Helper::MakeCropCommand(document, QStringLiteral("Crop"), QTransform(), QSize(30001, 10), false,
                                         false, stack.get(), QStringLiteral("crop")));
    unchanged("refusals");

    adjustment.throwOnSetBlob = true;
    for (KestUndoStack* on : {stack.get(), static_cast<KestUndoStack*>(nullptr)})
        EXPECT_FALSE(Helper::MakeDuplicateLayerCommand(4, QStringLiteral("Tone copy"), 1.0, 0, selection.get(),
                                                       model.get(), on));
    adjustment.throwOnSetBlob = false;
    EXPECT_TRUE(capture.Has(QStringLiteral("Unexpected exception the adjustment failed")));
    unchanged("a failing plug-in");

    QStringList log;
    auto* pending = new RecordingCommand(&log, QStringLiteral("Pending"), 1);
    pending->throwOnRedo = 1;
    stack->pushDelayed(pending);
    EXPECT_FALSE(Helper::MakeMergeCommand({6, 7}, selection.get(), model.get(), stack.get(), false));
    unchanged("a failing pending edit");
    pending = new RecordingCommand(&log, QStringLiteral("Pending"), 2);
    pending->throwOnRedo = 2;
    stack->pushDelayed(pending);
    EXPECT_ANY_THROW(Helper::MakeRasterLayerFromTextLayer(stack.get(), model.get(), selection.get(), 3,
                                                         QStringLiteral("Rasterize layer")));
    unchanged("a pending edit failing otherwise");

    // The second push of each step fails before its command runs (the
    // removal's first).
    int pushes = 0;
    const QMetaObject::Connection failing = QObject::connect(stack.get(), &KestUndoStack::aboutIndexChanged, [&] {
        if (++pushes == 2)
            throw std::runtime_error("the history failed");
    });
    EXPECT_FALSE(Helper::MakeMergeCommand({6, 7}, selection.get(), model.get(), stack.get(), false));
    unchanged("a merge failing half-way");
    pushes = 0;
    EXPECT_THROW(Helper::MakeRasterLayerFromTextLayer(stack.get(), model.get(), selection.get(), 3,
                                                      QStringLiteral("Rasterize layer")),
                 std::runtime_error);
    unchanged("a conversion failing half-way");
    pushes = 1;
    EXPECT_THROW(Helper::RemoveLayer(stack.get(), document, selection.get(), 2, QStringLiteral("Delete layer"),
                                     QStringLiteral("default")),
                 std::runtime_error);
    unchanged("a removal failing before it runs");
    QObject::disconnect(failing);

    ASSERT_TRUE(Helper::RemoveLayer(stack.get(), document, selection.get(), 2, QStringLiteral("Delete layer"),
                                    QStringLiteral("default")));
    EXPECT_EQ(stack->count(), rows + 1);
    EXPECT_EQ(stack->GetItemMeta(rows, 0).toString(), QStringLiteral("Delete layer"));
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// A merge inside a group: the merged layer stays in that group, which fades
// it with its own opacity and that of the pass-through groups around it, so
// the merge leaves that opacity out and the picture stays as it was. A group
// merged whole with its members is dissolved: its opacity goes into the
// pixels.
TEST_F(LayerFactoryTest, AMergeInsideAGroupShowsWhatTheLayersShowed)
{
    struct Case
    {
        const char* name;
        // Top to bottom over a white background; the layers 1 and 2 of
        // 60 x 50 at (40, 30) and (x, 60).
        int x;
        bool nested;
        QList<uint> merged;
        bool flatten;
    };
    const Case cases[] = {
        {"members of a pass-through group", 150, false, {2, 3}, false},
        {"members of a normal group inside a pass-through group", 70, true, {3, 4}, false},
        {"the same, merged as selected layers", 70, true, {3, 4}, true},
        {"a pass-through group with its members", 70, false, {1, 2, 3, 4}, false},
    };
    for (const Case& c : cases) {
        while (document->GetLayerCount() > 1)
            document->DeleteLayer(1);
        stack->clear();
        document->SetDocumentSize(QSize(240, 160));
        VLImageRGBA32 white(240, 160, true);
        white.Fill(KTRGBA32i(0xFFFFFFFFu));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("White"), white, QPoint(), 0, 1.0, 1));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("B"), PatternImage(60, 50, 2, false),
                                                   QPoint(c.x, 60), 0, 0.8, 1));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("A"), PatternImage(60, 50, 1, false),
                                                   QPoint(40, 30), 0, 0.7, 1));
        if (c.nested) {
            ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Normal"), 0, QColor(), 0.9, {1, 2}, 1));
        }
        const QList<uint> members = c.nested ? QList<uint>{1, 2, 3} : QList<uint>{1, 2};
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Through"),
                                                    KTDocumentInterface::PassThroughBlendMode, QColor(), 0.5, members,
                                                    1));
        KestSettleOpacity(document);
        const VLImageRGBA32 before = document->GetFlattenedImage();
        ASSERT_TRUE(Helper::MakeMergeCommand(c.merged, selection.get(), model.get(), stack.get(), c.flatten))
            << c.name;
        EXPECT_LE(LargestChannelDifference(document->GetFlattenedImage(), before), 1) << c.name;
    }
}

// A layer merged down onto the group below it, as the layers panel offers
// it: the group's pixels are those of the layers inside it, which merge
// with it into the one layer in their place, and the picture stays as it
// was. The group was dissolved and its layers left showing beside the
// merged layer, without the group's opacity, blend mode or mask. Undo gives
// back the group with its layers.
TEST_F(LayerFactoryTest, AMergeDownOntoAGroupShowsWhatTheLayersShowed)
{
    struct Case
    {
        const char* name;
        int mode;
        double opacity;
        bool masked;
        // The group holds a group of its own around its upper layer.
        bool holdsGroup;
        // The layer and the group lie inside a normal group.
        bool inGroup;
    };
    const Case cases[] = {
        {"a normal group", 0, 0.8, false, false, false},
        {"a pass-through group", KTDocumentInterface::PassThroughBlendMode, 0.5, false, false, false},
        {"a group in screen mode with a mask", 4, 1.0, true, false, false},
        {"a group holding a group", 0, 0.7, false, true, false},
        {"a group inside a group", 0, 0.8, true, false, true},
    };
    for (const Case& c : cases) {
        while (document->GetLayerCount() > 1)
            document->DeleteLayer(1);
        stack->clear();
        document->SetDocumentSize(QSize(240, 160));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Background"), PatternImage(240, 160, 5, false),
                                                   QPoint(), 0, 1.0, 1));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Low"), PatternImage(100, 80, 1, false),
                                                   QPoint(20, 20), 0, 0.7, 1));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("High"), PatternImage(100, 80, 2, false),
                                                   QPoint(80, 60), 0, 1.0, 1));
        if (c.holdsGroup) {
            ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Inner"), 0, QColor(Qt::transparent), 0.6,
                                                        {1}, 1));
        }
        const uint members = c.holdsGroup ? 3 : 2;
        QList<uint> inside;
        for (uint i = 1; i <= members; ++i)
            inside << i;
        ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Group"), c.mode, QColor(Qt::transparent),
                                                    c.opacity, inside, 1));
        if (c.masked) {
            ASSERT_TRUE(document->CreateLayerMask(1, RampMask(240, 160), false));
        }
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Top"), PatternImage(150, 100, 3, false),
                                                   QPoint(50, 40), 0, 0.6, 1));
        if (c.inGroup) {
            inside.clear();
            for (uint i = 1; i <= members + 2; ++i)
                inside << i;
            ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Outer"), 0, QColor(Qt::transparent), 0.9,
                                                        inside, 1));
        }
        // The layer, the group below it, then the background.
        const uint top = c.inGroup ? 2 : 1;
        ASSERT_TRUE(document->IsGroup(top + 1)) << c.name;
        KestSettleOpacity(document);
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        const VLImageRGBA32 picture = document->GetFlattenedImage();
        const uint count = document->GetLayerCount();

        ASSERT_TRUE(Helper::MakeMergeCommand({top, top + 1}, selection.get(), model.get(), stack.get(), false))
            << c.name;
        KestSettleOpacity(document);
        EXPECT_LE(LargestChannelDifference(document->GetFlattenedImage(), picture), 1) << c.name;
        ASSERT_EQ(document->GetLayerCount(), count - 1 - members) << c.name;
        EXPECT_EQ(document->GetLayerName(top), QStringLiteral("Merge layer")) << c.name;
        EXPECT_EQ(document->GetLayerGroup(top), c.inGroup ? 1u : 0u) << c.name;
        EXPECT_EQ(document->GetLayerName(top + 1), QStringLiteral("Background")) << c.name;

        Flush();
        stack->undo();
        KestSettleOpacity(document);
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << c.name;
        EXPECT_TRUE(document->GetFlattenedImage() == picture) << c.name;
    }
}

// Clipping masks resting on a group clip to what the group shows when they
// are merged without it: they were merged onto nothing and vanished.
TEST_F(LayerFactoryTest, MasksClippedToAGroupKeepTheirPixelsWhenMerged)
{
    document->SetDocumentSize(QSize(240, 160));
    VLImageRGBA32 white(240, 160, true);
    white.Fill(KTRGBA32i(0xFFFFFFFFu));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("White"), white, QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Low"), PatternImage(100, 80, 1, false),
                                               QPoint(20, 20), 0, 0.7, 1));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("High"), PatternImage(100, 80, 2, false),
                                               QPoint(80, 60), 0, 1.0, 1));
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Base"), 0, QColor(), 0.8, {1, 2}, 1));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Lower mask"), PatternImage(150, 100, 3, false),
                                               QPoint(50, 40), 0, 0.6, 1));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Upper mask"), PatternImage(150, 100, 4, false),
                                               QPoint(10, 50), 0, 0.9, 1));
    ASSERT_TRUE(document->CreateClippingMasks({1, 2}));
    KestSettleOpacity(document);
    const VLImageRGBA32 before = document->GetFlattenedImage();
    // Merged down, then as selected layers (groups flattened).
    for (bool flatten : {false, true}) {
        ASSERT_TRUE(Helper::MakeMergeCommand({1, 2}, selection.get(), model.get(), stack.get(), flatten));
        EXPECT_LE(LargestChannelDifference(document->GetFlattenedImage(), before), 1) << flatten;
        stack->undo();
        KestSettleOpacity(document);
    }
}

// Clipping masks of one base merged among themselves, below another mask of
// that base: the merged layer is a clipping mask of the base in their place.
// It was a plain layer between the mask above and the base, so the next
// re-evaluation of the masks (any later change of the layers, or reading
// the saved file) released the mask above or put it onto the merged layer.
TEST_F(LayerFactoryTest, ClippingMasksMergedAmongThemselvesStayOnTheirBase)
{
    document->SetDocumentSize(QSize(240, 160));
    VLImageRGBA32 white(240, 160, true);
    white.Fill(KTRGBA32i(0xFFFFFFFFu));
    VLImageRGBA32 shape(120, 90, true);
    shape.Fill(KTRGBA32i(0xFF2040A0u));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("White"), white, QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Shape"), shape, QPoint(40, 30), 0, 1.0, 1));
    for (quint32 n = 1; n <= 3; ++n)
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Mask %1").arg(n), PatternImage(200, 140, n, false),
                                                   QPoint(int(n) * 10, int(n) * 5), 0, 1.0 - n * 0.1, 1));
    ASSERT_TRUE(document->CreateClippingMasks({1, 2, 3}));
    KestSettleOpacity(document);
    const KestDocumentSnapshot snapshot = KestDocumentSnapshot::Take(document);
    const VLImageRGBA32 before = document->GetFlattenedImage();

    // "Mask 2" merged down into "Mask 1".
    ASSERT_TRUE(Helper::MakeMergeCommand({2, 3}, selection.get(), model.get(), stack.get(), false));
    EXPECT_TRUE(document->IsClippingMask(1));
    EXPECT_TRUE(document->IsClippingMask(2));
    EXPECT_FALSE(document->IsClippingMask(3));
    QList<uint> all;
    for (uint i = 1; i < document->GetLayerCount(); ++i)
        all << i;
    document->UpdateClippingMasks(all);
    EXPECT_TRUE(document->IsClippingMask(1));
    EXPECT_LE(LargestChannelDifference(document->GetFlattenedImage(), before), 1);

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(snapshot), "");
}

// The program's Duplicate of a layer or group that clipping masks rest on:
// the copy comes in between the layer and its masks, which keep clipping,
// onto the copy directly beneath them now, as the document's own duplicate
// has them, and keep it when the masks are next re-evaluated. Undo gives
// back the document as it was, the masks clipping onto the original; redo
// and undo again pass the same states.
TEST_F(LayerFactoryTest, ADuplicateOfAClippingBaseKeepsItsMasksClipping)
{
    struct Case
    {
        const char* name;
        int groupMode; // a group base; -1 for a raster base
    };
    const Case cases[] = {
        {"a raster layer", -1},
        {"a normal group", 0},
        {"a pass-through group", KTDocumentInterface::PassThroughBlendMode},
    };
    // The index of the base each layer rests on, 0 for none.
    auto bases = [](KTDocumentInterface* d) {
        QList<uint> found;
        for (uint i = 1; i < d->GetLayerCount(); ++i) {
            const QList<uint> masks = d->IsClippingMask(i) ? d->GetClippingMasks(i) : QList<uint>();
            found << (masks.isEmpty() ? 0u : masks.first() + 1);
        }
        return found;
    };
    for (const Case& c : cases) {
        while (document->GetLayerCount() > 1)
            document->DeleteLayer(1);
        stack->clear();
        VLImageRGBA32 white(240, 160, true);
        white.Fill(KTRGBA32i(0xFFFFFFFFu));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("White"), white, QPoint(), 0, 1.0, 1));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Low"), PatternImage(100, 80, 1, false),
                                                   QPoint(20, 20), 0, 0.7, 1));
        if (c.groupMode >= 0) {
            ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("High"), PatternImage(100, 80, 2, false),
                                                       QPoint(80, 60), 0, 1.0, 1));
            ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Base"), c.groupMode, QColor(Qt::blue), 0.8, {1, 2}, 1));
        }
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Lower mask"), PatternImage(150, 100, 3, false),
                                                   QPoint(50, 40), 0, 0.6, 1));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Upper mask"), PatternImage(150, 100, 4, false),
                                                   QPoint(10, 50), 0, 0.9, 1));
        ASSERT_TRUE(document->CreateClippingMasks({1, 2}));
        // 1 upper mask, 2 lower mask, 3 the base (and its members), ...
        document->SetDocumentState(0);
        KestSettleOpacity(document);
        const uint run = 1 + document->GetGroupLayerCount(3);
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        const QList<uint> basesBefore = bases(document);
        const VLImageRGBA32 picture = document->GetFlattenedImage();

        ASSERT_TRUE(Helper::MakeDuplicateLayerCommand(3, QStringLiteral("Base copy"), document->GetLayerOpacity(3),
                                                      uint(document->GetLayerBlendMode(3)), selection.get(),
                                                      model.get(), stack.get()))
            << c.name;
        // 1, 2 the masks, 3 the copy, 3 + run the original.
        const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
        const QList<uint> basesAfter = bases(document);
        EXPECT_EQ(document->GetLayerName(3), QStringLiteral("Base copy")) << c.name;
        for (uint mask : {1u, 2u}) {
            EXPECT_TRUE(document->IsClippingMask(mask)) << c.name << ", mask " << mask;
            EXPECT_EQ(basesAfter.value(int(mask) - 1), 3u) << c.name << ", mask " << mask;
        }
        EXPECT_FALSE(document->IsClippingMask(3)) << c.name;
        EXPECT_FALSE(document->IsClippingMask(3 + run)) << c.name;
        // The next edit of the layers re-evaluates the clipping masks: they
        // stay where they are.
        QList<uint> all;
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            all << i;
        document->UpdateClippingMasks(all);
        EXPECT_EQ(bases(document), basesAfter) << c.name;
        // The copy alone shows the picture the original showed.
        document->SetLayerVisible(3 + run, false);
        EXPECT_LE(LargestChannelDifference(document->GetFlattenedImage(), picture), 1) << c.name;
        document->SetLayerVisible(3 + run, true);

        for (int pass = 0; pass < 2; ++pass) {
            Flush();
            stack->undo();
            EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << c.name << ", pass " << pass;
            EXPECT_EQ(bases(document), basesBefore) << c.name << ", pass " << pass;
            EXPECT_TRUE(document->GetFlattenedImage() == picture) << c.name << ", pass " << pass;
            Flush();
            stack->redo();
            EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "") << c.name << ", pass " << pass;
            EXPECT_EQ(bases(document), basesAfter) << c.name << ", pass " << pass;
        }
    }
}
