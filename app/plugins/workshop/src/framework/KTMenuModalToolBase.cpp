/*
 * Holds the view a menu-driven tool works on, and the locks it takes on that view and its
 * document. Each lock remembers the object it was taken on, so releasing it still reaches that
 * object after SetDocumentView has switched to another one, and the destructor gives back what is
 * still held.
 */
#include "KTMenuModalToolBase.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"

KTMenuModalToolBase::KTMenuModalToolBase(QObject* parent) : QObject(parent) {}

KTMenuModalToolBase::~KTMenuModalToolBase()
{
    // Guarded pointers: a window closed meanwhile took its view and
    // document along, and there is nothing left to give back.
    if (m_lockedDocument && m_lockedDocument->GetLockState())
        m_lockedDocument->Unlock();
    if (m_lockedView)
        m_lockedView->Unlock();
}

IDocumentView* KTMenuModalToolBase::GetDocumentView() const
{
    return m_view;
}

KTDocumentInterface* KTMenuModalToolBase::GetDocument() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

void KTMenuModalToolBase::SetDocumentView(IDocumentView* view)
{
    if (view == m_view)
        return;
    IDocumentView* previous = m_view;
    // Stored before the signal, so that receivers asking for the view or document get the new one.
    m_view = view;
    emit DocumentViewChanged(previous, view);
}

QMap<int, MainMenuActionEntry*> KTMenuModalToolBase::GetMainMenuEntries() const
{
    return {};
}

bool KTMenuModalToolBase::LockDocument()
{
    // Asking again while holding the lock succeeds without a second Lock, so one unlock is enough.
    if (m_lockedDocument)
        return true;
    KTDocumentInterface* document = GetDocument();
    if (!document || !document->Lock())
        return false;
    m_lockedDocument = document;
    return true;
}

bool KTMenuModalToolBase::UnlockDocument()
{
    if (!m_lockedDocument)
        return true;
    // A document that someone else has unlocked meanwhile counts as success.
    const bool ok = !m_lockedDocument->GetLockState() || m_lockedDocument->Unlock();
    m_lockedDocument = nullptr;
    return ok;
}

bool KTMenuModalToolBase::LockView()
{
    if (m_lockedView)
        return true;
    if (!m_view || !m_view->Lock())
        return false;
    m_lockedView = m_view;
    return true;
}

bool KTMenuModalToolBase::UnlockView()
{
    if (m_lockedView)
        m_lockedView->Unlock();
    m_lockedView = nullptr;
    return true;
}
