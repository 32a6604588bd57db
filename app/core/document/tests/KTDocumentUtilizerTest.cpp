// The disposer: documents are stopped on its own thread and released on the
// thread that owns it; the ones still pending at shutdown are released by
// its destructor.

#include "DocumentTestSupport.h"
#include "VLTestSupport.h"
#include "VLLogCapture.h"

#include "KTDocumentUtilizer.h"

#include <VLImage.h>
#include <VLImageBlock.h>

#include <QPointer>
#include <QSignalSpy>

namespace {

class KTDocumentUtilizerTest : public DocumentTest
{
protected:
    void TearDown() override
    {
        // Runs before the base fixture cleans up, and also when a test stopped early. The first
        // and last tests have already released the instance themselves, so a second call must do
        // no harm.
        KTDocumentUtilizer::ReleaseInstance();
        DocumentTest::TearDown();
    }
};

TEST_F(KTDocumentUtilizerTest, OneDisposerReleasesAPushedDocumentOnce)
{
    KTDocumentUtilizer::InitInstance();
    KTDocumentUtilizer* first = KTDocumentUtilizer::Instance();
    // A second call keeps the existing disposer instead of making another.
    KTDocumentUtilizer::InitInstance();
    ASSERT_EQ(KTDocumentUtilizer::Instance(), first);

    VLTest::LogCapture log;
    KTDocumentInterface* document = NewDocument();
    QPointer<QObject> watched(document);
    QSignalSpy gone(document, &QObject::destroyed);
    // The repeated push and the null are dropped, so one document is pending. It stays pending
    // until this thread runs its event loop, which the wait below does.
    first->Push(document);
    first->Push(document);
    first->Push(nullptr);
    EXPECT_EQ(first->GetPendingCount(), 1);
    ASSERT_TRUE(gone.wait(VLTest::Scaled(10000)));
    EXPECT_TRUE(watched.isNull());
    // The pointer is dangling by now. It is compared as an address and not dereferenced.
    EXPECT_FALSE(KTDocumentFactory::Instance()->CreatedDocuments().contains(document));
    EXPECT_EQ(first->GetPendingCount(), 0);
    EXPECT_EQ(log.Lines().filter("Document start utilizing").size(), 1);
    EXPECT_EQ(log.Lines().filter("Document released").size(), 1);
    // The blending thread was stopped before the release.
    const int stopped = log.Lines().indexOf(QRegExp(".*Document stop update thread.*"));
    const int released = log.Lines().indexOf(QRegExp(".*Document released.*"));
    // indexOf gives -1 for no match, which would also be below the release line. This check keeps
    // the order check meaningful.
    EXPECT_GE(stopped, 0);
    EXPECT_LT(stopped, released);

    KTDocumentUtilizer::ReleaseInstance();
    EXPECT_EQ(KTDocumentUtilizer::Instance(), nullptr);
}

TEST_F(KTDocumentUtilizerTest, TheLastDocumentGoneHandsTheFreeTilesBack)
{
    KTDocumentUtilizer::InitInstance();
    KTDocumentInterface* a = NewDocument();
    KTDocumentInterface* b = NewDocument();
    const auto dispose = [](KTDocumentInterface* document) {
        QSignalSpy gone(document, &QObject::destroyed);
        KTDocumentUtilizer::Instance()->Push(document);
        ASSERT_TRUE(gone.wait(VLTest::Scaled(10000)));
    };
    // The image goes out of scope at the end of the call, which puts its tiles into the pool.
    const auto freeSomeTiles = [] {
        VLImageRGBA32 tiles(128 * 20, 128 * 10);
        tiles.FillTiles(0xFF000000u, true);
        tiles.OwnTiles(tiles.GetImageRect());
    };
    // The pool is filled before each disposal, so the two results differ only by whether another
    // document is left: with b alive the tiles stay, without any document they go.
    freeSomeTiles();
    dispose(a);
    EXPECT_GT(VLImageBlocks::PooledBytesHeld(), 0) << "another document may want them";
    freeSomeTiles();
    dispose(b);
    EXPECT_EQ(VLImageBlocks::PooledBytesHeld(), 0);
}

TEST_F(KTDocumentUtilizerTest, ShutdownReleasesTheDocumentsStillQueued)
{
    KTDocumentUtilizer::InitInstance();
    VLTest::LogCapture log;
    KTDocumentInterface* a = NewDocument();
    KTDocumentInterface* b = NewDocument();
    QPointer<QObject> watchA(a);
    QPointer<QObject> watchB(b);
    // No event loop runs between the pushes and the shutdown: both are
    // still pending when the disposer goes.
    KTDocumentUtilizer::Instance()->Push(a);
    KTDocumentUtilizer::Instance()->Push(b);
    // Has to release both documents itself, in this call, since the pointers are checked right
    // after it.
    KTDocumentUtilizer::ReleaseInstance();
    EXPECT_TRUE(watchA.isNull());
    EXPECT_TRUE(watchB.isNull());
    EXPECT_TRUE(log.Has(QStringLiteral("Utilizer Destroyed: 2")));
    EXPECT_TRUE(KTDocumentFactory::Instance()->CreatedDocuments().isEmpty());
    // Nothing queued for the gone disposer arrives later.
    QCoreApplication::processEvents();
}

} // namespace
