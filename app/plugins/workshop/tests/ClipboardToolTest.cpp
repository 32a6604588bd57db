// The Select menu and the clipboard in the real main window, on real
// documents and their undo stacks: the selection commands as a table, copy,
// cut and the pastes with their pixels, the history and the system
// clipboard (in-process), the paste into a mask with its arithmetic, thread
// counts and cancels, and the refusals (locks, memory, foreign pictures).

#include "VLWorkshopFixtures.h"
#include "VLHistoryWaits.h"

#include "ClipboardTool.h"
#include "KTClipboardPasteToMask.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDocumentModel.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTShortcut.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "SelectMenuTool_p.h"
#include "SelectionMenuTool.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLConvertImage.h"
#include "VLIterativeProcess.h"
#include "VLMemInfo.h"
#include "VLMenuManager.h"
#include "VLOldPluginWrapper.h"
#include "VLSelectionContextMenu.h"

#include <KTRGBA32i.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QMimeData>
#include <QStandardItemModel>
#include <QPointer>

#include <atomic>

namespace {

// The memory figures the tests feed to the document manager. The provider is passed as a plain
// function, so the figures sit at namespace scope where ClipMemory can reach them; a test fills in
// the fields first and then installs ClipMemory.
VLMemInfo g_clipMemory;
VLMemInfo ClipMemory()
{
    return g_clipMemory;
}

// A colour that tells where a pixel came from. 7 and 5 are odd, so red runs through 256 values
// along x and green through 256 along y before they repeat; a copy that is off by one pixel
// therefore reads differently. Pixel (15, 27) gives red 105, green 135, blue 42 and full alpha.
quint32 ClipMarker(int x, int y)
{
    return KTRGBA32i((x * 7) & 0xFF, (y * 5) & 0xFF, (x + y) & 0xFF, 255).value;
}

VLImageRGBA32 ClipMarked(const QSize& size)
{
    VLImageRGBA32 image(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, ClipMarker(x, y));
    return image;
}

// The value carries alpha in its top byte: 0xFF000000 serves as a full selection or mask,
// 0x80000000 as one of alpha 128, and 0 as one that hides or selects nothing.
VLImageRGBA32 ClipFilled(const QSize& size, quint32 value)
{
    VLImageRGBA32 image(size.width(), size.height());
    image.Fill(KTRGBA32i(value));
    return image;
}

} // namespace

// Loads the two tools under test into the workshop window for each test and keeps plain pointers
// to them. The helpers below number layers from 1 and go straight to the document's own view and
// undo stack, so a test can compare the step count before and after a command.
class ClipboardTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The figures outlive a test, so they go back to their defaults before the tools load; a
        // test that simulates low memory leaves nothing behind for the next.
        g_clipMemory = VLMemInfo();
        // Each factory notes its tool in the fixture before wrapping it, which is how the tests
        // reach the tool itself and not only its plug-in wrapper. Both pointers are valid only
        // until Unload.
        Load({}, {{"Selection menu",
                   [this] {
                       select = new SelectionMenuTool;
                       return new VLOldPluginWrapper(select, QStringLiteral("Selection menu"),
                                                     QStringLiteral("{select-menu}"));
                   }},
                  {"Clipboard", [this] {
                       clip = new ClipboardTool;
                       return new VLOldPluginWrapper(clip, QStringLiteral("Clipboard"), QStringLiteral("{clipboard}"));
                   }}});
    }

    void TearDown() override
    {
        // The provider, the task count and the pass hook do not belong to the fixture's objects. A
        // test that leaves early at a failed ASSERT skips its own reset, so they are reset here as
        // well, before the base class takes the window down.
        KTDocumentManager::SetMemoryInfoProvider(nullptr);
        VLSetIterativeTaskCount(0);
        KTClipboardPasteToMaskBase::SetPassHookForTesting(nullptr);
        WorkshopTest::TearDown();
    }

    // A document of the size whose one layer holds the image at the origin.
    KTDocumentInterface* Document(const QSize& size, const VLImageRGBA32& pixels)
    {
        KTDocumentInterface* document = AddDocument(QStringLiteral("Doc"));
        document->SetDocumentSize(size);
        // An empty image leaves the layer without pixels, which the paste test relies on: a paste
        // fills such a layer instead of adding a new one.
        if (!pixels.IsEmpty()) {
            document->SetLayerImage(1, pixels);
            document->SetLayerPosition(1, QPoint(0, 0));
        }
        SelectLayer(document, 1);
        return document;
    }

    VLDocumentView* View(KTDocumentInterface* document) const { return WindowOf(document)->GetView(); }
    KestUndoStack* Stack(KTDocumentInterface* document) const { return View(document)->GetHistory(); }

    // Layers count from 1 while the rows of the selection model count from 0, so layer 1 is row 0.
    // The row becomes both current and the only one selected.
    void SelectLayer(KTDocumentInterface* document, int index)
    {
        QItemSelectionModel* selection = View(document)->GetLayerSelection();
        selection->setCurrentIndex(selection->model()->index(index - 1, 0), QItemSelectionModel::ClearAndSelect);
    }

    // A selection is an image whose alpha says how far each pixel is selected, plus the position
    // of its top left corner. Here every pixel of the rectangle is fully selected. The mask is set
    // on the document directly, without a menu command.
    static void Select(KTDocumentInterface* document, const QRect& rect)
    {
        document->SetSelectionMask(ClipFilled(rect.size(), 0xFF000000u), rect.topLeft());
    }

    // Finds a command by its visible text among the selection and arrange actions; the layer
    // commands are not searched. An unknown text gives null, which the caller must check before
    // triggering.
    QAction* Select(const char* text) const
    {
        for (QAction* action : select->GetPrivate()->GetSelectionActions() + select->GetPrivate()->GetArrangeActions())
            if (action->text() == QLatin1String(text))
                return action;
        return nullptr;
    }

    // Starting a copy only arms the delay; FinishDelay carries it out at once, so the tests need
    // not wait for a timer and can read the new entry straight after this call.
    void CopyNow(bool merged = false)
    {
        merged ? clip->StartCopyMerged() : clip->StartCopy();
        clip->FinishDelay();
    }

    SelectionMenuTool* select = nullptr;
    ClipboardTool* clip = nullptr;
};

