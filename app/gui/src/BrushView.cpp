/*
 * Lays brushes out in a grid of cells, row by row, and tracks the selected one. m_brushes holds
 * the order and m_items finds the cell of a brush, so both must change together; m_current is
 * where stepping to the next or previous brush starts. PlaceItem and UpdateSceneRect rely on
 * m_columns, which ArrangeItems brings up to date. Mouse presses are caught by an event filter on
 * the scene.
 */
#include "BrushView.h"

#include "BrushGraphicsItem.h"

#include <QGraphicsSceneMouseEvent>

BrushView::BrushView(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new QGraphicsScene(this))
{
    m_scene->setBackgroundBrush(backgroundBrush());
    // A grid of a few hundred cells: a lookup by walking the cells is
    // cheaper than keeping a spatial index up to date on every add.
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(m_scene);
    m_scene->installEventFilter(this);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Refuses null and duplicates. The new cell isn't placed yet, so the caller has to position it or
// arrange the grid.
bool BrushView::AppendBrush(IBrush* brush)
{
    if (!brush || m_items.contains(brush))
        return false;
    auto* item = new BrushGraphicsItem(brush, m_itemSize);
    connect(item, &BrushGraphicsItem::Selected, this, &BrushView::SlotBrushSelected);
    // The scene takes ownership of the cell; removeItem hands it back, which is why RemoveBrush
    // and Clear delete cells themselves.
    m_scene->addItem(item);
    m_items.insert(brush, item);
    m_brushes.append(brush);
    return true;
}

bool BrushView::AddBrush(IBrush* brush)
{
    if (!AppendBrush(brush))
        return false;
    // The cells before it keep their places while the columns stay: place
    // the new one alone, so adding n brushes costs n, not n squared.
    if (Columns() == m_columns) {
        PlaceItem(m_brushes.size() - 1, m_items.value(brush));
        UpdateSceneRect();
    } else {
        ArrangeItems();
    }
    return true;
}

void BrushView::RemoveBrush(IBrush* brush)
{
    BrushGraphicsItem* item = m_items.value(brush, nullptr);
    if (!item)
        return;
    // m_current must not outlive its cell. No BrushSelect is emitted for the lost selection.
    if (item == m_current)
        m_current = nullptr;
    m_scene->removeItem(item);
    // Deferred, so a removal begun in one of this cell's own signals doesn't destroy it during the
    // call.
    item->deleteLater();
    m_brushes.removeOne(brush);
    m_items.remove(brush);
    ArrangeItems();
}

void BrushView::Clear()
{
    for (BrushGraphicsItem* item : qAsConst(m_items)) {
        m_scene->removeItem(item);
        delete item;
    }
    m_items.clear();
    m_brushes.clear();
    m_current = nullptr;
}

IBrush* BrushView::GetBrush(int index) const
{
    return index >= 0 && index < m_brushes.size() ? m_brushes.at(index) : nullptr;
}

int BrushView::GetIndexOfBrush(IBrush* brush) const
{
    return m_brushes.indexOf(brush);
}

// A null or unknown brush clears the selection and reports nullptr if something was selected. A
// brush already selected emits nothing, which keeps connected views from answering each other
// endlessly.
bool BrushView::SelectBrush(const IBrush* brush)
{
    if (!scene())
        return false;
    BrushGraphicsItem* item = m_items.value(const_cast<IBrush*>(brush), nullptr);
    if (item) {
        if (item->isSelected())
            return true;
        m_scene->clearSelection();
        item->setSelected(true);
        // Set before the signal, so a slot that steps on from here starts at the new cell.
        m_current = item;
        const QList<QGraphicsView*> views = m_scene->views();
        if (!views.isEmpty())
            views.first()->ensureVisible(item, 50, 50);
        emit BrushSelect(item->AssocBrush());
        return true;
    }
    if (m_scene->selectedItems().isEmpty())
        return true;
    m_scene->clearSelection();
    m_current = nullptr;
    emit BrushSelect(nullptr);
    return true;
}

void BrushView::SelectFirstBrush()
{
    if (!m_brushes.isEmpty())
        SelectBrush(m_brushes.first());
}

void BrushView::SelectLastBrush()
{
    if (!m_brushes.isEmpty())
        SelectBrush(m_brushes.last());
}

void BrushView::SelectNextBrush()
{
    if (m_brushes.isEmpty())
        return;
    if (!m_current) {
        SelectFirstBrush();
        return;
    }
    // With 4 brushes, index 3 gives 4, which is past the end and wraps to the first.
    const int next = m_brushes.indexOf(m_current->AssocBrush()) + 1;
    SelectBrush(next < m_brushes.size() ? m_brushes.at(next) : m_brushes.first());
}

void BrushView::SelectPreviousBrush()
{
    if (m_brushes.isEmpty())
        return;
    if (!m_current) {
        SelectLastBrush();
        return;
    }
    const int previous = m_brushes.indexOf(m_current->AssocBrush()) - 1;
    SelectBrush(previous >= 0 ? m_brushes.at(previous) : m_brushes.last());
}

void BrushView::SetItemSize(const QSize& size)
{
    m_itemSize = size;
    for (QGraphicsItem* item : m_scene->items())
        if (auto* cell = dynamic_cast<BrushGraphicsItem*>(item))
            cell->SetSize(size);
    ArrangeItems();
}

int BrushView::Columns() const
{
    // maximumViewportSize leaves scroll bars out of account, so their coming and going doesn't
    // change the columns. A width of 330 with cells of 100 gives 3; the lower bounds of 1 prevent
    // divisions by zero here and in PlaceItem.
    return qMax(1, maximumViewportSize().width() / qMax(1, m_itemSize.width()));
}

void BrushView::PlaceItem(int index, BrushGraphicsItem* item)
{
    // With 3 columns, index 7 lands in column 1 of row 2.
    item->setPos(m_itemSize.width() * (index % m_columns), m_itemSize.height() * (index / m_columns));
}

void BrushView::UpdateSceneRect()
{
    const int count = m_brushes.size();
    // A last row that is partly filled counts in full: 7 brushes in 3 columns need 3 rows.
    const int rows = count / m_columns + (count % m_columns ? 1 : 0);
    // Set explicitly, because a scene that works out its own rectangle grows with its items but
    // doesn't shrink again.
    m_scene->setSceneRect(0, 0, m_columns * m_itemSize.width(), rows * m_itemSize.height());
    viewport()->update();
}

void BrushView::ArrangeItems()
{
    m_columns = Columns();
    for (int i = 0; i < m_brushes.size(); ++i)
        PlaceItem(i, m_items.value(m_brushes.at(i)));
    UpdateSceneRect();
}

void BrushView::resizeEvent(QResizeEvent* event)
{
    ArrangeItems();
    QGraphicsView::resizeEvent(event);
    // The owner marks its brush while the view is hidden, laid out for a
    // size it never shows; the first real size moves the cells, and the
    // scroll kept from then would show other rows than the marked one.
    if (m_current)
        ensureVisible(m_current, 50, 50);
}

BrushGraphicsItem* BrushView::CellAt(const QPointF& scenePos) const
{
    return dynamic_cast<BrushGraphicsItem*>(m_scene->itemAt(scenePos, viewportTransform()));
}

bool BrushView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_scene)
        return QGraphicsView::eventFilter(watched, event);
    if (event->type() == QEvent::GraphicsSceneMousePress) {
        auto* press = static_cast<QGraphicsSceneMouseEvent*>(event);
        if (BrushGraphicsItem* item = CellAt(press->scenePos())) {
            // Selecting by hand replaces the scene's own handling. Unlike SelectBrush, a press on
            // the selected cell reports it again.
            m_scene->clearSelection();
            item->setSelected(true);
            m_current = item;
            emit BrushSelect(item->AssocBrush());
        }
        // A press on empty space is swallowed too, so the selection survives it.
        return true;
    }
    if (event->type() == QEvent::GraphicsSceneMouseDoubleClick) {
        auto* click = static_cast<QGraphicsSceneMouseEvent*>(event);
        // A double click on a cell goes on to the scene and the cell; elsewhere it stops here.
        return CellAt(click->scenePos()) == nullptr;
    }
    return QGraphicsView::eventFilter(watched, event);
}

void BrushView::SlotBrushSelected(BrushGraphicsItem* item)
{
    emit BrushSelected(item ? item->AssocBrush() : nullptr);
}
