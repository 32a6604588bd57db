#include "MdiAreaWindowedView.h"

#include "KTBatchView.h"
#include "KTDocumentSubwindow.h"
#include "MdiArea.h"
#include "MdiAreaWindowedView_p.h"

#include <KTMdiSubWindow.h>
#include <KTTitleBar.h>
#include <VLIconHelper.h>

#include <QApplication>
#include <QIcon>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWindowStateChangeEvent>

namespace {
constexpr int kMinimizedSpacing = 2;
} // namespace

KTMdiSubWindow* MdiAreaWindowedViewPrivate::FindWindow(const QWidget* widget) const
{
    if (!widget)
        return nullptr;
    for (KTMdiSubWindow* window : windows) {
        if (window->GetWidget() == widget)
            return window;
    }
    return nullptr;
}

QRect MdiAreaWindowedViewPrivate::ViewportRect() const
{
    return QRect(QPoint(0, 0), view->viewport()->size());
}

// Restored windows stand in a cascade, each a title bar lower and to the
// right of the one before, so every title shows; one that would leave the
// room (the viewport, or the area while the viewport is not laid out yet)
// starts again at the origin.
QPoint MdiAreaWindowedViewPrivate::CascadePosition(int index, const QSize& size, const QSize& room) const
{
    const int step = KTTitleBar::Height + 2;
    const int free = qMin(room.width() - size.width(), room.height() - size.height());
    const int places = qMax(0, free) / step + 1;
    const int place = index % places;
    return QPoint(place * step, place * step);
}

void MdiAreaWindowedViewPrivate::Activate(KTMdiSubWindow* window)
{
    if (window == active)
        return;
    if (KTMdiSubWindow* former = active) {
        if (maximizedMode && window)
            former->hide();
        QObject::disconnect(former, &KTMdiSubWindow::StateChanged, view, &MdiAreaWindowedView::OnStateChanged);
        // Through a state change event, so the caption loses the key colour;
        // the filter only acts on windows that gain WindowActive.
        former->setWindowState(former->windowState() & ~Qt::WindowActive);
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == window || former->isAncestorOf(focus)))
            focus->clearFocus();
    }
    active = window;
    if (window) {
        history.removeOne(window);
        history.prepend(window);
        window->raise();
        view->viewport()->update();
        ring.removeOne(window);
        ring.prepend(window);
        if (maximizedMode) {
            if (window->IsMinimized())
                minimized.removeOne(window);
            window->ShowMaximized();
            window->show();
            window->Content()->show();
            window->setGeometry(ViewportRect());
        }
        QObject::connect(window, &KTMdiSubWindow::StateChanged, view, &MdiAreaWindowedView::OnStateChanged);
        // Through a state change event, so the caption takes the key colour;
        // the filter sees the window is already the active one.
        if (!(window->windowState() & Qt::WindowActive))
            window->setWindowState(window->windowState() | Qt::WindowActive);
    }
    if (area)
        emit area->DocumentActivated(window ? window->GetWidget() : nullptr);
}

void MdiAreaWindowedViewPrivate::Remove(KTMdiSubWindow* window)
{
    window->removeEventFilter(view);
    window->setParent(nullptr);
    windows.removeOne(window);
    history.removeOne(window);
    ring.removeOne(window);
    minimized.removeOne(window);
    if (window != active)
        return;
    if (!history.isEmpty()) {
        Activate(history.first());
        return;
    }
    QObject::disconnect(window, &KTMdiSubWindow::StateChanged, view, &MdiAreaWindowedView::OnStateChanged);
    window->overrideWindowState(window->windowState() & ~Qt::WindowActive);
    QWidget* focus = QApplication::focusWidget();
    if (focus && window->isAncestorOf(focus))
        focus->clearFocus();
    active = nullptr;
    if (area)
        emit area->DocumentActivated(nullptr);
}

void MdiAreaWindowedViewPrivate::EnterMaximizedMode()
{
    maximizedMode = 1;
    flags |= SettingRanges;
    view->horizontalScrollBar()->setRange(0, 0);
    view->verticalScrollBar()->setRange(0, 0);
    flags &= ~SettingRanges;
    flags |= UntrackedMoves | UntrackedResizes;
    if (active) {
        active->Content()->show();
        active->setGeometry(ViewportRect());
    }
    for (KTMdiSubWindow* window : qAsConst(windows))
        window->setVisible(window == active);
}

