// The opacity proxy: a burst of values for one layer is applied as its last
// value, on the layer the values were meant for even when the table is
// reordered before the batch runs; until then the layer reads as having it.

#include "DocumentTestSupport.h"

#include "KTDocumentParamProxy.h"
#include "KTDocumentParamProxyObject.h"

#include <VLOpacityThreadGate.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <cmath>

namespace {

class KTOpacityProxyTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        for (int i = 0; i < 3; ++i)
            document->InsertLayer(QStringLiteral("L%1").arg(3 - i), 1);
        for (uint i = 1; i <= 3; ++i)
            Entry(document, i).layer->opacity = 0.5;
        TakeRequests(document);
    }
    KTDocumentInterface* document = nullptr;
};

TEST_F(KTOpacityProxyTest, ABurstLandsOnItsLayerAfterAReorder)
{
    // A worker on this thread: its batch runs only when this thread handles
    // its posted event, so the reorder surely comes first.
    KTDocumentParamProxyObject worker;
    worker.SetDocument(Concrete(document));
    QSignalSpy changed(&worker, &KTDocumentParamProxyObject::OpacityChanged);
    for (int i = 1; i <= 10; ++i)
        worker.SetOpacity(2, i / 10.0); // meant for L2
    worker.SetOpacity(0, 0.5);           // the cache layer takes nothing
    worker.SetOpacity(9, 0.5);           // nor a stray index
    ASSERT_TRUE(document->MoveLayersAfter(3, {2})); // L2 goes to the bottom
    ASSERT_EQ(document->GetLayerName(3), QStringLiteral("L2"));
    TakeRequests(document);

    QCoreApplication::sendPostedEvents(&worker, KTDocumentParamProxyObject::ProcessEventType);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toUInt(), 3u);
    EXPECT_DOUBLE_EQ(changed[0][1].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(3), 1.0);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(2), 0.5); // L3, now where L2 was
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});

    // Values for two layers in one batch come in ascending index order; an
    // equal value changes nothing yet the batch still asks for a composition.
    changed.clear();
    worker.SetOpacity(3, 0.25);
    worker.SetOpacity(1, 0.75);
    worker.SetOpacity(2, 0.5);
    QCoreApplication::sendPostedEvents(&worker, KTDocumentParamProxyObject::ProcessEventType);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toUInt(), 1u);
    EXPECT_EQ(changed[1][0].toUInt(), 3u);
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});

    // A layer deleted before its batch takes nothing.
    changed.clear();
    worker.SetOpacity(1, 0.75);
    ASSERT_TRUE(document->DeleteLayer(1));
    TakeRequests(document);
    QCoreApplication::sendPostedEvents(&worker, KTDocumentParamProxyObject::ProcessEventType);
    EXPECT_EQ(changed.size(), 0);
    worker.SetDocument(nullptr);
}

// A value replaced while on its way was read as the layer's opacity, so the
// batch announces the latest one even when the layer has it already (an edit
// undone before its batch ran); a value never read (not a number) does not
// count, nor does an equal value alone.
TEST_F(KTOpacityProxyTest, AValuePutBackOnItsWayIsAnnounced)
{
    KTDocumentParamProxyObject worker;
    worker.SetDocument(Concrete(document));
    QSignalSpy changed(&worker, &KTDocumentParamProxyObject::OpacityChanged);
    worker.SetOpacity(2, 0.8);
    worker.SetOpacity(2, 0.5); // back to what L2 has
    worker.SetOpacity(1, std::nan(""));
    worker.SetOpacity(1, 0.5);
    worker.SetOpacity(3, 0.5);
    QCoreApplication::sendPostedEvents(&worker, KTDocumentParamProxyObject::ProcessEventType);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toUInt(), 2u);
    EXPECT_DOUBLE_EQ(changed[0][1].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(Entry(document, 2).layer->opacity, 0.5);

    // Announced once: the next batch of an equal value is quiet again.
    changed.clear();
    worker.SetOpacity(2, 0.5);
    QCoreApplication::sendPostedEvents(&worker, KTDocumentParamProxyObject::ProcessEventType);
    EXPECT_EQ(changed.size(), 0);
    worker.SetDocument(nullptr);
}

TEST_F(KTOpacityProxyTest, TheDocumentsProxyThreadAppliesAndRelaysTheLastValue)
{
    QSignalSpy relayed(document, &KTDocumentInterface::OpacityChanged);
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(document->SetLayerOpacity(2, i / 10.0));
    EXPECT_TRUE(document->SetLayerOpacity(0, 0.3)); // answered, nothing changes
    // The relay is queued onto this thread: wait until the last value shows.
    auto lastIsFinal = [&relayed] { return !relayed.isEmpty() && relayed.last()[1].toDouble() == 1.0; };
    for (int round = 0; round < 50 && !lastIsFinal(); ++round)
        relayed.wait(200);
    ASSERT_FALSE(relayed.isEmpty());
    EXPECT_EQ(relayed.last()[0].toUInt(), 2u);
    EXPECT_DOUBLE_EQ(relayed.last()[1].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(2), 1.0);
    for (const QList<QVariant>& change : relayed)
        EXPECT_EQ(change[0].toUInt(), 2u);
}

} // namespace

namespace {

TEST_F(KTOpacityProxyTest, ACallerHoldingTheLayersLockMaySetItsOpacity)
{
    document->LockLayerForWrite(2);
    EXPECT_TRUE(document->SetLayerOpacity(2, 0.25));
    document->UnlockLayer(2);
    QSignalSpy relayed(document, &KTDocumentInterface::OpacityChanged);
    for (int round = 0; round < 50 && relayed.isEmpty(); ++round)
        relayed.wait(200);
    ASSERT_EQ(relayed.size(), 1);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(2), 0.25);
}

} // namespace

namespace {

// An opacity the proxy thread has not applied yet is what the layer reads
// as already, the latest value for the layer it was meant for, also after a
// reorder; a value the proxy would not apply does not count.
TEST_F(KTOpacityProxyTest, AValueOnItsWayIsReadAsTheLayersOpacity)
{
    auto* proxy = document->findChild<KTDocumentParamProxy*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(proxy && proxy->GetWorker());
    {
        VLTest::OpacityThreadGate hold(document);
        ASSERT_TRUE(hold.IsHolding());
        EXPECT_TRUE(document->SetLayerOpacity(2, 0.25)); // meant for L2
        EXPECT_TRUE(document->SetLayerOpacity(2, 0.75));
        EXPECT_TRUE(document->SetLayerOpacity(1, std::nan(""))); // never applied
        EXPECT_TRUE(document->SetLayerOpacity(0, 0.1));
        ASSERT_TRUE(document->MoveLayersAfter(3, {2})); // L2 goes to the bottom
        ASSERT_EQ(document->GetLayerName(3), QStringLiteral("L2"));
        ASSERT_DOUBLE_EQ(Entry(document, 3).layer->opacity, 0.5); // not applied yet
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(3), 0.75);
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(2), 0.5);
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(1), 0.5);
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(0), 1.0);
    }
    // The worker's events run in order: the first waits for the batch
    // asked for, the second for one that batch may have asked for.
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(proxy->GetWorker(), [] {}, Qt::BlockingQueuedConnection);
    EXPECT_DOUBLE_EQ(Entry(document, 3).layer->opacity, 0.75);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(3), 0.75);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(1), 0.5);
}

} // namespace
