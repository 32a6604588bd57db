// Colour samplers added, removed, cleared and dragged under undo: points
// come back at their rows with their display formats, rows the model does
// not have are refused, and foreign data changes nothing.
#include "KestDocumentFixture.h"

#include "ColorSamplesCommand.h"
#include "ColorSamplesCommandData.h"
#include "PathCommandData.h"

#include <KTColorSampleModel.h>

namespace {

using Format = KTColorSampleModel::SampleFormat;

// Runs sampler commands against the document's sample model and compares rows as text, which
// covers point and format together; radii are compared on their own.
class ColorSamplesCommandTest : public KestDocumentFixture
{
protected:
    void SetUp() override
    {
        KestDocumentFixture::SetUp();
        model = document->GetColorSamples();
        ASSERT_NE(model, nullptr);
    }

    // Points (i * 10, i) with formats alternating RGB and CMYK.
    void AddRows(int count)
    {
        // Each row is inserted at index i, so the model should be empty beforehand; otherwise the
        // new rows land in front of the old ones. Row 3 becomes point (30,3) with format 1, which
        // Rows() gives as "30,3/1".
        for (int i = 0; i < count; ++i) {
            model->InsertPoint(i, QPoint(i * 10, i), QColor());
            model->SetDisplayFormat(i, Format(i % 2));
        }
    }

    // "x,y/format" per row.
    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows << QStringLiteral("%1,%2/%3").arg(model->GetPoint(r).x()).arg(model->GetPoint(r).y()).arg(
                        int(model->GetDisplayFormat(r)));
        return rows;
    }

    QList<int> Radii() const
    {
        QList<int> radii;
        for (int r = 0; r < model->rowCount(); ++r)
            radii << model->GetSampleRadius(r);
        return radii;
    }

    // Hides the base fixture's Push and wraps the data in a new ColorSamplesCommand, so the tests
    // pass only the data.
    void Push(KestCommandData* data) { KestDocumentFixture::Push(new ColorSamplesCommand(document), data); }

    KTColorSampleModel* model = nullptr;
};

} // namespace

TEST_F(ColorSamplesCommandTest, PointsComeBackAtTheirRowsWithTheirFormats)
{
    AddRows(5);
    const QStringList start = Rows();

    auto* add = new ColorSamplesCommandDataAdd;
    add->SetSamplePoint(QPoint(7, 8));
    Push(add);
    EXPECT_EQ(Rows().last(), "7,8/0");
    // Changed directly on the model, not through the stack. The command can learn of it only when
    // the undo removes the row, and the redo must then bring back 1 instead of the initial 0.
    model->SetDisplayFormat(5, KTColorSampleModel::SampleCMYK);
    stack->undo();
    EXPECT_EQ(Rows(), start);
    Flush();
    stack->redo();
    EXPECT_EQ(Rows().last(), "7,8/1") << "the format it had before the undo";

    stack->undo();
    auto* remove = new ColorSamplesCommandDataRemove;
    // The data names only the row and its point. The format 1 of row 3 has to be noted by the
    // command when it removes the row, or the comparison after the undo fails.
    remove->SetSamplePoint(3, QPoint(30, 3));
    Push(remove);
    EXPECT_EQ(Rows().size(), 4);
    Flush();
    stack->undo();
    EXPECT_EQ(Rows(), start);

    auto* move = new ColorSamplesCommandDataMove;
    // The point is an offset, not a target: (20,2) plus (5,-3) gives (25,-1), and the undo
    // subtracts it again.
    move->SetData(2, QPoint(5, -3));
    Push(move);
    EXPECT_EQ(Rows()[2], "25,-1/0");
    stack->undo();
    EXPECT_EQ(Rows()[2], "20,2/0");
    stack->redo();
    EXPECT_EQ(Rows()[2], "25,-1/0");

    // Collected before the clear is pushed, since the data needs the points while the rows still
    // exist.
    std::vector<QPoint> points;
    for (int r = 0; r < model->rowCount(); ++r)
        points.push_back(model->GetPoint(r));
    const QStringList moved = Rows();
    auto* clear = new ColorSamplesCommandDataClear;
    clear->SetData(points);
    Push(clear);
    EXPECT_EQ(model->rowCount(), 0);
    Flush();
    stack->undo();
    EXPECT_EQ(Rows(), moved);
    // The add, the remove and the clear are all undone, and only the move was redone.
    EXPECT_EQ(document->GetDocumentState(), 1) << "the move is the one step left";
}

