// Selections under undo: shapes and ready-made masks combined with the
// present selection by each operation, the outline moved by a drag,
// transformed and warped masks; each undone to the recorded mask and offset
// and redone through the undo files. Data that could not be read back
// leaves the user's selection alone.
#include "KestDocumentFixture.h"

#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "SelectionCopyMoveCommand.h"
#include "SelectionCopyMoveCommandData.h"
#include "SelectionMoveCommand.h"
#include "SelectionMoveCommandData.h"
#include "TransformSelectionCommand.h"
#include "TransformSelectionCommandData.h"
#include "WarpSelectionCommand.h"
#include "WarpSelectionCommandData.h"

#include <KTSelectionMaskHelper.h>

#include <QPainterPath>
#include <QSignalSpy>

namespace {

using Op = SelectionCommandData::LogicalOp;

VLImageRGBA32 Selected(int width, int height, quint32 pixel = 0xFF000000u)
{
    VLImageRGBA32 mask(width, height, false);
    mask.Fill(KTRGBA32i(pixel));
    return mask;
}

QPainterPath Rect(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

class SelectionCommandsTest : public KestDocumentFixture
{
protected:
    void SetUp() override
    {
        KestDocumentFixture::SetUp();
        document->SetDocumentSize(QSize(400, 300));
    }

    // The selection as it stands: mask and geometry.
    struct Selection
    {
        VLImageRGBA32 mask;
        QRect geometry;
        bool operator==(const Selection& other) const
        {
            return geometry == other.geometry && mask == other.mask;
        }
    };
    Selection Current() const { return {document->GetSelectionMask(), document->GetSelectionGeometry()}; }
    void Select(const VLImageRGBA32& mask, const QPoint& offset) { document->SetSelectionMask(mask, offset); }

    void PushShape(Op op, const QPainterPath& shape)
    {
        auto* data = new SelectionCommandData;
        data->SetSelectionOp(op);
        data->SetSelectionGeometry(shape);
        data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        auto* command = new SelectionCommand(document);
        command->SetCommandData(data);
        stack->push(command);
    }

    void PushMask(Op op, const VLImageRGBA32& mask, const QPoint& offset, bool flag = true)
    {
        auto* data = new MWSelectionCommandData;
        data->SetRedoSel(offset, mask, op);
        data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        data->SetNoUndoSelection(!document->HasSelection());
        auto* command = new MWSelectionCommand(document, flag);
        command->SetCommandData(data);
        stack->push(command);
    }

    // Undo and redo through the undo files give back `before` and `after`.
    void ExpectRoundTrip(const Selection& before, const Selection& after, const char* what)
    {
        Flush();
        stack->undo();
        EXPECT_TRUE(Current() == before) << what << ": undo";
        Flush();
        stack->redo();
        EXPECT_TRUE(Current() == after) << what << ": redo";
    }
};

TEST_F(SelectionCommandsTest, ShapesCombineWithThePresentSelectionByEachOperation)
{
    struct Case
    {
        const char* what;
        bool startSelected; // a 100 x 100 selection at (50, 50)
        Op op;
        QRectF shape;
        QRect geometry;    // the mask's offset and size after the redo
        bool hasSelection;
        QPoint cleared = QPoint(-1, -1); // a canvas point no longer selected
    };
    const Case cases[] = {
        {"replace at fractions", true, SelectionCommandData::Replace, QRectF(10.6, 20.4, 30.7, 40.9),
         QRect(11, 20, 30, 40), true},
        {"deselect", true, SelectionCommandData::Replace, QRectF(), QRect(0, 0, 0, 0), false},
        {"unite with nothing selected", false, SelectionCommandData::Unite, QRectF(5, 6, 20, 10), QRect(5, 6, 20, 10),
         true},
        {"unite beyond the selection", true, SelectionCommandData::Unite, QRectF(140, 20, 30, 40),
         QRect(50, 20, 120, 130), true},
        {"intersect without overlap", true, SelectionCommandData::Intersect, QRectF(0, 0, 20, 20), QRect(0, 0, 0, 0),
         false},
        {"intersect in part", true, SelectionCommandData::Intersect, QRectF(120, 100, 80, 80),
         QRect(120, 100, 30, 50), true},
        {"subtract a hole", true, SelectionCommandData::Subtract, QRectF(60, 60, 10, 10), QRect(50, 50, 100, 100),
         true, QPoint(65, 65)},
        {"subtract a side", true, SelectionCommandData::Subtract, QRectF(40, 40, 120, 30), QRect(50, 70, 100, 80),
         true},
    };
    for (const Case& c : cases) {
        document->ClearSelection();
        document->MoveToSelection(QPoint(0, 0));
        if (c.startSelected)
            Select(Selected(100, 100), QPoint(50, 50));
        const Selection before = Current();
        const int state = document->GetDocumentState();
        PushShape(c.op, c.shape.isNull() ? QPainterPath() : Rect(c.shape));
        EXPECT_EQ(document->GetSelectionGeometry(), c.geometry) << c.what;
        EXPECT_EQ(document->HasSelection(), c.hasSelection) << c.what;
        EXPECT_EQ(document->GetDocumentState(), state + 1) << c.what;
        if (c.cleared.x() >= 0) {
            const QPoint inMask = c.cleared - c.geometry.topLeft();
            EXPECT_EQ(document->GetSelectionMask().GetPixel(inMask.x(), inMask.y()), 0u) << c.what;
        }
        ExpectRoundTrip(before, Current(), c.what);
    }
}

// A shape that starts or ends at a fraction adds (or keeps) every pixel
// whose centre it covers: its last column and row, and at negative
// coordinates its first ones, are not cut off.
TEST_F(SelectionCommandsTest, ShapesAtFractionsSelectEveryPixelTheyCover)
{
    struct Case
    {
        const char* what;
        Op op;
        QRectF shape;
    };
    const Case cases[] = {
        {"unite ending at fractions", SelectionCommandData::Unite, QRectF(10.6, 20.4, 30.7, 40.9)},
        {"unite at negative fractions", SelectionCommandData::Unite, QRectF(-5.7, -3.7, 20.1, 10.1)},
        {"intersect ending at fractions", SelectionCommandData::Intersect, QRectF(10.6, 20.4, 30.7, 40.9)},
    };
    for (const Case& c : cases) {
        document->ClearSelection();
        document->MoveToSelection(QPoint(0, 0));
        if (c.op == SelectionCommandData::Intersect)
            Select(Selected(500, 400), QPoint(-50, -50));
        const Selection before = Current();
        PushShape(c.op, Rect(c.shape));
        const QRect mask = document->GetSelectionGeometry();
        QStringList wrong;
        const QRect around = c.shape.toAlignedRect().adjusted(-2, -2, 2, 2);
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                const QPoint inMask = QPoint(x, y) - mask.topLeft();
                const bool selected = mask.contains(QPoint(x, y)) &&
                                      document->GetSelectionMask().GetPixel(inMask.x(), inMask.y()) != 0u;
                if (selected != c.shape.contains(QPointF(x + 0.5, y + 0.5)))
                    wrong << QStringLiteral("(%1, %2)").arg(x).arg(y);
            }
        }
        EXPECT_TRUE(wrong.isEmpty()) << c.what << ": " << wrong.mid(0, 5).join(' ').toStdString();
        ExpectRoundTrip(before, Current(), c.what);
    }
}