// ---- the Select menu ------------------------------------------------------------

TEST_F(ClipboardTest, SelectMenuEntriesKeysAndStates)
{
    QStringList texts;
    // The menu is reached through the widget that its first entry was added to. An entry filed
    // nowhere gives null and stops the test at the ASSERT below, before the menu is used.
    QMenu* menu = VLMenuManager::GetAction(VLMenuManager::SelectMenu, 0)->associatedWidgets().isEmpty()
                      ? nullptr
                      : qobject_cast<QMenu*>(VLMenuManager::GetAction(VLMenuManager::SelectMenu, 0)->associatedWidgets().first());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->menu() ? action->menu()->title() : action->text());
    EXPECT_EQ(texts, (QStringList{"Select all", "Deselect", "Invert selection", "-", "Arrange Selection", "-",
                                  "All layers", "Deselect layers", "-"}));
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::SelectMenu, 1)->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::SelectMenu, 2)->shortcut(), QKeySequence("Ctrl+Shift+I"));
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::SelectMenu, 7)->shortcut(), QKeySequence("Ctrl+Alt+A"));
    const QList<QAction*> context = VLSelectionContextMenu::Instance()->GetMenu()->actions();
    ASSERT_GE(context.size(), 2);
    EXPECT_EQ(context.at(0)->text(), QStringLiteral("Deselect"));
    EXPECT_EQ(context.at(1)->text(), QStringLiteral("Invert selection"));

    // Edit menu: Undo and Redo, then the clipboard's entries.
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::EditMenu, 3)->text(), QStringLiteral("Copy"));
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::EditMenu, 6)->shortcut(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(clip->GetAction(ClipboardTool::PasteAsNewImageAction)->shortcut(), QKeySequence("Ctrl+Shift+V"));

    // Packs two facts into one number: the units count the enabled selection and arrange commands,
    // and 100 is added when "All layers" is enabled. So 10 means ten commands without "All
    // layers", and 110 the same ten with it.
    auto enabled = [&] {
        int on = 0;
        for (QAction* action : select->GetPrivate()->GetSelectionActions() + select->GetPrivate()->GetArrangeActions())
            on += action->isEnabled();
        return on + select->GetPrivate()->GetAllLayersAction()->isEnabled() * 100;
    };
    EXPECT_EQ(enabled(), 0) << "no document";
    KTDocumentInterface* document = Document(QSize(100, 100), VLImageRGBA32());
    EXPECT_EQ(enabled(), 1) << "Select all only; the one layer is selected";
    Select(document, QRect(5, 5, 10, 10));
    EXPECT_EQ(enabled(), 10);
    // No enabled command of the window shares a key with another.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // With a picture in the history the paste commands are enabled. Only enabled commands are
    // counted below, so without it the paste keys would be missing from the comparison.
    QGuiApplication::clipboard()->setImage(picture);
    // A set, because the same action can turn up as a child of the window, as a menu entry and as
    // a paste action; counted twice, it would look like two commands sharing one key.
    QSet<QAction*> actions;
    for (QAction* action : top->findChildren<QAction*>())
        actions.insert(action);
    // A std::function and not a plain lambda, since the walk calls itself for each submenu and
    // needs a name to capture.
    std::function<void(QMenu*)> walk = [&](QMenu* inner) {
        for (QAction* action : inner->actions()) {
            actions.insert(action);
            if (action->menu())
                walk(action->menu());
        }
    };
    for (QAction* action : top->GetMenuBar()->actions())
        if (action->menu())
            walk(action->menu());
    for (QAction* action : clip->GetPasteActions())
        actions.insert(action);
    QMap<QString, int> owners;
    // Disabled actions are left out: two commands may carry the same key as long as they are not
    // enabled together. Keys are compared in their portable text, so actions and shortcut objects
    // count in the same map.
    for (QAction* action : actions)
        if (action->isEnabled() && !action->shortcut().isEmpty())
            ++owners[action->shortcut().toString(QKeySequence::PortableText)];
    for (KTShortcut* shortcut : top->findChildren<KTShortcut*>())
        if (shortcut->IsEnabled())
            ++owners[shortcut->Key().toString(QKeySequence::PortableText)];
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // Guards the loop above, which would also pass with an empty map: these keys must really have
    // been found.
    for (const char* key : {"Ctrl+C", "Ctrl+V", "Ctrl+Shift+V", "Ctrl+D", "Ctrl+Ins", "Shift+Ins"})
        EXPECT_TRUE(owners.contains(QString::fromLatin1(key))) << key;
    // A locked document turns off all the counted commands, and unlocking must bring back the same
    // ten without any change to the selection.
    ASSERT_TRUE(document->Lock());
    EXPECT_EQ(enabled(), 0);
    ASSERT_TRUE(document->Unlock());
    EXPECT_EQ(enabled(), 10);
    // "All layers" is enabled only while some layer is left to select. With the one layer
    // deselected it comes on, hence 110, and "Deselect layers" goes off in turn.
    View(document)->GetLayerSelection()->clearSelection();
    EXPECT_EQ(enabled(), 110);
    EXPECT_FALSE(select->GetPrivate()->GetDeselectLayersAction()->isEnabled());
    select->GetPrivate()->OnAllLayers();
    EXPECT_EQ(View(document)->GetLayerSelection()->selectedRows().size(), 1);
    EXPECT_TRUE(select->GetPrivate()->GetDeselectLayersAction()->isEnabled());
    // Blocking the layer order turns "Deselect layers" off although a layer is still selected.
    select->GetPrivate()->OnBlockLayerOrder(true);
    EXPECT_FALSE(select->GetPrivate()->GetDeselectLayersAction()->isEnabled());
}

