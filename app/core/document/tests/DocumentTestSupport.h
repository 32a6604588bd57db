#pragma once

// Documents for the tests: made and released through the factory, with
// access to the requests their blending thread received.

#include "KTBlendingThread.h"
#include "KTDocumentFactory.h"
#include "KTDocumentRGBA32i.h"

#include <VLAdjustment.h>
#include <VLTestDocuments.h>

#include <QCoreApplication>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QStringList>

#include <gtest/gtest.h>

// Stops the document's blending thread and only then gives the document its
// size: the full pass a size change posts would otherwise run beside the
// test and could end after the test's own passes, replacing what they
// composed. The size request stays out of the request log.
inline bool StopBlendingThenResize(KTDocumentInterface* document, QSize size)
{
    auto* concrete = dynamic_cast<KTDocumentRGBA32i*>(document);
    if (!concrete)
        return false;
    const bool resized = VLTest::StopBlendingThenResize(document, size);
    concrete->GetBlendingThread()->ClearPostedRects();
    return resized;
}

class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override
    {
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    static KTDocumentInterface* NewDocument(QSize size = QSize(300, 200))
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        // These tests read the requests and reach into the container; no
        // pass runs beside them (the requests are still recorded).
        StopBlendingThenResize(document, size);
        return document;
    }

    static KTDocumentRGBA32i* Concrete(KTDocumentInterface* document)
    {
        return dynamic_cast<KTDocumentRGBA32i*>(document);
    }
    static KTBlendingThread* Thread(KTDocumentInterface* document)
    {
        return Concrete(document)->GetBlendingThread();
    }
    // The blending requests made since the last call.
    static QList<QRect> TakeRequests(KTDocumentInterface* document)
    {
        const QList<QRect> posted = Thread(document)->GetPostedRects();
        Thread(document)->ClearPostedRects();
        return posted;
    }
    static KTLayerEntry Entry(KTDocumentInterface* document, uint index)
    {
        return Concrete(document)->GetContainer().layers.value(int(index));
    }
    static VLImageRGBA32 Filled(int width, int height, quint32 pixel, bool tiled = true)
    {
        VLImageRGBA32 image(width, height, tiled);
        image.Fill(pixel);
        return image;
    }
};

// An adjustment that records what the document asks of it.
class RecordingAdjustment : public VLAdjustment
{
public:
    explicit RecordingAdjustment(int flags = MayBeLayer) : m_flags(flags) {}

    QString GetPluginName() const override { return QStringLiteral("Recording"); }
    QString GetPluginID() const override { return QStringLiteral("{11111111-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Recording"); }
    QString GetID() const override { return QStringLiteral("{11111111-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return m_flags; }

    QString CreateSession() override
    {
        const QString session = QStringLiteral("session-%1").arg(++m_next);
        open.append(session);
        return session;
    }
    bool ReleaseSession(const QString& session) override
    {
        released.append(session);
        return open.removeOne(session);
    }
    void AttachImage(const QString& session, KTSharedImage<RGBAImage>* image, KTSharedImage<RGBAImage>*,
                     const QPoint*, bool) override
    {
        attached[session] = image;
    }
    void DetachImage(const QString& session) override { attached.remove(session); }
    QByteArray GetSessionBlob(const QString& session) const override { return blobs.value(session); }
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        blobs[session] = blob;
        return true;
    }
    // The blending thread's passes tell the session from pool threads as
    // they compose; the document's own operations tell it on the GUI thread.
    void AttachedImageChanged(const QString& session, const QRect&) override
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            changed.append(session);
        } else {
            QMutexLocker locker(&composedMutex);
            composed.append(session);
        }
    }

    QStringList open;
    QStringList released;
    QStringList changed;
    QMutex composedMutex;
    QStringList composed;
    QMap<QString, KTSharedImage<RGBAImage>*> attached;
    QMap<QString, QByteArray> blobs;

private:
    int m_flags;
    int m_next = 0;
};
