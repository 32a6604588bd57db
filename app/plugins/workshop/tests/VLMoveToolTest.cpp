// The move tool in the real main window on real documents: drags as scene
// events on the view's scene, keys through the real key hook with the
// repeat driven by the tool's seam, boxes answered through the kernel's
// seam; align and distribute through the option bar's buttons.

#include "VLWorkshopFixtures.h"

#include "AlignmentTool.h"
#include "ControlNode.h"
#include "CopyPasteBase.h"
#include "GuideItem.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTImageHelper.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTModelTestHooks.h"
#include "KTShortcut.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "MoveTool.h"
#include "SelectionMenuTool.h"
#include "SolidColorFillLayerData.h"
#include "TransformationTool.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMenuAlignmentWidget.h"
#include "VLMoveToolbar.h"
#include "VLOldPluginWrapper.h"
#include "VLPixelRatioRound.h"
#include "VLToolGroupManager.h"

#include <KTRGBA32i.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QLineEdit>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

// Drives the move tool by handing scene and key events straight to their receivers, then compares
// layer rectangles, canvas pixels and the position in the undo history before and after. A test
// opens a document through the fixture, which numbers the layers from 1, selects them and makes
// the tool active, so preparation such as locks or selection masks comes after that call. Delivery
// is synchronous, so a check can stand right behind the gesture it judges. A second fixture builds
// on the first for selected pixels that float until a commit, and works out by itself the pixel
// map a cut or a copy should leave. Box answers are set before the gesture that raises the box,
// because the box opens inside it.
VLImageRGBA32 MoveSolid(const QSize& size, quint32 value = KTRGBA32i(200, 100, 50, 255).value)
{
    VLImageRGBA32 image(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, value);
    return image;
}

} // namespace

// The fixture holds one freshly loaded move tool and helpers that turn a gesture into one line.
// Documents are opened by the tests themselves, and one test may open several, so the helpers take
// the document or its scene as an argument instead of remembering a current one.
class MoveToolTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The seam is emptied and switched on before the tool loads, so a box raised during
        // loading is recorded too and calls left by an earlier test are not counted in this one.
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        // The factory stores the pointer at the moment the loader asks for the tool, which is how
        // the tests reach the loaded object. The check below it proves the factory ran: a fatal
        // failure in SetUp makes the test framework skip the test body, so no test starts with a
        // null tool.
        Load({{"Move tool", [this] { return tool = new MoveTool; }}});
        ASSERT_NE(tool, nullptr);
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the tool goes while the kernel seam is
        // still on, then the seam is cleared and switched off, and the base fixture comes last.
        Unload();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        WorkshopTest::TearDown();
    }

    // A 200 x 100 canvas with the layers given (rectangles of solid pixels),
    // every one selected.
    KTDocumentInterface* Open(const QList<QRect>& layers, QSize canvas = QSize(200, 100))
    {
        KTDocumentInterface* document = AddDocument(QStringLiteral("Layers"));
        document->SetDocumentSize(canvas);
        // Rectangle i becomes layer i + 1, and the tests rely on that numbering. The new document
        // already has layer 1, so the first rectangle refills it, while the later ones are
        // inserted at GetLayerCount(), the number just past the highest layer. With three
        // rectangles the layers are 1, 2 and 3 in list order.
        for (int i = 0; i < layers.size(); ++i) {
            if (i == 0) {
                document->SetLayerImage(1, MoveSolid(layers[i].size()));
                document->SetLayerPosition(1, layers[i].topLeft());
            } else {
                // EXPECT and not ASSERT, because the ASSERT macros return without a value and
                // cannot stand in a function that returns the document.
                EXPECT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), MoveSolid(layers[i].size()),
                                                           layers[i].topLeft(), 0, 1.0, document->GetLayerCount()));
            }
        }
        QList<uint> all;
        for (uint i = 1; i <= uint(layers.size()); ++i)
            all << i;
        Select(document, all);
        EXPECT_TRUE(Activate(tool));
        return document;
    }
    void Select(KTDocumentInterface* document, const QList<uint>& layers)
    {
        // The model's rows count from 0 and the layers from 1, hence the index of layer - 1. The
        // old selection is cleared first and the layers are then added one by one, so the result
        // is exactly the list given; an empty list leaves no layer chosen, which several tests
        // use.
        VLDocumentView* view = WindowOf(document)->GetView();
        view->GetLayerSelection()->clearSelection();
        for (uint layer : layers)
            view->GetLayerSelection()->select(view->GetModel()->index(int(layer) - 1, 0), QItemSelectionModel::Select);
    }
    // The history belongs to the document's view. The tests read index() as the number of rows in
    // force: the newest row is at index() - 1, and a gesture that records one row raises the index
    // by one.
    KestUndoStack* StackOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->GetHistory(); }
    QGraphicsScene* SceneOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->scene(); }

    // Follows Qt's convention: button() names the button that caused the event, so a move has
    // none, and buttons() names those held afterwards, so a release has none. A move therefore
    // reports the left button as held even when no press went before it, which is also the kind of
    // move the guide cursor check sends. sendEvent returns after the scene has handled the event.
    void Mouse(QGraphicsScene* scene, QEvent::Type type, const QPointF& at)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        QCoreApplication::sendEvent(scene, &event);
    }
    // Goes from press to release in three equal moves, the last of them exactly on the end point,
    // so the release adds no distance. From (50, 50) to (62.4, 46.4) the moves arrive near (54.1,
    // 48.8), (58.3, 47.6) and (62.4, 46.4), and the tool meets fractional positions on the way.
    void Drag(QGraphicsScene* scene, const QPointF& from, const QPointF& to)
    {
        Mouse(scene, QEvent::GraphicsSceneMousePress, from);
        for (int i = 1; i <= 3; ++i)
            Mouse(scene, QEvent::GraphicsSceneMouseMove, from + (to - from) * i / 3.0);
        Mouse(scene, QEvent::GraphicsSceneMouseRelease, to);
    }
    // Calls the hook's filter directly, so no window needs to be shown or focused. The event
    // carries no modifiers: a held Alt or Ctrl is played as a press of that key before the gesture
    // and its release afterwards. Whether the hook consumed the event is not passed on.
    static void Key(int key, bool press)
    {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        KestAppKeyHook::instance()->eventFilter(qApp, &event);
    }
    // Finds the button by its object name. Qt's click() does nothing on a disabled button, so an
    // expected effect that fails to come can also mean the bar had the button switched off.
    void Bar(const char* button) { tool->GetToolBarWidget()->GetButton(QLatin1String(button))->click(); }
    // Picks the alignment target in the bar's menu. The enumerator is used directly as the row of
    // the combo box, so the order of the rows and that of the AT_ values must agree. A missing box
    // ends this helper alone; the calling test goes on with its failure recorded.
    void AlignTo(int type)
    {
        auto* box = tool->GetToolBarWidget()->GetMenu()->findChild<QComboBox*>(QStringLiteral("m_pAlignToComboBox"));
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(type);
    }

    // Set by the factory at each load. A test that unloads and loads again must read this member
    // afresh and not keep a copy from before.
    MoveTool* tool = nullptr;
};

// Activate is not called here, and no document is opened through the helper that calls it, so the
// last check can pass only through what loading did.
TEST_F(MoveToolTest, SitsFirstWithKeyVAndIsActiveAtAFirstStart)
{
    EXPECT_EQ(tool->GetToolBoxPosition(), 0);
    ASSERT_NE(tool->GetToolBoxButton(), nullptr);
    EXPECT_EQ(tool->GetToolBoxButton()->toolTip(), QStringLiteral("Move tool"));
    EXPECT_EQ(VLToolGroupManager::GetActionByUID(QStringLiteral("{B0000000-0000-0000-0000-000000000025}")),
              tool->GetActivateAction());
    EXPECT_TRUE(tool->IsActive());
}

// The drag measures (12.4, -3.6), which rounds to (12, -4): layer 1 goes from (10, 10) to (22, 6)
// and layer 2 from (60, 40) to (72, 36). The press at (50, 50) lies on neither layer, so the
// chosen layers are what moves, not the layer under the pointer.
TEST_F(MoveToolTest, ADragMovesTwoLayersByWholePixelsInOneRowAndUndoPutsThemBack)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20), QRect(60, 40, 20, 20)});
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    Drag(SceneOf(document), QPointF(50, 50), QPointF(62.4, 46.4));
    EXPECT_EQ(document->GetLayerRect(1), QRect(22, 6, 30, 20));
    EXPECT_EQ(document->GetLayerRect(2), QRect(72, 36, 20, 20));
    // Checked fatally because the next line reads the newest row by its index. One row for two
    // layers also means that the single undo below has to bring both back.
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(stack->command(stack->index() - 1)->text(), QStringLiteral("Move tool"));
    EXPECT_FALSE(document->GetLockState()) << "the document is given back";
    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 30, 20));
    EXPECT_EQ(document->GetLayerRect(2), QRect(60, 40, 20, 20));
    stack->redo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(22, 6, 30, 20));

    // Back at the press point: the layers stay, nothing is recorded.
    const int now = stack->index();
    // The move in between shifts the layer by (10, 10), then the release at (30.2, 20.3) leaves an
    // offset of (0.2, 0.3), which rounds to nothing. So the release has to take the shown shift
    // back as well as leave out the row.
    Mouse(SceneOf(document), QEvent::GraphicsSceneMousePress, QPointF(30, 20));
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseMove, QPointF(40, 30));
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseRelease, QPointF(30.2, 20.3));
    EXPECT_EQ(stack->index(), now);
    EXPECT_EQ(document->GetLayerRect(1), QRect(22, 6, 30, 20));
}

