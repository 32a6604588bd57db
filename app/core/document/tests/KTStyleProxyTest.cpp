#include "DocumentTestSupport.h"
#include "VLTestSupport.h"
#include "KTDocumentRGBA32i.h"
#include "KTStyleProxy.h"

#include <KTStyle.h>
#include <VLAdjustment.h>
#include <VLAdjustmentJob.h>
#include <VLAdjustmentManager.h>

#include <gtest/gtest.h>

#include <QMimeData>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <future>

namespace {

constexpr int Timeout = 20000;

// A job that waits at a gate until it is aborted (or let through).
class GatedJob : public VLAdjustmentJob
{
public:
    QRect GetRect() const override { return QRect(); }
    bool Run() override
    {
        if (throwing)
            throw std::bad_alloc();
        started.release();
        while (!aborted.load()) {
            if (gate.tryAcquire(1, 10))
                return true;
        }
        return false;
    }
    void Cancel() override { aborted = true; }
    void Abort() override { aborted = true; }

    QSemaphore started;
    QSemaphore gate;
    std::atomic<bool> aborted{false};
    bool throwing = false;
};

// The test effect: inverts colours (Process), or runs a gated job; records
// the order of what happens to its sessions.
class InvertEffect : public VLAdjustment
{
public:
    InvertEffect(const QString& id, int flags)
        : m_id(id)
        , m_flags(flags)
    {
    }
    QString GetPluginName() const override { return m_id; }
    QString GetPluginID() const override { return m_id + "-plugin"; }
    QString GetName() const override { return QStringLiteral("Invert"); }
    QString GetID() const override { return m_id; }
    int GetFlags() const override { return m_flags; }
    QString CreateSession() override
    {
        QMutexLocker locker(&mutex);
        return QStringLiteral("%1-%2").arg(m_id).arg(++m_next);
    }
    bool ReleaseSession(const QString& session) override
    {
        QMutexLocker locker(&mutex);
        events.append("released " + session);
        return true;
    }
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        QMutexLocker locker(&mutex);
        blobs[session] = blob;
        return true;
    }
    QByteArray GetSessionBlob(const QString& session) const override
    {
        QMutexLocker locker(&mutex);
        return blobs.value(session);
    }
    bool Process(const QString&, QImage*, const QRect&, const QSize&) override
    {
        if (throwing)
            throw std::bad_alloc();
        ++pictures;
        return true;
    }
    bool Process(const QString&, RGBAImage* image, const QRect& rect, const QSize&) override
    {
        if (throwing)
            throw std::bad_alloc();
        const QRect r = rect.intersected(image->GetImageRect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                KTRGBA32i p = image->GetPixel(x, y);
                p.value ^= 0x00FFFFFFu;
                image->SetPixel(x, y, p);
            }
        return true;
    }
    VLAdjustmentJob* StartJob(const QString&, RGBAImage*, const QRect&, const QSize&) override
    {
        return gated ? gated : nullptr;
    }
    bool ReleaseJob(VLAdjustmentJob* job) override
    {
        QMutexLocker locker(&mutex);
        events.append(static_cast<GatedJob*>(job)->aborted ? "job aborted" : "job done");
        return true;
    }

    void DetachImage(const QString&) override
    {
        QMutexLocker locker(&mutex);
        ++detached;
    }
    void AttachedImageChanged(const QString&, const QRect&) override
    {
        QMutexLocker locker(&mutex);
        ++changes;
    }

    mutable QMutex mutex;
    int detached = 0;
    int changes = 0;
    QStringList events;
    QMap<QString, QByteArray> blobs;
    GatedJob* gated = nullptr;
    std::atomic<bool> throwing{false};
    std::atomic<int> pictures{0}; // QImages styled

private:
    QString m_id;
    int m_flags;
    int m_next = 0;
};

class KTStyleProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLAdjustmentManager::InitInstance();
        VLAdjustmentManager::GetInstance()->Register(&effect);
        VLAdjustmentManager::GetInstance()->Register(&filter);
        VLAdjustmentManager::GetInstance()->Register(&notAnEffect);
    }
    void TearDown() override { VLAdjustmentManager::ReleaseInstance(); }

    InvertEffect effect{QStringLiteral("{00000000-0000-0000-0000-0000000000e1}"), 4};
    InvertEffect filter{QStringLiteral("{00000000-0000-0000-0000-0000000000f1}"), 4 | 8};
    InvertEffect notAnEffect{QStringLiteral("{00000000-0000-0000-0000-0000000000a1}"), 2};
};

