/*
 * Shows gradients as bars under folder headers in a graphics scene, stacked in rows of equal
 * height. m_rows holds headers and bars together, while m_folders and m_visibleCount give the
 * number of rows on show, from which new positions and the scene height follow. Appending adds a
 * row at the end; removing a gradient or toggling a folder ends in ArrangeItems, which lays out
 * the rows again. Mouse presses arrive through an event filter on the scene. Gradients are
 * borrowed by pointer and must outlive their rows.
 */
#include "VLGradientPreviewList.h"

#include "BrushGeneralPreviewList.h"
#include "VLGradient.h"

#include <KTResource.h>

#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGradientRowHeight = 31;

} // namespace

GradientPreviewItem::GradientPreviewItem(const VLGradient* gradient, const QSize& size)
    : m_gradient(gradient)
    , m_size(size)
    , m_selectionColor(KTResource::GetData(KTResource::BrushSelectedColor).value<QColor>())
{
    setFlags(QGraphicsItem::ItemIsSelectable);
}

void GradientPreviewItem::SetGradient(const VLGradient* gradient)
{
    m_gradient = gradient;
    update();
}

void GradientPreviewItem::SetSize(QSize new_size)
{
    // Must come before the size changes, because boundingRect() depends on m_size and the scene
    // would otherwise keep the old area.
    prepareGeometryChange();
    m_size = new_size;
    update();
}

QLinearGradient GradientPreviewItem::MakeGradient(const VLGradient& gradient, int width)
{
    // The gradient runs in pixels from x = 0 to width, so it fits a bar painted at the local
    // origin. Stops are clamped because QGradient ignores positions outside 0 to 1.
    QLinearGradient linear(0, 0, width, 0);
    for (const auto& stop : ToGradientStops(gradient))
        linear.setColorAt(qBound(0.0, stop.first, 1.0), stop.second);
    return linear;
}

QRectF GradientPreviewItem::boundingRect() const
{
    // Negative sizes, such as the -1 by -1 of a default QSize, become zero, and paint() then draws
    // nothing.
    return QRectF(0, 0, qMax(0, m_size.width()), qMax(0, m_size.height()));
}

void GradientPreviewItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QSizeF size = boundingRect().size();
    if (size.isEmpty())
        return;
    if (option && (option->state & QStyle::State_Selected))
        painter->fillRect(boundingRect(), m_selectionColor);
    if (!m_gradient || m_gradient->stops.isEmpty())
        return; // an empty bar
    painter->save();
    // For a 200 by 31 row the bar is 180 by 21 at (10, 5), so the selection colour stays visible
    // as a frame around it.
    painter->translate(10, 5);
    const QRectF bar(0, 0, size.width() - 20, size.height() - 10);
    painter->fillRect(bar, MakeGradient(*m_gradient, int(std::trunc(size.width() - 20))));
    painter->restore();
}