// Text layers dragged by fractions of a pixel, twice (the second drag starts
// from a record that is no longer the identity): each record moves by the
// whole pixels its layer moved, so drawing the text again from it (as an
// edit of the text does) keeps the pixels and the place the drag showed,
// also after undo and redo.
TEST_F(MoveToolTest, TextRecordsMoveByTheWholePixelsTheirLayersMoved)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)}, QSize(400, 200));
    // Collects the numbers of the text layers. GetLayerCount() is one more than the highest layer
    // number, so it is both the place to insert at and the number the new layer gets: with one
    // layer open the texts become layers 2 and 3.
    QList<uint> texts;
    for (const char* words : {"Velmora", "Ink"}) {
        texts << document->GetLayerCount();
        ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), texts.last()));
        ASSERT_EQ(document->GetLayerType(texts.last()), KTDocumentInterface::TextLayer);
        document->SetLayerText(texts.last(), QString::fromLatin1(words));
    }
    // Draws the text of one layer again from what the document holds for it, with an identity
    // transformation, so the outcome depends on the stored record alone. The transformation handed
    // back is not needed; the effect is read from the layer's rectangle and pixels.
    const auto redraw = [&](uint index) {
        KTImageHelper helper;
        helper.InitHelper(document, index);
        helper.SetRenderMode(document->GetTextRenderMode(index));
        QTransform applied;
        helper.drawImage(document, index, QTransform(), applied, false, false, false);
    };
    // Reads the pixels while the read lock is held, since the return value is made before the
    // locker is destroyed. A layer without an image gives an empty image, which then shows up as a
    // difference and not as a crash.
    const auto pixels = [&](uint index) {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        return image ? *image : VLImageRGBA32();
    };
    // What a user sees of a text layer: where it is and what it looks like. Both are needed, as a
    // wrong record could give the right pixels in the wrong place, or the right place with glyphs
    // drawn at another fraction of a pixel.
    struct Shown
    {
        QRect rect;
        VLImageRGBA32 image;
    };
    using State = QMap<uint, Shown>;
    const auto shown = [&] {
        State state;
        for (uint index : texts)
            state.insert(index, Shown{document->GetLayerRect(index), pixels(index)});
        return state;
    };
    // Redraws first and compares afterwards with the state noted before. The redraw writes into
    // the document, so the next drag or undo starts from the redrawn layer; the steps stay
    // comparable only while a redraw changes nothing.
    const auto expectRedrawKeeps = [&](const State& before, const char* when) {
        for (uint index : texts) {
            redraw(index);
            EXPECT_EQ(document->GetLayerRect(index), before[index].rect) << when << ", layer " << index;
            EXPECT_TRUE(pixels(index) == before[index].image) << when << ", layer " << index;
        }
    };
    // Puts the second text away from the first, and the check below confirms their corners differ.
    // Two texts at one place would not reveal a record moved with the other layer's values.
    document->SetTextPosition(texts[1], QPoint(90, 30));
    for (uint index : texts)
        redraw(index);
    ASSERT_NE(document->GetLayerRect(texts[0]).topLeft(), document->GetLayerRect(texts[1]).topLeft());
    Select(document, {1, texts[0], texts[1]});
    KestUndoStack* stack = StackOf(document);
    // The list keeps the start at index 0, the first drag at 1 and the second at 2. The undo part
    // below relies on these positions: one undo must match steps[1], two must match steps[0], and
    // two redos steps[2].
    QList<State> steps{shown()};
    for (const QPointF& to : {QPointF(62.4, 46.4), QPointF(57.7, 53.3)}) {
        Drag(SceneOf(document), QPointF(50, 50), to);
        steps.append(shown());
        // QPointF::toPoint rounds to the nearest whole number, the same result the layer's corner
        // must show. The first drag of (12.4, -3.6) gives (12, -4), the second of (7.7, 3.3) gives
        // (8, 3).
        EXPECT_EQ(steps.last()[texts[0]].rect.topLeft() - steps[steps.size() - 2][texts[0]].rect.topLeft(),
                  (to - QPointF(50, 50)).toPoint());
        expectRedrawKeeps(steps.last(), "dragged");
    }
    // The redraws between the drags must leave no rows of their own, because the two undos are
    // counted as exactly the two drags.
    stack->undo();
    expectRedrawKeeps(steps[1], "undone once");
    stack->undo();
    expectRedrawKeeps(steps[0], "undone twice");
    stack->redo();
    stack->redo();
    expectRedrawKeeps(steps[2], "redone");
}

TEST_F(MoveToolTest, RefusalsMoveNothingAndSayWhy)
{
    // One refused drag: how the document is prepared, where the press lands and the text of the
    // expected box. An empty text means the refusal is silent and no box may open.
    struct Case
    {
        const char* name;
        std::function<void(KTDocumentInterface*)> prepare;
        QPointF press;
        QString text;
    };
    const std::vector<Case> cases = {
        {"position lock", [](KTDocumentInterface* d) { d->SetLayerLocks(1, KTDocumentInterface::FlagLockPosition); },
         QPointF(20, 20), QStringLiteral("Cannot move the image. Layer is locked.")},
        {"outside the selection",
         [](KTDocumentInterface* d) {
             // The mask covers x 100 to 109 and y 60 to 69, while the layer ends at x 39 and y 29.
             // The press at (20, 20) is therefore on the layer but outside the selection, and the
             // selection's rectangle does not touch the layer.
             VLImageRGBA32 mask(10, 10);
             mask.Fill(KTRGBA32i(0xFFFFFFFFu));
             d->SetSelectionMask(mask, QPoint(100, 60));
         },
         QPointF(20, 20), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
        c.prepare(document);
        // Cleared after the preparation, so the calls counted below come from the drag. The answer
        // is set beforehand because the box opens while the drag's events are being handled.
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        const int rows = StackOf(document)->index();
        Drag(SceneOf(document), c.press, c.press + QPointF(15, 5));
        EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 30, 20));
        EXPECT_EQ(StackOf(document)->index(), rows);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        } else {
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, c.text);
            EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Velmora"));
        }
        // A refusal must also leave the document unlocked, or later gestures on it would be
        // blocked.
        EXPECT_FALSE(document->GetLockState());
    }
}

// The mask covers x 5 to 24 and y 5 to 14, so the press at (10, 8) is mask pixel (5, 3), the one
// made transparent. The layer moves whole by (7, 3), from (10, 10) to (17, 13), and the outline
// goes along from (5, 5) to (12, 8). One undo must take both back.
TEST_F(MoveToolTest, ASelectionOutlineFollowsTheLayersItsRectangleHolds)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    VLImageRGBA32 mask(20, 10);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    mask.SetPixel(5, 3, KTRGBA32i(0u)); // the press lands on an unselected pixel
    document->SetSelectionMask(mask, QPoint(5, 5));
    Drag(SceneOf(document), QPointF(10, 8), QPointF(17, 11));
    EXPECT_EQ(document->GetLayerRect(1), QRect(17, 13, 30, 20));
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(12, 8));
    StackOf(document)->undo();
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 30, 20));
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(5, 5));
}

// QRect::right() is the last column, left + width - 1, here 10 + 30 - 1 = 39. The drag of 57 would
// end at 96, and the landing on 100 adds four more pixels, which puts the left edge at 71. The
// vertical guide has no say over the height, so the top stays at 10.
TEST_F(MoveToolTest, AReleaseNearAGuideLandsTheLayerOnIt)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    KTDocumentGuides* guides = WindowOf(document)->GetKTDocumentGuides();
    QMap<int, GuideItem> added;
    added.insert(1, GuideItem(QPen(), Qt::blue, QLineF(100, -1000, 100, 1000), Qt::Vertical));
    guides->OnInsertGuides(added);
    // The right edge (x 39) dragged to 96: four pixels short of the guide.
    Drag(SceneOf(document), QPointF(20, 20), QPointF(77, 20));
    EXPECT_EQ(document->GetLayerRect(1).right(), 100) << "its right edge lands on the guide";
    EXPECT_EQ(document->GetLayerRect(1).top(), 10);
}

// The chosen layer ends at x 39, and other tests show that a press beside a chosen layer still
// moves it. Here the press on the guide's line must take the guide instead, so both the guide's
// new place and the layer's unchanged rectangle are checked.
TEST_F(MoveToolTest, AGuideDragMakesOneRowAndAClickNone)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    KTDocumentGuides* guides = WindowOf(document)->GetKTDocumentGuides();
    QMap<int, GuideItem> added;
    added.insert(1, GuideItem(QPen(), Qt::blue, QLineF(150, -1000, 150, 1000), Qt::Vertical));
    guides->OnInsertGuides(added);
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    // Press and release at the same point on the guide: the guide is taken and given back without
    // a change, so the history must not grow.
    Mouse(SceneOf(document), QEvent::GraphicsSceneMousePress, QPointF(150, 50));
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseRelease, QPointF(150, 50));
    EXPECT_EQ(stack->index(), rows);
    Drag(SceneOf(document), QPointF(150, 50), QPointF(120, 50));
    EXPECT_EQ(stack->index(), rows + 1);
    // Hovering the guide shows its cursor; off it the move cursor is back.
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseMove, QPointF(30, 50));
    EXPECT_FALSE(tool->IsGuideCursorShown());
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseMove, QPointF(120, 50));
    EXPECT_TRUE(tool->IsGuideCursorShown());
    Mouse(SceneOf(document), QEvent::GraphicsSceneMouseMove, QPointF(60, 50));
    EXPECT_FALSE(tool->IsGuideCursorShown());
    EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 30, 20)) << "the layer stays";
    // The size is checked fatally before first() is called, which needs a list with an entry. The
    // guide dragged from 150 must stand at 120, and no second guide may have appeared.
    ASSERT_EQ(guides->GetGuides()->size(), 1);
    EXPECT_DOUBLE_EQ(guides->GetGuides()->first()->GetLine().x1(), 120);
}