VLImageRGBA32 Solid(quint32 word)
{
    VLImageRGBA32 image(200, 150, true);
    image.Fill(KTRGBA32i(word));
    return image;
}

} // namespace

TEST_F(KTStyleProxyTest, EffectsRowsAndCheckStates)
{
    KTStyleProxy proxy;
    EXPECT_EQ(proxy.GetEffectiveEffectCount(), 0);
    EXPECT_EQ(proxy.GetProcessingRectangle(QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));
    EXPECT_FALSE(proxy.AddEffect(notAnEffect.GetID(), "x", true));
    EXPECT_FALSE(proxy.AddEffect(QStringLiteral("{unknown}"), "x", true));
    QSignalSpy changed(&proxy, &KTStyleProxy::ModelChanged);
    EXPECT_TRUE(proxy.AddEffect(effect.GetID(), "a", true));
    EXPECT_TRUE(proxy.AddEffect(filter.GetID(), "b", true));
    EXPECT_TRUE(proxy.InsertEffect(-3, effect.GetID(), "c", false));
    EXPECT_EQ(changed.count(), 3);
    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.GetSessionData(proxy.index(0, 0)), QByteArray("c"));
    EXPECT_EQ(proxy.GetEffectiveEffectCount(), 2);
    EXPECT_TRUE(proxy.IsFilter());

    EXPECT_FALSE(proxy.setData(proxy.index(2, 0), 1, Qt::CheckStateRole));
    EXPECT_TRUE(proxy.setData(proxy.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(proxy.setData(proxy.index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(proxy.IsFilter());

    // Removing clamps its range: (-1, 3) removes rows 0 and 1.
    EXPECT_TRUE(proxy.removeRows(-1, 3));
    EXPECT_EQ(proxy.rowCount(), 1);
    EXPECT_TRUE(proxy.removeRows(5, 1));
    EXPECT_EQ(proxy.rowCount(), 1);

    KTStyle style(QStringLiteral("Mine"), QStringLiteral("{s}"));
    proxy.SaveToStyle(style);
    ASSERT_EQ(style.GetEffectCount(), 1);
    EXPECT_EQ(style.EffectAt(0), filter.GetID());
    KTStyleProxy loaded(&style);
    EXPECT_EQ(loaded.rowCount(), 1);
    EXPECT_EQ(loaded.GetStyleName(), QStringLiteral("Mine"));
}

TEST_F(KTStyleProxyTest, SynchronousStylingAppliesTheEnabledEffectsInOrder)
{
    KTStyleProxy proxy;
    ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), true));
    ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), false));
    VLImageRGBA32 image = Solid(0xFF102030);
    EXPECT_TRUE(proxy.ProcessImage(image, QSize(200, 150), QRect(0, 0, 100, 150)));
    EXPECT_EQ(quint32(image.GetPixel(10, 10)), 0xFFEFDFCFu);
    EXPECT_EQ(quint32(image.GetPixel(150, 10)), 0xFF102030u);

    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(0xFF102030);
    EXPECT_TRUE(proxy.ProcessImage(picture, QSize(20, 20), QRect()));
    EXPECT_EQ(picture.pixel(5, 5), 0xFF102030u); // QImage form: the test effect has none

    QSignalSpy ready(&proxy, &KTStyleProxy::ImageReady);
    proxy.ProcessImage(QSharedPointer<QImage>(new QImage(picture)), QSize(20, 20));
    ASSERT_TRUE(ready.wait(VLTest::Scaled(Timeout)));
}

