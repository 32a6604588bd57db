// The crop tool in the real main window on real documents: a drag lays the
// frame and locks the document, Enter applies it as one undo step, Escape
// ends it, a view change ends it on its own document, and leaving asks. A
// drag outside the frame turns it about the anchor, and a turned frame crops
// to its turned picture (quarter turns pixel for pixel).

#include "VLWorkshopFixtures.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "KToolBoxButton.h"
#include "KestAppKeyHook.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLApplication.h"
#include "VLCenterTransformItem.h"
#include "VLCropTool.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <KTRGBA32i.h>

#include <QAction>
#include <QGraphicsPathItem>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {

// Gives each place an opaque colour worked out from its coordinates, so a test can tell which
// source pixel ended up where. Because 3 and 7 are odd, x * 3 and y * 7 modulo 256 run through all
// 256 values before they repeat. Columns 256 to 299 of a 300 pixel wide picture therefore have the
// same colours as columns 0 to 43.
quint32 CropMarker(int x, int y)
{
    // For (60, 30) the channels are 180, 210 and 60 ^ 30 = 34. The masks keep each within a byte:
    // x = 100 gives 300 & 0xFF = 44.
    return KTRGBA32i((x * 3) & 0xFF, (y * 7) & 0xFF, (x ^ y) & 0xFF, 255).value;
}

} // namespace

// Drives one crop tool by calling its handlers directly. A test makes its document first and
// activates the tool on it; after that Drag, the keys and the tool bar act on the frame in that
// document.
class CropToolTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The lambda assigns and returns in one expression, so the tool handed to Load is the same
        // object the tests reach through crop.
        Load({{"Crop tool", [this] { return crop = new VLCropTool; }}});
    }

    // Makes a 300 x 200 document whose layer 1 covers the canvas with CropMarker colours.
    KTDocumentInterface* Marked(const QString& name)
    {
        KTDocumentInterface* document = AddDocument(name);
        document->SetDocumentSize(QSize(300, 200));
        VLImageRGBA32 image(300, 200);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                image.SetPixel(x, y, CropMarker(x, y));
        document->SetLayerImage(1, image);
        // With the layer at the origin, layer and canvas coordinates agree before a crop, so an
        // expected colour can be written straight from the frame's canvas position.
        document->SetLayerPosition(1, QPoint(0, 0));
        return document;
    }

    // A whole gesture in three calls with a single move. What it does depends on where it is
    // pressed: it lays a band when there is no frame, and otherwise moves, resizes or turns the
    // frame or drags its centre item. Equal points make a click.
    void Drag(const QPointF& from, const QPointF& to)
    {
        crop->OnMousePress(from, Qt::LeftButton, Qt::LeftButton, {});
        crop->OnMouseMove(to, from, Qt::LeftButton, {});
        // The second button argument is what is still held after the release, hence none, while
        // the press and the move pass the left button as held.
        crop->OnMouseRelease(to, Qt::LeftButton, Qt::NoButton);
    }

    // Goes through the document's own window and not the current one, so a test can still reach
    // this history after another document has come to the front.
    KestUndoStack* StackOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->GetHistory(); }

    // Null until the factory given to Load has run.
    VLCropTool* crop = nullptr;
};

TEST_F(CropToolTest, SitsAtPlaceEightWithKeyC)
{
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->GetToolBoxPosition(), 8);
    ASSERT_NE(crop->GetToolBoxButton(), nullptr);
    EXPECT_EQ(crop->GetID(), QStringLiteral("{B0000000-0000-0000-0000-000000000013}"));
    EXPECT_EQ(crop->GetName(), QStringLiteral("Crop tool"));
}

TEST_F(CropToolTest, TheButtonShowsACheckableActionAndTheHistoryHasTheCropIcon)
{
    KToolBoxButton* button = crop->GetToolBoxButton();
    ASSERT_NE(button, nullptr);
    QAction* action = button->defaultAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Crop tool"));
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_FALSE(button->icon().isNull());
    // Whether it starts checked is the stored choice; the two agree.
    EXPECT_EQ(action->isChecked(), button->isChecked());
    ASSERT_TRUE(Activate(crop));
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(button->isChecked());
    // The icon is looked up by this text key and not through the tool, so the key the tool's undo
    // command is registered under has to stay equal to it.
    EXPECT_FALSE(KestCommand::GetIcon(QStringLiteral("VLCropTool:crop")).isNull());
}

TEST_F(CropToolTest, DragThenEnterCropsAsOneStepAndUndoRestores)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    KestUndoStack* stack = StackOf(document);
    // Steps are counted from here, so the test does not depend on what making the document put on
    // the stack.
    const int steps = stack->index();

    Drag(QPointF(50, 40), QPointF(250, 140));
    EXPECT_EQ(crop->GetState(), VLCropTool::Frame);
    EXPECT_EQ(crop->GetFrameRect(), QRectF(50, 40, 200, 100));
    EXPECT_TRUE(document->GetLockState()) << "the frame holds its document";
    EXPECT_EQ(crop->GetMainBar()->GetWidth(), 200);
    EXPECT_EQ(crop->GetMainBar()->GetHight(), 100);

    // A drag inside moves the frame.
    Drag(QPointF(100, 100), QPointF(110, 90));
    // The pointer went by (10, -10), so the corner goes from (50, 40) to (60, 30) and the size
    // stays.
    EXPECT_EQ(crop->GetFrameRect(), QRectF(60, 30, 200, 100));

    crop->OnKeyPressed(Qt::Key_Return);
    EXPECT_EQ(crop->GetState(), VLCropTool::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(document->GetDocumentSize(), QSize(200, 100));
    // The frame's corner becomes the new origin: canvas (0, 0) shows source (60, 30), and the last
    // pixel (199, 99) shows (259, 129).
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(0, 0)), CropMarker(60, 30));
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(199, 99)), CropMarker(259, 129));
    ASSERT_EQ(stack->index(), steps + 1);
    EXPECT_EQ(stack->command(stack->index() - 1)->text(), QStringLiteral("Crop tool"));
    stack->undo();
    EXPECT_EQ(document->GetDocumentSize(), QSize(300, 200));
    // This corner lay outside the frame, so its colour shows that undo brings back the pixels the
    // crop removed and not just the canvas size.
    EXPECT_EQ(LayerPixelAt(document, 1, QPoint(299, 199)), CropMarker(299, 199));
}