// The press moves one pixel at once, from 10 to 11, and two repeats bring the layer to 13. The
// lock is held from the press to the release, and the release writes a single row, so one undo
// goes back over the three pixels to 10.
TEST_F(MoveToolTest, AHeldArrowRepeatsAndLeavesOneRowWithTheTotal)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    Key(Qt::Key_Right, true);
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(11, 10));
    EXPECT_TRUE(document->GetLockState()) << "a nudge holds the document";
    Key(Qt::Key_Right, true); // the key's own repeat: the running nudge refuses it
    // Stands in for the timer of a held key, so the number of repeats is exact and the test does
    // not depend on time passing.
    tool->RepeatForTesting();
    tool->RepeatForTesting();
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(13, 10));
    Key(Qt::Key_Right, false);
    EXPECT_FALSE(document->GetLockState());
    ASSERT_EQ(stack->index(), rows + 1);
    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(10, 10));

    // Shift makes no difference; at a quarter zoom one press moves four.
    WindowOf(document)->GetView()->SetFactor(0.25, QPointF());
    // The step is the number of document pixels that make up one on screen: 1 / 0.25 = 4, and ten
    // times that for the large step. One press of Down therefore takes the layer from y 10 to y
    // 14.
    EXPECT_EQ(tool->GetStep(), 4);
    EXPECT_EQ(tool->GetStep10(), 40);
    Key(Qt::Key_Down, true);
    Key(Qt::Key_Down, false);
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(10, 14));
}

// The same drag and the same key are tried twice, first while the round is held and then after its
// release, so the first result cannot be blamed on a gesture that would not have worked anyway.
TEST_F(MoveToolTest, WhileABackupReadsTheDocumentNeitherPointerNorKeysMoveIt)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    // The two checks that follow pin the starting point of the round: the document is at state 1
    // and not locked by a gesture, so what stops the tool below is the held round and not a lock
    // left over from before.
    document->SetDocumentState(1);
    ASSERT_FALSE(document->GetLockState());
    ASSERT_EQ(document->GetDocumentState(), 1);
    {
        // The inner block limits the life of the round, so it is gone before the second half.
        // Within it neither the drag nor the key may move the layer or add a row.
        HeldBackupRound round(main, document);
        ASSERT_TRUE(round.IsHeld());
        Drag(SceneOf(document), QPointF(20, 20), QPointF(40, 30));
        Key(Qt::Key_Right, true);
        Key(Qt::Key_Right, false);
        EXPECT_EQ(document->GetLayerRect(1), QRect(10, 10, 30, 20));
        EXPECT_EQ(stack->index(), rows);
        ASSERT_TRUE(round.Release());
    }
    // With the round released the drag of (20, 10) works, from (10, 10) to (30, 20), and the arrow
    // adds one pixel. This also shows that the refused press left nothing behind that would block
    // the next one.
    Drag(SceneOf(document), QPointF(20, 20), QPointF(40, 30));
    EXPECT_EQ(document->GetLayerRect(1), QRect(30, 20, 30, 20));
    EXPECT_EQ(stack->index(), rows + 1);
    Key(Qt::Key_Right, true);
    Key(Qt::Key_Right, false);
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(31, 20));
    // Puts the document's state back to 0 after the gestures, so the document does not reach the
    // teardown with the state this test gave it.
    document->SetDocumentState(0);
}

TEST_F(MoveToolTest, ActiveGuidesMoveByArrowsWithoutARowAndDeleteRemovesThem)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    // With no layer chosen the arrow keys have no layer to move, so what they do here concerns the
    // guide.
    Select(document, {});
    KTDocumentGuides* guides = WindowOf(document)->GetKTDocumentGuides();
    QMap<int, GuideItem> added;
    added.insert(1, GuideItem(QPen(), Qt::blue, QLineF(150, -1000, 150, 1000), Qt::Vertical));
    guides->OnInsertGuides(added);
    Qt::Orientation orientation;
    // The lookup on the guide's line comes before the keys and no pointer event is sent in this
    // test, so the arrow and Delete below act on the guide found here. The orientation is an
    // output that the test does not read.
    ASSERT_TRUE(guides->IsGuide(QPointF(150, 50), orientation, false));
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    // A nudge takes the guide from 150 to 149 without a row, whereas Delete below records one. The
    // row count is compared with the same starting value both times, so a nudge recorded late
    // would be noticed too.
    Key(Qt::Key_Left, true);
    Key(Qt::Key_Left, false);
    EXPECT_EQ(stack->index(), rows);
    EXPECT_DOUBLE_EQ(guides->GetGuides()->first()->GetLine().x1(), 149);
    Key(Qt::Key_Delete, true);
    Key(Qt::Key_Delete, false);
    EXPECT_EQ(guides->GetGuidesCount(), 0);
    EXPECT_EQ(stack->index(), rows + 1);
}

TEST_F(MoveToolTest, AlignsFollowTheirTargetsAndOneUndoRevertsThem)
{
    // One alignment: the operation, the layers at the start, the chosen target and the corner
    // expected for each layer in the same order. Full corners are compared, so a layer that slips
    // along the other axis fails as well.
    struct Case
    {
        AlignmentTool::Operation operation;
        QList<QRect> layers;
        int alignTo;
        QList<QPoint> expected;
    };
    // Together the pair spans x 10 to 80 and y 10 to 60, counting the far edges as exclusive. To
    // the selection, AlignRight gives 80 - 30 = 50 and 80 - 20 = 60, and AlignVertical centres on
    // x 45, giving 45 - 15 = 30 and 45 - 10 = 35. To the 200 x 100 canvas, AlignBottom gives 100 -
    // 20 = 80.
    const QList<QRect> pair = {QRect(10, 10, 30, 20), QRect(60, 40, 20, 20)};
    const std::vector<Case> cases = {
        {AlignmentTool::AlignTop, pair, VLMenuAlignmentWidget::AT_CANVAS, {QPoint(10, 0), QPoint(60, 0)}},
        {AlignmentTool::AlignTop, pair, VLMenuAlignmentWidget::AT_SELECTION, {QPoint(10, 10), QPoint(60, 10)}},
        {AlignmentTool::AlignRight, pair, VLMenuAlignmentWidget::AT_SELECTION, {QPoint(50, 10), QPoint(60, 40)}},
        {AlignmentTool::AlignBottom, pair, VLMenuAlignmentWidget::AT_CANVAS, {QPoint(10, 80), QPoint(60, 80)}},
        {AlignmentTool::AlignVertical, pair, VLMenuAlignmentWidget::AT_SELECTION, {QPoint(30, 10), QPoint(35, 40)}},
        // One layer aligns to the canvas whatever the choice.
        {AlignmentTool::AlignRight, {QRect(10, 10, 30, 20)}, VLMenuAlignmentWidget::AT_SELECTION, {QPoint(170, 10)}},
        {AlignmentTool::AlignHorizontal, {QRect(10, 10, 30, 20)}, VLMenuAlignmentWidget::AT_CANVAS, {QPoint(10, 40)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.operation)) + " to " + std::to_string(c.alignTo));
        KTDocumentInterface* document = Open(c.layers);
        AlignTo(c.alignTo);
        KestUndoStack* stack = StackOf(document);
        const int rows = stack->index();
        // Calls the operation itself and not its button, so a case does not depend on which
        // buttons are enabled. The target chosen in the bar still applies, which is why it is set
        // after the document is opened and before this call.
        tool->GetAlignmentTool()->Run(c.operation);
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(document->GetLayerRect(uint(i + 1)).topLeft(), c.expected[i]) << i;
        // However many layers moved, one row is added, and the single undo below must bring back
        // the full rectangles the case started with.
        ASSERT_EQ(stack->index(), rows + 1);
        stack->undo();
        for (int i = 0; i < c.layers.size(); ++i)
            EXPECT_EQ(document->GetLayerRect(uint(i + 1)), c.layers[i]) << i;
    }
}

// Two chosen layers are enough to align but not to distribute, and no chosen layer switches
// alignment off too. The click goes through the bar, so this covers the path from button to
// operation that the case tables skip by calling Run.
TEST_F(MoveToolTest, TheBarsButtonsActAndFollowTheLayerCount)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20), QRect(60, 40, 20, 20)});
    AlignTo(VLMenuAlignmentWidget::AT_CANVAS);
    VLMoveToolbar* bar = tool->GetToolBarWidget();
    EXPECT_TRUE(bar->GetButton(QStringLiteral("m_pTopEdges"))->isEnabled());
    EXPECT_FALSE(bar->GetButton(QStringLiteral("m_pHorizontalDistributeSpacing"))->isEnabled()) << "two layers";
    Bar("m_pTopEdges");
    EXPECT_EQ(document->GetLayerRect(2).top(), 0);
    EXPECT_EQ(StackOf(document)->command(StackOf(document)->index() - 1)->text(), QStringLiteral("Top alignment"));
    Select(document, {});
    EXPECT_FALSE(bar->GetButton(QStringLiteral("m_pTopEdges"))->isEnabled());
}