TEST_F(SelectionCommandsTest, ARedoAndAnUndoEachEmitOneChangeAfterAtMostOneMove)
{
    Select(Selected(100, 100), QPoint(50, 50));
    QStringList order;
    QObject::connect(document, &KTDocumentInterface::AboutSelectionMove, [&] { order << "about"; });
    QObject::connect(document, &KTDocumentInterface::SelectionMovedTo, [&] { order << "moved"; });
    QObject::connect(document, &KTDocumentInterface::SelectionChanged, [&] { order << "changed"; });
    PushShape(SelectionCommandData::Replace, Rect(QRectF(5, 5, 10, 10)));
    EXPECT_EQ(order, QStringList({"about", "moved", "changed"}));
    order.clear();
    stack->undo();
    EXPECT_EQ(order, QStringList({"about", "moved", "changed"}));
}

TEST_F(SelectionCommandsTest, MasksCombineWithThePresentSelectionByEachOperation)
{
    struct Case
    {
        const char* what;
        Op op;
        QRect mask; // a fully selected mask placed here
        QRect geometry;
        bool hasSelection;
    };
    const Case cases[] = {
        {"unite inside", SelectionCommandData::Unite, QRect(60, 60, 10, 10), QRect(50, 50, 100, 100), true},
        {"unite beyond", SelectionCommandData::Unite, QRect(0, 60, 10, 10), QRect(0, 50, 150, 100), true},
        {"intersect without overlap", SelectionCommandData::Intersect, QRect(0, 0, 10, 10), QRect(), false},
        {"intersect in part", SelectionCommandData::Intersect, QRect(140, 0, 40, 60), QRect(140, 50, 10, 10), true},
        {"subtract all", SelectionCommandData::Subtract, QRect(0, 0, 300, 300), QRect(50, 50, 100, 100), false},
        {"replace", SelectionCommandData::Replace, QRect(7, 8, 9, 10), QRect(7, 8, 9, 10), true},
    };
    for (const Case& c : cases) {
        Select(Selected(100, 100), QPoint(50, 50));
        const Selection before = Current();
        const int state = document->GetDocumentState();
        PushMask(c.op, Selected(c.mask.width(), c.mask.height()), c.mask.topLeft());
        EXPECT_EQ(document->GetSelectionGeometry(), c.geometry) << c.what;
        EXPECT_EQ(document->HasSelection(), c.hasSelection) << c.what;
        EXPECT_EQ(document->GetDocumentState(), state) << c.what << ": a mask selection is no change of the document";
        ExpectRoundTrip(before, Current(), c.what);
    }
}

