// Alpha channels created (empty or from the selection) and deleted under
// undo: numbers, names, pixels and places come back, the channels panel
// falls back to the composite rows, and data that is missing or damaged
// changes nothing.
#include "KestDocumentFixture.h"
#include "KestDocumentSnapshot.h"
#include "KestUndoFileTesting.h"

#include "DeleteChannelCommand.h"
#include "DeleteChannelCommandData.h"
#include "InsertChannelCommand.h"
#include "InsertChannelCommandData.h"

#include <KTChannelModel.h>
#include <KTDocumentChannelLockerForRead.h>

#include <QItemSelectionModel>

namespace {

// Gives each test the document and undo stack of the base fixture, filled with four channels that
// differ in name, size and place, so that a mix-up between channels shows in a comparison.
class ChannelCommandTest : public KestDocumentFixture
{
protected:
    // Four channels "C0" to "C3", each with its own pixels and place.
    void SetUp() override
    {
        KestDocumentFixture::SetUp();
        document->SetDocumentSize(QSize(120, 90));
        for (uint c = 0; c < 4; ++c) {
            // Widths run from 40 to 43 and places from (0,0) to (9,3), so each channel lies wholly
            // inside the 120x90 document.
            ASSERT_TRUE(document->InsertChannelWithImage(QStringLiteral("C%1").arg(c),
                                                         PatternImage(40 + int(c), 30, c + 1, false), c));
            document->SetChannelPosition(c, QPoint(int(c) * 3, int(c)));
        }
    }

    // Copies the live channels into delete data, so it has to run before the command that removes
    // them. The caller gets a raw pointer: most tests hand it to Push, and one deletes it itself.
    DeleteChannelCommandData* Record(std::initializer_list<uint> channels) const
    {
        auto* data = new DeleteChannelCommandData;
        for (uint c : channels) {
            // One lock per channel, held while its name, place and pixels are read and released at
            // the end of each pass.
            KTDocumentChannelLockerForRead locker(document, c);
            data->InsertUndoData(c, document->GetChannelName(c), document->GetChannelRect(c).topLeft(),
                                 *document->GetChannelImageForRead(c));
        }
        return data;
    }

    QStringList Names() const
    {
        QStringList names;
        for (uint c = 0; c < document->GetChannelCount(); ++c)
            names << document->GetChannelName(c);
        return names;
    }
};

} // namespace

TEST_F(ChannelCommandTest, DeletedChannelsReturnAtTheirNumbersWithTheirPixelsAndPlaces)
{
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    QList<uint> deleted;
    QObject::connect(document, &KTDocumentInterface::ChannelDeleted, [&](uint c) { deleted << c; });
    Push(new DeleteChannelCommand(document, nullptr), Record({1, 3}));
    // Deleting 1 first would turn channel 3 into number 2, and the second deletion would then miss
    // it. Going from the highest down keeps the recorded numbers valid.
    EXPECT_EQ(deleted, QList<uint>({3, 1})) << "highest first";
    EXPECT_EQ(Names(), QStringList({"C0", "C2"}));
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    // The push stepped the state up by one and the undo took that step back.
    EXPECT_EQ(document->GetDocumentState(), 0);
}

TEST_F(ChannelCommandTest, ThePanelShowsTheCompositeWhenItsSelectionWentWithTheChannels)
{
    KTChannelModel* model = document->GetChannelModel();
    ASSERT_NE(model, nullptr);
    const int composite = model->GetCompositeChannelsCount();
    ASSERT_GT(composite, 0);
    QItemSelectionModel selection(model);

    // Nothing left selected: the composite rows are selected.
    Push(new DeleteChannelCommand(document, &selection), Record({0}));
    EXPECT_EQ(selection.selectedRows().size(), composite);
    EXPECT_EQ(document->GetDocumentState(), 1);

    // A row still selected stays the selection.
    selection.clearSelection();
    // The composite rows come first, so the row whose index equals their count is the first one
    // after them.
    const QModelIndex kept = model->index(composite, 0);
    selection.select(kept, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Number 2 is C3 by now: C0 is gone and the rest have moved down to 0, 1 and 2. The kept row
    // therefore survives this deletion.
    Push(new DeleteChannelCommand(document, &selection), Record({2}));
    EXPECT_EQ(selection.selectedRows(), QModelIndexList({kept}));
    EXPECT_EQ(document->GetDocumentState(), 2);
}

TEST_F(ChannelCommandTest, NewChannelsAreEmptyOrHoldTheSelectionAtItsPlace)
{
    VLImageRGBA32 mask(30, 20, false);
    mask.Fill(0xC0000000u);
    document->SetSelectionMask(mask, QPoint(11, 12));
    // Taken after the selection is set, so that the two insertions are the only changes the undo
    // has to reverse.
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);

    auto* empty = new InsertChannelCommandData;
    // Channels are numbered from 0, so with four present 4 is the next free number, and the second
    // insertion then uses 5.
    empty->SetChannelNumber(4);
    empty->SetChannelName(QStringLiteral("New"));
    empty->SetActionType(InsertChannelCommandData::NewChannel);
    Push(new InsertChannelCommand(document), empty);
    auto* saved = new InsertChannelCommandData;
    saved->SetChannelNumber(5);
    saved->SetChannelName(QStringLiteral("Saved"));
    saved->SetActionType(InsertChannelCommandData::SaveSelection);
    Push(new InsertChannelCommand(document), saved);
    EXPECT_EQ(Names(), QStringList({"C0", "C1", "C2", "C3", "New", "Saved"}));
    // The place comes from the selection's offset (11,12) and the size from the 30x20 mask.
    EXPECT_EQ(document->GetChannelRect(5), QRect(11, 12, 30, 20));
    {
        // The block ends the read lock before the snapshot and the undo that follow.
        KTDocumentChannelLockerForRead locker(document, 5);
        EXPECT_TRUE(*document->GetChannelImageForRead(5) == mask);
    }
    const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
    Flush();
    // setIndex runs both undos in one go, and setIndex(2) below runs both redos.
    stack->setIndex(0);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
    Flush();
    stack->setIndex(2);
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
}

