#include "KTFileIOManager.h"
#include "VLTestSupport.h"
#include "KTManagedFile.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Records every block the I/O thread moves, in the order it moves them.
struct BlockLog
{
    QMutex mutex;
    QStringList entries;

    void Add(const QString& name, qint64 length)
    {
        QMutexLocker locker(&mutex);
        entries.append(QString("%1:%2").arg(name).arg(length));
    }
    QStringList Take()
    {
        QMutexLocker locker(&mutex);
        return entries;
    }
};

// A device that stands in for a file: it answers every block in full (or
// fails from a given block on), records it, and may hold the I/O thread on
// its first block until the test lets it go.
class ScriptedFile : public KTManagedFile
{
public:
    ScriptedFile(const QString& name, Priority priority, BlockLog* log)
        : KTManagedFile(priority)
        , m_name(name)
        , m_log(log)
    {
    }

    QSemaphore entered;
    QSemaphore proceed;
    bool holdFirstBlock = false;
    int failFromBlock = -1;

protected:
    qint64 CallReadData(qint64, char* data, qint64 length) override { return Block(data, length); }
    qint64 CallWriteData(qint64, const char*, qint64 length) override { return Block(nullptr, length); }

private:
    qint64 Block(char* data, qint64 length)
    {
        const int index = m_blocks++;
        if (m_log)
            m_log->Add(m_name, length);
        if (index == 0 && holdFirstBlock) {
            entered.release();
            proceed.acquire();
        }
        if (failFromBlock >= 0 && index >= failFromBlock)
            return -1;
        if (data)
            memset(data, 0x5A, size_t(length));
        return length;
    }

    QString m_name;
    BlockLog* m_log;
    int m_blocks = 0;
};

bool WaitForQueued(int count)
{
    QDeadlineTimer deadline(30000);
    while (KTFileIOManager::QueuedTaskCount() != count) {
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

std::future<qint64> ReadAsync(KTManagedFile* file, qint64 size, std::vector<char>* buffer,
                              KTFileIOManager::Priority priority)
{
    buffer->resize(size_t(size));
    return std::async(std::launch::async, [=] {
        return KTFileIOManager::Read(file, 0, buffer->data(), size, priority);
    });
}

class KTFileIOManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { KTFileIOManager::Stop(); }
};

} // namespace

TEST_F(KTFileIOManagerTest, RealFileRoundTripInBlocksAndLogicalPosition)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("data.bin");

    QByteArray payload(200000, Qt::Uninitialized);
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 + 3);

    KTManagedFile out(path, KTManagedFile::Normal);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(out.write(payload), qint64(payload.size()));
    EXPECT_EQ(out.pos(), 200000);
    out.close();

    KTManagedFile in(path, KTManagedFile::AboveNormal);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.pos(), 0);
    EXPECT_EQ(in.read(payload.size()), payload);
    EXPECT_EQ(in.pos(), 200000);

    // seek only moves the logical position; the next read starts there.
    EXPECT_TRUE(in.seek(100));
    EXPECT_EQ(in.pos(), 100);
    EXPECT_EQ(in.read(5), payload.mid(100, 5));
    EXPECT_EQ(in.pos(), 105);

    // Explicit positions, and a read past the end ends short.
    char buffer[10];
    EXPECT_EQ(in.read(buffer, 10, 199995), 5);
    EXPECT_EQ(QByteArray(buffer, 5), payload.right(5));
    EXPECT_EQ(in.pos(), 200000);
    EXPECT_EQ(in.read(buffer, 0, 0), 0);
}

TEST_F(KTFileIOManagerTest, DataStreamValuesFollowEachOtherAcrossReopen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    KTManagedFile file(KTManagedFile::Normal);
    file.setFileName(dir.filePath("~velxtmp.1"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Truncate));
    {
        QDataStream s(&file);
        s << qint32(42) << QString("layer") << 2.5;
    }
    {
        QDataStream s(&file);
        s << QByteArray(70000, 'x');
    }
    file.close();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    qint32 number = 0;
    QString text;
    double value = 0;
    QByteArray bytes;
    {
        QDataStream s(&file);
        s >> number >> text >> value;
        EXPECT_EQ(s.status(), QDataStream::Ok);
    }
    {
        QDataStream s(&file);
        s >> bytes;
        EXPECT_EQ(s.status(), QDataStream::Ok);
    }
    EXPECT_EQ(number, 42);
    EXPECT_EQ(text, QString("layer"));
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(bytes, QByteArray(70000, 'x'));
    EXPECT_TRUE(file.atEnd());
}

