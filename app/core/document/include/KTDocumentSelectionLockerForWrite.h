#pragma once

// Holds the selection mask for writing for one piece of work: locks in the constructor, releases in
// the destructor. Unlock() and Relock() step out and back in (for instance
// around a document operation that takes the same lock itself); the locked
// flag makes the three safe to call in any order. Lock and release happen
// on the same thread.

#include "KTDocumentInterface.h"

class KTDocumentSelectionLockerForWrite
{
public:
    KTDocumentSelectionLockerForWrite(KTDocumentInterface* document);
    ~KTDocumentSelectionLockerForWrite();

    // Copies the fields as they are (no lock is taken or released).
    KTDocumentSelectionLockerForWrite(const KTDocumentSelectionLockerForWrite& other) = default;
    KTDocumentSelectionLockerForWrite& operator=(const KTDocumentSelectionLockerForWrite& other) = default;

    void Relock();
    void Unlock();
    bool IsLocked() const { return m_locked; }

private:
    KTDocumentInterface* m_document = nullptr;
    bool m_locked = false;
};
