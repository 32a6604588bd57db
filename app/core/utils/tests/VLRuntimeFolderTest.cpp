/*
 * Checks how the folder for runtime sockets is chosen, how socket names are made per display, and
 * how the process at the other end of a local socket is identified. The folder is looked for in
 * three steps: a private XDG_RUNTIME_DIR, then a folder named after the user in the temporary
 * folder, then one in the user's cache; if the last fails too, the path is empty. The fixture
 * points the environment at fresh folders, so the tests can plant links, files and wrong modes
 * there. The environment is shared by the process, so these tests cannot run side by side in it.
 */
#include "VLRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <VLTestSupport.h>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using VLTest::LogCapture;

// Uses lstat so that a link is reported itself and not the folder it points to.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Keeps the permission bits and drops the file type, so the result compares directly with
    // values such as 0700.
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
        // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
        // tells TearDown which of the two to bring back.
        m_hadXdg = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_savedTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(m_root.isValid());
        m_xdg = m_root.path() + "/xdg";
        m_tmp = m_root.path() + "/tmp";
        ASSERT_TRUE(QDir().mkpath(m_xdg));
        ASSERT_TRUE(QDir().mkpath(m_tmp));
        // The fallback lies in the temporary folder, so this must be set before a test asks for a
        // path.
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
    // The expected name carries the effective user id: for id 1000 it ends in "/velmora-1000".
    QString Fallback() const { return m_tmp + QStringLiteral("/velmora-%1").arg(qulonglong(::geteuid())); }

    // Removed with its contents when the fixture is destroyed, so the tests need not clean up
    // below it.
    QTemporaryDir m_root;
    QString m_xdg;
    QString m_tmp;
    QByteArray m_savedXdg;
    QByteArray m_savedTmp;
    bool m_hadXdg = false;
};

TEST_F(RuntimeFolderTest, PrivateXdgFolderIsUsedAsItIs)
{
    // mkpath leaves the mode to the umask, so the private mode is set explicitly.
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
        // The first round has to create the folder and the later ones find it again; the mode must
        // be 0700 either way.
        EXPECT_EQ(ModeOf(Fallback()), mode_t(0700));
    }
    EXPECT_EQ(ModeOf(m_xdg), mode_t(0755)); // the user's own folder is not touched

    // A fallback folder of ours that others may enter is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(Fallback()).constData(), 0777), 0);
    EXPECT_EQ(VLRuntimeFolder::Path(), Fallback());
    EXPECT_EQ(ModeOf(Fallback()), mode_t(0700));
}

// Whatever another user put in place of the shared name (a link, a file, a
// folder of theirs) is left alone: the runtime folder moves to a private
// folder in the user's cache, nothing is made through the planted name, and
// the log says why.
TEST_F(RuntimeFolderTest, ASharedNameTakenByAnotherFallsBackToThePrivateCacheFolder)
{
    qunsetenv("XDG_RUNTIME_DIR");
    // Not created here, so the lookup has to make the missing parents as well.
    const QString cache = m_root.path() + "/cache";
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    QTemporaryDir planted;
    const QByteArray fallback = QFile::encodeName(Fallback());

    struct Case
    {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    };
    // The link leads to a real, empty folder. Anything made through it would turn up there, which
    // the emptiness check in the loop would notice.
    const Case cases[] = {
        {"a link to a folder", [&] { ASSERT_EQ(::symlink(QFile::encodeName(planted.path()).constData(), fallback.constData()), 0); },
         "it is a symbolic link"},
        {"a file", [&] { QFile file(Fallback()); ASSERT_TRUE(file.open(QIODevice::WriteOnly)); },
         "it is not a folder"},
        {"a folder of another user",
         [&] {
             // Only root can give a folder away. For other users the folder stays their own and
             // the override reports owner 65534 for this one path.
             ASSERT_EQ(::mkdir(fallback.constData(), 0777), 0);
             // A second account where the test may make one, else a seam.
             if (::geteuid() == 0)
                 ASSERT_EQ(::chown(fallback.constData(), 65534, 65534), 0);
             else
                 VLRuntimeFolder::SetOwnerOverrideForTesting(
                     [this](const QString& path) { return path == Fallback() ? qint64(65534) : qint64(-1); });
         },
         "it belongs to user 65534"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside the lambda only leaves the lambda, so this wrapper is what stops the
        // test when planting fails.
        ASSERT_NO_FATAL_FAILURE(c.plant());
        // Started after the planting and anew for each case, so the message found below belongs to
        // this lookup.
        LogCapture log;
        const QString folder = VLRuntimeFolder::Path();
        EXPECT_TRUE(folder.startsWith(cache + "/velmora-runtime-")) << folder.toStdString();
        EXPECT_TRUE(VLRuntimeFolder::IsPrivateFolder(folder));
        EXPECT_EQ(ModeOf(folder), mode_t(0700));
        EXPECT_EQ(VLRuntimeFolder::SocketPath("VelmoraIPC"), folder + "/VelmoraIPC");
        EXPECT_FALSE(VLRuntimeFolder::IsPrivateFolder(Fallback()));
        EXPECT_TRUE(log.Has(Fallback() + " is not used (" + c.reason + "): " + folder + " is used instead"))
            << log.Lines().join('\n').toStdString();
        EXPECT_TRUE(QDir(planted.path()).isEmpty());
        // Cleared before the next lookup, or the fallback path would go on reporting the foreign
        // owner.
        VLRuntimeFolder::SetOwnerOverrideForTesting({});
        // unlink removes the link or the file but refuses a folder, which rmdir then takes. The
        // name has to be free for the next case.
        ASSERT_TRUE(::unlink(fallback.constData()) == 0 || ::rmdir(fallback.constData()) == 0);
    }

    // With the cache folder's name taken as well there is no runtime folder.
    ASSERT_EQ(::symlink(QFile::encodeName(planted.path()).constData(), fallback.constData()), 0);
    // The shared name is a link again, so this gives the cache folder. It is then replaced by a
    // link as well, which closes the last way out.
    const QString home = VLRuntimeFolder::Path();
    ASSERT_TRUE(QDir(home).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(planted.path()).constData(), QFile::encodeName(home).constData()), 0);
    EXPECT_TRUE(VLRuntimeFolder::Path().isEmpty());
    EXPECT_TRUE(VLRuntimeFolder::SocketPath("VelmoraBatchProcessing").isEmpty());
    EXPECT_TRUE(QDir(planted.path()).isEmpty());
    // An existing link is refused even though it leads to a folder of the same user.
    EXPECT_FALSE(VLRuntimeFolder::MakePrivateFolder(home));

    if (hadCache)
        qputenv("XDG_CACHE_HOME", savedCache);
    else
        qunsetenv("XDG_CACHE_HOME");
}