// To the 100 pixel high canvas the outer tops go to 0 and 100 - 10 = 90 and the middle one to 45;
// by bottoms the result is the same, as the layers are equally high. Spacing goes by position and
// not by layer number: layer 2, at x 50, is the last and lands at 200 - 5 = 195, and layer 3 lies
// between. The free 175 pixels halve to 87.5, and 10 + 87.5 drops to 97.
TEST_F(MoveToolTest, DistributesNeedThreeLayersAndPlaceTheInnerOnes)
{
    struct Case
    {
        AlignmentTool::Operation operation;
        QList<QRect> layers;
        QList<int> expected; // the changed coordinate of each layer
        bool horizontal;
    };
    const std::vector<Case> cases = {
        {AlignmentTool::DistributeTop, {QRect(0, 5, 10, 10), QRect(20, 30, 10, 10), QRect(40, 70, 10, 10)}, {0, 45, 90},
         false},
        {AlignmentTool::DistributeBottom, {QRect(0, 5, 10, 10), QRect(20, 30, 10, 10), QRect(40, 70, 10, 10)},
         {0, 45, 90}, false},
        {AlignmentTool::SpacingHorizontal, {QRect(0, 0, 10, 10), QRect(50, 0, 5, 10), QRect(30, 0, 10, 10)},
         {0, 195, 97}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.operation));
        KTDocumentInterface* document = Open(c.layers);
        AlignTo(VLMenuAlignmentWidget::AT_CANVAS);
        tool->GetAlignmentTool()->Run(c.operation);
        for (int i = 0; i < c.layers.size(); ++i) {
            const QPoint at = document->GetLayerRect(uint(i + 1)).topLeft();
            // The coordinate along the axis of the operation is compared; the other is not part of
            // the table.
            EXPECT_EQ(c.horizontal ? at.x() : at.y(), c.expected[i]) << i;
        }
    }
    // The spacing rule on its own layers: first right edge 9, last left 30.
    KTDocumentInterface* document = Open({QRect(0, 0, 10, 10), QRect(12, 0, 5, 10), QRect(30, 0, 10, 10)});
    AlignTo(VLMenuAlignmentWidget::AT_SELECTION);
    tool->GetAlignmentTool()->Run(AlignmentTool::SpacingHorizontal);
    // Between the outer layers there are 20 columns, x 10 to 29. The inner layer takes 5, each gap
    // gets 7.5, and its left edge of 17.5 drops to 17. The outer layers serve as the fixed ends.
    EXPECT_EQ(document->GetLayerRect(2).left(), 17);

    // With two layers there is no inner one to place, so the operation called directly must do
    // nothing and record nothing, not just have its button disabled.
    KTDocumentInterface* two = Open({QRect(0, 0, 10, 10), QRect(50, 0, 5, 10)});
    const int rows = StackOf(two)->index();
    tool->GetAlignmentTool()->Run(AlignmentTool::DistributeLeft);
    EXPECT_EQ(StackOf(two)->index(), rows);
    EXPECT_EQ(two->GetLayerRect(2).left(), 50);
}

// Only layer 2 is locked, yet the alignment stops as a whole: layer 1 keeps its place, and one box
// appears for the operation and not one for each layer.
TEST_F(MoveToolTest, ALockedLayerStopsAnAlignmentWithItsBox)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20), QRect(60, 40, 20, 20)});
    document->SetLayerLocks(2, KTDocumentInterface::FlagLockPosition);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    tool->GetAlignmentTool()->Run(AlignmentTool::AlignLeft);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot align. Layer is locked."));
    EXPECT_EQ(document->GetLayerRect(1).left(), 10);
}

TEST_F(MoveToolTest, ALinkedMaskMovesWithItsLayerAndAChosenMaskAlone)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    VLImageRGBA32 mask(30, 20);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    ASSERT_TRUE(document->CreateLayerMask(1, mask, false));
    document->SetMaskPosition(1, QPoint(10, 10));
    KTDocumentModel* model = WindowOf(document)->GetView()->GetModel();
    // Crosses the two settings that decide what a drag carries. The points are the corners
    // expected after a drag of (5, 2), so (15, 12) means moved and (10, 10) means left behind. A
    // link carries both whichever is chosen; without it the chosen one goes alone.
    struct Case
    {
        const char* name;
        bool linked;
        bool maskChosen;
        QPoint layer;
        QPoint mask;
    };
    const Case cases[] = {
        {"linked, layer chosen", true, false, QPoint(15, 12), QPoint(15, 12)},
        {"unlinked, layer chosen", false, false, QPoint(15, 12), QPoint(10, 10)},
        {"unlinked, mask chosen", false, true, QPoint(10, 10), QPoint(15, 12)},
        {"linked, mask chosen", true, true, QPoint(15, 12), QPoint(15, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model's row 0 is layer 1. Both flags are set in each round, because the cases share
        // one document and would otherwise inherit the choice of the case before.
        model->SetMaskLinked(0, c.linked);
        model->SetMaskSelected(0, c.maskChosen);
        Drag(SceneOf(document), QPointF(20, 20), QPointF(25, 22));
        EXPECT_EQ(document->GetLayerRect(1).topLeft(), c.layer);
        EXPECT_EQ(document->GetMaskRect(1).topLeft(), c.mask);
        // Besides checking the undo, this returns layer and mask to (10, 10), the start that the
        // next case's expected corners are counted from.
        StackOf(document)->undo();
        EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(10, 10));
        EXPECT_EQ(document->GetMaskRect(1).topLeft(), QPoint(10, 10));
    }
}

// ---- thumbnails of a drag -----------------------------------------------------------

namespace {

// Lets the document compose and the pool make what the compositions asked
// for, posting their results on this thread. A busy document is waited for
// by its word that it is done (queued from its blending thread); a pass the
// blending thread has not begun yet is not seen here, so what waits for one
// (the thumbnails after a scaled drag) is waited for by its own signal.
void SettleMoves(KTDocumentInterface* document)
{
    // The spies are connected before the document is asked whether it is busy, so the waits below
    // have something to listen with as soon as the answer is yes.
    QSignalSpy blending(document, &KTDocumentInterface::InBlending);
    QSignalSpy stylizing(document, &KTDocumentInterface::Stylizing);
    QThreadPool* pool = QThreadPool::globalInstance();
    // Finished jobs post results here, and handling those can start new work, so one idle pass
    // proves little. Three in a row are required, and a busy pass starts the count again. The cap
    // on rounds ends the loop even if the document never comes to rest; nothing is reported in
    // that case.
    for (int quiet = 0, round = 0; quiet < 3 && round < 100000; ++round) {
        pool->waitForDone();
        QCoreApplication::processEvents();
        if (document->IsInBlending()) {
            quiet = 0;
            // The result of the wait is not used: after the signal or the time limit the loop asks
            // the document again and decides by its state.
            blending.wait(VLTest::Scaled(10000));
        } else if (document->IsStylizing()) {
            quiet = 0;
            stylizing.wait(VLTest::Scaled(10000));
        } else if (pool->activeThreadCount() > 0) {
            // Handling the events just now may have handed the pool new jobs. The next round waits
            // for them and then delivers their results.
            quiet = 0;
        } else {
            ++quiet;
        }
    }
}

// The thumbnails the layers model makes, by kind ("layer" jobs by the layer
// they picture).
struct ThumbnailCount
{
    ThumbnailCount()
    {
        // The hook may be called from a pool thread while the test reads the counts, so both sides
        // take the mutex. Layer jobs are counted under their key as well, which keeps the moved
        // layer apart from others; the other kinds are counted by name alone.
        KTModelTestHooks::SetJobHook([this](const QString& kind, const QString& key) {
            QMutexLocker locker(&mutex);
            ++jobs[kind == QLatin1String("layer") ? kind + QLatin1Char(' ') + key : kind];
        });
    }
    // The hook holds a pointer to this object, so it is removed before the map and the mutex are
    // destroyed.
    ~ThumbnailCount() { KTModelTestHooks::SetJobHook(nullptr); }
    // Reads and clears in one step, so the count taken after the gesture does not include what was
    // counted during it. A kind that was not seen gives 0, the default value of an int.
    int Take(const QString& kind)
    {
        QMutexLocker locker(&mutex);
        return jobs.take(kind);
    }
    QMutex mutex;
    QMap<QString, int> jobs;
};

} // namespace