TEST_F(ColorSamplesCommandTest, RowsTheModelDoesNotHaveAreRefusedWithoutThrowing)
{
    AddRows(2);
    LogCapture log;
    auto* remove = new ColorSamplesCommandDataRemove;
    remove->SetSamplePoint(7, QPoint());
    Push(remove);
    auto* move = new ColorSamplesCommandDataMove;
    move->SetData(-1, QPoint(1, 1));
    Push(move);
    // One undo for each of the two refused commands; neither may add a row or shift one.
    stack->undo();
    stack->undo();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_TRUE(log.Has(QStringLiteral("Wrong sample row = 7")));

    // Clear data holding more points than the model had rows: the rows
    // without a recorded format come back in the plain one.
    auto* clear = new ColorSamplesCommandDataClear;
    // The model has two rows, so formats 0 and 1 are on record for the first two points and none
    // for (99,99), which comes back with 0.
    clear->SetData({QPoint(0, 0), QPoint(10, 1), QPoint(99, 99)});
    Push(clear);
    stack->undo();
    EXPECT_EQ(Rows(), QStringList({"0,0/0", "10,1/1", "99,99/0"}));

    // An undo of an add on an empty model removes nothing.
    model->removeRows(0, model->rowCount());
    // Restarts the count, so the final check depends only on the add and its undo.
    document->SetDocumentState(0);
    auto* add = new ColorSamplesCommandDataAdd;
    add->SetSamplePoint(QPoint(1, 1));
    Push(add);
    // Takes the added row away behind the command's back. The undo then finds no row to remove,
    // yet the state must return to 0.
    model->removeRows(0, model->rowCount());
    stack->undo();
    EXPECT_EQ(document->GetDocumentState(), 0);
}

TEST_F(ColorSamplesCommandTest, SamplersComeBackWithTheirRadii)
{
    AddRows(3);
    // Gives the radii 1, 3 and 5, all different from each other and from the 0 a new sampler gets.
    for (int r = 0; r < 3; ++r)
        model->SetSampleRadius(r, 2 * r + 1);
    const QList<int> start = Radii();

    auto* remove = new ColorSamplesCommandDataRemove;
    remove->SetSamplePoint(1, model->GetPoint(1));
    Push(remove);
    Flush();
    stack->undo();
    EXPECT_EQ(Radii(), start) << "a removed sampler";
    // Runs the removal a second time, so the radius has to be recorded again from the restored
    // row.
    stack->redo();
    stack->undo();
    EXPECT_EQ(Radii(), start) << "removed again";

    auto* move = new ColorSamplesCommandDataMove;
    move->SetData(2, QPoint(4, 4));
    Push(move);
    Flush();
    stack->undo();
    stack->redo();
    EXPECT_EQ(Radii(), start) << "a moved sampler";

    std::vector<QPoint> points;
    for (int r = 0; r < model->rowCount(); ++r)
        points.push_back(model->GetPoint(r));
    auto* clear = new ColorSamplesCommandDataClear;
    // Only points are handed over; the three radii must come from what the command noted while
    // clearing.
    clear->SetData(points);
    Push(clear);
    Flush();
    stack->undo();
    EXPECT_EQ(Radii(), start) << "cleared samplers";

    // A new sampler takes the plain radius; the radius it was given later
    // comes back with it after an undo and a redo.
    auto* add = new ColorSamplesCommandDataAdd;
    add->SetSamplePoint(QPoint(7, 8));
    Push(add);
    EXPECT_EQ(Radii(), start + QList<int>{0});
    // Set outside the stack, so the undo has to pick up the 4 as it removes the row; the redo then
    // yields 1, 3, 5, 4.
    model->SetSampleRadius(3, 4);
    stack->undo();
    Flush();
    stack->redo();
    EXPECT_EQ(Radii(), start + QList<int>{4}) << "an added sampler";
}

TEST_F(ColorSamplesCommandTest, AnUndoPutsBackOnlyARowItsRedoRemoved)
{
    AddRows(2);
    const QStringList start = Rows();
    // One row below the range, the first one past the end of two rows, and one well beyond it.
    for (int row : {-1, 2, 7}) {
        SCOPED_TRACE(row);
        // Starts each pass from the same two rows, so a failure in one does not spill into the
        // next.
        model->removeRows(0, model->rowCount());
        AddRows(2);
        LogCapture log;
        auto* remove = new ColorSamplesCommandDataRemove;
        // The point (50,50) belongs to neither row, so a row wrongly put back by the undo would
        // show up in Rows().
        remove->SetSamplePoint(row, QPoint(50, 50));
        Push(remove);
        EXPECT_EQ(Rows(), start);
        Flush();
        stack->undo();
        EXPECT_EQ(Rows(), start);
        EXPECT_TRUE(log.Has(QStringLiteral("Wrong sample row = %1").arg(row)));
    }
}

TEST_F(ColorSamplesCommandTest, ForeignDataChangesNothing)
{
    AddRows(1);
    LogCapture log;
    // Path data in a sampler command: the type does not match, so neither the push nor the undo
    // may touch the model.
    auto* path = new InsertPathCommandData;
    path->SetPathIndex(0);
    Push(path);
    stack->undo();
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_TRUE(log.Has(QStringLiteral("Error input data.")));
}
