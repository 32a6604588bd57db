/*
 * Paints the gallery's rows and follows the mouse over the folder arrows. paint() splits the work
 * by row kind, and both painters map the gallery index to an input index first, because the node
 * data and the picture are looked up by that one. editorEvent() opens and closes folders on a
 * press in the arrow's area and keeps the arrow under the mouse in m_hoveredToggle, which
 * PaintFolderRow reads to light the arrow instead of the band. A change of that state shows only
 * after a repaint, which RepaintItems asks of the view found in the style option.
 */
#include "VLBatchInputTableDelegate.h"

#include "KTBatchInputDelegate.h"
#include "VLBatchInputView.h"

#include <KTBatchInputModel.h>
#include <VLBatchInputTableModel.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Shared by the hit test and the painting of the arrow, so the area that reacts is the area where
// the arrow is drawn.
constexpr int kToggleWidth = 20;
// A file's frame, the 93 x 80 thumbnail with a pixel around it.
constexpr int kFrameWidth = 95;
constexpr int kFrameHeight = 79;

void RepaintItems(const QStyleOptionViewItem& option, const QRect& rect)
{
    auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!view)
        return;
    // A null rectangle stands for the whole viewport; it is used when the mouse has left and the
    // option carries no row to repaint.
    if (rect.isNull())
        view->viewport()->update();
    else
        view->viewport()->update(rect);
}

} // namespace

VLBatchInputTableDelegate::VLBatchInputTableDelegate(QObject* sourceModel, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_sourceModel(sourceModel)
    , m_pixelRatio(BatchInputPainting::PixelRatio())
{
}

bool VLBatchInputTableDelegate::IsFolderRow(const QModelIndex& index)
{
    // An invalid index has no model, and the cast of a null pointer gives null, so such an index
    // simply is no folder row.
    auto* table = qobject_cast<const VLBatchInputTableModel*>(index.model());
    return index.isValid() && table && table->isFolderRow(index.row());
}

bool VLBatchInputTableDelegate::IsInToggleArea(const QPoint& point, const QStyleOptionViewItem& option)
{
    // The whole height of the row counts, but only its leftmost 20 pixels: for a row starting at x
    // = 0, x = 19 is inside and x = 20 is not.
    return QRect(option.rect.left(), option.rect.top(), kToggleWidth, option.rect.height()).contains(point);
}

QModelIndex VLBatchInputTableDelegate::SourceIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    // An input index passes unchanged, a gallery index goes through its table, and an index of
    // another model becomes invalid, for which the painters find no node.
    if (m_sourceModel && index.model() == m_sourceModel)
        return index;
    if (auto* table = qobject_cast<const VLBatchInputTableModel*>(index.model()))
        return table->mapToSource(index);
    return QModelIndex();
}

void VLBatchInputTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    if (IsFolderRow(index))
        PaintFolderRow(painter, option, index);
    else
        PaintFileCell(painter, option, index);
}

