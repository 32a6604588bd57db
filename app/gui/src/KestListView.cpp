#include "KestListView.h"

#include <VLDiagnostics.h>

#include <QHelpEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace {

constexpr int kListSmallPicture = 24;
constexpr int kListLargePicture = 48;

} // namespace

KestListView::KestListView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setAttribute(Qt::WA_MouseTracking);
}

void KestListView::SetViewMode(ViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    const QRect item = GetItemRect();
    horizontalScrollBar()->setSingleStep(item.width());
    verticalScrollBar()->setSingleStep(item.height());
    UpdateRanges();
    viewport()->update();
}

void KestListView::SetSpacing(int spacing)
{
    if (spacing == m_spacing || spacing < 0)
        return;
    m_spacing = spacing;
    UpdateRanges();
    viewport()->update();
}

bool KestListView::IsListMode() const
{
    return m_mode == TextOnly || m_mode == SmallList || m_mode == LargeList;
}

QRect KestListView::GetItemRect() const
{
    const int width = viewport()->width();
    const int s = 2 * m_spacing;
    switch (m_mode) {
    case TextOnly:
    case SmallList:
        return QRect(0, 0, width, kListSmallPicture + s);
    case LargeList:
        return QRect(0, 0, width, kListLargePicture + s);
    case SmallThumbnail:
        return QRect(0, 0, kListSmallPicture + s, kListSmallPicture + s);
    case LargeThumbnail:
        return QRect(0, 0, kListLargePicture + s, kListLargePicture + s);
    }
    VL_LOG(QStringLiteral("Wrong view type."));
    return viewport()->rect();
}

int KestListView::Columns() const
{
    if (IsListMode())
        return 1;
    const int itemWidth = GetItemRect().width();
    const int columns = itemWidth > 0 ? viewport()->width() / itemWidth : 0;
    return columns > 0 ? columns : 1;
}

int KestListView::GetRealWidth() const
{
    return GetItemRect().width() * Columns() + 2;
}

int KestListView::GetRealHeight() const
{
    if (!model())
        return 0;
    const int rows = model()->rowCount(rootIndex());
    const int columns = Columns();
    return (rows + columns - 1) / columns * GetItemRect().height() + 2;
}

int KestListView::horizontalOffset() const
{
    return horizontalScrollBar() ? horizontalScrollBar()->value() : 0;
}

int KestListView::verticalOffset() const
{
    return verticalScrollBar() ? verticalScrollBar()->value() : 0;
}

QRect KestListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid())
        return QRect();
    const int row = index.row();
    QRect rect = GetItemRect();
    switch (m_mode) {
    case TextOnly:
    case SmallList:
    case LargeList:
        rect.moveTo(0, row * rect.height() - verticalOffset());
        return rect;
    case SmallThumbnail:
    case LargeThumbnail: {
        const int columns = Columns();
        rect.moveTo(rect.width() * (row % columns) - horizontalOffset(),
                    (row / columns) * rect.height() - verticalOffset());
        return rect;
    }
    }
    VL_LOG(QStringLiteral("Wrong view type."));
    return QRect();
}

QModelIndex KestListView::indexAt(const QPoint& point) const
{
    if (!model())
        return QModelIndex();
    const QRect item = GetItemRect();
    int row = -1;
    switch (m_mode) {
    case TextOnly:
    case SmallList:
    case LargeList:
        row = (verticalOffset() + point.y()) / item.height();
        break;
    case SmallThumbnail:
    case LargeThumbnail: {
        const int columns = Columns();
        const int column = (horizontalOffset() + point.x()) / item.width();
        const int line = (verticalOffset() + point.y()) / item.height();
        row = column < columns ? column + line * columns : -1;
        break;
    }
    default:
        VL_LOG(QStringLiteral("Wrong view type."));
        return QModelIndex();
    }
    if (point.x() < 0 || point.y() < 0)
        row = -1;
    return model()->index(row, 0, rootIndex());
}

