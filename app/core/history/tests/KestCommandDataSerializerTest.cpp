// The serializer: ids, the life of a payload between memory and its file,
// the worker meeting fetches and removals, and failed writes.
#include "HistoryTestSupport.h"

#include "KestTemporaryFolder.h"

#include <KTFileIOManager.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

namespace {

// A payload whose write waits at a gate.
class GatedData : public TestData
{
public:
    // The tests use the gate from both sides: acquiring reached returns once the worker has
    // arrived, and the worker stays there until go is released.
    GatedData(Gate* gate, const VLImageRGBA32& image) : TestData(QStringLiteral("gated"), 5, image), m_gate(gate) {}
    bool Serialize(IWriter* writer) override
    {
        // The gate comes before the base class writes, so a worker held here has the write in
        // progress but none of this payload's data written yet.
        m_gate->Pass();
        return TestData::Serialize(writer);
    }

private:
    // Not owned. The gate is a local of the test and has to outlast the write, which is why those
    // tests wait for idle before they end.
    Gate* m_gate;
};

using Work = KestCommandDataSerializer::WorkObject;

} // namespace

TEST(KestCommandDataSerializer, APayloadIsWrittenOnceAndReadBackOnlyWhenReleased)
{
    // Counts are compared with this starting value, so the checks do not depend on what exists
    // outside this test.
    const int alive = TestData::Alive();
    const VLImageRGBA32 image = PatternImage(300, 200, 3);
    QString file;
    {
        // The inner scope ends the serializer before the last two checks, which look at what its
        // destructor leaves behind.
        KestCommandDataSerializer serializer;
        Work* work = serializer.GetWorkObject();
        auto* data = new TestData(QStringLiteral("first"), 11, image);
        EXPECT_EQ(serializer.AddData(data), 0);
        EXPECT_EQ(serializer.AddData(new TestData), 1);
        serializer.RemoveData(1);
        // Id 1 is free again by now, yet the null entry gets 2. An id held by a command can
        // therefore never come to mean another command's data.
        EXPECT_EQ(serializer.AddData(nullptr), 2) << "ids are never reused";
        EXPECT_EQ(serializer.FetchData(2), nullptr);
        EXPECT_EQ(serializer.FetchData(7), nullptr);

        // Fetched before the worker saw it: the payload is still the one in
        // memory.
        EXPECT_EQ(serializer.FetchData(0), data);
        EXPECT_TRUE(data->HasPayload());

        serializer.QueueData(0);
        serializer.WaitForIdle();
        file = work->GetFileName(0);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(file.contains(QStringLiteral("/~velxtmp.")));
        EXPECT_TRUE(work->IsReleased(0));
        // Only the payload is freed after the write. The object itself stays, so the same pointer
        // is handed out again below with its content read back from the file.
        EXPECT_FALSE(data->HasPayload());
        EXPECT_EQ(data->serializeCalls, 1);

        ASSERT_EQ(serializer.FetchData(0), data);
        QString name;
        int number = 0;
        VLImageRGBA32 back;
        ASSERT_TRUE(data->Get(&name, &number, &back));
        EXPECT_EQ(name, QStringLiteral("first"));
        EXPECT_EQ(number, 11);
        EXPECT_EQ(back, image);
        EXPECT_EQ(data->deserializeCalls, 1);
        // A payload in memory is not read again over itself.
        serializer.FetchData(0);
        EXPECT_EQ(data->deserializeCalls, 1);

        serializer.QueueData(0);
        serializer.WaitForIdle();
        // The second queueing finds the file from the first still there, so the payload is
        // released without another write: one serialize call, two releases.
        EXPECT_EQ(data->serializeCalls, 1) << "written once";
        EXPECT_EQ(data->releaseCalls, 2);
        EXPECT_EQ(work->GetFileName(0), file);

        // The null entry is queued and skipped.
        serializer.QueueData(2);
        serializer.WaitForIdle();
        // Ids 0 and 2 are left. The null entry counts, the removed id 1 does not.
        EXPECT_EQ(work->GetEntryCount(), 2);
    }
    EXPECT_FALSE(QFile::exists(file)) << "the serializer takes its files with it";
    EXPECT_EQ(TestData::Alive(), alive);
}

