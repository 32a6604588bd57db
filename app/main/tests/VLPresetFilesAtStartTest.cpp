// The program's own preset, template and settings files as a start meets
// them, in a fresh user folder: damaged ones are kept aside and never
// replaced by less than they held, and nothing at their paths can hold the
// start or the exit. (The brush
// tools read their presets when a tool is first used: their files are tested
// with the tool in the workshop's tests, and so are the crop bar's.)
#include "VLShellProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTemplates[] = "/user_templates.dat";
const char kCrops[] = "/user_crop_resolutions.dat";
const char kGradients[] = "/user_gradients.dat";
const char kBrushes[] = "/brushes/brushtool_brushes.pre";
const char kUserIni[] = "/user.ini";
const char kAppIni[] = "/app.ini";
const char kSizes[] = "/exportandsharesize.ini";
const char kResolutions[] = "/exportandshareresolution.ini";
const char kPolicies[] = "/BatchExceptionPolicy.ini";
const char kStyleSettings[] = "/stylesettings.ini";

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Both files of this form: a big-endian length, then the JSON with every
// byte combined with 0x5A.
QByteArray Framed(const QJsonObject& object)
{
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    for (char& byte : json)
        byte = char(byte ^ 0x5A);
    QByteArray file(4, '\0');
    qToBigEndian<qint32>(qint32(json.size()), file.data());
    return file + json;
}

QJsonObject Template(const QString& name, double w, double h)
{
    return QJsonObject{{"templateType", "Custom"}, {"folderType", "Custom"}, {"name", name}, {"width", w},
                       {"height", h}, {"sizeType", "px"}, {"resolution", 72}};
}

QString AllLogs(const VLShellProbe& probe)
{
    QString text;
    for (const QString& name : probe.LogFiles())
        text += QString::fromUtf8(Bytes(probe.UserData() + "/log/" + name));
    return text;
}

// Every entry of the user's folder but the logs: a file by its bytes, any
// other entry by its kind.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (name == "log" || name.startsWith("log/"))
            continue;
        struct stat status;
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        if (S_ISREG(status.st_mode))
            entries.insert(name, Bytes(path));
        else if (S_ISLNK(status.st_mode))
            entries.insert(name, "link to " + QFile::encodeName(QFileInfo(path).symLinkTarget()));
        else
            entries.insert(name, S_ISDIR(status.st_mode) ? "folder" : "other");
    }
    return entries;
}

std::string Differences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    std::string text;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            text += "gone: " + it.key().toStdString() + "\n";
        else if (after.value(it.key()) != it.value())
            text += "changed: " + it.key().toStdString() + "\n";
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            text += "new: " + it.key().toStdString() + "\n";
    }
    return text;
}

bool IsFifo(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// A start to the main window and its end, which must come in the probe's
// time: nothing at a settings path may hold either.
void StartAndQuit(VLShellProbe& probe, VLShellProbe::Result* out = nullptr)
{
    probe.Set("VL_PROBE_MODE", "window");
    const VLShellProbe::Result result = probe.Run();
    ASSERT_TRUE(result.finished) << "the start or the exit was held";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains("WINDOW\n")) << result.output.toStdString();
    if (out)
        *out = result;
}

const char kGroupA[] = "{0c1d2e3f-0000-4000-8000-00000000000a}";
const char kGroupB[] = "{0c1d2e3f-0000-4000-8000-00000000000b}";

// The user's own style settings as the program writes them: two groups and
// a style in the second.
void WriteUserStyles(const QString& folder)
{
    ASSERT_TRUE(Write(folder + kStyleSettings,
                      QByteArray("[General]\nversion=1\n\n[group0]\nname=Mine\nuid=") + kGroupA
                          + "\n\n[group1]\nname=Also mine\nuid=" + kGroupB
                          + "\n\n[style]\ncount=2\npath=Styles\n"));
    ASSERT_TRUE(Write(folder + "/Styles/Glow.ini",
                      QByteArray("[General]\ncount=0\ngUID=") + kGroupB
                          + "\nname=Glow\nuid={0c1d2e3f-0000-4000-8000-0000000000c1}\nversion=1\n"));
}

} // namespace