// A styling call whose effect or job throws (out of memory) passes the
// exception on and ends: removing the effect afterwards does not wait for
// it, and the throwing job was given back and is no longer cancelled.
TEST_F(KTStyleProxyTest, AStylingCallThatThrowsEndsAndFreesTheProxy)
{
    enum Kind { TiledImage, FlatImage, TiledImageJob };
    for (Kind kind : {TiledImage, FlatImage, TiledImageJob}) {
        KTStyleProxy proxy;
        ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), true));
        GatedJob job;
        job.throwing = true;
        effect.gated = kind == TiledImageJob ? &job : nullptr;
        effect.throwing = kind != TiledImageJob;
        VLImageRGBA32 image = Solid(0xFF102030);
        QImage picture(20, 20, QImage::Format_ARGB32);
        if (kind == FlatImage)
            EXPECT_THROW(proxy.ProcessImage(picture, QSize(20, 20), QRect()), std::bad_alloc);
        else
            EXPECT_THROW(proxy.ProcessImage(image, QSize(200, 150), QRect()), std::bad_alloc);
        effect.gated = nullptr;
        effect.throwing = false;
        EXPECT_TRUE(proxy.CancelProcessing());
        EXPECT_FALSE(job.aborted.load());
        EXPECT_TRUE(proxy.removeRows(0, 1)) << kind;
        QMutexLocker locker(&effect.mutex);
        EXPECT_EQ(effect.events.contains(QStringLiteral("job done")), kind == TiledImageJob) << kind;
        effect.events.clear();
    }
}

// A preview styled on the pool whose effect throws gives no image; the
// next request is styled as usual.
TEST_F(KTStyleProxyTest, APreviewWhoseEffectThrowsGivesNoImage)
{
    KTStyleProxy proxy;
    ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), true));
    QSignalSpy ready(&proxy, &KTStyleProxy::ImageReady);
    QList<QSharedPointer<QImage>> images;
    QObject::connect(&proxy, &KTStyleProxy::ImageReady, [&](QSharedPointer<QImage> image) { images.append(image); });
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(0xFF102030);
    effect.throwing = true;
    proxy.ProcessImage(QSharedPointer<QImage>(new QImage(picture)), QSize(20, 20));
    // Waits for the failed call to end (the model waits for running calls).
    EXPECT_TRUE(proxy.removeRows(0, 1));
    effect.throwing = false;
    ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), true));
    proxy.ProcessImage(QSharedPointer<QImage>(new QImage(picture)), QSize(20, 20));
    ASSERT_TRUE(ready.wait(VLTest::Scaled(Timeout)));
    ASSERT_EQ(images.size(), 1);
    EXPECT_FALSE(images.first().isNull());
}

// An empty picture (a document's before its thumbnail is made) is given
// back as it is: no effect runs over it, as in the calls on one image.
TEST_F(KTStyleProxyTest, APreviewOfAnEmptyPictureRunsNoEffect)
{
    KTStyleProxy proxy;
    ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), true));
    QList<QSharedPointer<QImage>> images;
    QObject::connect(&proxy, &KTStyleProxy::ImageReady, [&](QSharedPointer<QImage> image) { images.append(image); });
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(0xFF102030);
    for (const QImage& source : {QImage(), picture}) {
        QSignalSpy ready(&proxy, &KTStyleProxy::ImageReady);
        proxy.ProcessImage(QSharedPointer<QImage>::create(source), QSize());
        ASSERT_TRUE(ready.wait(VLTest::Scaled(Timeout)));
        ASSERT_FALSE(images.isEmpty());
        EXPECT_EQ(images.last()->size(), source.size());
    }
    EXPECT_EQ(effect.pictures, 1);
}

// A session is released only after the styling calls that use it were
// cancelled and have ended.
TEST_F(KTStyleProxyTest, RemovingAnEffectCancelsAndWaitsForStyling)
{
    KTStyleProxy proxy;
    ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), true));
    GatedJob job;
    effect.gated = &job;
    VLImageRGBA32 image = Solid(0xFF102030);
    std::future<bool> styling =
        std::async(std::launch::async, [&]() { return proxy.ProcessImage(image, QSize(200, 150), QRect()); });
    ASSERT_TRUE(job.started.tryAcquire(1, VLTest::Scaled(Timeout)));
    EXPECT_TRUE(proxy.removeRows(0, 1));
    EXPECT_FALSE(styling.get());
    effect.gated = nullptr;
    QMutexLocker locker(&effect.mutex);
    ASSERT_EQ(effect.events.size(), 2);
    EXPECT_EQ(effect.events[0], QStringLiteral("job aborted"));
    EXPECT_TRUE(effect.events[1].startsWith(QStringLiteral("released")));
}

