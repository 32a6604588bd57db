#include "KTMappedPageFile.h"

#include <KTFileIOManager.h>
#include <VLDiagnostics.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tells apart buffers made within one clock tick.
std::atomic<quint64> s_counter{0};

QString NewName()
{
    using namespace std::chrono;
    const qint64 ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return QStringLiteral("velmora%1_%2_%3.page")
        .arg(ticks * 100)
        .arg(qint64(::getpid()))
        .arg(s_counter.fetch_add(1));
}

// The user's own page folder (the tile store's), made when missing; empty
// when it is not a real folder of this user that no one else may enter.
QString MakeFolder()
{
    const QString folder =
        QDir(KTFileIOManager::GetTemporaryPath()).absoluteFilePath(QStringLiteral("velmora-pages-%1").arg(qulonglong(::geteuid())));
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return QString();
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return folder;
}

} // namespace

QString KTMappedPageFile::Folder()
{
    static std::once_flag once;
    static QString folder;
    std::call_once(once, []() { folder = MakeFolder(); });
    return folder;
}

std::shared_ptr<KTPageFileBuffer> KTMappedPageFile::Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const QString folder = Folder();
    if (folder.isEmpty())
        return nullptr;
    std::shared_ptr<KTMappedPageFile> buffer(new KTMappedPageFile);
    buffer->width = width;
    buffer->height = height;
    buffer->bytes = std::size_t(width) * std::size_t(height) * 4;
    for (int attempt = 0; buffer->m_file < 0; ++attempt) {
        if (attempt == 100)
            return nullptr;
        buffer->fileName = QDir(folder).absoluteFilePath(NewName());
        const QByteArray native = QFile::encodeName(buffer->fileName);
        buffer->m_file = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (buffer->m_file < 0 && errno != EEXIST) {
            buffer->fileName.clear();
            return nullptr;
        }
    }
    // Locked while it lives, so a starting instance's clean-up leaves it.
    if (::flock(buffer->m_file, LOCK_EX | LOCK_NB) != 0 ||
        ::posix_fallocate(buffer->m_file, 0, off_t(buffer->bytes)) != 0)
        return nullptr;
    void* view = ::mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, buffer->m_file, 0);
    if (view == MAP_FAILED)
        return nullptr;
    buffer->view = view;
    return buffer;
}

KTMappedPageFile::~KTMappedPageFile()
{
    if (view)
        ::munmap(view, bytes);
    if (m_file >= 0)
        ::close(m_file);
    if (!fileName.isEmpty())
        ::unlink(QFile::encodeName(fileName).constData());
}
