// The layer style under undo: effects moved by drag and drop come back
// where they were in every direction, an insertion the style refuses takes
// nothing away on undo, a removal puts back only what it removed, and the
// whole-style and parameter commands leave the style alone when their
// record no longer fits it.
#include "KestPropertyFixture.h"

#include "KTStyleChangeModelCommand.h"
#include "KTStyleChangeModelCommandData.h"
#include "KTStyleChangeModelParamsCommand.h"
#include "KTStyleChangeModelParamsCommandData.h"
#include "KTStyleEffectInsertCommand.h"
#include "KTStyleEffectInsertCommandData.h"
#include "KTStyleEffectMoveCommand.h"
#include "KTStyleEffectMoveCommandData.h"
#include "KTStyleEffectRemoveCommand.h"
#include "KTStyleEffectRemoveCommandData.h"

#include <QMimeData>
#include <QSignalSpy>

#include <memory>

namespace {

class StyleCommandTest : public KestPropertyFixture
{
protected:
    void SetUp() override
    {
        KestPropertyFixture::SetUp();
        Style().SetStyleName(QStringLiteral("Three"));
        for (int level : {1, 2, 3})
            ASSERT_TRUE(Style().AddEffect(effect.GetID(), Blob(level), level != 2));
        document->SetDocumentState(0);
    }

    // The effects by level, top to bottom.
    QString Levels() { return StyleText().section(QLatin1Char('|'), 2); }

    template <class Data>
    Data* Effect(int row, int level, const QString& uid)
    {
        auto* data = new Data;
        data->SetRow(row);
        data->SetEffectUID(uid);
        data->SetEffectData(Blob(level));
        data->SetEnabled(true);
        return data;
    }
};

} // namespace

// The style panel's drag: the model drops a copy at the destination, the
// view removes the source row, and the command records the move the model
// reported.
TEST_F(StyleCommandTest, MovedEffectsComeBackInEveryDirection)
{
    struct Case
    {
        int source;
        int destination;
        const char* moved;
    };
    const Case cases[] = {
        {0, 3, "2:0 3:1 1:1"}, // behind the last
        {0, 2, "2:0 1:1 3:1"}, // between the others
        {2, 0, "3:1 1:1 2:0"}, // to the top
        {1, 2, "1:1 2:0 3:1"}, // onto its own place
    };
    const QString start = Levels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        QSignalSpy moved(&Style(), &KTStyleProxy::IndexMoved);
        std::unique_ptr<QMimeData> drag(Style().mimeData({Style().index(c.source, 0)}));
        ASSERT_TRUE(Style().dropMimeData(drag.get(), Qt::MoveAction, c.destination, 0, QModelIndex()));
        Style().removeRow(c.source < c.destination ? c.source : c.source + 1);
        ASSERT_EQ(moved.count(), 1);
        const QList<QVariant> report = moved.takeFirst();
        auto* data = new KTStyleEffectMoveCommandData;
        data->SetSourceRow(report.at(0).toInt());
        data->SetDestinationRow(report.at(1).toInt());
        data->SetEffectUID(report.at(2).toString());
        data->SetEffectData(report.at(3).toByteArray());
        data->SetEnabled(report.at(4).toBool());
        Push(new KTStyleEffectMoveCommand(document, false), data);
        EXPECT_EQ(Levels(), QString::fromLatin1(c.moved));
        EXPECT_EQ(document->GetDocumentState(), 1);

        for (int round = 0; round < 2; ++round) {
            Flush();
            stack->undo();
            EXPECT_EQ(Levels(), start);
            EXPECT_EQ(document->GetDocumentState(), 0);
            Flush();
            stack->redo();
            EXPECT_EQ(Levels(), QString::fromLatin1(c.moved));
            EXPECT_EQ(document->GetDocumentState(), 1);
        }
        stack->undo();
    }
}

// An effect that is not where the record says is not moved, nor is one the
// style no longer accepts: nothing is lost and nothing counts.
TEST_F(StyleCommandTest, AMoveThatDoesNotFitChangesNothing)
{
    const QString start = Levels();
    KTStyleEffectMoveCommand stranger(document, true);
    KTStyleEffectMoveCommandData data;
    data.SetSourceRow(0);
    data.SetDestinationRow(2);
    data.SetEffectUID(adjustment.GetID()); // a layer adjustment, not an effect
    stranger.redoExec(&data);
    stranger.undoExec(&data);
    data.SetEffectUID(effect.GetID());
    data.SetDestinationRow(7);
    stranger.redoExec(&data);
    EXPECT_EQ(Levels(), start);
    EXPECT_EQ(document->GetDocumentState(), 0);
}

