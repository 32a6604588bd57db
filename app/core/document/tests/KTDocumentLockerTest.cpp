// Layer, channel and selection lockers across threads. Nothing here waits
// on time: a lock that must be held is probed with a try-lock from another
// thread, and a blocked writer is released by the test and joined. Plain
// threads, so the thread sanitizer sees every start and join.

#include "DocumentTestSupport.h"

#include "KTDocumentChannelLockerForRead.h"
#include "KTDocumentChannelLockerForWrite.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "KTDocumentSelectionLockerForRead.h"
#include "KTDocumentSelectionLockerForWrite.h"

#include <QSemaphore>

#include <atomic>
#include <future>

namespace {

// Whether another thread can take the lock for writing right now.
bool FreeForWriting(QReadWriteLock* lock)
{
    return std::async(std::launch::async, [lock] {
               if (!lock->tryLockForWrite())
                   return false;
               lock->unlock();
               return true;
           })
        .get();
}

bool FreeForReading(QReadWriteLock* lock)
{
    return std::async(std::launch::async, [lock] {
               if (!lock->tryLockForRead())
                   return false;
               lock->unlock();
               return true;
           })
        .get();
}

class KTDocumentLockerTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        document->AddLayerFromImage("Layer", VLImageRGBA32(64, 64));
        document->InsertAdjustmentLayer("Adjustment", 1, nullptr);
        document->AddChannel("Alpha", VLImageRGBA32(8, 8));
    }
    QReadWriteLock* LayerLock(uint index) { return Entry(document, index).layer->GetLock(); }
    KTDocumentInterface* document = nullptr;
};

TEST_F(KTDocumentLockerTest, TwoReadersProceedTogetherAndAWriterWaitsForBoth)
{
    QSemaphore readerHolds;
    QSemaphore releaseReader;
    std::future<void> reader = std::async(std::launch::async, [&] {
        KTDocumentLayerLockerForRead locker(document, 2);
        readerHolds.release();
        releaseReader.acquire();
    });
    ASSERT_TRUE(readerHolds.tryAcquire(1, 60000));
    {
        // A second reader on this thread gets in beside the first.
        KTDocumentLayerLockerForRead second(document, 2);
        EXPECT_FALSE(FreeForWriting(LayerLock(2)));
    }

    std::atomic<bool> writerIn{false};
    QSemaphore writerStarting;
    std::future<void> writer = std::async(std::launch::async, [&] {
        writerStarting.release();
        KTDocumentLayerLockerForWrite locker(document, 2);
        writerIn = true;
    });
    ASSERT_TRUE(writerStarting.tryAcquire(1, 60000));
    EXPECT_FALSE(writerIn.load());
    releaseReader.release();
    reader.wait();
    writer.wait();
    EXPECT_TRUE(writerIn.load());
    EXPECT_TRUE(FreeForWriting(LayerLock(2)));
}

TEST_F(KTDocumentLockerTest, AdjustmentWriterHoldsBothOfItsLocks)
{
    KTAdjustmentLayer* adjustment = Entry(document, 1).AsAdjustment();
    ASSERT_NE(adjustment, nullptr);
    {
        KTDocumentLayerLockerForWrite locker(document, 1);
        EXPECT_FALSE(FreeForReading(adjustment->GetLock()));
        EXPECT_FALSE(FreeForReading(adjustment->GetAdjustmentLock()));
    }
    EXPECT_TRUE(FreeForWriting(adjustment->GetLock()));
    EXPECT_TRUE(FreeForWriting(adjustment->GetAdjustmentLock()));
}

TEST_F(KTDocumentLockerTest, ReaderOfTheCacheLayerHoldsTheComposite)
{
    QReadWriteLock* composite = &Concrete(document)->GetContainer().composite.compositeLock;
    {
        KTDocumentLayerLockerForRead locker(document, 0);
        EXPECT_FALSE(FreeForWriting(composite));
        EXPECT_TRUE(FreeForWriting(LayerLock(0)));
    }
    EXPECT_TRUE(FreeForWriting(composite));
}

TEST_F(KTDocumentLockerTest, UnlockAndRelockAreSafeInAnyOrder)
{
    {
        KTDocumentLayerLockerForWrite locker(document, 2);
        locker.Unlock();
        EXPECT_TRUE(FreeForWriting(LayerLock(2)));
        locker.Unlock();
        locker.Relock();
        locker.Relock();
        EXPECT_FALSE(FreeForReading(LayerLock(2)));
        locker.Unlock();
    }
    EXPECT_TRUE(FreeForWriting(LayerLock(2)));
    {
        KTDocumentLayerLockerForRead outOfRange(document, 99);
        KTDocumentChannelLockerForWrite missingChannel(document, 7);
        EXPECT_TRUE(outOfRange.IsLocked());
    }
}

TEST_F(KTDocumentLockerTest, ChannelAndSelectionLockersHoldTheirLocks)
{
    KTChannelEntry* channel = Concrete(document)->GetContainer().channels.first();
    {
        KTDocumentChannelLockerForRead reader(document, 0);
        EXPECT_FALSE(FreeForWriting(channel->GetLock()));
        EXPECT_TRUE(FreeForReading(channel->GetLock()));
    }
    {
        KTDocumentChannelLockerForWrite writer(document, 0);
        EXPECT_FALSE(FreeForReading(channel->GetLock()));
    }
    EXPECT_TRUE(FreeForWriting(channel->GetLock()));

    std::atomic<bool> writerIn{false};
    QSemaphore writerStarting;
    std::future<void> writer;
    {
        KTDocumentSelectionLockerForRead reader(document);
        writer = std::async(std::launch::async, [&] {
            writerStarting.release();
            KTDocumentSelectionLockerForWrite locker(document);
            writerIn = true;
        });
        ASSERT_TRUE(writerStarting.tryAcquire(1, 60000));
        EXPECT_FALSE(writerIn.load());
    }
    writer.wait();
    EXPECT_TRUE(writerIn.load());
}

// Table writers (creation) and layer readers on other threads, many times
// over: the lock order keeps them from deadlocking, and every reader takes
// the table lock (the thread sanitizer sees a reader that does not).
TEST_F(KTDocumentLockerTest, TableWritersAndLayerReadersRunTogether)
{
    std::future<void> readers = std::async(std::launch::async, [this] {
        for (int round = 0; round < 200; ++round) {
            const uint count = document->GetLayerCount();
            for (uint i = 0; i < count; ++i) {
                document->IsGroup(i);
                KTDocumentLayerLockerForRead locker(document, i);
                document->GetLayerRect(i);
            }
            KTRGBA32i pixel;
            document->GetLayerPixel(1, QPoint(1, 1), pixel);
        }
    });
    for (int round = 0; round < 50; ++round) {
        document->InsertLayer(QStringLiteral("L%1").arg(round), document->GetLayerCount());
        document->SetLayerGroup(document->GetLayerCount() - 1, 0, true);
    }
    readers.wait();
    EXPECT_EQ(document->GetLayerCount(), 53u);
}

} // namespace
