// Feeds arbitrary files to the velx reader: the full read into a document,
// the preview and the size. Run with VL_FUZZ_WRITE_SEEDS=DIR once to write a
// few valid files as seeds.

#include "FuzzReaderHarness.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"
#include "VLInternalReadProcessor.h"

#include <GuideItem.h>
#include <SolidColorFillLayerData.h>

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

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
    g_folder = FuzzHarness::Start(argc, argv);
    const QByteArray seeds = qgetenv("VL_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

namespace {

QByteArray Saved(KTDocumentInterface* document, const QString& path)
{
    // The thumbnail comes from the composite, which the program has made by
    // the time it saves.
    std::atomic<bool> cancelled { false };
    document->RebuildComposition(cancelled);
    // The style pass runs on a thread of its own after the composition, and
    // a document with styles takes its thumbnail from the styled composite:
    // both saves wait for the document to settle, so they compare the same
    // thumbnail and not one taken halfway through the pass.
    for (int quiet = 0; quiet < 3;) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        quiet = document->IsInBlending() || document->IsStylizing() ? 0 : quiet + 1;
    }
    VLInternalIOWriter writer;
    writer.WriteDocument(document, path, false, nullptr);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A document the reader takes, saved, opened and saved again, gives the same
// file: opening and saving loses nothing. A document the reader refused
// (status not OK) is one the program never shows.
void SaveTwice(KTDocumentInterface* document, int status)
{
    if (status != VLInternalIOReader::StatusOk)
        return;
    const QString first = g_folder->filePath(QStringLiteral("first.velx"));
    const QByteArray once = Saved(document, first);
    VLInternalIOReader again;
    KTDocumentInterface* reopened = again.ReadDocument(first, false, nullptr);
    if (!reopened || again.GetStatus() != VLInternalIOReader::StatusOk) {
        std::fprintf(stderr, "A saved document does not open again\n");
        std::abort();
    }
    const QByteArray twice = Saved(reopened, g_folder->filePath(QStringLiteral("second.velx")));
    KTDocumentFactory::Instance()->Release(reopened);
    if (once != twice) {
        int at = 0;
        while (at < once.size() && at < twice.size() && once.at(at) == twice.at(at))
            ++at;
        std::fprintf(stderr, "A document opened and saved again changed: %d and %d bytes, first difference at %d\n",
                     int(once.size()), int(twice.size()), at);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHarness::ReadFile<VLInternalIOReader>(g_folder->filePath(QStringLiteral("input.velx")), data, size, &SaveTwice);
    return 0;
}