TEST_F(CropToolTest, HideKeepsThePixelsOutsideAndDeleteDropsThem)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    for (bool deleteArea : {false, true}) {
        SCOPED_TRACE(deleteArea ? "Delete" : "Hide");
        // Set before the drag, so the frame is laid and applied with the mode under test. The
        // canvas becomes 100 x 100 in both modes; the layer's own size tells them apart.
        crop->GetMainBar()->SetDeleteArea(deleteArea);
        Drag(QPointF(100, 50), QPointF(200, 150));
        crop->OnApply();
        ASSERT_EQ(document->GetDocumentSize(), QSize(100, 100));
        EXPECT_EQ(document->GetLayerRect(1).size(), deleteArea ? QSize(100, 100) : QSize(300, 200));
        // Puts the 300 x 200 canvas back, so the second mode starts from the same document as the
        // first.
        StackOf(document)->undo();
    }
}

TEST_F(CropToolTest, EscapeEndsTheFrameOrTheBandAndAClickCoversTheCanvas)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    // Press and release at one point: with no fixed size set, a click lays a frame over the whole
    // canvas.
    Drag(QPointF(10, 10), QPointF(10, 10));
    EXPECT_EQ(crop->GetFrameRect(), QRectF(0, 0, 300, 200));
    crop->OnKeyPressed(Qt::Key_Escape);
    EXPECT_EQ(crop->GetState(), VLCropTool::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(document->GetDocumentSize(), QSize(300, 200));

    // A right click on a frame offers "Crop" and "Cancel".
    Drag(QPointF(10, 10), QPointF(110, 60));
    crop->OnMousePress(QPointF(50, 30), Qt::RightButton, Qt::RightButton, {});
    QMenu* menu = crop->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Cancel"));
    menu->hide();
    EXPECT_EQ(crop->GetState(), VLCropTool::Frame) << "the menu alone changes nothing";
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Crop"));
    // Triggered through the action after the popup was hidden, so the menu needs no real mouse.
    // The frame from (10, 10) to (110, 60) leaves a canvas of 100 x 50.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(document->GetDocumentSize(), QSize(100, 50));
    // The band below is drawn out to (90, 90), which needs the full canvas again and not the 100 x
    // 50 one.
    StackOf(document)->undo();

    // Drag is not used here because Escape has to arrive between the move and the release, while
    // the band is still being drawn.
    crop->OnMousePress(QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, {});
    crop->OnMouseMove(QPointF(90, 90), QPointF(10, 10), Qt::LeftButton, {});
    crop->OnKeyPressed(Qt::Key_Escape);
    // The button is still down, so the tool waits in a state of its own until the release; that
    // release then ends in Idle and lays no frame.
    EXPECT_EQ(crop->GetState(), VLCropTool::BandCancelled);
    crop->OnMouseRelease(QPointF(90, 90), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(crop->GetState(), VLCropTool::Idle);
    EXPECT_FALSE(document->GetLockState());
}

// Before: the frame stayed in the old view with that document locked while
// Apply cropped the new current document.
TEST_F(CropToolTest, AViewChangeEndsTheCropOnItsOwnDocument)
{
    KTDocumentInterface* first = Marked("First");
    ASSERT_TRUE(Activate(crop));
    Drag(QPointF(0, 0), QPointF(100, 100));
    // Without this check the later one, that the first document is unlocked, could pass without
    // the lock ever having been set.
    ASSERT_TRUE(first->GetLockState());
    // Adding a document also brings its window to the front, and that is the view change under
    // test.
    KTDocumentInterface* second = Marked("Second");
    ASSERT_EQ(CurrentWindow(), WindowOf(second));
    EXPECT_EQ(crop->GetState(), VLCropTool::Idle);
    EXPECT_FALSE(first->GetLockState());
    // With the tool idle, applying has to leave both documents alone; the two sizes below check
    // the old one and the new current one.
    crop->OnApply();
    EXPECT_EQ(first->GetDocumentSize(), QSize(300, 200));
    EXPECT_EQ(second->GetDocumentSize(), QSize(300, 200));
}

TEST_F(CropToolTest, LeavingWithAFrameAsksFirst)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    Drag(QPointF(0, 0), QPointF(100, 100));

    // The answer is set before the call that asks, since IsAllowChange gets it during the call.
    // The list of calls keeps growing through the test, so the second question is found at index
    // 1.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    EXPECT_FALSE(crop->IsAllowChange());
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const KTKernelTesting::MessageBoxCall asked = KTKernelTesting::MessageBoxCalls().at(0);
    EXPECT_EQ(asked.title, QStringLiteral("Velmora"));
    EXPECT_EQ(asked.text,
              QStringLiteral("You are about to leave cropping without applying it.\nHow do you want to proceed?"));
    // The texts stand in the order Yes, No, Cancel, which are the answers this test gives: Yes
    // crops, No ends the frame without cropping and Cancel keeps it.
    EXPECT_EQ(asked.buttonTexts, (QStringList{"Crop", "Leave without cropping", "Return back"}));
    EXPECT_EQ(crop->GetState(), VLCropTool::Frame) << "Return back keeps the frame";
    EXPECT_TRUE(document->GetLockState());

    // Closing the document asks the same with "Do not crop"; that answer ends it.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    // The signal is emitted by hand, so the tool's reaction to a closing document is tested while
    // the document itself stays open for the checks that follow.
    emit document->WantToClose(document);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(1).buttonTexts.at(1), QStringLiteral("Do not crop"));
    EXPECT_EQ(crop->GetState(), VLCropTool::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(document->GetDocumentSize(), QSize(300, 200));

    // "Crop" applies.
    Drag(QPointF(0, 0), QPointF(100, 50));
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    EXPECT_TRUE(crop->IsAllowChange());
    EXPECT_EQ(document->GetDocumentSize(), QSize(100, 50));
}

