#pragma once

// The View menu's guide commands for the current document window, after a
// separator (order 13): "New Guide" (14) asks for a guide's orientation,
// position and colour with the document locked while it asks; "Lock Guides"
// (15, Ctrl+Alt+;) switches the guides' lock over; "Clear Guides" (16)
// removes them all as one history row. Without a current view all three
// are off; with one, "New Guide" follows the document's lock, and the other
// two also need a guide, re-checked whenever guides come or go or the
// document is locked or unlocked. No tool-box button, bar or canvas work.

#include "IDocumentViewTool.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVector>

class IDocumentView;
class KTDocumentGuides;
class KTDocumentInterface;
class QAction;

class VLGuidesTool : public QObject, public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(IDocumentViewTool)

public:
    VLGuidesTool();
    ~VLGuidesTool() override;

    void SetDocumentView(IDocumentView* view) override;

    QAction* GetNewGuideAction() const { return m_newGuideAction; }
    QAction* GetLockGuidesAction() const { return m_lockGuidesAction; }
    QAction* GetClearGuidesAction() const { return m_clearGuidesAction; }

public slots:
    void CreateNewGuide();
    void LockAllGuides();
    void ClearAllGuides();
    void UpdateMenuActions();

private:
    KTDocumentGuides* Guides() const;
    KTDocumentInterface* Document() const;

    QPointer<QAction> m_newGuideAction;
    QPointer<QAction> m_lockGuidesAction;
    QPointer<QAction> m_clearGuidesAction;
    QPointer<QAction> m_separator;
    QPointer<IDocumentView> m_documentView;
    QVector<QMetaObject::Connection> m_connections;
};
