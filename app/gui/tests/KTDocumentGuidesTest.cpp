// The guides of a document window on a real undo stack: guides dragged out
// of the rulers, keys, removal and undo, the step texts, the lock, guides
// carried over from a document, re-stretching, and snapping.

#include "KTDocumentGuides.h"
#include "PanelTestSupport.h"
#include "ScaleSlider.h"
#include "VLDocumentTestSupport.h"
#include "VLDocumentWidget.h"
#include "VLGuiTestHelpers.h"

#include <KestUndoStack.h>

#include <QGraphicsLineItem>
#include <QScrollBar>

#include <cmath>

using namespace VLGuiTest;

namespace {

// Every test works on a window with a document and on the undo stack of its view. Guides get the
// keys 0, 1, 2 in the order they are made, and the helpers read back keys, positions and step
// texts, so the effect of a call on the map, the scene and the history can be compared. The guides
// pointer comes from the window and has to be fetched again when a test replaces that window.
class DocumentGuidesTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        View()->SetDocument(document);
        // The history's first row, as the main window makes it.
        History()->SetInitialMeta(QStringLiteral("New"), QString());
        QCoreApplication::processEvents();
        guides = window->GetKTDocumentGuides();
    }

    KestUndoStack* History() const { return View()->GetHistory(); }
    ScaleSlider* Ruler(Qt::Orientation orientation) const
    {
        // The window hands its rulers out as const, but mouse events can only be sent to a
        // non-const widget.
        return const_cast<ScaleSlider*>(orientation == Qt::Horizontal ? window->GetHorizontalRuler()
                                                                      : window->GetVerticalRuler());
    }
    QList<int> Keys() const { return guides->GetGuides()->keys(); }
    // A horizontal guide is placed by its y and a vertical one by its x; the other coordinates are
    // only its extent and change with the view. The result is in scene units, which equal document
    // pixels only at a pixel ratio of 1. The key must be in the map.
    double PositionOf(int key) const
    {
        const GuideItem* guide = guides->GetGuides()->value(key);
        return guide->GetOrientation() == Qt::Horizontal ? guide->GetLine().y1() : guide->GetLine().x1();
    }
    QStringList Steps() const
    {
        // Row 0 is the "New" row that SetUp puts in, so the steps begin at row 1.
        QStringList texts;
        for (int row = 1; row < History()->count(); ++row)
            texts << History()->GetItemMeta(row, 0).toString();
        return texts;
    }
    // The visible area in scene units, from the view itself.
    QRectF Visible() const { return View()->mapToScene(View()->viewport()->rect()).boundingRect(); }

    // A press on a ruler, a drag to the point (ruler coordinates) and the
    // release there, as the window system delivers them.
    void DragFromRuler(Qt::Orientation ruler, QPointF from, QPointF to)
    {
        Press(Ruler(ruler), from);
        Move(Ruler(ruler), (from + to) / 2);
        Move(Ruler(ruler), to);
        Release(Ruler(ruler), to);
    }

    KTDocumentGuides* guides = nullptr;
};