// A composition pass tells attached sessions of a change from a pool thread
// while the panel attaches and detaches the effect: every detachment reaches
// the session, and the attachment ends as last set.
TEST_F(KTStyleProxyTest, AttachmentsChangeSafelyWhilePassesReportChanges)
{
    KTStyleProxy proxy;
    ASSERT_TRUE(proxy.AddEffect(effect.GetID(), QByteArray(), true));
    const QModelIndex row = proxy.index(0, 0);
    QSemaphore reporting;
    std::future<void> pass = std::async(std::launch::async, [&]() {
        reporting.release();
        for (int i = 0; i < 2000; ++i)
            proxy.AttachedImageChanged(QRect(0, 0, 8, 8));
    });
    ASSERT_TRUE(reporting.tryAcquire(1, VLTest::Scaled(Timeout)));
    for (int i = 0; i < 2000; ++i) {
        proxy.AddAttachment(row);
        proxy.RemoveAttachment(row);
    }
    proxy.AddAttachment(row);
    pass.get();
    int before;
    {
        QMutexLocker locker(&effect.mutex);
        EXPECT_EQ(effect.detached, 2000);
        before = effect.changes;
    }
    proxy.AttachedImageChanged(QRect(0, 0, 8, 8));
    QMutexLocker locker(&effect.mutex);
    EXPECT_EQ(effect.changes, before + 1);
}

// Drops are taken only from drag data this process's panels made, and only
// whole records.
TEST_F(KTStyleProxyTest, DropsOnlyFromOwnPanelsAndWholeRecords)
{
    KTStyleProxy source;
    ASSERT_TRUE(source.AddEffect(effect.GetID(), "one", true));
    ASSERT_TRUE(source.AddEffect(filter.GetID(), "two", false));
    std::unique_ptr<QMimeData> own(source.mimeData({source.index(0, 0), source.index(1, 0)}));

    KTStyleProxy target;
    QSignalSpy moved(&target, &KTStyleProxy::IndexMoved);
    EXPECT_FALSE(target.dropMimeData(own.get(), Qt::CopyAction, -1, 0, QModelIndex()));
    EXPECT_TRUE(target.dropMimeData(own.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    ASSERT_EQ(target.rowCount(), 2);
    EXPECT_EQ(target.GetSessionData(target.index(1, 0)), QByteArray("two"));
    EXPECT_FALSE(target.IsEnabled(target.index(1, 0)));
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved[1][1].toInt(), 1);

    // The same bytes from elsewhere (another program, a file) are refused.
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(KTStyleProxy::MimeType), own->data(QString::fromLatin1(KTStyleProxy::MimeType)));
    EXPECT_FALSE(target.dropMimeData(&foreign, Qt::MoveAction, -1, 0, QModelIndex()));

    // A truncated record is refused whole.
    std::unique_ptr<QMimeData> cut(source.mimeData({source.index(0, 0)}));
    QByteArray bytes = cut->data(QString::fromLatin1(KTStyleProxy::MimeType));
    bytes.chop(3);
    cut->setData(QString::fromLatin1(KTStyleProxy::MimeType), bytes);
    EXPECT_FALSE(target.dropMimeData(cut.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    EXPECT_EQ(target.rowCount(), 2);
}

// The document styles its composite with its style model.
TEST_F(KTStyleProxyTest, DocumentStylesItsComposite)
{
    auto* document = static_cast<KTDocumentRGBA32i*>(KTDocumentRGBA32i::CreateInstance());
    // A suspension would still let the style update of an added effect
    // through, and its pass would style beside the test's own.
    StopBlendingThenResize(document, QSize(200, 150));
    ASSERT_TRUE(document->CreateBackgroundLayer(Solid(0xFF102030)));
    document->ComposeLayersInRect(QRect());
    KTStyleProxy* proxy = document->GetStyleProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(document->StylizeComposite(QRect(0, 0, 200, 150)), QRect(0, 0, 200, 150));
    EXPECT_EQ(quint32(document->GetStyledComposition().GetPixel(5, 5)), 0xFF102030u);
    ASSERT_TRUE(proxy->AddEffect(effect.GetID(), QByteArray(), true));
    document->StylizeComposite(QRect(0, 0, 200, 150));
    EXPECT_EQ(quint32(document->GetStyledComposition().GetPixel(5, 5)), 0xFFEFDFCFu);
    // The flattened image is the styled one while the style is shown.
    EXPECT_EQ(quint32(document->GetFlattenedImage().GetPixel(5, 5)), 0xFFEFDFCFu);
    // The composite itself stays plain.
    EXPECT_EQ(quint32(document->GetContainer().composite.composite.GetPixel(5, 5)), 0xFF102030u);
    KTDocumentRGBA32i::ReleaseDocument(document);
}