TEST(KestCommandDataSerializer, RemovingAnEntryDeletesItsDataAndFile)
{
    const int alive = TestData::Alive();
    KestCommandDataSerializer serializer;
    for (int i = 0; i < 3; ++i)
        serializer.QueueData(serializer.AddData(new TestData(QString::number(i), i, PatternImage(130, 130, i))));
    serializer.WaitForIdle();
    const QString file = serializer.GetWorkObject()->GetFileName(1);
    ASSERT_TRUE(QFile::exists(file));
    serializer.RemoveData(1);
    // Removing an id that is already gone must do nothing; the counts below stay at two of the
    // three.
    serializer.RemoveData(1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(TestData::Alive(), alive + 2);
    EXPECT_EQ(serializer.GetWorkObject()->GetEntryCount(), 2);
}

TEST(KestCommandDataSerializer, TheFolderIsTakenOnlyWhileNoEntryExists)
{
    // Both folders are declared before the serializer and so are destroyed after it, which lets it
    // remove its own files first.
    QTemporaryDir first(QDir::tempPath() + QStringLiteral("/first-XXXXXX"));
    QTemporaryDir second(QDir::tempPath() + QStringLiteral("/second-XXXXXX"));
    KestCommandDataSerializer serializer;
    EXPECT_EQ(serializer.GetWorkObject()->GetTemporaryFolder(), QDir(KTFileIOManager::GetTemporaryPath()));
    EXPECT_TRUE(serializer.SetTemporaryFolder(QDir(first.path())));
    const int id = serializer.AddData(new TestData(QStringLiteral("x"), 1));
    // With an entry present the change is refused, and the file written next must still land under
    // the first folder.
    EXPECT_FALSE(serializer.SetTemporaryFolder(QDir(second.path())));
    serializer.QueueData(id);
    serializer.WaitForIdle();
    const QString folder = KestTemporaryFolder::ExistingPrivateFolder(first.path());
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(serializer.GetWorkObject()->GetFileName(id).startsWith(folder + "/"));
    // Files go into a private folder inside the chosen one. The mask keeps the three bits tested
    // here, group read, others read and others enter, and none of them may be set.
    EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST(KestCommandDataSerializer, AnIdQueuedTwiceIsWrittenOnce)
{
    KestCommandDataSerializer serializer;
    Work* work = serializer.GetWorkObject();
    Gate gate;
    QList<int> picked;
    // The hook runs on the worker as it takes an id off the queue. Only the first pick waits,
    // which holds the worker at a while b is queued twice; were the worker free, it could finish b
    // between the two calls and pick it again.
    work->SetPickHook([&](int id) {
        picked.append(id);
        if (picked.size() == 1)
            gate.Pass();
    });
    const int a = serializer.AddData(new TestData(QStringLiteral("a"), 1));
    const int b = serializer.AddData(new TestData(QStringLiteral("b"), 2));
    serializer.QueueData(a);
    gate.reached.acquire();
    serializer.QueueData(b);
    serializer.QueueData(b);
    gate.go.release();
    serializer.WaitForIdle();
    // The list is read only after the wait for idle, when the worker no longer appends to it.
    EXPECT_EQ(picked, QList<int>({a, b}));
}

TEST(KestCommandDataSerializer, TheWorkerLeavesAnEntryThatAFetchTookFirst)
{
    KestCommandDataSerializer serializer;
    Work* work = serializer.GetWorkObject();
    Gate gate;
    // This hook waits at every pick, while go is released only once. It has to be taken off before
    // the id is queued again, or the worker would wait at the gate for good.
    work->SetPickHook([&](int) { gate.Pass(); });
    auto* data = new TestData(QStringLiteral("in use"), 3, PatternImage(128, 128, 1));
    const int id = serializer.AddData(data);

    // The worker has read the id off the queue; the command fetches its
    // data and uses it before the worker goes on.
    serializer.QueueData(id);
    gate.reached.acquire();
    // The fetch marks the entry as in use although its id has already left the queue. The worker
    // therefore has to look at the entry again after the pick and cannot rely on the id alone.
    ASSERT_EQ(serializer.FetchData(id), data);
    gate.go.release();
    serializer.WaitForIdle();
    EXPECT_TRUE(data->HasPayload()) << "the payload of a running command is not freed";
    EXPECT_EQ(data->serializeCalls, 0);

    // Queued again after the command, it is written then.
    work->SetPickHook(nullptr);
    serializer.QueueData(id);
    serializer.WaitForIdle();
    EXPECT_FALSE(data->HasPayload());
    EXPECT_EQ(data->serializeCalls, 1);
}

TEST(KestCommandDataSerializer, TheWorkerLeavesAnEntryThatARemovalTookFirst)
{
    const int alive = TestData::Alive();
    KestCommandDataSerializer serializer;
    Gate gate;
    serializer.GetWorkObject()->SetPickHook([&](int) { gate.Pass(); });
    const int id = serializer.AddData(new TestData(QStringLiteral("gone"), 4, PatternImage(128, 128, 2)));
    serializer.QueueData(id);
    gate.reached.acquire();
    // The worker holds the id but has not yet turned to the entry. The data is deleted here, and
    // the worker must then find no entry instead of using a pointer it kept.
    serializer.RemoveData(id);
    gate.go.release();
    serializer.WaitForIdle();
    EXPECT_EQ(TestData::Alive(), alive);
    EXPECT_TRUE(serializer.GetWorkObject()->GetFileName(id).isEmpty());
}

TEST(KestCommandDataSerializer, ARemovalInADeferringScopeLeavesTheDeletingToTheWorker)
{
    const int alive = TestData::Alive();
    KestCommandDataSerializer serializer;
    Work* work = serializer.GetWorkObject();
    const int written = serializer.AddData(new TestData(QStringLiteral("written"), 1, PatternImage(130, 130, 1)));
    serializer.QueueData(written);
    serializer.WaitForIdle();
    const QString file = work->GetFileName(written);
    ASSERT_TRUE(QFile::exists(file));

    // The worker is held inside the write of an entry that is dropped too,
    // and a payload still needed waits behind it.
    Gate gate;
    const int held = serializer.AddData(new GatedData(&gate, PatternImage(128, 128, 2)));
    serializer.QueueData(held);
    // From here on the worker is inside the write of the held entry, so everything queued or
    // removed below happens behind its back until go is released.
    gate.reached.acquire();
    const VLImageRGBA32 image = PatternImage(140, 120, 3);
    auto* needed = new TestData(QStringLiteral("needed"), 3, image);
    const int kept = serializer.AddData(needed);
    serializer.QueueData(kept);

    serializer.BeginDeferredRemoval();
    serializer.RemoveData(written);
    // This entry is being written at this moment. A removal that waited for the write would never
    // return, as the gate is opened only further down by this same thread.
    serializer.RemoveData(held);
    serializer.EndDeferredRemoval();
    EXPECT_EQ(serializer.FetchData(written), nullptr);
    // Dropped entries disappear from lookups and from the count at once, although their objects
    // and files still exist; only the needed one is counted.
    EXPECT_EQ(work->GetEntryCount(), 1);
    EXPECT_TRUE(QFile::exists(file)) << "the file waits for the worker";
    // The written, the held and the needed object are all still alive. Once the worker has gone
    // on, the first two are deleted and one remains.
    EXPECT_EQ(TestData::Alive(), alive + 3);

    gate.go.release();
    serializer.WaitForIdle();
    EXPECT_FALSE(QFile::exists(file)) << "gone once the serializer is idle";
    EXPECT_EQ(TestData::Alive(), alive + 1);
    // The deletions must not cost the queue its waiting work: the needed payload is still written
    // and released afterwards.
    EXPECT_TRUE(work->IsReleased(kept));
    ASSERT_EQ(serializer.FetchData(kept), needed);
    QString name;
    int number = 0;
    VLImageRGBA32 back;
    ASSERT_TRUE(needed->Get(&name, &number, &back));
    EXPECT_EQ(name, QStringLiteral("needed"));
    EXPECT_EQ(number, 3);
    EXPECT_EQ(back, image);
}

TEST(KestCommandDataSerializer, AFetchWaitsForTheWriteInProgressAndReadsItBack)
{
    KestCommandDataSerializer serializer;
    Gate gate;
    const VLImageRGBA32 image = PatternImage(400, 300, 9);
    auto* data = new GatedData(&gate, image);
    const int id = serializer.AddData(data);
    serializer.QueueData(id);
    gate.reached.acquire();
    // The write goes on while the fetch waits for it (or has just ended):
    // either way the fetch hands out the whole payload.
    std::thread release([&] { gate.go.release(); });
    // The fetch may block until the write has ended, so the gate is opened from a second thread;
    // releasing it after this call on the same thread could hang the test.
    KestCommandData* fetched = serializer.FetchData(id);
    release.join();
    ASSERT_EQ(fetched, data);
    VLImageRGBA32 back;
    ASSERT_TRUE(data->Get(nullptr, nullptr, &back));
    EXPECT_EQ(back, image);
    serializer.WaitForIdle();
    // The fetch came after the queueing, so the entry counts as in use. A worker that finishes its
    // write late must not free the payload the caller now holds.
    EXPECT_FALSE(serializer.GetWorkObject()->IsReleased(id));
}

TEST(KestCommandDataSerializer, AFailedWriteKeepsThePayloadAndIsTriedAgain)
{
    LogCapture log;
    KestCommandDataSerializer serializer;
    Work* work = serializer.GetWorkObject();
    auto* data = new TestData(QStringLiteral("kept"), 6, PatternImage(256, 256, 4));
    // The write is made to report failure. The payload in memory is then the sole copy, so it has
    // to stay and the entry must not count as released.
    data->failSerialize = true;
    const int id = serializer.AddData(data);
    serializer.QueueData(id);
    serializer.WaitForIdle();
    EXPECT_TRUE(log.Has(QStringLiteral("Serialize data error. Destination file:\"")));
    EXPECT_TRUE(data->HasPayload());
    EXPECT_FALSE(work->IsReleased(id));
    EXPECT_TRUE(work->GetFileName(id).isEmpty()) << "the partial file is gone";
    const QString folder = KestTemporaryFolder::ExistingPrivateFolder(work->GetTemporaryFolder().path());
    // Looks for leftovers by the object's address, written as a decimal number, among the names of
    // the temporary files.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("~velxtmp.*")}, QDir::Files).filter(
                    QString::number(quintptr(data))).isEmpty());

    // The next queueing of any id tries it again.
    data->failSerialize = false;
    // The failed id is not queued again by hand. Queueing another entry is enough to make the
    // worker take up both.
    serializer.QueueData(serializer.AddData(new TestData(QStringLiteral("other"), 7)));
    serializer.WaitForIdle();
    EXPECT_FALSE(data->HasPayload());
    EXPECT_TRUE(QFile::exists(work->GetFileName(id)));
    ASSERT_EQ(serializer.FetchData(id), data);
    int number = 0;
    ASSERT_TRUE(data->Get(nullptr, &number, nullptr));
    EXPECT_EQ(number, 6);
}

