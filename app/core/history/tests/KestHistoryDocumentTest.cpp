// The history on a real document: long runs of pixel changes written to the
// private folder and undone and redone bit for bit, damaged files, a full
// disk, and undo and redo while the worker writes.
#include "HistoryTestSupport.h"

#include <KTDocumentLayerLockerForRead.h>

#include <VLFileSizeLimit.h>
#include <VLTestDocuments.h>

#include <QFile>

#include <vector>

namespace {

class HistoryDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDocumentFactory::InitInstance();
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        ASSERT_NE(document, nullptr);
        // These tests are about the layer's pixels; no composition runs
        // beside them.
        VLTest::StopBlendingThenResize(document, QSize(kSide, kSide));
        ASSERT_TRUE(document->InsertLayer(QStringLiteral("Layer"), 1));
        document->SetLayerImage(1, VLImageRGBA32(kSide, kSide, true));
        stack.reset(new KestUndoStack);
        stack->SetDocument(document);
        stack->SetInitialMeta(QStringLiteral("New"), QStringLiteral("default"));
        states.push_back(Layer());
    }
    void TearDown() override
    {
        stack.reset();
        for (KTDocumentInterface* created : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(created);
        KTDocumentFactory::ReleaseInstance();
    }

    // A fresh document and history, for a table of cases.
    void Restart()
    {
        TearDown();
        states.clear();
        SetUp();
    }

    VLImageRGBA32 Layer() const
    {
        KTDocumentLayerLockerForRead locker(document, 1);
        const VLImageRGBA32* image = document->GetLayerImageForRead(1);
        return image ? *image : VLImageRGBA32();
    }

    // Pushes a change of the layer to a new pattern and remembers it.
    void Paint(quint32 seed, int side = kSide)
    {
        const VLImageRGBA32 after = PatternImage(side, side, seed);
        stack->push(new PaintCommand(document, 1, after, states.back()));
        states.push_back(after);
    }

    void Wait() { SerializerOf(*stack)->WaitForIdle(); }

    static constexpr int kSide = 512;
    KTDocumentInterface* document = nullptr;
    std::unique_ptr<KestUndoStack> stack;
    std::vector<VLImageRGBA32> states; // the layer after each row
};

// A paint step that fails on demand before it changes anything, as a
// command does that runs out of memory on a large image.
class FailingPaintCommand : public PaintCommand
{
public:
    using PaintCommand::PaintCommand;
    void RedoExecute(KestCommandData* data) override
    {
        if (failRedo)
            throw std::runtime_error("redo failed");
        PaintCommand::RedoExecute(data);
    }
    void UndoExecute(KestCommandData* data) override
    {
        if (failUndo)
            throw std::runtime_error("undo failed");
        PaintCommand::UndoExecute(data);
    }
    bool failRedo = false;
    bool failUndo = false;
};

} // namespace

TEST_F(HistoryDocumentTest, FiftyStepsGoToDiskAndComeBackBitForBit)
{
    for (quint32 i = 1; i <= 50; ++i)
        Paint(i);
    Wait();
    EXPECT_EQ(UndoFiles().size(), 50);
    EXPECT_EQ(document->GetDocumentState(), 50);
    EXPECT_EQ(stack->count(), 51);

    stack->setIndex(0);
    EXPECT_EQ(stack->index(), 0);
    EXPECT_TRUE(Layer() == states[0]);
    EXPECT_EQ(document->GetDocumentState(), 0);
    for (int row : {1, 25, 49, 50, 17}) {
        stack->setIndex(row);
        EXPECT_TRUE(Layer() == states[size_t(row)]) << "row " << row;
        EXPECT_EQ(document->GetDocumentState(), row);
    }
    stack->setIndex(50);
    Wait();
    EXPECT_TRUE(Layer() == states[50]);
    EXPECT_EQ(UndoFiles().size(), 50) << "each payload has one file, written once";

    stack->clear();
    EXPECT_TRUE(UndoFiles().isEmpty());
}

TEST_F(HistoryDocumentTest, AChangeTheCallerMadeIsOnlyRecordedByTheFirstRedo)
{
    const VLImageRGBA32 before = Layer();
    const VLImageRGBA32 after = PatternImage(kSide, kSide, 77);
    document->SetLayerImage(1, after);
    const VLImageRGBA32 made = Layer();
    auto* command = new PaintCommand(document, 1, after, before, true);
    stack->push(command);
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_TRUE(Layer().SharesStorageWith(made)) << "the push left the layer alone";
    stack->undo();
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_TRUE(Layer() == before);
    stack->redo();
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_TRUE(Layer() == after);
}

