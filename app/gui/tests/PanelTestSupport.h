#pragma once

// Support of the panel widget tests: documents with a known composite, a
// counter and gate on the widgets' render tasks, and a way to let tasks and
// their results settle without waiting on time.

#include "KTRenderTaskHook.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLTestDocuments.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

// Lets every render task end and its results reach the widgets (each round
// hands one task's results over and may start one follow-up task).
inline void SettleRenders()
{
    for (int round = 0; round < 8; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Counts the render tasks of one widget and, while holding, keeps each task
// at its start until the test lets it go.
class RenderTaskGate
{
public:
    explicit RenderTaskGate(const QWidget* widget)
    {
        KTRenderTaskHook::Set([this, widget](const QWidget* owner) {
            if (owner != widget)
                return;
            m_count.fetch_add(1);
            if (m_holding.load()) {
                m_started.release();
                m_gate.acquire();
            }
        });
    }
    ~RenderTaskGate()
    {
        Release();
        KTRenderTaskHook::Set(KTRenderTaskHook::Hook());
    }

    void Hold() { m_holding.store(true); }
    // Waits until a held task has started.
    void WaitForStart() { m_started.acquire(); }
    // Lets the held task go and holds no further task.
    void Release()
    {
        if (m_holding.exchange(false))
            m_gate.release();
    }
    int Count() const { return m_count.load(); }

private:
    std::atomic<int> m_count{0};
    std::atomic<bool> m_holding{false};
    QSemaphore m_started;
    QSemaphore m_gate;
};

// Documents made through the factory, composed on the calling thread.
class PanelDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override
    {
        SettleRenders();
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    // A document whose composite is the image (one opaque layer).
    static KTDocumentInterface* DocumentOf(const VLImageRGBA32& image)
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        VLTest::StopBlendingThenResize(document, image.Size());
        document->InsertLayerWithImage(QStringLiteral("Layer"), image, QPoint(0, 0), 0, 1.0, 1);
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
        return document;
    }

    static VLImageRGBA32 Filled(int width, int height, quint32 pixel)
    {
        VLImageRGBA32 image(width, height);
        image.Fill(pixel);
        return image;
    }
};