TEST_F(KTFileIOManagerTest, TransferMovesAtMostOneBlockPerTurn)
{
    BlockLog log;
    ScriptedFile file("f", KTManagedFile::Normal, &log);
    std::vector<char> buffer(200000);
    EXPECT_EQ(KTFileIOManager::Read(&file, 1000, buffer.data(), 200000, KTFileIOManager::Normal), 200000);
    EXPECT_EQ(log.Take(), QStringList({"f:65536", "f:65536", "f:65536", "f:3392"}));
    EXPECT_EQ(file.pos(), 201000);
    EXPECT_EQ(KTFileIOManager::Read(&file, 0, buffer.data(), 0, KTFileIOManager::Normal), 0);
}

TEST_F(KTFileIOManagerTest, FailingDeviceGivesMinusOneNeverAShortSuccess)
{
    struct Case
    {
        int failFromBlock;
        qint64 size;
    };
    // First block, and a later block after a full one succeeded.
    for (const Case& c : {Case{0, 1000}, Case{1, 200000}, Case{3, 200000}}) {
        ScriptedFile file("f", KTManagedFile::Normal, nullptr);
        file.failFromBlock = c.failFromBlock;
        std::vector<char> buffer(size_t(c.size));
        EXPECT_EQ(KTFileIOManager::Read(&file, 0, buffer.data(), c.size, KTFileIOManager::Normal), -1)
            << c.failFromBlock;
        EXPECT_EQ(KTFileIOManager::Write(&file, 0, buffer.data(), c.size, KTFileIOManager::AboveNormal), -1)
            << c.failFromBlock;
    }

    // A real file opened for reading only refuses writes; the position
    // stays where it was.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("ro.bin");
    {
        QFile plain(path);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(QByteArray(100, 'a'));
    }
    KTManagedFile file(path, KTManagedFile::Normal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.seek(10));
    EXPECT_EQ(file.write("abc", 3, 10), -1);
    EXPECT_EQ(file.pos(), 10);

    KTManagedFile closed(path, KTManagedFile::Normal);
    char byte;
    EXPECT_EQ(closed.read(&byte, 1, 0), -1);
}

TEST_F(KTFileIOManagerTest, OpenedFromADescriptorOrStreamStaysUnbufferedAtItsOffset)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("handle.bin");
    QByteArray payload(100, Qt::Uninitialized);
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i);
    {
        QFile plain(path);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(payload);
    }

    // A descriptor already moved to byte 10: reading starts there and moves
    // the position by exactly the bytes read, with no read-ahead.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 10, SEEK_SET), 10);
    KTManagedFile byDescriptor(KTManagedFile::Normal);
    ASSERT_TRUE(byDescriptor.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_TRUE(byDescriptor.openMode() & QIODevice::Unbuffered);
    EXPECT_EQ(byDescriptor.pos(), 10);
    EXPECT_EQ(byDescriptor.read(5), payload.mid(10, 5));
    EXPECT_EQ(byDescriptor.pos(), 15);
    byDescriptor.close();

    FILE* stream = std::fopen(QFile::encodeName(path).constData(), "rb");
    ASSERT_NE(stream, nullptr);
    KTManagedFile byStream(KTManagedFile::AboveNormal);
    ASSERT_TRUE(byStream.open(stream, QIODevice::ReadOnly));
    EXPECT_TRUE(byStream.openMode() & QIODevice::Unbuffered);
    EXPECT_EQ(byStream.read(3), payload.left(3));
    EXPECT_EQ(byStream.pos(), 3);
    EXPECT_FALSE(byStream.atEnd());
    EXPECT_EQ(byStream.readAll(), payload.mid(3));
    EXPECT_TRUE(byStream.atEnd());
    byStream.close();
    std::fclose(stream);
}

TEST_F(KTFileIOManagerTest, AboveNormalTransferOvertakesQueuedNormalOne)
{
    BlockLog log;
    ScriptedFile gate("gate", KTManagedFile::Normal, &log);
    gate.holdFirstBlock = true;
    ScriptedFile normal("normal", KTManagedFile::Normal, &log);
    ScriptedFile above("above", KTManagedFile::AboveNormal, &log);

    std::vector<char> gateBuffer, normalBuffer, aboveBuffer;
    auto gateDone = ReadAsync(&gate, 10, &gateBuffer, KTFileIOManager::Normal);
    ASSERT_TRUE(gate.entered.tryAcquire(1, VLTest::Scaled(30000)));

    // Queued while the thread is busy: the normal task first.
    auto normalDone = ReadAsync(&normal, 3 * 65536, &normalBuffer, KTFileIOManager::Normal);
    ASSERT_TRUE(WaitForQueued(2));
    auto aboveDone = ReadAsync(&above, 2 * 65536, &aboveBuffer, KTFileIOManager::AboveNormal);
    ASSERT_TRUE(WaitForQueued(3));
    gate.proceed.release();

    EXPECT_EQ(gateDone.get(), 10);
    EXPECT_EQ(aboveDone.get(), 2 * 65536);
    EXPECT_EQ(normalDone.get(), 3 * 65536);
    EXPECT_EQ(log.Take(), QStringList({"gate:10", "above:65536", "above:65536", "normal:65536", "normal:65536",
                                       "normal:65536"}));
}

