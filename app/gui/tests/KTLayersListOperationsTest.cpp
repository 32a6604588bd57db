// The layers list's operations over real documents, views and undo stacks:
// create and delete, merges, masks and clipping masks, groups and order, and
// drag and drop of rows and files.

#include "DocumentAreaTestSupport.h"
#include "KTDocumentManager.h"
#include "KTLayerDelegate.h"
#include "KTLayersListView.h"
#include "KTShortcut.h"
#include "LayersWidget.h"
#include "VLDocumentTestSupport.h"

#include <KTDocumentModel.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KTResource.h>
#include <KestUndoStack.h>
#include <VLAdjustment.h>
#include <VLApplication.h>
#include <VLMemInfo.h>
#include <VLStatisticsService.h>

#include <QAction>
#include "VLUsageEventLog.h"

#include <QDir>
#include <QDropEvent>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <condition_variable>
#include <mutex>

namespace {

using VLGuiTest::DocumentFixture;

// QAbstractItemView::DropIndicatorPosition.
constexpr int kOnItem = 0;
// QAbstractItemView declares this enum as protected, so a test outside the class cannot name its
// values and spells out the numbers. BelowItem, 2, has no constant because no check here expects
// it.
constexpr int kAboveItem = 1;
constexpr int kOnViewport = 3;

// The pixel is packed as 0xAARRGGBB: 0xFF000000 is opaque black, and 0xC0E04010 has alpha 0xC0,
// red 0xE0, green 0x40 and blue 0x10.
VLImageRGBA32 Filled(int width, int height, quint32 pixel)
{
    VLImageRGBA32 image(width, height, true);
    image.Fill(pixel);
    return image;
}


// An adjustment layer's process-wide adjustment, with no settings page.
class PlainAdjustment : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Plain"); }
    QString GetPluginID() const override { return QStringLiteral("{55555555-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Plain"); }
    QString GetID() const override { return QStringLiteral("{55555555-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer; }
    // The counter goes up before it is used, so the first session is "plain-1". Releasing a
    // session does not give its number back, so one instance does not hand out the same id twice.
    QString CreateSession() override { return QStringLiteral("plain-%1").arg(++m_next); }
    bool ReleaseSession(const QString&) override { return true; }
    // Sessions carry no settings here: the blob is empty, and SetSessionBlob reports success while
    // dropping what it is given.
    QByteArray GetSessionBlob(const QString&) const override { return {}; }
    bool SetSessionBlob(const QString&, const QByteArray&) override { return true; }
    QWidget* GetSessionWidget(const QString&) const override { return nullptr; }
    QWidget* CreateWidget(const QString&) override { return nullptr; }

private:
    int m_next = 0;
};

// The memory report that the provider hands out. A test changes it between calls, and since
// ScriptedMemory returns a copy on each call, the next query sees the new numbers.
VLMemInfo g_memory;
VLMemInfo ScriptedMemory()
{
    return g_memory;
}

// Shared fixture. A test builds its layers first, with Make or by hand, then calls Bind, then
// works through the list. Rows count from 0 and layers from 1, so row r shows layer r + 1. The
// document's layer count includes index 0, which is not a row: Make(6) gives a count of 7.
class LayerOperationsTest : public DocumentFixture
{
public:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        VLStatisticsService::Install(events);
    }
    void TearDown() override
    {
        // The list goes before the view because it was given the view as a raw pointer. The event
        // log settles while it is still installed, and the base fixture is torn down last.
        list.reset();
        view.reset();
        events->Settle();
        VLStatisticsService::Install(nullptr);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        DocumentFixture::TearDown();
    }

    // Raster layers named L1 (front) to Ln, each 40 x 40 at the top-left.
    void Make(int layers, QSize canvas = QSize(400, 400))
    {
        document = NewDocument(canvas);
        // Each layer is inserted at index i, behind the ones before it, so L1 stays in front. The
        // blue channel tells them apart: L1 is 0xFF000014, L3 is 0xFF00003C. A failed ASSERT
        // leaves only Make, not the test that called it.
        for (int i = 1; i <= layers; ++i)
            ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("L%1").arg(i),
                                                       Filled(40, 40, 0xFF000000u | quint32(i * 20)), QPoint(0, 0),
                                                       0, 1.0, uint(i)));
    }

    // Needs the document to be set. The list is sized and shown so that visualRect gives usable
    // positions for mouse and drag events. The final Take drops whatever was logged up to here, so
    // that a test sees only the events of its own actions.
    void Bind()
    {
        view = NewView(QSize(200, 200));
        view->SetDocument(document);
        list = std::make_unique<KTLayersListView>();
        list->resize(320, 600);
        list->show();
        list->SetDocumentView(view.get());
        Settle();
        events->Take();
    }

    // Waiting for the pool and running the event loop alternate, because a finished job may post a
    // result whose handler starts another job. Five rounds follow such chains a few steps deep,
    // and the fixed count keeps a widget that goes on posting events from hanging the test.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // Works on the selection model directly, so the current index stays where it was, unlike after
    // a mouse click, and the view's selection mode plays no part. Tests that depend on the current
    // index must click or set it themselves.
    void Select(const QList<int>& rows)
    {
        list->selectionModel()->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        Settle();
    }

    QList<int> Selected() const
    {
        QList<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            rows << index.row();
        // selectedRows() follows the order of the selection ranges, not of the rows, so sorting
        // makes the result comparable with a plain list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Row by row, front first.
    QStringList Names() const
    {
        QStringList names;
        // Starts at 1 to leave out index 0, which the layer count includes but the list does not
        // show as a row.
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            names << document->GetLayerName(i);
        return names;
    }

    // Takes the entry's text, with submenus separated by a slash, as in "Arrange/Reverse". The
    // enabled check matters because QAction::trigger() does nothing on a disabled action, and the
    // test would then fail later with a less helpful message.
    void Trigger(const char* menuEntry)
    {
        QAction* action = list->LayerMenuAction(QLatin1String(menuEntry));
        ASSERT_NE(action, nullptr) << menuEntry;
        ASSERT_TRUE(action->isEnabled()) << menuEntry;
        action->trigger();
        Settle();
    }

    KestUndoStack* History() const { return view->GetHistory(); }
    // The undo index points just past the last applied step, so the step before it is the one that
    // undo would take back. At least one step must be applied. After an undo this names the step
    // before the undone one, not the newest on the stack.
    QString LastText() const { return History()->text(History()->index() - 1); }

    // Holds the modifiers as the window system reports them.
    void Hold(Qt::KeyboardModifiers modifiers)
    {
        // The event stands for no particular key and only carries the modifier state. A test that
        // also clicks passes the same modifiers to the click, and each test that calls this lets
        // go again with Qt::NoModifier.
        QKeyEvent keys(QEvent::KeyRelease, 0, modifiers);
        VLGuiTest::Spontaneous(list.get(), &keys);
    }

    std::shared_ptr<VLUsageEventLog> events = std::make_shared<VLUsageEventLog>();
    // Outlives the documents, which release their sessions.
    PlainAdjustment adjustment;
    // Not owned by this fixture's teardown, which only resets the list and the view. A second call
    // of Make points it at a new document.
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<VLDocumentView> view;
    // Declared after the view, so even without TearDown it would be destroyed first.
    std::unique_ptr<KTLayersListView> list;
};