// Before: an empty or 0 field scaled the frame to nothing with no way back.
TEST_F(CropToolTest, TypedSizesBelowOneAreIgnoredAndPresetsFitTheCanvas)
{
    KTDocumentInterface* document = Marked("Photo");
    // Only the canvas grows; the layer stays 300 x 200. The sizes expected below, 300 x 300 for
    // the square and 400 x 300 for the default, thus come from the canvas and not from the layer.
    document->SetDocumentSize(QSize(400, 300));
    ASSERT_TRUE(Activate(crop));
    Drag(QPointF(100, 100), QPointF(200, 150));
    ASSERT_EQ(crop->GetFrameRect(), QRectF(100, 100, 100, 50));
    VLCropToolbarMain* bar = crop->GetMainBar();
    ASSERT_EQ(bar->GetResolution().type, 1) << "a new frame is sized in pixels";
    // Empty, zero, negative and not a number: each goes to both sides, and the frame must keep its
    // place as well as its size.
    for (const char* typed : {"", "0", "-5", "x"}) {
        crop->OnWidth(QString::fromLatin1(typed));
        crop->OnHeight(QString::fromLatin1(typed));
        EXPECT_EQ(crop->GetFrameRect(), QRectF(100, 100, 100, 50)) << typed;
    }
    // Just the width changes and the height stays 50, so a typed side does not carry the other one
    // along in this mode.
    crop->OnWidth(QStringLiteral("120"));
    EXPECT_EQ(crop->GetFrameRect().size(), QSizeF(120, 50));

    QAction* square = nullptr;
    for (QAction* action : bar->GetResolutionMenu()->actions())
        square = action->text() == QLatin1String("1 : 1") ? action : square;
    ASSERT_NE(square, nullptr);
    square->trigger();
    // The largest square within 400 x 300 has the side 300, although the frame was 120 x 50
    // before.
    EXPECT_EQ(crop->GetFrameRect().size(), QSizeF(300, 300));
    crop->OnKeyPressed(Qt::Key_Escape);

    // In pixels the swap button exchanges the frame's sides; the bar back on
    // "W x H" sizes the frame to the canvas.
    Drag(QPointF(100, 100), QPointF(200, 150));
    // Found by its object name, so renaming the button makes this null and the check below stops
    // the test.
    QToolButton* swap = bar->findChild<QToolButton*>(QStringLiteral("m_pSwap"));
    ASSERT_NE(swap, nullptr);
    swap->click();
    EXPECT_EQ(crop->GetFrameRect().size(), QSizeF(50, 100));
    EXPECT_EQ(bar->GetWidth(), 50);
    crop->OnSetupDefaultResolution();
    EXPECT_EQ(crop->GetFrameRect().size(), QSizeF(400, 300));
    EXPECT_EQ(bar->GetWidth(), 400);
    crop->OnKeyPressed(Qt::Key_Escape);
}

TEST_F(CropToolTest, AClickWithASelectionOnlyDeselectsThenTheNextDragCrops)
{
    KTDocumentInterface* document = Marked("Photo");
    VLImageRGBA32 mask(50, 50);
    mask.Fill(0xFFFFFFFF);
    document->SetSelectionMask(mask, QPoint(10, 10));
    ASSERT_TRUE(document->HasSelection());
    ASSERT_TRUE(Activate(crop));
    KestUndoStack* stack = StackOf(document);
    const int steps = stack->index();
    // The pointer moves 100 pixels each way and still no frame appears: while there is a
    // selection, the gesture is spent on dropping it, as one undo step.
    Drag(QPointF(20, 20), QPointF(120, 120));
    EXPECT_EQ(crop->GetState(), VLCropTool::Idle) << "no frame";
    EXPECT_FALSE(document->HasSelection());
    ASSERT_EQ(stack->index(), steps + 1);
    EXPECT_EQ(stack->command(stack->index() - 1)->text(), QStringLiteral("Deselect"));
    stack->undo();
    EXPECT_TRUE(document->HasSelection());
    // The undo brought the selection back, so it has to go again before the next drag, which would
    // otherwise deselect once more.
    stack->redo();
    Drag(QPointF(20, 20), QPointF(120, 120));
    EXPECT_EQ(crop->GetState(), VLCropTool::Frame);
    crop->OnKeyPressed(Qt::Key_Escape);
}

