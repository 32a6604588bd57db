// Commands: what they own before and after the push, what they are run on,
// and the icons of the history rows.
#include "HistoryTestSupport.h"

#include "EmptyCommandData.h"

#include <QFileInfo>
#include <QImage>

TEST(KestCommand, AnUnpushedCommandRunsNothingAndDeletesItsData)
{
    const int alive = TestData::Alive();
    QStringList log;
    {
        RecordingCommand command(&log, QStringLiteral("a"), 1);
        // The command brings data of its own from the constructor, hence one object more than
        // before.
        EXPECT_EQ(TestData::Alive(), alive + 1);
        // Without a stack that has taken the command in, redo and undo leave the log empty, even
        // though the command holds data.
        command.redo();
        command.undo();
        EXPECT_TRUE(log.isEmpty());

        // Direct execution needs no stack.
        TestData direct(QStringLiteral("d"), 9);
        command.redoExec(&direct);
        command.undoExec(&direct);
        EXPECT_EQ(log, QStringList({"redo:9", "undo:9"}));

        // Replacing the data deletes the old object; null leaves none.
        command.SetCommandData(new TestData(QStringLiteral("b"), 2));
        // Two objects: the one on the stack frame and the new one. The command's first data is
        // already deleted.
        EXPECT_EQ(TestData::Alive(), alive + 2);
        command.SetCommandData(nullptr);
        EXPECT_EQ(TestData::Alive(), alive + 1);
    }
    EXPECT_EQ(TestData::Alive(), alive);
}

TEST(KestCommand, APushedCommandRunsOnItsDataUntilItLeavesTheHistory)
{
    const int alive = TestData::Alive();
    QStringList log;
    {
        KestUndoStack stack;
        stack.SetInitialMeta(QStringLiteral("New"), QStringLiteral("default"));
        stack.push(new RecordingCommand(&log, QStringLiteral("a"), 7));
        auto* withoutData = new RecordingCommand(&log, QStringLiteral("b"));
        withoutData->SetCommandData(nullptr);
        stack.push(withoutData);
        stack.undo();
        stack.undo();
        stack.redo();
        // Each push logs the end of the command's setup first and then runs its redo. The undos go
        // backwards through the commands, null before 7, and the last redo runs 7 again.
        EXPECT_EQ(log, QStringList({"end:data", "redo:7", "end:null", "redo:null", "undo:null", "undo:7", "redo:7"}));
        EXPECT_EQ(TestData::Alive(), alive + 1) << "the serializer owns the data";
        stack.clear();
        EXPECT_EQ(TestData::Alive(), alive);
    }
    EXPECT_EQ(TestData::Alive(), alive);
}

TEST(KestCommand, EmptyDataIsWrittenAsNothingAndReadBackAsNothing)
{
    class Counting : public KestCommand
    {
    public:
        // Adds one only when the data is there and of the expected type, so a run on null or on
        // other data leaves the count short.
        void RedoExecute(KestCommandData* data) override { runs += data && data->GetDataType() == KestDataType_EmptyCommandData; }
        void UndoExecute(KestCommandData* data) override { runs += data && data->GetDataType() == KestDataType_EmptyCommandData; }
        int runs = 0;
    };
    KestUndoStack stack;
    stack.SetInitialMeta(QStringLiteral("New"), QStringLiteral("default"));
    auto* command = new Counting;
    command->SetCommandData(new EmptyCommandData);
    stack.push(command);
    // The wait makes sure the data has gone out to its file, so the undo below has to fetch it
    // back.
    SerializerOf(stack)->WaitForIdle();
    const QString file = WorkOf(stack)->GetFileName(0);
    ASSERT_FALSE(file.isEmpty());
    // Nothing is written for empty data, and reading back a file of zero bytes must still count as
    // success.
    EXPECT_EQ(QFileInfo(file).size(), 0);
    stack.undo();
    stack.redo();
    // The push runs the redo once, then come one undo and one redo: three runs, each on valid
    // data.
    EXPECT_EQ(command->runs, 3);
}

TEST(KestCommand, IconsAreSharedByName)
{
    RecordingCommand::SetIcon(QStringLiteral("test-icon"), QImage(4, 4, QImage::Format_ARGB32));
    QImage second(8, 8, QImage::Format_ARGB32);
    second.fill(Qt::red);
    // Registering the same name again replaces the image; the 8 x 8 one is found below, not the 4
    // x 4.
    RecordingCommand::SetIcon(QStringLiteral("test-icon"), second);
    EXPECT_EQ(KestCommand::GetIcon(QStringLiteral("test-icon")), second);
    EXPECT_TRUE(KestCommand::GetIcon(QStringLiteral("never-registered")).isNull());

    QStringList log;
    RecordingCommand command(&log);
    // A command holds just the name of its icon and starts with the default one; the image is
    // looked up by that name.
    EXPECT_EQ(command.GetIcon(), QStringLiteral("default"));
    command.SetIcon(QStringLiteral("test-icon"));
    EXPECT_EQ(command.GetIcon(), QStringLiteral("test-icon"));
}