// ---------------------------------------------------------------------------
// Create and delete

TEST_F(LayerOperationsTest, NewLayersTakeTheFirstFreeNameAboveTheFrontMostSelectedRow)
{
    Make(6);
    document->SetLayerName(1, QStringLiteral("Layer 1"));
    document->SetLayerName(2, QStringLiteral("layer 2"));
    Bind();
    // Row 5 is L6 and row 2 is L3. The smallest row decides, not the one selected first, so the
    // new layer takes index 3 and pushes L3 to index 4.
    Select({5, 2});
    Trigger("New layer");
    // Six layers, the new one and index 0.
    ASSERT_EQ(document->GetLayerCount(), 8u);
    // Case counts: "layer 2" does not block "Layer 2".
    EXPECT_EQ(document->GetLayerName(3), QStringLiteral("Layer 2"));
    EXPECT_EQ(document->GetLayerName(4), QStringLiteral("L3"));
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_EQ(Selected(), QList<int>({2}));
    EXPECT_EQ(LastText(), QStringLiteral("Create layer"));
    EXPECT_EQ(events->Take(), QStringList({"layer_new_layer"}));

    // The silent key: "New layer", no event.
    list->OnAddLayerSilent();
    // The layer just made is current at row 2, so the next one lands at index 3 again. "Layer 1"
    // and "Layer 2" are both taken by now, which makes it "Layer 3".
    EXPECT_EQ(LastText(), QStringLiteral("New layer"));
    EXPECT_EQ(document->GetLayerName(3), QStringLiteral("Layer 3"));
    EXPECT_TRUE(events->Take().isEmpty());
    // A text layer above the last selected row.
    Select({4});
    list->OnNewTextLayer();
    EXPECT_EQ(LastText(), QStringLiteral("New text layer"));
    EXPECT_EQ(document->GetLayerName(5), QStringLiteral("New text layer 1"));
    EXPECT_EQ(document->GetLayerType(5), 1);
    // Three undos for three creations, the text layer first. Each creation must therefore be
    // exactly one step, or the names would not come back.
    History()->undo();
    History()->undo();
    History()->undo();
    EXPECT_EQ(Names(), QStringList({"Layer 1", "layer 2", "L3", "L4", "L5", "L6"}));
}

TEST_F(LayerOperationsTest, ANewLayerJoinsTheGroupOfItsTargetRow)
{
    Make(3);
    // The group itself takes index 2 and moves L2 and L3 to 3 and 4. The rows below are written
    // with that shift in mind.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 100, QColor(), 1.0, {2, 3}, 2));
    Bind();
    // Rows: L1, G, L2, L3.
    Select({3});
    Trigger("New layer");
    // A layer's group is given as the index of the group's own layer. The new layer takes L3's
    // place at index 4 and belongs to the group at 2, which now holds three.
    EXPECT_EQ(document->GetLayerGroup(4), 2u);
    EXPECT_EQ(document->GetGroupLayerCount(2), 3u);
}

TEST_F(LayerOperationsTest, DeletingAGroupTakesItsMembersAndReselects)
{
    Make(4);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 100, QColor(), 1.0, {2, 3}, 2));
    Bind();
    // Rows: L1, G, L2, L3, L4.
    Select({1});
    Trigger("Delete layer");
    EXPECT_EQ(Names(), QStringList({"L1", "L4"}));
    EXPECT_EQ(LastText(), QStringLiteral("Delete layer"));
    // Only the group's row was selected, yet three layers go: the group and its two members. Each
    // is reported, and the group row counts as Raster too.
    EXPECT_EQ(events->Take(),
              QStringList({"layer_delete_layer:Raster", "layer_delete_layer:Raster", "layer_delete_layer:Raster"}));
    // L4 has moved up into the row that the group left, and becomes current.
    EXPECT_EQ(list->currentIndex().row(), 1);

    // The last row: the row before becomes current.
    Select({1});
    Trigger("Delete layer");
    EXPECT_EQ(Names(), QStringList({"L1"}));
    EXPECT_EQ(list->currentIndex().row(), 0);
    History()->undo();
    History()->undo();
    // One undo per deletion brings back the order, and the group's count shows that the membership
    // returns with the layers.
    EXPECT_EQ(Names(), QStringList({"L1", "G", "L2", "L3", "L4"}));
    EXPECT_EQ(document->GetGroupLayerCount(2), 2u);
}