// A number past the channel count, as a stale panel or a damaged undo file
// may give: the channel is appended, the selection's place goes to the
// channel that was made, and undo takes exactly that channel away again.
TEST_F(ChannelCommandTest, ANumberPastTheCountAppendsAndUndoTakesThatChannel)
{
    VLImageRGBA32 mask(30, 20, false);
    mask.Fill(0xC0000000u);
    document->SetSelectionMask(mask, QPoint(11, 12));
    struct Case
    {
        unsigned int number;
        InsertChannelCommandData::ActionType action;
    };
    // As 32-bit signed numbers the last two would be -2147483648 and -2, which a signed comparison
    // would place below the count of 4 instead of past it.
    const Case cases[] = {
        {9, InsertChannelCommandData::NewChannel},
        {9, InsertChannelCommandData::SaveSelection},
        {0x80000000u, InsertChannelCommandData::NewChannel},
        {0xFFFFFFFEu, InsertChannelCommandData::SaveSelection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << c.number << " action " << c.action);
        const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
        auto* data = new InsertChannelCommandData;
        data->SetChannelNumber(c.number);
        data->SetChannelName(QStringLiteral("New"));
        data->SetActionType(c.action);
        Push(new InsertChannelCommand(document), data);
        // An ASSERT, because the checks below rely on channel 4 being there.
        ASSERT_EQ(Names(), QStringList({"C0", "C1", "C2", "C3", "New"}));
        if (c.action == InsertChannelCommandData::SaveSelection) {
            EXPECT_EQ(document->GetChannelRect(4), QRect(11, 12, 30, 20));
        }
        const KestDocumentSnapshot after = KestDocumentSnapshot::Take(document);
        // The second round undoes a channel that a redo made, not the first push, so the command
        // has to find the right channel again each time. Each round ends on a redo, which leaves
        // one undo to do after the loop.
        for (int round = 0; round < 2; ++round) {
            Flush();
            stack->undo();
            EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
            Flush();
            stack->redo();
            EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(after), "");
        }
        // Brings back the four starting channels for the next case, whose push also discards this
        // undone command from the stack.
        stack->undo();
        EXPECT_EQ(Names(), QStringList({"C0", "C1", "C2", "C3"}));
        EXPECT_EQ(document->GetDocumentState(), 0);
    }
}

TEST_F(ChannelCommandTest, MissingOrUnknownDataChangesNoChannel)
{
    LogCapture log;
    // The action was never set: refused, the state still steps.
    auto* unset = new InsertChannelCommandData;
    // Setting the number alone is enough to give the data a payload, so this case gets as far as
    // the action, unlike the data without any payload further down.
    unset->SetChannelNumber(9);
    Push(new InsertChannelCommand(document), unset);
    EXPECT_EQ(document->GetChannelCount(), 4u);
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_TRUE(log.Has(QStringLiteral("Unknown error.")));
    stack->undo();
    // No channel was made, so the undo has none to remove; it logs the requested number, 9, and
    // still steps the state back.
    EXPECT_TRUE(log.Has(QStringLiteral("Error to delete alpha channel id = 9")));
    EXPECT_EQ(document->GetDocumentState(), 0);

    // No payload: nothing happens and nothing is stepped.
    Push(new InsertChannelCommand(document), new InsertChannelCommandData);
    EXPECT_EQ(document->GetDocumentState(), 0);

    // A delete read back from a damaged file keeps no half entry.
    DeleteChannelCommandData* data = Record({0, 1});
    KestUndoFile file;
    ASSERT_TRUE(file.Write(*data));
    ASSERT_TRUE(file.Truncate(file.Size() - 10));
    // Read into the object that already holds channels 0 and 1, so the empty list below also shows
    // that the old entries are gone.
    EXPECT_FALSE(file.ReadInto(*data));
    EXPECT_TRUE(data->GetChannels().isEmpty());
    // This data was never pushed, so no command or stack owns it.
    delete data;
}
