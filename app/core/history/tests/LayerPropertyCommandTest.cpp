// The commands that change one property of layers: pending edits that meet
// each other, data that is refused, layers that are not (or no longer)
// there, adjustment layers recomposed, names of any length, and colour
// labels given back layer by layer.
#include "KestPropertyFixture.h"

#include "AdjustmentChangeCommand.h"
#include "AdjustmentChangeCommandData.h"
#include "ChangeBlendCommand.h"
#include "ChangeBlendModeCommandData.h"
#include "ChangeOpacityCommand.h"
#include "ChangeOpacityCommandData.h"
#include "ColorCommand.h"
#include "ColorCommandData.h"
#include "KestDocumentSnapshot.h"
#include "LayerNameChangeCommand.h"
#include "LayerNameChangeCommandData.h"
#include "NewGroupLayerData.h"
#include "TextLayerChangeCommand.h"

#include <stdexcept>

namespace {

class LayerPropertyTest : public KestPropertyFixture
{
protected:
    void SetUp() override
    {
        KestPropertyFixture::SetUp();
        BuildEveryKind();
    }

    void PushDelayed(KestCommand* command, KestCommandData* data)
    {
        command->SetCommandData(data);
        stack->pushDelayed(command);
    }

    static ChangeOpacityCommandData* Opacity(unsigned int layer, double before)
    {
        auto* data = new ChangeOpacityCommandData;
        data->SetLayerNuber(layer);
        data->SetOldOpacity(before);
        return data;
    }
};

} // namespace

// A blend mode picked while an opacity drag is pending first commits the
// drag: two rows, each undone on its own.
TEST_F(LayerPropertyTest, ASecondPendingEditCommitsTheFirst)
{
    const int rows = stack->count();
    PushDelayed(new ChangeOpacityCommand(document), Opacity(2, 0.8));
    document->SetLayerOpacity(2, 0.3);
    KestSettleOpacity(document);
    auto* blend = new ChangeBlendModeCommandData;
    blend->SetLayerNuber(2);
    blend->SetOldMode(3);
    PushDelayed(new ChangeBlendCommand(document), blend);
    EXPECT_EQ(stack->count(), rows + 2);
    EXPECT_EQ(document->GetDocumentState(), 2);
    document->SetLayerBlendMode(2, 7);
    stack->commit();
    EXPECT_EQ(document->GetDocumentState(), 2);

    stack->undo();
    EXPECT_EQ(document->GetLayerBlendMode(2), 3);
    stack->undo();
    KestSettleOpacity(document);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(2), 0.8);
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->redo();
    stack->redo();
    KestSettleOpacity(document);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(2), 0.3);
    EXPECT_EQ(document->GetLayerBlendMode(2), 7);
    EXPECT_EQ(document->GetDocumentState(), 2);
}

// Data of another class (the opacity's id is shared with the group
// records), of another kind or none at all is logged and changes nothing;
// the pending edit's step is taken back at the commit, so the count of
// unsaved changes does not drift.
TEST_F(LayerPropertyTest, RefusedDataLeavesTheStateWhereItWas)
{
    struct Case
    {
        const char* name;
        std::function<KestCommand*()> command;
        std::function<KestCommandData*()> data;
        QString message;
    };
    const QString opacityMessage = QStringLiteral("Command error. No Docuemnt or No CommandData.");
    const QString otherMessage = QStringLiteral("Error command. No Document or No CommandData.");
    const Case cases[] = {
        {"group record as opacity", [&] { return new ChangeOpacityCommand(document); },
         [] { return new NewGroupLayerData; }, opacityMessage},
        {"opacity as blend", [&] { return new ChangeBlendCommand(document); }, [] { return Opacity(2, 0.5); },
         otherMessage},
        {"no data", [&] { return new AdjustmentChangeCommand(document); }, [] { return nullptr; }, otherMessage},
        {"name as text", [&] { return new TextLayerChangeCommand(document); },
         [] { return new LayerNameChangeCommandData; }, otherMessage},
    };
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    for (const Case& c : cases) {
        LogCapture log;
        KestCommand* command = c.command();
        if (KestCommandData* data = c.data())
            command->SetCommandData(data);
        stack->pushDelayed(command);
        EXPECT_EQ(document->GetDocumentState(), 1) << c.name;
        stack->commit();
        EXPECT_EQ(document->GetDocumentState(), 0) << c.name;
        EXPECT_TRUE(log.Has(c.message)) << c.name;
        stack->undo();
        stack->redo();
        EXPECT_EQ(document->GetDocumentState(), 0) << c.name;
    }
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// Pushed without a pending edit after the caller changed the layer, the
// command records the layer's value and counts once, like any step.
TEST_F(LayerPropertyTest, APlainPushCountsOnce)
{
    document->SetLayerOpacity(6, 0.25);
    KestSettleOpacity(document);
    auto* data = Opacity(6, 0.5);
    data->SetNewOpacity(0.9);
    Push(new ChangeOpacityCommand(document), data);
    EXPECT_EQ(document->GetDocumentState(), 1);
    stack->undo();
    KestSettleOpacity(document);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(6), 0.5);
    EXPECT_EQ(document->GetDocumentState(), 0);
    stack->redo();
    KestSettleOpacity(document);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(6), 0.25);
}

