// Opening settings and preset files: only regular files of a sane size,
// never a blocking open, the copies a damaged file is kept as, and the gate
// every settings file of the user's passes.
#include "VLSettingsFileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that claims far more bytes than it holds on disk.
bool MakeSparse(const QString& path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool sized = fd >= 0 && ::ftruncate(fd, size) == 0;
    if (fd >= 0)
        ::close(fd);
    return sized;
}

ino_t Inode(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

struct RecordedNotice
{
    QString key, text;
};

} // namespace

TEST(VLSettingsFileAccess, OpensRegularFilesAndLinksToThemOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath("presets.dat");
    ASSERT_TRUE(Write(regular, "contents"));
    const QString link = dir.filePath("link.dat");
    ASSERT_TRUE(QFile::link(regular, link));
    const QString fifo = dir.filePath("fifo.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.dat");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dangling = dir.filePath("dangling.dat");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dangling));
    const QString loop = dir.filePath("loop.dat");
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString huge = dir.filePath("huge.dat");
    ASSERT_TRUE(MakeSparse(huge, VLSettingsFileAccess::kMaximumFileBytes + 1));

    const struct
    {
        QString path;
        bool opens;
        bool whyEmpty;
        bool regularFile;
    } cases[] = {
        {regular, true, true, true},  {link, true, true, true},       {fifo, false, false, false},
        {folder, false, false, false}, {"/dev/zero", false, false, false},
        {dir.filePath("missing.dat"), false, true, false}, {dangling, false, true, false},
        {loop, false, false, false}, {huge, false, false, true}, {QString(), false, true, false},
        // Under a file nothing can be.
        {regular + "/inside.dat", false, true, false},
    };
    for (const auto& c : cases) {
        QFile file;
        QString why = QStringLiteral("unset");
        // A FIFO without a writer would hold a blocking open here for ever.
        EXPECT_EQ(VLSettingsFileAccess::OpenForReading(file, c.path, &why), c.opens) << c.path.toStdString();
        EXPECT_EQ(why.isEmpty(), c.whyEmpty) << c.path.toStdString() << ": " << why.toStdString();
        if (c.opens) {
            EXPECT_EQ(file.readAll(), QByteArray("contents"));
        }
        EXPECT_EQ(VLSettingsFileAccess::IsRegularFile(c.path), c.regularFile) << c.path.toStdString();
    }
}

TEST(VLSettingsFileAccess, KeepsEachDamageOnceAndNeverReplacesAnOlderCopy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("user.dat");
    const QByteArray damaged("damaged\0bytes", 13);
    ASSERT_TRUE(Write(path, "old"));
    QString keptAs;
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(path, QString(), &keptAs));
    EXPECT_EQ(keptAs, path + ".bad");
    EXPECT_EQ(VLSettingsFileAccess::KeptPath(path), path + ".bad");

    ASSERT_TRUE(Write(path, damaged));
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(path, QString(), &keptAs));
    EXPECT_EQ(keptAs, dir.filePath("user.dat.2.bad"));
    // The same damage at the next start: the copy it has already serves.
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(path, QString(), &keptAs));
    EXPECT_EQ(keptAs, dir.filePath("user.dat.2.bad"));
    EXPECT_FALSE(QFile::exists(dir.filePath("user.dat.3.bad")));
    EXPECT_EQ(Bytes(path + ".bad"), QByteArray("old"));
    EXPECT_EQ(Bytes(dir.filePath("user.dat.2.bad")), damaged);
    EXPECT_EQ(Bytes(path), damaged) << "a copy leaves the file where it was";

    // A name taken by something else (a folder, a link to nowhere) is passed
    // over, and so is the caller's own name for the copy.
    const QString other = dir.filePath("user_gradients.dat");
    ASSERT_TRUE(Write(other, "gradients"));
    const QString named = dir.filePath("user_gradients.damaged.dat");
    ASSERT_TRUE(QDir().mkpath(named));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("user_gradients.damaged.2.dat")));
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(other, named, &keptAs));
    EXPECT_EQ(keptAs, dir.filePath("user_gradients.damaged.3.dat"));
    EXPECT_EQ(Bytes(keptAs), QByteArray("gradients"));
    EXPECT_TRUE(QFileInfo(named).isDir());

    const QString fifo = dir.filePath("fifo.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(VLSettingsFileAccess::KeepAside(fifo));
    EXPECT_FALSE(QFile::exists(fifo + ".bad"));
    EXPECT_FALSE(VLSettingsFileAccess::KeepAside(dir.filePath("missing.dat")));
}