TEST_F(RuntimeFolderTest, NamesArePerDisplayAndTheScreensOfOneServerShareTheirs)
{
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
    const bool hadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    struct Case
    {
        const char* display;
        const char* wayland;
        const char* name;
    };
    // The screen after the dot is cut, so ":0" and ":0.1" share a name, while the dot in "org.x"
    // stays. Colons and slashes are percent-encoded, which keeps the result a single file name.
    // DISPLAY wins when both variables are set, and with neither the name stays bare.
    const Case cases[] = {
        {":0", nullptr, "VelmoraIPC-%3A0"},
        {":0.1", nullptr, "VelmoraIPC-%3A0"},
        {":1", nullptr, "VelmoraIPC-%3A1"},
        {"localhost:10.0", nullptr, "VelmoraIPC-localhost%3A10"},
        {"/tmp/launch-x/org.x:0", nullptr, "VelmoraIPC-%2Ftmp%2Flaunch-x%2Forg.x%3A0"},
        {nullptr, "wayland-1", "VelmoraIPC-wayland-1"},
        {":2", "wayland-1", "VelmoraIPC-%3A2"},
        {nullptr, nullptr, "VelmoraIPC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null entry means the variable is absent, not empty.
        if (c.display)
            qputenv("DISPLAY", c.display);
        else
            qunsetenv("DISPLAY");
        if (c.wayland)
            qputenv("WAYLAND_DISPLAY", c.wayland);
        else
            qunsetenv("WAYLAND_DISPLAY");
        EXPECT_EQ(VLRuntimeFolder::PerDisplay("VelmoraIPC"), QString(c.name));
    }
    if (hadDisplay)
        qputenv("DISPLAY", savedDisplay);
    else
        qunsetenv("DISPLAY");
    if (hadWayland)
        qputenv("WAYLAND_DISPLAY", savedWayland);
    else
        qunsetenv("WAYLAND_DISPLAY");
}

} // namespace

#include "VLLocalPeer.h"

#include <sys/socket.h>

TEST(VLLocalPeer, TellsTheProcessAndUserAtTheOtherEnd)
{
    int pair[2];
    // Both ends belong to this process, so the peer's process and user are known in advance.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    qint64 pid = 0;
    // Starts at values the call has to overwrite: 0 is no process id of ours, and 1 would also
    // expose a missing write when run as root.
    quint32 uid = 1;
    EXPECT_TRUE(VLLocalPeer::Credentials(pair[0], &pid, &uid));
    EXPECT_EQ(pid, qint64(::getpid()));
    EXPECT_EQ(uid, ::geteuid());
    EXPECT_TRUE(VLLocalPeer::IsTrusted(pair[0]));
    EXPECT_TRUE(VLLocalPeer::IsTrusted(pair[0], ::getpid()));
    // With a process id given, the same user is not enough; the peer must be that very process.
    EXPECT_FALSE(VLLocalPeer::IsTrusted(pair[0], ::getpid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);
    // A descriptor that is not open cannot name its peer, so the answer is no.
    EXPECT_FALSE(VLLocalPeer::IsTrusted(-1));
}