// Runs each command on a fresh document and checks the resulting selection, the number of undo
// steps and the way back. A command that would change nothing must add no step.
TEST_F(ClipboardTest, SelectionCommandsAsOneStepEach)
{
    struct Case
    {
        const char* entry;
        QSize canvas;
        QRect before;   // null: no selection
        QRect after;    // the selection's geometry afterwards (null: none)
        int steps;      // undo steps added
    };
    // The expected places follow from the canvas: align right puts a width of 20 at 100 - 20 = 80,
    // align bottom a height of 5 at 100 - 5 = 95. Centring 10 in 101 gives 45.5, which goes up to
    // 46; centring 10 in 100 gives 45, where the last selection already lies, so no step is added.
    // Inverting a full selection leaves none.
    const Case cases[] = {
        {"Select all", QSize(100, 100), QRect(), QRect(0, 0, 100, 100), 1},
        {"Deselect", QSize(100, 100), QRect(), QRect(), 0},
        {"Invert selection", QSize(100, 100), QRect(), QRect(), 0},
        {"Deselect", QSize(100, 100), QRect(5, 5, 10, 10), QRect(), 1},
        {"Invert selection", QSize(100, 100), QRect(0, 0, 100, 100), QRect(), 1},
        {"Invert selection", QSize(100, 100), QRect(5, 5, 10, 10), QRect(0, 0, 100, 100), 1},
        {"Align right", QSize(100, 100), QRect(10, 0, 20, 5), QRect(80, 0, 20, 5), 1},
        {"Align left", QSize(100, 100), QRect(10, 3, 20, 5), QRect(0, 3, 20, 5), 1},
        {"Align bottom", QSize(100, 100), QRect(10, 3, 20, 5), QRect(10, 95, 20, 5), 1},
        {"Center", QSize(101, 101), QRect(0, 0, 10, 10), QRect(46, 46, 10, 10), 1},
        {"Horizontal center", QSize(101, 50), QRect(0, 0, 10, 10), QRect(46, 0, 10, 10), 1},
        {"Center", QSize(100, 100), QRect(45, 45, 10, 10), QRect(45, 45, 10, 10), 0},
    };
    for (const Case& c : cases) {
        KTDocumentInterface* document = Document(c.canvas, VLImageRGBA32());
        if (!c.before.isNull())
            Select(document, c.before);
        KestUndoStack* stack = Stack(document);
        // Counted after the starting selection is set, so only what the command adds is measured.
        const int steps = stack->count();
        QAction* action = Select(c.entry);
        ASSERT_NE(action, nullptr) << c.entry;
        action->trigger();
        EXPECT_EQ(stack->count() - steps, c.steps) << c.entry;
        EXPECT_EQ(document->HasSelection(), !c.after.isNull()) << c.entry;
        if (!c.after.isNull()) {
            EXPECT_EQ(document->GetSelectionGeometry(), c.after) << c.entry;
        }
        // The geometry alone cannot show the hole, since the inverted selection spans the whole
        // canvas. The mask is therefore read inside the old rectangle, which covers 5 to 14, and
        // on both sides of it. QByteArray makes this a comparison of text and not of pointers.
        if (QByteArray(c.entry) == "Invert selection" && c.before == QRect(5, 5, 10, 10)) {
            const VLImageRGBA32& mask = document->GetSelectionMask();
            EXPECT_EQ(mask.GetPixel(7, 7).a(), 0);
            EXPECT_EQ(mask.GetPixel(4, 4).a(), 255);
            EXPECT_EQ(mask.GetPixel(99, 99).a(), 255);
        }
        if (c.steps) {
            stack->undo();
            EXPECT_EQ(document->HasSelection(), !c.before.isNull()) << c.entry;
            if (!c.before.isNull()) {
                EXPECT_EQ(document->GetSelectionGeometry(), c.before) << c.entry;
            }
        }
        main->GetDocumentArea()->CloseDocument(WindowOf(document));
        // Objects released with deleteLater go only when their event is delivered. Sending those
        // events here finishes off the closed document before the next case adds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- copy and cut ---------------------------------------------------------------

TEST_F(ClipboardTest, CopyNamesTheEntryAndKeepsOnlyWhatIsSelectedAndShown)
{
    KTDocumentInterface* document = Document(QSize(1000, 800), ClipMarked(QSize(1000, 800)));
    Select(document, QRect(10, 20, 800, 600));
    EXPECT_TRUE(clip->GetAction(ClipboardTool::CopyAction)->isEnabled());
    CopyNow();
    ASSERT_EQ(clip->GetEntries().size(), 1);
    EXPECT_EQ(clip->GetEntries().at(0).name, QStringLiteral("Copy 1\n800x600 px"));
    EXPECT_EQ(clip->GetCurrentRow(), 0);
    // Entry pixels count from the selection's corner: (5, 7) in a selection that starts at (10,
    // 20) is document pixel (15, 27).
    EXPECT_EQ(clip->GetEntries().at(0).image.GetPixel(5, 7).value, ClipMarker(15, 27));
    EXPECT_EQ(clip->GetHistoryModel()->rowCount(), 1);
    EXPECT_TRUE(clip->GetAction(ClipboardTool::PasteAction)->isEnabled());
    const QImage outside = QGuiApplication::clipboard()->image();
    EXPECT_EQ(outside.size(), QSize(800, 600));
    EXPECT_EQ(clip->GetEntries().size(), 1) << "our own copy does not come back";

    // A selection beyond the layer: a transparent border of the selection's size.
    document->SetLayerImage(1, ClipMarked(QSize(100, 100)));
    // The layer now covers 50 to 149 both ways within a selection of 0 to 199. Entry pixel (10,
    // 10) lies outside the layer and stays clear, while (60, 60) is the layer's own pixel (10,
    // 10).
    document->SetLayerPosition(1, QPoint(50, 50));
    Select(document, QRect(0, 0, 200, 200));
    CopyNow();
    const VLImageRGBA32& border = clip->GetEntries().last().image;
    EXPECT_EQ(border.Size(), QSize(200, 200));
    EXPECT_EQ(border.GetPixel(10, 10).value, 0u);
    EXPECT_EQ(border.GetPixel(60, 60).value, ClipMarker(10, 10));
    EXPECT_EQ(clip->GetEntries().last().name, QStringLiteral("Copy 2\n200x200 px"));

    // Pixels an enabled mask hides are left out.
    VLImageRGBA32 mask(100, 100);
    // The mask hides the left half of the layer. Laid at (50, 50) like the layer, it clears
    // document columns 50 to 99 and keeps 100 to 149, so (60, 60) vanishes and (120, 60), the
    // layer's pixel (70, 10), stays.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, x < 50 ? 0 : 255));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
    document->SetMaskPosition(1, QPoint(50, 50));
    document->SetMaskEnabled(1, true);
    ASSERT_TRUE(document->IsMaskEnabled(1));
    CopyNow();
    const VLImageRGBA32& masked = clip->GetEntries().last().image;
    EXPECT_EQ(masked.GetPixel(60, 60).a(), 0) << "hidden by the mask";
    EXPECT_EQ(masked.GetPixel(120, 60).value, ClipMarker(70, 10));
}

// Covers the delay, which turns several triggers into one action, and the size limit, which
// applies to the picture handed to other programs while the history entry keeps every pixel.
TEST_F(ClipboardTest, DelayFoldsTriggersAndLargeCopiesShrinkOnlyOutside)
{
    KTDocumentInterface* document = Document(QSize(6000, 3000), ClipFilled(QSize(6000, 3000), 0xFF336699u));
    Select(document, QRect(0, 0, 6000, 3000));
    clip->StartCopy();
    clip->StartCopy();
    EXPECT_TRUE(clip->IsPending());
    clip->FinishDelay();
    ASSERT_EQ(clip->GetEntries().size(), 1);
    EXPECT_EQ(clip->GetEntries().at(0).image.Size(), QSize(6000, 3000));
    // The longer side is brought down to 5000 and the other follows in proportion: 3000 * 5000 /
    // 6000 = 2500.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(5000, 2500));
    // The explicit command passes the current entry on at full size, past the limit that an
    // ordinary copy applies.
    clip->OnCopyToSystemClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(6000, 3000));
    EXPECT_EQ(clip->GetEntries().size(), 1) << "not imported back";

    // Copy then cut within the delay: one cut.
    Select(document, QRect(0, 0, 10, 10));
    const int steps = Stack(document)->count();
    clip->StartCopy();
    clip->StartCut();
    clip->FinishDelay();
    // One entry from the large copy and one from the cut. The copy that was still waiting adds
    // none of its own, and the undo stack gains the cut alone.
    EXPECT_EQ(clip->GetEntries().size(), 2);
    EXPECT_EQ(Stack(document)->count(), steps + 1);
    EXPECT_EQ(Stack(document)->undoText(), QStringLiteral("Cut"));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(5, 5)), 0u);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(15, 5)), 0xFF336699u);
    Stack(document)->undo();
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(5, 5)), 0xFF336699u);
}

