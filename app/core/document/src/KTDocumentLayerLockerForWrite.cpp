/*
 * Keeps a document layer locked for writing while the object lives. Callers can interrupt the lock
 * with Unlock and Relock, and m_locked ensures that the destructor releases only what is still
 * held.
 */
#include "KTDocumentLayerLockerForWrite.h"

KTDocumentLayerLockerForWrite::KTDocumentLayerLockerForWrite(KTDocumentInterface* document, uint index)
    : m_document(document), m_index(index)
{
    if (m_document)
        m_document->LockLayerForWrite(m_index);
    m_locked = true;
}

KTDocumentLayerLockerForWrite::~KTDocumentLayerLockerForWrite()
{
    Unlock();
}

void KTDocumentLayerLockerForWrite::Relock()
{
    if (m_locked)
        return;
    if (m_document)
        m_document->LockLayerForWrite(m_index);
    m_locked = true;
}

void KTDocumentLayerLockerForWrite::Unlock()
{
    if (!m_locked)
        return;
    if (m_document)
        m_document->UnlockLayer(m_index);
    m_locked = false;
}
