/*
 * Puts guide commands into the View menu and runs them on the guides of the document view that was
 * set last. SetDocumentView drops the old view's signal connections, stores the new view and
 * connects its guide and lock signals to UpdateMenuActions, which works out afresh which entries
 * can be used. The command slots look up document and guides through the stored view when they
 * run, so no pointer to either is kept between calls.
 */
#include "VLGuidesTool.h"

#include "IDocumentView.h"
#include "KTDocumentGuides.h"
#include "KTDocumentInterface.h"
#include "VLDocumentWidget.h"
#include "VLMenuManager.h"
#include "VLNewGuideDialog.h"

#include <QAction>
#include <QKeySequence>

VLGuidesTool::VLGuidesTool()
{
    using M = VLMenuManager;
    m_separator = M::CreateAction(M::ViewMenu, 13);
    // Without the separator the constructor ends here and the three action pointers stay null,
    // which is why later code tests each one before use.
    if (!m_separator)
        return;
    m_separator->setSeparator(true);
    m_newGuideAction = M::CreateAction(M::ViewMenu, 14);
    m_lockGuidesAction = M::CreateAction(M::ViewMenu, 15);
    m_clearGuidesAction = M::CreateAction(M::ViewMenu, 16);
    if (m_newGuideAction) {
        m_newGuideAction->setText(tr("New Guide"));
        connect(m_newGuideAction.data(), &QAction::triggered, this, &VLGuidesTool::CreateNewGuide);
    }
    if (m_lockGuidesAction) {
        m_lockGuidesAction->setText(tr("Lock Guides"));
        m_lockGuidesAction->setCheckable(true);
        // Ctrl+Alt+; and the same modifiers with the key code 0x416.
        m_lockGuidesAction->setShortcuts({QKeySequence(int(Qt::CTRL | Qt::ALT) | Qt::Key_Semicolon),
                                          QKeySequence(int(Qt::CTRL | Qt::ALT) | 0x416)});
        connect(m_lockGuidesAction.data(), &QAction::triggered, this, &VLGuidesTool::LockAllGuides);
    }
    if (m_clearGuidesAction) {
        m_clearGuidesAction->setText(tr("Clear Guides"));
        connect(m_clearGuidesAction.data(), &QAction::triggered, this, &VLGuidesTool::ClearAllGuides);
    }
    // There is no view yet, so the entries start disabled; SetDocumentView turns them on.
    for (QAction* action : {m_newGuideAction.data(), m_lockGuidesAction.data(), m_clearGuidesAction.data()}) {
        if (action)
            action->setEnabled(false);
    }
}

VLGuidesTool::~VLGuidesTool()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    // A QPointer is null once its action has been destroyed elsewhere, and deleting null does
    // nothing, so no action is deleted twice.
    delete m_separator.data();
    delete m_newGuideAction.data();
    delete m_lockGuidesAction.data();
    delete m_clearGuidesAction.data();
}

KTDocumentGuides* VLGuidesTool::Guides() const
{
    VLDocumentWidget* window = m_documentView ? m_documentView->GetDocumentWidget() : nullptr;
    return window ? window->GetKTDocumentGuides() : nullptr;
}

KTDocumentInterface* VLGuidesTool::Document() const
{
    return m_documentView ? m_documentView->GetDocument() : nullptr;
}

void VLGuidesTool::SetDocumentView(IDocumentView* view)
{
    // The old connections go first: otherwise the previous document would still set off updates,
    // and setting the same view again would connect its signals twice.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_documentView = view;
    if (!view) {
        for (QAction* action : {m_newGuideAction.data(), m_lockGuidesAction.data(), m_clearGuidesAction.data()}) {
            if (action)
                action->setEnabled(false);
        }
        return;
    }
    // This state lasts only if the view has no document or no guides; otherwise UpdateMenuActions
    // sets it again from the lock state.
    if (m_newGuideAction)
        m_newGuideAction->setEnabled(true);
    if (KTDocumentGuides* guides = Guides()) {
        m_connections.append(connect(guides, &KTDocumentGuides::GuidesRemoved, this, &VLGuidesTool::UpdateMenuActions));
        m_connections.append(connect(guides, &KTDocumentGuides::GuidesInserted, this, &VLGuidesTool::UpdateMenuActions));
    }
    if (KTDocumentInterface* document = Document()) {
        m_connections.append(connect(document, &KTDocumentInterface::Locked, this, &VLGuidesTool::UpdateMenuActions));
        m_connections.append(connect(document, &KTDocumentInterface::Unlocked, this, &VLGuidesTool::UpdateMenuActions));
    }
    // The new view's guides at once: the last view's must not linger.
    UpdateMenuActions();
}

void VLGuidesTool::UpdateMenuActions()
{
    KTDocumentInterface* document = Document();
    KTDocumentGuides* guides = Guides();
    // If either is missing, the entries keep the state they had.
    if (!document || !guides)
        return;
    const bool locked = document->GetLockState();
    // An unlocked document with no guides leaves only "New Guide" enabled; a locked one disables
    // all three, however many guides it has.
    const bool any = guides->GetGuidesCount() > 0;
    if (m_newGuideAction)
        m_newGuideAction->setEnabled(!locked);
    if (m_lockGuidesAction)
        m_lockGuidesAction->setEnabled(any && !locked);
    if (m_clearGuidesAction)
        m_clearGuidesAction->setEnabled(any && !locked);
}

void VLGuidesTool::CreateNewGuide()
{
    KTDocumentInterface* document = Document();
    if (!document)
        return;
    // True only if this call took the lock. A document that was locked beforehand is not unlocked
    // at the end.
    const bool locked = !document->GetLockState() && document->Lock();
    // The document may be gone when the dialog returns; the guard is then null and Unlock is
    // skipped.
    QPointer<KTDocumentInterface> guard(document);
    VLNewGuideDialog dialog;
    if (dialog.Exec() == 1) {
        const VLNewGuideDialog::GuideData& data = VLNewGuideDialog::GetData();
        // The guides are looked up again because the view may have changed while the dialog was
        // open. Orientation 2 gives a vertical guide, any other value a horizontal one.
        if (KTDocumentGuides* guides = Guides())
            guides->CreateNewGuide(data.orientation == 2 ? Qt::Vertical : Qt::Horizontal, data.color,
                                   static_cast<double>(data.position));
    }
    if (locked && guard)
        guard->Unlock();
}

void VLGuidesTool::LockAllGuides()
{
    if (KTDocumentGuides* guides = Guides())
        guides->LockAllGuides();
}

void VLGuidesTool::ClearAllGuides()
{
    if (KTDocumentGuides* guides = Guides())
        guides->ClearAllGuides();
}