// A layer outside the table reads as opacity 1.0 at the commit; no step
// sets anything or counts.
TEST_F(LayerPropertyTest, ALayerOutsideTheTableIsNoChange)
{
    for (unsigned int layer : {0u, 9u, 1000u}) {
        ChangeOpacityCommand command(document);
        ChangeOpacityCommandData data;
        data.SetLayerNuber(layer);
        data.SetOldOpacity(0.5);
        data.SetNewOpacity(0.5);
        command.BeginTransaction();
        command.EndTransaction(&data);
        double recorded = 0.0;
        ASSERT_TRUE(data.GetNewOpacity(recorded));
        EXPECT_DOUBLE_EQ(recorded, 1.0) << layer;
        command.redoExec(&data);
        command.undoExec(&data);
        LayerNameChangeCommand rename(document);
        LayerNameChangeCommandData name;
        name.SetLayerID(layer);
        name.SetNewName(QStringLiteral("Nobody"));
        rename.redoExec(&name);
        EXPECT_EQ(document->GetDocumentState(), 0) << layer;
    }
}

// Undo and redo give the session one blob and ask for the whole canvas; a
// layer that holds no adjustment is left alone, and a failing adjustment
// counts nothing, and neither does one that refuses the settings.
TEST_F(LayerPropertyTest, AdjustmentParametersRecomposeTheCanvas)
{
    const QByteArray previous = SessionOf(4);
    auto* data = new AdjustmentChangeCommandData;
    data->SetPrevParams(previous);
    data->SetLayerID(4);
    PushDelayed(new AdjustmentChangeCommand(document), data);
    QString session;
    ASSERT_TRUE(document->GetAdjustmentID(4, session));
    adjustment.SetParameter(session, KestTestAdjustment::Level, -25);
    const QByteArray edited = SessionOf(4);
    stack->commit();
    KestTakeBlendRequests(document);

    Flush();
    stack->undo();
    EXPECT_EQ(SessionOf(4), previous);
    EXPECT_TRUE(KestTakeBlendRequests(document).contains(QRect())) << "the whole canvas";
    Flush();
    stack->redo();
    EXPECT_EQ(SessionOf(4), edited);
    EXPECT_TRUE(KestTakeBlendRequests(document).contains(QRect()));
    EXPECT_EQ(document->GetDocumentState(), 1);

    AdjustmentChangeCommand raster(document);
    AdjustmentChangeCommandData other;
    other.SetLayerID(2);
    other.SetNewParams(previous);
    raster.redoExec(&other);
    EXPECT_EQ(document->GetDocumentState(), 1);

    AdjustmentChangeCommand failing(document);
    AdjustmentChangeCommandData throwing;
    throwing.SetLayerID(4);
    throwing.SetNewParams(previous);
    adjustment.throwOnSetBlob = true;
    EXPECT_THROW(failing.redoExec(&throwing), std::runtime_error);
    adjustment.throwOnSetBlob = false;
    EXPECT_EQ(document->GetDocumentState(), 1);

    // Settings the adjustment refuses are no step and recompose nothing.
    AdjustmentChangeCommand refused(document);
    AdjustmentChangeCommandData damaged;
    damaged.SetLayerID(4);
    damaged.SetNewParams(previous);
    adjustment.refuseSetBlob = true;
    KestTakeBlendRequests(document);
    refused.redoExec(&damaged);
    adjustment.refuseSetBlob = false;
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_TRUE(KestTakeBlendRequests(document).isEmpty());
    EXPECT_EQ(SessionOf(4), edited);
}