// Every pointer move (or repeat of a held arrow) is let settle, as when the
// machine keeps up with the pointer: the thumbnails of the moved layer and of
// the document still wait for the end of the gesture, are made once then,
// and show what fresh ones made afterwards show.
TEST_F(MoveToolTest, TheThumbnailsOfADragAreMadeOnceAtItsEndAndShowItsResult)
{
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    KTDocumentModel* model = WindowOf(document)->GetView()->GetModel();
    QGraphicsScene* scene = SceneOf(document);
    // The same text the counter builds for a layer job, the kind, a space and the key, so the
    // layer is looked up by its UID.
    const QString layer = QStringLiteral("layer ") + document->GetLayerUID(1);
    constexpr int Steps = 6;
    // A gesture in three parts, so that the test can settle and count between them. The moved
    // corner is an absolute position after the gesture, and scaled tells whether the drag is
    // expected to work at reduced resolution.
    struct Case
    {
        const char* name;
        std::function<void()> begin;
        std::function<void(int)> step;
        std::function<void()> end;
        QPoint moved;
        bool scaled = false;
    };
    // The cases run in order on one document, so each starts where the last one ended. The drag
    // goes from (10, 10) to (28, 22); the arrow adds its first press and six repeats, giving (35,
    // 22); the scaled drag ends at (53, 34). Reordering the cases would break the expected
    // corners.
    const Case cases[] = {
        {"pointer drag", [&] { Mouse(scene, QEvent::GraphicsSceneMousePress, QPointF(20, 20)); },
         [&](int i) { Mouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(20 + 3 * i, 20 + 2 * i)); },
         [&] { Mouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(20 + 3 * Steps, 20 + 2 * Steps)); },
         QPoint(10 + 3 * Steps, 10 + 2 * Steps)},
        {"held arrow", [&] { Key(Qt::Key_Right, true); }, [&](int) { tool->RepeatForTesting(); },
         [&] { Key(Qt::Key_Right, false); }, QPoint(10 + 3 * Steps + Steps + 1, 10 + 2 * Steps)},
        // At half size the drag composes reduced copies and the release asks
        // for the full pass the thumbnails then wait for.
        {"scaled pointer drag",
         [&] {
             WindowOf(document)->GetView()->SetFactor(0.5, QPointF());
             Mouse(scene, QEvent::GraphicsSceneMousePress, QPointF(45, 30));
         },
         [&](int i) { Mouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(45 + 3 * i, 30 + 2 * i)); },
         [&] { Mouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(45 + 3 * Steps, 30 + 2 * Steps)); },
         QPoint(35 + 3 * Steps, 22 + 2 * Steps), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Work left from opening the document or from the previous case is finished before the
        // counter exists, so it is not taken for the drag's.
        SettleMoves(document);
        ThumbnailCount count;
        c.begin();
        for (int i = 1; i <= Steps; ++i) {
            c.step(i);
            SettleMoves(document);
        }
        EXPECT_EQ(document->IsDynamicResolutionScalingActive(), c.scaled);
        EXPECT_EQ(count.Take(layer), 0) << "layer thumbnails during the drag";
        EXPECT_EQ(count.Take(QStringLiteral("document")), 0) << "document thumbnails during the drag";
        EXPECT_EQ(count.Take(QStringLiteral("styled")), 0) << "styled thumbnails during the drag";
        // The end releases every kind at once; after a scaled drag only
        // when the full pass it asks for has composed, whenever the
        // blending thread gets to it. The styled thumbnail shown says the
        // release came, and the rest are then on the pool.
        QSignalSpy styledShown(model, &KTDocumentModel::StyledThumbnailChanged);
        c.end();
        // A spy's wait sees only signals that arrive during the wait, so one that has already come
        // is checked for first. Without that check an early signal would cost the full time limit
        // and fail.
        ASSERT_TRUE(!styledShown.isEmpty() || styledShown.wait(VLTest::Scaled(10000))) << "no styled thumbnail after the drag";
        SettleMoves(document);
        ASSERT_EQ(document->GetLayerRect(1).topLeft(), c.moved);
        EXPECT_EQ(count.Take(layer), 1) << "layer thumbnails after the drag";
        EXPECT_GE(count.Take(QStringLiteral("document")), 1);
        EXPECT_GE(count.Take(QStringLiteral("styled")), 1);

        // The pictures are taken before fresh ones are asked for; afterwards the model would hold
        // the new ones and the comparison would match them with themselves.
        const QImage shown = model->item(0)->data(KTDocumentModel::LayerThumbnailRole).value<QImage>();
        const QImage document0 = model->GetDocumentThumbnail();
        const QImage styled = model->GetStyledThumbnail();
        model->UpdateLayerThumbnail(0);
        model->UpdateDocumentPreview();
        SettleMoves(document);
        // Two null images compare equal, so the layer's picture must be there for the comparison
        // to mean something.
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, model->item(0)->data(KTDocumentModel::LayerThumbnailRole).value<QImage>());
        EXPECT_EQ(document0, model->GetDocumentThumbnail());
        EXPECT_EQ(styled, model->GetStyledThumbnail());
    }
}

// ---- floating content ----------------------------------------------------------------

namespace {

// Every pixel of the layer different from its neighbours.
VLImageRGBA32 MovePattern(const QSize& size)
{
    VLImageRGBA32 image(size.width(), size.height());
    // For the 60 x 40 layer used here, red reaches 59 * 4 = 236 and green 39 * 5 = 195, so neither
    // overflows a byte and the two alone tell the pixels apart. Blue does wrap, which does no
    // harm. The alpha of 255 makes each pixel count as present when the canvas is read.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixel(x, y, KTRGBA32i(quint8(x * 4), quint8(y * 5), quint8(x * 7 + y * 3), 255).value);
    return image;
}

// The canvas pixels of a layer, by canvas position.
QMap<QPair<int, int>, quint32> MoveCanvasPixels(KTDocumentInterface* document, uint layer)
{
    // Image coordinates are shifted by the layer's corner to make the keys, so two results can be
    // compared even if a commit has grown or trimmed the layer's rectangle. The layer must have an
    // image; an empty rectangle gives an empty map.
    QMap<QPair<int, int>, quint32> pixels;
    const QRect rect = document->GetLayerRect(layer);
    const VLImageRGBA32* image = document->GetLayerImageForRead(layer);
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
            const quint32 value = image->GetPixel(x, y).value;
            if (value >> 24) // transparent pixels count as absent
                pixels.insert({rect.x() + x, rect.y() + y}, value);
        }
    return pixels;
}

} // namespace

// Adds what tests of floating content share: a layer with distinguishable pixels, a selection of
// known place, and a calculation of the pixels expected after a move. It inherits the gestures and
// the loaded tool.
class MoveToolContentTest : public MoveToolTest
{
protected:
    void TearDown() override
    {
        // A failure that was armed but not used up is cleared first, so it cannot strike during
        // the unload or in the next test.
        CopyPasteBase::FailNextForTesting(CopyPasteBase::FailNothing);
        MoveToolTest::TearDown();
        // A test that ends under another tool leaves no stored choice for
        // the next one's first start.
        VLApplication::SetUserValue(QStringLiteral("MoveTool/Active"), QVariant());
    }
    // The move tool beside a fixture brush (and the basic tools given),
    // loaded afresh; the brush, not yet active.
    FixtureTool* UnderABrush(std::vector<VLBasicToolRow> basic = {})
    {
        // The tool loaded by SetUp goes first, and the factory then points the member at the new
        // one. The brush's place, 5, lies behind the move tool's 0, so the move tool stays first
        // in the box.
        Unload();
        FixtureSetup brush;
        brush.name = QStringLiteral("Brush");
        brush.id = QStringLiteral("{B0000000-0000-0000-0000-0000000000B1}");
        brush.position = 5;
        Load({{"Move tool", [this] { return tool = new MoveTool; }}, Row(brush)}, std::move(basic));
        return Tool(QStringLiteral("Brush"));
    }
    // One patterned 60 x 40 layer at (10, 10), a 10 x 10 selection at (20, 20).
    KTDocumentInterface* OpenPatterned()
    {
        // The solid image gives way to a pattern of the same size at the same corner. The pixels
        // are recorded last, after image and selection are in place, and serve as the base of
        // later expectations.
        KTDocumentInterface* document = Open({QRect(10, 10, 60, 40)});
        document->SetLayerImage(1, MovePattern(QSize(60, 40)));
        VLImageRGBA32 mask(10, 10);
        mask.Fill(KTRGBA32i(0xFFFFFFFFu));
        document->SetSelectionMask(mask, selected.topLeft());
        original = MoveCanvasPixels(document, 1);
        return document;
    }
    // What the layer holds after the selected pixels moved by delta: cut
    // leaves a hole, a copy keeps the source.
    QMap<QPair<int, int>, quint32> Moved(const QPoint& delta, bool cut) const
    {
        // The hole is cut before the moved pixels are put in. With a short move source and target
        // overlap: for (7, 4) the target spans x 27 to 36 and the source x 20 to 29, so cutting
        // last would erase moved pixels. The values come from the untouched original, so an
        // overwritten place cannot be read again.
        QMap<QPair<int, int>, quint32> expected = original;
        if (cut)
            for (int y = selected.top(); y <= selected.bottom(); ++y)
                for (int x = selected.left(); x <= selected.right(); ++x)
                    expected.remove({x, y});
        for (int y = selected.top(); y <= selected.bottom(); ++y)
            for (int x = selected.left(); x <= selected.right(); ++x)
                expected.insert({x + delta.x(), y + delta.y()}, original.value({x, y}));
        return expected;
    }
    void Shortcut(int index)
    {
        // Checks the length of the table before it is indexed. The event then goes to the hook
        // with the shortcut's own key and ID, as if Qt had matched the keys, without key presses
        // or a focused window.
        ASSERT_EQ(tool->GetShortcuts().size(), 16);
        KTShortcut* shortcut = tool->GetShortcuts()[index];
        QShortcutEvent event(shortcut->Key(), shortcut->ID());
        KestAppKeyHook::instance()->eventFilter(qApp, &event);
    }
    // The text of the newest row in force. It needs at least one row, so the tests compare the
    // index before they ask.
    QString LastRow(KTDocumentInterface* document) const
    {
        return StackOf(document)->text(StackOf(document)->index() - 1);
    }