void MdiAreaWindowedViewPrivate::RestoreNormal(KTMdiSubWindow* window)
{
    // The state first: the toolkit silently drops the maximized state of a
    // hidden window whose geometry is set, and the window would then take
    // it back when shown.
    window->ShowNormal();
    window->setGeometry(window->NormalGeometry());
    window->Content()->show();
}

void MdiAreaWindowedViewPrivate::LeaveMaximizedMode()
{
    for (KTMdiSubWindow* window : qAsConst(windows)) {
        if (window->IsMinimized())
            continue;
        RestoreNormal(window);
    }
    for (KTMdiSubWindow* window : qAsConst(windows))
        window->show();
    flags &= ~(UntrackedMoves | UntrackedResizes);
    maximizedMode = 0;
    UpdateWindowsRect();
    viewportRect = ViewportRect();
    UpdateScrollRanges();
    ArrangeMinimized();
}

void MdiAreaWindowedViewPrivate::MinimizeActive()
{
    if (maximizedMode) {
        for (KTMdiSubWindow* window : qAsConst(windows)) {
            if (window == active)
                continue;
            if (window->IsMinimized()) {
                window->ShowMinimized();
            } else {
                RestoreNormal(window);
            }
            window->show();
        }
    }
    if (active && active->Content()) {
        QRect geometry = active->NormalGeometry();
        active->Content()->hide();
        geometry.setSize(active->sizeHint());
        active->setGeometry(geometry);
    }
    flags &= ~(UntrackedMoves | UntrackedResizes);
    maximizedMode = 0;
    UpdateWindowsRect();
    viewportRect = ViewportRect();
    UpdateScrollRanges();
}

void MdiAreaWindowedViewPrivate::ArrangeMinimized()
{
    if (maximizedMode)
        return;
    const QRect room = view->viewport()->rect();
    int y = room.bottom() - 1;
    int nextRow = y;
    int x = 0;
    for (KTMdiSubWindow* window : qAsConst(minimized)) {
        const QWidget* title = window->TitleBar();
        if (x != 0 && x + title->width() > room.right()) {
            x = 0;
            y = nextRow;
        }
        window->move(x, y - title->height());
        x += title->width() + kMinimizedSpacing;
        nextRow = qMin(nextRow, y - title->height() - kMinimizedSpacing);
    }
}

void MdiAreaWindowedViewPrivate::UpdateScrollRanges()
{
    flags |= SettingRanges;
    QScrollBar* horizontal = view->horizontalScrollBar();
    QScrollBar* vertical = view->verticalScrollBar();
    if (maximizedMode) {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
    } else {
        const QSize size = view->viewport()->size();
        const QRect all = viewportRect.united(windowsRect);
        if (size.width() < all.width()) {
            horizontal->setRange(all.left(), all.left() + all.width() - size.width());
            horizontal->setPageStep(size.width());
        } else {
            horizontal->setRange(0, 0);
        }
        if (size.height() < all.height()) {
            vertical->setRange(all.top(), all.top() + all.height() - size.height());
            vertical->setPageStep(size.height());
        } else {
            vertical->setRange(0, 0);
        }
    }
    flags &= ~SettingRanges;
}

void MdiAreaWindowedViewPrivate::UpdateWindowsRect()
{
    QRect rect; // left 0, top 0, right -1, bottom -1: always reaches the origin
    for (KTMdiSubWindow* window : qAsConst(windows)) {
        if (window->IsMinimized())
            continue;
        const QRect g = window->geometry();
        rect.setLeft(qMin(rect.left(), g.left()));
        rect.setTop(qMin(rect.top(), g.top()));
        rect.setRight(qMax(rect.right(), g.right()));
        rect.setBottom(qMax(rect.bottom(), g.bottom()));
    }
    windowsRect = rect;
}

MdiAreaWindowedView::MdiAreaWindowedView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , d(std::make_unique<MdiAreaWindowedViewPrivate>(this))
{
    for (QWidget* w = parent; w && !d->area; w = w->parentWidget())
        d->area = qobject_cast<MdiArea*>(w);
    setObjectName(QStringLiteral("KTMDIAREAWIDGET"));
    setCursor(Qt::ArrowCursor);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (parent && parent->layout())
        parent->layout()->addWidget(this);
}

