#include "VLRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Points XDG_RUNTIME_DIR and the temporary folder at fresh folders for one
// test and puts both back afterwards.
class RuntimeFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedXdg = qgetenv("XDG_RUNTIME_DIR");
        m_hadXdg = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_savedTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(m_root.isValid());
        m_xdg = m_root.path() + "/xdg";
        m_tmp = m_root.path() + "/tmp";
        ASSERT_TRUE(QDir().mkpath(m_xdg));
        ASSERT_TRUE(QDir().mkpath(m_tmp));
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
    }
    void TearDown() override
    {
        if (m_hadXdg)
            qputenv("XDG_RUNTIME_DIR", m_savedXdg);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", m_savedTmp);
    }
    QString Fallback() const { return m_tmp + QStringLiteral("/velmora-%1").arg(qulonglong(::geteuid())); }

    QTemporaryDir m_root;
    QString m_xdg;
    QString m_tmp;
    QByteArray m_savedXdg;
    QByteArray m_savedTmp;
    bool m_hadXdg = false;
};

TEST_F(RuntimeFolderTest, PrivateXdgFolderIsUsedAsItIs)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_xdg).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_xdg));
    EXPECT_EQ(VLRuntimeFolder::Path(), m_xdg);
    EXPECT_EQ(VLRuntimeFolder::SocketPath("VelmoraIPC"), m_xdg + "/VelmoraIPC");
    EXPECT_FALSE(QFileInfo::exists(Fallback()));
}

TEST_F(RuntimeFolderTest, UnusableXdgFolderFallsBackToAPrivateTemporaryFolder)
{
    // Open to others, relative, missing or unset: the fallback, made 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(m_xdg).constData(), 0755), 0);
    for (const QByteArray& value : { QFile::encodeName(m_xdg), QByteArray("relative/run"),
                                     QFile::encodeName(m_root.path() + "/missing"), QByteArray() }) {
        SCOPED_TRACE(value.constData());
        qputenv("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(VLRuntimeFolder::Path(), Fallback());
        EXPECT_EQ(ModeOf(Fallback()), mode_t(0700));
    }
    EXPECT_EQ(ModeOf(m_xdg), mode_t(0755)); // the user's own folder is not touched

    // A fallback folder of ours that others may enter is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(Fallback()).constData(), 0777), 0);
    EXPECT_EQ(VLRuntimeFolder::Path(), Fallback());
    EXPECT_EQ(ModeOf(Fallback()), mode_t(0700));
}

TEST_F(RuntimeFolderTest, LinkOrFileInPlaceOfTheFallbackIsRefused)
{
    qunsetenv("XDG_RUNTIME_DIR");
    QTemporaryDir planted;
    ASSERT_EQ(::symlink(QFile::encodeName(planted.path()).constData(), QFile::encodeName(Fallback()).constData()), 0);
    EXPECT_TRUE(VLRuntimeFolder::Path().isEmpty());
    EXPECT_TRUE(VLRuntimeFolder::SocketPath("VelmoraBatchProcessing").isEmpty());
    EXPECT_FALSE(VLRuntimeFolder::IsPrivateFolder(Fallback()));

    ASSERT_TRUE(QFile::remove(Fallback()));
    QFile file(Fallback());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(VLRuntimeFolder::Path().isEmpty());
    EXPECT_FALSE(VLRuntimeFolder::MakePrivateFolder(Fallback()));
}

} // namespace

#include "VLLocalPeer.h"

#include <sys/socket.h>

TEST(VLLocalPeer, TellsTheProcessAndUserAtTheOtherEnd)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    qint64 pid = 0;
    quint32 uid = 1;
    EXPECT_TRUE(VLLocalPeer::Credentials(pair[0], &pid, &uid));
    EXPECT_EQ(pid, qint64(::getpid()));
    EXPECT_EQ(uid, ::geteuid());
    EXPECT_TRUE(VLLocalPeer::IsTrusted(pair[0]));
    EXPECT_TRUE(VLLocalPeer::IsTrusted(pair[0], ::getpid()));
    EXPECT_FALSE(VLLocalPeer::IsTrusted(pair[0], ::getpid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(VLLocalPeer::IsTrusted(-1));
}