    // Lies well inside the patterned layer, which spans x 10 to 69 and y 10 to 49, so each
    // selected pixel has a recorded value.
    const QRect selected = QRect(20, 20, 10, 10);
    QMap<QPair<int, int>, quint32> original;
};

// The first drag moves by (5, 2), so selection and floating pixels stand at (25, 22). The second
// presses at (28, 26), inside that moved selection, and adds (2, 2). The commit must apply the
// total of (7, 4) to the original pixels in a single cut, so a second lift that cut again would
// show.
TEST_F(MoveToolContentTest, TwoDragsOfSelectedPixelsFloatInOneLiftAndReturnCommitsOneCut)
{
    KTDocumentInterface* document = OpenPatterned();
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    const int state = document->GetDocumentState();
    Drag(SceneOf(document), QPointF(25, 25), QPointF(30, 27));
    VLDocumentView* view = WindowOf(document)->GetView();
    ASSERT_TRUE(tool->HasLift(view));
    EXPECT_EQ(tool->GetMoveState(), MoveTool::MoveCutContent);
    EXPECT_EQ(stack->index(), rows) << "floating content has no row yet";
    EXPECT_EQ(document->GetDocumentState(), state + 1) << "the document counts as changed";
    EXPECT_EQ(document->GetSelectionMaskOffset(), QPoint(25, 22));
    EXPECT_EQ(document->GetAdditionalLayerRect(1).topLeft(), QPoint(25, 22));
    EXPECT_FALSE(document->GetLockState());

    // The second drag presses on the moved selection and goes on with the
    // same lift.
    Drag(SceneOf(document), QPointF(28, 26), QPointF(30, 28));
    EXPECT_EQ(stack->index(), rows);
    Key(Qt::Key_Return, true);
    Key(Qt::Key_Return, false);
    EXPECT_FALSE(tool->HasLift(view));
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(LastRow(document), QStringLiteral("Cut"));
    EXPECT_EQ(MoveCanvasPixels(document, 1), Moved(QPoint(7, 4), true)) << "nothing lost, nothing doubled";
    // Pixels and selection outline return with the one row; the outline must go back to where it
    // was before the first drag, not to where the second began.
    stack->undo();
    EXPECT_EQ(MoveCanvasPixels(document, 1), original);
    EXPECT_EQ(document->GetSelectionMaskOffset(), selected.topLeft());
}

// The copy goes 15 to the right, so the selection spans x 35 to 44 and the second press at (40,
// 25) hits it. Alt is released before that press, so the tool cannot go on with the copy. The undo
// then records the floating cut and takes it back, which leaves the index one above the start and
// the copy untouched.
TEST_F(MoveToolContentTest, AltCopiesAndAPlainDragAfterItCommitsTheCopyFirst)
{
    KTDocumentInterface* document = OpenPatterned();
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    Key(Qt::Key_Alt, true);
    Drag(SceneOf(document), QPointF(25, 25), QPointF(40, 25));
    Key(Qt::Key_Alt, false);
    EXPECT_EQ(tool->GetMoveState(), MoveTool::MoveCopiedContent);
    EXPECT_EQ(stack->index(), rows);
    // A drag without Alt: the copy lands, a cut of the copied pixels starts.
    Drag(SceneOf(document), QPointF(40, 25), QPointF(40, 30));
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(LastRow(document), QStringLiteral("Copy"));
    EXPECT_EQ(tool->GetMoveState(), MoveTool::MoveCutContent);
    stack->undo(); // commits the cut first, then undoes it
    EXPECT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(MoveCanvasPixels(document, 1), Moved(QPoint(15, 0), false)) << "the copy keeps its source";
    EXPECT_FALSE(tool->HasLift(WindowOf(document)->GetView()));
}

TEST_F(MoveToolContentTest, WhatCommitsFloatingContent)
{
    // One event that must end the floating state. The flag separates the undo, which commits and
    // then takes the row back, from triggers after which the row stays.
    struct Case
    {
        const char* name;
        std::function<void(KTDocumentInterface*)> trigger;
        bool rows; // the trigger leaves the "Cut" row in place
    };
    const std::vector<Case> cases = {
        {"undo", [this](KTDocumentInterface* d) { StackOf(d)->undo(); }, false},
        {"another tool asks for the layer's technical layer",
         [](KTDocumentInterface* d) {
             ASSERT_TRUE(d->RequestAdditionalLayer(1, false));
             d->RemoveAdditionalLayer(1);
         },
         true},
        {"a flush (a save)", [](KTDocumentInterface*) { emit VLApplication::GetInstance()->FlushPluginData(); }, true},
        {"someone else moves the selection",
         [](KTDocumentInterface* d) { d->TranslateSelection(QPoint(1, 0)); }, true},
        {"a layer move", [this](KTDocumentInterface* d) {
             d->ClearSelection();
             Drag(SceneOf(d), QPointF(60, 45), QPointF(61, 45));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTDocumentInterface* document = OpenPatterned();
        KestUndoStack* stack = StackOf(document);
        const int rows = stack->index();
        Drag(SceneOf(document), QPointF(25, 25), QPointF(27, 25));
        ASSERT_TRUE(tool->HasLift(WindowOf(document)->GetView()));
        c.trigger(document);
        EXPECT_FALSE(tool->HasLift(WindowOf(document)->GetView()));
        if (c.rows) {
            // A trigger may add rows of its own, as the layer move does, so the count is only
            // bounded from below. The row at the old index is the first one added, and that must
            // be the commit of the floating pixels.
            ASSERT_GE(stack->index(), rows + 1);
            EXPECT_EQ(stack->text(rows), QStringLiteral("Cut"));
        } else {
            EXPECT_EQ(stack->index(), rows);
            // After the undo the cut must be gone from the pixels as well as from the count.
            EXPECT_EQ(MoveCanvasPixels(document, 1), original);
        }
    }
}

TEST_F(MoveToolContentTest, ARequestForAnotherLayerLeavesTheContentFloating)
{
    KTDocumentInterface* document = OpenPatterned();
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Other"), MoveSolid(QSize(5, 5)), QPoint(0, 0), 0, 1.0,
                                               document->GetLayerCount()));
    // Chooses layer 1 again after the insertion, so the drag lifts the patterned layer's pixels
    // and the request for layer 2 is truly one for another layer.
    Select(document, {1});
    Drag(SceneOf(document), QPointF(25, 25), QPointF(27, 25));
    ASSERT_TRUE(document->RequestAdditionalLayer(2, false));
    document->RemoveAdditionalLayer(2);
    EXPECT_TRUE(tool->HasLift(WindowOf(document)->GetView()));
}

// Forces a failure at the start of the lift, at its move and at its commit. Whatever the point,
// the same state must result: one box, no lift, no row, the old pixels and outline, an unlocked
// document and the change counter at its old value, which a lift would have raised by one.
TEST_F(MoveToolContentTest, FailuresRollBackWithTheirBoxAndKeepTheCounterRight)
{
    struct Case
    {
        CopyPasteBase::FailStep step;
        QString text;
    };
    const std::vector<Case> cases = {
        {CopyPasteBase::FailBegin, QStringLiteral("Cannot perform the operation. Insufficent system resources.")},
        {CopyPasteBase::FailMove, QStringLiteral("Unexpected error. Operation will be interrupted.")},
        {CopyPasteBase::FailCommit, QStringLiteral("Unexpected error. Operation will be interrupted.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        KTDocumentInterface* document = OpenPatterned();
        const int state = document->GetDocumentState();
        const int rows = StackOf(document)->index();
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        // For a failing commit the lift must first succeed, so the failure is armed after the
        // shortcut and meets the Return key. In the other two cases it is armed before, as the
        // shortcut itself begins the lift and moves it.
        if (c.step == CopyPasteBase::FailCommit) {
            Shortcut(2); // Ctrl+Right
            CopyPasteBase::FailNextForTesting(c.step);
            Key(Qt::Key_Return, true);
            Key(Qt::Key_Return, false);
        } else {
            CopyPasteBase::FailNextForTesting(c.step);
            Shortcut(2);
        }
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, c.text);
        EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Operation error"));
        EXPECT_FALSE(tool->HasLift(WindowOf(document)->GetView()));
        EXPECT_EQ(document->GetDocumentState(), state);
        EXPECT_EQ(StackOf(document)->index(), rows);
        EXPECT_EQ(MoveCanvasPixels(document, 1), original) << "the pixels are back";
        EXPECT_EQ(document->GetSelectionMaskOffset(), selected.topLeft());
        EXPECT_FALSE(document->GetLockState());
    }
}

// The same lock is answered in two ways: the drag explains its refusal with a box, the shortcut
// refuses without one. Either way nothing is lifted, and both the pixels and the outline stay in
// place.
TEST_F(MoveToolContentTest, APixelLockedLayerRefusesTheDragWithItsBoxAndTheShortcutSilently)
{
    KTDocumentInterface* document = OpenPatterned();
    document->SetLayerLocks(1, KTDocumentInterface::FlagLockImagePixels);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    Drag(SceneOf(document), QPointF(25, 25), QPointF(30, 25));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot move the selection. Layer is locked."));
    // Forgets the drag's box, so the empty list checked next speaks for the shortcut alone.
    KTKernelTesting::Reset();
    Shortcut(2);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_FALSE(tool->HasLift(WindowOf(document)->GetView()));
    EXPECT_EQ(MoveCanvasPixels(document, 1), original);
    EXPECT_EQ(document->GetSelectionMaskOffset(), selected.topLeft());
    EXPECT_FALSE(document->GetLockState());
}

// ---- the sixteen shortcuts and the temporary activation -----------------------------------

TEST_F(MoveToolContentTest, TheSixteenShortcutsNudgeCutOrCopyByTheirSteps)
{
    // The tests address the shortcuts by index, so the order of the list is part of what is pinned
    // here: 3 is the large cut to the right and 10 the small copy to the right.
    ASSERT_EQ(tool->GetShortcuts().size(), 16);
    EXPECT_EQ(tool->GetShortcuts()[0]->Key(), QKeySequence(0x05000012));
    EXPECT_EQ(tool->GetShortcuts()[15]->Key(), QKeySequence(0x0F000015));
    EXPECT_EQ(tool->GetShortcuts()[3]->Key(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Right));
    EXPECT_EQ(tool->GetShortcuts()[10]->Key(), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_Right));

    KTDocumentInterface* document = OpenPatterned();
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    WindowOf(document)->GetView()->SetFactor(0.25, QPointF());
    // The move of 40 puts the selected columns at x 60 to 69, the last ones of the layer, and the
    // 4 down keep them inside as well. The commit therefore has to match the simple pixel map for
    // (40, 4).
    Shortcut(3); // Ctrl+Shift+Right at a quarter zoom: 40 pixels
    EXPECT_EQ(document->GetSelectionMaskOffset(), selected.topLeft() + QPoint(40, 0));
    Shortcut(6); // Ctrl+Down: 4 more, the same cut
    EXPECT_EQ(stack->index(), rows);
    Key(Qt::Key_Return, true);
    Key(Qt::Key_Return, false);
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(MoveCanvasPixels(document, 1), Moved(QPoint(40, 4), true));
    // Undoing the cut brings the outline back to its first place, which the offsets below are
    // counted from. At zoom 1 the small step is one pixel again.
    stack->undo();
    WindowOf(document)->GetView()->SetFactor(1.0, QPointF());

    // Ctrl+Alt+Right copies; Ctrl+Right then commits the copy and cuts.
    Shortcut(10);
    EXPECT_EQ(stack->index(), rows);
    // The copy has moved one pixel and the cut that replaces it moves one more, hence the offset
    // of 2. Only the copy has a row so far; the cut gets its own at Return.
    Shortcut(2);
    ASSERT_EQ(stack->index(), rows + 1);
    EXPECT_EQ(LastRow(document), QStringLiteral("Copy"));
    EXPECT_EQ(document->GetSelectionMaskOffset(), selected.topLeft() + QPoint(2, 0));
    Key(Qt::Key_Return, true);
    Key(Qt::Key_Return, false);
    EXPECT_EQ(LastRow(document), QStringLiteral("Cut"));
}