// ---------------------------------------------------------------------------
// Merge

TEST_F(LayerOperationsTest, MergingAHiddenLayerAsksAndNoChangesNothing)
{
    Make(3);
    ASSERT_TRUE(document->SetLayerVisible(2, false));
    Bind();
    Select({0, 1});
    const int steps = History()->count();
    // The answer has to be in place before the operation, because the message box is asked and
    // answered inside the call.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    list->OnMergeLayers();
    const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().title, QStringLiteral("Warning"));
    EXPECT_EQ(calls.first().text, QStringLiteral("Remove invisible layers"));
    EXPECT_EQ(calls.first().defaultButton, int(KTMessageBox::No));
    // Refusing must leave no trace: no history step, no layer gone and no usage event.
    EXPECT_EQ(History()->count(), steps);
    EXPECT_EQ(document->GetLayerCount(), 4u);
    EXPECT_TRUE(events->Take().isEmpty());

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    list->OnMergeLayers();
    // L1 and the hidden L2 end up as one layer. With L3 and index 0 that makes three.
    EXPECT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(LastText(), QStringLiteral("Merge layers"));
    EXPECT_EQ(events->Take(), QStringList({"layer_merge_layers"}));
}

TEST_F(LayerOperationsTest, MergeVisibleSkipsAGroupWithOnlyHiddenMembers)
{
    Make(4);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 100, QColor(), 1.0, {2, 3}, 2));
    // Rows: L1, G, L2, L3, L4; both members hidden.
    ASSERT_TRUE(document->SetLayerVisible(3, false));
    // Index 4 is L3, not L4, since the group at index 2 has pushed its members down by one.
    ASSERT_TRUE(document->SetLayerVisible(4, false));
    Bind();
    Trigger("Merge visible");
    // Five rows become four: L1 and L4 are the visible raster layers and merge into one, while G,
    // L2 and L3 stay. The merged layer does not carry L4's name.
    EXPECT_EQ(Names().size(), 4);
    EXPECT_TRUE(Names().contains(QStringLiteral("G")));
    EXPECT_TRUE(Names().contains(QStringLiteral("L2")));
    EXPECT_FALSE(Names().contains(QStringLiteral("L4")));
    EXPECT_EQ(events->Take(), QStringList({"layer_merge_visible"}));
}

