/*
 * Holds a write lock on one document channel for the life of the object. Unlock gives it up early,
 * Relock takes it again, and with a null document just the m_locked flag changes.
 */
#include "KTDocumentChannelLockerForWrite.h"

KTDocumentChannelLockerForWrite::KTDocumentChannelLockerForWrite(KTDocumentInterface* document, uint index)
    : m_document(document), m_index(index)
{
    if (m_document)
        m_document->LockChannelForWrite(m_index);
    m_locked = true;
}

KTDocumentChannelLockerForWrite::~KTDocumentChannelLockerForWrite()
{
    Unlock();
}

void KTDocumentChannelLockerForWrite::Relock()
{
    if (m_locked)
        return;
    if (m_document)
        m_document->LockChannelForWrite(m_index);
    m_locked = true;
}

void KTDocumentChannelLockerForWrite::Unlock()
{
    if (!m_locked)
        return;
    if (m_document)
        m_document->UnlockChannel(m_index);
    m_locked = false;
}
