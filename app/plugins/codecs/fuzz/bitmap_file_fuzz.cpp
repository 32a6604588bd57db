// Feeds arbitrary files to the general reader: the full read into a
// document, the preview and the size, under every suffix the reader knows
// (the first input byte picks it). The memory check and the image library's
// limits are small here, so the fuzzer's own allocation limit catches any
// allocation the reader makes past them. Run with VL_FUZZ_WRITE_SEEDS=DIR
// once to write small files of each format as seeds.

#include "FuzzReaderHarness.h"
#include "VLCodecsReader.h"
#include "VLCodecsWriter.h"
#include "VLMagickSupport.h"

#include <KTDocumentManager.h>
#include <VLMemInfo.h>

#include <QDir>

#include <Magick++.h>

#include <cstdlib>

namespace {

class FuzzManager : public KTDocumentManager
{
public:
    FuzzManager() : KTDocumentManager(nullptr, nullptr) {}
    bool AddBatchDocument(KTBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool SetBatchFilePath(KTBatchDocument*, const QString&) override { return false; }
    bool SetDocumentFilePath(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchFilePath(KTBatchDocument*, QString&) override { return false; }
    bool GetDocumentFilePath(KTDocumentInterface*, QString&, QByteArray&) override { return false; }
    KTDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KTBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString GetNewDocumentName() override { return QString(); }
    void ShowDocument(KTDocumentInterface*) override {}
};

// A machine of 8 MiB: images of more than about 1.7 million pixels are
// refused before anything is allocated.
VLMemInfo SmallMachine()
{
    VLMemInfo info;
    info.valid = true;
    info.totalPhysical = 8 << 20;
    info.availablePhysical = 8 << 20;
    info.memoryLoad = 0;
    return info;
}

QTemporaryDir* g_folder = nullptr;

const char* const Suffixes[] = {"png", "jpg", "tif", "gif", "bmp", "webp", "ppm", "pgm", "xpm", "xbm", "tga", "heic"};
constexpr int SuffixCount = int(sizeof(Suffixes) / sizeof(Suffixes[0]));

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    VLImage<KTRGBA32i, 128, 128> image(13, 7, false);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x)
            image.SetPixel(x, y, KTRGBA32i(x * 19, y * 36, (x ^ y) * 15, x == y ? 128 : 255));
    }
    VLCodecsWriter writer;
    for (int i = 0; i < SuffixCount; ++i) {
        const QString suffix = QString::fromLatin1(Suffixes[i]);
        if (!writer.GetExtensions().contains(suffix))
            continue;
        const QString written = QStringLiteral("%1/seed.%2").arg(folder, suffix);
        writer.WriteImage(image, QByteArray(), written, false, nullptr);
        QFile file(written);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each seed starts with the byte that picks its suffix.
        QByteArray bytes(1, char(i));
        bytes += file.readAll();
        file.close();
        file.remove();
        QFile seed(QStringLiteral("%1/%2").arg(folder, suffix));
        if (seed.open(QIODevice::WriteOnly))
            seed.write(bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_folder = FuzzHarness::Start(argc, argv);
    VLMagickSupport::Initialize();
    Magick::ResourceLimits::memory(48 << 20);
    Magick::ResourceLimits::map(48 << 20);
    Magick::ResourceLimits::disk(0);
    Magick::ResourceLimits::width(4096);
    Magick::ResourceLimits::height(4096);
    KTDocumentManager::SetMemoryInfoProvider(SmallMachine);
    new FuzzManager;
    const QByteArray seeds = qgetenv("VL_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QString path = g_folder->filePath(QStringLiteral("input.") + QString::fromLatin1(Suffixes[data[0] % SuffixCount]));
    FuzzHarness::ReadFile<VLCodecsReader>(path, data + 1, size - 1);
    QFile::remove(path);
    return 0;
}