TEST_F(DocumentGuidesTest, GuideDraggedOutOfARulerIsKeptInsideAndDroppedOverTheRuler)
{
    QSignalSpy lock(window.get(), &VLDocumentWidget::LockDocumentWidget);
    QSignalSpy unlock(window.get(), &VLDocumentWidget::UnlockDocumentWidget);
    QSignalSpy inserted(guides, &KTDocumentGuides::GuidesInserted);
    const double oh = window->GetHorizontalRuler()->getOffset();

    // From the left ruler: a vertical guide at whole scene units.
    Press(Ruler(Qt::Vertical), QPointF(10, 100));
    // Between press and release the guide is only pending: it is drawn in blue and the window is
    // locked. The release unlocks the window, empties the pending slot and gives the guide its own
    // colour and a key.
    ASSERT_NE(guides->GetPendingGuide(), nullptr);
    EXPECT_EQ(guides->GetPendingGuide()->GetOrientation(), Qt::Vertical);
    EXPECT_EQ(guides->GetPendingGuide()->GetPen().color(), QColor(QStringLiteral("#0000ff")));
    EXPECT_EQ(lock.count(), 1);
    Move(Ruler(Qt::Vertical), QPointF(150.7, 120));
    Release(Ruler(Qt::Vertical), QPointF(150.7, 120));
    EXPECT_EQ(unlock.count(), 1);
    EXPECT_EQ(guides->GetPendingGuide(), nullptr);
    ASSERT_EQ(Keys(), QList<int>({0}));
    const GuideItem* kept = guides->GetGuides()->value(0);
    // The position is the release point less 20 and less the ruler's offset, cut to a whole
    // number. With an offset of 0, 150.7 would give 130.
    EXPECT_EQ(kept->GetLine().x1(), std::trunc(150.7 - 20 - oh));
    EXPECT_EQ(kept->GetStartLine(), kept->GetLine());
    EXPECT_EQ(kept->GetPen().color(), QColor(QStringLiteral("#e555ff")));
    EXPECT_EQ(kept->GetLineItem()->scene(), View()->scene());
    EXPECT_EQ(Steps(), QStringList({"New Guide"}));
    EXPECT_EQ(inserted.count(), 1);

    // From the top ruler, released over the ruler again: gone, no step.
    DragFromRuler(Qt::Horizontal, QPointF(200, 5), QPointF(200, 10));
    EXPECT_EQ(guides->GetPendingGuide(), nullptr);
    EXPECT_EQ(Keys(), QList<int>({0}));
    EXPECT_EQ(Steps(), QStringList({"New Guide"}));
    // The one item is the guide kept before, so the dropped guide has left the scene as well as
    // the map.
    EXPECT_EQ(View()->scene()->items().size(), 1);

    // Released inside: a horizontal guide.
    DragFromRuler(Qt::Horizontal, QPointF(200, 5), QPointF(200, 90));
    ASSERT_EQ(Keys(), QList<int>({0, 1}));
    EXPECT_EQ(guides->GetGuides()->value(1)->GetOrientation(), Qt::Horizontal);
    EXPECT_EQ(Steps(), QStringList({"New Guide", "New Guide"}));
    EXPECT_EQ(document->GetGuidesRef()->size(), 2) << "the document's writer sees the window's guides";
}

TEST_F(DocumentGuidesTest, KeysAreNeverReusedAndUndoPutsGuidesBackUnderTheirKeys)
{
    for (double x : {100.0, 200.0, 300.0})
        guides->CreateNewGuide(Qt::Vertical, Qt::cyan, x);
    ASSERT_EQ(Keys(), QList<int>({0, 1, 2}));

    const double mid = Visible().center().y();
    Qt::Orientation orientation = Qt::Horizontal;
    // With a third argument IsGuide also picks the guide it hits: false replaces the guides picked
    // so far, true adds to them. The orientation is an output; it starts as Horizontal, so reading
    // Vertical afterwards proves that it was written.
    ASSERT_TRUE(guides->IsGuide(QPointF(200, mid), orientation, false));
    EXPECT_EQ(orientation, Qt::Vertical);
    ASSERT_TRUE(guides->RemoveActiveGuides());
    EXPECT_EQ(Keys(), QList<int>({0, 2}));
    // Key 1 is out of the map, but the new guide gets 3. The removal can still be undone and puts
    // its guide back under 1, which would collide with a new guide that had taken that key.
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 400);
    EXPECT_EQ(Keys(), QList<int>({0, 2, 3}));

    History()->undo(); // the guide at 400
    EXPECT_EQ(Keys(), QList<int>({0, 2}));
    History()->undo(); // the removal
    EXPECT_EQ(Keys(), QList<int>({0, 1, 2}));
    EXPECT_EQ(PositionOf(1), 200);
    EXPECT_EQ(guides->GetGuides()->value(1)->GetLineItem()->scene(), View()->scene());
    History()->redo();
    EXPECT_EQ(Keys(), QList<int>({0, 2}));
    History()->redo();
    EXPECT_EQ(Keys(), QList<int>({0, 2, 3}));

    // Dragging and clearing; every step has its text.
    ASSERT_TRUE(guides->IsGuide(QPointF(101, mid), orientation, false));
    // This fixes the start of the drag at 100 before the first move. Both deltas count from there,
    // so 30 and then 50 end at 150, not at 180, and the 99 in y does nothing to a vertical guide.
    guides->UpdateOriginalPositions();
    guides->MoveActiveGuidesByDelta(QPointF(30, 99));
    guides->MoveActiveGuidesByDelta(QPointF(50, 99));
    EXPECT_EQ(PositionOf(0), 150) << "deltas count from where the drag began";
    // The step is made while the original position is still 100, which is where its undo goes back
    // to. Only then does UpdateOriginalPositions take 150 as the start for a later drag.
    guides->CreateMoveHistoryCommand();
    guides->UpdateOriginalPositions();
    guides->ReleaseActiveGuides();
    EXPECT_FALSE(guides->HasActiveGuides());
    guides->ClearAllGuides();
    EXPECT_TRUE(Keys().isEmpty());
    EXPECT_EQ(Steps(), QStringList({"New Guide", "New Guide", "New Guide", "Clear Selected Guides", "New Guide",
                                    "Drag Guide", "Clear Guides"}));
    // Undoing the clearing brings the guides back as they were when cleared, so key 0 is at 150;
    // only the next undo takes back the drag.
    History()->undo();
    EXPECT_EQ(Keys(), QList<int>({0, 2, 3}));
    EXPECT_EQ(PositionOf(0), 150);
    History()->undo();
    EXPECT_EQ(PositionOf(0), 100);
    // Three items for the keys 0, 2 and 3: undo has put each guide on the scene just once.
    EXPECT_EQ(View()->scene()->items().size(), 3);
}

