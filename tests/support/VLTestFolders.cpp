#include "VLTestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The trees are walked on the names' own bytes: a test may leave a name
// that is no text in the locale's encoding (a file name in another
// encoding), which Qt's own walks read as another name and cannot remove.

namespace VLTest {

namespace {

// Names the program's folder to the test programs it starts.
const char* const kTemporaryRootVariable = "VL_TEST_TEMPORARY_ROOT";

// A fresh folder of the template's pattern, mode 0700; empty when none can
// be made. The caller removes it.
QString MakeTemporaryFolder(const QString& pattern)
{
    QTemporaryDir folder(pattern);
    if (!folder.isValid())
        return QString();
    folder.setAutoRemove(false);
    return folder.path();
}

bool LinkStatus(const QByteArray& path, struct stat* info)
{
    return ::lstat(path.constData(), info) == 0;
}

bool IsRealFolder(const QByteArray& path)
{
    struct stat info;
    return LinkStatus(path, &info) && S_ISDIR(info.st_mode);
}

// The names in a folder, without "." and "..".
std::vector<QByteArray> NamesIn(const QByteArray& folder)
{
    std::vector<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void OpenToOwner(const QByteArray& path)
{
    struct stat info;
    if (!LinkStatus(path, &info) || !S_ISDIR(info.st_mode))
        return;
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(path.constData(), (info.st_mode & 07777) | S_IRWXU);
    for (const QByteArray& name : NamesIn(path))
        OpenToOwner(path + '/' + name);
}

void RemoveTree(const QByteArray& path)
{
    if (IsRealFolder(path)) {
        OpenToOwner(path);
        for (const QByteArray& name : NamesIn(path))
            RemoveTree(path + '/' + name);
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

QByteArray ReadAll(const QByteArray& path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, int(got));
    }
    ::close(fd);
    return bytes;
}

// Writes the bytes as the file's whole content and gives it the time.
void WriteAll(const QByteArray& path, const QByteArray& bytes, const timespec& modified)
{
    ::chmod(path.constData(), S_IRUSR | S_IWUSR);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        done += wrote;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ::futimens(fd, times);
    ::close(fd);
}

// Every entry under folder, by its path relative to it, parents first.
void Walk(const QByteArray& folder, const QByteArray& relative, std::vector<QByteArray>* entries)
{
    const QByteArray at = relative.isEmpty() ? folder : folder + '/' + relative;
    for (const QByteArray& name : NamesIn(at)) {
        const QByteArray entry = relative.isEmpty() ? name : relative + '/' + name;
        entries->push_back(entry);
        if (IsRealFolder(folder + '/' + entry))
            Walk(folder, entry, entries);
    }
}

} // namespace

void MakeRemovable(const QString& path)
{
    OpenToOwner(QFile::encodeName(path));
}

TemporaryRoot::TemporaryRoot()
    : m_given(QDir::tempPath()), m_givenMarker(qgetenv(kTemporaryRootVariable))
{
    const QString inherited = QFile::decodeName(m_givenMarker);
    if (!inherited.isEmpty() && QFileInfo(inherited) == QFileInfo(m_given) &&
        IsRealFolder(QFile::encodeName(inherited))) {
        m_path = inherited;
    } else {
        m_path = MakeTemporaryFolder(m_given + QStringLiteral("/vl-XXXXXX"));
        m_own = !m_path.isEmpty();
    }
    if (m_path.isEmpty())
        return;
    m_home = MakeTemporaryFolder(m_path + QStringLiteral("/home-XXXXXX"));
    qputenv("TMPDIR", QFile::encodeName(m_path));
    qputenv(kTemporaryRootVariable, QFile::encodeName(m_path));
}

void TemporaryRoot::UseHome() const
{
    qputenv("HOME", QFile::encodeName(m_home));
    for (const char* elsewhere : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "APPDATA"})
        qunsetenv(elsewhere);
}

TemporaryRoot::~TemporaryRoot()
{
    Remove();
}

QStringList TemporaryRoot::PageFilesLeft() const
{
    QStringList left;
    if (!m_own)
        return left;
    const auto isPageFile = [](const QByteArray& path) {
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        return name.startsWith("velmora") && name.endsWith(".page") && !IsRealFolder(path);
    };
    const QByteArray root = QFile::encodeName(m_path);
    OpenToOwner(root);
    std::vector<QByteArray> entries;
    Walk(root, QByteArray(), &entries);
    for (const QByteArray& entry : entries) {
        if (isPageFile(root + '/' + entry))
            left << QFile::decodeName(root + '/' + entry);
    }
    return left;
}

void TemporaryRoot::Remove()
{
    if (m_path.isEmpty())
        return;
    if (m_own)
        RemoveTree(QFile::encodeName(m_path));
    else if (!m_home.isEmpty())
        RemoveTree(QFile::encodeName(m_home));
    qputenv("TMPDIR", QFile::encodeName(m_given));
    if (m_givenMarker.isEmpty())
        qunsetenv(kTemporaryRootVariable);
    else
        qputenv(kTemporaryRootVariable, m_givenMarker);
    m_path.clear();
    m_home.clear();
}

FolderSnapshot::FolderSnapshot(const QString& folder) : m_folder(QFile::encodeName(folder))
{
    struct stat info;
    m_existed = LinkStatus(m_folder, &info) && S_ISDIR(info.st_mode);
    if (!m_existed)
        return;
    m_mode = info.st_mode & 07777;
    std::vector<QByteArray> entries;
    Walk(m_folder, QByteArray(), &entries);
    for (const QByteArray& relative : entries) {
        const QByteArray path = m_folder + '/' + relative;
        if (!LinkStatus(path, &info))
            continue;
        Entry entry;
        entry.kind = S_ISDIR(info.st_mode) ? Entry::Folder : S_ISREG(info.st_mode) ? Entry::File : Entry::Other;
        entry.mode = info.st_mode & 07777;
        if (entry.kind == Entry::File) {
            entry.bytes = ReadAll(path);
            entry.modified = info.st_mtim;
        }
        m_entries.insert(relative, entry);
    }
}

void FolderSnapshot::PutBack() const
{
    if (!m_existed) {
        struct stat info;
        if (LinkStatus(m_folder, &info))
            RemoveTree(m_folder);
        return;
    }
    if (!IsRealFolder(m_folder)) {
        RemoveTree(m_folder);
        QDir().mkpath(QFile::decodeName(m_folder));
    }
    OpenToOwner(m_folder);

    // What the test added, or put in the place of an entry of another kind.
    std::vector<QByteArray> now;
    Walk(m_folder, QByteArray(), &now);
    std::vector<QByteArray> added;
    for (const QByteArray& relative : now) {
        const auto found = m_entries.constFind(relative);
        struct stat info;
        const QByteArray path = m_folder + '/' + relative;
        const int kind = !LinkStatus(path, &info) ? -1
                         : S_ISDIR(info.st_mode)  ? Entry::Folder
                         : S_ISREG(info.st_mode)  ? Entry::File
                                                  : Entry::Other;
        if (found == m_entries.cend() || found->kind != kind)
            added.push_back(path);
    }
    // Deepest first: what lies in an added folder goes with it.
    std::sort(added.begin(), added.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    for (const QByteArray& path : added)
        RemoveTree(path);

    // A parent comes before its entries in the map's order; on the way back
    // the entries come first, and a folder is closed again only then.
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        const QByteArray path = m_folder + '/' + entry.key();
        struct stat info;
        const bool exists = LinkStatus(path, &info);
        if (entry->kind == Entry::Folder) {
            if (!exists)
                ::mkdir(path.constData(), 0700);
            continue;
        }
        if (entry->kind != Entry::File)
            continue;
        const bool same = exists && qint64(info.st_size) == entry->bytes.size() && ReadAll(path) == entry->bytes;
        if (!same) {
            // Qt's settings take a file of the size and millisecond they
            // read last for the one they read: a change within the
            // millisecond of the old file's time gets a time of its own.
            timespec modified = entry->modified;
            if (exists && info.st_mtim.tv_sec == modified.tv_sec &&
                info.st_mtim.tv_nsec / 1000000 == modified.tv_nsec / 1000000)
                modified.tv_sec -= 1;
            WriteAll(path, entry->bytes, modified);
        }
        if (LinkStatus(path, &info) && (info.st_mode & 07777) != entry->mode)
            ::chmod(path.constData(), entry->mode);
    }
    for (auto entry = m_entries.cend(); entry != m_entries.cbegin();) {
        --entry;
        if (entry->kind != Entry::Folder)
            continue;
        const QByteArray path = m_folder + '/' + entry.key();
        struct stat info;
        if (LinkStatus(path, &info) && (info.st_mode & 07777) != entry->mode)
            ::chmod(path.constData(), entry->mode);
    }
    struct stat info;
    if (LinkStatus(m_folder, &info) && (info.st_mode & 07777) != m_mode)
        ::chmod(m_folder.constData(), m_mode);
}

} // namespace VLTest