TEST(VLSettingsFilesAtStart, NothingAtAnySettingsPathHoldsTheStartOrTheExitOrIsReplaced)
{
    VLShellProbe probe;
    QDir().mkpath(probe.UserData());
    for (const char* name : {kUserIni, kAppIni, kSizes, kResolutions, kPolicies, kStyleSettings})
        ASSERT_EQ(::mkfifo(QFile::encodeName(probe.UserData() + name).constData(), 0600), 0) << name;

    VLShellProbe::Result result;
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe, &result));
    for (const char* name : {kUserIni, kAppIni, kSizes, kResolutions, kPolicies, kStyleSettings}) {
        EXPECT_TRUE(IsFifo(probe.UserData() + name)) << name << " was replaced";
        // Told once, whatever number of values the start read from it.
        EXPECT_EQ(result.boxes.filter(QString::fromLatin1(name).mid(1) + "\"").size(), 1)
            << name << "\n" << result.boxes.join('\n').toStdString();
    }
}

// What the start has to tell of a user's folder is told once the main
// window shows, in front of it: made before it, a notice stood below it,
// unseen. Each notice with its order in the output and its parent's class.
namespace {

struct StartNotice
{
    int at = -1;
    QString over;
};

StartNotice NoticeOf(const VLShellProbe::Result& result, const QString& part)
{
    StartNotice notice;
    int line = 0;
    int box = 0;
    for (const QString& text : result.output.split('\n')) {
        if (text.startsWith("BOX ")) {
            if (notice.at < 0 && text.contains(part)) {
                notice.at = line;
                notice.over = result.boxParents.value(box);
            }
            ++box;
        }
        ++line;
    }
    return notice;
}

int WindowLine(const VLShellProbe::Result& result)
{
    return int(result.output.split('\n').indexOf("WINDOW"));
}

} // namespace

TEST(VLSettingsFilesAtStart, ANoticeOfTheStartStandsInFrontOfTheMainWindow)
{
    VLShellProbe probe;
    QDir().mkpath(probe.UserData());
    for (const char* name : {kUserIni, kSizes})
        ASSERT_EQ(::mkfifo(QFile::encodeName(probe.UserData() + name).constData(), 0600), 0) << name;

    VLShellProbe::Result result;
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe, &result));
    const int window = WindowLine(result);
    for (const char* name : {kUserIni, kSizes}) {
        const StartNotice notice = NoticeOf(result, QString::fromLatin1(name).mid(1) + "\"");
        ASSERT_GE(notice.at, 0) << name << "\n" << result.output.toStdString();
        EXPECT_GT(notice.at, window) << name << "\n" << result.output.toStdString();
        EXPECT_EQ(notice.over, "KTMainWindow") << name;
    }
}

// A user folder that cannot be written is told at the start, once, in
// front of the main window (the exit writes the settings when no window is
// left to tell of it). A folder under a regular file cannot be made, even
// with the rights that write a read-only folder.
TEST(VLSettingsFilesAtStart, AUserFolderThatCannotBeWrittenIsToldAtTheStartOnce)
{
    VLShellProbe probe;
    const QString inTheWay = QFileInfo(probe.UserData()).absolutePath();
    ASSERT_TRUE(Write(inTheWay, "a file where the folder would be"));

    VLShellProbe::Result result;
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe, &result));
    // Nothing else: its files, which cannot be there, need no word of
    // their own.
    ASSERT_EQ(result.boxes.size(), 1) << result.boxes.join('\n').toStdString();
    const QStringList told = result.boxes.filter("cannot be written");
    ASSERT_EQ(told.size(), 1) << result.boxes.join('\n').toStdString();
    EXPECT_EQ(told.first(), "Settings|The folder \"" + probe.UserData() + "\" where the program keeps your settings "
                            "cannot be written (Not a directory). What you change holds for this session only.");
    const StartNotice notice = NoticeOf(result, "cannot be written");
    EXPECT_GT(notice.at, WindowLine(result));
    EXPECT_EQ(notice.over, "KTMainWindow");
    EXPECT_EQ(Bytes(inTheWay), "a file where the folder would be");
}

// The installed style settings number their groups from 0, as the store
// writes them: the group of the installed presets comes into a fresh user
// folder with its style.
TEST(VLSettingsFilesAtStart, AFreshStartTakesTheInstalledStyleGroup)
{
    VLShellProbe probe;
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe));
    const QSettings written(probe.UserData() + kStyleSettings, QSettings::IniFormat);
    EXPECT_EQ(written.value("style/count").toInt(), 1);
    EXPECT_EQ(written.value("group0/name").toString(), QStringLiteral("Basic"));
    EXPECT_EQ(written.value("group0/uid").toString(), QStringLiteral("{6b0f2d3a-91c4-4e57-8a1d-2f7c0e9b4a61}"));
}

