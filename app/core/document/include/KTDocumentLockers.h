#pragma once

// The document's lockers: each holds one part of a document (a layer, a user
// channel or the selection mask), for reading or for writing, for one piece
// of work: locks in the constructor, releases in the destructor. Unlock() and
// Relock() step out and back in (for instance around a document operation
// that takes the same lock itself); the locked flag makes the three safe to
// call in any order. Lock and release happen on the same thread. A copy
// copies the fields as they are (no lock is taken or released).

#include "KTDocumentInterface.h"

// The one body of every locker. Part names the document's calls for one
// kind of lock: Part::Document (const for reading) and the static
// Part::Lock(document, index) and Part::Unlock(document, index); the
// selection mask's part ignores the index.
template <class Part>
class KTDocumentPartLocker
{
public:
    using Document = typename Part::Document;

    KTDocumentPartLocker(Document* document, uint index) : m_document(document), m_index(index) { Relock(); }
    ~KTDocumentPartLocker() { Unlock(); }

    KTDocumentPartLocker(const KTDocumentPartLocker& other) = default;
    KTDocumentPartLocker& operator=(const KTDocumentPartLocker& other) = default;

    void Relock()
    {
        if (m_locked)
            return;
        if (m_document)
            Part::Lock(m_document, m_index);
        m_locked = true;
    }

    void Unlock()
    {
        if (!m_locked)
            return;
        if (m_document)
            Part::Unlock(m_document, m_index);
        m_locked = false;
    }

    bool IsLocked() const { return m_locked; }

private:
    Document* m_document = nullptr;
    uint m_index = 0;
    bool m_locked = false;
};

namespace KTDocumentLockParts {

struct LayerForRead
{
    using Document = const KTDocumentInterface;
    static void Lock(Document* document, uint index) { document->LockLayerForRead(index); }
    static void Unlock(Document* document, uint index) { document->UnlockLayer(index); }
};

struct LayerForWrite
{
    using Document = KTDocumentInterface;
    static void Lock(Document* document, uint index) { document->LockLayerForWrite(index); }
    static void Unlock(Document* document, uint index) { document->UnlockLayer(index); }
};

struct ChannelForRead
{
    using Document = const KTDocumentInterface;
    static void Lock(Document* document, uint index) { document->LockChannelForRead(index); }
    static void Unlock(Document* document, uint index) { document->UnlockChannel(index); }
};

struct ChannelForWrite
{
    using Document = KTDocumentInterface;
    static void Lock(Document* document, uint index) { document->LockChannelForWrite(index); }
    static void Unlock(Document* document, uint index) { document->UnlockChannel(index); }
};

struct SelectionForRead
{
    using Document = const KTDocumentInterface;
    static void Lock(Document* document, uint) { document->LockSelectionMaskForRead(); }
    static void Unlock(Document* document, uint) { document->UnlockSelectionMask(); }
};

struct SelectionForWrite
{
    using Document = KTDocumentInterface;
    static void Lock(Document* document, uint) { document->LockSelectionMaskForWrite(); }
    static void Unlock(Document* document, uint) { document->UnlockSelectionMask(); }
};

} // namespace KTDocumentLockParts

class KTDocumentLayerLockerForRead : public KTDocumentPartLocker<KTDocumentLockParts::LayerForRead>
{
public:
    KTDocumentLayerLockerForRead(const KTDocumentInterface* document, uint index) : KTDocumentPartLocker(document, index) {}
};

class KTDocumentLayerLockerForWrite : public KTDocumentPartLocker<KTDocumentLockParts::LayerForWrite>
{
public:
    KTDocumentLayerLockerForWrite(KTDocumentInterface* document, uint index) : KTDocumentPartLocker(document, index) {}
};

class KTDocumentChannelLockerForRead : public KTDocumentPartLocker<KTDocumentLockParts::ChannelForRead>
{
public:
    KTDocumentChannelLockerForRead(const KTDocumentInterface* document, uint index) : KTDocumentPartLocker(document, index) {}
};

class KTDocumentChannelLockerForWrite : public KTDocumentPartLocker<KTDocumentLockParts::ChannelForWrite>
{
public:
    KTDocumentChannelLockerForWrite(KTDocumentInterface* document, uint index) : KTDocumentPartLocker(document, index) {}
};

class KTDocumentSelectionLockerForRead : public KTDocumentPartLocker<KTDocumentLockParts::SelectionForRead>
{
public:
    KTDocumentSelectionLockerForRead(const KTDocumentInterface* document) : KTDocumentPartLocker(document, 0) {}
};

class KTDocumentSelectionLockerForWrite : public KTDocumentPartLocker<KTDocumentLockParts::SelectionForWrite>
{
public:
    KTDocumentSelectionLockerForWrite(KTDocumentInterface* document) : KTDocumentPartLocker(document, 0) {}
};
