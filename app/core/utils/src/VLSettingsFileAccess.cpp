#include "VLSettingsFileAccess.h"

#include "VLDiagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VLSettingsFileAccess {

namespace {

// A kept copy for each damage the user had: past this many the file is not
// kept again, and callers leave it as it is.
constexpr int kMaximumKeptCopies = 99;

QString SizeLimitText(qint64 maximumBytes)
{
    if (maximumBytes % (1024 * 1024) == 0)
        return QStringLiteral("it is larger than %1 MiB").arg(maximumBytes / (1024 * 1024));
    return QStringLiteral("it is larger than %1 bytes").arg(maximumBytes);
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether anything at all is at path (a dangling link included).
bool Taken(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT;
}

// kept, then kept with ".2", ".3", ... before its last suffix.
QString NumberedPath(const QString& kept, int number)
{
    if (number == 1)
        return kept;
    const int slash = kept.lastIndexOf(QLatin1Char('/'));
    const int dot = kept.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1)
        return QStringLiteral("%1.%2").arg(kept).arg(number);
    return QStringLiteral("%1.%2%3").arg(kept.left(dot)).arg(number).arg(kept.mid(dot));
}

QByteArray ReadKept(const QString& path, qint64 expected)
{
    QFile file;
    if (!OpenForReading(file, path, nullptr, expected) || file.size() != expected)
        return QByteArray();
    return file.readAll();
}

struct Notices
{
    QMutex mutex;
    QSet<QString> told;
    struct Notice
    {
        QString key, title, text;
    };
    QList<Notice> queued;
    NoticePresenter presenter;
    // Folders told as not writable: their files are not told again.
    QStringList unwritableFolders;
};

Notices& TheNotices()
{
    static Notices notices;
    return notices;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("VLSettingsFileAccess", text);
}

// Why a folder that could not be made was not: the error of making its
// first missing part (a file in the way, a folder that takes nothing).
int FolderError(const QString& folder)
{
    QString existing = folder;
    QString next;
    struct stat status;
    while (::stat(QFile::encodeName(existing).constData(), &status) != 0) {
        const int up = existing.lastIndexOf(QLatin1Char('/'));
        if (up <= 0)
            return ENOENT;
        next = existing;
        existing = existing.left(up);
    }
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (next.isEmpty())
        return EEXIST;
    const QByteArray name = QFile::encodeName(next);
    if (::mkdir(name.constData(), 0700) != 0)
        return errno;
    // Made after all: the folder came meanwhile; the caller's attempt
    // stands as it was.
    ::rmdir(name.constData());
    return EAGAIN;
}

} // namespace