TEST_F(CropToolTest, HandEditedCropValuesOfTheWrongTypeReadAsTheDefaults)
{
    // The order matters: values[i] below is stored under keys[i], and the loop's count of 5 has to
    // match both arrays.
    const char* keys[] = {"CropTool/Shield", "CropTool/Shield/Color", "CropTool/Shield/Opacity", "CropTool/Area",
                          "CropTool/GroupGide"};
    struct Case
    {
        QVariant shield, colour, opacity, area, guide;
        bool wantShield;
        bool wantColourValid;
        int wantOpacity;
        bool wantArea;
        int wantGuide;
    };
    // Nothing stored, values of the right type, and texts in place of each type. In the last case
    // the colour differs from the rest: a text that names no colour leaves it invalid, while the
    // other four read as if nothing were stored.
    const Case cases[] = {
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), true, true, 50, true, 0},
        {false, QColor(Qt::red), 30, false, 2, false, true, 30, false, 2},
        {QStringLiteral("maybe"), QStringLiteral("no colour"), QStringLiteral("half"), QStringLiteral("2"),
         QStringLiteral("grid"), true, false, 50, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.toString().toStdString());
        const QVariant values[] = {c.shield, c.colour, c.opacity, c.area, c.guide};
        for (int i = 0; i < 5; ++i)
            VLApplication::SetUserValue(QLatin1String(keys[i]), values[i]);
        // The tool was loaded before these values were written, so it has to read them again for
        // each case.
        crop->LoadSettings();
        VLCropToolbarMain* bar = crop->GetMainBar();
        EXPECT_EQ(bar->IsShieldEnabled(), c.wantShield);
        EXPECT_EQ(bar->GetShieldColor().isValid(), c.wantColourValid);
        EXPECT_EQ(bar->GetShieldOpacity(), c.wantOpacity);
        EXPECT_EQ(bar->IsDeleteArea(), c.wantArea);
        EXPECT_EQ(bar->GetGuideOverlayType(), c.wantGuide);
    }
    // Empty values are stored at the end, as in the first case, so that the odd ones do not remain
    // for code that reads these keys later.
    for (const char* key : keys)
        VLApplication::SetUserValue(QLatin1String(key), QVariant());
}

TEST_F(CropToolTest, CropIntoANewDocumentLeavesTheSourceAsItWas)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    KestUndoStack* stack = StackOf(document);
    const int steps = stack->index();
    const int documents = main->GetDocumentArea()->Documents().size();
    Drag(QPointF(50, 40), QPointF(250, 140));
    ASSERT_EQ(crop->GetState(), VLCropTool::Frame);
    // Emitted on the bar in place of pressing its button, so the test covers what the tool does
    // with the request.
    emit crop->GetMainBar()->NewDocument();
    EXPECT_EQ(crop->GetState(), VLCropTool::Idle);
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(document->GetDocumentSize(), QSize(300, 200));
    EXPECT_EQ(stack->index(), steps) << "the source has no new step";
    ASSERT_EQ(main->GetDocumentArea()->Documents().size(), documents + 1);
    KTDocumentInterface* copy = CurrentWindow()->GetView()->GetModel()->GetDocument();
    ASSERT_NE(copy, document);
    EXPECT_EQ(copy->GetDocumentSize(), QSize(200, 100));
    EXPECT_TRUE(copy->GetDocumentName().contains(QStringLiteral("_copy"))) << copy->GetDocumentName().toStdString();
    EXPECT_EQ(copy->GetDocumentState(), 1);
    // The new document's origin is the frame's corner at (50, 40), so it received the cropped
    // pixels and not the whole picture.
    EXPECT_EQ(LayerPixelAt(copy, 1, QPoint(0, 0)), CropMarker(50, 40));
    EXPECT_EQ(CurrentWindow()->GetView()->GetHistory()->index(), 0) << "no undo row in the copy";
}

TEST_F(CropToolTest, GuideOverlaysFollowTheFrame)
{
    struct Case
    {
        int type;
        QRectF frame;
        int lines;
    };
    // Type 1 has two lines each way. Type 2 counts out from the frame's centre: for x from 10 to
    // 460 the centre is 235, giving lines at 35, 135, 235, 335 and 435, and for y from 10 to 260
    // lines at 35, 135 and 235. A side of 199 gets none.
    const Case cases[] = {
        {0, QRectF(0, 0, 600, 600), 0},
        {1, QRectF(0, 0, 90, 60), 4},
        {2, QRectF(0, 0, 199, 199), 0},
        {2, QRectF(10, 10, 450, 250), 5 + 3},
    };
    for (const Case& c : cases) {
        const QPainterPath path = VLCropTool::OverlayPath(c.type, c.frame);
        // Each guide line is a move and a line to its end, so the number of moves is the number of
        // lines.
        int moves = 0;
        for (int i = 0; i < path.elementCount(); ++i)
            moves += path.elementAt(i).isMoveTo();
        EXPECT_EQ(moves, c.lines) << c.type << " " << c.frame.width();
    }
    const QPainterPath thirds = VLCropTool::OverlayPath(1, QRectF(0, 0, 90, 60));
    EXPECT_EQ(QPointF(thirds.elementAt(0)), QPointF(30, 0));
    // Element 3 is the end of the second line, the horizontal one at a third of the height, 60 / 3
    // = 20.
    EXPECT_EQ(QPointF(thirds.elementAt(3)), QPointF(90, 20));
    const QPainterPath grid = VLCropTool::OverlayPath(2, QRectF(10, 10, 450, 250));
    EXPECT_EQ(QPointF(grid.elementAt(0)), QPointF(35, 10)) << "centred, 100 units apart";

    Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    Drag(QPointF(0, 0), QPointF(90, 60));
    ASSERT_NE(crop->GetOverlayItem(), nullptr);
    EXPECT_TRUE(crop->GetOverlayItem()->path().isEmpty());
    crop->GetMainBar()->SetGuideOverlayType(1);
    crop->OnOverlayType(1);
    EXPECT_EQ(crop->GetOverlayItem()->path(), thirds);
    Drag(QPointF(10, 30), QPointF(50, 70));
    // Compared with the frame as it now stands and not with fixed numbers, so the check holds even
    // if the move was snapped to an edge.
    EXPECT_EQ(crop->GetOverlayItem()->path(), VLCropTool::OverlayPath(1, crop->GetFrameRect())) << "moves along";
    EXPECT_NE(crop->GetFrameRect().topLeft(), QPointF(0, 0));
    crop->OnCancel();
    EXPECT_EQ(crop->GetOverlayItem(), nullptr);
    crop->GetMainBar()->SetGuideOverlayType(0);
}

