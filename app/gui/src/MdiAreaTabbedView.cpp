/*
 * Shows documents as tabs, with a tab bar above a stacked widget that displays the chosen one. A
 * change in the bar switches the stack, and the stack's own change signal tells the enclosing
 * MdiArea which document is active, so activation goes through the bar. Closing first asks the
 * area by a signal and can be refused. Without an enclosing area the signals are left out and
 * documents close unasked.
 */
#include "MdiAreaTabbedView.h"

#include "KTBatchView.h"
#include "MdiArea.h"
#include "MdiTabBar.h"
#include "VLDocumentWidget.h"

#include <QLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

MdiAreaTabbedView::MdiAreaTabbedView(QWidget* parent) : QWidget(parent)
{
    // Walks up the parents and stops at the nearest MdiArea, so the view need not be its direct
    // child.
    for (QWidget* w = parent; w && !m_area; w = w->parentWidget())
        m_area = qobject_cast<MdiArea*>(w);

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding, QSizePolicy::TabWidget);
    setSizePolicy(policy);
    setContentsMargins(0, 0, 0, 0);

    m_tabBar = new MdiTabBar(this);
    m_tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_stack = new QStackedWidget(this);
    m_stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stack is visible only while it holds documents: AddDocument() shows it, and closing or
    // taking the last one hides it.
    m_stack->hide();

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_tabBar, 0);
    box->addWidget(m_stack, 1);
    // The view enters the parent's layout by itself. MdiArea::RemoveView() depends on this, as it
    // deletes the view through the grid.
    if (parent && parent->layout())
        parent->layout()->addWidget(this);

    connect(m_tabBar, &MdiTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentWidget);
    // When the last document leaves, the index is -1 and widget() returns null, so the area is
    // told that no document is active.
    connect(m_stack, &QStackedWidget::currentChanged, this, [this](int index) {
        if (m_area)
            emit m_area->DocumentActivated(m_stack->widget(index));
    });
    connect(m_tabBar, &MdiTabBar::tabCloseRequested, this, &MdiAreaTabbedView::CloseDocument);
}

MdiAreaTabbedView::~MdiAreaTabbedView()
{
    // The documents still held die with the stacked widget; that is no
    // change of the current document to announce.
    disconnect(m_stack, nullptr, this, nullptr);
    disconnect(m_tabBar, nullptr, this, nullptr);
    disconnect(m_tabBar, nullptr, m_stack, nullptr);
}

void MdiAreaTabbedView::Block(bool)
{
    // The tab bar asks the area's blocked flag itself.
}

int MdiAreaTabbedView::DocumentsCount() const
{
    return m_stack->count();
}

QWidget* MdiAreaTabbedView::CurrentDocument() const
{
    return m_stack->currentWidget();
}

QList<QWidget*> MdiAreaTabbedView::Documents() const
{
    QList<QWidget*> documents;
    for (int i = 0; i < m_stack->count(); ++i)
        documents.append(m_stack->widget(i));
    return documents;
}

QList<QWidget*> MdiAreaTabbedView::TakeDocuments()
{
    // In the order of the tabs, as the user arranged them, so the next mode
    // shows them in that order.
    QList<QWidget*> documents;
    for (int i = 0; i < m_tabBar->Count(); ++i) {
        // Tabs whose widget is not in the stack are skipped. The cast is needed because the
        // documents are changed and handed out below.
        if (auto* widget = const_cast<QWidget*>(m_tabBar->WidgetAt(i)); widget && m_stack->indexOf(widget) >= 0)
            documents.append(widget);
    }
    // Documents in the stack that the bar does not list are added at the end, so none stays behind
    // to be destroyed with the view.
    for (QWidget* widget : Documents()) {
        if (!documents.contains(widget))
            documents.append(widget);
    }
    for (QWidget* widget : documents) {
        // removeWidget() leaves the document a child of the stack. Only the new parent set below
        // lets it outlive this view.
        m_stack->removeWidget(widget);
        disconnect(widget, nullptr, this, nullptr);
        widget->setParent(m_area ? static_cast<QWidget*>(m_area) : nullptr);
    }
    m_stack->hide();
    return documents;
}

void MdiAreaTabbedView::AddDocument(QWidget* widget)
{
    // The document enters the stack before it gets a tab. Adding a tab can make it current, and
    // the stack can switch only to a widget it already holds.
    m_stack->addWidget(widget);
    if (m_stack->isHidden())
        m_stack->show();
    m_tabBar->AddTab(widget, widget->windowTitle());
    if (auto* window = qobject_cast<VLDocumentWidget*>(widget))
        connect(window, &VLDocumentWidget::TitleUpdated, this, &MdiAreaTabbedView::OnTitleChanged);
    if (auto* batch = qobject_cast<KTBatchView*>(widget)) {
        connect(batch, &KTBatchView::TitleUpdated, this, &MdiAreaTabbedView::OnTitleChanged);
        connect(batch, &KTBatchView::Close, this, &MdiAreaTabbedView::OnDocumentWantClose);
    }
}

void MdiAreaTabbedView::ShowDocument(QWidget* widget)
{
    m_tabBar->Activate(widget);
}

// Returns true once the document is out of the bar and the stack and scheduled for deletion. A
// null or unknown widget, a blocked area or a refusal gives false and leaves it open.
bool MdiAreaTabbedView::CloseDocument(QWidget* widget)
{
    if (!widget || m_stack->indexOf(widget) < 0 || (m_area && m_area->IsBlocked()))
        return false;
    m_tabBar->Activate(widget);
    bool ok = true;
    // Receivers refuse by setting ok to false. It is passed by reference, so they must be
    // connected directly to answer before the next line.
    if (m_area)
        emit m_area->DocumentAboutClose(widget, ok);
    // The block is tested a second time because a receiver of the signal may have set it
    // meanwhile.
    if (!ok || (m_area && m_area->IsBlocked()))
        return false;
    m_tabBar->Remove(widget);
    m_stack->removeWidget(widget);
    if (m_stack->count() == 0)
        m_stack->hide();
    disconnect(widget, nullptr, this, nullptr);
    // The call can come from the widget's own Close signal through OnDocumentWantClose(), with its
    // code still running, so deletion waits for the event loop.
    widget->deleteLater();
    // Sent after the removal, so a receiver that asks for DocumentsCount() gets the number without
    // the closed document.
    if (m_area)
        emit m_area->DocumentClosed();
    return true;
}

void MdiAreaTabbedView::OnDocumentWantClose()
{
    // sender() is set only while a signal is being delivered, so this slot and OnTitleChanged() do
    // nothing when called directly from outside one.
    if (auto* batch = qobject_cast<KTBatchView*>(sender()))
        CloseDocument(batch);
}

void MdiAreaTabbedView::OnTitleChanged(const QString& title)
{
    if (auto* widget = qobject_cast<QWidget*>(sender()))
        m_tabBar->SetTitle(widget, title);
}

void MdiAreaTabbedView::ActivateNextDocument()
{
    m_tabBar->ActivateNext();
}

void MdiAreaTabbedView::ActivatePrevDocument()
{
    m_tabBar->ActivatePrev();
}

MdiTabBar* MdiAreaTabbedView::TabBar() const
{
    return m_tabBar;
}