TEST_F(ClipboardTest, MergedCopyAndTheRefusedCuts)
{
    KTDocumentInterface* document = Document(QSize(100, 100), ClipFilled(QSize(100, 100), 0xFF102030u));
    std::atomic<bool> cancelled{false};
    // The composition is brought up to date before the merged copy is taken. The flag stays false
    // throughout, so the rebuild is not cancelled.
    document->RebuildComposition(cancelled);
    Select(document, QRect(0, 0, 10, 10));
    CopyNow(true);
    ASSERT_EQ(clip->GetEntries().size(), 1);
    EXPECT_EQ(clip->GetEntries().at(0).image.GetPixel(3, 3).value, 0xFF102030u);

    struct Lock
    {
        uint bits;
        const char* warning;
    };
    // Bit 8 locks the layer as a whole and bit 2 its pixels; each must refuse the cut and the
    // paste with a message, without a step or a changed pixel. The calls recorded by the message
    // boxes are cleared in every round, so entry 0 is this round's cut.
    for (const Lock& lock : {Lock{8, "Warning. Layer is locked!"}, Lock{2, "Warning. Image pixels are locked!"}}) {
        KTKernelTesting::Reset();
        document->SetLayerLocks(1, lock.bits);
        const int steps = Stack(document)->count();
        clip->StartCut();
        clip->FinishDelay();
        // The merged copy above left an entry in the history, so there is something to paste and
        // it is the lock that refuses it.
        clip->Paste();
        EXPECT_EQ(Stack(document)->count(), steps) << lock.bits;
        EXPECT_EQ(LayerPixelAt(document, 1, QPoint(5, 5)), 0xFF102030u) << lock.bits;
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2) << lock.bits;
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, QLatin1String(lock.warning));
    }
    document->SetLayerLocks(1, 0);
    // Inserted at 1, the text layer becomes layer 1 and has to be selected afresh before the
    // states of the actions speak for it.
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), 1));
    SelectLayer(document, 1);
    EXPECT_TRUE(clip->GetAction(ClipboardTool::CopyAction)->isEnabled());
    EXPECT_FALSE(clip->GetAction(ClipboardTool::CutAction)->isEnabled()) << "text layers are not cut";
}