TEST(KestCommandDataSerializer, ADamagedFileLeavesTheDataWithoutPayload)
{
    LogCapture log;
    KestCommandDataSerializer serializer;
    auto* data = new TestData(QStringLiteral("damaged"), 8, PatternImage(256, 256, 5));
    const int id = serializer.AddData(data);
    serializer.QueueData(id);
    serializer.WaitForIdle();
    const QString file = serializer.GetWorkObject()->GetFileName(id);
    // The payload has been released by now, so the file is the only copy, and cutting it in half
    // makes a complete read impossible.
    ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() / 2));

    // A failed read still returns the object, not null. A command has to ask the data for its
    // payload and cannot take a non-null pointer as proof of one.
    EXPECT_EQ(serializer.FetchData(id), data);
    EXPECT_TRUE(log.Has(QStringLiteral("Deserialize data error.")));
    EXPECT_FALSE(data->HasPayload()) << "no half payload reaches the command";
    EXPECT_TRUE(serializer.GetWorkObject()->IsReleased(id));
}

// A crash leaves the undo folder of its process behind; the next start
// removes it, but never the folder of a program still running (its lock is
// held), one without a lock, one others may enter, or a link.
TEST(KestCommandDataSerializer, UndoDataLeftByACrashIsRemovedAtTheNextStart)
{
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/stale-XXXXXX"));
    ASSERT_TRUE(temporary.isValid());
    const QDir dir(temporary.path());
    // Builds a folder like one an undo history leaves, with a data file in it. The lock file is
    // closed again at the end of its block, so it exists but nobody holds it, as after a crash.
    const auto makeFolder = [&](const QString& name, QFile::Permissions mode, bool withLock) {
        EXPECT_TRUE(dir.mkdir(name));
        const QString folder = dir.absoluteFilePath(name);
        QFile data(folder + "/~velxtmp.1_2");
        EXPECT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("undo data");
        data.close();
        if (withLock) {
            QFile lock(folder + "/.lock");
            EXPECT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        EXPECT_TRUE(QFile::setPermissions(folder, mode));
        return folder;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString crashed = makeFolder("velmora-undo-crashd", owner, true);
    const QString unlocked = makeFolder("velmora-undo-nolock", owner, false);
    // Differs from the crashed folder only in that others may read and enter it, so the
    // permissions alone must save it from removal.
    const QString open = makeFolder("velmora-undo-shared", owner | QFile::ReadOther | QFile::ExeOther, true);
    QTemporaryDir elsewhere;
    // The link's target has a lock file that nobody holds, so being a link is what has to keep it
    // from being followed and emptied.
    QFile keep(elsewhere.filePath(".lock"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir.absoluteFilePath("velmora-undo-linked")));
    // This process's own folder, its lock held.
    const QString mine = KestTemporaryFolder::PrivateFolder(temporary.path());
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_TRUE(QFile::exists(mine + "/.lock"));

    // Five entries carry the undo folder name: crashed, without lock, shared, linked and this
    // process's own. One of them is removed.
    EXPECT_EQ(KestTemporaryFolder::RemoveStaleFolders(temporary.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(crashed));
    for (const QString& kept : {unlocked, open, mine})
        EXPECT_TRUE(QFileInfo(kept).isDir()) << kept.toStdString();
    EXPECT_TRUE(QFile::exists(keep.fileName()));
    EXPECT_TRUE(QFile::exists(unlocked + "/~velxtmp.1_2"));
}

// A history's private folder lives as long as the stacks that write there: a
// process that runs on after closing its documents, or one ended at once (as
// a benchmark is), leaves no undo folder behind.
TEST(KestCommandDataSerializer, ThePrivateFolderGoesWithTheLastStackWritingThere)
{
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/undo-life-XXXXXX"));
    ASSERT_TRUE(temporary.isValid());
    const auto undoFolders = [&] {
        return QDir(temporary.path()).entryList({QStringLiteral("velmora-undo-*")},
                                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    // Waits for idle before asking for the name, because an entry has a file name only after its
    // write has succeeded.
    const auto writeOne = [&](KestCommandDataSerializer& serializer, int seed) {
        const int id = serializer.AddData(new TestData(QString::number(seed), seed, PatternImage(130, 130, seed)));
        serializer.QueueData(id);
        serializer.WaitForIdle();
        return serializer.GetWorkObject()->GetFileName(id);
    };
    QString folder;
    {
        // Held by pointer so that it can be ended in the middle of the test, after the second
        // stack has gone at the end of its own block.
        auto first = std::make_unique<KestUndoStack>();
        first->setTemporaryFolder(QDir(temporary.path()));
        {
            KestUndoStack second;
            second.setTemporaryFolder(QDir(temporary.path()));
            const QString file = writeOne(*SerializerOf(*first), 1);
            writeOne(*SerializerOf(second), 2);
            folder = KestTemporaryFolder::ExistingPrivateFolder(temporary.path());
            ASSERT_FALSE(folder.isEmpty());
            EXPECT_TRUE(file.startsWith(folder + "/"));
            // Two stacks writing to the same place share one private folder, so it may go only
            // when neither of them is left.
            EXPECT_EQ(undoFolders().size(), 1);
        }
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "another stack still writes there";
        first.reset();
        EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder goes with the last stack";
        EXPECT_TRUE(undoFolders().isEmpty());
        EXPECT_TRUE(KestTemporaryFolder::ExistingPrivateFolder(temporary.path()).isEmpty());
    }
    // A stack made later gets a folder of its own again.
    {
        KestUndoStack later;
        later.setTemporaryFolder(QDir(temporary.path()));
        const QString file = writeOne(*SerializerOf(later), 3);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(undoFolders().size(), 1);
    }
    EXPECT_TRUE(undoFolders().isEmpty());
}

TEST(KestCommandDataSerializer, WithAStartDelayAPayloadStaysInMemoryUntilTheHistoryIsQuiet)
{
    KestCommandDataSerializer serializer;
    Work* work = serializer.GetWorkObject();
    // No event loop runs here, so the delay's timer cannot fire before the
    // test asks: the worker has not started after the queueing.
    serializer.SetStartDelay(60000);
    auto* data = new TestData(QStringLiteral("step"), 6, PatternImage(200, 130, 4));
    const int id = serializer.AddData(data);
    // Queueing now only arms the timer, so the entry stays unreleased and a fetch right after it
    // costs neither a write nor a read.
    serializer.QueueData(id);
    EXPECT_FALSE(work->IsReleased(id));
    // A step undone at once finds its payload as it was: nothing to read.
    ASSERT_EQ(serializer.FetchData(id), data);
    EXPECT_TRUE(data->HasPayload());
    EXPECT_EQ(data->serializeCalls, 0);
    EXPECT_EQ(data->deserializeCalls, 0);
    // The fetch took the entry into use again, so it has to be queued once more before it can be
    // written.
    serializer.QueueData(id);
    // Waiting for the worker starts the delayed run at once.
    serializer.WaitForIdle();
    EXPECT_TRUE(work->IsReleased(id));
    EXPECT_EQ(data->serializeCalls, 1);

    // A short delay lets the event loop start the worker by itself.
    serializer.SetStartDelay(1);
    ASSERT_EQ(serializer.FetchData(id), data);
    EXPECT_EQ(data->deserializeCalls, 1);
    serializer.QueueData(id);
    QElapsedTimer clock;
    clock.start();
    // The timer needs a running event loop, so events are processed here by hand. The 30 second
    // limit turns a worker that never starts into a failed check instead of a hang.
    while (!work->IsReleased(id) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(work->IsReleased(id));
    EXPECT_EQ(data->serializeCalls, 1) << "written once";

    // A removal of an entry waiting for its delayed write takes it at once.
    serializer.SetStartDelay(60000);
    // This count includes the first payload's object, which is still alive. At the end that one
    // has been dropped and the waiting one added, so the total is the same again.
    const int alive = TestData::Alive();
    const int gone = serializer.AddData(new TestData(QStringLiteral("gone"), 7, PatternImage(130, 130, 5)));
    serializer.QueueData(gone);
    serializer.RemoveData(gone);
    serializer.WaitForIdle();
    EXPECT_EQ(TestData::Alive(), alive);
    EXPECT_TRUE(work->GetFileName(gone).isEmpty());

    // A dropped entry goes without waiting for the quiet; the write that
    // waits keeps its delay.
    auto* waiting = new TestData(QStringLiteral("waiting"), 8, PatternImage(130, 130, 6));
    const int later = serializer.AddData(waiting);
    serializer.QueueData(later);
    const QString file = work->GetFileName(id);
    ASSERT_TRUE(QFile::exists(file));
    serializer.BeginDeferredRemoval();
    serializer.RemoveData(id);
    serializer.EndDeferredRemoval();
    clock.restart();
    // Sleeps without processing events, so the 60 second timer cannot fire meanwhile. The file can
    // vanish only if the deferred removal wakes the worker itself.
    while (QFile::exists(file) && clock.elapsed() < 30000)
        QThread::msleep(5);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(waiting->serializeCalls, 0) << "the write still waits for the quiet";
    serializer.WaitForIdle();
    EXPECT_EQ(waiting->serializeCalls, 1);
    EXPECT_EQ(TestData::Alive(), alive) << "the dropped data went, the waiting one stays";
}
