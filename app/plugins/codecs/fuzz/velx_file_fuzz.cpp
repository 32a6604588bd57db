// Feeds arbitrary files to the velx reader: the full read into a document,
// the preview and the size. Run with VL_FUZZ_WRITE_SEEDS=DIR once to write a
// few valid files as seeds.

#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"
#include "VLInternalReadProcessor.h"

#include <GuideItem.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <SolidColorFillLayerData.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

QApplication* g_app = nullptr;
QTemporaryDir* g_folder = nullptr;

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    KTDocumentInterface* d = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    d->SetDocumentSize(QSize(24, 16));
    VLImageRGBA32 image(24, 16, true);
    image.Fill(KTRGBA32i(0xFF336699));
    d->InsertLayerWithImage(QStringLiteral("Base"), image, QPoint(1, 2), 0, 1.0, 1);
    VLImageRGBA32 mask(8, 8, true);
    mask.Fill(KTRGBA32i(0xFFFFFFFF));
    d->CreateLayerMask(1, mask, false);
    d->InsertTextLayer(QStringLiteral("Text"), 1);
    d->SetLayerText(1, QStringLiteral("Hi"));
    d->InsertFillLayer(QStringLiteral("Fill"), 1, 0, new SolidColorFillLayerData(Qt::red));
    d->CreateGroupFromLayers(QStringLiteral("Group"), 100, QColor(), 1.0, {1}, 1);
    d->AddChannel(QStringLiteral("Alpha"), mask);
    d->CreateGuide(Qt::cyan, QLineF(0, 5, 24, 5), Qt::Horizontal);
    VLInternalIOWriter writer;
    writer.WriteDocument(d, folder + QStringLiteral("/document.velx"), false, nullptr);
    writer.WriteImage(image, folder + QStringLiteral("/image.velx"), false, nullptr);
    KTDocumentFactory::Instance()->Release(d);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    g_app = new QApplication(*argc, *argv);
    KTDocumentFactory::InitInstance();
    g_folder = new QTemporaryDir;
    const QByteArray seeds = qgetenv("VL_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_folder->filePath(QStringLiteral("input.velx"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    VLInternalIOReader reader;
    KTDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
    if (document)
        KTDocumentFactory::Instance()->Release(document);
    reader.ReadPreview(path);
    reader.GetImageSize(path);
    return 0;
}
