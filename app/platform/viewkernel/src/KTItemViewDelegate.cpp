/*
 * Composes an item row from a list of elements placed side by side, each of which measures and
 * paints itself. Layout is the single source of geometry: painting, hit testing and element lookup
 * call it, so they agree on where a cell lies. Elements get the delegate passed in and can ask it
 * for the view type, which picks the thumbnail size. The delegate owns its elements and deletes
 * them with itself.
 */
#include "KTItemViewDelegate.h"

#include "KTItemViewElement.h"

#include <QApplication>
#include <QPainter>

KTItemViewDelegate::KTItemViewDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

KTItemViewDelegate::~KTItemViewDelegate()
{
    qDeleteAll(m_elements);
}

void KTItemViewDelegate::SetType(int type)
{
    m_type = qBound(0, type, 3);
}

int KTItemViewDelegate::GetType() const
{
    return m_type;
}

int KTItemViewDelegate::ThumbnailSize(int type)
{
    // Indexed by view type; type 0 has no thumbnail, and types outside 0 to 3 are clamped to the
    // nearest end.
    static const int sizes[] = {0, 24, 40, 64};
    return sizes[qBound(0, type, 3)];
}

void KTItemViewDelegate::AddElement(KTItemViewElement* element)
{
    // A null would crash Layout, and a duplicate would be deleted twice by the destructor.
    if (element && !m_elements.contains(element))
        m_elements.append(element);
}

int KTItemViewDelegate::ElementCount() const
{
    return m_elements.size();
}

KTItemViewElement* KTItemViewDelegate::Element(int element) const
{
    return m_elements.value(element, nullptr);
}

// Works in two passes: the first adds up the fixed widths and counts the expanding elements, the
// second hands out positions from left to right. The result has one rectangle per element, at the
// same index, and a null one for a hidden element.
QVector<QRect> KTItemViewDelegate::Layout(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int n = m_elements.size();
    QVector<QRect> rects(n);
    const QRect area = option.rect.adjusted(Margin, Margin, -Margin, -Margin);
    QVector<int> widths(n);
    int fixedTotal = 0;
    int expanding = 0;
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        const KTItemViewElement* e = m_elements[i];
        widths[i] = qMax(0, e->Width(*this, option, index));
        if (e->GetSizePolicy() == KTItemViewElement::Expanding) {
            ++expanding;
            // An expanding element counts as shown whatever its width, so it takes part in the
            // spacing.
            ++shown;
        } else if (widths[i] > 0) {
            fixedTotal += widths[i];
            ++shown;
        }
    }
    int free = area.width() - fixedTotal - Spacing * qMax(0, shown - 1);
    // Expanding elements split the leftover evenly and ignore their own Width. With 101 pixels
    // free and two of them, share is 50 and extra is 1, giving 50 and 51. A negative leftover
    // counts as zero.
    int share = expanding > 0 ? qMax(0, free) / expanding : 0;
    int extra = expanding > 0 ? qMax(0, free) - share * expanding : 0;
    int x = area.left();
    for (int i = 0; i < n; ++i) {
        const KTItemViewElement* e = m_elements[i];
        int w = widths[i];
        if (e->GetSizePolicy() == KTItemViewElement::Expanding) {
            w = share;
            // Counts down so that the last expanding element takes the rounding remainder and the
            // row ends flush.
            if (--expanding == 0)
                w += extra;
        }
        // A fixed element without width is skipped along with its spacing, matching the shown
        // count above.
        if (w <= 0 && e->GetSizePolicy() != KTItemViewElement::Expanding) {
            rects[i] = QRect();
            continue;
        }
        // Height is capped at the row's inner height, then the cell is centred vertically.
        const int h = qMin(area.height(), qMax(0, e->Height(*this, option, index)));
        rects[i] = QRect(x, area.top() + (area.height() - h) / 2, w, h);
        x += w + Spacing;
    }
    return rects;
}

int KTItemViewDelegate::HitTest(const QPoint& point, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const QVector<QRect> rects = Layout(option, index);
    for (int i = 0; i < rects.size(); ++i) {
        if (!rects[i].isEmpty() && rects[i].contains(point))
            return i;
    }
    // Margins, gaps and hidden elements give -1.
    return -1;
}

QRect KTItemViewDelegate::GetElementGeometry(int element, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    if (element < 0 || element >= m_elements.size())
        return QRect();
    return Layout(option, index).at(element);
}

void KTItemViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The style draws only the background and selection. Text, icon and check mark are stripped
    // from a copy, or they would show beneath the elements, which get the untouched option.
    QStyleOptionViewItem background(option);
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
                             | QStyleOptionViewItem::HasDecoration);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    const QVector<QRect> rects = Layout(option, index);
    for (int i = 0; i < rects.size(); ++i) {
        if (!rects[i].isEmpty())
            m_elements[i]->Paint(*this, painter, option, index, rects[i]);
    }
}

QSize KTItemViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    int width = 2 * Margin;
    int height = 0;
    int shown = 0;
    for (const KTItemViewElement* e : m_elements) {
        const int w = e->Width(*this, option, index);
        // Same rule for shown elements as in Layout. Here an expanding element does contribute its
        // Width, as its preferred minimum.
        if (w > 0 || e->GetSizePolicy() == KTItemViewElement::Expanding) {
            width += qMax(0, w);
            ++shown;
        }
        height = qMax(height, e->Height(*this, option, index));
    }
    width += Spacing * qMax(0, shown - 1);
    return QSize(width, height + 2 * Margin);
}
