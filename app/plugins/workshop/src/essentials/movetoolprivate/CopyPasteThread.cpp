/*
 * Runs one copy or cut worker on an event loop of its own and passes the caller's requests to it.
 * Most requests run the worker's code directly in the calling thread, one at a time under m_lock;
 * MoveAsync only hands the offset over and returns. Failure signals come back through queued
 * slots, which add this object so that a listener can tell which thread failed.
 */
#include "CopyPasteThread.h"

#include "CopyPasteBase.h"

#include <QMutexLocker>

CopyPasteThread::CopyPasteThread(CopyPasteBase* worker, QObject* parent) : QThread(parent), m_worker(worker)
{
    if (m_worker) {
        // QObject::moveToThread needs a worker without a parent and has to be called from the
        // thread the worker lives in.
        m_worker->moveToThread(this);
        connect(m_worker, &CopyPasteBase::UnexpectedException, this, &CopyPasteThread::OnUnexpectedException,
                Qt::QueuedConnection);
        connect(m_worker, &CopyPasteBase::UnexpectedError, this, &CopyPasteThread::OnUnexpectedError,
                Qt::QueuedConnection);
    }
    start(QThread::InheritPriority);
}

CopyPasteThread::~CopyPasteThread()
{
    exit(0);
    // The worker may still be inside a posted move, so the thread has to end before the worker is
    // deleted.
    wait();
    delete m_worker;
}

void CopyPasteThread::OnUnexpectedException()
{
    emit UnexpectedException(this);
}

void CopyPasteThread::OnUnexpectedError()
{
    emit UnexpectedError(this);
}

bool CopyPasteThread::Begin(VLDocumentView* view, uint layer)
{
    QMutexLocker hold(&m_lock);
    return m_worker && m_worker->Begin(view, layer);
}

bool CopyPasteThread::Commit(KestUndoStack* stack)
{
    QMutexLocker hold(&m_lock);
    return m_worker && m_worker->Commit(stack);
}

bool CopyPasteThread::RollBack()
{
    QMutexLocker hold(&m_lock);
    return m_worker && m_worker->RollBack();
}

bool CopyPasteThread::MoveAsync(const QPoint& offset)
{
    QMutexLocker hold(&m_lock);
    if (!m_worker)
        return false;
    m_worker->MoveAsync(offset);
    return true;
}

bool CopyPasteThread::Move(const QPoint& offset)
{
    QMutexLocker hold(&m_lock);
    return m_worker && m_worker->MoveNow(offset);
}

bool CopyPasteThread::Finish()
{
    QMutexLocker hold(&m_lock);
    if (!m_worker)
        return false;
    m_worker->FinishNow();
    return true;
}

bool CopyPasteThread::WaitIdle()
{
    QMutexLocker hold(&m_lock);
    if (!m_worker)
        return false;
    m_worker->WaitIdle();
    return true;
}