TEST_F(LayerOperationsTest, MergeDownIsSourceOverAndFlatteningOneLayerChangesNothing)
{
    document = NewDocument(QSize(64, 64));
    // Back goes in first at index 1, then Front at the same index, which pushes Back to 2. Row 0
    // is therefore Front, and merging down joins it with Back.
    ASSERT_TRUE(
        document->InsertLayerWithImage(QStringLiteral("Back"), Filled(64, 64, 0xFF2080C0u), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(
        document->InsertLayerWithImage(QStringLiteral("Front"), Filled(64, 64, 0xC0E04010u), QPoint(), 0, 0.6, 1));
    Bind();
    Select({0});
    list->OnMergeDown();
    ASSERT_EQ(document->GetLayerCount(), 2u);
    EXPECT_EQ(events->Take(), QStringList({"layer_merge_down"}));

    // QPainter computes the reference with its default source-over mode. Front's alpha is 192/255
    // times the opacity 0.6, about 0.45, so red becomes 32 + (224 - 32) * 0.45, about 119. Green
    // comes to about 99 and blue to about 112.
    QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
    expected.fill(QColor(0x20, 0x80, 0xC0));
    {
        // The inner scope ends the painter before the image is converted and read.
        QPainter painter(&expected);
        painter.setOpacity(0.6);
        painter.fillRect(expected.rect(), QColor(0xE0, 0x40, 0x10, 0xC0));
    }
    const QColor want = expected.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 0);
    const VLImageRGBA32* merged = document->GetLayerImageForRead(1);
    ASSERT_NE(merged, nullptr);
    const QColor pixel = QColor::fromRgba(merged->GetPixel(merged->Width() / 2, merged->Height() / 2).value);
    // One step of tolerance per channel leaves room for different rounding in the premultiplied
    // reference and in the merge. Alpha has none, because the opaque Back must keep the result
    // fully opaque.
    EXPECT_NEAR(pixel.red(), want.red(), 1);
    EXPECT_NEAR(pixel.green(), want.green(), 1);
    EXPECT_NEAR(pixel.blue(), want.blue(), 1);
    EXPECT_EQ(pixel.alpha(), 255);

    const int steps = History()->count();
    Trigger("Flatten image");
    // Flattening a single layer adds no history step, but the command is still logged as used.
    EXPECT_EQ(History()->count(), steps);
    EXPECT_EQ(document->GetLayerCount(), 2u);
    EXPECT_EQ(events->Take(), QStringList({"layer_flatten_image"}));
}

// ---------------------------------------------------------------------------
// Masks and clipping masks

TEST_F(LayerOperationsTest, CreateMaskFollowsTheSelectionAndRemovingIt)
{
    Make(2);
    Bind();
    Select({0});
    list->OnCreateMask();
    ASSERT_TRUE(document->HasLayerMask(1));
    // Starts as the opposite of the expected answer, so the check passes only if GetMaskType
    // writes to it. It is true when the second mask is asked about, which must turn it to false.
    bool reveal = false;
    ASSERT_TRUE(document->GetMaskType(1, reveal));
    EXPECT_TRUE(reveal) << "reveal all without a selection";
    EXPECT_EQ(LastText(), QStringLiteral("Create mask"));
    EXPECT_EQ(events->Take(), QStringList({"layer_mask_create"}));

    document->SetSelectionMask(Filled(30, 30, 0xFF000000u), QPoint(5, 5));
    ASSERT_TRUE(document->HasSelection());
    Select({1});
    list->OnCreateMask();
    ASSERT_TRUE(document->HasLayerMask(2));
    ASSERT_TRUE(document->GetMaskType(2, reveal));
    EXPECT_FALSE(reveal) << "the selection's mask hides outside it";
    EXPECT_EQ(document->GetMaskRect(2).topLeft(), QPoint(5, 5));

    // Removing a shown mask leaves the mask view.
    view->ShowMask();
    ASSERT_TRUE(view->IsMaskVisible());
    list->OnRemoveMask();
    Settle();
    EXPECT_FALSE(document->HasLayerMask(2));
    EXPECT_FALSE(view->IsMaskVisible());
    EXPECT_EQ(LastText(), QStringLiteral("Remove mask"));
    History()->undo();
    // One undo brings the mask back. Nothing is claimed here about the mask view, which the
    // removal had closed.
    EXPECT_TRUE(document->HasLayerMask(2));
}

// Layer > Layer mask's switch on a mask just made: once by the menu's
// Reveal selection on a row the user clicked, once by the document (as a
// new adjustment layer's step makes it) on a row selected without a click,
// as the history selects it again, which leaves the current index on the
// row above. Each time the entry switches the mask of the selected row at
// once, and it goes dim with the mask.
TEST_F(LayerOperationsTest, TheLayerMaskSwitchActsOnAMaskJustMade)
{
    struct Way
    {
        const char* name;
        bool click;
    };
    // Each pass builds its own document, view and list, so the second way does not start from the
    // history or selection of the first.
    for (const Way& way : {Way{"Reveal selection on a clicked row", true}, Way{"a mask the document made", false}}) {
        SCOPED_TRACE(way.name);
        Make(2);
        Bind();
        if (way.click) {
            // A real click makes row 1 current as well as selected, which Select does not do. The
            // point is the row's centre in viewport coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
            Settle();
            ASSERT_EQ(Selected(), QList<int>({1}));
            document->SetSelectionMask(Filled(30, 30, 0xFF000000u), QPoint(5, 5));
            Settle();
            Trigger("Create layer mask/Reveal selection");
            document->ClearSelection(); // Ctrl+D
            Settle();
        } else {
            Select({1});
            ASSERT_TRUE(document->CreateLayerMask(2, Filled(40, 40, 0xFF000000u), true));
            Settle();
        }
        ASSERT_TRUE(document->HasLayerMask(2));
        ASSERT_TRUE(document->IsMaskEnabled(2));
        QAction* entry = list->LayerMenuAction(QStringLiteral("Layer mask/Enable"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QStringLiteral("Disable mask"));
        // Despite its name this holds a position in the history, not a number of list rows.
        const int rows = History()->index();
        Trigger("Layer mask/Enable");
        EXPECT_FALSE(document->IsMaskEnabled(2));
        EXPECT_EQ(History()->index(), rows + 1);
        EXPECT_EQ(LastText(), QStringLiteral("Disable mask"));
        // The same QAction is kept throughout, so its text has to change in place as the mask is
        // switched.
        EXPECT_EQ(entry->text(), QStringLiteral("Enable mask"));
        Trigger("Layer mask/Enable");
        EXPECT_TRUE(document->IsMaskEnabled(2));

        // The mask is deleted through the document and not through the list, so the menu can only
        // go dim if the list follows the document's change.
        ASSERT_TRUE(document->DeleteLayerMask(2));
        Settle();
        EXPECT_FALSE(entry->isEnabled()) << "no mask, no switch";
        // Both go before the next pass, list first. Otherwise the next Bind would replace the view
        // while the old list still held a pointer to it.
        list.reset();
        view.reset();
    }
}

TEST_F(LayerOperationsTest, AGroupsMaskAsksForTheCanvasAndARefusalCreatesNothing)
{
    Make(2, QSize(1024, 1024));
    // The group takes index 2 and L2 moves to 3. The adjustment layer then goes in at index 1 and
    // moves everything down once more, so G ends up as layer 3, which is row 2.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 100, QColor(), 1.0, {2}, 2));
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment));
    Bind();
    // Rows: Adjust, L1, G, L2.
    MdiArea area(nullptr, MdiArea::Tabbed);
    TestDocumentManager manager(&area);
    KTDocumentManager::SetMemoryInfoProvider(ScriptedMemory);
    g_memory = VLMemInfo{};
    g_memory.valid = true;
    // The cast comes before the shift because 16 << 30 does not fit in an int. The report reads 16
    // GiB installed, one byte available and a load of 100, so that even a 4 MiB image is turned
    // down.
    g_memory.totalPhysical = quint64(16) << 30;
    g_memory.availablePhysical = 1;
    g_memory.memoryLoad = 100;

    Select({2});
    {
        LogCapture log;
        list->OnCreateRevealMask();
        // 1024 x 1024 x 4 bytes.
        EXPECT_EQ(log.Matching(QStringLiteral("requested size 4 ")).size(), 1);
    }
    EXPECT_FALSE(document->HasLayerMask(3));
    const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().title, QStringLiteral("Warning"));
    EXPECT_EQ(calls.first().text, QStringLiteral("Not enough memory to continue. Please close some files."));
    EXPECT_EQ(calls.first().buttons, QList<int>({int(KTMessageBox::Close)}));

    // The adjustment layer asks nothing and needs no image.
    Select({0});
    {
        LogCapture log;
        list->OnCreateHideMask();
        EXPECT_TRUE(log.Matching(QStringLiteral("requested size")).isEmpty());
    }
    EXPECT_TRUE(document->HasLayerMask(1));
    // The count is still the one from the refused group mask, so the adjustment layer raised no
    // box of its own.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);

    // With the memory free again the same request on the same row succeeds, which shows that the
    // earlier refusal came from the memory report and not from the group.
    g_memory.memoryLoad = 0;
    g_memory.availablePhysical = g_memory.totalPhysical;
    Select({2});
    list->OnCreateRevealMask();
    EXPECT_TRUE(document->HasLayerMask(3));
    // The provider is set through a static function and would outlast this test, so it is put back
    // to null.
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
}

