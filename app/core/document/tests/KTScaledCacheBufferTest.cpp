#include "DocumentTestSupport.h"
#include "VLTestSupport.h"
#include "KTDocumentRGBA32i.h"
#include "VLLogCapture.h"
#include "KTMappedPageFile.h"
#include "KTCompositionPass.h"

#include <KTFileIOManager.h>
#include <VLCompose.h>
#include <VLFileSizeLimit.h>
#include <VLHeldFiles.h>
#include <VLPageFile.h>
#include <VLTileManager64.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QReadLocker>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QWriteLocker>

#include <csignal>
#include <functional>
#include <future>

#include <sys/stat.h>

namespace {

struct DocumentDeleter
{
    void operator()(KTDocumentInterface* document) const { KTDocumentRGBA32i::ReleaseDocument(document); }
};
using DocumentPtr = std::unique_ptr<KTDocumentRGBA32i, DocumentDeleter>;

DocumentPtr NewDocument(QSize size = QSize(1000, 500))
{
    DocumentPtr document(static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance()));
    StopBlendingThenResize(document.get(), size);
    return document;
}

// A 1000 x 500 document whose background is one colour (0xFF204060).
DocumentPtr FilledDocument()
{
    DocumentPtr document = NewDocument();
    VLImageRGBA32 background(1000, 500, true);
    background.Fill(KTRGBA32i(0xFF204060u));
    EXPECT_TRUE(document->CreateBackgroundLayer(background));
    return document;
}

KTLayer* Layer(KTDocumentRGBA32i& document, int index)
{
    return document.GetContainer().layers[index].layer;
}

// The size of an open buffer's file, named or not; -1 when none is open.
qint64 HeldSize(const QString& path)
{
    struct stat info;
    return VLTest::StatHeldFile(path, &info) ? qint64(info.st_size) : -1;
}

int Mode(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// Buffers made one after the other (in one clock tick, as often as not)
// are separate files of the user's private folder, whose names go as soon as
// they are mapped; the files go with their last holder.
TEST(KTScaledCacheBuffer, SeparateFilesInAPrivateFolder)
{
    std::shared_ptr<KTPageFileBuffer> a = KTMappedPageFile::Create(10, 10);
    std::shared_ptr<KTPageFileBuffer> b = KTMappedPageFile::Create(10, 10);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->fileName, b->fileName);
    EXPECT_NE(a->view, b->view);
    static_cast<quint32*>(a->view)[0] = 1;
    static_cast<quint32*>(b->view)[0] = 2;
    EXPECT_EQ(static_cast<quint32*>(a->view)[0], 1u);
    EXPECT_EQ(HeldSize(a->fileName), 400);
    EXPECT_EQ(Mode(VLTest::HeldFileDescriptor(a->fileName)), 0600);
    EXPECT_EQ(Mode(KTMappedPageFile::Folder()), 0700);
    EXPECT_TRUE(QFileInfo(a->fileName).fileName().startsWith(QStringLiteral("velmora")));
    EXPECT_FALSE(QFileInfo::exists(a->fileName));
    const QString name = a->fileName;
    a.reset();
    EXPECT_TRUE(VLTest::HeldFileDescriptor(name).isEmpty());
    EXPECT_EQ(KTMappedPageFile::Create(0, 10), nullptr);
}

// The buffers live in the page folder of the temporary path in force, not of
// the one the first buffer of the process met: a test that chose a folder
// of its own, gone at its end, took every later buffer with it (none could
// be made, and the layers went without their reduced copies).
TEST(KTScaledCacheBuffer, ThePageFolderFollowsTheTemporaryPath)
{
    const auto folderOf = [](const QString& file) { return QFileInfo(file).absolutePath().toStdString(); };
    const auto pageFolderOf = [](const QString& temporary) {
        return QFileInfo(VLPageFile::PageFolder(temporary)).absoluteFilePath().toStdString();
    };
    const QString atStart = KTFileIOManager::GetTemporaryPath();
    auto chosen = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(chosen->isValid());
    KTFileIOManager::SetTemporaryPath(chosen->path());
    std::shared_ptr<KTPageFileBuffer> inChosen = KTMappedPageFile::Create(10, 10);
    ASSERT_TRUE(inChosen);
    EXPECT_EQ(folderOf(inChosen->fileName), pageFolderOf(chosen->path()));
    inChosen.reset();
    chosen.reset();

    KTFileIOManager::SetTemporaryPath(QString());
    std::shared_ptr<KTPageFileBuffer> after = KTMappedPageFile::Create(10, 10);
    ASSERT_TRUE(after) << "the chosen folder is gone";
    EXPECT_EQ(folderOf(after->fileName), pageFolderOf(atStart));
    EXPECT_EQ(QFileInfo(KTMappedPageFile::Folder()).absoluteFilePath().toStdString(), pageFolderOf(atStart));
}