TEST_F(KTFileIOManagerTest, NormalTaskAdvancesOneBlockInEveryHundredTurns)
{
    BlockLog log;
    ScriptedFile gate("gate", KTManagedFile::Normal, &log);
    gate.holdFirstBlock = true;
    ScriptedFile normal("n", KTManagedFile::Normal, &log);
    ScriptedFile above("a", KTManagedFile::AboveNormal, &log);

    std::vector<char> gateBuffer, normalBuffer, aboveBuffer;
    auto gateDone = ReadAsync(&gate, 1, &gateBuffer, KTFileIOManager::Normal);
    ASSERT_TRUE(gate.entered.tryAcquire(1, VLTest::Scaled(30000)));
    auto normalDone = ReadAsync(&normal, 3 * 65536, &normalBuffer, KTFileIOManager::Normal);
    auto aboveDone = ReadAsync(&above, 250 * 65536, &aboveBuffer, KTFileIOManager::AboveNormal);
    ASSERT_TRUE(WaitForQueued(3));
    gate.proceed.release();
    gateDone.get();
    aboveDone.get();
    normalDone.get();

    const QStringList entries = log.Take();
    ASSERT_EQ(entries.size(), 1 + 3 + 250);
    QList<int> normalTurns;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith("n:"))
            normalTurns.append(i);
    // After the gate (a normal turn) come 99 above-normal turns, then the
    // normal one, and so on; the rest of the normal task follows once the
    // above-normal list is empty.
    EXPECT_EQ(normalTurns, QList<int>({100, 200, 253}));
}

TEST_F(KTFileIOManagerTest, StopEndsQueuedTasksAndALaterReadStartsAnewManager)
{
    BlockLog log;
    ScriptedFile gate("gate", KTManagedFile::Normal, &log);
    gate.holdFirstBlock = true;
    ScriptedFile waiting("waiting", KTManagedFile::Normal, &log);

    std::vector<char> gateBuffer, waitingBuffer;
    auto gateDone = ReadAsync(&gate, 1, &gateBuffer, KTFileIOManager::Normal);
    ASSERT_TRUE(gate.entered.tryAcquire(1, VLTest::Scaled(30000)));
    auto waitingDone = ReadAsync(&waiting, 1, &waitingBuffer, KTFileIOManager::Normal);
    ASSERT_TRUE(WaitForQueued(2));

    auto stopped = std::async(std::launch::async, [] { KTFileIOManager::Stop(); });
    ASSERT_TRUE(WaitForQueued(0)); // the instance is detached at once
    gate.proceed.release();
    stopped.get();
    EXPECT_EQ(gateDone.get(), 1);
    EXPECT_EQ(waitingDone.get(), -1);

    KTFileIOManager::SetTemporaryPath("/tmp/velmora-elsewhere");
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), QString("/tmp/velmora-elsewhere"));
    KTFileIOManager::SetTemporaryPath(QDir::tempPath());

    // Idle stop, then a read brings up a new manager.
    KTFileIOManager::InitInstance();
    KTFileIOManager::Stop();
    ScriptedFile again("again", KTManagedFile::Normal, nullptr);
    char byte;
    EXPECT_EQ(KTFileIOManager::Read(&again, 0, &byte, 1, KTFileIOManager::AboveNormal), 1);
}

// Until a folder is chosen the temporary path is the temporary folder the
// process has when it asks, not the one it had when the library loaded: a
// test program moves its temporary files into a folder of its own first,
// and a child it starts finds its parent's page folder.
TEST(KTFileIOManagerTemporaryPath, FollowsTheTemporaryFolderUntilOneIsChosen)
{
    const QString chosen = KTFileIOManager::GetTemporaryPath();
    const QByteArray given = qgetenv("TMPDIR");
    QTemporaryDir moved;
    ASSERT_TRUE(moved.isValid());
    KTFileIOManager::SetTemporaryPath(QString());
    qputenv("TMPDIR", QFile::encodeName(moved.path()));
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), QDir::tempPath());
    KTFileIOManager::SetTemporaryPath(QStringLiteral("/tmp/velmora-elsewhere"));
    EXPECT_EQ(KTFileIOManager::GetTemporaryPath(), QStringLiteral("/tmp/velmora-elsewhere"));
    qputenv("TMPDIR", given);
    KTFileIOManager::SetTemporaryPath(chosen);
}
