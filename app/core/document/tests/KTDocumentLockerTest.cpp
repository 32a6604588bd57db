// Layer, channel and selection lockers across threads. Nothing here waits
// on time: a lock that must be held is probed with a try-lock from another
// thread, and a blocked writer is released by the test and joined. Plain
// threads, so the thread sanitizer sees every start and join.

#include "DocumentTestSupport.h"
#include "VLTestSupport.h"

#include "KTDocumentChannelLockerForRead.h"
#include "KTDocumentChannelLockerForWrite.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentLayerLockerForWrite.h"
#include "KTDocumentSelectionLockerForRead.h"
#include "KTDocumentSelectionLockerForWrite.h"
#include "KTModelTestHooks.h"

#include <QSemaphore>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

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
    ASSERT_TRUE(readerHolds.tryAcquire(1, VLTest::Scaled(60000)));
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
    ASSERT_TRUE(writerStarting.tryAcquire(1, VLTest::Scaled(60000)));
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
        ASSERT_TRUE(writerStarting.tryAcquire(1, VLTest::Scaled(60000)));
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

// Ends the test program when a test does not finish in time: a deadlock
// fails the run instead of hanging it.
class HangWatch
{
public:
    explicit HangWatch(const char* what)
        : m_watch([what, done = m_done.get_future()]() mutable {
            if (done.wait_for(std::chrono::minutes(2)) == std::future_status::timeout) {
                std::fprintf(stderr, "Hung: %s\n", what);
                std::_Exit(1);
            }
        })
    {
    }
    ~HangWatch()
    {
        m_done.set_value();
        m_watch.join();
    }

private:
    std::promise<void> m_done;
    std::thread m_watch;
};

// An edit of the layer table made while another thread holds a layer's
// locker and, holding it, reads through the document's getters (which ask
// for the table again), as screens, saves and commands do. The edit must not
// wait for the layer with the table held (the reader would wait for the
// table and neither would ever go on), and the held index must keep naming
// its layer until the locker lets go (the locker unlocks by index).
struct HeldLayerCase
{
    const char* name;
    std::function<void(KTDocumentInterface*)> prepare;
    uint held;
    std::function<bool(KTDocumentInterface*)> edit;
    uint countAfter;
};

class KTTableEditTest : public DocumentTest
{
protected:
    void TearDown() override
    {
        KTModelTestHooks::SetRetryHook(nullptr);
        DocumentTest::TearDown();
    }

    // 1 "Bottom" 16 x 16, 2 "Held" 48 x 40, 3 a text layer.
    static KTDocumentInterface* ThreeLayers()
    {
        KTDocumentInterface* document = NewDocument(QSize(64, 64));
        document->AddLayerFromImage("Bottom", VLImageRGBA32(16, 16));
        document->AddLayerFromImage("Held", VLImageRGBA32(48, 40));
        document->InsertTextLayer("Text", 3);
        return document;
    }

    // Runs edit on this thread while another thread holds the locker of
    // layer held and waits for the edit to meet it before reading. Returns
    // the edit's result; met and heldSize tell what the reader saw.
    template <class Locker, class Read, class Edit>
    static bool EditWhileHeld(KTDocumentInterface* document, uint held, Read read, Edit edit, bool& met,
                              QSize& heldSize)
    {
        QSemaphore readerHolds;
        QSemaphore editMet;
        KTModelTestHooks::SetRetryHook([&editMet] { editMet.release(); });
        std::future<void> reader = std::async(std::launch::async, [&] {
            Locker locker(document, held);
            readerHolds.release();
            met = editMet.tryAcquire(1, VLTest::Scaled(60000));
            const VLImageRGBA32* image = read(document, held);
            heldSize = image ? image->Size() : QSize();
        });
        readerHolds.acquire();
        const bool done = edit(document);
        reader.get();
        KTModelTestHooks::SetRetryHook(nullptr);
        return done;
    }
};

