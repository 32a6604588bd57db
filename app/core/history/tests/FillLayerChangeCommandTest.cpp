// New fills of colour-fill layers under undo: the colour or every field of
// the gradient goes and comes back with the layer's pixels, the state
// follows, and a layer of another kind is left alone.
#include "KestLayerFixture.h"

#include "ColorFillLayerChangeCommand.h"
#include "ColorFillLayerChangeCommandData.h"
#include "GradientFillLayerChangeCommand.h"
#include "GradientFillLayerChangeCommandData.h"
#include "KestDocumentSnapshot.h"

#include <GradientFillLayerData.h>
#include <QSignalSpy>

namespace {

// The tests rely on the layers made by BuildEveryKind: 6 is a colour fill, 7 a gradient fill, and
// 2 is not a colour fill. Each test compares whole snapshots taken before and after the push with
// the document after undo and redo.
class FillChangeTest : public KestLayerFixture
{
protected:
    // The old colour comes from the caller and is not read from the layer. It has to match what
    // the layer holds, or an undo would bring back a different colour.
    ColorFillLayerChangeCommandData* ColorChange(unsigned int index, const QColor& before, const QColor& after)
    {
        auto* data = new ColorFillLayerChangeCommandData;
        data->SetLayerID(index);
        data->SetPrevColor(before);
        data->SetNewColor(after);
        return data;
    }
};

} // namespace

TEST_F(FillChangeTest, ANewColourIsUndoneAndRedone)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    // Connected after the layers are built, so it holds only signals sent from the push on.
    QSignalSpy changed(document, &KTDocumentInterface::LayerDataChanged);
    Push(new ColorFillLayerChangeCommand(document), ColorChange(6, QColor(20, 90, 200, 180), QColor(Qt::yellow)));
    QColor color;
    ASSERT_TRUE(document->GetFillColor(6, color));
    EXPECT_EQ(color, QColor(Qt::yellow));
    EXPECT_EQ(document->GetDocumentState(), 1);
    // Has to be an ASSERT, because last() must not be called on an empty list.
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toUInt(), 6u);
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
    // If the change left no trace in the snapshot, the undo check below would pass without proving
    // anything.
    EXPECT_NE(after.Difference(before), "");

    // A flush comes before the undo and before the redo, so that both directions run on data from
    // the undo file and not on the objects made here.
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
    EXPECT_EQ(document->GetDocumentState(), 1);
}

TEST_F(FillChangeTest, EveryFieldOfAGradientComesBack)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    FillLayerDataBase* fill = nullptr;
    ASSERT_TRUE(document->GetFillData(7, fill));
    // Copied by value before the push, since the pointer leads to the layer's fill, which the
    // command is about to replace. The cast is not checked, so layer 7 has to be a gradient fill.
    const GradientFillLayerData previous = *dynamic_cast<GradientFillLayerData*>(fill);
    // Only the line and the stops are set. The other fields keep their defaults, and the
    // comparison after the push expects those defaults in the layer too.
    GradientFillLayerData next;
    next.baseLine = QLineF(0, 0, 50, 50);
    next.gradientStops = {{0.5, QColor(Qt::cyan)}};

    auto* data = new GradientFillLayerChangeCommandData;
    data->SetLayerID(7);
    data->SetPrevData(previous);
    data->SetNewData(next);
    Push(new GradientFillLayerChangeCommand(document), data);
    // The fill is asked for again, because the pointer from before the push may no longer be the
    // layer's record.
    ASSERT_TRUE(document->GetFillData(7, fill));
    EXPECT_TRUE(*dynamic_cast<GradientFillLayerData*>(fill) == next);
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
    EXPECT_NE(after.Difference(before), "");

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << "fields and pixels";
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
}

// A layer index that names no fill layer of the fill type changes nothing
// and steps no state; a missing record is logged.
TEST_F(FillChangeTest, OtherLayersAreLeftAlone)
{
    BuildEveryKind();
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    // Layer 2 is no colour fill at all; layer 7 is a fill, but of the other type. The gradient
    // change for layer 6 below is the reverse case.
    Push(new ColorFillLayerChangeCommand(document), ColorChange(2, Qt::black, Qt::white));
    Push(new ColorFillLayerChangeCommand(document), ColorChange(7, Qt::black, Qt::white));
    auto* gradient = new GradientFillLayerChangeCommandData;
    gradient->SetLayerID(6);
    gradient->SetNewData(GradientFillLayerData());
    Push(new GradientFillLayerChangeCommand(document), gradient);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    // Three commands were pushed, so a state that followed the pushes would be 3 here, and the
    // undo below would lower it.
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->undo();
    EXPECT_EQ(document->GetDocumentState(), 0);

    LogCapture log;
    ColorFillLayerChangeCommand orphan(nullptr);
    ColorFillLayerChangeCommandData data;
    // Called directly, without a stack, so that the command meets its missing document right away.
    orphan.redoExec(&data);
    EXPECT_TRUE(log.Has(QStringLiteral("Error command. No Document or No CommandData.")));
}

// A duplicated fill layer has a fill of its own: a new colour or gradient
// for the copy leaves the source's record and pixels as they were, through
// undo and redo too.
TEST_F(FillChangeTest, ADuplicatedFillLayerChangesAloneThroughUndoAndRedo)
{
    struct Case
    {
        const char* name;
        unsigned int layer;
    };
    for (const Case& c : {Case{"solid", 6}, Case{"gradient with a mask", 7}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BuildEveryKind();
        ASSERT_TRUE(document->DuplicateLayer(c.layer, QString()));
        // The copy takes the index of its source and moves the source up by one: duplicating 6
        // leaves the copy at 6 and the source at 7.
        const unsigned int copy = c.layer, source = c.layer + 1;
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        if (c.layer == 6) {
            Push(new ColorFillLayerChangeCommand(document), ColorChange(copy, QColor(20, 90, 200, 180), Qt::yellow));
        } else {
            FillLayerDataBase* fill = nullptr;
            ASSERT_TRUE(document->GetFillData(copy, fill));
            GradientFillLayerData next;
            next.baseLine = QLineF(0, 0, 50, 50);
            next.gradientStops = {{0.5, QColor(Qt::cyan)}};
            auto* data = new GradientFillLayerChangeCommandData;
            data->SetLayerID(copy);
            // The previous gradient is read from the copy itself, so undo gives back what the copy
            // got from its source.
            data->SetPrevData(*dynamic_cast<GradientFillLayerData*>(fill));
            data->SetNewData(next);
            Push(new GradientFillLayerChangeCommand(document), data);
        }
        const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
        ASSERT_NE(after.Difference(before), "") << "the copy changed";
        // Layer indexes start at 1 and the snapshot's list at 0, so source layer 7 is layers[6].
        // Only the source's entry is compared here, as the copy is meant to differ.
        const KestLayerSnapshot& was = before.layers[int(source) - 1];
        const KestLayerSnapshot& is = after.layers[int(source) - 1];
        EXPECT_EQ(is.fillColor, was.fillColor) << "the source's colour";
        EXPECT_TRUE(is.gradient == was.gradient) << "the source's gradient";
        EXPECT_TRUE(is.image == was.image) << "the source's pixels";

        Flush();
        stack->undo();
        // The whole document is compared now, so a source that was altered by the undo would show
        // up as well.
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
        Flush();
        stack->redo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
    }
}