TEST_F(LayerOperationsTest, SelectFromTransparencyCombinesByTheExactModifiers)
{
    Make(2);
    Bind();
    // A selection over (20, 0, 40, 40); the layer covers (0, 0, 40, 40).
    document->SetSelectionMask(Filled(40, 40, 0xFF000000u), QPoint(20, 0));
    // Ctrl and Alt together subtract the layer's area from the selection. The selection spans x 20
    // to 60 and the layer 0 to 40, which leaves 40 to 60, a rectangle 20 wide.
    Hold(Qt::ControlModifier | Qt::AltModifier);
    emit list->MakeSelectionFromLayerTransparency(1);
    Settle();
    EXPECT_EQ(LastText(), QStringLiteral("Select from transparency"));
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(40, 0, 20, 40)) << "subtracted";

    // One more modifier and the combination is no longer the one that subtracts. The selection is
    // replaced by the layer's full 40 x 40 area instead of being cut.
    Hold(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    emit list->MakeSelectionFromLayerTransparency(1);
    Settle();
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(0, 0, 40, 40)) << "replaced";
    Hold(Qt::NoModifier);
    History()->undo();
    EXPECT_EQ(document->GetSelectionBoundingRect(), QRect(40, 0, 20, 40));
}

TEST_F(LayerOperationsTest, ThumbnailClicksSwitchMasksAndClip)
{
    Make(3);
    ASSERT_TRUE(document->CreateLayerMask(1, Filled(40, 40, 0xFF000000u), true));
    Bind();
    Select({0});
    const QModelIndex index = list->model()->index(0, 0);
    const QRect rect = list->visualRect(index);
    // The delegate's rectangles are asked for with the item at the origin and one pixel taken off
    // on each side. The row's top-left corner is added afterwards to get viewport coordinates: a
    // thumbnail centred at (30, 20) in a row starting at y 50 is clicked at (30, 70).
    const QRect inner = QRect(QPoint(), rect.size()).adjusted(1, 1, -1, -1);
    const QPoint mask = rect.topLeft() + list->GetDelegate()->MaskThumbRect(inner, index).center();
    const QPoint thumb = rect.topLeft() + list->GetDelegate()->LayerThumbRect(inner, index).center();

    ASSERT_TRUE(document->IsMaskEnabled(1));
    // The modifier is given twice, once as held state and once with the mouse event, so that the
    // list sees it whichever of the two it reads.
    Hold(Qt::ShiftModifier);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, mask);
    Settle();
    EXPECT_FALSE(document->IsMaskEnabled(1));
    EXPECT_EQ(LastText(), QStringLiteral("Disable mask"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, mask);
    Settle();
    EXPECT_TRUE(document->IsMaskEnabled(1));
    EXPECT_EQ(events->Take(), QStringList({"layer_mask_hide", "layer_mask_enable"}));

    Hold(Qt::AltModifier);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::AltModifier, thumb);
    Settle();
    // The same Alt click on the layer thumbnail works as a toggle: the first makes layer 1 a
    // clipping mask and the second releases it.
    EXPECT_TRUE(document->IsClippingMask(1));
    EXPECT_EQ(LastText(), QStringLiteral("Create clipping mask"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::AltModifier, thumb);
    Settle();
    EXPECT_FALSE(document->IsClippingMask(1));
    EXPECT_EQ(LastText(), QStringLiteral("Release clipping mask"));
    Hold(Qt::NoModifier);
}

// ---------------------------------------------------------------------------
// Groups, labels and order

