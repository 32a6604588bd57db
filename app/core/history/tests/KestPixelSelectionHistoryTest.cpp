// A scripted history of pixel, selection, warp, transform and raster steps
// on one layered document, each through the real stack: undo all gives back
// the first snapshot bit for bit and redo all the last, with every payload
// read back from its undo file on the way.
#include "KestDocumentFixture.h"
#include "KestDocumentSnapshot.h"

#include "KTChangeLayerRasterCommand.h"
#include "KTChangeMaskRasterCommand.h"
#include "KTChangeRasterData.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "SelectionMoveCommand.h"
#include "SelectionMoveCommandData.h"
#include "TransformCommand.h"
#include "TransformCommandData.h"
#include "TransformSelectionCommand.h"
#include "TransformSelectionCommandData.h"
#include "WarpLayerCommand.h"
#include "WarpLayerCommandData.h"
#include "WarpMaskCommand.h"
#include "WarpMaskCommandData.h"
#include "WarpSelectionCommand.h"
#include "WarpSelectionCommandData.h"

#include <KTDocumentLayerLockerForRead.h>

#include <QPainterPath>

#include <vector>

namespace {

// The two vectors run in parallel and are indexed by undo stack row: entry k describes the
// document after k steps, entry 0 the document before the first one. Record appends to both, and
// the loops at the end of the test walk them backwards and then forwards.
class PixelSelectionHistoryTest : public KestDocumentFixture
{
protected:
    // The return value is copied from the layer while the read lock is still held. A layer without
    // an image gives a default-constructed one.
    VLImageRGBA32 Layer(uint index) const
    {
        KTDocumentLayerLockerForRead locker(document, index);
        const VLImageRGBA32* image = document->GetLayerImageForRead(index);
        return image ? *image : VLImageRGBA32();
    }
    VLImageRGBA32 Mask(uint index) const
    {
        VLImageRGBA32 mask;
        document->CopyLayerMask(index, mask);
        return mask;
    }

    // Pushes the step and remembers the document after it; `steps` says
    // whether the step counts as a change of the document.
    void Step(KestCommand* command, KestCommandData* data, bool steps = true)
    {
        Push(command, data);
        Record(steps);
    }
    // Needs an earlier snapshot to compare with, so the starting document has to be recorded
    // before the first step.
    void Record(bool steps)
    {
        snapshots.push_back(KestDocumentSnapshot::Take(document));
        // A step that does not count repeats the previous number, so the vector stays as long as
        // the list of snapshots.
        states.push_back(states.back() + (steps ? 1 : 0));
        // Even a step that leaves the document state alone must alter the snapshot, or undoing it
        // would prove nothing.
        EXPECT_NE(snapshots.back().Difference(snapshots[snapshots.size() - 2]), "") << "step " << snapshots.size() - 1;
        EXPECT_EQ(document->GetDocumentState(), states.back()) << "step " << snapshots.size() - 1;
        EXPECT_FALSE(KestBlendingSuspended(document)) << "step " << snapshots.size() - 1;
        // One step must make exactly one stack row. A merged or dropped command would shift the
        // rows against the snapshots.
        ASSERT_EQ(stack->index(), int(snapshots.size()) - 1);
    }

    // A paint of `change` (canvas) into layer 1 or its mask, as a brush
    // records it.
    template <class Command, class Data>
    void Paint(const QRect& change, quint32 seed, bool mask)
    {
        // Rectangle and pixels are read before the push, because the step changes them.
        const QRect before = mask ? document->GetMaskRect(1) : document->GetLayerRect(1);
        const VLImageRGBA32 current = mask ? Mask(1) : Layer(1);
        auto* data = new Data;
        data->SetLayerID(1);
        data->SetUndoGeometry(before);
        data->SetRedoGeometry(change);
        // The undo image holds just the overlap of the change with the old rectangle, moved from
        // canvas to image coordinates. If the old top left were (10, 20), a change at (40, 50)
        // inside it would be copied from (30, 30).
        data->SetUndoImage(current.CopyRegion((before & change).translated(-before.topLeft())), QRect());
        // The redo image covers the whole change, including any part outside the old rectangle,
        // which the undo image does not have.
        data->SetRedoImage(PatternImage(change.width(), change.height(), seed, false), QRect());
        Step(new Command(document, true), data);
    }

    void Shape(SelectionCommandData::LogicalOp op, const QPainterPath& shape)
    {
        auto* data = new SelectionCommandData;
        data->SetSelectionOp(op);
        data->SetSelectionGeometry(shape);
        // The undo side is the mask together with the outline's top left, both read before the
        // push replaces them.
        data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        Step(new SelectionCommand(document), data);
    }

