// Edit > Fill on real documents in the real main window: the entries and
// when they are enabled, a fill growing a small layer to its canvas as one
// undo step, a selection limiting it, a locked transparency, and a mask as
// the edit target.

#include "VLWorkshopFixtures.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTFillTool.h"
#include "KTViewTool.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "VLApplication.h"
#include "VLColorWidget.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMenuManager.h"

#include <KTRGBA32i.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QShortcutEvent>

// Loads the fill tool as a plug-in and drives it through its own menu actions, then judges the
// result by the undo stack, the layer rectangle and single pixels. Tests start from the document
// that Small builds and trigger an action found by Entry. Pixel positions passed to LayerPixelAt
// are canvas coordinates, while images and masks are indexed from their own corner. The
// application's colours are shared state that outlives a test, so whatever a test changes has to
// be put back.
class FillToolTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The factory stores the tool in `fill` when the plug-in is loaded, so the pointer is null
        // until Load has run it. The assertions below stop a test whose factory was not called: a
        // fatal failure in SetUp skips the test body, though TearDown still runs.
        Load({}, {{"Fill tool", [this] {
                       fill = new KTFillTool;
                       return new KTViewTool(fill, QStringLiteral("Fill tool"),
                                             QStringLiteral("{B0000000-0000-0000-0000-000000000030}"));
                   }}});
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(fill->GetFillMenu(), nullptr);
    }
    void TearDown() override
    {
        // Runs even when a test stops at a fatal assertion, so a changed paint colour does not
        // leak into the next test.
        VLApplication::SetForeground(previousForeground);
        WorkshopTest::TearDown();
    }

    // A 100 x 100 canvas with a 50 x 50 layer at (25, 25), half transparent
    // on its right.
    KTDocumentInterface* Small(const QString& name)
    {
        KTDocumentInterface* document = AddDocument(name);
        document->SetDocumentSize(QSize(100, 100));
        VLImageRGBA32 image(50, 50);
        image.Fill(KTRGBA32i(0xFF102030u));
        // Clears layer columns 25 to 49, which are canvas columns 50 to 74. Canvas (30, 30) is
        // therefore layer (5, 5) and opaque 0xFF102030, while canvas (60, 30) is layer (35, 5) and
        // empty. The tests below rely on these two points.
        for (int y = 0; y < 50; ++y)
            for (int x = 25; x < 50; ++x)
                image.SetPixel(x, y, 0u);
        document->SetLayerImage(1, image);
        document->SetLayerPosition(1, QPoint(25, 25));
        // The same layer has two numbers: the document calls take 1, the view's model calls it row
        // 0.
        Select(document, {0});
        return document;
    }
    void Select(KTDocumentInterface* document, const QList<int>& rows)
    {
        VLDocumentView* view = WindowOf(document)->GetView();
        // Clearing first makes the given rows the whole selection; an empty list leaves nothing
        // selected.
        view->GetLayerSelection()->clearSelection();
        for (int row : rows)
            view->GetLayerSelection()->select(view->GetModel()->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QAction* Entry(const QString& text) const
    {
        for (QAction* action : fill->GetFillMenu()->actions())
            if (action->text() == text)
                return action;
        // Fatal assertions need a function returning void, so a missing entry is recorded as a
        // plain failure and null is returned.
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    KestUndoStack* StackOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->GetHistory(); }
    QString LastRow(KTDocumentInterface* document) const
    {
        KestUndoStack* stack = StackOf(document);
        // The index counts the applied commands, so the last one done sits just below it: at index
        // 3 this reads command 2. After an undo it names the command before the undone one, and
        // with nothing applied it is empty.
        return stack->index() > 0 ? stack->command(stack->index() - 1)->text() : QString();
    }

    KTFillTool* fill = nullptr;
    // Read when the fixture is constructed, before SetUp or a test body can change the colour.
    QColor previousForeground = VLApplication::GetForeground();
};

TEST_F(FillToolTest, TheEntriesAndWhenTheyAreEnabled)
{
    QStringList texts;
    for (QAction* action : fill->GetFillMenu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Compares order as well as names, with "-" standing for the separator, so moving an entry
    // fails here too.
    EXPECT_EQ(texts, (QStringList{"Foreground", "Background", "Transparent", "Custom", "-", "Dark grey", "Grey",
                                  "Light grey", "White", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow",
                                  "Black"}));
    EXPECT_EQ(Entry(QStringLiteral("Foreground"))->shortcut(), QKeySequence(QStringLiteral("Alt+backspace")));
    EXPECT_FALSE(fill->GetFillMenu()->isEnabled()) << "no document";

    KTDocumentInterface* document = Small("Photo");
    EXPECT_TRUE(fill->CanFill());
    EXPECT_TRUE(fill->GetFillMenu()->isEnabled());
    struct Case
    {
        uint locks;
        bool can;
    };
    // Each call replaces the layer's locks instead of adding to them: after 8 has disabled
    // filling, setting 1 enables it again.
    for (const Case& c : {Case{2, false}, Case{8, false}, Case{1, true}, Case{4, true}}) {
        document->SetLayerLocks(1, c.locks);
        EXPECT_EQ(fill->CanFill(), c.can) << c.locks;
        EXPECT_EQ(Entry(QStringLiteral("Red"))->isEnabled(), c.can) << c.locks;
    }
    document->SetLayerLocks(1, 0);
    ASSERT_TRUE(document->InsertLayer(QStringLiteral("Other"), 2));
    // Filling needs a single target layer, so a second selected row disables it although neither
    // layer is locked.
    Select(document, {0, 1});
    EXPECT_FALSE(fill->CanFill()) << "two rows";
    Select(document, {0});
    document->Lock();
    EXPECT_FALSE(fill->CanFill()) << "a locked document";
    EXPECT_FALSE(fill->GetFillMenu()->isEnabled());
    // Releasing the document has to refresh the menu by itself, as nothing is reselected here.
    document->Unlock();
    EXPECT_TRUE(fill->GetFillMenu()->isEnabled());
}

TEST_F(FillToolTest, TheToolOwnsCleanUpAlpha)
{
    // A QPointer turns null when its object is destroyed, which lets the last line see the action
    // go.
    QPointer<QAction> cleanup = VLMenuManager::GetAction(VLMenuManager::EditMenu, 13);
    ASSERT_NE(cleanup.data(), nullptr);
    EXPECT_EQ(cleanup->text(), QStringLiteral("Clean up alpha"));
    EXPECT_EQ(cleanup->parent(), fill);
    // The tool goes with the plug-in, so `fill` must not be used after this call.
    Unload();
    EXPECT_TRUE(cleanup.isNull());
}

TEST_F(FillToolTest, ForegroundGrowsTheLayerToTheCanvasAsOneStep)
{
    KTDocumentInterface* document = Small("Photo");
    VLApplication::SetForeground(QColor(0, 200, 0));
    const int steps = StackOf(document)->index();
    Entry(QStringLiteral("Foreground"))->trigger();
    // Growing the layer and painting it count as one command, so the single undo below has to
    // bring back both the rectangle and the pixels.
    ASSERT_EQ(StackOf(document)->index(), steps + 1);
    EXPECT_EQ(LastRow(document), QStringLiteral("Fill with foreground"));
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 100, 100));
    // The corners lie outside the old layer, (30, 30) on its opaque half and (60, 60) on its empty
    // half. Green 200 is 0xC8, hence 0xFF00C800.
    for (const QPoint& at : {QPoint(0, 0), QPoint(30, 30), QPoint(60, 60), QPoint(99, 99)})
        EXPECT_EQ(LayerPixelAt(document, 1, at), 0xFF00C800u) << at.x() << "," << at.y();
    StackOf(document)->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(25, 25, 50, 50));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(30, 30)), 0xFF102030u);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 30)), 0u);
}