MdiAreaWindowedView::~MdiAreaWindowedView()
{
    const QList<KTMdiSubWindow*> windows = d->history;
    d->windows.clear();
    d->history.clear();
    d->ring.clear();
    d->minimized.clear();
    d->active = nullptr;
    for (KTMdiSubWindow* window : windows) {
        window->removeEventFilter(this);
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

void MdiAreaWindowedView::Block(bool blocked)
{
    for (KTMdiSubWindow* window : qAsConst(d->windows))
        window->IgnoreAllActions(blocked);
}

int MdiAreaWindowedView::DocumentsCount() const
{
    return d->windows.size();
}

QWidget* MdiAreaWindowedView::CurrentDocument() const
{
    return d->active ? d->active->GetWidget() : nullptr;
}

QList<QWidget*> MdiAreaWindowedView::Documents() const
{
    QList<QWidget*> documents;
    for (KTMdiSubWindow* window : qAsConst(d->history)) {
        if (QWidget* widget = window->GetWidget())
            documents.append(widget);
    }
    return documents;
}

QList<QWidget*> MdiAreaWindowedView::TakeDocuments()
{
    // In the order the windows were opened, not last used: a round trip
    // through the tabs keeps their order.
    QList<QWidget*> documents;
    for (KTMdiSubWindow* window : qAsConst(d->windows)) {
        if (QWidget* widget = window->ReturnWidget())
            documents.append(widget);
    }
    return documents;
}

void MdiAreaWindowedView::AddDocument(QWidget* widget)
{
    // A document sub-window: files and images dropped on its frame arrive as
    // if dropped on the view.
    auto* window = new KTDocumentSubwindow(viewport());
    window->setWindowIcon(VLIconHelper::DisabledIcon(QStringLiteral("theme:Velmora.ico")));
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Once closed the window has no parent; its close must never count as
    // the program's last window closing.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->installEventFilter(this);
    window->setMouseTracking(true);
    window->SetWidget(widget);
    // The window starts maximized; restored, it takes two thirds of the
    // area (the mode may be new and its viewport not yet laid out), never
    // less than it needs, where its content alone would ask for a sliver.
    const QSize room = d->area ? d->area->size().expandedTo(viewport()->size()) : viewport()->size();
    window->resize(QSize(room.width() * 2 / 3, room.height() * 2 / 3).expandedTo(window->minimumSizeHint()));
    window->move(d->CascadePosition(d->windows.size(), window->size(), room));
    window->setWindowTitle(widget->windowTitle());
    connect(widget, &QWidget::windowTitleChanged, window, &QWidget::setWindowTitle);
    if (d->area)
        window->IgnoreAllActions(d->area->IsBlocked());

    d->windows.append(window);
    d->history.append(window);
    d->ring.append(window);
    d->Activate(window);
    window->show();
    d->viewportRect = d->ViewportRect();
    viewport()->update();
    window->ShowMaximized();

    if (auto* batch = qobject_cast<KTBatchView*>(widget))
        connect(batch, &KTBatchView::Close, window, &QWidget::close);
    if (d->area) {
        connect(window, &KTMdiSubWindow::DropFiles, d->area,
                QOverload<const QStringList&, int>::of(&MdiArea::DropFiles), Qt::QueuedConnection);
        connect(window, &KTMdiSubWindow::DropImage, d->area,
                QOverload<const QImage&, int>::of(&MdiArea::DropImage), Qt::QueuedConnection);
    }
}

void MdiAreaWindowedView::ShowDocument(QWidget* widget)
{
    KTMdiSubWindow* window = d->FindWindow(widget);
    if (!window)
        return;
    d->Activate(window);
    if (!d->maximizedMode && window->IsMinimized())
        window->ShowNormal();
}

bool MdiAreaWindowedView::CloseDocument(QWidget* widget)
{
    KTMdiSubWindow* window = d->FindWindow(widget);
    return window ? window->close() : false;
}

void MdiAreaWindowedView::ActivateNextDocument()
{
    if (!d->ring.isEmpty())
        d->Activate(d->ring.last());
}

void MdiAreaWindowedView::ActivatePrevDocument()
{
    if (d->ring.size() < 2)
        return;
    KTMdiSubWindow* former = d->active;
    d->Activate(d->ring.at(1));
    if (former && d->ring.removeOne(former))
        d->ring.append(former);
}

QList<KTMdiSubWindow*> MdiAreaWindowedView::SubWindows() const
{
    return d->windows;
}

QList<KTMdiSubWindow*> MdiAreaWindowedView::History() const
{
    return d->history;
}

QList<KTMdiSubWindow*> MdiAreaWindowedView::Ring() const
{
    return d->ring;
}

QList<KTMdiSubWindow*> MdiAreaWindowedView::MinimizedWindows() const
{
    return d->minimized;
}

KTMdiSubWindow* MdiAreaWindowedView::ActiveSubWindow() const
{
    return d->active;
}

bool MdiAreaWindowedView::IsMaximizedMode() const
{
    return d->maximizedMode != 0;
}

QRect MdiAreaWindowedView::WindowsRect() const
{
    return d->windowsRect;
}

void MdiAreaWindowedView::OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    const bool maximized = newState & Qt::WindowMaximized;
    const bool minimized = newState & Qt::WindowMinimized;
    if (maximized && !d->maximizedMode) {
        d->EnterMaximizedMode();
    } else if (maximized && minimized) {
        d->MinimizeActive();
    } else if (!maximized && minimized) {
        d->MinimizeActive();
    } else if (!maximized && !minimized && d->maximizedMode) {
        d->LeaveMaximizedMode();
    } else if (!maximized && !minimized && d->active && d->active->Content()) {
        d->active->setGeometry(d->active->NormalGeometry());
        d->active->Content()->show();
    }

    const bool wasMinimized = oldState & Qt::WindowMinimized;
    if (wasMinimized && !minimized && d->active) {
        d->minimized.removeOne(d->active);
        d->ArrangeMinimized();
    } else if (!wasMinimized && minimized && d->active) {
        if (!d->minimized.contains(d->active))
            d->minimized.append(d->active);
        d->ArrangeMinimized();
    }
}

bool MdiAreaWindowedView::eventFilter(QObject* watched, QEvent* event)
{
    auto* window = qobject_cast<KTMdiSubWindow*>(watched);
    if (!window || !d->windows.contains(window))
        return QAbstractScrollArea::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (!(d->flags & (MdiAreaWindowedViewPrivate::UntrackedMoves | MdiAreaWindowedViewPrivate::UntrackedResizes))) {
            d->UpdateWindowsRect();
            d->UpdateScrollRanges();
        }
        break;
    case QEvent::Close:
        if (QWidget* widget = window->GetWidget()) {
            bool ok = !(d->area && d->area->IsBlocked());
            if (ok && d->area)
                emit d->area->DocumentAboutClose(widget, ok);
            if (!ok || (d->area && d->area->IsBlocked())) {
                event->ignore();
                return true;
            }
        }
        d->Remove(window);
        break;
    case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (!(change->oldState() & Qt::WindowActive) && (window->windowState() & Qt::WindowActive)
            && window != d->active) {
            if (d->area && d->area->IsBlocked())
                window->setWindowState(window->windowState() & ~Qt::WindowActive);
            else
                d->Activate(window);
        }
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void MdiAreaWindowedView::resizeEvent(QResizeEvent* event)
{
    if (!d->maximizedMode) {
        d->viewportRect = d->ViewportRect();
        d->UpdateScrollRanges();
    } else if (d->active) {
        d->active->setGeometry(d->ViewportRect());
    }
    d->ArrangeMinimized();
    QAbstractScrollArea::resizeEvent(event);
}

void MdiAreaWindowedView::scrollContentsBy(int dx, int dy)
{
    if ((dx == 0 && dy == 0) || (d->flags & MdiAreaWindowedViewPrivate::SettingRanges))
        return;
    d->flags |= MdiAreaWindowedViewPrivate::UntrackedMoves;
    for (KTMdiSubWindow* window : qAsConst(d->windows)) {
        if (!window->IsMinimized())
            window->move(window->pos() + QPoint(dx, dy));
    }
    d->flags &= ~MdiAreaWindowedViewPrivate::UntrackedMoves;
}