TEST_F(HistoryDocumentTest, ADamagedFileFailsItsStepWhereItStandsAndTheHistoryGoesOn)
{
    // Offsets in the file of a paint step: the layer (4 bytes), then the old
    // image: kind, width, height (12), tile count (4), first tile's index (4)
    // and block size (4).
    struct Damage
    {
        const char* what;
        qint64 offset; // -1: cut the file in half
        qint32 value;
    };
    const Damage damages[] = {
        {"truncated", -1, 0},
        {"tile count past the file", 16, 0x7fffffff},
        {"image side past the limit", 8, 1 << 30},
        {"block size past the bound", 24, 0x7ffffff0},
        {"tile index outside the image", 20, 4096},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        Restart();
        LogCapture log;
        for (quint32 i = 1; i <= 3; ++i)
            Paint(i);
        // Step 2's old image is step 1's pattern, which has tiles.
        Wait();
        const QString file = WorkOf(*stack)->GetFileName(1);
        QFile target(file);
        ASSERT_TRUE(target.open(QIODevice::ReadWrite));
        if (damage.offset < 0) {
            ASSERT_TRUE(target.resize(target.size() / 2));
        } else {
            QByteArray bytes;
            QDataStream(&bytes, QIODevice::WriteOnly) << damage.value;
            target.seek(damage.offset);
            target.write(bytes);
        }
        target.close();

        stack->undo();
        EXPECT_TRUE(Layer() == states[2]);
        document->SetDocumentState(0); // saved at row 2
        // Step 2 cannot be undone: the history stays at its row, with the
        // document it shows and its state, however often it is asked.
        for (int ask = 0; ask < 2; ++ask) {
            stack->undo();
            EXPECT_EQ(stack->index(), 2);
            EXPECT_TRUE(Layer() == states[2]);
            EXPECT_EQ(document->GetDocumentState(), 0);
        }
        EXPECT_TRUE(log.Has(QStringLiteral("Deserialize data error.")));
        stack->setIndex(0);
        EXPECT_EQ(stack->index(), 2) << "a walk stops at the step that fails";
        EXPECT_TRUE(Layer() == states[2]);
        stack->setIndex(3);
        EXPECT_TRUE(Layer() == states[3]);
        EXPECT_EQ(stack->index(), 3);
        EXPECT_EQ(document->GetDocumentState(), 1);
        Paint(4);
        EXPECT_TRUE(Layer() == states[4]);
        EXPECT_EQ(document->GetDocumentState(), 2);
    }
}

TEST_F(HistoryDocumentTest, APushDropsTheUndoneStepsWithoutDeletingThemItself)
{
    SerializerOf(*stack)->SetStartDelay(0);
    for (quint32 i = 1; i <= 3; ++i)
        Paint(i);
    Wait();
    ASSERT_EQ(UndoFiles().size(), 3);

    // The worker is held at the first entry it takes after the undo.
    Gate gate;
    WorkOf(*stack)->SetPickHook([&gate](int) { gate.Pass(); });
    stack->undo();
    stack->undo();
    EXPECT_TRUE(Layer() == states[1]);
    gate.reached.acquire();
    states.resize(2);
    Paint(9); // drops steps 2 and 3
    EXPECT_TRUE(Layer() == states[2]);
    EXPECT_EQ(stack->count(), 3);
    EXPECT_EQ(UndoFiles().size(), 3) << "the dropped steps' files are left to the worker";

    gate.go.release(1000);
    Wait();
    EXPECT_EQ(UndoFiles().size(), 2) << "once the history is idle the dropped steps' files are gone";
    for (int row : {0, 1, 2, 1, 0, 2}) {
        stack->setIndex(row);
        EXPECT_TRUE(Layer() == states[size_t(row)]) << "row " << row;
    }
    Wait();
    WorkOf(*stack)->SetPickHook(nullptr);
}

TEST_F(HistoryDocumentTest, AMacroWithAnUnreadableMemberIsUndoneWholeOrNotAtAll)
{
    LogCapture log;
    Paint(1);
    stack->beginMacro(QStringLiteral("Both"), QStringLiteral("default"));
    Paint(2);
    Paint(3);
    stack->endMacro();
    Wait();
    // The macro's first member: its file goes missing.
    ASSERT_TRUE(QFile::remove(WorkOf(*stack)->GetFileName(1)));

    stack->undo();
    EXPECT_EQ(stack->index(), 2);
    EXPECT_TRUE(Layer() == states[3]) << "the member undone before the failure is done again";
    EXPECT_EQ(document->GetDocumentState(), 3);
    EXPECT_TRUE(log.Has(QStringLiteral("Error to undone command.")));
    stack->undo();
    EXPECT_EQ(stack->index(), 2);
    EXPECT_TRUE(Layer() == states[3]);
}