TEST_F(FillToolTest, AnAmbiguousAltBackspaceStillFillsWithTheForeground)
{
    KestAppKeyHook::instance();
    KTDocumentInterface* document = Small("Photo");
    VLApplication::SetForeground(QColor(0, 200, 0));
    QObject receiver;
    // What Qt sends when several shortcuts share the key: an ambiguous
    // shortcut event that activates none of them.
    const auto press = [&receiver](const QKeySequence& key) {
        // The last argument marks the event as ambiguous. The receiver is a bare QObject that does
        // nothing with it, so a fill can come only from code that sees the event on its way there.
        // sendEvent returns after delivery, so the stack can be checked at once.
        QShortcutEvent event(key, -4242, true);
        QCoreApplication::sendEvent(&receiver, &event);
    };
    struct Case
    {
        const char* key;
        bool fills;
    };
    // The two-key sequence begins with the right key but must not match. The matching key comes
    // last, so the checks after the loop see its fill.
    for (const Case& c : {Case{"Ctrl+Backspace", false}, Case{"Alt+Backspace, B", false}, Case{"Alt+Backspace", true}}) {
        const int steps = StackOf(document)->index();
        press(QKeySequence(QLatin1String(c.key)));
        EXPECT_EQ(StackOf(document)->index(), steps + (c.fills ? 1 : 0)) << c.key;
    }
    EXPECT_EQ(LastRow(document), QStringLiteral("Fill with foreground"));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 60)), 0xFF00C800u);

    // A registered shortcut's ambiguity arrives the same way.
    StackOf(document)->undo();
    int steps = StackOf(document)->index();
    // Emits the hook's signal directly, without a key event. One step more shows that the tool
    // answers it once.
    emit KestAppKeyHook::instance()->ShortcutActivatedAmbiguously(QKeySequence(QStringLiteral("Alt+Backspace")), 7);
    EXPECT_EQ(StackOf(document)->index(), steps + 1);

    // Nothing while the entries are disabled.
    document->SetLayerLocks(1, 8);
    ASSERT_FALSE(fill->CanFill());
    steps = StackOf(document)->index();
    // This path does not go through the action's own shortcut, so the disabled state has to be
    // respected here as well.
    press(QKeySequence(QStringLiteral("Alt+Backspace")));
    EXPECT_EQ(StackOf(document)->index(), steps);
}