// A picked guide is drawn in the picking blue; clearing all guides ends the
// picking, so undoing the clearing brings every guide back in its own
// colour, none of them looking picked.
TEST_F(DocumentGuidesTest, UndoingAClearingBringsPickedGuidesBackInTheirOwnColour)
{
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 100);
    guides->CreateNewGuide(Qt::Vertical, Qt::magenta, 200);
    Qt::Orientation orientation = Qt::Horizontal;
    // The pick puts the guide at 200 in blue just before the clearing. If that pen went into the
    // step, undo would bring back a blue guide that is no longer active, and no release would give
    // it its colour again.
    ASSERT_TRUE(guides->IsGuide(QPointF(200, Visible().center().y()), orientation, false));
    ASSERT_EQ(guides->GetGuides()->value(1)->GetPen().color().name(), QStringLiteral("#0000ff"));
    guides->ClearAllGuides();
    History()->undo();
    ASSERT_EQ(Keys(), QList<int>({0, 1}));
    EXPECT_FALSE(guides->HasActiveGuides());
    EXPECT_EQ(guides->GetGuides()->value(0)->GetPen().color().name(), QStringLiteral("#00ffff"));
    EXPECT_EQ(guides->GetGuides()->value(1)->GetPen().color().name(), QStringLiteral("#ff00ff"));
    EXPECT_EQ(PositionOf(1), 200);
}

TEST_F(DocumentGuidesTest, AGuideAddedAfterUndoingPastTheSaveKeepsTheDocumentUnsaved)
{
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 100);
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 200);
    document->SetDocumentState(0); // saved
    History()->undo();
    // This guide takes the place of the undone one at 200. The history is again as long as it was
    // at the save but holds other content, so an equal number of steps must not count as saved.
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 300);
    EXPECT_NE(document->GetDocumentState(), 0) << "the window's history counts for its document";
    // One step back leaves only the guide at 100, whereas the saved document had those at 100 and
    // 200, so this is not the saved state either.
    History()->undo();
    EXPECT_NE(document->GetDocumentState(), 0);
}

TEST_F(DocumentGuidesTest, LockedGuidesCannotBePickedClearedOrDragged)
{
    guides->CreateNewGuide(Qt::Horizontal, Qt::cyan, 100);
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 100);
    const QPointF mid = Visible().center();
    Qt::Orientation orientation = Qt::Vertical;
    ASSERT_TRUE(guides->IsGuide(QPointF(mid.x(), 100), orientation, false));
    EXPECT_EQ(orientation, Qt::Horizontal);
    // The count is taken after the pick and before the lock, so that the calls made under the lock
    // can be shown to add no step.
    const int steps = History()->count();

    guides->LockAllGuides();
    EXPECT_FALSE(guides->IsGuide(QPointF(100, mid.y()), orientation));
    EXPECT_FALSE(guides->IsGuide(QPointF(100, mid.y()), orientation, true));
    guides->ClearAllGuides();
    guides->CreateMoveHistoryCommand();
    EXPECT_EQ(Keys().size(), 2);
    EXPECT_EQ(History()->count(), steps);
    // The guide picked before the lock can still be removed.
    EXPECT_TRUE(guides->RemoveActiveGuides());
    EXPECT_EQ(Keys(), QList<int>({1}));

    // The same call locks and unlocks: the second one ends the lock, and the guide at 100 can be
    // hit again.
    guides->LockAllGuides();
    EXPECT_TRUE(guides->IsGuide(QPointF(100, mid.y()), orientation));
}

