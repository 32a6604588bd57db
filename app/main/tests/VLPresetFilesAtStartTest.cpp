// The program's own preset and template files as a start meets them, in a
// fresh user folder: damaged ones are kept aside and never replaced by less
// than they held, and nothing at their paths can hold the start. (The brush
// tools read their presets when a tool is first used: their files are tested
// with the tool in the workshop's tests, and so are the crop bar's.)
#include "VLShellProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const char kTemplates[] = "/user_templates.dat";
const char kCrops[] = "/user_crop_resolutions.dat";
const char kGradients[] = "/user_gradients.dat";
const char kBrushes[] = "/brushes/brushtool_brushes.pre";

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

} // namespace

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
