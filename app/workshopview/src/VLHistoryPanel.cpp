/*
 * Lists the undo steps of the active document and jumps to a step when its row is clicked.
 * DocumentActivated fills the rows from the view's undo stack, and from then on the stack's
 * indexChanged signal keeps them in step through OnIndexChanged, which adds or drops rows and then
 * has SetSelected mark the current one. A click travels the other way: press and release on the
 * same row emit IndexActivated, and OnIndexActivated moves the stack. Row numbers and stack
 * indexes are the same thing throughout. Whether clicks are taken depends on the document's lock
 * state and on whether the stack is busy.
 */
#include "VLHistoryPanel.h"

#include "VLHistoryItem.h"

#include <KTDocumentInterface.h>
#include <KestUndoStack.h>
#include <VLApplication.h>
#include <VLDocumentView.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The wait cursor for the length of a jump, removed also when a step throws.
struct HistoryJumpCursor
{
    // Override cursors form a stack in Qt, so each set needs its one restore; a copy would restore
    // twice, hence the deleted copy operations.
    HistoryJumpCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HistoryJumpCursor() { QApplication::restoreOverrideCursor(); }
    HistoryJumpCursor(const HistoryJumpCursor&) = delete;
    HistoryJumpCursor& operator=(const HistoryJumpCursor&) = delete;
};

// A row's icon: the image itself, else what converts to one, else empty.
QImage HistoryRowIcon(const QVariant& meta)
{
    if (meta.type() == QVariant::Image)
        return meta.value<QImage>();
    // Catches types such as QPixmap that QVariant can turn into an image.
    if (meta.canConvert<QImage>())
        return meta.value<QImage>();
    return QImage();
}

} // namespace

VLHistoryPanel::VLHistoryPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("HistoryViewer"));
    setWindowTitle(QCoreApplication::translate("HistoryViewer", "History"));
    auto* form = new QGridLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("m_pScrollArea"));
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setFrameShadow(QFrame::Plain);
    form->addWidget(m_pScrollArea, 0, 0);

    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    m_container = new QWidget;
    m_container->setObjectName(QStringLiteral("HistoryRows"));
    m_grid = new QGridLayout(m_container);
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    // The panel sizes the container itself: the height comes from ResizeContainer, the width from
    // eventFilter.
    m_pScrollArea->setWidgetResizable(false);
    m_pScrollArea->setWidget(m_container);
    m_pScrollArea->viewport()->installEventFilter(this);

    // Queued, so the rows are marked from the event loop after OnIndexChanged has returned.
    connect(this, &VLHistoryPanel::CurrentIndexChanged, this, &VLHistoryPanel::SetSelected, Qt::QueuedConnection);
    // Queued as well: the jump, which can take long, starts only after the mouse release has been
    // fully handled.
    connect(this, &VLHistoryPanel::IndexActivated, this, &VLHistoryPanel::OnIndexActivated, Qt::QueuedConnection);
}

VLHistoryPanel::~VLHistoryPanel()
{
    // The rows and the stack may still speak while the widget's base tears
    // its children down: nothing reaches this panel once its own part is
    // gone.
    if (m_stack)
        disconnect(m_stack.data(), nullptr, this, nullptr);
    if (m_pScrollArea)
        m_pScrollArea->viewport()->removeEventFilter(this);
}

// Lets go of the former stack before taking the new one, so it also works when no
// DocumentDeactivated came in between. A null view, or one without history, leaves the list empty.
void VLHistoryPanel::DocumentActivated(VLDocumentView* view)
{
    if (m_stack) {
        disconnect(m_stack.data(), &KestUndoStack::indexChanged, this, &VLHistoryPanel::OnIndexChanged);
        disconnect(m_stack.data(), &KestUndoStack::busyChanged, this, &VLHistoryPanel::ShowWhetherClicksAreTaken);
    }
    m_stack.clear();
    Remove(0);
    if (!view || !view->GetHistory())
        return;
    m_stack = view->GetHistory();
    // The container is sized once for all rows: sized after each one, its
    // layout placed every row again each time, and a long history took
    // quadratic time to show.
    m_bulkAdding = true;
    for (int row = 0; row < m_stack->count(); ++row)
        AddStackRow(row);
    m_bulkAdding = false;
    ResizeContainer();
    connect(m_stack.data(), &KestUndoStack::indexChanged, this, &VLHistoryPanel::OnIndexChanged);
    connect(m_stack.data(), &KestUndoStack::busyChanged, this, &VLHistoryPanel::ShowWhetherClicksAreTaken);
    // Called by hand once the rows exist, as the stack reports only later changes; this marks the
    // current row and scrolls to it.
    OnIndexChanged(m_stack->index());
    ShowWhetherClicksAreTaken();
}

// Disconnects the stack of the given view but empties the panel in any case; a null view changes
// nothing.
void VLHistoryPanel::DocumentDeactivated(VLDocumentView* view)
{
    if (!view)
        return;
    if (KestUndoStack* stack = view->GetHistory()) {
        disconnect(stack, &KestUndoStack::indexChanged, this, &VLHistoryPanel::OnIndexChanged);
        disconnect(stack, &KestUndoStack::busyChanged, this, &VLHistoryPanel::ShowWhetherClicksAreTaken);
    }
    m_stack.clear();
    Remove(0);
    ShowWhetherClicksAreTaken();
}

