// The log file: one per run, repeats dropped, "\n" split into lines, and the
// report with its compressed chunks.
#include "VLShellTestPrinting.h"
#include "VLApplication.h"
#include "VLLogFile.h"
#include "VLLogFile_p.h"
#include "VelmoraMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Exercises the log through real files in the user data folder: opening, permissions, the lines
// that qDebug messages become, the report, and the restart at the size limit. The log's state
// belongs to the whole process, so the fixture removes the log folder and resets that state before
// each test, and resets it again afterwards together with the size limit. A test opens the log
// itself before it writes messages and reads the file back.
class LogFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(VLApplication::GetUserDataFolder() + "/log").removeRecursively();
        VLLogFilePrivate::ResetForTesting();
    }
    void TearDown() override
    {
        VLLogFilePrivate::SetSizeLimitForTesting(0);
        VLLogFilePrivate::ResetForTesting();
    }

    static QString Contents()
    {
        QFile file(GetLogFileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

TEST_F(LogFile, OpeningReplacesTheEarlierLog)
{
    const QString folder = VLApplication::GetUserDataFolder() + "/log";
    QDir().mkpath(folder);
    for (const char* name : {"old.txt", "OLDER.TXT", "keep.dat"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(GetLogFileName().isEmpty());
    EXPECT_TRUE(GetLogReport("\n").isEmpty());
    ASSERT_TRUE(OpenLogFile());
    EXPECT_TRUE(OpenLogFile()) << "a second call finds the file open";

    EXPECT_TRUE(QFile::exists(folder + "/keep.dat"));
    // QDir matches name filters without regard to case by default, so a remaining OLDER.TXT would
    // be counted here too.
    const QStringList logs = QDir(folder).entryList({"*.txt"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1) << logs.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d\\.txt$").match(logs.at(0)).hasMatch());
    EXPECT_EQ(GetLogFileName(), folder + "/" + logs.at(0));
}

// The log names the user's documents: it is for the user's eyes alone,
// whatever the process's file-creation mask.
TEST_F(LogFile, IsReadableByItsOwnerOnly)
{
    // Under this mask a file created with mode 0666 becomes 0644, readable by all, so the log has
    // to narrow the permissions itself. The mask belongs to the whole process and is put back
    // before an assertion can leave the test.
    const mode_t mask = ::umask(022);
    const bool opened = OpenLogFile();
    ::umask(mask);
    ASSERT_TRUE(opened);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(GetLogFileName()) & others, QFile::Permissions());
}

TEST_F(LogFile, LinesAreTheTextsWithoutRepeats)
{
    struct Case
    {
        QStringList messages;
        QString expected;
    };
    // Only a message equal to the one just before it is dropped, so A, B, A keeps all three. The
    // literal "x\\ny" holds a backslash and an n, which the log turns into a line break.
    const QList<Case> cases = {
        {{"A", "A"}, "A\n"},
        {{"A", "B", "A"}, "A\nB\nA\n"},
        {{"x\\ny"}, "x\ny\n"},
        {{"Grüße", "[Information] é"}, "Grüße\n[Information] é\n"},
    };
    for (const Case& c : cases) {
        // Without the reset, OpenLogFile would find the previous case's file still open, and its
        // lines would stand before this case's.
        VLLogFilePrivate::ResetForTesting();
        ASSERT_TRUE(OpenLogFile());
        for (const QString& message : c.messages)
            qDebug().noquote() << message;
        EXPECT_EQ(Contents(), c.expected) << c.messages.join(',').toStdString();
    }
}

TEST_F(LogFile, ReportHoldsTheLogInCompressedChunksBetweenHeaderAndFooter)
{
    ASSERT_TRUE(OpenLogFile());
    // 6,000,000 characters in all, in more than one line, none repeated.
    QString log;
    for (int i = 0; log.size() < 6000000 - 100; ++i)
        log += QStringLiteral("line %1 of a long log with ünïcode\n").arg(i, 8, 10, QLatin1Char('0'));
    // One character is left for the line break the log adds after the last message, which makes
    // the total exactly 6,000,000.
    log += QString(6000000 - log.size() - 1, QLatin1Char('z'));
    for (const QString& line : log.split('\n'))
        qDebug().noquote() << line;
    const QString written = Contents();
    ASSERT_EQ(written.size(), 6000000);

    const QString breakText = "%0D%0A";
    const QString report = GetLogReport(breakText);
    const QString hyphens(80, '-');
    const QString header = "Log begin " + breakText + hyphens + breakText;
    const QString footer = hyphens + breakText + "Log end " + breakText + breakText + "Velmora version: " +
                           VLProgram::VersionText + " build: " + GetBuildNumber() + breakText + breakText + breakText +
                           breakText;
    ASSERT_TRUE(report.startsWith(header));
    ASSERT_TRUE(report.endsWith(breakText + footer));

    const QStringList chunks = report.mid(header.size(), report.size() - header.size() - footer.size() - breakText.size())
                                   .split(breakText, Qt::SkipEmptyParts);
    // The log is split by characters, not bytes: the first chunk takes 5,242,880 and the second
    // the remaining 757,120. Each is encoded as UTF-8 after the split, so no letter is cut in two.
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(qUncompress(QByteArray::fromHex(chunks[0].toLatin1())), written.left(5242880).toUtf8());
    EXPECT_EQ(qUncompress(QByteArray::fromHex(chunks[1].toLatin1())), written.mid(5242880).toUtf8());
    // QByteArray::fromHex reads both cases, so the lower-case digits need a check of their own.
    EXPECT_EQ(chunks[0], chunks[0].toLower());
}

// A run that logs without end (two messages in turn are no repeats) must not
// fill the disk: past its limit the log starts again, keeping the latest lines.
TEST_F(LogFile, StartsAgainPastItsLimitKeepingTheLatestLines)
{
    constexpr qint64 kLimit = 4096;
    VLLogFilePrivate::SetSizeLimitForTesting(kLimit);
    ASSERT_TRUE(OpenLogFile());
    QString last;
    // The number keeps each message different from the last, so none is dropped; together they
    // come to about 25,000 bytes, some six times the limit.
    for (int i = 0; i < 1000; ++i) {
        last = QStringLiteral("line %1 of a chatty run").arg(i);
        qDebug().noquote() << last;
        ASSERT_LE(QFileInfo(GetLogFileName()).size(), kLimit) << i;
    }
    const QStringList lines = Contents().split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith("The log started again")) << lines.first().toStdString();
    EXPECT_EQ(lines.last(), last);
    EXPECT_EQ(QDir(VLApplication::GetUserDataFolder() + "/log").entryList({"*.txt"}, QDir::Files).size(), 1);
}