// A delayed copy of a document that closes meanwhile goes with it; a delayed
// cut holds the history for its step, so the close waits for the cut and
// asks about the document it left.
TEST_F(ClipboardTest, ClosingTheDocumentDropsAPendingCopyAndWaitsForAPendingCut)
{
    KTDocumentInterface* copied = Document(QSize(100, 100), ClipFilled(QSize(100, 100), 0xFF102030u));
    Select(copied, QRect(0, 0, 10, 10));
    clip->StartCopy();
    EXPECT_TRUE(main->GetDocumentArea()->CloseDocument(WindowOf(copied)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(clip->IsPending());
    // Ending the delay by hand after the close shows that the waiting copy was really dropped: no
    // entry appears.
    clip->FinishDelay();
    EXPECT_TRUE(clip->GetEntries().isEmpty());

    KTDocumentInterface* cut = Document(QSize(100, 100), ClipFilled(QSize(100, 100), 0xFF102030u));
    Select(cut, QRect(0, 0, 10, 10));
    KestUndoStack* history = Stack(cut);
    KTKernelTesting::Reset();
    // The answer is laid down in advance, because the question comes up later, from inside the
    // event loop, where the test could not reply.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    clip->StartCut();
    // False here means "not yet": the close is held back by the cut's claim on the history. The
    // cut is still pending and no question has been asked.
    EXPECT_FALSE(main->GetDocumentArea()->CloseDocument(WindowOf(cut)));
    EXPECT_TRUE(clip->IsPending());
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    // The delay ends: the cut's step, then the question.
    clip->FinishDelay();
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));
    // The close that waited runs from the event loop once the history is free: it asks its
    // question, takes the prepared answer and closes the window, whose deferred deletion is then
    // carried out.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(clip->GetEntries().size(), 1);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().at(0).text.endsWith("has not been saved!"));
    EXPECT_EQ(WindowOf(cut), nullptr) << "closed after Don't save";
}

// ---- the history and the system clipboard ---------------------------------------