void VLHistoryPanel::UpdateUIState(KTDocumentInterface* document)
{
    // No document counts the same as a locked one.
    m_actions = document && !document->GetLockState();
    ShowWhetherClicksAreTaken();
}

void VLHistoryPanel::EnableActions(bool enabled)
{
    m_actions = enabled;
    ShowWhetherClicksAreTaken();
}

bool VLHistoryPanel::TakesClicks() const
{
    // A busy stack takes clicks even while the actions are off.
    return m_actions || (m_stack && m_stack->IsBusy());
}

void VLHistoryPanel::ShowWhetherClicksAreTaken()
{
    QWidget* rows = m_pScrollArea ? m_pScrollArea->viewport() : nullptr;
    if (!rows)
        return;
    // The forbidden cursor needs a stack; an empty panel keeps the normal one. Set on the
    // viewport, it also applies to the rows inside, which set none of their own.
    if (m_stack && !TakesClicks())
        rows->setCursor(Qt::ForbiddenCursor);
    else
        rows->unsetCursor();
}

void VLHistoryPanel::AddStackRow(int row)
{
    // Column 0 of the step's meta data is the text, column 1 the icon.
    AddItem(m_stack->GetItemMeta(row, 0).toString(), HistoryRowIcon(m_stack->GetItemMeta(row, 1)));
}

void VLHistoryPanel::AddItem(const QString& text, const QImage& icon)
{
    auto* item = new VLHistoryItem(m_container);
    item->SetText(text);
    item->SetIcon(icon);
    // Measured once, on the first row after its text and icon are set, and then used for all rows.
    // With a hint 24 high, a row counts as 34 and five rows make a container 170 high.
    if (m_rowSize == QSize(0, 0)) {
        const QSize hint = item->minimumSizeHint();
        m_rowSize = QSize(hint.width(), hint.height() + 10);
    }
    m_grid->addWidget(item, m_rowCount, 0);
    ++m_rowCount;
    if (!m_bulkAdding)
        ResizeContainer();
    // Posted rather than sent, so hovering is switched on from the event loop, in
    // VLHistoryItem::customEvent.
    QCoreApplication::postEvent(item, new QEvent(QEvent::Type(VLHistoryItem::kHoverOnEvent)));
}

// Removes the rows from the given one to the end, last one first, so that the numbers of the
// remaining rows stay valid. A negative start removes all of them.
void VLHistoryPanel::Remove(int from)
{
    for (int row = m_rowCount - 1; row >= from && row >= 0; --row) {
        QLayoutItem* cell = m_grid->itemAtPosition(row, 0);
        if (!cell)
            continue;
        if (QWidget* widget = cell->widget()) {
            // deleteLater leaves the row a child of the container until the event loop runs;
            // hiding takes it out of sight and out of childAt at once.
            widget->hide();
            widget->deleteLater();
        }
        m_grid->removeItem(cell);
        // removeItem gives the layout item back to the caller, who has to delete it; the widget is
        // not deleted with it.
        delete cell;
        --m_rowCount;
    }
    ResizeContainer();
}

void VLHistoryPanel::Clear()
{
    Remove(0);
}

int VLHistoryPanel::Count() const
{
    return m_rowCount;
}

void VLHistoryPanel::ResizeContainer()
{
    m_containerSize.setHeight(m_rowSize.height() * m_rowCount);
    m_container->resize(m_containerSize);
}

// Brings the rows in line with the stack. A plain new step on five rows arrives with index 5,
// equal to the row count, and adds one row. A step back within the list changes no row unless it
// ends on the last one.
void VLHistoryPanel::OnIndexChanged(int index)
{
    if (!m_stack)
        return;
    const int count = m_stack->count();
    int rows = m_rowCount;
    // A new step after undoing discards the undone ones. With 6 rows, undoing three and adding one
    // gives count 4, so rows 3 to 5 go and row 3 is added anew. Undoing just one and adding one
    // leaves the count at 6, with a different last step; only the second test, 6 - 5 == 1, catches
    // that and rebuilds row 5.
    if (count < rows || rows - index == 1) {
        // With an empty stack this is Remove(-1), which clears the list.
        Remove(count - 1);
        rows = m_rowCount;
    }
    if (index == rows && count > 0)
        AddStackRow(count - 1);
    emit CurrentIndexChanged(index);
}

void VLHistoryPanel::SetSelected(int index)
{
    for (int row = 0; row < m_rowCount; ++row) {
        QLayoutItem* cell = m_grid->itemAtPosition(row, 0);
        auto* item = cell ? qobject_cast<VLHistoryItem*>(cell->widget()) : nullptr;
        if (!item)
            continue;
        item->SetSelected(row == index);
        // Rows after the current one are undone steps and get the disabled look.
        item->SetEnabled(row <= index);
    }
    if (index < m_rowCount)
        EnsureVisible(index);
}

