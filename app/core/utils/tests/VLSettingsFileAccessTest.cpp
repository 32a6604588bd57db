// Opening settings and preset files: only regular files, never a blocking
// open, and the copy a damaged file is kept as.
#include "VLSettingsFileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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

    const struct
    {
        QString path;
        bool opens;
        bool whyEmpty;
    } cases[] = {
        {regular, true, true},  {link, true, true},       {fifo, false, false}, {folder, false, false},
        {"/dev/zero", false, false}, {dir.filePath("missing.dat"), false, true}, {dangling, false, true},
        {QString(), false, true},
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
        EXPECT_EQ(VLSettingsFileAccess::IsRegularFile(c.path), c.opens) << c.path.toStdString();
    }
}

TEST(VLSettingsFileAccess, KeepsACopyAsideReplacingAnOlderOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("user.dat");
    ASSERT_TRUE(Write(path, "old"));
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(path));
    ASSERT_TRUE(Write(path, QByteArray("damaged\0bytes", 13)));
    ASSERT_TRUE(VLSettingsFileAccess::KeepAside(path));
    QFile kept(VLSettingsFileAccess::KeptPath(path));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("damaged\0bytes", 13));
    EXPECT_EQ(VLSettingsFileAccess::KeptPath(path), path + ".bad");

    const QString fifo = dir.filePath("fifo.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(VLSettingsFileAccess::KeepAside(fifo));
    EXPECT_FALSE(QFile::exists(fifo + ".bad"));
    EXPECT_FALSE(VLSettingsFileAccess::KeepAside(dir.filePath("missing.dat")));
}