// The patterned document has one layer, so the text becomes layer 2. It alone is chosen, and the
// warning must name text and not the general locked layer.
TEST_F(MoveToolContentTest, AShortcutOnATextLayerWarnsWithItsKind)
{
    KTDocumentInterface* document = OpenPatterned();
    ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("Text"), document->GetLayerCount()));
    ASSERT_EQ(document->GetLayerType(2), KTDocumentInterface::TextLayer);
    Select(document, {2});
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    Shortcut(2);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Unable to move selected text area."));
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, QStringLiteral("Velmora"));
}

TEST_F(MoveToolContentTest, HoldingCtrlUnderAnotherToolMovesAndItsReleaseGivesTheToolBack)
{
    FixtureTool* other = UnderABrush();
    ASSERT_NE(other, nullptr);
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    // Opening the document makes the move tool active, so the brush has to be activated
    // afterwards. The check below makes sure the move tool really starts inactive; otherwise the
    // Ctrl press would prove nothing.
    ASSERT_TRUE(Activate(other));
    ASSERT_FALSE(tool->IsActive());
    Key(Qt::Key_Control, true);
    EXPECT_TRUE(tool->IsActive());
    EXPECT_FALSE(other->IsActive());
    // A drag in the middle shows that the borrowed tool works fully and not just that it is marked
    // active. The brush has to come back at the release although a gesture took place.
    Drag(SceneOf(document), QPointF(20, 20), QPointF(25, 20));
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(15, 10)) << "the held tool drags";
    Key(Qt::Key_Control, false);
    EXPECT_FALSE(tool->IsActive());
    EXPECT_TRUE(other->IsActive());

    // A path tool keeps the keys: Ctrl only logs.
    other->GetActivateAction()->SetPathToolFlag(true);
    // Starts capturing before the key press, as the message is written while the press is handled.
    LogCapture log;
    Key(Qt::Key_Control, true);
    EXPECT_FALSE(tool->IsActive());
    EXPECT_TRUE(log.Has(QStringLiteral("Unable to activate from path tool.")));
    Key(Qt::Key_Control, false);
}

// Ctrl pressed while a text field has the keyboard belongs to the field: the
// move tool does not take over (that would hide the field's bar and take its
// focus), so Ctrl+A selects the field's text, not the image.
TEST_F(MoveToolContentTest, CtrlInAFocusedTextFieldStaysWithTheField)
{
    // The selection menu is loaded as well, so that a Select all for the image exists. Without it
    // Ctrl+A could not reach the image, and the check that nothing was selected would hold for the
    // wrong reason.
    FixtureTool* other = UnderABrush({{"Selection menu", [] {
        return new VLOldPluginWrapper(new SelectionMenuTool, QStringLiteral("Selection menu"),
                                      QStringLiteral("{select-menu}"));
    }}});
    ASSERT_NE(other, nullptr);
    KTDocumentInterface* document = Open({QRect(10, 10, 30, 20)});
    ASSERT_TRUE(Activate(other));
    // Keyboard focus needs a window that is shown and active, unlike the tests that hand events
    // straight to the hook. Waiting for its exposure comes before the focus is set below.
    top->resize(1200, 800);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    QApplication::setActiveWindow(top);
    auto* bar = new QToolBar(main);
    main->addToolBar(bar);
    auto* line = new QLineEdit(QStringLiteral("12abef"));
    auto* spin = new QSpinBox;
    // The suffix makes the field show "12 px" while Select all in a spin box takes just the value,
    // so the expected selection below is "12".
    spin->setSuffix(QStringLiteral(" px"));
    spin->setValue(12);
    bar->addWidget(line);
    bar->addWidget(spin);
    bar->show();
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(spin)}) {
        SCOPED_TRACE(field->metaObject()->className());
        field->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
        Key(Qt::Key_Control, true);
        EXPECT_FALSE(tool->IsActive()) << "the move tool took over";
        EXPECT_TRUE(other->IsActive());
        // Sent through the window, so the key takes Qt's normal path with shortcuts and focus.
        // This is where a Select all for the image would win if the tool change had taken the
        // field's focus.
        QTest::keyClick(top->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Control, false);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_FALSE(document->HasSelection()) << "the image's Select all ran";
        // A spin box keeps its text in an inner line edit, which is where the selection has to be
        // read.
        const QLineEdit* text = field == line ? line : spin->findChild<QLineEdit*>();
        EXPECT_EQ(text->selectedText(), field == line ? QStringLiteral("12abef") : QStringLiteral("12"));
        document->ClearSelection();
    }

    // Back on the canvas Ctrl takes the move tool again.
    WindowOf(document)->GetView()->setFocus();
    Key(Qt::Key_Control, true);
    EXPECT_TRUE(tool->IsActive());
    Key(Qt::Key_Control, false);
}

// ---- the transformation frame --------------------------------------------------------------