// Scrolls no further than needed. With rows 34 high, a viewport of 100 and the bar at 0, row 3
// spans 102 to 136, so the bar moves to 36.
void VLHistoryPanel::EnsureVisible(int index)
{
    if (index < 0 || index >= m_rowCount)
        return;
    QScrollBar* bar = m_pScrollArea->verticalScrollBar();
    const int h = m_pScrollArea->viewport()->height();
    const int v = bar->value();
    // The range check above also rules out zero rows, so this division is defined.
    const int p = m_container->height() / m_rowCount;
    const int y = index * p;
    if (y < v)
        bar->setValue(y);
    else if (v + h < y + p)
        bar->setValue(y + p - h);
}

// Reads the marks on the rows, not the stack, so it lags until the queued SetSelected has run.
// Gives -1 if no row is marked.
int VLHistoryPanel::GetSelectedIndex() const
{
    for (int row = 0; row < m_rowCount; ++row) {
        QLayoutItem* cell = m_grid->itemAtPosition(row, 0);
        auto* item = cell ? qobject_cast<VLHistoryItem*>(cell->widget()) : nullptr;
        if (item && item->IsSelected())
            return row;
    }
    return -1;
}

QRect VLHistoryPanel::GetDefaultGeometry() const
{
    const QScreen* screen = this->screen();
    if (!screen)
        return QRect(QPoint(0, 0), sizeHint());
    // 100 is half of the 200 by 200 size hint, which centres the panel on the screen.
    return QRect(screen->availableGeometry().center() - QPoint(100, 100), sizeHint());
}

QSize VLHistoryPanel::sizeHint() const
{
    return QSize(200, 200);
}

int VLHistoryPanel::RowAt(const QPoint& panelPos) const
{
    QWidget* viewport = m_pScrollArea->viewport();
    const QPoint inViewport = viewport->mapFrom(this, panelPos);
    // The container may be taller than the viewport; without this test a point outside could hit a
    // row that is scrolled out of view.
    if (!viewport->rect().contains(inViewport))
        return -1;
    QWidget* hit = m_container->childAt(m_container->mapFrom(this, panelPos));
    // childAt returns the innermost widget, often the icon or text label, so climb to the row that
    // holds it.
    while (hit && !qobject_cast<VLHistoryItem*>(hit))
        hit = hit->parentWidget();
    if (!hit)
        return -1;
    const int at = m_grid->indexOf(hit);
    if (at < 0)
        return -1;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    // A layout index is the order within the layout, not a row number, so the grid is asked for
    // the position.
    m_grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    return row;
}

void VLHistoryPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && TakesClicks())
        m_pressedRow = RowAt(event->pos());
    QWidget::mousePressEvent(event);
}

void VLHistoryPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on a row of a locked document (an open dialog or a tool's
    // session) is refused with the sign a refused Ctrl+Z shows. The release
    // goes no further then: passed on to the dock around the panel, it would
    // take the tip away at once.
    if (event->button() == Qt::LeftButton && m_stack && !TakesClicks() && m_pScrollArea) {
        QWidget* viewport = m_pScrollArea->viewport();
        if (viewport->rect().contains(viewport->mapFrom(this, event->pos())) && RowAt(event->pos()) >= 0) {
            m_stack->ShowRefusal();
            event->accept();
            return;
        }
    }
    if (event->button() == Qt::LeftButton && TakesClicks()) {
        QWidget* viewport = m_pScrollArea->viewport();
        if (viewport->rect().contains(viewport->mapFrom(this, event->pos()))) {
            const int row = RowAt(event->pos());
            // Pressing on one row and releasing on another is no click.
            if (row >= 0 && row == m_pressedRow) {
                m_pressedRow = -1;
                emit IndexActivated(row);
                // Taken here (a refusal's tip under a session hold stays).
                event->accept();
                return;
            }
        }
        m_pressedRow = -1;
    }
    QWidget::mouseReleaseEvent(event);
}

void VLHistoryPanel::OnIndexActivated(int index)
{
    // Checked here because the signal is queued: the stack may have changed or gone since the
    // click.
    if (!m_stack || index < 0 || index >= m_stack->count())
        return;
    const int current = m_stack->index();
    // Only a real move is counted: from index 5 to 2 is reported as history_undo with 3 steps.
    if (index != current) {
        const bool back = index < current;
        VLApplication::SendStatisticsEvent(back ? QStringLiteral("history_undo") : QStringLiteral("history_redo"),
                                           back ? 91 : 92,
                                           {{QStringLiteral("steps"), QString::number(qAbs(index - current))}});
    }
    // Lives to the end of the function, so it covers setIndex.
    HistoryJumpCursor cursor;
    m_stack->setIndex(index);
}

bool VLHistoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport's width becomes the container's width, so rows fill the panel and need no
    // sideways scrolling. The event is not swallowed; the viewport still handles it.
    if (watched == m_pScrollArea->viewport() && event->type() == QEvent::Resize) {
        m_containerSize.setWidth(static_cast<QResizeEvent*>(event)->size().width());
        m_container->resize(m_containerSize);
    }
    return QObject::eventFilter(watched, event);
}