// The buffers are the tile store's page files: the store's clean-up of
// stale files leaves a live one alone, and a full disk gives no buffer,
// leaves no file and logs the reason.
TEST(KTScaledCacheBuffer, TheTileStoresPageFiles)
{
    std::shared_ptr<KTPageFileBuffer> live = KTMappedPageFile::Create(16, 16);
    ASSERT_TRUE(live);
    static_cast<quint32*>(live->view)[255] = 0xBEEFu;
    VLTileManager64::CleanupPageFiles();
    EXPECT_EQ(HeldSize(live->fileName), 16 * 16 * 4);
    EXPECT_EQ(static_cast<quint32*>(live->view)[255], 0xBEEFu);

    const QStringList before = QDir(KTMappedPageFile::Folder()).entryList(QDir::Files);
    VLTest::LogCapture log;
    {
        FileSizeLimit limit(1 << 16);
        ASSERT_TRUE(limit.Applied());
        EXPECT_EQ(KTMappedPageFile::Create(1024, 1024), nullptr);
    }
    EXPECT_TRUE(log.Has(QStringLiteral("Map file error. Insufficient disk space")));
    EXPECT_EQ(QDir(KTMappedPageFile::Folder()).entryList(QDir::Files), before);
}

TEST(KTScaledCacheBuffer, SizedByTheClampedScalingValue)
{
    DocumentPtr document = NewDocument();
    ASSERT_TRUE(document->CreateBackgroundLayer(VLImageRGBA32(1000, 500)));
    struct Case
    {
        int value;
        int expected;
        qint64 bytes;
    } cases[] = {{50, 50, 500LL * 250 * 4}, {33, 33, 330LL * 165 * 4}, {0, 10, 100LL * 50 * 4},
                 {-7, 10, 100LL * 50 * 4}, {400, 100, 1000LL * 500 * 4}};
    for (const Case& c : cases) {
        document->SetDynamicResolutionScalingValue(c.value);
        EXPECT_EQ(document->GetContainer().scalingValue, c.expected) << c.value;
        const std::shared_ptr<KTPageFileBuffer> buffer = Layer(*document, 1)->scaledContentCache;
        ASSERT_TRUE(buffer) << c.value;
        EXPECT_EQ(HeldSize(buffer->fileName), c.bytes) << c.value;
    }

    // With scaling disabled no layer gets a buffer.
    document->SetDynamicResolutionScalingEnabled(false);
    document->SetDynamicResolutionScalingValue(50);
    EXPECT_FALSE(Layer(*document, 1)->scaledContentCache);
}

// A new value swaps the buffers; one still held by a reader keeps its file
// and mapping until that reader lets go.
TEST(KTScaledCacheBuffer, SwappedBuffersLiveWhileHeld)
{
    DocumentPtr document = NewDocument();
    ASSERT_TRUE(document->CreateBackgroundLayer(VLImageRGBA32(1000, 500)));
    ASSERT_TRUE(document->CreateLayerMask(1, VLImageRGBA32(1000, 500), true));
    std::shared_ptr<KTPageFileBuffer> held = Layer(*document, 1)->scaledContentCache;
    ASSERT_TRUE(held);
    ASSERT_TRUE(Layer(*document, 1)->scaledMaskCache);
    static_cast<quint32*>(held->view)[100] = 0xCAFEu;
    document->SetDynamicResolutionScalingValue(40);
    EXPECT_NE(Layer(*document, 1)->scaledContentCache, held);
    EXPECT_TRUE(Layer(*document, 1)->scaledMaskCache);
    EXPECT_FALSE(VLTest::HeldFileDescriptor(held->fileName).isEmpty());
    EXPECT_EQ(static_cast<quint32*>(held->view)[100], 0xCAFEu);
    const QString name = held->fileName;
    held.reset();
    EXPECT_TRUE(VLTest::HeldFileDescriptor(name).isEmpty());
}

// A process holding a document is killed: none of its page files is left
// in the page folder (each lost its name once mapped), so nothing waits for
// the next start's sweep.
TEST(KTScaledCacheBuffer, AKilledProcessLeavesNoPageFile)
{
    const QString folder = KTMappedPageFile::Folder();
    ASSERT_FALSE(folder.isEmpty());
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // A fresh process: this one's threads do not come along into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DocumentPtr document = FilledDocument();
            const bool masked = document->CreateLayerMask(1, VLImageRGBA32(1000, 500), true);
            const KTLayer* layer = Layer(*document, 1);
            // Only a process that really holds its page files proves anything.
            if (!masked || !layer->scaledContentCache || !layer->scaledMaskCache ||
                VLTest::HeldFilesIn(folder, QStringLiteral("velmora*.page")).size() < 2)
                ::_exit(1);
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const QStringList after = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(after, before) << after.join(QLatin1Char(' ')).toStdString();
}