TEST_F(HistoryDocumentTest, ANewStepAfterUndoingPastTheSaveNeverReadsAsSaved)
{
    // Saved at row 2, back at row 1: whatever way the new step comes, it
    // drops the saved row, and no row of the history is the saved document.
    enum class Way { Push, Pending, Macro, Clear };
    for (Way way : {Way::Push, Way::Pending, Way::Macro, Way::Clear}) {
        SCOPED_TRACE(int(way));
        Restart();
        Paint(1);
        Paint(2);
        document->SetDocumentState(0);
        stack->undo();
        stack->redo();
        EXPECT_EQ(document->GetDocumentState(), 0) << "the saved row is reached again";
        stack->undo();
        const VLImageRGBA32 after = PatternImage(kSide, kSide, 3);
        auto* command = new PaintCommand(document, 1, after, states[1]);
        switch (way) {
        case Way::Push:
            stack->push(command);
            break;
        case Way::Pending:
            stack->pushDelayed(command);
            stack->commit();
            break;
        case Way::Macro:
            stack->beginMacro(QStringLiteral("Macro"), QStringLiteral("default"));
            stack->push(command);
            stack->endMacro();
            break;
        case Way::Clear:
            delete command;
            stack->clear();
            stack->SetInitialMeta(QStringLiteral("New"), QStringLiteral("default"));
            Paint(3);
            break;
        }
        for (int row = stack->count() - 1; row >= 0; --row) {
            stack->setIndex(row);
            EXPECT_NE(document->GetDocumentState(), 0) << "row " << row;
        }
        stack->setIndex(stack->count() - 1);
        EXPECT_TRUE(Layer() == after);
        EXPECT_NE(document->GetDocumentState(), 0);
    }
}

TEST_F(HistoryDocumentTest, AStepThatFailsBeforeItsChangeLeavesTheStateAsBefore)
{
    // A failed step is taken back: the document and its state are those
    // before it, whichever way the step came.
    enum class Way { Push, Pending, Redo, Undo };
    for (Way way : {Way::Push, Way::Pending, Way::Redo, Way::Undo}) {
        SCOPED_TRACE(int(way));
        Restart();
        Paint(1);
        auto* command = new FailingPaintCommand(document, 1, PatternImage(kSide, kSide, 2), states[1]);
        switch (way) {
        case Way::Push:
            command->failRedo = true;
            EXPECT_THROW(stack->push(command), std::runtime_error);
            break;
        case Way::Pending:
            command->failRedo = true;
            stack->pushDelayed(command);
            stack->commit();
            break;
        case Way::Redo:
            stack->push(command);
            stack->undo();
            command->failRedo = true;
            stack->redo();
            break;
        case Way::Undo:
            stack->push(command);
            states.push_back(PatternImage(kSide, kSide, 2));
            command->failUndo = true;
            stack->undo();
            break;
        }
        EXPECT_EQ(stack->index(), int(states.size()) - 1);
        EXPECT_TRUE(Layer() == states.back());
        EXPECT_EQ(document->GetDocumentState(), stack->index());
    }
}

TEST_F(HistoryDocumentTest, AFullDiskKeepsTheDataInMemory)
{
    // Files may not grow past 4 KiB: every write of an image fails part-way,
    // as on a full disk.
    auto limit = std::make_unique<FileSizeLimit>(4096);
    ASSERT_TRUE(limit->Applied());
    {
        LogCapture log;
        for (quint32 i = 1; i <= 5; ++i)
            Paint(i);
        Wait();
        EXPECT_TRUE(UndoFiles().isEmpty()) << "no partial file is left";
        EXPECT_TRUE(log.Has(QStringLiteral("Serialize data error.")));
        stack->setIndex(0);
        EXPECT_TRUE(Layer() == states[0]);
        stack->setIndex(5);
        EXPECT_TRUE(Layer() == states[5]);
        Wait();
    }

    // With room again, the next step writes everything out.
    limit.reset();
    Paint(6);
    Wait();
    EXPECT_EQ(UndoFiles().size(), 6);
    stack->setIndex(0);
    EXPECT_TRUE(Layer() == states[0]);
    stack->setIndex(6);
    EXPECT_TRUE(Layer() == states[6]);
}

TEST_F(HistoryDocumentTest, UndoAndRedoWhileTheWorkerWrites)
{
    // A fixed walk through the history that never waits for the worker, so
    // fetches meet entries being queued, written and released.
    for (quint32 i = 1; i <= 12; ++i)
        Paint(i, 256 + int(i % 3) * 128);
    quint32 state = 12345;
    for (int step = 0; step < 200; ++step) {
        state = state * 1664525u + 1013904223u;
        switch ((state >> 16) % 4) {
        case 0:
            stack->undo();
            break;
        case 1:
            stack->redo();
            break;
        default:
            stack->setIndex(int((state >> 8) % 13));
            break;
        }
        ASSERT_TRUE(Layer() == states[size_t(stack->index())]) << "step " << step;
        ASSERT_EQ(document->GetDocumentState(), stack->index());
    }
    stack->setIndex(6);
    Paint(99);
    Wait();
    EXPECT_EQ(UndoFiles().size(), 7);
    stack.reset();
    EXPECT_TRUE(UndoFiles().isEmpty());
}

