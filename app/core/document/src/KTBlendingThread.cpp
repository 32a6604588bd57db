#include "KTBlendingThread.h"

KTBlendingThread::KTBlendingThread(QObject* parent, KTDocumentInterface* document)
    : QObject(parent)
    , m_document(document)
{
}

KTBlendingThread::~KTBlendingThread() = default;

void KTBlendingThread::PostBlendRect(const QRect& rect)
{
    QMutexLocker locker(&m_mutex);
    if (m_suspended)
        return;
    m_posted.append(rect);
}

void KTBlendingThread::SetSuspended(bool suspend, bool force)
{
    QMutexLocker locker(&m_mutex);
    if (m_forced && !force)
        return;
    m_suspended = suspend;
    m_forced = force;
}

void KTBlendingThread::ResetBusyFlags()
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_suspended)
            return;
    }
    emit InBlending(false);
    emit Stylizing(false);
}

void KTBlendingThread::BlockStylization(bool block)
{
    emit BlockStylizationUpdate(block);
}

QList<QRect> KTBlendingThread::GetPostedRects() const
{
    QMutexLocker locker(&m_mutex);
    return m_posted;
}

void KTBlendingThread::ClearPostedRects()
{
    QMutexLocker locker(&m_mutex);
    m_posted.clear();
}

bool KTBlendingThread::IsSuspended() const
{
    QMutexLocker locker(&m_mutex);
    return m_suspended;
}