// An insertion the style refuses changes and counts nothing, and its undo
// leaves the effect standing at its row; an insertion past the end lands
// at the end and its undo removes that one.
TEST_F(StyleCommandTest, UndoRemovesOnlyTheInsertedEffect)
{
    const QString start = Levels();
    Push(new KTStyleEffectInsertCommand(document),
         Effect<KTStyleEffectInsertCommandData>(0, 9, adjustment.GetID()));
    EXPECT_EQ(Levels(), start);
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->undo();
    EXPECT_EQ(Levels(), start) << "the effect at row 0 stays";
    EXPECT_EQ(document->GetDocumentState(), 0);

    Push(new KTStyleEffectInsertCommand(document), Effect<KTStyleEffectInsertCommandData>(40, 9, effect.GetID()));
    EXPECT_EQ(Levels(), start + QStringLiteral(" 9:1"));
    Flush();
    stack->undo();
    EXPECT_EQ(Levels(), start);
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(Levels(), start + QStringLiteral(" 9:1"));
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// A removal takes the row only when it holds the recorded effect, and undo
// puts back only what was taken, with its data and flag.
TEST_F(StyleCommandTest, UndoPutsBackOnlyTheRemovedEffect)
{
    const QString start = Levels();
    auto* remove = Effect<KTStyleEffectRemoveCommandData>(1, 2, effect.GetID());
    remove->SetEnabled(false);
    Push(new KTStyleEffectRemoveCommand(document), remove);
    EXPECT_EQ(Levels(), QStringLiteral("1:1 3:1"));
    EXPECT_EQ(document->GetDocumentState(), 1);
    Flush();
    stack->undo();
    EXPECT_EQ(Levels(), start);
    EXPECT_EQ(document->GetDocumentState(), 0);

    for (int row : {3, 8}) {
        Push(new KTStyleEffectRemoveCommand(document), Effect<KTStyleEffectRemoveCommandData>(row, 2, effect.GetID()));
        stack->undo();
    }
    Push(new KTStyleEffectRemoveCommand(document),
         Effect<KTStyleEffectRemoveCommandData>(0, 1, adjustment.GetID()));
    stack->undo();
    EXPECT_EQ(Levels(), start);
    EXPECT_EQ(document->GetDocumentState(), 0);
}

// Rows added or removed outside the history since the parameters were
// recorded: their undo and redo are logged and leave the rows as they are.
TEST_F(StyleCommandTest, ParametersOfAnotherRowCountAreLeftAlone)
{
    auto* data = new KTStyleChangeModelParamsCommandData;
    for (int row = 0; row < 3; ++row)
        data->AddUndoEffect(Style().GetSessionData(Style().index(row, 0)), Style().IsEnabled(Style().index(row, 0)));
    auto* command = new KTStyleChangeModelParamsCommand(document);
    command->SetCommandData(data);
    stack->pushDelayed(command);
    Style().SetSessionData(Style().index(0, 0), Blob(7));
    stack->commit();
    EXPECT_EQ(Levels(), QStringLiteral("7:1 2:0 3:1"));
    EXPECT_EQ(document->GetDocumentState(), 1);

    ASSERT_TRUE(Style().AddEffect(effect.GetID(), Blob(4), true));
    const QString changed = Levels();
    LogCapture log;
    Flush();
    stack->undo();
    EXPECT_TRUE(log.Has(QStringLiteral("Cammand sequence was broken.")));
    EXPECT_EQ(Levels(), changed);
    stack->redo();
    EXPECT_EQ(Levels(), changed);
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// A record whose payload could not be read back (a damaged undo file)
// leaves the user's style as it is and counts nothing.
TEST_F(StyleCommandTest, ARecordWithoutPayloadKeepsTheStyle)
{
    const QString start = StyleText();
    KTStyleChangeModelCommand whole(document, false);
    KTStyleChangeModelCommandData style;
    whole.redoExec(&style);
    whole.undoExec(&style);
    KTStyleChangeModelParamsCommand params(document);
    KTStyleChangeModelParamsCommandData rows;
    params.redoExec(&rows);
    params.undoExec(&rows);
    EXPECT_EQ(StyleText(), start);
    EXPECT_EQ(document->GetDocumentState(), 0);
}
