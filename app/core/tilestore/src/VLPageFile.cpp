#include "VLPageFile.h"

#include "KTTileMemoryErrors.h"
#include "VLDiagnostics.h"
#include "VLRuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char* const kCreateError = "Can't create a file. Unknown error.";
const char* const kDiskSpaceError = "Map file error. Insufficient disk space";
// The page folder in the user's cache folder when the temporary folder's
// name is taken by something not ours.
const QString kFallbackName = QStringLiteral("velmora-pages");

// Tells page files of one process apart when two are made within the same
// clock tick.
std::atomic<quint64> s_counter { 0 };

std::atomic<VLPageFile::CreatedHook> s_createdHook { nullptr };

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The time part of a page file name: nanoseconds since 1970 at 100 ns
// resolution, so the digits always end in "00".
QString TimeStamp()
{
    using namespace std::chrono;
    const qint64 ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return QString::number(ticks * 100);
}

QString NewPageFileName()
{
    return QStringLiteral("velmora%1_%2_%3.page")
        .arg(TimeStamp())
        .arg(qint64(::getpid()))
        .arg(s_counter.fetch_add(1));
}

QString FolderName()
{
    return QStringLiteral("velmora-pages-%1").arg(qulonglong(::geteuid()));
}

} // namespace

QString VLPageFile::PageFolder(const QString& temporaryFolder)
{
    const QString shared = QDir(temporaryFolder).absoluteFilePath(FolderName());
    const QString folder =
        VLRuntimeFolder::PrivateFolderOrFallback(shared, kFallbackName, QStringLiteral("page folder"));
    if (folder.isEmpty())
        throw KTTMSwapError(kCreateError);
    return folder;
}

QString VLPageFile::ExistingPageFolder(const QString& temporaryFolder)
{
    return VLRuntimeFolder::ExistingPrivateFolderOrFallback(QDir(temporaryFolder).absoluteFilePath(FolderName()),
                                                            kFallbackName);
}

VLPageFile::VLPageFile(const QString& folder, qint64 size)
    : m_size(size)
{
    // A new name per attempt: an existing file is never opened, truncated or
    // followed through a link.
    for (int attempt = 0; m_file < 0; ++attempt) {
        if (attempt == 1000)
            throw KTTMSwapError(kCreateError);
        m_path = QDir(folder).absoluteFilePath(NewPageFileName());
        const QByteArray native = Native(m_path);
        m_file = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_file < 0) {
            if (errno == EEXIST)
                continue;
            // The folder went with the end of another instance (or of this
            // process's tile manager) while it was empty: made again, as
            // this user's alone.
            if (errno == ENOENT && ::mkdir(Native(folder).constData(), 0700) == 0)
                continue;
            throw KTTMSwapError(kCreateError);
        }
        if (CreatedHook hook = s_createdHook.load())
            hook(m_path);
        struct stat info;
        const bool locked = ::flock(m_file, LOCK_EX | LOCK_NB) == 0;
        // A lock held elsewhere is another process's cleanup about to delete
        // the new file: it is given up and made under a new name.
        const bool taken = !locked && errno == EWOULDBLOCK;
        if (!locked || ::fstat(m_file, &info) != 0) {
            ::unlink(native.constData());
            ::close(m_file);
            m_file = -1;
            if (taken)
                continue;
            throw KTTMSwapError(kCreateError);
        }
        // Another process's cleanup may have taken the file between its
        // creation and the lock; then it is gone from the folder: try again.
        if (info.st_nlink == 0) {
            ::close(m_file);
            m_file = -1;
        }
    }

    // Reserve the blocks now: a sparse file would fail on first write into a
    // full disk, and that failure comes as a signal that ends the process.
    const int reserved = ::posix_fallocate(m_file, 0, off_t(size));
    if (reserved != 0) {
        ::unlink(Native(m_path).constData());
        ::close(m_file);
        throw KTTMSwapError(kDiskSpaceError);
    }

    void* view = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, m_file, 0);
    if (view == MAP_FAILED) {
        const int error = errno;
        ::unlink(Native(m_path).constData());
        ::close(m_file);
        throw KTTMSwapError(("map object error: " + QString::number(uint(error))).toStdString());
    }
    m_view = static_cast<char*>(view);
    // Nothing opens a page file again by its name: once mapped, the name
    // goes, and the system frees the blocks with the last reference, so a
    // process that ends in any way (killed too) leaves no file behind. The
    // start-up sweep is left only the files of a process that ended between
    // the creation and this point.
    ::unlink(Native(m_path).constData());
}

VLPageFile::~VLPageFile()
{
    ::munmap(m_view, size_t(m_size));
    ::close(m_file);
}

void VLPageFile::SetCreatedHook(CreatedHook hook)
{
    s_createdHook.store(hook);
}

int VLPageFile::RemoveStalePageFiles(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names = dir.entryList({ QStringLiteral("velmora*.page") }, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        const QByteArray native = Native(dir.absoluteFilePath(name));
        const int file = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (file < 0)
            continue;
        struct stat opened;
        struct stat named;
        // Only a regular file that no page file holds, and only if the name
        // still leads to the file that was locked.
        if (::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode)
            && ::flock(file, LOCK_EX | LOCK_NB) == 0
            && ::lstat(native.constData(), &named) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino
            && ::unlink(native.constData()) == 0) {
            ++removed;
        }
        ::close(file);
    }
    return removed;
}