TEST(VLSettingsFilesAtStart, ACutOrZeroedStyleSettingsFileIsKeptAsideAndNotRewrittenWithLess)
{
    VLShellProbe probe;
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe));
    WriteUserStyles(probe.UserData());
    // Once more, so that every file is as the program itself writes it.
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe));
    const QByteArray whole = Bytes(probe.UserData() + kStyleSettings);
    ASSERT_TRUE(whole.contains(kGroupB)) << whole.toStdString();

    const QByteArray cut = whole.left(whole.indexOf(kGroupB) + 10);
    for (const QByteArray& damaged : {cut, QByteArray(whole.size(), '\0')}) {
        SCOPED_TRACE(damaged == cut ? "cut inside a group" : "zeros");
        ASSERT_TRUE(Write(probe.UserData() + kStyleSettings, damaged));
        QFile::remove(probe.UserData() + kStyleSettings + ".bad");
        const QMap<QString, QByteArray> before = Snapshot(probe.UserData());

        VLShellProbe::Result result;
        ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe, &result));
        QMap<QString, QByteArray> after = Snapshot(probe.UserData());
        EXPECT_EQ(after.take("stylesettings.ini.bad"), damaged);
        EXPECT_EQ(Differences(before, after), "") << "nothing but the copy may change";
        EXPECT_EQ(result.boxes.filter("stylesettings.ini").size(), 1) << result.boxes.join('\n').toStdString();
    }
}

TEST(VLSettingsFilesAtStart, AnOversizedSettingsFileIsMovedAsideAndTheStartUsesDefaults)
{
    VLShellProbe probe;
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe));
    const qint64 size = 2LL * 1024 * 1024 * 1024;
    // A claim of 2 GB that holds nothing on disk: read whole, it took as
    // much memory at every start, and a copy of it as much disk.
    QMap<QString, ino_t> inodes;
    for (const char* name : {kUserIni, kPolicies, kStyleSettings, kTemplates}) {
        const int fd = ::open(QFile::encodeName(probe.UserData() + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::ftruncate(fd, size), 0);
        struct stat status;
        ASSERT_EQ(::fstat(fd, &status), 0);
        inodes.insert(name, status.st_ino);
        ::close(fd);
    }

    VLShellProbe::Result result;
    ASSERT_NO_FATAL_FAILURE(StartAndQuit(probe, &result));
    for (const char* name : {kUserIni, kPolicies, kStyleSettings, kTemplates}) {
        const QString path = probe.UserData() + name;
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(path + ".bad").constData(), &status), 0) << name;
        EXPECT_EQ(status.st_ino, inodes.value(name)) << name << ": renamed, not copied";
        EXPECT_EQ(status.st_size, size) << name;
        EXPECT_LT(QFileInfo(path).size(), 1 << 20) << name;
        EXPECT_EQ(result.boxes.filter(QString::fromLatin1(name).mid(1) + ".bad").size(), 1)
            << name << "\n" << result.boxes.join('\n').toStdString();
    }
}

TEST(VLPresetFilesAtStart, ADamagedTemplatesFileIsKeptAsideAndStaysAsItWasAfterStartAndQuit)
{
    VLShellProbe probe;
    probe.Set("VL_PROBE_MODE", "window");
    // Two templates of the user's, the file cut by one byte.
    const QByteArray templates =
        Framed(QJsonObject{{"templates", QJsonObject{{"custom", QJsonArray{Template("Mine", 640, 480),
                                                                            Template("Also mine", 800, 600)}},
                                                     {"recent", QJsonArray{}}}}})
            .chopped(1);
    ASSERT_TRUE(Write(probe.UserData() + kTemplates, templates));

    const VLShellProbe::Result result = probe.Run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains("WINDOW\n")) << result.output.toStdString();

    EXPECT_EQ(Bytes(probe.UserData() + kTemplates), templates) << "nothing the user changed, nothing written";
    EXPECT_EQ(Bytes(probe.UserData() + kTemplates + ".bad"), templates);

    // And the user is told once.
    EXPECT_EQ(result.boxes.filter(".bad").size(), 1) << result.boxes.join('\n').toStdString();
}

TEST(VLPresetFilesAtStart, AFifoAtAnyPresetPathDoesNotHoldTheStart)
{
    VLShellProbe probe;
    probe.Set("VL_PROBE_MODE", "window");
    QDir().mkpath(probe.UserData() + "/brushes");
    for (const char* name : {kTemplates, kCrops, kGradients, kBrushes})
        ASSERT_EQ(::mkfifo(QFile::encodeName(probe.UserData() + name).constData(), 0600), 0) << name;

    const VLShellProbe::Result result = probe.Run();
    ASSERT_TRUE(result.finished) << "the start was held";
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.contains("WINDOW\n")) << result.output.toStdString();
    const QString log = AllLogs(probe);
    EXPECT_TRUE(log.contains("not a regular file")) << log.toStdString();
}