TEST_F(LayerOperationsTest, GroupingGathersTheRowsAndReleasesStraddlingClippingMasks)
{
    Make(5);
    // L3 clips L4.
    ASSERT_TRUE(document->CreateClippingMasks({3}));
    Bind();
    // Rows 1 and 3 are L2 and L4. L4 is the base that L3 clips to, and L3 itself stays outside, so
    // the mask cannot survive the grouping.
    Select({1, 3});
    const int steps = History()->count();
    Trigger("Group from layers");
    EXPECT_EQ(History()->count(), steps + 1) << "the release and the group are one row";
    // Rows: L1, Group 1 (L2, L4), L3, L5.
    EXPECT_EQ(Names(), QStringList({"L1", "Group 1", "L2", "L4", "L3", "L5"}));
    EXPECT_EQ(document->GetGroupLayerCount(2), 2u);
    EXPECT_EQ(LastText(), QStringLiteral("Create group from layers"));
    EXPECT_FALSE(document->IsClippingMask(5)) << "the base went in without its mask";
    // A single undo has to restore both the order and L3's clipping mask, now back at index 3.
    History()->undo();
    EXPECT_EQ(Names(), QStringList({"L1", "L2", "L3", "L4", "L5"}));
    EXPECT_TRUE(document->IsClippingMask(3));
}

TEST_F(LayerOperationsTest, AnUnlabelledGroupTakesItsEnclosingGroupsLabelAndLabelsReachMembers)
{
    Make(3);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Outer"), 100, QColor(Qt::red), 1.0, {1, 2}, 1));
    Bind();
    // Rows: Outer, L1, L2, L3.
    Select({1});
    // Creating the group this way opens a dialog, so its result is scripted before the call.
    KTKernelTesting::AnswerDialog(1);
    list->OnCreateGroupFromLayers();
    Settle();
    // The new group goes in at index 2, inside Outer and in front of L1, and pushes L1 to index 3.
    ASSERT_EQ(document->GetLayerName(2), QStringLiteral("Group 1"));
    EXPECT_EQ(document->GetLayerColor(2), QColor(Qt::red));

    // Colouring the outer group colours everything inside it.
    Select({0});
    // The colour entries are found by their text in the row menu's nested menus. Taking the action
    // itself means the expected colour comes from its data and is not repeated here.
    QAction* green = nullptr;
    for (QMenu* menu : list->GetRowMenu()->findChildren<QMenu*>())
        for (QAction* entry : menu->actions())
            if (entry->text() == QStringLiteral("Green"))
                green = entry;
    ASSERT_NE(green, nullptr);
    list->OnSetLayerColor(green);
    EXPECT_EQ(LastText(), QStringLiteral("Set color"));
    // Layers 1 to 4 are Outer, Group 1, L1 and L2. L3 at index 5 lies outside the group and keeps
    // the transparent colour that stands for no label.
    for (uint i = 1; i <= 4; ++i)
        EXPECT_EQ(document->GetLayerColor(i), green->data().value<QColor>()) << i;
    EXPECT_EQ(document->GetLayerColor(5), QColor(Qt::transparent));
}

TEST_F(LayerOperationsTest, UngroupingReleasesTheClippingMaskInFront)
{
    Make(3);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 100, QColor(), 1.0, {2, 3}, 2));
    // L1 clips to the group right behind it. Ungrouping removes that base, so the mask has to be
    // released in the same step, and one undo below restores both.
    ASSERT_TRUE(document->CreateClippingMasks({1}));
    Bind();
    Select({1});
    Trigger("Ungroup");
    EXPECT_EQ(Names(), QStringList({"L1", "L2", "L3"}));
    EXPECT_FALSE(document->IsClippingMask(1));
    EXPECT_EQ(LastText(), QStringLiteral("Ungroup"));
    History()->undo();
    EXPECT_TRUE(document->IsGroup(2));
    EXPECT_TRUE(document->IsClippingMask(1));
}

TEST_F(LayerOperationsTest, ArrangeMovesBlocksAndReverses)
{
    Make(7);
    Bind();
    auto* layers = qobject_cast<KTDocumentModel*>(list->model());
    // Set to something other than the expected value, so that the check after the move shows that
    // the operation itself changed it.
    layers->SetDropIndicator(kOnItem);
    // Rows 2 and 5 are L3 and L6. The front one moves up by one to row 1 and the other is gathered
    // right behind it, so they end at rows 1 and 2.
    Select({2, 5});
    Trigger("Arrange/Bring forward");
    EXPECT_EQ(Names(), QStringList({"L1", "L3", "L6", "L2", "L4", "L5", "L7"}));
    EXPECT_EQ(LastText(), QStringLiteral("Move layers"));
    EXPECT_EQ(Selected(), QList<int>({1, 2}));
    // Before any drop the indicator is OnViewport.
    EXPECT_EQ(layers->GetDropIndicator(), kOnViewport);
    History()->undo();

    // L1, L3 and L4 are reversed among the places they hold. L1 and L4 change places, L3 is the
    // middle one and stays, and L2, not selected, keeps row 1.
    Select({0, 2, 3});
    Trigger("Arrange/Reverse");
    EXPECT_EQ(Names(), QStringList({"L4", "L2", "L3", "L1", "L5", "L6", "L7"}));
    EXPECT_EQ(LastText(), QStringLiteral("Reverse layers"));
    EXPECT_EQ(events->Take().filter(QStringLiteral("layer_")),
              QStringList({"layer_arrange:Bring forward", "layer_arrange:Reverse"}));
}

TEST_F(LayerOperationsTest, AMovedGroupTakesItsMembers)
{
    Make(4);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 100, QColor(), 1.0, {1, 2}, 1));
    Bind();
    // Rows: G, L1, L2, L3, L4.
    Select({0});
    Trigger("Arrange/Send to back");
    // Only the group was selected, but its two members travel with it and stay behind it in order.
    // The step's text is plural because three layers move.
    EXPECT_EQ(Names(), QStringList({"L3", "L4", "G", "L1", "L2"}));
    EXPECT_EQ(LastText(), QStringLiteral("Move layers"));
    EXPECT_EQ(document->GetGroupLayerCount(3), 2u);
}

