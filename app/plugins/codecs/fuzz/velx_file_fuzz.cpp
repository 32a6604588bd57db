// Feeds arbitrary files to the velx reader: the full read into a document,
// the preview and the size. A file it opens as whole is also read cut short
// and with a byte of its end changed, which must not open as whole with
// less in it. Run with VL_FUZZ_WRITE_SEEDS=DIR once to write a few valid
// files as seeds (one with an adjustment layer and a layer style of an
// effect the run registers, one with a drawn text).

#include "FuzzReaderHarness.h"
#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"
#include "VLInternalReadProcessor.h"

#include <GuideItem.h>
#include <KTImageHelper.h>
#include <KTPathsListModel.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QMap>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_folder = nullptr;

// An effect of the fuzz run, registered for its whole length: files that
// name it open their adjustment layers and layer styles as the program's
// own effects would, keeping each session's data.
class FuzzEffect : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Fuzz"); }
    QString GetPluginID() const override { return QStringLiteral("{F0220000-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Fuzz effect"); }
    QString GetID() const override { return QStringLiteral("{F0220000-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer | MayBeEffect; }
    QString CreateSession() override
    {
        const QString id = QStringLiteral("fuzz-%1").arg(++m_next);
        m_blobs.insert(id, QByteArray());
        return id;
    }
    bool ReleaseSession(const QString& session) override { return m_blobs.remove(session) > 0; }
    QByteArray GetSessionBlob(const QString& session) const override { return m_blobs.value(session); }
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        if (!m_blobs.contains(session))
            return false;
        m_blobs.insert(session, blob);
        return true;
    }

private:
    int m_next = 0;
    QMap<QString, QByteArray> m_blobs;
};

FuzzEffect* g_effect = nullptr;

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

    // A drawn text with a mask: its block keeps the text's pixels.
    KTDocumentInterface* text = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    text->SetDocumentSize(QSize(24, 16));
    text->InsertTextLayer(QStringLiteral("Text"), 1);
    text->SetLayerText(1, QStringLiteral("Hi"));
    text->SetLayerFont(1, QFont(QStringLiteral("DejaVu Sans"), 8));
    text->SetTextRenderMode(1, 2);
    KTImageHelper helper;
    helper.InitHelper(text, 1);
    helper.SetRenderMode(2);
    QTransform applied;
    helper.drawImage(text, 1, QTransform(), applied, false, false, false);
    text->CreateLayerMask(1, mask, false);
    writer.WriteDocument(text, folder + QStringLiteral("/text_pixels.velx"), false, nullptr);
    KTDocumentFactory::Instance()->Release(text);

    // An adjustment layer over a raster layer, and a layer style of two
    // effects (one switched off), both of the run's own effect.
    KTDocumentInterface* styled = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    styled->SetDocumentSize(QSize(20, 12));
    styled->InsertLayerWithImage(QStringLiteral("Photo"), image, QPoint(-2, -1), 0, 0.75, 1);
    styled->InsertAdjustmentLayer(QStringLiteral("Tone"), 1, g_effect);
    KTStyle style(QStringLiteral("Warm"), QStringLiteral("{F0220000-0000-0000-0000-000000000003}"));
    style.AppendEffect(g_effect->GetID(), QByteArray("effect data"), true);
    style.AppendEffect(g_effect->GetID(), QByteArray(), false);
    styled->GetStyleProxy()->LoadFromStyle(&style);
    styled->GetStyleProxy()->SetStyleName(style.GetName());
    styled->GetStyleProxy()->SetStyleUID(style.GetUID());
    writer.WriteDocument(styled, folder + QStringLiteral("/adjustment_and_style.velx"), false, nullptr);
    KTDocumentFactory::Instance()->Release(styled);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_folder = FuzzHarness::Start(argc, argv);
    VLAdjustmentManager::InitInstance();
    g_effect = new FuzzEffect;
    VLAdjustmentManager::GetInstance()->Register(g_effect);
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

// What a reader could lose of a document without noticing: its layers with
// their kind, name, group and mask, its channels, paths and guides.
QString Outline(KTDocumentInterface* document)
{
    QString outline;
    for (uint i = 1; i < document->GetLayerCount(); ++i)
        outline += QStringLiteral("%1 %2 %3 %4|")
                       .arg(document->GetLayerType(int(i)))
                       .arg(document->GetLayerName(i))
                       .arg(document->GetLayerGroup(i))
                       .arg(document->HasLayerMask(i));
    for (uint c = 0; c < document->GetChannelCount(); ++c)
        outline += document->GetChannelName(c) + QLatin1Char('|');
    outline += QString::number(document->GetPathListModel()->rowCount()) + QLatin1Char('|');
    for (const GuideItem* guide : document->GetGuides())
        if (guide)
            outline += QStringLiteral("%1,%2 ").arg(guide->GetLine().x1()).arg(guide->GetLine().y1());
    return outline;
}

// A file the reader took whole, cut short or with a byte of its end changed,
// is refused or opens reported damaged (marked changed); one that opens as
// whole has lost nothing.
void CheckDamagedEnds(const QByteArray& input, const QString& whole)
{
    if (input.size() < 2)
        return;
    quint32 hash = 2166136261u;
    for (char byte : input)
        hash = (hash ^ quint8(byte)) * 16777619u;
    QByteArray flipped = input;
    const int at = input.size() - 1 - int(hash % quint32(qMin(input.size(), 23)));
    flipped[at] = char(flipped.at(at) ^ char(((hash >> 8) & 0xFF) | 1));
    const QByteArray variants[] = {input.left(input.size() - 1),
                                   input.left(1 + int((hash >> 16) % quint32(input.size() - 1))), flipped};
    const QString path = g_folder->filePath(QStringLiteral("damaged.velx"));
    for (const QByteArray& variant : variants) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(variant) != variant.size())
            return;
        file.close();
        VLInternalIOReader reader;
        KTDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        if (!document)
            continue;
        const bool silent = reader.GetStatus() == VLInternalIOReader::StatusOk && document->GetDocumentState() == 0;
        const QString outline = Outline(document);
        KTDocumentFactory::Instance()->Release(document);
        if (silent && outline != whole) {
            std::fprintf(stderr, "A file of %d bytes, damaged at its end (%d bytes left), opened as whole: %s\n",
                         int(input.size()), int(variant.size()), qPrintable(outline));
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QString whole;
    FuzzHarness::ReadFile<VLInternalIOReader>(g_folder->filePath(QStringLiteral("input.velx")), data, size,
                                              [&whole](KTDocumentInterface* document, int status) {
                                                  if (status == VLInternalIOReader::StatusOk &&
                                                      document->GetDocumentState() == 0)
                                                      whole = Outline(document);
                                                  SaveTwice(document, status);
                                              });
    if (!whole.isNull())
        CheckDamagedEnds(input, whole);
    return 0;
}