TEST_F(ClipboardTest, ForeignPicturesComeInOnceAndTextAddsNothing)
{
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    // The tool takes the picture in as soon as the clipboard changes, so the entry can be checked
    // at once without running the event loop.
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_EQ(clip->GetEntries().size(), 1);
    EXPECT_EQ(clip->GetEntries().at(0).name, QStringLiteral("Imported 1\n30x20 px"));
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_EQ(clip->GetEntries().size(), 1) << "the same picture twice";

    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_EQ(clip->GetEntries().size(), 1);
    // Text on the clipboard clears the highlighted row of the history, but the row that a paste
    // uses is kept separately and still points at the picture.
    EXPECT_FALSE(clip->GetHistorySelection()->currentIndex().isValid());
    EXPECT_EQ(clip->GetCurrentRow(), 0) << "a paste still takes the earlier entry";

    // A picture that comes together with text counts as text and adds no entry. The clipboard
    // takes ownership of the mime data, so it is not deleted here.
    auto* both = new QMimeData;
    both->setImageData(QImage(5, 5, QImage::Format_ARGB32));
    both->setText(QStringLiteral("caption"));
    QGuiApplication::clipboard()->setMimeData(both);
    EXPECT_EQ(clip->GetEntries().size(), 1);

    // A picture that claims a huge size is refused from its header; one the
    // memory check refuses adds nothing.
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // In a PNG the width follows the 8 byte signature and the 4 byte length and 4 byte type of the
    // first chunk, so it begins at byte 16 with its highest byte. The stored width of 4 thus
    // becomes more than two thousand million pixels.
    png[16] = 0x7f; // width 0x7f000004 in the header
    auto* huge = new QMimeData;
    huge->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(huge);
    EXPECT_EQ(clip->GetEntries().size(), 1);
    // One MiB in all with one KiB free. The 300 by 300 picture needs 300 * 300 * 4 = 360000 bytes,
    // far more than is available.
    g_clipMemory.valid = true;
    g_clipMemory.totalPhysical = 1ull << 20;
    g_clipMemory.availablePhysical = 1ull << 10;
    g_clipMemory.memoryLoad = 99;
    KTDocumentManager::SetMemoryInfoProvider(ClipMemory);
    QImage other(300, 300, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(other);
    EXPECT_EQ(clip->GetEntries().size(), 1);
    KTDocumentManager::SetMemoryInfoProvider(nullptr);
    // The same picture again, now with the provider removed. It must come in this time: a refused
    // picture may not be remembered as one already taken.
    QGuiApplication::clipboard()->setImage(other);
    ASSERT_EQ(clip->GetEntries().size(), 2);
    EXPECT_EQ(clip->GetEntries().at(1).name, QStringLiteral("Imported 2\n300x300 px"));

    // Deleting: the last row's neighbour becomes current; numbering restarts.
    clip->Delete();
    EXPECT_EQ(clip->GetCurrentRow(), 0);
    clip->Delete();
    EXPECT_EQ(clip->GetCurrentRow(), -1);
    EXPECT_FALSE(clip->GetAction(ClipboardTool::DeleteAction)->isEnabled());
    picture.fill(QColor(1, 2, 3));
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_EQ(clip->GetEntries().size(), 1);
    EXPECT_EQ(clip->GetEntries().at(0).name, QStringLiteral("Imported 1\n30x20 px"));
}

// ---- paste ----------------------------------------------------------------------

TEST_F(ClipboardTest, PasteCentresSelectsRespectsLocksAndMakesLayers)
{
    KTDocumentInterface* document = Document(QSize(1000, 800), VLImageRGBA32());
    QImage picture(301, 200, QImage::Format_ARGB32);
    picture.fill(QColor(200, 100, 50));
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_EQ(clip->GetEntries().size(), 1);
    const quint32 pasted = KTRGBA32i(200, 100, 50, 255).value;

    // The empty raster layer takes the paste.
    const uint layers = document->GetLayerCount();
    clip->GetAction(ClipboardTool::PasteAction)->trigger();
    EXPECT_EQ(document->GetLayerCount(), layers);
    // Centred on the canvas: (1000 - 301) / 2 = 349.5 goes down to 349, and (800 - 200) / 2 = 300.
    // Here the half goes down, whereas the Center command of the Select menu takes it up.
    EXPECT_EQ(document->GetLayerRect(1), QRect(349, 300, 301, 200));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(349, 300)), pasted);

    // Another paste goes to a new layer, in one step "New layer".
    KestUndoStack* stack = Stack(document);
    const int steps = stack->count();
    clip->GetAction(ClipboardTool::PasteAction)->trigger();
    EXPECT_EQ(document->GetLayerCount(), layers + 1);
    EXPECT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("New layer"));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(400, 350)), pasted);
    stack->undo();
    EXPECT_EQ(document->GetLayerCount(), layers);

    // Into a selection, and with transparent pixels locked only where the
    // layer had pixels.
    SelectLayer(document, 1);
    // With a selection the paste goes into the current layer even though that has pixels. The
    // selection covers 300 to 399 by 250 to 349 and overlaps the layer, which begins at (349,
    // 300), only in its lower right part.
    Select(document, QRect(300, 250, 100, 100));
    // Bit 1 locks the transparent pixels. Point (320, 260) lies in the selection but outside the
    // layer's pixels and stays clear; (360, 310) lies in both.
    document->SetLayerLocks(1, 1);
    clip->Paste();
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(320, 260)), 0u) << "the layer had no pixels there";
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(360, 310)), pasted);
    document->SetLayerLocks(1, 0);
    clip->Paste();
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(320, 260)), pasted);
    // The layer grows to hold both rectangles: from 300 to 649 across, which is 350, and from 250
    // to 499 down, which is 250.
    EXPECT_EQ(document->GetLayerRect(1), QRect(300, 250, 350, 250));

    // A memory refusal changes nothing.
    g_clipMemory.valid = true;
    g_clipMemory.totalPhysical = 1ull << 20;
    g_clipMemory.availablePhysical = 1ull << 10;
    g_clipMemory.memoryLoad = 99;
    KTDocumentManager::SetMemoryInfoProvider(ClipMemory);
    KTKernelTesting::Reset();
    const int before = stack->count();
    // Both pastes that need new memory are refused, each with its own message, and the current
    // document's history stays as it was.
    clip->PasteAsNewLayer();
    clip->PasteAsNew();
    EXPECT_EQ(stack->count(), before);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    KTDocumentManager::SetMemoryInfoProvider(nullptr);

    // Paste as new image: an unsaved document of the picture's size.
    const int documents = main->GetDocumentArea()->Documents().size();
    clip->PasteAsNew();
    ASSERT_EQ(main->GetDocumentArea()->Documents().size(), documents + 1);
    // The new document's window has become the current one, so it is reached from there and no
    // longer through the old pointer.
    KTDocumentInterface* made = CurrentWindow()->GetView()->GetModel()->GetDocument();
    EXPECT_EQ(made->GetDocumentSize(), QSize(301, 200));
    EXPECT_EQ(made->GetLayerName(1), QStringLiteral("Background layer"));
    EXPECT_GT(made->GetDocumentState(), 0);
}

// ---- paste into a mask ----------------------------------------------------------

TEST_F(ClipboardTest, MaskRegionsClipBothSides)
{
    const MaskPasteRegion whole = MakeMaskPasteRegion(QSize(10, 10), QSize(20, 20), QRect(), QRect(5, 5, 10, 10));
    EXPECT_EQ(whole.width, 10);
    EXPECT_EQ(whole.target, QPoint(5, 5));
    // The picture starts three columns left of the mask, so those columns are cut from it: the
    // copy begins at source column 3, lands at target column 0 and is 10 - 3 = 7 wide. A picture
    // at column 30 misses the 20 wide mask altogether and gives width 0.
    const MaskPasteRegion left = MakeMaskPasteRegion(QSize(10, 10), QSize(20, 20), QRect(), QRect(-3, 2, 10, 10));
    EXPECT_EQ(left.width, 7);
    EXPECT_EQ(left.source, QPoint(3, 0));
    EXPECT_EQ(left.target, QPoint(0, 2));
    EXPECT_EQ(MakeMaskPasteRegion(QSize(10, 10), QSize(20, 20), QRect(), QRect(30, 0, 10, 10)).width, 0);
}

