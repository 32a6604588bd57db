// Moves and alignments of layers, masks and text layers: text layers with
// different transformations each keep their own, masks move with or without
// their layer, the selection follows, and steps the caller already made are
// only recorded.
#include "KestDocumentFixture.h"
#include "KestDocumentSnapshot.h"

#include "AlignmentCommand.h"
#include "AlignmentCommandData.h"
#include "KestCommandSupport.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"

#include <QMatrix4x4>

namespace {

// Both raster layers start at the same corner as their masks, (10, 10) and (200, 150), and the
// selection starts at (5, 5). The positions expected in the tests are these corners plus a delta,
// so a change here changes those numbers too.
class MoveCommandTest : public KestDocumentFixture
{
protected:
    // 1 raster with a mask, 2 and 3 text layers turned by different
    // angles, 4 raster with a mask; a selection.
    void SetUp() override
    {
        KestDocumentFixture::SetUp();
        document->SetDocumentSize(QSize(300, 200));
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("A"), PatternImage(50, 40, 1), QPoint(10, 10), 0,
                                                   1.0, 1));
        ASSERT_TRUE(document->CreateLayerMask(1, PatternImage(50, 40, 2), true));
        // Layers go in top to bottom, each at the next index, so the ones already made keep their
        // numbers and the tests can address them as 1 to 4.
        for (uint i : {2u, 3u}) {
            ASSERT_TRUE(document->InsertTextLayer(QStringLiteral("T"), i));
            QFont font;
            font.setPixelSize(18);
            document->SetLayerText(i, QStringLiteral("Text %1").arg(i));
            document->SetLayerFont(i, font);
            document->SetLayerTextBrush(i, QBrush(Qt::black));
            document->SetHorizontalStretch(i, 100);
            document->SetVerticalStretch(i, 100);
            QMatrix4x4 turn;
            // The rotation is applied to the text first and the translation after it, so each text
            // turns about its own origin and then lands at (200, 60) or (300, 60).
            turn.translate(100.0 * i, 60);
            turn.rotate(i == 2 ? 20 : -15, 0, 0, 1);
            document->SetTextTransformation(i, turn);
            // Rendering comes after text, font, brush, stretch and transformation are set, because
            // it draws the layer from them.
            KestRenderTextLayer(document, i, QTransform());
        }
        ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("B"), PatternImage(30, 30, 3), QPoint(200, 150), 0,
                                                   1.0, 4));
        ASSERT_TRUE(document->CreateLayerMask(4, PatternImage(30, 30, 4), false));
        VLImageRGBA32 selection(20, 20, false);
        selection.Fill(0xFF000000u);
        document->SetSelectionMask(selection, QPoint(5, 5));
    }

    QTransform Text(uint i) const { return document->GetTextTransformation(i).toTransform(); }
};

} // namespace

TEST_F(MoveCommandTest, EachTextLayerKeepsItsOwnTransformationAndMasksMoveAsListed)
{
    // Unequal components with opposite signs make swapped axes or a lost sign show up in the
    // expected positions.
    const QPoint d(7, -4);
    const QTransform t2 = Text(2), t3 = Text(3);
    const QRect text2 = document->GetLayerRect(2);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    auto* data = new MoveCommandData;
    data->SetDelta(d);
    data->SetLayers({1, 2, 3, 4});
    // Each listing moves a mask once. Mask 1 goes from (10, 10) to (17, 6), while mask 4 goes from
    // (200, 150) over (207, 146) to (214, 142).
    data->SetMasks({1, 4, 4});
    // With QTransform the right-hand factor acts last, so the shift is along the document's axes.
    // The reverse order would shift along the turned axes of the text.
    data->SetTextLayerTransformations(2, t2, t2 * QTransform::fromTranslate(d.x(), d.y()));
    data->SetTextLayerTransformations(3, t3, t3 * QTransform::fromTranslate(d.x(), d.y()));
    Push(new MoveCommand(document, true), data);

    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(17, 6));
    EXPECT_EQ(document->GetMaskRect(1).topLeft(), QPoint(17, 6));
    EXPECT_EQ(document->GetLayerRect(2), text2.translated(d));
    EXPECT_EQ(Text(2), t2 * QTransform::fromTranslate(7, -4));
    EXPECT_EQ(Text(3), t3 * QTransform::fromTranslate(7, -4)) << "not the other layer's transformation";
    EXPECT_EQ(document->GetLayerRect(4).topLeft(), QPoint(207, 146));
    EXPECT_EQ(document->GetMaskRect(4).topLeft(), QPoint(214, 142)) << "listed twice: with its layer, then alone";
    // The record does not name the selection, yet it moves by the same delta: (5, 5) plus (7, -4).
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(12, 1));
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
}

