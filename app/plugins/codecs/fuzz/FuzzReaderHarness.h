#pragma once

// What the file fuzz targets share: a quiet offscreen application with the
// document factory, and one pass of a reader over the input written to a
// file (a full read into a document, the preview and the size).

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace FuzzHarness {

inline void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The application, the document factory, and the folder the inputs are
// written to (kept for the whole run).
inline QTemporaryDir* Start(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    new QApplication(*argc, *argv);
    KTDocumentFactory::InitInstance();
    return new QTemporaryDir;
}

// Writes the bytes to path and runs a fresh Reader over it; the file stays
// for the next input to overwrite. `opened` sees the document the full read
// made, with the reader's status, before it is released.
template <class Reader, class Opened>
void ReadFile(const QString& path, const uint8_t* data, std::size_t size, Opened opened)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Reader reader;
    KTDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
    if (document) {
        opened(document, reader.GetStatus());
        KTDocumentFactory::Instance()->Release(document);
    }
    reader.ReadPreview(path);
    reader.GetImageSize(path);
}

template <class Reader>
void ReadFile(const QString& path, const uint8_t* data, std::size_t size)
{
    ReadFile<Reader>(path, data, size, [](KTDocumentInterface*, int) {});
}

} // namespace FuzzHarness