TEST_F(CropToolTest, HandlesResizeKeepTheRatioWithShiftAndMirrorWithAlt)
{
    struct Case
    {
        int handle;
        QPointF pointer;
        bool shift;
        bool alt;
        QRectF frame; // null: nothing changes
    };
    // Handles are numbered clockwise from the top left: 0 is that corner, 1 the top, 3 the right,
    // 4 the bottom right corner, 5 the bottom and 7 the left.
    const QRectF press(100, 100, 200, 100);
    // With Shift, handle 5 at y = 250 makes the height 150, so the width becomes 300, spread
    // evenly about x = 200. With Alt the opposite side moves as far the other way. Handle 0 pulled
    // past the opposite corner (300, 200) turns the frame over to the far side. The last two would
    // leave a side below 1, so the result is a null rectangle.
    const Case cases[] = {
        {3, {350, 150}, false, false, {100, 100, 250, 100}},
        {3, {350, 150}, false, true, {50, 100, 300, 100}},
        {7, {50, 150}, false, false, {50, 100, 250, 100}},
        {5, {180, 250}, true, false, {50, 100, 300, 150}},
        {1, {180, 50}, false, true, {100, 50, 200, 200}},
        {4, {400, 300}, false, false, {100, 100, 300, 200}},
        {4, {400, 300}, true, false, {100, 100, 300, 150}},
        {4, {350, 200}, false, true, {50, 100, 300, 100}},
        {0, {350, 250}, false, false, {300, 200, 50, 50}},
        {4, {100.2, 100.3}, false, false, {}},
        {1, {180, 199.5}, false, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLCropTool::DragHandle(press, c.handle, c.pointer, c.shift, c.alt, 2.0, 1.0), c.frame)
            << c.handle << (c.shift ? " shift" : "") << (c.alt ? " alt" : "");
    // The right handle sits at (300, 150), 2 and 1 away from the point, within the reach of 6. The
    // middle of the frame belongs to no handle and gives -1.
    EXPECT_EQ(VLCropTool::HandleAt(press, QPointF(302, 151), 6), 3);
    EXPECT_EQ(VLCropTool::HandleAt(press, QPointF(200, 150), 6), -1);

    // Dragged on the canvas: the right handle widens the frame and the bar
    // shows the size.
    Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    Drag(QPointF(50, 40), QPointF(150, 140));
    ASSERT_EQ(crop->GetFrameRect(), QRectF(50, 40, 100, 100));
    // (150, 90) is the middle of the right side, so the press takes that handle and does not start
    // a turn or a move.
    Drag(QPointF(150, 90), QPointF(200, 90));
    EXPECT_EQ(crop->GetState(), VLCropTool::Frame);
    EXPECT_EQ(crop->GetFrameRect(), QRectF(50, 40, 150, 100));
    EXPECT_EQ(crop->GetMainBar()->GetWidth(), 150);
    crop->OnApply();
}

TEST_F(CropToolTest, AMovedFrameSnapsToLayerEdges)
{
    // SnapPointer returns a corrected pointer, not a frame. For the first check below, 88 becomes
    // 85: less the press at 5 that is a move of 80, which puts the left edge at 20 + 80 = 100,
    // exactly on the layer's.
    const QRectF press(20, 20, 50, 40);
    const QList<QRectF> edges = {QRectF(0, 0, 300, 200), QRectF(100, 50, 80, 80)};
    // The frame's left edge (20 + 88 - 5 = 103) comes within 10 of the
    // layer's left edge 100, its top (52) within 10 of the layer's top 50.
    EXPECT_EQ(VLCropTool::SnapPointer(QPointF(88, 37), QPointF(5, 5), press, edges, 10), QPointF(85, 35));
    // Entry 0, the canvas: the top-left corner near (0, 0) lands on it.
    EXPECT_EQ(VLCropTool::SnapPointer(QPointF(-12, -14), QPointF(5, 5), press, edges, 10), QPointF(-15, -15));
    // No edge is within 1 here, so the pointer is rounded to whole pixels and the frame keeps
    // whole coordinates.
    EXPECT_EQ(VLCropTool::SnapPointer(QPointF(40.4, 60.6), QPointF(5, 5), press, edges, 1), QPointF(40, 61));

    Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    Drag(QPointF(20, 20), QPointF(70, 60));
    ASSERT_EQ(crop->GetFrameRect(), QRectF(20, 20, 50, 40));
    Drag(QPointF(40, 40), QPointF(25, 28)); // the frame's corner near the canvas's
    // Unsnapped, the move by (-15, -12) would leave the corner at (5, 8).
    EXPECT_EQ(crop->GetFrameRect().topLeft(), QPointF(0, 0));
    crop->OnCancel();
}

namespace {

// The key hook's modifiers as the user holds them.
void HoldKey(QObject* target, int key, bool press)
{
    // The result is not needed; the call makes sure the hook exists before the key event is sent.
    KestAppKeyHook::instance();
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
    // sendEvent delivers before it returns, so a drag that follows already sees the key as held or
    // let go.
    QCoreApplication::sendEvent(target, &event);
}

// A point turned counter-clockwise on screen about a centre.
QPointF TurnedCcw(const QPointF& centre, const QPointF& point, double degrees)
{
    QLineF line(centre, point);
    // QLineF measures angles counter-clockwise as seen on screen, although y grows downwards.
    // setAngle keeps the start point and the length, so the point travels on a circle about the
    // centre.
    line.setAngle(line.angle() + degrees);
    return line.p2();
}

} // namespace

TEST_F(CropToolTest, ADragOutsideTheFrameTurnsItAboutTheAnchor)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    VLDocumentView* view = WindowOf(document)->GetView();
    struct Case
    {
        double from;
        QList<int> keys;
        double turn; // counter-clockwise on screen
        double angle;
    };
    // The tool's angle counts clockwise, so a turn of 20 gives -20. Shift takes it to a multiple
    // of 15 towards zero, so 44 gives -30 and not -45, and Control held as well lifts that. The
    // angle wraps at half a turn: -170 - 20 = -190 becomes 170.
    const Case cases[] = {
        {0, {}, 20, -20},
        {0, {Qt::Key_Shift}, 20, -15},
        {0, {Qt::Key_Shift, Qt::Key_Control}, 20, -20},
        {0, {Qt::Key_Shift}, 44, -30},
        {-170, {}, 20, 170},
        {30, {}, -50, 80},
    };
    const QPointF centre(150, 100);
    // 60 to the right of the frame's edge at x = 200, so the press lies outside and turns the
    // frame.
    const QPointF press(260, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        Drag(QPointF(100, 50), QPointF(200, 150));
        ASSERT_EQ(crop->GetState(), VLCropTool::Frame);
        crop->GetMainBar()->SetAngle(c.from);
        ASSERT_DOUBLE_EQ(crop->GetAngle(), c.from) << "the angle field turns the frame";
        for (int key : c.keys)
            HoldKey(view, key, true);
        Drag(press, TurnedCcw(centre, press, c.turn));
        for (int key : c.keys)
            HoldKey(view, key, false);
        EXPECT_EQ(crop->GetState(), VLCropTool::Frame);
        EXPECT_NEAR(crop->GetAngle(), c.angle, 1e-9);
        // A wider tolerance than the tool's own angle gets, as the bar may round to hundredths.
        EXPECT_NEAR(crop->GetMainBar()->GetAngle(), c.angle, 0.005) << "the bar shows the angle";
        // Turned about the centre item: the centre stays, the corners turn.
        const QPolygonF corners = crop->GetFramePolygon();
        ASSERT_EQ(corners.size(), 4);
        const QPointF middle = (corners.at(0) + corners.at(2)) / 2;
        EXPECT_NEAR(middle.x(), 150, 1e-9);
        EXPECT_NEAR(middle.y(), 100, 1e-9);
        const QLineF diagonal(centre, corners.at(0));
        EXPECT_NEAR(diagonal.length(), std::sqrt(2.0) * 50, 1e-9);
        // Handle 0 lies at 135 degrees from the centre before the turn, and a clockwise turn
        // lowers that: at 80 it is at 55. The remainder brings the difference into -180 to 180, so
        // angles a full circle apart count as equal.
        EXPECT_NEAR(std::remainder(135 - c.angle - diagonal.angle(), 360), 0, 1e-9) << "handle 0 turned clockwise";
        crop->OnCancel();
    }
}