TEST_F(FillToolTest, ASelectionLimitsAndLockedTransparencyKeepsEmptyPixels)
{
    KTDocumentInterface* document = Small("Photo");
    VLImageRGBA32 mask(20, 20);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    // The selection covers canvas 20 to 39 both ways and the layer 25 to 74. The layer grows just
    // enough to hold both, from 20 to 74, which is 55 pixels a side, and not to the whole canvas.
    document->SetSelectionMask(mask, QPoint(20, 20));
    Entry(QStringLiteral("Red"))->trigger();
    EXPECT_EQ(LastRow(document), QStringLiteral("Fill with red"));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(30, 30)), 0xFFFF0000u);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(45, 45)), 0xFF102030u) << "outside the selection";
    EXPECT_EQ(document->GetLayerRect(1), QRect(20, 20, 55, 55));
    StackOf(document)->undo();

    // An empty image removes the selection, leaving the lock as the one limit on the next fill.
    document->SetSelectionMask(VLImageRGBA32(), QPoint());
    document->SetLayerLocks(1, 1);
    Entry(QStringLiteral("Blue"))->trigger();
    EXPECT_EQ(document->GetLayerRect(1), QRect(25, 25, 50, 50)) << "locked transparency: the layer's own rectangle";
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(30, 30)), 0xFF0000FFu);
    // Shifting by 24 leaves the alpha byte, so the check is that the pixel stays empty, whatever
    // its colour bits hold.
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 30)) >> 24, 0u);
}

TEST_F(FillToolTest, AMaskTargetTakesTheMaskForeground)
{
    KTDocumentInterface* document = Small("Photo");
    VLImageRGBA32 white(50, 50);
    white.Fill(KTRGBA32i(0xFFFFFFFFu));
    ASSERT_TRUE(document->CreateLayerMask(1, white, true));
    // From here the fill goes to the mask of row 0, which is layer 1, instead of the layer's
    // pixels.
    WindowOf(document)->GetView()->GetModel()->SetMaskSelected(0, true);
    const QColor previousMask = VLApplication::GetMaskForeground();
    VLApplication::SetMaskForeground(QColor(0, 0, 0));
    Entry(QStringLiteral("Foreground"))->trigger();
    // Put back before the checks, because a failing ASSERT leaves the test at once and TearDown
    // restores just the paint colour.
    VLApplication::SetMaskForeground(previousMask);
    EXPECT_EQ(LastRow(document), QStringLiteral("Fill with foreground"));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(30, 30)), 0xFF102030u) << "the layer's pixels stay";
    const VLImageRGBA32* mask = document->GetLayerMask(1);
    ASSERT_NE(mask, nullptr);
    const QRect rect = document->GetMaskRect(1);
    EXPECT_EQ(rect, QRect(0, 0, 100, 100));
    // The mask has grown to the canvas, so its own corner is subtracted to reach canvas (30, 30).
    // This asks merely that the pixel is no longer white; the next test checks exact levels.
    EXPECT_NE(mask->GetPixel(30 - rect.x(), 30 - rect.y()).value, 0xFFFFFFFFu);
}