// Whether path lies in a folder CheckFolderWritable told of.
static bool InUnwritableFolder(const QString& path)
{
    Notices& notices = TheNotices();
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QMutexLocker lock(&notices.mutex);
    for (const QString& folder : qAsConst(notices.unwritableFolders)) {
        if (file.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool OpenForReading(QFile& file, const QString& path, QString* why, qint64 maximumBytes)
{
    file.close();
    if (why)
        why->clear();
    if (path.isEmpty())
        return false;
    // A FIFO opened for reading would wait for a writer: the open does not
    // block, and what it opened is checked on the descriptor itself, so
    // nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // A part of the path that is no folder: nothing can be there.
        if (why)
            *why = error == ENOENT || error == ENOTDIR ? QString() : ErrorText(error);
        return false;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        if (why)
            *why = QStringLiteral("it is not a regular file");
        return false;
    }
    // The size the system gives, before a byte is read: a sparse file may
    // claim gigabytes it never holds on disk.
    if (status.st_size > maximumBytes) {
        ::close(fd);
        if (why)
            *why = SizeLimitText(maximumBytes);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

QString KeptPath(const QString& path)
{
    return path + QStringLiteral(".bad");
}

void ReadAllSections(QSettings& settings)
{
    // Within a group only that group's section would be read.
    VL_ASSERT(settings.group().isEmpty());
    settings.childGroups();
}

bool IsRegularFile(const QString& path)
{
    struct stat status;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool KeepAside(const QString& path, const QString& keptPath, QString* keptAs, qint64 maximumBytes)
{
    if (keptAs)
        keptAs->clear();
    const QString kept = keptPath.isEmpty() ? KeptPath(path) : keptPath;
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;

    if (status.st_size > maximumBytes) {
        // Renamed within its folder: the bytes stay where they are, however
        // many the file claims.
        for (int number = 1; number <= kMaximumKeptCopies; ++number) {
            const QString candidate = NumberedPath(kept, number);
            if (Taken(candidate))
                continue;
            // A plain rename() would replace a copy made in between; a link
            // at path moves itself, not what it leads to.
            if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD,
                            QFile::encodeName(candidate).constData(), RENAME_NOREPLACE) != 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            if (keptAs)
                *keptAs = candidate;
            return true;
        }
        return false;
    }

    QFile source;
    if (!OpenForReading(source, path, nullptr, maximumBytes))
        return false;
    const QByteArray bytes = source.readAll();
    source.close();
    for (int number = 1; number <= kMaximumKeptCopies; ++number) {
        const QString candidate = NumberedPath(kept, number);
        if (Taken(candidate)) {
            // The same damage seen again at the next start is kept once.
            if (IsRegularFile(candidate) && QFileInfo(candidate).size() == bytes.size()
                && ReadKept(candidate, bytes.size()) == bytes) {
                if (keptAs)
                    *keptAs = candidate;
                return true;
            }
            continue;
        }
        // Made new, never opened over a name another made in between.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        QFile target;
        bool whole = target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        whole = whole && target.write(bytes) == bytes.size() && target.flush();
        if (target.isOpen())
            target.close();
        else
            ::close(fd);
        if (!whole) {
            QFile::remove(candidate);
            return false;
        }
        if (keptAs)
            *keptAs = candidate;
        return true;
    }
    return false;
}

bool SettingsFileUsable(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat status;
    const QByteArray name = QFile::encodeName(path);
    // Nothing there, or nothing can be (a part of the path is no folder).
    if (::lstat(name.constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return true;

    QFile file;
    QString why;
    if (OpenForReading(file, path, &why)) {
        file.close();
        return true;
    }
    if (why.isEmpty()) {
        // Not opened, and nothing behind the name: a link that leads nowhere.
        why = QStringLiteral("it is a link to nothing");
    }
    const QString title = Tr("Settings");
    if (IsRegularFile(path) && QFileInfo(path).size() > kMaximumFileBytes) {
        QString kept;
        if (KeepAside(path, QString(), &kept)) {
            Notify(path, title,
                   Tr("The settings file \"%1\" was far larger than a settings file can be and was not read. It "
                      "was kept as \"%2\"; the program uses its default settings in its place.")
                       .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept)));
            return true;
        }
        why += QStringLiteral("; it could not be kept aside");
    }
    Notify(path, title,
           Tr("The settings file \"%1\" could not be used (%2). The program uses its default settings in its place "
              "and leaves the file as it is.")
               .arg(QDir::toNativeSeparators(path), why));
    return false;
}

bool CheckFolderWritable(const QString& folder, const std::function<int(const QString&)>& probe)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // The folder's rights say nothing for a user the system lets write
    // anywhere, and nothing of a file system mounted read-only: a file is
    // made there, and removed.
    int error = 0;
    if (probe) {
        error = probe(clean);
    } else if (!QDir().mkpath(clean)) {
        error = FolderError(clean);
    } else {
        QByteArray name = QFile::encodeName(clean + QStringLiteral("/.write-check-XXXXXX"));
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            error = errno;
        } else {
            ::close(fd);
            ::unlink(name.constData());
        }
    }
    if (error == 0)
        return true;
    {
        Notices& notices = TheNotices();
        QMutexLocker lock(&notices.mutex);
        if (!notices.unwritableFolders.contains(clean))
            notices.unwritableFolders.append(clean);
    }
    Notify(clean + QStringLiteral(":folder"), Tr("Settings"),
           Tr("The folder \"%1\" where the program keeps your settings cannot be written (%2). What you change "
              "holds for this session only.")
               .arg(QDir::toNativeSeparators(clean), ErrorText(error)));
    return false;
}

void NotifyNotWritten(const QString& path)
{
    // The start told already that nothing can be written there.
    if (InUnwritableFolder(path)) {
        VL_LOG(QStringLiteral("The settings file %1 is left unwritten: its folder cannot be written.").arg(path));
        return;
    }
    Notify(path + QStringLiteral(":written"), Tr("Settings"),
           Tr("The settings could not be saved to \"%1\". What you change holds for this session only.")
               .arg(QDir::toNativeSeparators(path)));
}

void Notify(const QString& key, const QString& title, const QString& text)
{
    Notices& notices = TheNotices();
    NoticePresenter presenter;
    {
        QMutexLocker lock(&notices.mutex);
        if (notices.told.contains(key))
            return;
        notices.told.insert(key);
        if (!notices.presenter)
            notices.queued.append({key, title, text});
        else
            presenter = notices.presenter;
    }
    VL_LOG(text);
    if (presenter)
        presenter(key, title, text);
}

void SetNoticePresenter(NoticePresenter presenter)
{
    Notices& notices = TheNotices();
    QList<Notices::Notice> queued;
    {
        QMutexLocker lock(&notices.mutex);
        notices.presenter = presenter;
        if (presenter)
            queued.swap(notices.queued);
    }
    for (const Notices::Notice& notice : qAsConst(queued))
        presenter(notice.key, notice.title, notice.text);
}

void ForgetNoticesForTesting()
{
    Notices& notices = TheNotices();
    QMutexLocker lock(&notices.mutex);
    notices.told.clear();
    notices.queued.clear();
    notices.unwritableFolders.clear();
}

} // namespace VLSettingsFileAccess