TEST_F(DocumentGuidesTest, PickingReachesThreeScreenPixelsAndKeepAddsToTheActiveOnes)
{
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 100);
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 200);
    Qt::Orientation orientation;
    View()->SetFactor(2, QPointF(100, 100));
    const double y = Visible().center().y();
    // At zoom 2, 1.4 units are 2.8 pixels and lie within the reach of three, while 1.6 units are
    // 3.2 pixels and lie outside it.
    EXPECT_TRUE(guides->IsGuide(QPointF(101.4, y), orientation));
    EXPECT_FALSE(guides->IsGuide(QPointF(101.6, y), orientation)) << "6 pixels wide at zoom 2: 1.5 units each side";
    EXPECT_FALSE(guides->HasActiveGuides()) << "the plain hit test picks nothing";

    ASSERT_TRUE(guides->IsGuide(QPointF(100, y), orientation, false));
    ASSERT_TRUE(guides->IsGuide(QPointF(200, y), orientation, true));
    EXPECT_EQ(guides->GetActiveGuides().size(), 2);
    ASSERT_TRUE(guides->IsGuide(QPointF(200, y), orientation, true));
    EXPECT_EQ(guides->GetActiveGuides().size(), 2) << "kept once";
    // The guide at 200 is active already, yet a pick with false still starts afresh, so the guide
    // at 100 is released and gets its own colour back.
    ASSERT_TRUE(guides->IsGuide(QPointF(200, y), orientation, false));
    EXPECT_EQ(guides->GetActiveGuides().size(), 1);
    EXPECT_EQ(guides->GetGuides()->value(0)->GetPen().color(), QColor(Qt::cyan)) << "released: its own colour";
    EXPECT_EQ(guides->GetGuides()->value(1)->GetPen().color(), QColor(QStringLiteral("#0000ff")));
}

TEST_F(DocumentGuidesTest, GuidesSpanTheVisibleAreaWhereverTheViewGoes)
{
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 300);
    guides->CreateNewGuide(Qt::Horizontal, Qt::cyan, 250);
    // The position of a guide must stay exact, while its ends may miss the edge of the visible
    // area by one screen pixel. That is 1 / scale in scene units, so 4 units at a scale of 0.25.
    // The lines are read anew at each call, since every change of the view stretches them again.
    auto expectSpanning = [&](const char* when) {
        const QRectF visible = Visible();
        const QLineF vertical = guides->GetGuides()->value(0)->GetLine();
        const QLineF horizontal = guides->GetGuides()->value(1)->GetLine();
        EXPECT_EQ(vertical.x1(), 300) << when;
        EXPECT_NEAR(vertical.y1(), visible.top(), 1 / View()->GetScale()) << when;
        EXPECT_NEAR(vertical.y2(), visible.bottom(), 1 / View()->GetScale()) << when;
        EXPECT_EQ(horizontal.y1(), 250) << when;
        EXPECT_NEAR(horizontal.x1(), visible.left(), 1 / View()->GetScale()) << when;
        EXPECT_NEAR(horizontal.x2(), visible.right(), 1 / View()->GetScale()) << when;
    };
    expectSpanning("made");
    View()->horizontalScrollBar()->setValue(View()->horizontalScrollBar()->value() + 120);
    View()->verticalScrollBar()->setValue(View()->verticalScrollBar()->value() + 70);
    expectSpanning("scrolled");
    window->SetScale(300);
    expectSpanning("zoomed in");
    window->SetScale(25);
    expectSpanning("zoomed out");
    window->resize(500, 300);
    // The new size reaches the view through events, which have to be handled before the lines are
    // compared.
    QCoreApplication::processEvents();
    expectSpanning("resized");
}