TEST_F(MoveToolContentTest, TheFrameStandsAroundTheChosenLayerWithNineNodes)
{
    KTDocumentInterface* document = Open({QRect(10, 20, 200, 100)}, QSize(300, 200));
    VLMoveToolbar* bar = tool->GetToolBarWidget();
    EXPECT_TRUE(bar->IsShowFrameEnabled());
    bar->ShowFrame(true);
    ASSERT_TRUE(tool->IsFrameShown());
    EXPECT_EQ(tool->GetFrameItem()->path().boundingRect(), QRectF(10, 20, 200, 100));
    // Clockwise from the top left, corners and edge middles in turn, with the centre last. The far
    // edges are left + width and top + height, 10 + 200 = 210 and 20 + 100 = 120, not the last
    // pixel column and row.
    const QList<QPointF> nodes = {{10, 20},   {110, 20},  {210, 20}, {210, 70}, {210, 120},
                                  {110, 120}, {10, 120},  {10, 70},  {110, 70}};
    ASSERT_EQ(tool->GetFrameNodes().size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(tool->GetFrameNodes()[i]->pos(), nodes[i]) << i;
    EXPECT_EQ(tool->GetFrameNodes()[0]->scene(), SceneOf(document));

    // It follows a move; with a selection it frames the selection.
    Key(Qt::Key_Right, true);
    Key(Qt::Key_Right, false);
    EXPECT_EQ(tool->GetFrameNodes()[0]->pos(), QPointF(11, 20));
    VLImageRGBA32 mask(30, 40);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(mask, QPoint(50, 60));
    ASSERT_TRUE(tool->IsFrameShown());
    EXPECT_EQ(tool->GetFrameItem()->path().boundingRect(), QRectF(50, 60, 30, 40));

    // Only an adjustment layer chosen: nothing to frame, the box goes off.
    document->ClearSelection();
    ASSERT_TRUE(document->InsertFillLayer(QStringLiteral("Fill"), document->GetLayerCount(), 0,
                                          new SolidColorFillLayerData(Qt::red)));
    Select(document, {2});
    EXPECT_FALSE(bar->IsShowFrameEnabled());
    EXPECT_FALSE(tool->IsFrameShown());
    EXPECT_FALSE(bar->GetButton(QStringLiteral("m_pTopEdges"))->isEnabled());
}

TEST_F(MoveToolContentTest, APressWithTheFrameShownStartsFreeTransformAndOnAGuideDragsTheGuide)
{
    // Loads again with the transform tool present, since the press on the layer must find a tool
    // to hand over to. The fixture's usual load holds the move tool alone.
    Unload();
    Load({{"Move tool", [this] { return tool = new MoveTool; }}},
         {{"Transform tool", [] {
               return new VLOldPluginWrapper(TransformationTool::Instance(), QStringLiteral("Transform tool"),
                                             QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
           }}});
    KTDocumentInterface* document = Open({QRect(10, 20, 100, 50)});
    KTDocumentGuides* guides = WindowOf(document)->GetKTDocumentGuides();
    QMap<int, GuideItem> added;
    added.insert(1, GuideItem(QPen(), Qt::blue, QLineF(150, -1000, 150, 1000), Qt::Vertical));
    guides->OnInsertGuides(added);
    tool->GetToolBarWidget()->ShowFrame(true);
    ASSERT_TRUE(tool->IsFrameShown());
    const int rows = StackOf(document)->index();
    // The guide at x 150 lies outside the frame, which ends at x 110. Its drag must come before
    // the handover: one row is added and the frame stays.
    Drag(SceneOf(document), QPointF(150, 50), QPointF(160, 50));
    EXPECT_EQ(StackOf(document)->index(), rows + 1) << "the guide moved";
    EXPECT_TRUE(tool->IsFrameShown());

    // A press without a release is enough, as the handover happens at the press. The layer keeps
    // its corner, and the move tool's nodes are gone, so two frames do not stand on the scene
    // together.
    Mouse(SceneOf(document), QEvent::GraphicsSceneMousePress, QPointF(40, 40));
    EXPECT_TRUE(TransformationTool::Instance()->IsActive());
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(10, 20)) << "no move starts";
    EXPECT_TRUE(tool->GetFrameNodes().isEmpty());
}

TEST_F(MoveToolContentTest, AtPixelRatioTwoTheFrameKeepsHalfUnitsAndItsNodesWholeOnes)
{
    Unload();
    // The ratio is 2 just while the tool loads and is back at 1 before the document opens, so
    // later code and later tests are not affected. The halved widths below show that the tool goes
    // on with the ratio it met at loading.
    VLPixelRatioRound::SetPixelRatio(2.0);
    Load({{"Move tool", [this] { return tool = new MoveTool; }}});
    VLPixelRatioRound::SetPixelRatio(1.0);
    Open({QRect(0, 0, 201, 100)}, QSize(300, 200));
    tool->GetToolBarWidget()->ShowFrame(true);
    ASSERT_TRUE(tool->IsFrameShown());
    // The frame's width is 201 / 2 = 100.5 and is kept as it is. The right node drops to 100 and
    // the middle one, at 50.25, to 50.
    EXPECT_DOUBLE_EQ(tool->GetFrameItem()->path().boundingRect().width(), 100.5);
    ASSERT_EQ(tool->GetFrameNodes().size(), 9);
    EXPECT_DOUBLE_EQ(tool->GetFrameNodes()[2]->pos().x(), 100);
    EXPECT_DOUBLE_EQ(tool->GetFrameNodes()[1]->pos().x(), 50);
}

TEST_F(MoveToolContentTest, AMaskTargetLiftsItsValuesAndLeavesTheLayersPixels)
{
    KTDocumentInterface* document = OpenPatterned();
    VLImageRGBA32 values(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            values.SetPixel(x, y, (quint32((x * 4 + y) & 0xFF) << 24) | 0x00FFFFFFu); // a mask's level is its alpha
    ASSERT_TRUE(document->CreateLayerMask(1, values, false));
    document->SetMaskPosition(1, QPoint(10, 10));
    WindowOf(document)->GetView()->GetModel()->SetMaskSelected(0, true);
    // The level here is 12 * 4 + 12 = 60, while the place five to the right starts with 17 * 4 +
    // 12 = 80. The two differ, so finding 60 there after the drag proves a move. Canvas column 22
    // is also left of the moved block, which starts at 25, so the old place shows the hole and not
    // moved values.
    const quint32 source = document->GetLayerMask(1)->GetPixel(12, 12).value >> 24; // canvas (22, 22)
    const int rows = StackOf(document)->index();
    Drag(SceneOf(document), QPointF(25, 25), QPointF(30, 25));
    ASSERT_TRUE(tool->HasLift(WindowOf(document)->GetView()));
    Key(Qt::Key_Return, true);
    Key(Qt::Key_Return, false);
    ASSERT_EQ(StackOf(document)->index(), rows + 1);
    EXPECT_EQ(LastRow(document), QStringLiteral("Cut"));
    EXPECT_EQ(document->GetLayerMask(1)->GetPixel(17, 12).value >> 24, source) << "the level moved 5 right";
    EXPECT_NE(document->GetLayerMask(1)->GetPixel(12, 12).value >> 24, source) << "its old place holds the hole";
    EXPECT_EQ(MoveCanvasPixels(document, 1), original) << "the layer's own pixels stay";
}

// The content is still floating after the nudge, so the frame must follow the selection during the
// lift and not wait for the commit. Outline and first node are both compared, as they are separate
// items.
TEST_F(MoveToolContentTest, TheFrameFollowsNudgedContent)
{
    OpenPatterned();
    tool->GetToolBarWidget()->ShowFrame(true);
    ASSERT_TRUE(tool->IsFrameShown());
    EXPECT_EQ(tool->GetFrameItem()->path().boundingRect(), QRectF(selected));
    Shortcut(2);
    ASSERT_TRUE(tool->IsFrameShown());
    EXPECT_EQ(tool->GetFrameItem()->path().boundingRect(), QRectF(selected.translated(1, 0)));
    EXPECT_EQ(tool->GetFrameNodes()[0]->pos(), QPointF(selected.topLeft() + QPoint(1, 0)));
}

// Drags one after another and right after each Ctrl+Z and quick pairs of
// Ctrl+Shift+Z and Ctrl+Z: of the layer, and of selected pixels floating in
// a lift (which the undo commits first). Each undo takes back that drag
// alone, and once the program is idle the view shows what the document
// holds. The pattern lies over an opaque layer the drags leave in place.
TEST_F(MoveToolContentTest, QuickUndoAndRedoAfterADragTakeBackThatDragAlone)
{
    top->resize(1000, 800);
    top->show();
    for (const bool lift : {false, true}) {
        SCOPED_TRACE(lift ? "floating content" : "layer");
        // Layer 1 gets the pattern and is the only one chosen; layer 2 covers the whole canvas. If
        // the view failed to repaint a place the pattern had left, the old pixels would differ
        // from the plain layer there.
        KTDocumentInterface* document = Open({QRect(10, 10, 60, 40), QRect(0, 0, 200, 100)});
        document->SetLayerImage(1, MovePattern(QSize(60, 40)));
        Select(document, {1});
        if (lift) {
            VLImageRGBA32 mask(10, 10);
            mask.Fill(KTRGBA32i(0xFFFFFFFFu));
            document->SetSelectionMask(mask, selected.topLeft());
        }
        document->BlendAll();
        VLDocumentView* view = WindowOf(document)->GetView();
        view->SetFactor(1.0, QPointF(100, 50));
        // The outline is no picture of the document.
        view->EnableSelectionAnts(false);
        KestUndoStack* stack = StackOf(document);
        Drag(SceneOf(document), QPointF(25, 25), QPointF(35, 30));
        // The lift is committed here, so the first drag has a row of its own. Otherwise the next
        // drag would go on with the same lift, and an undo would take back both drags together.
        if (lift) {
            Key(Qt::Key_Return, true);
            Key(Qt::Key_Return, false);
        }
        const QMap<QPair<int, int>, quint32> afterFirst = MoveCanvasPixels(document, 1);
        const int row = stack->index();
        // Each round ends on an undo and so returns to the state after the first drag, which is
        // why the same press point works again. The last round has no pairs and checks a lone undo
        // after the busy ones.
        for (int pairs : {5, 5, 5, 0}) {
            SCOPED_TRACE(pairs);
            // On the moved pixels, which the selection follows.
            Drag(SceneOf(document), QPointF(32, 28), QPointF(45, 35));
            stack->undo();
            for (int i = 0; i < pairs; ++i) {
                stack->redo();
                stack->undo();
            }
            EXPECT_FALSE(tool->HasLift(view));
            EXPECT_EQ(stack->index(), row);
            EXPECT_TRUE(stack->canRedo());
            EXPECT_EQ(MoveCanvasPixels(document, 1), afterFirst);
            // The model's pixels can be right while the view still shows an older composition, so
            // the picture is compared on its own. An empty text means no difference; otherwise it
            // describes one for the failure message.
            const QString difference = CanvasDifference(document, view);
            EXPECT_TRUE(difference.isEmpty()) << qPrintable(difference);
        }
        // The document has changes, so the answer to a question about them is set before closing.
        // The deferred deletions are then sent by hand, because control does not return to an
        // event loop between the two rounds and the old window would otherwise live on into the
        // next.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        main->GetDocumentArea()->CloseDocument(WindowOf(document));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
