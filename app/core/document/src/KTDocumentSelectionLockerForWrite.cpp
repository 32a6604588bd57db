/*
 * Holds a document's selection mask lock for writing as long as the object lives, unless the owner
 * drops it early with Unlock.
 */
#include "KTDocumentSelectionLockerForWrite.h"

KTDocumentSelectionLockerForWrite::KTDocumentSelectionLockerForWrite(KTDocumentInterface* document)
    : m_document(document)
{
    if (m_document)
        m_document->LockSelectionMaskForWrite();
    m_locked = true;
}

KTDocumentSelectionLockerForWrite::~KTDocumentSelectionLockerForWrite()
{
    Unlock();
}

void KTDocumentSelectionLockerForWrite::Relock()
{
    if (m_locked)
        return;
    if (m_document)
        m_document->LockSelectionMaskForWrite();
    m_locked = true;
}

void KTDocumentSelectionLockerForWrite::Unlock()
{
    // The destructor after an explicit Unlock stops here, so one lock is not released twice.
    if (!m_locked)
        return;
    if (m_document)
        m_document->UnlockSelectionMask();
    m_locked = false;
}
