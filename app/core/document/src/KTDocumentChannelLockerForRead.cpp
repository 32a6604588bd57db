/*
 * Holds a read lock on one document channel from construction to destruction. Unlock and Relock
 * open a gap in between, and m_locked keeps a repeated call from locking or unlocking twice.
 */
#include "KTDocumentChannelLockerForRead.h"

KTDocumentChannelLockerForRead::KTDocumentChannelLockerForRead(const KTDocumentInterface* document, uint index)
    : m_document(document), m_index(index)
{
    if (m_document)
        m_document->LockChannelForRead(m_index);
    m_locked = true;
}

KTDocumentChannelLockerForRead::~KTDocumentChannelLockerForRead()
{
    Unlock();
}

void KTDocumentChannelLockerForRead::Relock()
{
    if (m_locked)
        return;
    if (m_document)
        m_document->LockChannelForRead(m_index);
    m_locked = true;
}

void KTDocumentChannelLockerForRead::Unlock()
{
    if (!m_locked)
        return;
    if (m_document)
        m_document->UnlockChannel(m_index);
    m_locked = false;
}