// ---------------------------------------------------------------------------
// The panel's buttons

class LayerButtonsTest : public LayerOperationsTest
{
public:
    void SetUp() override
    {
        LayerOperationsTest::SetUp();
        // The panel is a single shared instance made without a parent, so TearDown has to release
        // it. That happens before the base teardown destroys the view.
        LayersWidget::InitInstance(nullptr);
        panel = LayersWidget::GetInstance();
        panel->resize(360, 600);
        panel->show();
    }
    void TearDown() override
    {
        LayersWidget::ReleaseInstance();
        LayerOperationsTest::TearDown();
    }

    // Borrowed from LayersWidget and valid between SetUp and TearDown. These tests use the panel's
    // own list and do not call Bind, so the inherited list stays null, and with it Select and
    // Trigger are out of reach.
    LayersWidget* panel = nullptr;
};

TEST_F(LayerButtonsTest, EachButtonMakesOneHistoryRow)
{
    Make(3);
    ASSERT_TRUE(document->CreateLayerMask(3, Filled(20, 20, 0xFF000000u), true));
    view = NewView(QSize(200, 200));
    view->SetDocument(document);
    panel->setDocumentView(view.get());
    Settle();
    QItemSelectionModel* selection = panel->GetLayersList()->selectionModel();
    // The cases run in order on one document, and each row number assumes the results of those
    // before it. For instance, L2 is at row 2 for the group button only because the first case put
    // Layer 1 in front.
    const struct
    {
        const char* button;
        int row;
        const char* text;
    } cases[] = {
        {"m_pNewLayer", 0, "Create layer"},                // above L1: Layer 1, L1, L2, L3
        {"m_pCreateMask", 1, "Create mask"},               // L1
        {"m_pLoadMaskAsSelection", 3, "Select from mask"}, // L3's mask
        {"m_pNewGroup", 2, "Create group from layers"},    // L2
        {"m_pDeleteLayer", 0, "Delete layer"},             // Layer 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        selection->clearSelection();
        // Sets the current row along with the selection, as a click on the row would.
        selection->setCurrentIndex(panel->GetLayersList()->model()->index(c.row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Current);
        Settle();
        auto* button = panel->findChild<QToolButton*>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        const int steps = History()->index();
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        EXPECT_EQ(History()->index(), steps + 1);
        EXPECT_EQ(LastText(), QLatin1String(c.text));
    }
    EXPECT_EQ(Names(), QStringList({"L1", "Group 1", "L2", "L3"}));
    EXPECT_TRUE(document->HasLayerMask(1));
    // The selection loaded from L3's mask in the third case is still there after grouping and
    // deleting.
    EXPECT_TRUE(document->HasSelection());
    // The panel lets go of the view while both still exist.
    panel->setDocumentView(nullptr);
}

// ---------------------------------------------------------------------------
// Drag and drop

class LayerDropTest : public LayerOperationsTest
{
public:
    // The fraction runs from the row's top to its bottom. 0.5 is the middle and means the row
    // itself, while 0.1 is close enough to the top edge to mean the gap above it: 4 pixels down in
    // a row of 40.
    QPoint RowPoint(int row, double fraction) const
    {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        return QPoint(rect.center().x(), rect.top() + int(rect.height() * fraction));
    }

    // Enters, moves to the point and drops there; answers whether the move
    // was accepted.
    bool Drop(QMimeData* data, const QPoint& at)
    {
        QWidget* target = list->viewport();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        // Both conditions count, since a move can be accepted as an event and still carry the
        // action IgnoreAction.
        const bool accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        // The drop is sent even when the move was refused, so a refused case also shows that the
        // drop itself changes nothing.
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        Settle();
        return accepted;
    }

    // mimeData() hands the caller a new object, which the unique_ptr takes over. The drag events
    // only point to it, so the result must be kept alive until Drop returns.
    std::unique_ptr<QMimeData> Rows(const QList<int>& rows) const
    {
        QModelIndexList indexes;
        for (int row : rows)
            indexes << list->model()->index(row, 0);
        return std::unique_ptr<QMimeData>(list->model()->mimeData(indexes));
    }

    // A point just above the viewport's bottom edge. It lies below the last row only while the
    // rows leave part of the viewport empty.
    QPoint Below() const { return QPoint(20, list->viewport()->height() - 5); }
};

TEST_F(LayerDropTest, RowsLandBehindTheLastRowOnARowOrInAGap)
{
    Make(5);
    Bind();
    auto one = Rows({0});
    Drop(one.get(), Below());
    EXPECT_EQ(Names(), QStringList({"L2", "L3", "L4", "L5", "L1"}));
    EXPECT_EQ(LastText(), QStringLiteral("Move layer"));
    EXPECT_EQ(events->Take(), QStringList({"layer_arrange:Drag and Drop"}));
    EXPECT_FALSE(list->GetMetaDataDropState());

    // Onto row 2 (L4): just behind it.
    auto two = Rows({0, 1});
    Drop(two.get(), RowPoint(2, 0.5));
    EXPECT_EQ(Names(), QStringList({"L4", "L2", "L3", "L5", "L1"}));
    EXPECT_EQ(list->GetDropIndicator(), kOnItem);

    // Into the gap above row 3 (L5): in front of it.
    auto front = Rows({0});
    // Row 0 is L4 by now. It lands between L3 and L5, which brings back the order from after the
    // first drop.
    Drop(front.get(), RowPoint(3, 0.1));
    EXPECT_EQ(Names(), QStringList({"L2", "L3", "L4", "L5", "L1"}));
    EXPECT_EQ(list->GetDropIndicator(), kAboveItem);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(LayerDropTest, GroupsExpandOnceAndCannotLandOnTheirMembers)
{
    Make(4);
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Inner"), 100, QColor(), 1.0, {2}, 2));
    // Indices 2 and 3 are now Inner and L2, not L2 and L3, because Inner has been inserted. Outer
    // therefore holds Inner with its member, and L3 stays outside.
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("Outer"), 100, QColor(), 1.0, {2, 3}, 2));
    Bind();
    // Rows: L1, Outer, Inner, L2, L3, L4.
    QList<int> rows{2, 1};
    list->ExpandGroupRows(rows);
    // Outer's count holds Inner's member already: each row once.
    EXPECT_EQ(rows, QList<int>({2, 1, 3}));
    rows = {1};
    list->ExpandGroupRows(rows);
    // Rows already in the list keep their place and missing members are added behind them, so {2,
    // 1} only gains 3, while {1} gains both 2 and 3.
    EXPECT_EQ(rows, QList<int>({1, 2, 3}));

    // A press on the group row, then its drag over its own member.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1, 0.5));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(1, 0.5));
    Settle();
    const int steps = History()->count();
    auto group = Rows({1});
    // Row 3 is L2, a member of Inner and so of Outer as well. A group cannot be moved into itself.
    EXPECT_FALSE(Drop(group.get(), RowPoint(3, 0.5)));
    EXPECT_EQ(History()->count(), steps);
    // A file from outside is still taken on move after that press.
    QTemporaryDir dir;
    QMimeData files;
    // The file is not created. Only its path matters, since the list passes the paths on through
    // DropFiles.
    files.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.png")))});
    QSignalSpy dropped(list.get(), &KTLayersListView::DropFiles);
    EXPECT_TRUE(Drop(&files, RowPoint(3, 0.5)));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), QStringList({dir.filePath(QStringLiteral("a.png"))}));
    EXPECT_EQ(History()->count(), steps) << "files reorder nothing";

    // Dropped elsewhere the group moves whole: "Move layers".
    auto whole = Rows({1});
    // The payload names only Outer's row, and Inner and L2 come along behind it in their old
    // order.
    Drop(whole.get(), Below());
    EXPECT_EQ(Names(), QStringList({"L1", "L3", "L4", "Outer", "Inner", "L2"}));
    EXPECT_EQ(LastText(), QStringLiteral("Move layers"));
}

