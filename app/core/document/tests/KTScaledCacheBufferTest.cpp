#include "DocumentTestSupport.h"
#include "KTDocumentRGBA32i.h"
#include "KTDocumentTestLog.h"
#include "KTMappedPageFile.h"

#include <VLFileSizeLimit.h>
#include <VLTileManager64.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>

#include <future>

#include <sys/stat.h>

namespace {

struct DocumentDeleter
{
    void operator()(KTDocumentInterface* document) const { KTDocumentRGBA32i::ReleaseDocument(document); }
};
using DocumentPtr = std::unique_ptr<KTDocumentRGBA32i, DocumentDeleter>;

DocumentPtr NewDocument()
{
    DocumentPtr document(static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance()));
    StopBlendingThenResize(document.get(), QSize(1000, 500));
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

int Mode(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// Buffers made one after the other (in one clock tick, as often as not)
// are separate files in the user's private folder, gone with their last
// holder.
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
    EXPECT_EQ(QFileInfo(a->fileName).size(), 400);
    EXPECT_EQ(Mode(a->fileName), 0600);
    EXPECT_EQ(Mode(KTMappedPageFile::Folder()), 0700);
    EXPECT_TRUE(QFileInfo(a->fileName).fileName().startsWith(QStringLiteral("velmora")));
    const QString name = a->fileName;
    a.reset();
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(KTMappedPageFile::Create(0, 10), nullptr);
}

// The buffers are the tile store's page files: a live one is spared by the
// store's clean-up of stale files, and a full disk gives no buffer, leaves
// no file and logs the reason.
TEST(KTScaledCacheBuffer, TheTileStoresPageFiles)
{
    std::shared_ptr<KTPageFileBuffer> live = KTMappedPageFile::Create(16, 16);
    ASSERT_TRUE(live);
    VLTileManager64::CleanupPageFiles();
    EXPECT_TRUE(QFileInfo::exists(live->fileName));

    const QStringList before = QDir(KTMappedPageFile::Folder()).entryList(QDir::Files);
    KTDocumentTestLog log;
    {
        FileSizeLimit limit(1 << 16);
        ASSERT_TRUE(limit.Applied());
        EXPECT_EQ(KTMappedPageFile::Create(1024, 1024), nullptr);
    }
    EXPECT_TRUE(log.Contains(QStringLiteral("Map file error. Insufficient disk space")));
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
        EXPECT_EQ(QFileInfo(buffer->fileName).size(), c.bytes) << c.value;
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
    EXPECT_TRUE(QFileInfo::exists(held->fileName));
    EXPECT_EQ(static_cast<quint32*>(held->view)[100], 0xCAFEu);
    const QString name = held->fileName;
    held.reset();
    EXPECT_FALSE(QFileInfo::exists(name));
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
    ASSERT_TRUE(composing.tryAcquire(1, 20000));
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