// With scaling active the full pass composes the reduced copies at the
// reduced size; a rectangle asked for afterwards recomposes the whole
// composite rather than writing full-size pixels into a reduced one.
TEST(KTScaledCaches, ScaledPassAndRectangleAfterIt)
{
    DocumentPtr document = FilledDocument();
    VLImageRGBA32 top(200, 100, true);
    top.Fill(KTRGBA32i(0xFFFF0000u));
    ASSERT_TRUE(document->InsertLayerWithImage("top", top, QPoint(100, 50), 0, 1.0, 1));
    document->SetDynamicResolutionScalingFactor(0.5f);
    document->SetDynamicResolutionScalingActive(true);
    document->RebuildScaledCaches();
    VLImageRGBA32* reduced = document->GetLayerScaledCache(1);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->Size(), QSize(100, 50));
    EXPECT_EQ(quint32(reduced->GetPixel(10, 10)), 0xFFFF0000u);

    EXPECT_EQ(document->ComposeLayersInRect(QRect()), QRect(0, 0, 500, 250));
    const VLImageRGBA32& composite = document->GetContainer().composite.composite;
    ASSERT_EQ(composite.Size(), QSize(500, 250));
    EXPECT_EQ(quint32(composite.GetPixel(60, 30)), 0xFFFF0000u);
    EXPECT_EQ(quint32(composite.GetPixel(10, 10)), 0xFF204060u);

    document->SetDynamicResolutionScalingActive(false);
    EXPECT_EQ(document->ComposeLayersInRect(QRect(0, 0, 10, 10)), QRect(0, 0, 1000, 500));
    EXPECT_EQ(document->GetContainer().composite.composite.Size(), QSize(1000, 500));
}

// The scaling switches change on the main thread while passes run on
// another: every pass composes at one of the two sizes, never a mixture.
TEST(KTScaledCaches, SwitchesChangeWhilePassesRun)
{
    DocumentPtr document = FilledDocument();
    document->SetDynamicResolutionScalingFactor(0.5f);
    document->RebuildScaledCaches();
    QSemaphore composing;
    std::future<QList<QRect>> passes = std::async(std::launch::async, [&]() {
        composing.release();
        QList<QRect> results;
        for (int i = 0; i < 20; ++i)
            results.append(document->ComposeLayersInRect(QRect()));
        return results;
    });
    ASSERT_TRUE(composing.tryAcquire(1, VLTest::Scaled(20000)));
    for (int i = 0; i < 200; ++i) {
        document->SetDynamicResolutionScalingActive(i % 2 == 0);
        document->SetDynamicResolutionScalingFactor(0.5f);
    }
    for (const QRect& result : passes.get())
        EXPECT_TRUE(result == QRect(0, 0, 500, 250) || result == QRect(0, 0, 1000, 500)) << result.width();
}

// Reduced copies held while a layer is added no longer stand for the table:
// the full pass composes the layers at full size rather than laying
// full-size layers on a reduced canvas.
TEST(KTScaledCaches, HeldCopiesOfAnotherTableGiveAFullSizePass)
{
    DocumentPtr document = FilledDocument();
    document->SetDynamicResolutionScalingFactor(0.5f);
    document->SetDynamicResolutionScalingActive(true);
    document->RebuildScaledCaches();
    VLImageRGBA32 added(200, 100, true);
    added.Fill(KTRGBA32i(0xFF00FF00u));
    ASSERT_TRUE(document->InsertLayerWithImage("added", added, QPoint(600, 300), 0, 1.0, 1));

    EXPECT_EQ(document->ComposeLayersInRect(QRect()), QRect(0, 0, 1000, 500));
    const VLImageRGBA32& composite = document->GetContainer().composite.composite;
    ASSERT_EQ(composite.Size(), QSize(1000, 500));
    EXPECT_EQ(quint32(composite.GetPixel(650, 350)), 0xFF00FF00u);
    EXPECT_EQ(quint32(composite.GetPixel(100, 100)), 0xFF204060u);
}

// A reduced image over a mapped buffer stays readable after its layer's
// buffers were replaced and its scaled copies dropped.
TEST(KTScaledCaches, ReducedImagesOutliveTheirBuffersHolders)
{
    DocumentPtr document = NewDocument();
    VLImageRGBA32 background(1000, 500, true);
    background.Fill(KTRGBA32i(0xFF204060u));
    ASSERT_TRUE(document->CreateBackgroundLayer(background));
    ASSERT_TRUE(document->CreateLayerMask(1, background, true));
    document->SetDynamicResolutionScalingFactor(0.5f);
    document->RebuildScaledCaches();
    VLImageRGBA32* reduced = document->GetLayerScaledCache(1);
    ASSERT_NE(reduced, nullptr);
    const VLImageRGBA32 kept = *reduced;
    document->SetDynamicResolutionScalingValue(30);
    EXPECT_EQ(document->GetLayerScaledCache(1), nullptr);
    EXPECT_EQ(quint32(kept.GetPixel(499, 249)), 0xFF204060u);
    document->DeleteLayerMask(1);
    EXPECT_EQ(quint32(kept.GetPixel(0, 0)), 0xFF204060u);
}

