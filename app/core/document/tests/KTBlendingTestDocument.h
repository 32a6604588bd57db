/*
 * Stands in for a document under a blending thread: it records each requested rectangle and lets a
 * test hold a pass at a chosen point. Semaphores carry the handshake, one pair for composing and
 * one for styling, while the mutex guards just the two recorded lists.
 */
#pragma once

#include "KTBlendingClient.h"

#include <QMutex>
#include <QObject>
#include <QRect>
#include <QSemaphore>

#include <atomic>
#include <functional>

// A document stand-in: composition waits at a gate the test opens, and can
// be told to fail.
class FakeDocument : public QObject, public KTBlendingClient
{
    Q_OBJECT

public:
    QSize BlendingCanvasSize() const override { return QSize(400, 300); }
    QRect ComposeLayersInRect(const QRect& rect) override
    {
        {
            QMutexLocker locker(&mutex);
            composed.append(rect);
        }
        // Signalled before the gate, so a test that acquires it knows the pass has begun and its
        // rectangle is recorded. The mutex is already released, so the lists can be read while the
        // pass waits.
        started.release();
        if (useGate)
            gate.acquire();
        if (fail)
            fail();
        // Clips to the canvas: a request of 100 x 100 at (350, 250) returns 50 x 50.
        return rect.intersected(QRect(0, 0, 400, 300));
    }
    QRect StylizeComposite(const QRect& rect) override
    {
        {
            QMutexLocker locker(&mutex);
            styled.append(rect);
        }
        styleStarted.release();
        // A gated pass runs until it is cancelled.
        if (gateStyle)
            styleGate.acquire();
        return rect;
    }
    bool CancelStyleProcessing() override
    {
        ++cancels;
        // Permits add up: a cancel made before a gated pass arrives lets that pass through at
        // once.
        if (gateStyle)
            styleGate.release();
        return true;
    }
    void SnapshotComposition() override { ++snapshots; }
    void SetStyleEnabledFlag(bool enabled) override { styleEnabled = enabled; }
    QObject* StyleProgressSource() const override { return nullptr; }

    QList<QRect> Composed()
    {
        QMutexLocker locker(&mutex);
        return composed;
    }
    QList<QRect> Styled()
    {
        QMutexLocker locker(&mutex);
        return styled;
    }

    QMutex mutex;
    QList<QRect> composed;
    QList<QRect> styled;
    QSemaphore started;
    QSemaphore gate;
    bool useGate = false;
    QSemaphore styleStarted;
    QSemaphore styleGate;
    std::atomic<bool> gateStyle{false};
    std::function<void()> fail;
    std::atomic<int> cancels{0};
    std::atomic<int> snapshots{0};
    std::atomic<bool> styleEnabled{false};

signals:
    void CompositionChanged(QRect rect);
    void StyledCompositionChanged(QRect rect);
    void StylizationBlocked(bool blocked);
    void StyleStateChanged(bool enabled);
};