TEST_F(KTTableEditTest, EditsOfTheLayerTableWaitForAHeldLayerWithoutHoldingTheTable)
{
    const HangWatch watch("an edit of the layer table met a held layer");
    auto group = [](KTDocumentInterface* d) { return d->CreateGroupFromLayers("Group", 0, Qt::red, 1.0, {1}, 0); };
    const HeldLayerCase cases[] = {
        {"delete below", nullptr, 2, [](KTDocumentInterface* d) { return d->DeleteLayer(1); }, 3},
        {"delete the held layer", nullptr, 2, [](KTDocumentInterface* d) { return d->DeleteLayer(2); }, 3},
        {"insert below", nullptr, 2, [](KTDocumentInterface* d) { return d->InsertLayer("New", 1); }, 5},
        {"duplicate below", nullptr, 2, [](KTDocumentInterface* d) { return d->DuplicateLayer(1, "Copy"); }, 5},
        {"reorder", nullptr, 2, [](KTDocumentInterface* d) { return d->SetLayersSequence({0, 2, 1, 3}); }, 4},
        {"convert text", nullptr, 2, [](KTDocumentInterface* d) { return d->ConvertTextLayerToRaster(3); }, 4},
        {"group below", nullptr, 2, group, 5},
        {"ungroup", group, 3,
         [](KTDocumentInterface* d) {
             d->Ungroup(1);
             return true;
         },
         4},
    };
    for (const HeldLayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        KTDocumentInterface* document = ThreeLayers();
        if (c.prepare)
            c.prepare(document);
        ASSERT_EQ(Entry(document, c.held).AsRaster()->image.Size(), QSize(48, 40));
        const quint64 structure = document->GetStructureGeneration();
        bool met = false;
        QSize heldSize;
        const bool done = EditWhileHeld<KTDocumentLayerLockerForRead>(
            document, c.held,
            [](KTDocumentInterface* d, uint index) { return d->GetLayerImageForRead(index); }, c.edit, met,
            heldSize);
        EXPECT_TRUE(met) << "the edit never found the held layer busy";
        EXPECT_EQ(heldSize, QSize(48, 40)) << "the held index named another layer";
        EXPECT_TRUE(done);
        EXPECT_EQ(document->GetLayerCount(), c.countAfter);
        EXPECT_GT(document->GetStructureGeneration(), structure);
        // Every lock was let go once: none is left held, none freed twice.
        for (uint i = 1; i < document->GetLayerCount(); ++i)
            EXPECT_TRUE(FreeForWriting(Entry(document, i).layer->GetLock())) << i;
        KTDocumentFactory::Instance()->Release(document);
    }
}

TEST_F(KTTableEditTest, EditsOfTheChannelListWaitForAHeldChannel)
{
    const HangWatch watch("an edit of the channel list met a held channel");
    const HeldLayerCase cases[] = {
        {"insert before", nullptr, 1, [](KTDocumentInterface* d) { return d->InsertChannel("New", 0); }, 3},
        {"delete the held channel", nullptr, 1, [](KTDocumentInterface* d) { return d->DeleteChannel(1); }, 1},
    };
    for (const HeldLayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        KTDocumentInterface* document = NewDocument(QSize(64, 64));
        document->AddChannel("First", VLImageRGBA32(8, 8));
        document->AddChannel("Held", VLImageRGBA32(48, 40));
        bool met = false;
        QSize heldSize;
        const bool done = EditWhileHeld<KTDocumentChannelLockerForRead>(
            document, c.held,
            [](KTDocumentInterface* d, uint index) { return d->GetChannelImageForRead(index); }, c.edit, met,
            heldSize);
        EXPECT_TRUE(met);
        EXPECT_EQ(heldSize, QSize(48, 40));
        EXPECT_TRUE(done);
        EXPECT_EQ(document->GetChannelCount(), c.countAfter);
        for (const KTChannelEntry* channel : Concrete(document)->GetContainer().channels)
            EXPECT_TRUE(FreeForWriting(channel->GetLock()));
        KTDocumentFactory::Instance()->Release(document);
    }
}

} // namespace