// Checks single pixels by value, then that the number of tasks does not alter the result, then
// that a cancel in either pass leaves the work incomplete.
TEST_F(ClipboardTest, MaskPasteArithmeticThreadsAndCancels)
{
    VLImageRGBA32 picture(4, 1);
    picture.SetPixel(0, 0, KTRGBA32i(200, 100, 50, 255));
    picture.SetPixel(1, 0, KTRGBA32i(200, 200, 200, 128));
    picture.SetPixel(2, 0, KTRGBA32i(0, 0, 0, 0));
    picture.SetPixel(3, 0, KTRGBA32i(255, 255, 255, 255));
    // One pixel narrower than the picture, so pixel 3 falls beyond the old mask. Only pixel 2 has
    // a value, 77, which a fully transparent picture pixel must leave alone.
    VLImageRGBA32 mask(3, 1);
    mask.SetPixel(2, 0, KTRGBA32i(0, 0, 0, 77));
    // Both types give the same four values, because the one pixel beyond the old mask is opaque in
    // the picture and covers whatever the type would put there.
    for (bool type : {false, true}) {
        KTClipboardPasteToMask work(picture, mask, QPoint(0, 0), type, nullptr);
        work.Run();
        ASSERT_TRUE(work.IsComplete());
        const VLImageRGBA32& R = work.GetResult();
        EXPECT_EQ(R.GetPixel(0, 0).a(), 125);
        // Grey 200 at alpha 128 over an old mask value of 0: 200 * 128 / 255 is about 100.4, which
        // becomes 100. The coloured pixel before it gives 125, which is not the plain mean of 200,
        // 100 and 50.
        EXPECT_EQ(R.GetPixel(1, 0).a(), 100);
        EXPECT_EQ(R.GetPixel(2, 0).a(), 77) << "a transparent picture keeps the mask";
        EXPECT_EQ(R.GetPixel(3, 0).a(), 255);
    }
    VLImageRGBA32 clear(4, 1);
    KTClipboardPasteToMask outside(clear, mask, QPoint(0, 0), true, nullptr);
    outside.Run();
    EXPECT_EQ(outside.GetResult().GetPixel(3, 0).a(), 255) << "beyond the old mask: the type's value";

    // The same bytes with one, two and eight tasks.
    const VLImageRGBA32 big = ClipMarked(QSize(300, 300));
    const VLImageRGBA32 bigMask = ClipFilled(QSize(200, 200), 0x80000000u);
    // Alpha (x * 3 + y) & 0xFF brings in partly selected pixels as well as full and empty ones. It
    // is 0 at (0, 0), and at (51, 103) too, where 153 + 103 = 256 wraps round; those two are read
    // below for the unselected case.
    VLImageRGBA32 selection(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            selection.SetPixel(x, y, KTRGBA32i(0, 0, 0, (x * 3 + y) & 0xFF));
    QList<QByteArray> results;
    for (int tasks : {1, 2, 8}) {
        VLSetIterativeTaskCount(tasks);
        KTClipboardPasteToMaskBySelection work(big, bigMask, selection, QPoint(0, 0), QPoint(100, 100), false, nullptr);
        work.Run();
        ASSERT_TRUE(work.IsComplete());
        EXPECT_EQ(work.GetResult().Size(), QSize(200, 200));
        const QImage image = ConvertImage(work.GetResult());
        // The bytes are copied out, because the image ends with this round while the results are
        // compared after the loop.
        results << QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        // Selection 0 keeps the old value (0 beyond the old mask at 100..200).
        EXPECT_EQ(work.GetResult().GetPixel(0, 0).a(), 0x80);
        // The old mask reaches only to row 99 of the result, so row 103 lies beyond it. With type
        // false the value there is 0, and the selection of 0 lets nothing of the picture through.
        EXPECT_EQ(work.GetResult().GetPixel(51, 103).a(), 0) << "beyond the old mask, unselected";
    }
    EXPECT_EQ(results.at(0), results.at(1));
    EXPECT_EQ(results.at(0), results.at(2));

    for (int pass : {1, 2}) {
        // The hook is called from inside the work with the number of the pass, so the cancel
        // arrives at a known point and not by chance of timing. The pass is captured by value,
        // since the hook stays set after the round that installed it.
        KTClipboardPasteToMaskBase::SetPassHookForTesting([pass](KTClipboardPasteToMaskBase* work, int at) {
            if (at == pass)
                work->OnCancel();
        });
        KTClipboardPasteToMask work(big, bigMask, QPoint(0, 0), false, nullptr);
        work.Run();
        EXPECT_FALSE(work.IsComplete()) << pass;
    }
}

TEST_F(ClipboardTest, PasteIntoTheMaskIsOneStepAndAFailureIsReported)
{
    KTDocumentInterface* document = Document(QSize(100, 100), ClipFilled(QSize(100, 100), 0xFF000000u));
    ASSERT_TRUE(document->CreateLayerMask(1, ClipFilled(QSize(100, 100), 0u), false));
    // Selecting the mask is what sends the paste into it and not into the layer's pixels. The
    // model counts rows from 0, so row 0 is layer 1.
    document->GetModel()->SetMaskSelected(0, true);
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(QColor(200, 100, 50));
    QGuiApplication::clipboard()->setImage(picture);
    KestUndoStack* stack = Stack(document);
    const int steps = stack->count();
    clip->Paste();
    ASSERT_EQ(stack->count(), steps + 1);
    const VLImageRGBA32* mask = document->GetLayerMaskForRead(1);
    ASSERT_NE(mask, nullptr);
    // The picture lands at the mask's corner and is not centred as on a layer: centred, its 10
    // pixels would cover 45 to 54 and change (50, 50), which must stay 0.
    EXPECT_EQ(mask->GetPixel(5, 5).a(), 125);
    EXPECT_EQ(mask->GetPixel(50, 50).a(), 0);
    stack->undo();
    // The mask is fetched again, since the undo may have put another image in place of the one the
    // earlier pointer names.
    EXPECT_EQ(document->GetLayerMaskForRead(1)->GetPixel(5, 5).a(), 0);

    // Cancelled: nothing changes.
    KTClipboardPasteToMaskBase::SetPassHookForTesting([](KTClipboardPasteToMaskBase* work, int) { work->OnCancel(); });
    const int now = stack->count();
    clip->Paste();
    EXPECT_EQ(stack->count(), now);
    KTClipboardPasteToMaskBase::SetPassHookForTesting(nullptr);

    // A failure while the step is built is told to the user.
    KTKernelTesting::Reset();
    // A property on the tool makes the building of the step fail on purpose. It is cleared right
    // after the paste; the failure must leave the step count alone and show exactly one message.
    clip->setProperty("vlFailMaskPaste", true);
    clip->Paste();
    clip->setProperty("vlFailMaskPaste", false);
    EXPECT_EQ(stack->count(), now);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, QStringLiteral("Cannot paste. Unexpected error occurred."));
}

