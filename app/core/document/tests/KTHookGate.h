#pragma once

// Holds the first background job of one kind (a thumbnail kind, or a
// screen's class name) at a gate until Open(), and records the sizes of the
// batches of that kind, through the models' test hooks. The gate opens on
// destruction at the latest.

#include "KTModelTestHooks.h"

#include <QAtomicInt>
#include <QList>
#include <QSemaphore>
#include <QString>

class KTHookGate
{
public:
    explicit KTHookGate(const QString& kind)
    {
        KTModelTestHooks::SetJobHook([this, kind](const QString& job, const QString&) {
            if (job == kind && m_armed.testAndSetOrdered(1, 0)) {
                m_entered.release();
                m_open.acquire();
            }
        });
        KTModelTestHooks::SetBatchHook([this, kind](const QString& batch, int count) {
            if (batch == kind)
                batches.append(count);
        });
    }
    ~KTHookGate()
    {
        Open();
        KTModelTestHooks::SetJobHook(nullptr);
        KTModelTestHooks::SetBatchHook(nullptr);
    }
    void WaitEntered() { m_entered.acquire(); }
    void Open()
    {
        if (!m_opened) {
            m_opened = true;
            m_open.release();
        }
    }

    // Batch sizes, recorded on the interface thread.
    QList<int> batches;

private:
    QAtomicInt m_armed{1};
    QSemaphore m_entered;
    QSemaphore m_open;
    bool m_opened = false;
};