// A guide made at a document position lies on that canvas pixel, and the
// rulers name the canvas pixel under each viewport pixel, at every pixel
// ratio (the test below runs this at 1.25, 1.5 and 2).
TEST_F(DocumentGuidesTest, GuidesAndRulersMeetTheCanvasPixelsTheyName)
{
    // With a ratio of 1.5 the guide made at document position 300 lies at scene position 200, and
    // the one at 250 at about 166.7.
    const double r = View()->GetPixelRatio();
    guides->CreateNewGuide(Qt::Vertical, Qt::cyan, 300);
    guides->CreateNewGuide(Qt::Horizontal, Qt::cyan, 250);
    EXPECT_DOUBLE_EQ(PositionOf(0), 300 / r) << "scene units are document pixels over the view's ratio";
    EXPECT_DOUBLE_EQ(PositionOf(1), 250 / r);

    for (int percent : {100, 200, 50, 33}) {
        window->SetScale(percent);
        QCoreApplication::processEvents();
        const double s = View()->GetScale();
        // mapFromScene rounds to a whole viewport pixel, so the value the ruler names can be off
        // by a part of a pixel; the tolerance below allows for one.
        const QPoint at = View()->mapFromScene(QPointF(300 / r, 250 / r));
        // View and rulers are separate widgets with their own coordinates, so the point goes
        // through the window, which contains them both.
        const QPoint inWindow = View()->viewport()->mapTo(window.get(), at);
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            const bool horizontal = orientation == Qt::Horizontal;
            const ScaleSlider* ruler = Ruler(orientation);
            const QPoint onRuler = ruler->mapFrom(window.get(), inWindow);
            const double t = horizontal ? onRuler.x() : onRuler.y();
            // A ruler shows its base value at its offset and valuePerPixel more with each pixel.
            // With offset 20, base 0 and 1.5 per pixel, pixel 220 names 300.
            const double named = (t - ruler->getOffset()) * ruler->valuePerPixel() + ruler->base();
            EXPECT_FLOAT_EQ(ruler->valuePerPixel(), r / s) << percent << "% " << orientation;
            // A viewport pixel covers r / s document pixels.
            EXPECT_NEAR(named, horizontal ? 300 : 250, r / s + 1e-9) << percent << "% " << orientation;
        }
    }
    // The pictures of the rulers have the screen's own density.
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const ScaleSlider* ruler = Ruler(orientation);
        SettleRenders();
        ASSERT_FALSE(ruler->content().isNull()) << orientation;
        EXPECT_DOUBLE_EQ(ruler->content().devicePixelRatioF(), ruler->devicePixelRatioF()) << orientation;
        // The width is counted in device pixels: a ruler 400 wide at a ratio of 1.5 needs a
        // picture of 600.
        EXPECT_EQ(ruler->content().width(), qRound(ruler->width() * ruler->devicePixelRatioF())) << orientation;
    }
}

TEST(DocumentGuidesHighDensity, GuidesAndRulersAtFractionalAndDoubleRatios)
{
    // A scaled child skips this test, as it would otherwise start scaled runs of its own.
    if (VLGuiTest::InScaledChild())
        GTEST_SKIP() << "inside the scaled run";
    // The test to run is given as text, so renaming it there means changing this string too.
    VLGuiTest::ExpectPassesWhenScaled(QStringLiteral("DocumentGuidesTest.GuidesAndRulersMeetTheCanvasPixelsTheyName"));
}

TEST_F(DocumentGuidesTest, GuidesOfAnOpenedDocumentMoveIntoTheMap)
{
    // From here on guides still points into the old window, so it is not used until it is fetched
    // from the new one.
    window.reset();
    KTDocumentInterface* opened = NewDocument(QSize(400, 300));
    // These guides are made before a window has the document, so they are the document's own, and
    // SetDocument has to carry them over.
    opened->CreateGuide(Qt::red, QLineF(10, 0, 10, 300), Qt::Vertical);
    opened->CreateGuide(Qt::green, QLineF(0, 20, 400, 20), Qt::Horizontal);
    window = std::make_unique<VLDocumentWidget>();
    window->resize(500, 400);
    window->show();
    guides = window->GetKTDocumentGuides();
    // The spy must be in place before SetDocument, which sends one signal for both guides
    // together.
    QSignalSpy inserted(guides, &KTDocumentGuides::GuidesInserted);
    window->GetView()->SetDocument(opened);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_FALSE(opened->HasGuides()) << "the document's own copies are gone";
    EXPECT_EQ(opened->GetGuidesRef(), guides->GetGuides());
    ASSERT_EQ(Keys(), QList<int>({0, 1}));
    EXPECT_EQ(PositionOf(0), 10);
    EXPECT_EQ(PositionOf(1), 20);
    EXPECT_EQ(guides->GetGuides()->value(1)->GetColor(), QColor(Qt::green));
    // The line came with x from 0 to 400, the document's width; after the move it starts at the
    // left edge of the visible area.
    EXPECT_NEAR(guides->GetGuides()->value(1)->GetLine().x1(), Visible().left(), 1);

    // Without guides the map is attached all the same.
    KTDocumentInterface* plain = NewDocument(QSize(40, 30));
    window->GetView()->SetDocument(plain);
    EXPECT_EQ(plain->GetGuidesRef(), guides->GetGuides());
}

