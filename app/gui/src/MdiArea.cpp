/*
 * Hosts the open documents in one of two exchangeable views, tabs or floating windows, and passes
 * document calls on to the current one. Checking a mode action takes the documents out of the old
 * view, parks them hidden in m_pending and creates the new view. A short timer then places them
 * there and brings the former front document forward again. With no view in place, document calls
 * do nothing or return an empty result.
 */
#include "MdiArea.h"

#include "IMdiAreaView.h"
#include "KTShortcut.h"
#include "MdiAreaTabbedView.h"
#include "MdiAreaWindowedView.h"
#include "VLDocumentDrops.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <VLDiagnostics.h>

#include <QAction>
#include <QActionGroup>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QTimerEvent>

namespace {
// The wait between a mode switch and the placing of the documents. Another switch within it starts
// the wait again.
constexpr int kSwitchDelayMs = 20;
} // namespace

MdiArea::MdiArea(QWidget* parent, Type type) : QWidget(parent)
{
    m_tabbedAction = new QAction(this);
    m_tabbedAction->setCheckable(true);
    m_windowedAction = new QAction(this);
    m_windowedAction->setCheckable(true);
    m_rulersAction = new QAction(this);
    m_rulersAction->setCheckable(true);
    m_modeGroup = new QActionGroup(this);
    // Checking one mode unchecks the other, so a switch calls both toggle slots; each of them
    // ignores the call with false.
    m_modeGroup->setExclusive(true);
    m_modeGroup->addAction(m_tabbedAction);
    m_modeGroup->addAction(m_windowedAction);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    setAcceptDrops(true);

    m_nextDocument = new KTShortcut(this, QKeySequence(QKeySequence::NextChild));
    connect(m_nextDocument, &KTShortcut::Activated, this, &MdiArea::OnActivateNextDocument);
    m_prevDocument = new KTShortcut(this, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    connect(m_prevDocument, &KTShortcut::Activated, this, &MdiArea::OnActivatePrevDocument);

    m_tabbedAction->setText(tr("Consolidate All to Tabs"));
    m_windowedAction->setText(tr("Float All in Windows"));
    m_rulersAction->setText(tr("Rulers"));

    connect(m_tabbedAction, &QAction::toggled, this, &MdiArea::OnToggleTabbedView);
    connect(m_windowedAction, &QAction::toggled, this, &MdiArea::OnToggleWindowedView);
    connect(m_rulersAction, &QAction::toggled, this, &MdiArea::OnToggleRulersVisibility);

    // This has to come last: setChecked() emits toggled, which creates the first view through the
    // connections above and needs the grid to exist. With any other type there is no view until
    // one of the actions is checked.
    if (type == Tabbed)
        m_tabbedAction->setChecked(true);
    else if (type == Windowed)
        m_windowedAction->setChecked(true);
}

MdiArea::~MdiArea()
{
    // The documents that go with the mode must not reach a host that is
    // itself being torn down.
    blockSignals(true);
    if (m_switchTimer != -1)
        killTimer(m_switchTimer);
    m_switchTimer = -1;
    // Deleted here, while this object is still a complete MdiArea, and not later among the child
    // widgets in the QWidget destructor.
    delete m_view;
    m_view = nullptr;
    // Waiting documents are children of the area and are destroyed with it; the list merely lets
    // go of them.
    m_pending.clear();
    // destroyed() must still go out: others (the style sheet's caches among
    // them) forget the object on it.
    blockSignals(false);
}

void MdiArea::AddDocument(QWidget* widget)
{
    // A refused widget is not taken over: neither its parent nor its visibility changes here.
    if (m_blocked) {
        VL_LOG(QStringLiteral("Failed to add new widget."));
        return;
    }
    PlaceDocument(widget);
    // Opened while a switch waits: the newest document, in front after it.
    if (widget && !m_pending.isEmpty())
        m_front = widget;
}

void MdiArea::PlaceDocument(QWidget* widget)
{
    if (!widget || !m_view)
        return;
    m_view->AddDocument(widget);
    // RemoveView() hid the waiting documents explicitly, and a new parent does not undo that.
    if (widget->isHidden())
        widget->show();
    auto* window = qobject_cast<VLDocumentWidget*>(widget);
    if (!window)
        return;
    window->SetRulersVisibility(m_rulersAction->isChecked());
    // A small image opens at 100 %, a large one fitted.
    VLDocumentView* view = window->GetView();
    // An image that would be fitted at a scale of 2.5 goes back to actual pixels, while one fitted
    // at 0.4 stays fitted. This also runs for documents moved by a mode switch, so their zoom is
    // set afresh.
    view->FitSizeToViewPort();
    if (view->GetScale() > 1.0)
        view->ActualPixels();
}

void MdiArea::Block(bool blocked)
{
    m_blocked = blocked;
    if (m_view)
        m_view->Block(blocked);
    // A mode switch would pull the documents out of the blocked view, so both actions are
    // disabled. The rulers action stays usable.
    m_tabbedAction->setEnabled(!blocked);
    m_windowedAction->setEnabled(!blocked);
}

bool MdiArea::IsBlocked() const
{
    return m_blocked;
}

bool MdiArea::CloseDocument(QWidget* widget)
{
    if (!widget || !m_view)
        return false;
    return m_view->CloseDocument(widget);
}

QWidget* MdiArea::CurrentDocument() const
{
    return m_view ? m_view->CurrentDocument() : nullptr;
}

QList<QWidget*> MdiArea::Documents() const
{
    return m_view ? m_view->Documents() : QList<QWidget*>();
}

int MdiArea::DocumentsCount() const
{
    return m_view ? m_view->DocumentsCount() : 0;
}

void MdiArea::ShowDocument(QWidget* widget)
{
    if (widget && m_view)
        m_view->ShowDocument(widget);
}

QAction* MdiArea::GetTabbedViewAction() const
{
    return m_tabbedAction;
}

QAction* MdiArea::GetWindowedViewAction() const
{
    return m_windowedAction;
}

QAction* MdiArea::GetRulersVisibilityAction() const
{
    return m_rulersAction;
}

void MdiArea::OnActivateNextDocument()
{
    // The shortcut objects stay enabled during a block, so the flag is tested here and in
    // OnActivatePrevDocument().
    if (!m_blocked && m_view)
        m_view->ActivateNextDocument();
}

void MdiArea::OnActivatePrevDocument()
{
    if (!m_blocked && m_view)
        m_view->ActivatePrevDocument();
}

void MdiArea::OnToggleTabbedView(bool on)
{
    if (!on)
        return;
    // The old view has to go before the new one is built. RemoveView() empties the whole grid and
    // would otherwise delete the new view too.
    RemoveView();
    auto* view = new MdiAreaTabbedView(this);
    m_view = view;
    view->show();
    StartSwitchTimer();
}

void MdiArea::OnToggleWindowedView(bool on)
{
    if (!on)
        return;
    RemoveView();
    auto* view = new MdiAreaWindowedView(this);
    m_view = view;
    // At once, not when the layout's queued show comes round: the documents
    // are placed into it right after.
    view->show();
    StartSwitchTimer();
}

void MdiArea::OnToggleRulersVisibility(bool on)
{
    // This reaches the documents placed in the view. Those still waiting pick up the action's
    // state in PlaceDocument().
    const QList<QWidget*> documents = Documents();
    for (QWidget* widget : documents) {
        if (auto* window = qobject_cast<VLDocumentWidget*>(widget))
            window->SetRulersVisibility(on);
    }
}

void MdiArea::RemoveView()
{
    if (m_view) {
        // The document in front stays in front in the new mode; a mode still
        // empty from a switch just before keeps the one noted then.
        if (QWidget* current = m_view->CurrentDocument())
            m_front = current;
        // The documents must leave the view before it is deleted below, as any still inside would
        // be destroyed with it.
        const QList<QWidget*> taken = m_view->TakeDocuments();
        for (QWidget* widget : taken) {
            // Waiting documents are the area's hidden children, so none is
            // left without an owner.
            if (widget->parentWidget() != this)
                widget->setParent(this);
            widget->hide();
            m_pending.append(widget);
        }
    }
    QLayout* grid = layout();
    // Each widget in the grid is deleted along with its layout item. A tabbed view puts itself
    // there in its constructor, so m_view must not be used after the loop.
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_view = nullptr;
}

void MdiArea::StartSwitchTimer()
{
    // At most one switch timer runs. After two quick switches the documents move once, into the
    // view created last.
    if (m_switchTimer != -1)
        killTimer(m_switchTimer);
    m_switchTimer = startTimer(kSwitchDelayMs, Qt::CoarseTimer);
}

void MdiArea::timerEvent(QTimerEvent* event)
{
    // -1 means that no switch is waiting. Events of other timers belong to the base class.
    if (event->timerId() != m_switchTimer || m_switchTimer == -1) {
        QWidget::timerEvent(event);
        return;
    }
    PlacePendingDocuments();
}

void MdiArea::PlacePendingDocuments()
{
    // A timer from startTimer() fires again and again until it is killed, so it is stopped before
    // the work begins.
    if (m_switchTimer != -1)
        killTimer(m_switchTimer);
    m_switchTimer = -1;
    // The list is copied and cleared first, so documents parked while these are being placed go
    // into a fresh list. A document destroyed during the wait has turned its QPointer null and is
    // skipped.
    const QList<QPointer<QWidget>> pending = m_pending;
    m_pending.clear();
    for (const QPointer<QWidget>& widget : pending) {
        if (widget)
            PlaceDocument(widget);
    }
    const QPointer<QWidget> front = m_front;
    m_front.clear();
    // Shown after all documents are placed, since adding them can change the current one. A front
    // document that has been destroyed or is not in this view is passed over.
    if (front && m_view && m_view->Documents().contains(front))
        m_view->ShowDocument(front);
}

void MdiArea::dragEnterEvent(QDragEnterEvent* event)
{
    VLDocumentDrops::AcceptIfWanted(event);
}

void MdiArea::dragMoveEvent(QDragMoveEvent* event)
{
    VLDocumentDrops::AcceptIfWanted(event);
}

void MdiArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void MdiArea::dropEvent(QDropEvent* event)
{
    VLDocumentDrops::DeliverWithoutButtons(event, this);
}
