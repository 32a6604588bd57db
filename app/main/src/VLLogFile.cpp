/*
 * Keeps a log file for the run and supplies the Qt message handlers that write to it or to the
 * console. OpenLogFile creates the file and installs the file handler; RestoreConsoleLogging swaps
 * in the console handler and leaves the file open. They share one LogState, guarded by its mutex
 * except for the descriptor, which is atomic. GetLogReport reads the file back through a second
 * handle and returns it compressed, as hex text.
 */
#include "VLLogFile.h"

#include "VLApplication.h"
#include "VLLogFile_p.h"
#include "VelmoraMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Characters of the log read into one compressed chunk of a report.
constexpr qint64 kReportChunkCharacters = 5242880;
// A run that logs without end must not fill the disk: past this size the
// log starts again from its beginning, keeping the latest lines.
constexpr qint64 kSizeLimit = 64 * 1024 * 1024;
const QString kDateForm = QStringLiteral("dd-MM-yyyy_hh-mm-ss");

struct LogState
{
    // Not recursive: a thread that holds it must not take it again, and both message handlers take
    // it.
    std::mutex lock;
    QFile file;
    QTextStream stream;
    // Kept apart for file and console, so a repeat is judged against what the same handler saw
    // last.
    QString lastFileMessage;
    QString lastConsoleMessage;
    // Stays at -1 while no log file is open.
    std::atomic<int> descriptor{-1};
    // Zero means that kSizeLimit applies.
    qint64 sizeLimit = 0;
};

LogState& State()
{
    // Never destroyed: threads may still log while the process ends.
    static LogState* state = new LogState;
    return *state;
}

} // namespace

bool OpenLogFile()
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.file.isOpen()) {
        const QString folder = VLApplication::GetUserDataFolder() + QStringLiteral("/log");
        QDir dir(folder);
        if (dir.exists() || QDir().mkpath(folder)) {
            dir.refresh();
            // Old logs are removed before the new file exists, so it cannot be among them.
            const QStringList old = dir.entryList({QStringLiteral("*.txt")}, QDir::Files);
            for (const QString& name : old)
                QFile::remove(dir.filePath(name));
            s.file.setFileName(
                QStringLiteral("%1/%2.txt").arg(folder, QDateTime::currentDateTime().toString(kDateForm)));
            if (s.file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
                // It names the user's documents: for the user's eyes alone.
                s.file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
                s.stream.setDevice(&s.file);
                s.stream.setCodec("UTF-8");
                s.stream.setGenerateByteOrderMark(false);
                s.descriptor.store(s.file.handle());
            }
        }
    }
    if (!s.file.isOpen())
        return false;
    // Also reached when the file was open already: a second call brings logging back from the
    // console to the same file.
    qInstallMessageHandler(FileMessageHandler);
    return true;
}

void FileMessageHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Drops direct repeats only: A, A, B, A is written as A, B, A.
    if (text == s.lastFileMessage)
        return;
    s.lastFileMessage = text;
    if (!s.file.isOpen())
        return;
    QString line = text;
    line.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    const QByteArray bytes = line.toUtf8() + '\n';
    const qint64 limit = s.sizeLimit > 0 ? s.sizeLimit : kSizeLimit;
    const qint64 size = s.file.pos();
    // With a limit of 100, a position of 90 and a line of 15 bytes, 105 is too much and the log
    // restarts. An empty file never does, so a single oversized line is still written.
    if (size > 0 && size + bytes.size() > limit && s.file.resize(0)) {
        s.stream << QStringLiteral("The log started again: it had reached %1 bytes").arg(size) << '\n';
        s.stream.flush();
    }
    s.stream << line << '\n';
    // Flushed at once, so that the next call's pos() counts this line and a crash does not lose it
    // in a buffer.
    s.stream.flush();
}

void ConsoleMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (text == s.lastConsoleMessage)
        return;
    s.lastConsoleMessage = text;
    const QByteArray local = text.toLocal8Bit();
    switch (type) {
    case QtDebugMsg:
        std::fprintf(stdout, "Debug: %s\n", local.constData());
        std::fflush(stdout);
        break;
    case QtWarningMsg:
        std::fprintf(stdout, "Warning: %s\n", local.constData());
        std::fflush(stdout);
        break;
    case QtCriticalMsg:
        std::fprintf(stderr, "Critical: %s\n", local.constData());
        break;
    case QtFatalMsg:
        std::fprintf(stderr, "Fatal: %s\n", local.constData());
        std::abort();
    // Prints nothing, yet it was remembered above, so a warning repeated after it is printed
    // again.
    case QtInfoMsg:
        break;
    }
}

void RestoreConsoleLogging()
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    qInstallMessageHandler(ConsoleMessageHandler);
}

QString GetLogFileName()
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.file.isOpen() ? s.file.fileName() : QString();
}

QString GetLogReport(const QString& lineBreak)
{
    // The lock is released again on return, so other threads can go on logging while the file is
    // read.
    const QString name = GetLogFileName();
    if (name.isEmpty())
        return QString();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();

    const QString hyphens(80, QLatin1Char('-'));
    const QString header = QStringLiteral("Log begin ") + lineBreak + hyphens;
    const QString footer = hyphens + lineBreak + QStringLiteral("Log end ") + lineBreak + lineBreak +
                           QStringLiteral("Velmora version: ") + VLProgram::VersionText + QStringLiteral(" build: ") +
                           GetBuildNumber() + lineBreak;

    QString report = header + lineBreak;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // A log of 12,000,000 characters gives three chunks: two of 5,242,880 and one of 1,514,240.
    while (!in.atEnd()) {
        const QString chunk = in.read(kReportChunkCharacters);
        if (chunk.isEmpty())
            break;
        report += lineBreak;
        // Each chunk is compressed on its own and must be unpacked on its own; hex doubles its
        // length.
        report += QString::fromLatin1(qCompress(chunk.toUtf8(), 9).toHex());
    }
    report += lineBreak + footer + lineBreak + lineBreak + lineBreak;
    return report;
}

namespace VLLogFilePrivate {

int Descriptor()
{
    return State().descriptor.load();
}

bool TryLock()
{
    // Returns false at once when the lock is taken. Only a caller that got true may call Unlock.
    return State().lock.try_lock();
}

void Unlock()
{
    State().lock.unlock();
}

void SetSizeLimitForTesting(qint64 bytes)
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.sizeLimit = bytes;
}

void ResetForTesting()
{
    LogState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    qInstallMessageHandler(nullptr);
    s.descriptor.store(-1);
    // The stream lets go of the file before it is closed.
    s.stream.setDevice(nullptr);
    s.file.close();
    s.file.setFileName(QString());
    s.lastFileMessage.clear();
    s.lastConsoleMessage.clear();
}

} // namespace VLLogFilePrivate