TEST_F(DocumentGuidesTest, CarriedOverGuidesTakeTheNextFreeKey)
{
    for (double x : {10.0, 20.0, 30.0})
        guides->CreateGuideForNewDocument(Qt::Vertical, Qt::cyan, x);
    Qt::Orientation orientation;
    ASSERT_TRUE(guides->IsGuide(QPointF(20, Visible().center().y()), orientation, false));
    ASSERT_TRUE(guides->RemoveActiveGuides());
    ASSERT_EQ(Keys(), QList<int>({0, 2}));
    // The guide is a local object and only its address is passed, so the call must copy what it
    // needs and neither keep nor delete the pointer.
    GuideItem carried(GuideItem::MakeGuidePen(Qt::red), Qt::red, QLineF(77, 0, 77, 10), Qt::Vertical);
    // Two guides are left under 0 and 2. A key taken from their number would be 2 and would
    // replace the guide at 30; the next key is 3.
    guides->OnCreateOpenDocumentGuides({&carried});
    EXPECT_EQ(Keys(), QList<int>({0, 2, 3}));
    EXPECT_EQ(PositionOf(2), 30) << "the guide under key 2 is still there";
    EXPECT_EQ(PositionOf(3), 77);
    EXPECT_EQ(View()->scene()->items().size(), 3) << "no guide is stranded on the scene";
}

TEST_F(DocumentGuidesTest, SnappingTakesTheFirstGuideInKeyOrderWithinTenScreenPixels)
{
    // The keys follow the order of creation: 0 is at 110, 1 at 100 and 2 is the horizontal one at
    // 50, so key order and position order differ.
    guides->CreateGuideForNewDocument(Qt::Vertical, Qt::cyan, 110);
    guides->CreateGuideForNewDocument(Qt::Vertical, Qt::cyan, 100);
    guides->CreateGuideForNewDocument(Qt::Horizontal, Qt::cyan, 50);
    struct Case
    {
        const char* name;
        double zoom;
        QPointF point;
        QPointF expected; // the position (0, 0) moved by the snap
    };
    // A point at x 104 is 6 from key 0 and 4 from key 1, and key 0 wins, giving 6. At x 95 the
    // guide at 110 is 15 away and out of reach, so the guide at 100 gives 5, while y 43 is 7 from
    // the guide at 50. A y of 300 is far from that guide and leaves y alone.
    const Case cases[] = {
        {"the first in key order, not the nearest", 1, {104, 300}, {6, 0}},
        {"exactly ten pixels", 1, {120, 300}, {-10, 0}},
        {"just beyond", 1, {120.01, 300}, {0, 0}},
        {"ten pixels are five units at zoom 2", 2, {115, 300}, {-5, 0}},
        {"both directions at once", 1, {95, 43}, {5, 7}},
    };
    for (const Case& c : cases) {
        View()->SetFactor(c.zoom, QPointF());
        QPointF result;
        const bool snapped = guides->GetNearestGuide({c.point}, QPointF(0, 0), QPointF(0, 0), result);
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(snapped, c.expected != QPointF(0, 0)) << c.name;
    }

    // A layer's last column lands on the guide at 100 (the guide at 110 is
    // out of reach of both edges).
    View()->SetFactor(1, QPointF());
    guides->SetLayersGeomerty({QRect(40, 200, 57, 20)}); // columns 40 .. 96
    QPointF result;
    // The edges of the layer are measured, not the position (500, 500), and the snap is then added
    // to that position: column 96 needs 4 to reach 100, so x becomes 504. Rows 200 to 219 are far
    // from the guide at 50.
    ASSERT_TRUE(guides->GetNearestGuide(QPointF(500, 500), QPointF(0, 0), result));
    EXPECT_EQ(result, QPointF(504, 500));
    // The old rectangle has to go first, or its column 96 would still snap to 100 where no snap is
    // expected.
    guides->ClearLayersGeomerty();
    guides->AddLayerGeomerty(QRect(0, 61, 10, 10)); // its top row 61 is 11 below the guide at 50
    EXPECT_FALSE(guides->GetNearestGuide(QPointF(500, 500), QPointF(0, 0), result));
    // The second argument shifts the edges before they are measured: -1.4 counts as one whole
    // unit, so row 61 becomes 60 and is just ten from 50. The snap of -10 is added to the 500
    // alone, not to the shifted position.
    EXPECT_TRUE(guides->GetNearestGuide(QPointF(500, 500), QPointF(0, -1.4), result)) << "moved up by one unit";
    EXPECT_EQ(result, QPointF(500, 490));
}

} // namespace
