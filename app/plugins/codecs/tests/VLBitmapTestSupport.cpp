/*
 * Gives the bitmap tests what they share: outside programs, files, pixel data and a memory gauge.
 * Tool finds a program and, for ImageMagick's two, runs it through RunTool to confirm what it is;
 * tests then pass the path it returned to RunTool. RawRGBA and Image turn the same kind of
 * 0xAARRGGBB list into file bytes or an image. PeakResidentSinceLast resets a counter of the whole
 * process, so a measurement needs one call before the work and one after.
 */
#include "VLBitmapTestSupport.h"
#include "VLTestSupport.h"

#include "VLMagickSupport.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace VLBitmapTest {

QString Tool(const QString& name)
{
    static QMutex mutex;
    static QHash<QString, QString> found;
    QMutexLocker locker(&mutex);
    if (found.contains(name))
        return found.value(name);
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        candidates << onPath;
    candidates << QStringLiteral("/usr/bin/") + name;
    QString result;
    for (const QString& candidate : candidates) {
        if (!QFile::exists(candidate))
            continue;
        if (name == QLatin1String("convert") || name == QLatin1String("identify")) {
            QByteArray version;
            if (!RunTool(candidate, {QStringLiteral("-version")}, &version) || !version.contains("ImageMagick"))
                continue;
        }
        result = candidate;
        break;
    }
    // A failed search is remembered too, as an empty string, so a missing tool is looked for once
    // per process.
    found.insert(name, result);
    return result;
}

bool RunTool(const QString& tool, const QStringList& arguments, QByteArray* out)
{
    QProcess process;
    // The tools keep the system's own set-up, not the one the plug-in gives
    // this process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("MAGICK_CONFIGURE_PATH"));
    environment.remove(QStringLiteral("MAGICK_CODER_MODULE_PATH"));
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    // Also false when the program could not be started; *out is then left as it was.
    if (!process.waitForFinished(VLTest::Scaled(120000)))
        return false;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void InitializeLibrary()
{
    static bool done = false;
    if (!done) {
        VLMagickSupport::Initialize();
        done = true;
    }
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT_ returns from this function only; the calling test runs on, marked as
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray RawRGBA(const QList<quint32>& pixels)
{
    QByteArray bytes;
    // 0x80FF4010 becomes the bytes FF 40 10 80: alpha moves from first to last.
    for (quint32 p : pixels) {
        bytes.append(char((p >> 16) & 0xFF));
        bytes.append(char((p >> 8) & 0xFF));
        bytes.append(char(p & 0xFF));
        bytes.append(char(p >> 24));
    }
    return bytes;
}

VLImage<KTRGBA32i, 128, 128> Image(int width, int height, const QList<quint32>& pixels)
{
    VLImage<KTRGBA32i, 128, 128> image(width, height, false);
    // Surplus pixels are dropped. With a width of 4, index 5 lands at x 1, y 1.
    for (int i = 0; i < pixels.size() && i < width * height; ++i)
        image.SetPixel(i % width, i / width, KTRGBA32i(pixels[i]));
    return image;
}

qint64 PeakResidentSinceLast()
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 peak = -1;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The kernel reports kilobytes: "VmHWM: 2048 kB" yields 2048, shifted to 2097152
            // bytes.
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLongLong() << 10;
        }
    }
    // Writing 5 sets the peak back to what the process holds now.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    return peak;
}

} // namespace VLBitmapTest
