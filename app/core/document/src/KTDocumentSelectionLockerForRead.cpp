/*
 * Holds a document's selection mask lock for reading from construction to destruction, and lets
 * its owner drop and retake it in between.
 */
#include "KTDocumentSelectionLockerForRead.h"

KTDocumentSelectionLockerForRead::KTDocumentSelectionLockerForRead(const KTDocumentInterface* document)
    : m_document(document)
{
    if (m_document)
        m_document->LockSelectionMaskForRead();
    // Set with no document too, so Relock and Unlock follow the same states there.
    m_locked = true;
}

KTDocumentSelectionLockerForRead::~KTDocumentSelectionLockerForRead()
{
    Unlock();
}

void KTDocumentSelectionLockerForRead::Relock()
{
    if (m_locked)
        return;
    if (m_document)
        m_document->LockSelectionMaskForRead();
    m_locked = true;
}

void KTDocumentSelectionLockerForRead::Unlock()
{
    if (!m_locked)
        return;
    if (m_document)
        m_document->UnlockSelectionMask();
    m_locked = false;
}