    std::vector<KestDocumentSnapshot> snapshots;
    std::vector<int> states{0};
};

QPainterPath Ellipse(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

} // namespace

TEST_F(PixelSelectionHistoryTest, EveryStepUndoesAndRedoesBitForBit)
{
    BuildLayeredDocument();
    // Row 0, the state that the last undo has to reach.
    snapshots.push_back(KestDocumentSnapshot::Take(document));

    // A stroke that grows the photo, then one inside its mask.
    Paint<LayerPaintCommand, LayerPaintCommandData>(QRect(180, 5, 60, 40), 21, false);
    Paint<LayerMaskPaintCommand, LayerMaskPaintCommandData>(QRect(40, 50, 30, 20), 22, true);

    // Shapes with each operation.
    Shape(SelectionCommandData::Unite, Ellipse(QRectF(90.5, 70.25, 60, 40)));
    // This ellipse spans x 20 to 60 and does not meet the one just added, which starts at 90.5.
    // What it removes must come from selection that the built document already had.
    Shape(SelectionCommandData::Subtract, Ellipse(QRectF(20, 30, 40, 30)));
    Shape(SelectionCommandData::Intersect, Ellipse(QRectF(40, 45, 120, 70)));
    Shape(SelectionCommandData::Replace, Ellipse(QRectF(100, 20, 90, 80)));

    // A selection from a mask: no change of the document.
    VLImageRGBA32 ramp(50, 40, false);
    // The fourth channel rises by 5 per column, from 0 to 245, so the mask holds partial values as
    // well as empty ones.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ramp.SetPixel(x, y, KTRGBA32i(0, 0, 0, x * 5));
    auto* fromMask = new MWSelectionCommandData;
    fromMask->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
    // The ramp covers x 150 to 199 and the ellipse before it ends at 190, so the union both
    // overlaps the old selection and extends it.
    fromMask->SetRedoSel(QPoint(150, 60), ramp, SelectionCommandData::Unite);
    Step(new MWSelectionCommand(document, true), fromMask, false);

    // The outline dragged.
    auto* move = new SelectionMoveCommandData;
    // Only the old position goes into the data. The new one comes from moving the document between
    // pushDelayed and commit, which is why this step cannot go through Step.
    move->SetUndoPosition(document->GetSelectionGeometry().topLeft());
    auto* moveCommand = new SelectionMoveCommand(document);
    moveCommand->SetCommandData(move);
    stack->pushDelayed(moveCommand);
    document->MoveToSelection(document->GetSelectionGeometry().topLeft() + QPoint(-30, 12));
    stack->commit();
    // Recorded after the commit, since Record checks the stack index.
    Record(true);

    // The selection transformed, then warped.
    auto* turned = new TransformSelectionCommandData;
    turned->SetUndoImage(document->GetSelectionMask(), document->GetSelectionGeometry().topLeft());
    // Qt applies the rotation before the translation, so the mask's local origin stays at the old
    // top left and the selection turns about that corner.
    QTransform turn = QTransform::fromTranslate(document->GetSelectionGeometry().left(),
                                                document->GetSelectionGeometry().top());
    turn.rotate(20);
    turned->SetTransform(turn);
    Step(new TransformSelectionCommand(document), turned);
    auto* warped = new WarpSelectionCommandData;
    // Read again, because the transform has just replaced the mask and its position.
    warped->SetUndoImage(document->GetSelectionMask(), document->GetSelectionGeometry().topLeft());
    warped->SetRedoImage(ramp, QPoint(7, 9));
    Step(new WarpSelectionCommand(document), warped);

    // A warp of the group's member, made by the tool before the push.
    {
        auto* warp = new WarpLayerCommandData;
        warp->SetLayerID(5);
        warp->SetUndoGeometry(document->GetLayerRect(5));
        // Rectangle and pixels must be taken before SetLayerImage and SetLayerPosition below
        // overwrite them.
        warp->SetUndoImage(Layer(5));
        const VLImageRGBA32 result = PatternImage(90, 50, 31, false);
        warp->SetRedoGeometry(QRect(QPoint(30, 70), result.Size()));
        warp->SetRedoImage(result);
        // The document gets the same image and position as the redo side, so the state recorded
        // now is also the one a later redo must produce.
        document->SetLayerImage(5, result);
        document->SetLayerPosition(5, QPoint(30, 70));
        Step(new WarpLayerCommand(document, false), warp);
    }
    // A warp of the plain text: rendered by every redo.
    {
        auto* warp = new WarpLayerCommandData;
        warp->SetLayerID(2);
        warp->SetUndoGeometry(document->GetLayerRect(2));
        warp->SetUndoImage(Layer(2));
        warp->SetUndoTextTransform(QTransform());
        // Image and rectangle are the same on both sides, so the text transform is what sets redo
        // apart from undo. The shear moves a point 10 down by 3 to the right.
        warp->SetRedoTextTransform(QTransform().shear(0.3, 0.0));
        warp->SetRedoGeometry(document->GetLayerRect(2));
        warp->SetRedoImage(Layer(2));
        Step(new WarpLayerCommand(document, false), warp);
    }
    // A warp of the photo's mask, made by the tool before the push.
    {
        auto* warp = new WarpMaskCommandData;
        warp->SetLayerID(1);
        warp->SetUndoGeometry(document->GetMaskRect(1));
        warp->SetUndoImage(Mask(1));
        const VLImageRGBA32 result = PatternImage(150, 100, 41, false);
        // The mask starts at x -10, so a negative position has to survive undo and redo too.
        warp->SetRedoGeometry(QRect(QPoint(-10, 35), result.Size()));
        warp->SetRedoImage(result);
        document->SetLayerMask(1, result);
        document->SetMaskPosition(1, QPoint(-10, 35));
        Step(new WarpMaskCommand(document, false), warp);
    }

    // A flip of the member and the (sheared) plain text, then a rotation of
    // two masks.
    {
        auto* flip = new TransformCommandData;
        for (uint i : {2u, 5u})
            flip->SetUndoLayerImage(i, Layer(i), document->GetLayerRect(i).topLeft());
        const QRect member = document->GetLayerRect(5);
        // With the member at (30, 70) and 90 wide, the first factor maps x to 150 - x and the
        // second adds (30, 70), so (x, y) becomes (180 - x, y + 70). The same transform serves
        // both layers.
        flip->SetTransform(QTransform(-1, 0, 0, 1, 2 * member.left() + member.width(), 0) *
                           QTransform::fromTranslate(member.left(), member.top()));
        // The text still carries the shear of the earlier warp, so this must be read before the
        // push.
        flip->SetOldTransform(document->GetTextTransformation(2).toTransform());
        Step(new TransformCommand(document, false), flip);
    }
    {
        auto* rotate = new TransformCommandData;
        for (uint i : {1u, 6u})
            rotate->SetUndoLayerImage(i, Mask(i), document->GetMaskRect(i).topLeft());
        QTransform t;
        // The rotation by 45 degrees acts first, then the move, so the origin lands on (150, 100).
        t.translate(150, 100).rotate(45);
        rotate->SetTransform(t);
        Step(new TransformCommand(document, true), rotate);
    }

    // Images loaded into the member and into the group's mask.
    {
        auto* loaded = new KTChangeRasterData;
        loaded->SetLayerID(5);
        loaded->SetUndoImage(document->GetLayerRect(5).topLeft(), Layer(5));
        loaded->SetRedoImage(QPoint(120, 90), PatternImage(50, 40, 51));
        Step(new KTChangeLayerRasterCommand(document, true), loaded);
    }
    {
        auto* loaded = new KTChangeRasterData;
        loaded->SetLayerID(4);
        loaded->SetUndoImage(document->GetMaskRect(4).topLeft(), Mask(4));
        // This image is flat, while the one loaded into the member is tiled, so both storage forms
        // pass through the command data.
        loaded->SetRedoImage(QPoint(3, 4), PatternImage(280, 190, 61, false));
        Step(new KTChangeMaskRasterCommand(document, true), loaded);
    }

    // 17 steps give 18 snapshots, so the last row is 17.
    const int last = int(snapshots.size()) - 1;
    for (int row = last - 1; row >= 0; --row) {
        Flush();
        stack->undo();
        // Stops here on a mismatch, as the remaining rows would be compared with the wrong
        // snapshots.
        ASSERT_EQ(stack->index(), row);
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(snapshots[size_t(row)]), "") << "undo to row " << row;
        // Rows 6 and 7 share the number 6, because the selection from a mask did not count.
        // Undoing that step must leave the number as it is.
        EXPECT_EQ(document->GetDocumentState(), states[size_t(row)]) << "undo to row " << row;
    }
    // Starts from the row 0 that the undo loop has reached, so the redo runs on restored documents
    // and not on the original ones.
    for (int row = 1; row <= last; ++row) {
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(snapshots[size_t(row)]), "") << "redo to row " << row;
        EXPECT_EQ(document->GetDocumentState(), states[size_t(row)]) << "redo to row " << row;
    }
    EXPECT_FALSE(KestBlendingSuspended(document));
}