// A reduced image still held (by a pass or a caller) keeps its pixels when
// the reduced copies are made again after the layer changed: the new copy
// is not written into the memory the held one shows.
TEST(KTScaledCaches, HeldReducedImageKeepsItsPixelsAcrossARebuild)
{
    DocumentPtr document = FilledDocument();
    document->SetDynamicResolutionScalingFactor(0.5f);
    document->RebuildScaledCaches();
    VLImageRGBA32* reduced = document->GetLayerScaledCache(1);
    ASSERT_NE(reduced, nullptr);
    const VLImageRGBA32 kept = *reduced;

    document->GetContainer().layers[1].AsRaster()->image.Fill(KTRGBA32i(0xFF00FF00u));
    document->SetDynamicResolutionScalingFactor(0.25f);
    document->RebuildScaledCaches();
    reduced = document->GetLayerScaledCache(1);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(quint32(reduced->GetPixel(10, 10)), 0xFF00FF00u);
    EXPECT_EQ(quint32(kept.GetPixel(10, 10)), 0xFF204060u);
    EXPECT_EQ(quint32(kept.GetPixel(499, 249)), 0xFF204060u);
}

namespace {

// Lays the first three bytes of its session's data over the colour channels
// of every pixel (exclusive or), alpha kept: the parameters show in the
// pixels it composes. Its data may be set while passes read it.
class XorAdjustment : public RecordingAdjustment
{
public:
    using VLAdjustment::Process;
    QByteArray GetSessionBlob(const QString& session) const override
    {
        QMutexLocker locker(&m_blobMutex);
        return RecordingAdjustment::GetSessionBlob(session);
    }
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        QMutexLocker locker(&m_blobMutex);
        return RecordingAdjustment::SetSessionBlob(session, blob);
    }
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize&) override
    {
        const QByteArray blob = GetSessionBlob(session);
        if (blob.size() < 3)
            return false;
        const quint32 bits = (quint32(quint8(blob[0])) << 16) | (quint32(quint8(blob[1])) << 8) | quint8(blob[2]);
        const QRect r = rect.intersected(image->GetImageRect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                KTRGBA32i pixel = image->GetPixel(x, y);
                pixel.value ^= bits;
                image->SetPixel(x, y, pixel);
            }
        return true;
    }

private:
    mutable QMutex m_blobMutex;
};

// A mask whose alpha ramps across x, so that enabling or disabling it
// shows; made narrower than its layer, its type shows beside it.
VLImageRGBA32 RampMask(int w, int h)
{
    VLImageRGBA32 mask(w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.SetPixel(x, y, KTRGBA32i((quint32(x * 255 / (w - 1)) << 24) | 0xFFFFFFu));
    return mask;
}

// A 200 x 100 document, top to bottom: an adjustment layer (index 1), a
// green layer over part of the canvas (index 2) and the background.
DocumentPtr StackDocument(VLAdjustment* adjustment)
{
    DocumentPtr document = NewDocument(QSize(200, 100));
    VLImageRGBA32 background(200, 100, true);
    background.Fill(KTRGBA32i(0xFF204060u));
    EXPECT_TRUE(document->CreateBackgroundLayer(background));
    VLImageRGBA32 green(120, 60, true);
    green.Fill(KTRGBA32i(0xFF30C010u));
    EXPECT_TRUE(document->InsertLayerWithImage("green", green, QPoint(40, 20), 0, 1.0, 1));
    EXPECT_TRUE(document->InsertAdjustmentLayer("xor", 1, adjustment));
    return document;
}

VLImageRGBA32 ReducedPass(KTDocumentRGBA32i& document)
{
    EXPECT_EQ(document.ComposeLayersInRect(QRect()), QRect(0, 0, 100, 50));
    return document.GetContainer().composite.composite.Clone(true);
}

bool SamePicture(const VLImageRGBA32& a, const VLImageRGBA32& b)
{
    if (a.Size() != b.Size())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (quint32(a.GetPixel(x, y)) != quint32(b.GetPixel(x, y)))
                return false;
    return true;
}

} // namespace