void VLBatchInputTableDelegate::PaintFileCell(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    using namespace BatchInputPainting;
    const QModelIndex source = SourceIndex(index);
    const BatchNodeData* node = Node(source);
    // A stale cell (its entry removed before the next rebuild) and the
    // empty cells of a short row paint nothing.
    if (!node)
        return;
    const Colors colors = ColorsFor(option.palette);
    painter->save();
    QStyleOptionViewItem item(option);
    QRect r = item.rect;
    auto* table = qobject_cast<const VLBatchInputTableModel*>(index.model());
    // With a folder in the gallery, the contents of file cells start 15 pixels lower.
    if (table && table->HasFolder())
        r.translate(0, 15);
    // Clearing the flag on the copied option makes the colour group chosen below the disabled one.
    if (!node->enabled)
        item.state &= ~QStyle::State_Enabled;

    const bool marked = item.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    const int w = marked ? 2 : 1;
    const QColor frameColor = marked ? colors.frameSelected : colors.frame;
    // The inner frame shrinks as the line grows, so the outline keeps its width: 93 + 2 x 1 and 91
    // + 2 x 2 are both 95. In a cell 105 wide the inner frame starts at 6 or 7 and the outline at
    // 5 in both cases, so marking a file does not shift it sideways.
    const QSize inner(kFrameWidth - 2 * w, kFrameHeight - 2 * w);
    QRect frame(r.topLeft(), inner);
    if (r.width() > inner.width())
        frame.moveLeft(r.left() + (r.width() - inner.width()) / 2);
    const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled)
        ? ((item.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive)
        : QPalette::Disabled;
    painter->fillRect(frame, item.palette.brush(group, QPalette::Base));
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(frameColor, w, Qt::SolidLine));
    // The outline is widened to the left, right and bottom but not at the top, where it stays on
    // the frame's own edge.
    painter->drawRoundedRect(frame.adjusted(-w, 0, w, w), 1, 1, Qt::AbsoluteSize);

    const QImage picture = ForPainting(NodePicture(source), inner, m_pixelRatio);
    if (!picture.isNull()) {
        const QSize drawn = Drawn(picture, m_pixelRatio);
        painter->drawImage(QPoint(frame.left() + (frame.width() - drawn.width()) / 2,
                                  frame.top() + 1 + (frame.height() - drawn.height()) / 2),
                           picture);
    }
    if (!node->enabled) {
        const QPixmap sign = WarningSign(kIconSize);
        painter->drawPixmap(frame.left() + frame.width() - sign.width(),
                            frame.top() + frame.height() + 1 - sign.height(), sign);
    }

    QRect text = r;
    text.setTop(frame.bottom() + 12);
    // The height is set after the top, since setTop() moves one edge and so changes the height of
    // the rectangle.
    text.setHeight(QFontMetrics(item.font).height() + 4);
    painter->setFont(item.font);
    painter->setPen(QPen(colors.text.isValid() ? colors.text : item.palette.color(QPalette::Text), 1));
    const QString name = QFontMetrics(item.font).elidedText(NodeName(*node), Qt::ElideMiddle, text.width());
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    // NoRole makes the style keep the pen set above instead of taking a colour from the palette.
    style->drawItemText(painter, text, Qt::AlignHCenter | Qt::AlignTop, item.palette, true, name, QPalette::NoRole);
    painter->restore();
}