TEST_F(LayerDropTest, DamagedAndForeignPayloadsMoveNothing)
{
    Make(3);
    Bind();
    const int steps = History()->count();
    auto truncated = Rows({0, 1});
    // Three bytes are fewer than one 32-bit row number needs. The length is given explicitly
    // because the data consists of zero bytes, at which a plain C string would end.
    truncated->setData(QStringLiteral("application/layers"), QByteArray("\0\0\0", 3));
    Drop(truncated.get(), Below());
    auto repeated = Rows({0, 0});
    Drop(repeated.get(), Below());
    auto outOfRange = Rows({0});
    {
        QByteArray payload;
        QDataStream stream(&payload, QIODevice::WriteOnly);
        // A well-formed row number, but the list has only rows 0 to 2.
        stream << qint32(7);
        outOfRange->setData(QStringLiteral("application/layers"), payload);
    }
    Drop(outOfRange.get(), Below());
    QMimeData foreign;
    // These bytes are valid, copied from a real payload, but the object holding them was not made
    // by the model. The content alone must not be enough to move rows.
    foreign.setData(QStringLiteral("application/layers"), Rows({0})->data(QStringLiteral("application/layers")));
    Drop(&foreign, Below());
    // Checked once after all four drops: a move by any of them would have added a step.
    EXPECT_EQ(History()->count(), steps);
    EXPECT_EQ(Names(), QStringList({"L1", "L2", "L3"}));
    EXPECT_TRUE(events->Take().isEmpty());
}

TEST_F(LayerDropTest, TheIndicatorIsAOnePixelOutlineInTheThemeColour)
{
    // The built-in theme constants.
    const QStringList paths = QDir::searchPaths(QStringLiteral("theme"));
    // With the search path empty no theme file can be found, so InitResource falls back on the
    // built-in constants. The path is restored right afterwards for whatever resolves it next.
    QDir::setSearchPaths(QStringLiteral("theme"), {});
    KTResource::InitResource();
    QDir::setSearchPaths(QStringLiteral("theme"), paths);
    Make(1);
    Bind();
    const QColor colour = KTResource::GetData(KTResource::LayerItemDropIndicator).value<QColor>();
    ASSERT_TRUE(colour.isValid());
    // Height 10 is the outline around a row and height 0 the line in a gap. With no height only y
    // 5 is painted, so the left edge at (5, 10) stays white, while for a row it has the theme
    // colour.
    for (int height : {10, 0}) {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOption option;
        option.rect = QRect(5, 5, 30, height);
        list->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, list.get());
        // The painter is ended before the pixels are read.
        painter.end();
        SCOPED_TRACE(height);
        EXPECT_EQ(image.pixelColor(20, 5), colour) << "top edge";
        EXPECT_EQ(image.pixelColor(20, 6), QColor(Qt::white)) << "one pixel";
        EXPECT_EQ(image.pixelColor(5, 10), height ? colour : QColor(Qt::white)) << "left edge";
    }
}

} // namespace
