/*
 * Arranges items from left to right and starts a new row when the next item no longer fits the
 * width. DoLayout does the work for both heightForWidth, which only measures, and setGeometry,
 * which also moves the items, so the two agree on where rows break. Spacing comes from the
 * constructor or, when that is negative, from the parent. Items that report themselves empty, such
 * as hidden widgets, take no room. The layout owns its items until takeAt hands them out.
 */
#include "VLFlowLayout.h"

#include <QWidget>

#include <algorithm>

VLFlowLayout::VLFlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

VLFlowLayout::VLFlowLayout(int margin, int hSpacing, int vSpacing) : VLFlowLayout(nullptr, margin, hSpacing, vSpacing)
{
}

VLFlowLayout::~VLFlowLayout()
{
    // Relies on takeAt returning null once the list is empty. Each item it hands out belongs to
    // the caller, so it is deleted here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void VLFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int VLFlowLayout::horizontalSpacing() const
{
    return m_hSpacing >= 0 ? m_hSpacing : std::max(0, SmartSpacing(QStyle::PM_LayoutHorizontalSpacing));
}

int VLFlowLayout::verticalSpacing() const
{
    return m_vSpacing >= 0 ? m_vSpacing : std::max(0, SmartSpacing(QStyle::PM_LayoutVerticalSpacing));
}

Qt::Orientations VLFlowLayout::expandingDirections() const
{
    return {};
}

bool VLFlowLayout::hasHeightForWidth() const
{
    return true;
}

int VLFlowLayout::heightForWidth(int width) const
{
    // The rectangle starts at 0 and its height does not matter, because DoLayout works out the
    // height from the rows.
    return DoLayout(QRect(0, 0, width, 0), true);
}

int VLFlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* VLFlowLayout::itemAt(int index) const
{
    // An index out of range gives null, which is how Qt's own loops over a layout find the end.
    return m_items.value(index);
}

QLayoutItem* VLFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize VLFlowLayout::minimumSize() const
{
    // Wide enough for the largest single item, since in the narrowest case each item has a row to
    // itself.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize VLFlowLayout::sizeHint() const
{
    // One row of everything: the width the layout would like; its height for
    // a narrower width comes from heightForWidth.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing is added only between shown items: widths 40, 40 and 30 with a spacing of 5 give
        // 120.
        width += hint.width() + (shown > 0 ? horizontalSpacing() : 0);
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void VLFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, false);
}

// Returns the full height used, including the top and bottom margins. With testOnly set nothing
// moves, which lets the const size queries call it at any time.
int VLFlowLayout::DoLayout(const QRect& rect, bool testOnly) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int hSpace = horizontalSpacing();
    const int vSpace = verticalSpacing();
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;

    // Rows are gathered first so that a row can be aligned as a whole.
    struct Row
    {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows;
    Row row;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int needed = row.items.isEmpty() ? hint.width() : row.width + hSpace + hint.width();
        // The first item of a row is accepted even if it is wider than the area, so no empty row
        // arises. With an area of 100, a spacing of 5 and widths 40, 40 and 30, the row grows to
        // 40, then 85; the third item would need 120 and starts a new row.
        if (!row.items.isEmpty() && needed > area.width()) {
            rows.append(row);
            row = Row();
        }
        row.width = row.items.isEmpty() ? hint.width() : row.width + hSpace + hint.width();
        row.height = std::max(row.height, hint.height());
        row.items.append(item);
    }
    if (!row.items.isEmpty())
        rows.append(row);

    int y = area.top();
    for (int r = 0; r < rows.size(); ++r) {
        const Row& current = rows.at(r);
        int x = area.left();
        // A row of 85 in an area of 100 moves right by 7 when centred and by 15 when
        // right-aligned. A row that is too wide stays at the left edge.
        if (horizontal & Qt::AlignHCenter)
            x += std::max(0, (area.width() - current.width) / 2);
        else if (horizontal & Qt::AlignRight)
            x += std::max(0, area.width() - current.width);
        for (QLayoutItem* item : current.items) {
            const QSize hint = item->sizeHint();
            if (!testOnly)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + hSpace;
        }
        // The gap goes between rows only; after the last one it would make the reported height too
        // large.
        y += current.height + (r + 1 < rows.size() ? vSpace : 0);
    }
    return y - rect.top() + margins.bottom();
}

// Asks the style when the parent is a widget, or takes the spacing of the enclosing layout. The
// result can be negative, as it is without a parent, so both callers raise it to at least 0.
int VLFlowLayout::SmartSpacing(QStyle::PixelMetric metric) const
{
    QObject* parent = this->parent();
    if (!parent)
        return -1;
    if (parent->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(parent);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(parent)->spacing();
}