TEST_F(CropToolTest, TheCentreItemMovesTheAnchorOrJumpsBack)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    VLDocumentView* view = WindowOf(document)->GetView();
    // The centre item ignores the view's zoom, so its distances are meant in view pixels; this
    // factor makes the test independent of the zoom the document opened with.
    const double unit = 1.0 / view->transform().m11(); // one view pixel in scene units
    Drag(QPointF(100, 50), QPointF(200, 150));
    VLCenterTransformItem* centre = crop->GetCentreItem();
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->pos(), QPointF(150, 100));
    EXPECT_TRUE(centre->IsAnchored());
    EXPECT_TRUE(centre->flags() & QGraphicsItem::ItemIgnoresTransformations);

    // Released 3 view pixels away: back on the centre.
    Drag(QPointF(150, 100), QPointF(150 + 3 * unit, 100));
    EXPECT_EQ(centre->pos(), QPointF(150, 100));
    EXPECT_EQ(crop->GetFrameRect(), QRectF(100, 50, 100, 100)) << "dragging the centre moves no frame";

    // Put 50 view pixels to the right, it stays and the frame turns about it.
    const QPointF pivot(150 + 50 * unit, 100);
    Drag(QPointF(150, 100), pivot);
    EXPECT_EQ(centre->pos(), pivot);
    EXPECT_EQ(crop->GetAnchorPoint(), pivot);
    crop->GetMainBar()->SetAngle(180);
    const QPolygonF corners = crop->GetFramePolygon();
    // A half turn about the pivot mirrors the frame's centre through it, so 150 goes to 2 * pivot
    // - 150.
    EXPECT_NEAR(((corners.at(0) + corners.at(2)) / 2).x(), 2 * pivot.x() - 150, 1e-9);
    EXPECT_EQ(centre->pos(), pivot) << "a pivot set apart stays";

    // Another anchor: the frame turns about that handle.
    crop->GetMainBar()->SetAnchor(1);
    EXPECT_FALSE(centre->IsAnchored());
    // Anchor 1 is the polygon's corner 0. It is noted before the next turn, from 180 to 90, which
    // has to leave it in place.
    const QPointF corner = crop->GetFramePolygon().at(0);
    crop->GetMainBar()->SetAngle(90);
    EXPECT_NEAR(QLineF(crop->GetFramePolygon().at(0), corner).length(), 0, 1e-9);
    crop->OnCancel();
    EXPECT_EQ(crop->GetCentreItem(), nullptr);
}