VLGradientPreviewList::VLGradientPreviewList(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new QGraphicsScene(this))
{
    m_scene->setBackgroundBrush(backgroundBrush());
    setScene(m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scene->installEventFilter(this);
}

VLGradientPreviewList::~VLGradientPreviewList()
{
    m_scene->removeEventFilter(this);
}

GradientPreviewItem* VLGradientPreviewList::ItemOf(const VLGradient* gradient) const
{
    // Matches by address, so an equal copy of a gradient is not found.
    for (QGraphicsItem* row : m_rows) {
        auto* item = dynamic_cast<GradientPreviewItem*>(row);
        if (item && item->GetGradient() == gradient)
            return item;
    }
    return nullptr;
}

void VLGradientPreviewList::UpdateSceneHeight()
{
    QRectF rect = m_scene->sceneRect();
    // Two folders and three visible gradients give 5 * 31 + 1 = 156.
    rect.setHeight((m_folders.size() + m_visibleCount) * kGradientRowHeight + 1);
    m_scene->setSceneRect(rect);
}

// Decides whether a new gradient starts visible: hidden if the last row is a hidden gradient,
// shown if it is a folder header or the list is empty.
bool VLGradientPreviewList::GetVisibilityState() const
{
    if (m_rows.isEmpty())
        return true;
    QGraphicsItem* last = m_rows.last();
    return dynamic_cast<FolderItem*>(last) ? true : last->isVisible();
}

bool VLGradientPreviewList::AppendGradient(const VLGradient* gradient)
{
    if (!gradient)
        return false;
    // The header must go in first, so that GetVisibilityState() finds it as the last row and the
    // new gradient starts visible.
    if (!m_folders.contains(gradient->GetFolderName()))
        CreateFolder(gradient->GetFolderName());
    ++m_count;
    const bool visible = GetVisibilityState();
    if (visible)
        ++m_visibleCount;
    auto* item = new GradientPreviewItem(gradient, m_itemSize);
    m_scene->addItem(item);
    m_rows.append(item);
    item->setVisible(visible);
    // The counts already include this row, hence the subtraction: for the first gradient of the
    // first folder, (1 + 1) * 31 - 31 = 31, just below the header.
    if (visible)
        item->setPos(0, (m_folders.size() + m_visibleCount) * kGradientRowHeight - kGradientRowHeight);
    connect(this, &VLGradientPreviewList::SizeChanged, item, &GradientPreviewItem::SetSize);
    UpdateSceneHeight();
    viewport()->update();
    return true;
}

void VLGradientPreviewList::CreateFolder(const QString& name)
{
    m_folders.append(name);
    auto* folder = new FolderItem(name);
    folder->setPos(0, (m_folders.size() + m_visibleCount) * kGradientRowHeight - kGradientRowHeight);
    if (FolderItem* first = m_rows.isEmpty() ? nullptr : dynamic_cast<FolderItem*>(m_rows.first()))
        folder->SetFolderSize(first->GetSize());
    else if (m_itemSize.isValid())
        folder->SetNewSize(m_itemSize);
    m_scene->addItem(folder);
    m_rows.append(folder);
    connect(this, &VLGradientPreviewList::SizeChanged, folder, &FolderItem::SetNewSize);
    connect(folder, &FolderItem::StateChanged, this, &VLGradientPreviewList::ChangeState);
    UpdateSceneHeight();
    viewport()->update();
}

void VLGradientPreviewList::Clear()
{
    m_count = 0;
    m_visibleCount = 0;
    m_folders.clear();
    // Pointers to the items are dropped before m_scene->clear() deletes the items.
    m_current = nullptr;
    m_rows.clear();
    m_scene->clear();
    UpdateSceneHeight();
    viewport()->update();
}

void VLGradientPreviewList::SetItemSize(const QSize& size)
{
    m_itemSize = size;
    emit SizeChanged(size);
}

void VLGradientPreviewList::MakeCurrent(GradientPreviewItem* item)
{
    // Clearing first keeps the selection to one row, and m_current is set before the signal so
    // that a slot calling GetCurrentGradient() sees the new choice.
    m_scene->clearSelection();
    item->setSelected(true);
    m_current = item;
    emit SelectGradient(item->GetGradient());
}

void VLGradientPreviewList::SetSelectedGradient(const VLGradient* gradient)
{
    if (!gradient) {
        m_scene->clearSelection();
        m_current = nullptr;
        emit SelectGradient(nullptr);
        return;
    }
    // A gradient without a row leaves the selection as it was, and no signal is sent.
    if (GradientPreviewItem* item = ItemOf(gradient))
        MakeCurrent(item);
}

const VLGradient* VLGradientPreviewList::GetCurrentGradient() const
{
    auto* item = dynamic_cast<GradientPreviewItem*>(m_current);
    return item ? item->GetGradient() : nullptr;
}

void VLGradientPreviewList::RepaintCurrentGradient()
{
    if (m_current)
        m_current->update();
}

void VLGradientPreviewList::RemoveGradient(const VLGradient* gradient)
{
    GradientPreviewItem* item = gradient ? ItemOf(gradient) : nullptr;
    if (!item)
        return;
    m_rows.removeOne(item);
    m_scene->removeItem(item);
    if (m_current == item)
        m_current = nullptr;
    // removeItem() gives ownership back to the caller, so the item has to be deleted here.
    delete item;
    --m_count;
    // Folders come first, since ArrangeItems() closes the gaps left by the gradient and by a
    // dropped header, and recounts m_visibleCount.
    CheckFolders();
    ArrangeItems();
}

void VLGradientPreviewList::CheckFolders()
{
    // Walking backwards lets removeAt(i) run without skipping a row.
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        auto* folder = dynamic_cast<FolderItem*>(m_rows.at(i));
        if (!folder)
            continue;
        const bool used = std::any_of(m_rows.begin(), m_rows.end(), [folder](QGraphicsItem* row) {
            auto* item = dynamic_cast<GradientPreviewItem*>(row);
            return item && item->GetGradient()->GetFolderName() == folder->GetFolderName();
        });
        if (used)
            continue;
        m_folders.removeAll(folder->GetFolderName());
        m_rows.removeAt(i);
        m_scene->removeItem(folder);
        delete folder;
    }
}

// Restacks the rows from the top; with toggled set, it also flips the visibility of that folder's
// gradients on the way.
void VLGradientPreviewList::ArrangeItems(const QString* toggled)
{
    int y = 0;
    int counted = 0;
    for (QGraphicsItem* row : m_rows) {
        auto* item = dynamic_cast<GradientPreviewItem*>(row);
        if (item) {
            if (toggled && item->GetGradient()->GetFolderName() == *toggled)
                item->setVisible(!item->isVisible());
            // Hidden rows take no height: with a header, two hidden gradients and a second header,
            // the headers end at y = 0 and y = 31.
            if (!item->isVisible())
                continue;
            ++counted;
        }
        row->setPos(0, y);
        y += kGradientRowHeight;
    }
    m_visibleCount = counted;
    UpdateSceneHeight();
    viewport()->update();
}

void VLGradientPreviewList::ChangeState(QString folder)
{
    ArrangeItems(&folder);
    m_scene->update();
}

bool VLGradientPreviewList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_scene || event->type() != QEvent::GraphicsSceneMousePress)
        return QGraphicsView::eventFilter(watched, event);
    const QPointF pos = static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos();
    for (QGraphicsItem* row : m_scene->items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (auto* item = dynamic_cast<GradientPreviewItem*>(row)) {
            if (!item->isVisible() || !item->contains(item->mapFromScene(pos)))
                continue;
            MakeCurrent(item);
            // Consuming the press keeps the scene from applying its own selection handling on top.
            return true;
        }
        if (auto* folder = dynamic_cast<FolderItem*>(row)) {
            if (!folder->contains(folder->mapFromScene(pos)))
                continue;
            folder->ChangeOpenState();
            folder->update();
            return true;
        }
    }
    return false;
}