TEST_F(SelectionCommandsTest, AMaskSelectionAlreadyMadeIsOnlyRecordedAndItsUndoClearsWhenThereWasNone)
{
    ASSERT_FALSE(document->HasSelection());
    const VLImageRGBA32 mask = Selected(30, 20);
    auto* data = new MWSelectionCommandData;
    data->SetRedoSel(QPoint(4, 5), mask, SelectionCommandData::Replace);
    data->SetNoUndoSelection(true);
    // The caller puts in the selection itself; the undo of "none before"
    // clears whatever is there then.
    Select(mask, QPoint(4, 5));
    QSignalSpy changed(document, &KTDocumentInterface::SelectionChanged);
    auto* command = new MWSelectionCommand(document, false);
    command->SetCommandData(data);
    stack->push(command);
    EXPECT_EQ(changed.count(), 0);
    Flush();
    stack->undo();
    EXPECT_FALSE(document->HasSelection());
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(0, 0, 0, 0));
    Flush();
    stack->redo();
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(4, 5, 30, 20));
    EXPECT_TRUE(document->GetSelectionMask() == mask);
}

TEST_F(SelectionCommandsTest, ADraggedOutlineIsOneStepThatMovesOnlyTheOffset)
{
    const VLImageRGBA32 mask = Selected(40, 40, 0x80000000u);
    Select(mask, QPoint(10, 10));
    auto* data = new SelectionMoveCommandData;
    data->SetUndoPosition(QPoint(10, 10));
    auto* command = new SelectionMoveCommand(document);
    command->SetCommandData(data);
    stack->pushDelayed(command);
    EXPECT_EQ(document->GetDocumentState(), 1);
    document->MoveToSelection(QPoint(70, 30)); // the live drag
    QSignalSpy moved(document, &KTDocumentInterface::SelectionMovedTo);
    stack->commit();
    EXPECT_EQ(moved.count(), 0) << "the selection is already where the redo puts it";
    EXPECT_EQ(document->GetDocumentState(), 1);
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(10, 10, 40, 40));
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(70, 30, 40, 40));
    EXPECT_TRUE(document->GetSelectionMask() == mask);
    EXPECT_EQ(document->GetDocumentState(), 1);
}