TEST_F(CropToolTest, ATurnedFrameResizesAndMovesInItsOwnAxes)
{
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    Drag(QPointF(90, 70), QPointF(210, 130));
    crop->GetMainBar()->SetAngle(90);
    // Turned clockwise about (150, 100): handle 0 at (180, 40), the frame's
    // right handle below the centre.
    QPolygonF corners = crop->GetFramePolygon();
    EXPECT_NEAR(QLineF(corners.at(0), QPointF(180, 40)).length(), 0, 1e-9);
    EXPECT_NEAR(QLineF(corners.at(2), QPointF(120, 160)).length(), 0, 1e-9);
    // The cursor over it: the arrow on the centre item and a handle, move
    // inside, rotate outside (where the unturned frame would have been too).
    const struct
    {
        QPointF at;
        int cursor;
    } cursors[] = {{{150, 100}, 3}, {{150, 160}, 3}, {{140, 130}, 1}, {{100, 100}, 2}, {{250, 20}, 2}};
    // (100, 100) would be inside the unturned frame, x 90 to 210, but the turned one spans x 120
    // to 180, so the tool must test against the turned shape.
    for (const auto& c : cursors)
        EXPECT_EQ(crop->CursorAt(c.at), c.cursor) << c.at.x() << ", " << c.at.y();
    // After the quarter turn the right handle is at the bottom, (150, 160). Pulling it down by 20
    // adds to the frame's width, 120 to 140, and not to its height.
    Drag(QPointF(150, 160), QPointF(150, 180));
    EXPECT_EQ(crop->GetFrameRect().size(), QSizeF(140, 60)) << "longer along its own width";
    EXPECT_EQ(crop->GetMainBar()->GetWidth(), 140);
    corners = crop->GetFramePolygon();
    EXPECT_NEAR(QLineF(corners.at(0), QPointF(180, 40)).length(), 0, 1e-9) << "the opposite side stays";
    Drag(QPointF(140, 130), QPointF(150, 125));
    corners = crop->GetFramePolygon();
    // The corner goes by the pointer's own (10, -5) on the canvas, from (180, 40) to (190, 35);
    // the move is not turned with the frame.
    EXPECT_NEAR(QLineF(corners.at(0), QPointF(190, 35)).length(), 0, 1e-9) << "moved as the pointer";
    EXPECT_DOUBLE_EQ(crop->GetAngle(), 90);
    crop->OnCancel();
    EXPECT_FALSE(document->GetLockState());
    EXPECT_EQ(crop->CursorAt(QPointF(140, 130)), 0) << "the crop cursor without a frame";
}

TEST_F(CropToolTest, QuarterTurnedCropsTakeExactPixelsAsOneStep)
{
    // A pixel covers the space up to the next whole coordinate. At 90 degrees the frame's first
    // corner is at (180, 40) and its rows run downwards from there, so canvas pixel (0, 0) is
    // source pixel (179, 40), and v counts to the left from 179.
    struct Case
    {
        double angle;
        // The new canvas's pixel (u, v) comes from this source pixel.
        QPoint (*source)(int u, int v);
    };
    // The frame (90, 70, 120, 60) turned about its centre (150, 100).
    const Case cases[] = {
        {90, [](int u, int v) { return QPoint(179 - v, 40 + u); }},
        {-90, [](int u, int v) { return QPoint(120 + v, 159 - u); }},
        {180, [](int u, int v) { return QPoint(209 - u, 129 - v); }},
    };
    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    KestUndoStack* stack = StackOf(document);
    const int steps = stack->index();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Drag(QPointF(90, 70), QPointF(210, 130));
        crop->GetMainBar()->SetAngle(c.angle);
        crop->OnKeyPressed(Qt::Key_Return);
        ASSERT_EQ(document->GetDocumentSize(), QSize(120, 60));
        ASSERT_EQ(stack->index(), steps + 1) << "one undo row";
        EXPECT_EQ(stack->command(stack->index() - 1)->text(), QStringLiteral("Crop tool"));
        // Mismatches are added up, so a wrong mapping gives one failure with a count and not up to
        // 7200 messages.
        int wrong = 0;
        for (int v = 0; v < 60; ++v)
            for (int u = 0; u < 120; ++u) {
                const QPoint from = c.source(u, v);
                wrong += LayerPixelAt(document, 1, QPoint(u, v)) != CropMarker(from.x(), from.y());
            }
        EXPECT_EQ(wrong, 0) << "the nearest pixels, each one";
        // Takes the stack back to its first index, which is why every pass can expect steps + 1.
        stack->undo();
        ASSERT_EQ(document->GetDocumentSize(), QSize(300, 200));
        EXPECT_EQ(LayerPixelAt(document, 1, QPoint(299, 0)), CropMarker(299, 0));
    }
    for (double angle : {-180.0, -90.0, 0.0, 90.0, 180.0})
        EXPECT_TRUE(VLCropTool::IsRightAngle(angle)) << angle;
    // 89.999 is refused, so an angle that merely looks like a quarter turn does not count as one.
    for (double angle : {45.0, 89.999, -0.5, 135.0})
        EXPECT_FALSE(VLCropTool::IsRightAngle(angle)) << angle;
}