// Edit > Fill on a mask with the colour the user chose in the colour panel
// while the mask was the target: black hides, 50 % grey about half, white
// reveals; the background entry takes the panel's other colour.
TEST_F(FillToolTest, AMaskFillTakesTheGreyChosenInTheColourPanel)
{
    auto* panel = main->findChild<VLColorWidget*>(QStringLiteral("ColorWidget"));
    ASSERT_NE(panel, nullptr);
    const QColor maskForeground = VLApplication::GetMaskForeground();
    const QColor maskBackground = VLApplication::GetMaskBackground();
    KTDocumentInterface* document = Small("Photo");
    VLImageRGBA32 white(50, 50);
    white.Fill(KTRGBA32i(0xFFFFFFFFu));
    ASSERT_TRUE(document->CreateLayerMask(1, white, true));
    WindowOf(document)->GetView()->GetModel()->SetMaskSelected(0, true);
    // Reads the mask's level at canvas (30, 30) from the alpha byte, 0 to 255. The rectangle is
    // fetched on each call because a fill can move the mask's corner: from (25, 25) the pixel is
    // (5, 5), from (0, 0) it is (30, 30).
    const auto level = [document] {
        const QRect rect = document->GetMaskRect(1);
        return int(document->GetLayerMask(1)->GetPixel(30 - rect.x(), 30 - rect.y()).value >> 24);
    };
    struct Case
    {
        QColor chosen;
        int level;
    };
    // Inside the loop `fill` is the case and hides the fixture's tool; Entry is a member function
    // and still uses the tool. Nothing is undone between passes, so each level has to replace the
    // last one: 0, then 128, then 255.
    for (const Case& fill : {Case{Qt::black, 0}, Case{QColor(128, 128, 128), 128}, Case{Qt::white, 255}}) {
        SCOPED_TRACE(fill.chosen.name().toStdString());
        // With the mask as target the panel's choice goes to the mask colours; the check near the
        // end shows that the paint foreground is untouched.
        panel->SetForeground(fill.chosen);
        Entry(QStringLiteral("Foreground"))->trigger();
        EXPECT_EQ(LastRow(document), QStringLiteral("Fill with foreground"));
        EXPECT_NEAR(level(), fill.level, 1);
    }
    panel->SetBackground(QColor(64, 64, 64));
    Entry(QStringLiteral("Background"))->trigger();
    EXPECT_NEAR(level(), 64, 1);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(30, 30)), 0xFF102030u) << "the layer's pixels stay";
    EXPECT_EQ(VLApplication::GetForeground(), previousForeground) << "the paint colour stays";
    VLApplication::SetMaskForeground(maskForeground);
    VLApplication::SetMaskBackground(maskBackground);
}

TEST_F(FillToolTest, CleanUpAlphaMakesTheLayerOpaqueKeepingItsColours)
{
    KTDocumentInterface* document = Small("Photo");
    QAction* cleanup = fill->GetCleanupAlphaAction();
    ASSERT_NE(cleanup, nullptr);
    EXPECT_EQ(cleanup->text(), QStringLiteral("Clean up alpha"));
    VLImageRGBA32 image(50, 50);
    image.Fill(KTRGBA32i(10, 20, 30, 0));
    // Layer (5, 5) is canvas (30, 30), the one pixel with alpha 100; the others have colour but
    // alpha 0.
    image.SetPixel(5, 5, KTRGBA32i(10, 20, 30, 100).value);
    document->SetLayerImage(1, image);
    ASSERT_TRUE(cleanup->isEnabled());

    cleanup->trigger();
    EXPECT_EQ(LastRow(document), QStringLiteral("Clean up alpha"));
    // Alpha 0 and alpha 100 both become 255, and the colour of a fully transparent pixel must
    // survive.
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(40, 40)), KTRGBA32i(10, 20, 30, 255).value);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(30, 30)), KTRGBA32i(10, 20, 30, 255).value);
    StackOf(document)->undo();
    // The opaque result no longer tells 0 from 100, so undo has to bring back each pixel's former
    // alpha.
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(40, 40)), KTRGBA32i(10, 20, 30, 0).value);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(30, 30)), KTRGBA32i(10, 20, 30, 100).value);
    StackOf(document)->redo();
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(40, 40)), KTRGBA32i(10, 20, 30, 255).value);
    // Back to the transparent layer, or the pixel outside the selection below would already be
    // opaque.
    StackOf(document)->undo();

    // A selection: inside opaque, outside as it was.
    VLImageRGBA32 mask(10, 10);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    // Covers canvas 40 to 49 both ways: (45, 45) is inside, (60, 60) outside.
    document->SetSelectionMask(mask, QPoint(40, 40));
    cleanup->trigger();
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(45, 45)) >> 24, 255u);
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(60, 60)) >> 24, 0u);

    // Locked transparency and a mask target disable it.
    document->SetLayerLocks(1, 1);
    EXPECT_FALSE(cleanup->isEnabled());
    document->SetLayerLocks(1, 0);
    EXPECT_TRUE(cleanup->isEnabled());
}