QModelIndex KestListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (!selectionModel() || !model())
        return QModelIndex();
    const QModelIndex current = selectionModel()->currentIndex();
    if (!current.isValid())
        return current;
    int step = 0;
    if (action == MoveDown || action == MoveRight || action == MoveNext)
        step = 1;
    else if (action == MoveUp || action == MoveLeft || action == MovePrevious)
        step = -1;
    const int row = current.row() + step;
    if (row < 0 || row >= model()->rowCount(rootIndex()))
        return current;
    return current.sibling(row, current.column());
}

void KestListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QRect item = visualRect(index);
    const QRect area = viewport()->rect();
    int v = verticalScrollBar()->value();
    if (hint == PositionAtTop) {
        v += item.top();
    } else if (hint == EnsureVisible && !area.contains(item)) {
        if (area.contains(item.topLeft()))
            v += item.bottom() - area.bottom();
        else if (item.top() < area.top())
            v += item.top();
        else
            v += item.bottom() - area.bottom();
    }
    horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    verticalScrollBar()->setValue(v);
}

bool KestListView::isIndexHidden(const QModelIndex& index) const
{
    // Every row is shown; Qt asks when it filters the selected indexes.
    return !index.isValid();
}

void KestListView::setSelection(const QRect&, QItemSelectionModel::SelectionFlags) {}

QRegion KestListView::visualRegionForSelection(const QItemSelection&) const
{
    return QRegion();
}

void KestListView::UpdateRanges()
{
    horizontalScrollBar()->setRange(0, qMax(0, GetRealWidth() - width()));
    verticalScrollBar()->setRange(0, qMax(0, GetRealHeight() - height()));
}

void KestListView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    UpdateRanges();
}

void KestListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    UpdateRanges();
    QAbstractItemView::rowsInserted(parent, start, end);
}

void KestListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    UpdateRanges();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void KestListView::resizeEvent(QResizeEvent* event)
{
    UpdateRanges();
    QAbstractItemView::resizeEvent(event);
}

void KestListView::paintEvent(QPaintEvent* event)
{
    if (!model()) {
        QAbstractItemView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    const bool large = m_mode == LargeThumbnail || m_mode == LargeList;
    const int picture = large ? kListLargePicture : kListSmallPicture;
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = index.sibling(index.row() + 1, 0)) {
        const QRect item = visualRect(index);
        if (item.intersected(area).isEmpty())
            break;
        if (m_mode != TextOnly) {
            const QVariant icon = index.data(Qt::DecorationRole);
            if (icon.canConvert<QIcon>())
                icon.value<QIcon>().paint(&painter, QRect(item.topLeft() + QPoint(m_spacing, m_spacing),
                                                          QSize(picture, picture)),
                                          Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        }
        if (IsListMode()) {
            const QVariant text = index.data(Qt::DisplayRole);
            if (text.type() == QVariant::String) {
                const int d = m_mode == TextOnly ? 2 : m_spacing + picture + 2;
                painter.drawText(QRect(item.left() + d, item.top(), item.width() - d, item.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, text.toString());
            }
        }
        if (current.isValid() && index == current) {
            painter.save();
            QPen pen(Qt::darkGray, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(pen);
            painter.drawRect(item.adjusted(1, 1, -1, -1));
            painter.restore();
        }
    }
}

void KestListView::UpdateCursor(const QPoint& viewportPos)
{
    viewport()->setCursor(indexAt(viewportPos).isValid() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

void KestListView::mouseMoveEvent(QMouseEvent* event)
{
    UpdateCursor(event->pos());
    QAbstractItemView::mouseMoveEvent(event);
}

void KestListView::enterEvent(QEvent* event)
{
    UpdateCursor(viewport()->mapFromGlobal(QCursor::pos()));
    QWidget::enterEvent(event);
}

bool KestListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QVariant text = index.isValid() ? index.data(Qt::DisplayRole) : QVariant();
        if (text.type() == QVariant::String && !text.toString().isNull()) {
            QToolTip::showText(viewport()->mapToGlobal(help->pos()), text.toString(), viewport());
            return true;
        }
    }
    return QAbstractItemView::viewportEvent(event);
}