TEST_F(CropToolTest, AnObliqueCropResamplesSmoothly)
{
    // A checkerboard: the nearest pixels would give black and white only.
    KTDocumentInterface* document = AddDocument("Board");
    document->SetDocumentSize(QSize(200, 200));
    VLImageRGBA32 image(200, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    document->SetLayerImage(1, image);
    document->SetLayerPosition(1, QPoint(0, 0));
    ASSERT_TRUE(Activate(crop));
    // Turned by 45 degrees, the corners reach about 57 from the centre (100, 100), still inside
    // the 200 x 200 board, so the result needs no pixels from outside the layer.
    Drag(QPointF(60, 60), QPointF(140, 140));
    crop->GetMainBar()->SetAngle(45);
    QTransform transform;
    QSize size;
    // Asked before applying, since the frame it is worked out from ends with the crop. The size
    // stays the frame's own 80 x 80, not that of the turned outline.
    ASSERT_TRUE(crop->GetCropTransform(transform, size));
    EXPECT_EQ(size, QSize(80, 80));
    // The frame's corner maps onto the canvas's origin.
    const QPointF origin = transform.map(crop->GetFramePolygon().at(0));
    EXPECT_NEAR(origin.x(), 0, 1e-9);
    EXPECT_NEAR(origin.y(), 0, 1e-9);
    crop->OnApply();
    ASSERT_EQ(document->GetDocumentSize(), QSize(80, 80));
    int grey = 0;
    // A border of 10 pixels is left out, so effects at the frame's edge do not count.
    for (int v = 10; v < 70; ++v)
        for (int u = 10; u < 70; ++u) {
            const KTRGBA32i pixel(LayerPixelAt(document, 1, QPoint(u, v)));
            // The board has just 0 and 255 in its red channel, so a value between 40 and 215 can
            // come only from blending. The comparison adds 0 or 1.
            grey += pixel.r() > 40 && pixel.r() < 215;
        }
    EXPECT_GT(grey, 60 * 60 / 2) << "blended between the squares";
    StackOf(document)->undo();
    EXPECT_EQ(document->GetDocumentSize(), QSize(200, 200));
}

TEST_F(CropToolTest, TheBandTakesShiftAltAndAFixedSize)
{
    const QSizeF canvas(300, 200);
    struct Case
    {
        QPointF start, end;
        bool shift, alt;
        QRectF band;
    };
    // Alt takes the start as the centre: 30 and 20 away give 60 x 40. From (20, 100) the half
    // width is cut from 60 to 20 by the left edge, and the other side shrinks with it, which keeps
    // the band centred on the start.
    const Case cases[] = {
        {{50, 50}, {150, 90}, true, false, {50, 50, 40, 40}},     // a square of the shorter extent
        {{100, 100}, {130, 120}, false, true, {70, 80, 60, 40}},  // grown from the start
        {{20, 100}, {80, 130}, false, true, {0, 70, 40, 60}},     // near the edge: centred, shrunk inside
        {{100, 100}, {160, 120}, true, true, {80, 80, 40, 40}},
        {{-10, -10}, {50, 250}, false, false, {0, 0, 50, 200}},   // clamped into the canvas
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLCropTool::GetBandRect(c.start, c.end, canvas, c.shift, c.alt), c.band)
            << c.start.x() << ", " << c.start.y() << (c.shift ? " shift" : "") << (c.alt ? " alt" : "");
    // The rectangle is pushed inside with its size kept, as 280 + 50 passes 300 and the left side
    // goes to 250. It shrinks where it is larger than the canvas, 400 to 300.
    EXPECT_EQ(VLCropTool::FitRectInSize(QRectF(-10, -5, 50, 40), canvas), QRectF(0, 0, 50, 40));
    EXPECT_EQ(VLCropTool::FitRectInSize(QRectF(280, 190, 50, 40), canvas), QRectF(250, 160, 50, 40));
    EXPECT_EQ(VLCropTool::FitRectInSize(QRectF(0, 0, 400, 50), canvas), QRectF(0, 0, 300, 50));

    KTDocumentInterface* document = Marked("Photo");
    ASSERT_TRUE(Activate(crop));
    VLDocumentView* view = WindowOf(document)->GetView();
    HoldKey(view, Qt::Key_Shift, true);
    Drag(QPointF(50, 50), QPointF(150, 90));
    // Let go after the whole drag, as the band reads Shift while it is drawn, and before the next
    // gesture, which must not be squared.
    HoldKey(view, Qt::Key_Shift, false);
    EXPECT_EQ(crop->GetFrameRect(), QRectF(50, 50, 40, 40)) << "Shift held by the user";
    crop->OnCancel();

    // A fixed size: a click lays it centred on the click, pushed inside.
    crop->GetStartBar()->SetWidth(100);
    crop->GetStartBar()->SetHeight(80);
    // Centred on (10, 190), a size of 100 x 80 would start at (-40, 150) and end at y = 230, so it
    // moves to (0, 120).
    Drag(QPointF(10, 190), QPointF(10, 190));
    EXPECT_EQ(crop->GetFrameRect(), QRectF(0, 120, 100, 80));
    EXPECT_EQ(crop->GetMainBar()->GetWidth(), 100);
    crop->OnCancel();
}