TEST(VLSettingsFileAccess, AnOversizedFileIsRenamedAsideNotCopied)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("user.ini");
    ASSERT_TRUE(Write(path + ".bad", "an older copy"));
    const qint64 size = 2LL * 1024 * 1024 * 1024;
    ASSERT_TRUE(MakeSparse(path, size));
    const ino_t inode = Inode(path);

    QString keptAs;
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(path, QString(), &keptAs));
    EXPECT_EQ(keptAs, dir.filePath("user.ini.2.bad"));
    EXPECT_EQ(Inode(keptAs), inode) << "the same file under a new name";
    EXPECT_EQ(QFileInfo(keptAs).size(), size);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Bytes(path + ".bad"), QByteArray("an older copy"));

    // A link to such a file moves itself; what it leads to stays.
    const QString target = dir.filePath("elsewhere.ini");
    ASSERT_TRUE(MakeSparse(target, size));
    const QString link = dir.filePath("linked.ini");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(link, QString(), &keptAs));
    EXPECT_EQ(keptAs, link + ".bad");
    EXPECT_TRUE(QFileInfo(keptAs).isSymLink());
    EXPECT_EQ(QFileInfo(target).size(), size);
}

TEST(VLSettingsFileAccess, SettingsFilesPassOnlyWhenTheyCanBeReadAndWrittenAndTheUserIsToldOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath("user.ini");
    ASSERT_TRUE(Write(regular, "[General]\nVersion=1\n"));
    const QString fifo = dir.filePath("exportandsharesize.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath("BatchExceptionPolicy.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString loop = dir.filePath("stylesettings.ini");
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString huge = dir.filePath("exportandshareresolution.ini");
    ASSERT_TRUE(MakeSparse(huge, 2LL * 1024 * 1024 * 1024));

    // Told before the program has a way to tell: kept until it has one.
    VLSettingsFileAccess::ForgetNoticesForTesting();
    EXPECT_FALSE(VLSettingsFileAccess::SettingsFileUsable(fifo));
    QList<RecordedNotice> notices;
    VLSettingsFileAccess::SetNoticePresenter(
        [&notices](const QString& key, const QString&, const QString& text) { notices.append({key, text}); });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0).key, fifo);
    EXPECT_TRUE(notices.at(0).text.contains("not a regular file")) << notices.at(0).text.toStdString();

    const struct
    {
        QString path;
        bool usable;
        int notices;
    } cases[] = {
        {dir.filePath("missing.ini"), true, 0}, {regular, true, 0}, {fifo, false, 0},
        {folder, false, 1},                     {loop, false, 1},    {huge, true, 1},
    };
    for (const auto& c : cases) {
        notices.clear();
        // Asked twice, as every read of a value asks: told once.
        EXPECT_EQ(VLSettingsFileAccess::SettingsFileUsable(c.path), c.usable) << c.path.toStdString();
        EXPECT_EQ(VLSettingsFileAccess::SettingsFileUsable(c.path), c.usable) << c.path.toStdString();
        EXPECT_EQ(notices.size(), c.notices) << c.path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "left as it is";
    EXPECT_TRUE(QFileInfo(loop).isSymLink()) << "left as it is";
    EXPECT_FALSE(QFile::exists(huge)) << "moved aside, so defaults can be written";
    EXPECT_EQ(QFileInfo(huge + ".bad").size(), 2LL * 1024 * 1024 * 1024);
    EXPECT_EQ(Bytes(regular), QByteArray("[General]\nVersion=1\n"));
    VLSettingsFileAccess::SetNoticePresenter(nullptr);
}