// A name is a step even when it does not change; names of any length, the
// empty one included, come back from the undo file unchanged.
TEST_F(LayerPropertyTest, NamesOfAnyLengthAreSteps)
{
    const QString names[] = {QString(), QStringLiteral("Photo"), QStringLiteral("Ebene \u00fcber \u263a"),
                             QString(5000, QLatin1Char('n'))};
    int steps = 0;
    for (const QString& name : names) {
        auto* data = new LayerNameChangeCommandData;
        data->SetOldName(document->GetLayerName(2));
        data->SetNewName(name);
        data->SetLayerID(2);
        Push(new LayerNameChangeCommand(document), data);
        EXPECT_EQ(document->GetDocumentState(), ++steps);
    }
    EXPECT_EQ(document->GetLayerName(2), names[3]);
    for (int i = 3; i > 0; --i) {
        Flush();
        stack->undo();
        EXPECT_EQ(document->GetLayerName(2), names[i - 1]);
    }
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetLayerName(2), QStringLiteral("Photo"));
    EXPECT_EQ(document->GetDocumentState(), 0);
}

TEST_F(LayerPropertyTest, EachLayerGetsItsOwnLabelBack)
{
    const QColor labels[] = {document->GetLayerColor(1), document->GetLayerColor(3), document->GetLayerColor(5)};
    ASSERT_NE(labels[1], labels[2]);
    QList<int> layers{3, 5, 1};
    Push(new ColorCommand(model.get()), new ColorCommandData(layers, QColor(Qt::red)));
    for (uint layer : {1u, 3u, 5u})
        EXPECT_EQ(document->GetLayerColor(layer), QColor(Qt::red));
    Flush();
    stack->undo();
    EXPECT_EQ(document->GetLayerColor(1), labels[0]);
    EXPECT_EQ(document->GetLayerColor(3), labels[1]);
    EXPECT_EQ(document->GetLayerColor(5), labels[2]);
    EXPECT_EQ(document->GetDocumentState(), 0);

    // Transparent is a label like any other.
    QList<int> one{2};
    Push(new ColorCommand(model.get()), new ColorCommandData(one, QColor(0, 0, 0, 0)));
    EXPECT_EQ(document->GetLayerColor(2), QColor(0, 0, 0, 0));
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// No indexes or an invalid colour: logged, nothing changes or counts in
// either direction; an undo after a redo that did nothing gives no label
// back.
TEST_F(LayerPropertyTest, ALabelWithoutLayersOrColourIsNoChange)
{
    struct Case
    {
        QList<int> layers;
        QColor color;
        QString redoMessage;
        QString undoMessage;
    };
    const Case cases[] = {
        {{}, QColor(Qt::red), QStringLiteral("It is not possible to redo the color due to the index."),
         QStringLiteral("It is not possible to undo the color due to the index.")},
        {{1, 3}, QColor(), QStringLiteral("Cannot redo color."), QString()},
    };
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    for (const Case& c : cases) {
        LogCapture log;
        Push(new ColorCommand(model.get()), new ColorCommandData(c.layers, c.color));
        EXPECT_TRUE(log.Has(c.redoMessage));
        stack->undo();
        if (!c.undoMessage.isEmpty()) {
            EXPECT_TRUE(log.Has(c.undoMessage));
        }
        EXPECT_EQ(document->GetDocumentState(), 0);
    }
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");

    // The fill records share the id; they are not labels.
    ColorCommand command(model.get());
    NewGroupLayerData group;
    command.redoExec(&group);
    EXPECT_EQ(document->GetDocumentState(), 0);
}
