// Feeds arbitrary files to the PSD reader: the parser and the document
// builder through a full read into a document, the preview and the size.
// The seeds in corpus/psd_file_fuzz are small layered files of the image
// library's convert tool (8 and 16 bits, RLE and ZIP) and another editor's.

#include "VLImagePSDReader.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

QApplication* g_app = nullptr;
QTemporaryDir* g_folder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    g_app = new QApplication(*argc, *argv);
    KTDocumentFactory::InitInstance();
    g_folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = g_folder->filePath(QStringLiteral("input.psd"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    VLImagePSDReader reader;
    KTDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
    if (document)
        KTDocumentFactory::Instance()->Release(document);
    reader.ReadPreview(path);
    reader.GetImageSize(path);
    return 0;
}
