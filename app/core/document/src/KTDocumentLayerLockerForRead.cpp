/*
 * Keeps a document layer locked for reading while the object lives. Unlock can release it early
 * and Relock takes it back; m_locked makes repeated calls harmless, so the destructor can call
 * Unlock unconditionally.
 */
#include "KTDocumentLayerLockerForRead.h"

KTDocumentLayerLockerForRead::KTDocumentLayerLockerForRead(const KTDocumentInterface* document, uint index)
    : m_document(document), m_index(index)
{
    if (m_document)
        m_document->LockLayerForRead(m_index);
    m_locked = true;
}

KTDocumentLayerLockerForRead::~KTDocumentLayerLockerForRead()
{
    Unlock();
}

void KTDocumentLayerLockerForRead::Relock()
{
    if (m_locked)
        return;
    if (m_document)
        m_document->LockLayerForRead(m_index);
    m_locked = true;
}

void KTDocumentLayerLockerForRead::Unlock()
{
    if (!m_locked)
        return;
    if (m_document)
        m_document->UnlockLayer(m_index);
    m_locked = false;
}
