/*
 * A list view that can refuse mouse presses and double clicks while order operations are blocked,
 * and that moves the current row to a neighbour before the row is removed.
 */
#include "PathListView.h"

#include "KTChannelsListView.h"

#include <QMouseEvent>
#include <QScrollBar>

PathListView::PathListView(QWidget* parent) : QListView(parent) {}

void PathListView::OnBlockOrderOperations(bool block)
{
    setCursor(block ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    m_blocked = block;
}

void PathListView::mousePressEvent(QMouseEvent* event)
{
    if (m_blocked) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton && !indexAt(event->pos()).isValid() && selectionModel())
        selectionModel()->clear();
    QListView::mousePressEvent(event);
}

void PathListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_blocked) {
        event->ignore();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void PathListView::wheelEvent(QWheelEvent* event)
{
    KTChannelsListView::WheelStep(verticalScrollBar(), event);
}

void PathListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = currentIndex();
    const auto select = QItemSelectionModel::Select | QItemSelectionModel::Current;
    if (current.row() < start || current.row() > end) {
        // The current row survives the removal but may have lost its selection, which is restored
        // here.
        if (selection && current.isValid() && !selection->isSelected(current))
            selection->setCurrentIndex(current, select);
    } else if (model()) {
        // Rows still have their old numbers. Removing 2 to 3 with row 3 current picks row 1;
        // removing 0 to 1 picks row 2. If every row goes, next stays as it was.
        QModelIndex next = current;
        if (start > 0)
            next = model()->index(start - 1, 0, parent);
        else if (end < model()->rowCount(parent) - 1)
            next = model()->index(end + 1, 0, parent);
        if (next.isValid() && selection)
            selection->setCurrentIndex(next, select);
    }
    // Called last, so that the base class finds the current row already moved.
    QListView::rowsAboutToBeRemoved(parent, start, end);
}