// Reduced copies kept from one reduced pass to the next compose with what
// the layers are at the time of the pass: a pass after a change shows what
// a pass from copies made anew shows.
TEST(KTScaledCaches, KeptCopiesComposeWithTheLayersCurrentParameters)
{
    using Change = std::function<void(KTDocumentRGBA32i&, XorAdjustment&)>;
    const Change nothing = [](KTDocumentRGBA32i&, XorAdjustment&) {};
    const Change withMask = [](KTDocumentRGBA32i& d, XorAdjustment&) {
        ASSERT_TRUE(d.CreateLayerMask(2, RampMask(60, 60), true));
        d.SetMaskPosition(2, QPoint(40, 20));
    };
    struct Case
    {
        const char* name;
        Change before;
        Change change;
        // The change alters the picture (the mask's link does not).
        bool shows;
    } cases[] = {
        {"hidden", nothing, [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetLayerVisible(2, false); }, true},
        {"shown again",
         [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetLayerVisible(2, false); },
         [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetLayerVisible(2, true); }, true},
        {"opacity",
         nothing,
         [](KTDocumentRGBA32i& d, XorAdjustment&) {
             // What the opacity proxy's thread does with a new value.
             KTLayer* layer = d.GetContainer().layers[2].layer;
             QWriteLocker locker(layer->GetLock());
             layer->opacity = 0.5;
         },
         true},
        {"blend mode", nothing, [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetLayerBlendMode(2, 1); }, true},
        {"mask disabled", withMask, [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetMaskEnabled(2, false); }, true},
        {"mask enabled",
         [&withMask](KTDocumentRGBA32i& d, XorAdjustment& a) {
             withMask(d, a);
             d.SetMaskEnabled(2, false);
         },
         [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetMaskEnabled(2, true); }, true},
        {"mask type", withMask, [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetMaskType(2, false); }, true},
        {"mask linked", withMask, [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetMaskLinked(2, true); }, false},
        {"mask pixels",
         withMask,
         [](KTDocumentRGBA32i& d, XorAdjustment&) {
             KTRasterLayer* layer = d.GetContainer().layers[2].AsRaster();
             QWriteLocker locker(layer->GetLock());
             layer->maskImage.Fill(KTRGBA32i(0x40FFFFFFu));
         },
         true},
        {"layer pixels",
         nothing,
         [](KTDocumentRGBA32i& d, XorAdjustment&) {
             KTRasterLayer* layer = d.GetContainer().layers[2].AsRaster();
             QWriteLocker locker(layer->GetLock());
             layer->image.SetPixel(50, 30, KTRGBA32i(0xFFFFFFFFu));
             layer->image.SetPixel(51, 30, KTRGBA32i(0xFFFFFFFFu));
         },
         true},
        {"adjustment parameters",
         nothing,
         [](KTDocumentRGBA32i& d, XorAdjustment& a) {
             a.SetSessionBlob(d.GetContainer().layers[1].AsAdjustment()->session, QByteArray("\x7F\x00\x7F", 3));
         },
         true},
        {"adjustment hidden",
         [](KTDocumentRGBA32i& d, XorAdjustment& a) {
             a.SetSessionBlob(d.GetContainer().layers[1].AsAdjustment()->session, QByteArray("\x7F\x00\x7F", 3));
         },
         [](KTDocumentRGBA32i& d, XorAdjustment&) { d.SetLayerVisible(1, false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XorAdjustment adjustment;
        DocumentPtr document = StackDocument(&adjustment);
        c.before(*document, adjustment);
        document->SetDynamicResolutionScalingFactor(0.5f);
        document->SetDynamicResolutionScalingActive(true);
        const VLImageRGBA32 old = ReducedPass(*document);

        c.change(*document, adjustment);
        const VLImageRGBA32 kept = ReducedPass(*document);
        KTLayerContainer& container = document->GetContainer();
        {
            QReadLocker list(&container.scaledListLock);
            ASSERT_EQ(container.scaledLayers.size(), container.layers.size());
            for (int i = 1; i < container.layers.size(); ++i)
                EXPECT_EQ(container.scaledLayers[i].layer->flags, container.layers[i].layer->flags) << i;
        }
        container.ClearScaledCaches();
        const VLImageRGBA32 anew = ReducedPass(*document);
        EXPECT_TRUE(SamePicture(kept, anew));
        EXPECT_EQ(SamePicture(old, anew), !c.shows);
    }
}

// A layer or mask moved by a translation (the move command, merges, layers
// brought back by undo) while reduced copies are kept shows at its new
// place in the next reduced pass, as copies made anew show it; the layer
// itself moves by the whole delta.
TEST(KTScaledCaches, TranslatedLayersAndMasksMoveInTheKeptCopies)
{
    using Translate = std::function<void(KTDocumentRGBA32i&)>;
    struct Case
    {
        const char* name;
        Translate translate;
        QPoint layerAt;
        QPoint maskAt;
    } cases[] = {
        {"layer", [](KTDocumentRGBA32i& d) { d.TranslateLayer(2, QPoint(10, 6)); }, QPoint(50, 26), QPoint(40, 20)},
        // Odd offsets land on halves of a reduced pixel.
        {"layer, odd delta", [](KTDocumentRGBA32i& d) { d.TranslateLayer(2, QPoint(3, 1)); }, QPoint(43, 21),
         QPoint(40, 20)},
        {"mask", [](KTDocumentRGBA32i& d) { d.TranslateMask(2, QPoint(10, 6)); }, QPoint(40, 20), QPoint(50, 26)},
        {"layer and mask", [](KTDocumentRGBA32i& d) { d.TranslateLayerAndMask(2, QPoint(10, 6), QPoint(10, 6)); },
         QPoint(50, 26), QPoint(50, 26)},
        {"mask of layer and mask", [](KTDocumentRGBA32i& d) { d.TranslateLayerAndMask(2, QPoint(), QPoint(-7, 3)); },
         QPoint(40, 20), QPoint(33, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XorAdjustment adjustment;
        DocumentPtr document = StackDocument(&adjustment);
        ASSERT_TRUE(document->CreateLayerMask(2, RampMask(60, 60), true));
        document->SetMaskPosition(2, QPoint(40, 20));
        document->SetDynamicResolutionScalingFactor(0.5f);
        document->SetDynamicResolutionScalingActive(true);
        const VLImageRGBA32 old = ReducedPass(*document);

        c.translate(*document);
        EXPECT_EQ(document->GetLayerRect(2).topLeft(), c.layerAt);
        EXPECT_EQ(document->GetMaskRect(2).topLeft(), c.maskAt);
        const VLImageRGBA32 kept = ReducedPass(*document);
        document->GetContainer().ClearScaledCaches();
        const VLImageRGBA32 anew = ReducedPass(*document);
        EXPECT_TRUE(SamePicture(kept, anew));
        EXPECT_FALSE(SamePicture(old, anew));
    }
}

// The view zooms (the factor changes) while a reduced pass makes its copies:
// the pass is made and composed at the factor it started with, and the next
// pass at the new one.
TEST(KTScaledCaches, AZoomDuringAReducedPassLeavesThePassAtOneFactor)
{
    XorAdjustment adjustment;
    DocumentPtr document = StackDocument(&adjustment);
    KTLayerContainer& container = document->GetContainer();
    document->SetDynamicResolutionScalingFactor(0.5f);
    document->SetDynamicResolutionScalingActive(true);
    const VLImageRGBA32 atHalf = ReducedPass(*document);
    container.ClearScaledCaches();

    // The zoom lands while the first reduced image is being made.
    const KTLayerContainer::PixelAverager average = container.pixelAverager;
    std::atomic<bool> zoomed{false};
    container.pixelAverager = [&](const KTRGBA32i* source, int sw, int sh, KTRGBA32i* target, int tw, int th,
                                  Qt::AspectRatioMode mode) {
        average(source, sw, sh, target, tw, th, mode);
        if (!zoomed.exchange(true))
            document->SetDynamicResolutionScalingFactor(0.25f);
    };
    EXPECT_TRUE(SamePicture(ReducedPass(*document), atHalf));
    ASSERT_TRUE(zoomed.load());

    EXPECT_EQ(document->ComposeLayersInRect(QRect()), QRect(0, 0, 50, 25));
    const VLImageRGBA32 kept = container.composite.composite.Clone(true);
    container.ClearScaledCaches();
    EXPECT_EQ(document->ComposeLayersInRect(QRect()), QRect(0, 0, 50, 25));
    EXPECT_TRUE(SamePicture(kept, container.composite.composite));
}

// The layers change on this thread while reduced passes run on another: the
// pass after the last change shows the layers as they are then.
TEST(KTScaledCaches, LayersChangeWhileReducedPassesRun)
{
    XorAdjustment adjustment;
    DocumentPtr document = StackDocument(&adjustment);
    ASSERT_TRUE(document->CreateLayerMask(2, RampMask(120, 60), true));
    document->SetDynamicResolutionScalingFactor(0.5f);
    document->SetDynamicResolutionScalingActive(true);
    ReducedPass(*document);
    const QString session = document->GetContainer().layers[1].AsAdjustment()->session;
    std::atomic<bool> stop{false};
    QSemaphore composing;
    std::future<void> passes = std::async(std::launch::async, [&]() {
        composing.release();
        while (!stop.load())
            document->ComposeLayersInRect(QRect());
    });
    ASSERT_TRUE(composing.tryAcquire(1, VLTest::Scaled(20000)));
    for (int i = 0; i < 60; ++i) {
        document->SetLayerVisible(2, i % 2 == 0);
        document->SetLayerBlendMode(2, i % 3);
        document->SetMaskEnabled(2, i % 4 < 2);
        document->SetMaskType(2, i % 5 < 3);
        document->SetLayerPosition(2, QPoint(40 + i % 4 * 2, 20));
        {
            KTRasterLayer* layer = document->GetContainer().layers[2].AsRaster();
            QWriteLocker locker(layer->GetLock());
            layer->image.SetPixel(i, 10, KTRGBA32i(0xFFFFFFFFu));
        }
    }
    adjustment.SetSessionBlob(session, QByteArray("\x10\x20\x30", 3));
    stop.store(true);
    passes.get();

    const VLImageRGBA32 kept = ReducedPass(*document);
    document->GetContainer().ClearScaledCaches();
    EXPECT_TRUE(SamePicture(kept, ReducedPass(*document)));
}

// A factor that would leave the canvas of a reduced pass without pixels (a
// tiny image, a small factor) gives a pass at full size: the composite
// shows the layers, and so does its thumbnail.
TEST(KTScaledCaches, ACanvasReducedToNothingIsComposedAtFullSize)
{
    struct Case
    {
        QSize size;
        float factor;
        bool copiesMade;
    } cases[] = {{QSize(4, 4), 0.1f, false},
                 {QSize(1000, 3), 0.1f, false},
                 {QSize(3, 1000), 0.1f, true},
                 {QSize(1, 1), 0.4f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        DocumentPtr document = NewDocument(c.size);
        VLImageRGBA32 background(c.size.width(), c.size.height(), true);
        background.Fill(KTRGBA32i(0xFF204060u));
        ASSERT_TRUE(document->CreateBackgroundLayer(background));
        document->SetDynamicResolutionScalingFactor(c.factor);
        document->SetDynamicResolutionScalingActive(true);
        // Copies asked for beforehand (an adjustment's preview) change nothing.
        if (c.copiesMade)
            document->RebuildScaledCaches();
        EXPECT_EQ(document->ComposeLayersInRect(QRect()), QRect(QPoint(0, 0), c.size));
        const VLImageRGBA32& composite = document->GetContainer().composite.composite;
        ASSERT_EQ(composite.Size(), c.size);
        EXPECT_EQ(quint32(composite.GetPixel(0, 0)), 0xFF204060u);
        EXPECT_EQ(quint32(composite.GetPixel(c.size.width() - 1, c.size.height() - 1)), 0xFF204060u);
        // The thumbnail shows the composite as it would with scaling off.
        const QImage thumbnail = document->GetLayerThumbnail(0, QSize(64, 64), true);
        EXPECT_FALSE(thumbnail.isNull());
        document->SetDynamicResolutionScalingActive(false);
        EXPECT_EQ(thumbnail, document->GetLayerThumbnail(0, QSize(64, 64), true));
    }
}

namespace {

// Pixels of a test layer: noise in colour, alpha in bands of none, full and
// in between, so every blend meets transparent, opaque and translucent
// pixels on either side.
VLImageRGBA32 NoiseLayer(QSize size, quint32 seed, bool opaque)
{
    VLImageRGBA32 image(size.width(), size.height(), true);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            quint32 n = (quint32(x) * 73856093u) ^ (quint32(y) * 19349663u) ^ (seed * 83492791u);
            n ^= n >> 13;
            n *= 0x5bd1e995u;
            n ^= n >> 15;
            static const quint32 alphas[] = {0x00, 0xFF, 0x80, 0x01, 0xFE, 0x3C};
            const quint32 alpha = opaque ? 0xFFu : alphas[(x / 37 + y / 23 + seed) % 6];
            image.SetPixel(x, y, KTRGBA32i((alpha << 24) | (n & 0x00FFFFFFu)));
        }
    return image;
}

// The reduced pass of the kept copies as one pass over the whole stack
// composes it, with nothing kept between passes.
VLImageRGBA32 WholeStackPass(KTDocumentRGBA32i& document)
{
    KTLayerContainer& container = document.GetContainer();
    QReadLocker table(&container.tableLock);
    QReadLocker list(&container.scaledListLock);
    const QVector<KTCompositionLayer> records = container.SnapshotTable(container.scaledLayers, nullptr, nullptr);
    const QSize size = container.ScaledCanvasSize(container.scalingFactor);
    VLImageRGBA32 pass(size.width(), size.height(), true);
    KTCompositionPass composition(records, QRect(QPoint(0, 0), size), size);
    composition.SetInteractive(true);
    composition.Run(pass);
    return pass;
}

} // namespace

// A layer changed pass after pass under scaling (dragged, its pixels or
// the layers beneath it changed between moves) shows the pixels a pass of
// the whole stack shows, at every step and in every build of the
// composition loops; the layers beneath are composed again only when they
// change. The full pass after the drag is the flattened picture.
TEST(KTScaledCaches, ADraggedLayerShowsWhatTheWholeStackShows)
{
    struct Spec
    {
        int mode;
        double opacity;
        bool visible;
        QRect rect;
    };
    using Arrange = std::function<void(KTDocumentRGBA32i&, XorAdjustment&)>;
    const Arrange plain = [](KTDocumentRGBA32i&, XorAdjustment&) {};
    const std::vector<Spec> five = {{0, 1.0, true, QRect(0, 0, 600, 400)},
                                    {0, 0.6, true, QRect(50, 30, 420, 300)},
                                    {0, 1.0, true, QRect(0, 0, 600, 400)},
                                    {0, 0.5, true, QRect(120, 60, 300, 260)},
                                    {0, 1.0, true, QRect(-40, -20, 500, 360)}};
    struct Case
    {
        const char* name;
        std::vector<Spec> layers; // bottom to top, above the background
        Arrange arrange;
        uint moved;
        uint beneath; // a layer beneath the moved one that changes
        bool keeps;   // the layers beneath are kept between moves
    } cases[] = {
        {"moved in the middle", five, plain, 3, 5, true},
        {"blend modes, opacities, a hidden layer",
         {{1, 0.8, true, QRect(0, 0, 600, 400)},
          {2, 1.0, false, QRect(30, 30, 500, 300)},
          {3, 0.7, true, QRect(0, 0, 600, 400)},
          {8, 0.5, true, QRect(60, 40, 400, 300)},
          {4, 1.0, true, QRect(0, 0, 520, 380)}},
         plain, 3, 4, true},
        {"moved at the top", five, plain, 1, 3, true},
        {"moved at the bottom", five, plain, 5, 6, true},
        {"a mask on the moved layer, a clipping mask on it", five,
         [](KTDocumentRGBA32i& d, XorAdjustment&) {
             ASSERT_TRUE(d.CreateLayerMask(3, RampMask(300, 200), true));
             d.SetMaskPosition(3, QPoint(90, 70));
             ASSERT_TRUE(d.CreateClippingMasks({2}));
         },
         3, 5, true},
        {"a clipping mask beneath", five,
         [](KTDocumentRGBA32i& d, XorAdjustment&) { ASSERT_TRUE(d.CreateClippingMasks({4})); }, 3, 5, true},
        {"an adjustment above", five,
         [](KTDocumentRGBA32i& d, XorAdjustment& a) {
             ASSERT_TRUE(d.InsertAdjustmentLayer("xor", 1, &a));
             a.SetSessionBlob(d.GetContainer().layers[1].AsAdjustment()->session, QByteArray("\x7F\x00\x7F", 3));
         },
         4, 6, true},
        {"moved inside a group", five,
         [](KTDocumentRGBA32i& d, XorAdjustment&) {
             ASSERT_TRUE(d.CreateGroupFromLayers("group", 0, Qt::red, 0.8, {3, 4}, 3));
         },
         4, 6, false},
    };
    for (const bool vector : {true, false}) {
        if (loadAVX2Functions(vector) != vector)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (vector ? ", vector build" : ", plain build"));
            XorAdjustment adjustment;
            DocumentPtr document = NewDocument(QSize(600, 400));
            ASSERT_TRUE(document->CreateBackgroundLayer(NoiseLayer(QSize(600, 400), 99, true)));
            for (std::size_t i = 0; i < c.layers.size(); ++i) {
                const Spec& s = c.layers[i];
                ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("layer %1").arg(i),
                                                           NoiseLayer(s.rect.size(), quint32(i), false),
                                                           s.rect.topLeft(), uint(s.mode), s.opacity, 1));
                if (!s.visible) {
                    ASSERT_TRUE(document->SetLayerVisible(1, false));
                }
            }
            c.arrange(*document, adjustment);
            KTLayerContainer& container = document->GetContainer();
            document->SetDynamicResolutionScalingFactor(0.5f);
            document->SetDynamicResolutionScalingActive(true);
            const QPoint start = document->GetLayerRect(c.moved).topLeft();
            auto layerOf = [&container](uint index) { return container.layers[int(index)].layer; };
            // M moves the layer on, O, H and P change the layer beneath
            // (its opacity, its visibility, its pixels); X and Y change its
            // opacity or its pixels in the same pass as a move; - is a pass
            // with no change.
            const char* steps = "MM-MOMMHMMHPMMXMYM-";
            int moves = 0;
            // Passes after a move alone (or no change) that started from the
            // kept layers.
            int reusedOnMoves = 0;
            for (const char* step = steps; *step; ++step) {
                SCOPED_TRACE(std::string("step ") + std::to_string(step - steps));
                if (*step == 'X' || *step == 'Y') {
                    ++moves;
                    document->SetLayerPositions({{c.moved, start + QPoint(moves * 7, moves * -5)}});
                }
                switch (*step) {
                case 'M':
                    ++moves;
                    // Odd offsets land on halves of a reduced pixel.
                    document->SetLayerPositions({{c.moved, start + QPoint(moves * 7, moves * -5)}});
                    break;
                case 'O':
                case 'X': {
                    QWriteLocker locker(layerOf(c.beneath)->GetLock());
                    layerOf(c.beneath)->opacity = *step == 'O' ? 0.3 : 0.7;
                    break;
                }
                case 'H':
                    ASSERT_TRUE(document->SetLayerVisible(c.beneath, !document->IsLayerVisible(c.beneath)));
                    break;
                case 'P':
                case 'Y': {
                    KTRasterLayer* layer = container.layers[int(c.beneath)].AsRaster();
                    ASSERT_NE(layer, nullptr);
                    QWriteLocker locker(layer->GetLock());
                    for (int y = 80; y < 170; ++y)
                        for (int x = 100; x < 240; ++x)
                            layer->image.SetPixel(x, y, KTRGBA32i(*step == 'P' ? 0xC0F08020u : 0x60208040u));
                    break;
                }
                }
                const int reused = container.reducedBelowReused.load();
                ASSERT_EQ(document->ComposeLayersInRect(QRect()), QRect(0, 0, 300, 200));
                if (*step == 'M' || *step == '-')
                    reusedOnMoves += container.reducedBelowReused.load() - reused;
                const VLImageRGBA32 shown = container.composite.composite.Clone(true);
                EXPECT_TRUE(SamePicture(shown, WholeStackPass(*document)));
            }
            EXPECT_EQ(reusedOnMoves > 0, c.keeps);
            document->SetDynamicResolutionScalingActive(false);
            ASSERT_EQ(document->ComposeLayersInRect(QRect()), QRect(0, 0, 600, 400));
            EXPECT_TRUE(SamePicture(container.composite.composite, document->GetFlattenedImage()));
        }
    }
    // Back to the build a test process starts with.
    loadAVX2Functions(true);
}