// Paste into a mask runs behind its progress window, whose loop carries out
// what is queued: an undo that waited while other work held the history,
// let go just as the paste began, waits for the paste's step and then takes
// it back; the paste before it keeps its row and its pixels.
TEST_F(ClipboardTest, AnUndoThatComesDuringAPasteIntoTheMaskWaitsForItsStep)
{
    KTDocumentInterface* document = Document(QSize(100, 100), ClipFilled(QSize(100, 100), 0xFF000000u));
    ASSERT_TRUE(document->CreateLayerMask(1, ClipFilled(QSize(100, 100), 0u), false));
    document->GetModel()->SetMaskSelected(0, true);
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(QColor(200, 100, 50));
    QGuiApplication::clipboard()->setImage(picture);
    KestUndoStack* stack = Stack(document);
    const int steps = stack->count();
    clip->Paste();
    ASSERT_EQ(stack->count(), steps + 1);
    {
        // While the hold lives the undo cannot run and is queued. The inner scope ends the hold
        // but does not run the queue, so the stack is still busy when the second paste starts.
        const KestHistoryHold earlier(stack);
        stack->undo();
    }
    ASSERT_TRUE(stack->IsBusy());
    clip->Paste();
    ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(stack));
    EXPECT_EQ(stack->count(), steps + 2);
    // The index is the row of the last step carried out, one less than the count when nothing is
    // undone. Two pastes put it at steps + 1 and the waiting undo takes it back to steps, the
    // first paste's row. The count stays at steps + 2, because the undone paste can still be
    // redone.
    EXPECT_EQ(stack->index(), steps);
    EXPECT_EQ(document->GetLayerMaskForRead(1)->GetPixel(5, 5).a(), 125) << "the first paste stays";
    // One row further back is the state before the first paste, so its pixels go as well.
    stack->setIndex(steps - 1);
    EXPECT_EQ(document->GetLayerMaskForRead(1)->GetPixel(5, 5).a(), 0) << "undone to the start";
}

// The tool owns its actions and the separator it files in the Edit menu:
// each goes with the tool, none is left about without an owner.
TEST_F(ClipboardTest, TheToolOwnsItsActions)
{
    // Guarded pointers turn null when their object is destroyed. They are gathered before Unload,
    // because afterwards the tool can no longer be asked for its actions.
    QList<QPointer<QAction>> actions;
    for (int id = 0; id < ClipboardTool::ActionCount; ++id) {
        QAction* action = clip->GetAction(ClipboardTool::ActionId(id));
        ASSERT_NE(action, nullptr) << id;
        EXPECT_EQ(action->parent(), clip) << action->text().toStdString();
        actions.append(action);
    }
    QAction* separator = VLMenuManager::GetAction(VLMenuManager::EditMenu, 8);
    ASSERT_NE(separator, nullptr);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(separator->parent(), clip);
    actions.append(separator);
    Unload();
    for (const QPointer<QAction>& action : actions)
        EXPECT_TRUE(action.isNull());
}

// The window's key objects and menus may go before the tool (a plug-in
// released after its window): the tool lets go of what is already gone.
TEST_F(ClipboardTest, AToolOutlivingItsWindowLetsGoOnlyOfWhatIsLeft)
{
    // The fixture's own tools go first, and one made by hand takes their place, so that the test
    // alone decides whether the window or the tool is destroyed first.
    Unload();
    auto* tool = new ClipboardTool;
    ASSERT_NE(tool->GetAction(ClipboardTool::CopyAction), nullptr);
    delete top;
    // Both pointers are cleared so that nothing later in the fixture reaches through them to the
    // deleted window.
    top = nullptr;
    main = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The actual check: the destructor runs with the window, its menus and its key objects already
    // gone. There is no value to compare; the test passes if the deletion gets through.
    delete tool;
    SUCCEED();
}