TEST_F(MoveCommandTest, AMoveTheToolMadeIsOnlyRecordedByThePush)
{
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    // The layer is moved here, before the push. The command is then built with false, so its first
    // redo must not add the delta again, which would give (16, 16).
    document->TranslateLayer(1, QPoint(3, 3));
    auto* data = new MoveCommandData;
    data->SetDelta(QPoint(3, 3));
    data->SetLayers({1});
    data->SetMasks({});
    data->SetTextLayerOldTransformation(QTransform());
    data->SetTextLayerNewTransformation(QTransform());
    Push(new MoveCommand(document, false), data);
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(13, 13));
    EXPECT_EQ(document->GetDocumentState(), 1);
    stack->undo();
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(10, 10));
    // Only the layer was moved by hand, so the selection was still at (5, 5) when undo took the
    // delta off it. The redo below adds it back.
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), QPoint(2, 2)) << "the selection moves back with it";
    stack->redo();
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(13, 13));
    EXPECT_EQ(document->GetSelectionGeometry().topLeft(), before.selectionGeometry.topLeft());
}

TEST_F(MoveCommandTest, AnAlignmentIsRecordedThenUndoneAndRedoneWithItsTextRenderedAgain)
{
    const QTransform t2 = Text(2);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    const QPoint text2 = document->GetLayerRect(2).topLeft();
    // The tool aligns the photo, its mask and the first text layer to the
    // left edge (a text layer is drawn anew, its bounds placed by a
    // translation), and records the raster layer 4 as if it were a text
    // layer.
    const QTransform place = QTransform::fromTranslate(0, text2.y());
    // An alignment has no common delta: layer 1 moves 10 pixels to the left and layer 4 moves 200.
    // The record therefore holds an old and a new position for each layer and mask.
    auto* data = new AlignmentCommandData;
    data->SetUndoLayer(1, QPoint(10, 10));
    data->SetRedoLayer(1, QPoint(0, 10));
    data->SetUndoMask(1, QPoint(10, 10));
    data->SetRedoMask(1, QPoint(0, 10));
    data->SetUndoLayer(2, text2);
    data->SetRedoLayer(2, QPoint(0, text2.y()));
    data->SetUndoTextTransform(2, t2);
    data->SetRedoTextTransform(2, place);
    data->SetUndoLayer(4, QPoint(200, 150));
    data->SetRedoLayer(4, QPoint(0, 150));
    data->SetUndoTextTransform(4, QTransform());
    data->SetRedoTextTransform(4, QTransform::fromTranslate(-200, 0));
    // These steps must reach the same state as the redo values recorded above, since the snapshot
    // taken after them is what the redo is compared with.
    document->SetLayerPosition(1, QPoint(0, 10));
    document->SetMaskPosition(1, QPoint(0, 10));
    document->SetTextTransformation(2, QMatrix4x4(KestRenderTextLayer(document, 2, place)));
    // Set after the rendering, so that the layer ends at exactly the recorded corner.
    document->SetLayerPosition(2, QPoint(0, text2.y()));
    document->SetLayerPosition(4, QPoint(0, 150));
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);

    Push(new AlignmentCommand(document, false), data);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "") << "the push only records";
    EXPECT_EQ(document->GetDocumentState(), 1);
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
    // The text transformations recorded for layer 4 must not turn it into a text layer on undo or
    // redo.
    EXPECT_EQ(document->GetLayerType(4), KTDocumentInterface::RasterLayer);
}