// A folder that takes no file is told once, and its files that then cannot
// be written are not told again; a folder that takes one keeps nothing of
// the attempt. (The folder's rights do not stop a user the system lets
// write anywhere: the attempt itself is the test, and the seam stands for
// it where the rights are not enough.)
TEST(VLSettingsFileAccess, AFolderThatTakesNoFileIsToldOnceAndItsFilesAreNotToldAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    VLSettingsFileAccess::ForgetNoticesForTesting();
    QList<RecordedNotice> notices;
    VLSettingsFileAccess::SetNoticePresenter(
        [&notices](const QString& key, const QString&, const QString& text) { notices.append({key, text}); });

    const QString writable = dir.filePath("fresh/Velmora");
    EXPECT_TRUE(VLSettingsFileAccess::CheckFolderWritable(writable));
    EXPECT_TRUE(QFileInfo(writable).isDir()) << "made";
    EXPECT_TRUE(QDir(writable).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    const QString readOnly = dir.filePath("read-only");
    const auto refused = [](const QString&) { return EROFS; };
    ASSERT_FALSE(VLSettingsFileAccess::CheckFolderWritable(readOnly, refused));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.at(0).text, "The folder \"" + readOnly + "\" where the program keeps your settings cannot be "
                                  "written (Read-only file system). What you change holds for this session only.");
    const QString inTheWay = dir.filePath("file");
    ASSERT_TRUE(Write(inTheWay, "x"));
    EXPECT_FALSE(VLSettingsFileAccess::CheckFolderWritable(inTheWay + "/Velmora"));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices.at(1).text.contains("(Not a directory)")) << notices.at(1).text.toStdString();

    notices.clear();
    EXPECT_FALSE(VLSettingsFileAccess::CheckFolderWritable(readOnly, refused));
    VLSettingsFileAccess::NotifyNotWritten(readOnly + "/user.ini");
    VLSettingsFileAccess::NotifyNotWritten(inTheWay + "/Velmora/app.ini");
    EXPECT_TRUE(VLSettingsFileAccess::SettingsFileUsable(inTheWay + "/Velmora/user.ini"));
    EXPECT_TRUE(notices.isEmpty()) << notices.value(0).text.toStdString();
    // Another folder's file still is told.
    VLSettingsFileAccess::NotifyNotWritten(writable + "/user.ini");
    EXPECT_EQ(notices.size(), 1);
    VLSettingsFileAccess::SetNoticePresenter(nullptr);
    VLSettingsFileAccess::ForgetNoticesForTesting();
}

// Qt reads an INI file's sections as they are asked for and looks a key up
// in the last section whose name sorts before it: beside "[a/b]" the keys of
// "[a]" would not be found on a file's first read in the process. Each file
// here is fresh, so no earlier read of it can have read its sections.
TEST(VLSettingsFileAccess, EveryKeyOfAFileReadsAtTheFirstLookup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        QByteArray text;
        QString key;
        QString value;
    } cases[] = {
        {"[a]\nx=1\n[a/b]\ny=2\n", "a/x", "1"},
        {"[General]\nVersion=1\n[Save]\nPath=/home\n[Save/Old]\nPath=/tmp\n", "Save/Path", "/home"},
    };
    int fileNumber = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.ini").arg(++fileNumber));
        ASSERT_TRUE(Write(path, c.text));
        QSettings settings(path, QSettings::IniFormat);
        VLSettingsFileAccess::ReadAllSections(settings);
        EXPECT_EQ(settings.value(c.key).toString(), c.value) << c.text.toStdString();
    }
}
