// Feeds arbitrary files to the readers of the user's "user.ini" as the core
// reads it at start: the recent and favourite file lists (a counted list of
// paths in one value) and the export lists of sizes and resolutions (their
// own group of numbered entries). What a list reads it writes back, and the
// file written reads again as the same list. Run with VL_FUZZ_WRITE_SEEDS=DIR
// once to write a settings file of the program's own as a seed.

#include "KTExportResolutions.h"
#include "KTExportSizes.h"
#include "VLRecentManager_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_folder = nullptr;
int g_run = 0;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(Quiet);
    g_folder = new QTemporaryDir;
    const QByteArray seeds = qgetenv("VL_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(seeds));
        QSettings seed(QDir(QString::fromLocal8Bit(seeds)).filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        seed.setValue(QStringLiteral("Version"), QStringLiteral("2.4.0"));
        seed.setValue(QStringLiteral("RecentLimit"), 10);
        seed.setValue(QStringLiteral("RecentFiles"),
                      VLRecentManagerPrivate::ToBytes({QStringLiteral("/tmp/a.velx"), QStringLiteral("/tmp/b.jpg")}));
        seed.setValue(QStringLiteral("FavoriteFiles"), VLRecentManagerPrivate::ToBytes({QStringLiteral("/tmp/c.png")}));
        seed.beginGroup(QStringLiteral("Sizes"));
        seed.setValue(QStringLiteral("0"), QStringLiteral("800"));
        seed.setValue(QStringLiteral("1"), QStringLiteral("1920"));
        seed.endGroup();
        seed.beginGroup(QStringLiteral("Resolutions"));
        seed.setValue(QStringLiteral("0"), QStringLiteral("1024x768"));
        seed.endGroup();
        seed.sync();
        std::exit(0);
    }
    // Paths of the lists are kept only when they name a file: one exists.
    QFile held(g_folder->filePath(QStringLiteral("held.png")));
    held.open(QIODevice::WriteOnly);
    return g_folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A file of its own for each input: the settings reader keeps what it
    // parsed of a path for as long as the file looks unchanged.
    const QString path = QDir(g_folder->path()).filePath(QStringLiteral("user%1.ini").arg(++g_run));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    {
        const QSettings settings(path, QSettings::IniFormat);
        for (const char* key : {"RecentFiles", "FavoriteFiles"}) {
            const QStringList paths = VLRecentManagerPrivate::FromBytes(settings.value(QLatin1String(key)).toByteArray());
            if (VLRecentManagerPrivate::FromBytes(VLRecentManagerPrivate::ToBytes(paths)) != paths)
                Fail("a file list does not read back as written");
        }
    }
    KTExportSizes::InitInstance();
    KTExportSizes::Load(path);
    const QList<qint64> sizes = KTExportSizes::GetList();
    KTExportSizes::Load(path);
    if (KTExportSizes::GetList() != sizes)
        Fail("the export sizes read another list from what they wrote");
    KTExportSizes::ReleaseInstance();
    KTExportResolutions::InitInstance();
    KTExportResolutions::Load(path);
    const QList<QSize> resolutions = KTExportResolutions::GetList();
    KTExportResolutions::Load(path);
    if (KTExportResolutions::GetList() != resolutions)
        Fail("the export resolutions read another list from what they wrote");
    KTExportResolutions::ReleaseInstance();
    QFile::remove(path);
    return 0;
}