void VLBatchInputTableDelegate::PaintFolderRow(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    using namespace BatchInputPainting;
    const QModelIndex source = SourceIndex(index);
    const BatchNodeData* node = Node(source);
    if (!node)
        return;
    const Colors colors = ColorsFor(option.palette);
    painter->save();
    QStyleOptionViewItem item(option);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    auto* view = qobject_cast<const VLBatchInputTableView*>(item.widget);
    QRect band = item.rect.translated(kToggleWidth, 0);
    // The folder row spans all three columns. Without a scroll bar the band ends at 20 + 296 =
    // 316, the sum of the wide column widths; with one it ends at 306, within the narrow sum of
    // 309.
    band.setWidth(view && view->verticalScrollBar()->isVisible() ? 286 : 296);

    auto* table = qobject_cast<const VLBatchInputTableModel*>(index.model());
    const bool expanded = table && table->isFolderExpanded(source);
    if (!node->enabled)
        item.state &= ~QStyle::State_Enabled;
    item.state &= ~QStyle::State_HasFocus;
    // The persistent index follows its row when rows move and turns invalid when the row goes or
    // the model is reset, so no other row inherits the lit arrow.
    const bool arrowHovered = m_hoveredToggle.isValid() && m_hoveredToggle == index;

    QStyleOptionViewItem bandItem(item);
    bandItem.rect = band;
    if (item.state & QStyle::State_Selected) {
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bandItem, painter, item.widget);
    } else {
        const bool hovered = (item.state & QStyle::State_MouseOver) && !arrowHovered;
        painter->fillRect(band, hovered ? colors.folderHover : colors.folder);
        // The band's colour is already filled in; without these two flags the style does not lay
        // its own selection or hover highlight over it.
        bandItem.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &bandItem, painter, item.widget);
    }

    QStyleOptionViewItem arrow;
    if (item.widget)
        arrow.initFrom(item.widget);
    arrow.rect = QRect(item.rect.left(), item.rect.top(), kToggleWidth, item.rect.height());
    // The assignment replaces the states taken from the widget, so a hovered gallery does not
    // light each arrow. State_Children asks the style for an arrow, and State_Open chooses the
    // opened form.
    arrow.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
    if (expanded)
        arrow.state |= QStyle::State_Open;
    if (arrowHovered)
        arrow.state |= QStyle::State_MouseOver;
    style->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, item.widget);

    const QSize box = item.decorationSize;
    if (!node->enabled) {
        const QPixmap sign = WarningSign(kIconSize);
        // The sign is centred in a box of the decoration's width that ends kMargin before the
        // band's right edge. The folder picture below mirrors this from the left: with a box of 32
        // and a picture of 20 it starts 6 pixels into the box.
        painter->drawPixmap(((band.right() - kMargin) * 2 - box.width() - sign.width()) / 2,
                            (band.top() + band.bottom() - sign.height()) / 2, sign);
    }
    const QImage picture = ForPainting(NodePicture(source), kIconSize, m_pixelRatio);
    const QSize drawn = Drawn(picture, m_pixelRatio);
    if (!picture.isNull())
        painter->drawImage(QPoint(((band.left() + kMargin) * 2 + box.width() - drawn.width()) / 2,
                                  (band.top() + band.bottom() - drawn.height()) / 2),
                           picture);

    QRect text = band;
    // The picture's width is in device pixels and is divided by the ratio: 40 pixels at ratio 2
    // count as 20, so the name starts 30 to the right of the band's edge. A null picture has width
    // 0 and leaves the 10 pixel gap.
    text.setLeft(band.left() + picture.width() / m_pixelRatio + 10);
    text.setRight(band.right() - 8);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(11);
    font.setWeight(75);
    painter->setFont(font);
    if (colors.text.isValid())
        painter->setPen(colors.text);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(NodeName(*node), Qt::ElideRight, text.width()));
    painter->restore();
}

bool VLBatchInputTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                            const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The mouse left the gallery (the input view passes the viewport's
    // leave on, with no index).
    if (event->type() == QEvent::HoverLeave) {
        if (m_hoveredToggle.isValid()) {
            m_hoveredToggle = QPersistentModelIndex();
            RepaintItems(option, QRect());
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    if (IsFolderRow(index)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (IsInToggleArea(static_cast<QMouseEvent*>(event)->pos(), option)) {
                auto* table = qobject_cast<VLBatchInputTableModel*>(model);
                // toggleFolder() takes an input index, so the gallery row is mapped first; a row
                // that maps to nothing falls through to the default handling.
                const QModelIndex source = table ? table->mapToSource(index) : QModelIndex();
                if (source.isValid()) {
                    table->toggleFolder(source);
                    return true;
                }
            }
            break;
        case QEvent::MouseMove:
        case QEvent::HoverMove: {
            // The position is read through the event's real class, since mouse and hover events do
            // not share a common pos().
            const QPoint point = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->pos()
                                                                    : static_cast<QHoverEvent*>(event)->pos();
            if (IsInToggleArea(point, option)) {
                m_hoveredToggle = index;
                RepaintItems(option, option.rect);
                return true;
            }
            // The first move off the arrow, still within a folder row, puts the light out; later
            // moves find the index invalid and cause no repaint.
            if (m_hoveredToggle.isValid()) {
                m_hoveredToggle = QPersistentModelIndex();
                RepaintItems(option, option.rect);
            }
            break;
        }
        default:
            break;
        }
    } else {
        m_hoveredToggle = QPersistentModelIndex();
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