TEST_F(SelectionCommandsTest, ATransformedMaskIsResampledFromTheRecordedOneAndCutToItsPixels)
{
    // A 40 x 20 mask with a selected block at its right end.
    VLImageRGBA32 recorded(40, 20, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            recorded.SetPixel(x, y, 0xFF000000u);
    Select(recorded, QPoint(100, 100));
    const Selection before = Current();
    auto push = [&](const QTransform& transform) {
        auto* data = new TransformSelectionCommandData;
        data->SetUndoImage(recorded, QPoint(100, 100));
        data->SetTransform(transform);
        auto* command = new TransformSelectionCommand(document);
        command->SetCommandData(data);
        stack->push(command);
    };
    // The identity keeps the selected block only, at the canvas origin: the
    // transform alone places the mask.
    push(QTransform());
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(20, 0, 20, 20));
    ExpectRoundTrip(before, Current(), "identity");
    stack->undo();

    // A quarter turn about the origin followed by a move: W x H becomes H x W.
    push(QTransform().rotate(90) * QTransform::fromTranslate(200, 50));
    const QRect turned = document->GetSelectionGeometry();
    EXPECT_EQ(turned.size(), QSize(20, 20));
    EXPECT_EQ(turned.topLeft(), QPoint(180, 70));
    ExpectRoundTrip(before, Current(), "quarter turn");

    // A fractional width is truncated.
    stack->undo();
    push(QTransform::fromScale(1.26, 1.0));
    EXPECT_EQ(document->GetSelectionGeometry().width(), 25); // 20 selected columns x 1.26 = 25.2
    EXPECT_EQ(document->GetDocumentState(), 1);
}

TEST_F(SelectionCommandsTest, AWarpedMaskSwapsWholeMasksWithTheirOffsets)
{
    const VLImageRGBA32 before = Selected(30, 30, 0x40000000u);
    const VLImageRGBA32 after = Selected(50, 10);
    Select(before, QPoint(3, 4));
    auto* data = new WarpSelectionCommandData;
    data->SetUndoImage(before, QPoint(3, 4));
    data->SetRedoImage(after, QPoint(60, 70));
    auto* command = new WarpSelectionCommand(document);
    command->SetCommandData(data);
    QSignalSpy changed(document, &KTDocumentInterface::SelectionChanged);
    stack->push(command);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(60, 70, 50, 10));
    ExpectRoundTrip({before, QRect(3, 4, 30, 30)}, {after, QRect(60, 70, 50, 10)}, "warp");
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// Data whose payload was released and not read back (a damaged undo file):
// every selection step leaves the selection and the document state alone,
// in both directions.
TEST_F(SelectionCommandsTest, DataWithoutPayloadLeavesTheSelectionAlone)
{
    const VLImageRGBA32 mask = Selected(20, 20);
    Select(mask, QPoint(5, 5));
    struct Case
    {
        const char* what;
        KestCommand* command;
        KestCommandData* data;
    };
    const Case cases[] = {
        {"shape", new SelectionCommand(document), new SelectionCommandData},
        {"mask", new MWSelectionCommand(document, true), new MWSelectionCommandData},
        {"move", new SelectionMoveCommand(document), new SelectionMoveCommandData},
        {"transform", new TransformSelectionCommand(document), new TransformSelectionCommandData},
        {"warp", new WarpSelectionCommand(document), new WarpSelectionCommandData},
        {"copy move", new SelectionCopyMoveCommand(document), new SelectionCopyMoveCommandData},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KestCommand> command(c.command);
        std::unique_ptr<KestCommandData> data(c.data);
        QSignalSpy changed(document, &KTDocumentInterface::SelectionChanged);
        command->redoExec(data.get());
        command->undoExec(data.get());
        EXPECT_EQ(changed.count(), 0) << c.what;
        EXPECT_EQ(document->GetSelectionGeometry(), QRect(5, 5, 20, 20)) << c.what;
        EXPECT_TRUE(document->GetSelectionMask() == mask) << c.what;
        EXPECT_EQ(document->GetDocumentState(), 0) << c.what;
    }
}

TEST_F(SelectionCommandsTest, MoveDataIsWrittenAndReadWholeOrNotAtAll)
{
    SelectionMoveCommandData data;
    EXPECT_FALSE(data.Serialize(nullptr));
    EXPECT_FALSE(data.Deserialize(nullptr)) << "no reader is no success";
}

} // namespace
