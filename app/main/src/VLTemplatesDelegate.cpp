/*
 * Draws the cells of the template grid, each with an icon, a name and a size line, and handles the
 * close button that Custom templates carry. The template is reached through the pointer that
 * VLTemplatesModel stores in its indexes, so the delegate depends on that model's index(). Mouse
 * movement records in m_hoveredClose which button is under the pointer, and paint picks the
 * button's picture from it. A press on the button emits the model's closeItem and leaves the
 * removal to whoever listens.
 */
#include "VLTemplatesDelegate.h"

#include "TemplateEnums.h"
#include "VLApplication.h"
#include "VLPixelRatioRound.h"
#include "VLStringHelper.h"
#include "VLTemplateItem.h"
#include "VLTemplatesIconManager.h"
#include "VLTemplatesModel.h"
#include "VLTheme.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

VLTemplateItem* ItemOf(const QModelIndex& index)
{
    // The cast is unchecked, so an index from a model that stores something else in its pointer
    // must not reach this delegate.
    return index.isValid() ? static_cast<VLTemplateItem*>(index.internalPointer()) : nullptr;
}

} // namespace

VLTemplatesDelegate::VLTemplatesDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_close = QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:mdi.tab.close.png")));
    m_closeHover = QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:mdi.tab.close_hover.png")));
    // The ratio is rounded down to a whole number, with a tiny addend so that 1.9999999999999998
    // still counts as 2.
    m_pixelRatio = std::floor(VLPixelRatioRound::GetPixelRatio() + 2.220446049250313e-16);
    // The button size is in logical pixels, while a pixmap's size counts device pixels, so the
    // target is multiplied by the ratio.
    const QSize target(qRound(m_buttonSize.width() * m_pixelRatio), qRound(m_buttonSize.height() * m_pixelRatio));
    if (m_close.size() != target) {
        m_close = m_close.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_closeHover = m_closeHover.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The ratio is set after the scaling, so that the pictures take up m_buttonSize in logical
    // pixels however dense the screen is.
    m_close.setDevicePixelRatio(m_pixelRatio);
    m_closeHover.setDevicePixelRatio(m_pixelRatio);
    switch (VLApplication::GetTheme()) {
    case Dark:
        m_frameColor = QColor(68, 77, 158);
        m_textColor = QColor(249, 247, 245);
        break;
    case Light:
        m_frameColor = QColor(130, 145, 235);
        m_textColor = QColor(36, 36, 36);
        break;
    case Medium:
        m_frameColor = QColor(102, 115, 207);
        m_textColor = QColor(249, 247, 245);
        break;
    }
}

QSize VLTemplatesDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(150, 130);
}

QString VLTemplatesDelegate::SizeLine(const VLTemplateItem& item)
{
    // The 'g' format drops trailing zeros and keeps six significant digits, so an item of 21 by
    // 29.7 cm reads "21x29.7 cm". Passing the three texts in one arg call means none is searched
    // for placeholders again.
    return QStringLiteral("%1x%2 %3")
        .arg(QString::number(item.width, 'g'), QString::number(item.height, 'g'),
             TemplateEnums::SizeTypeKey(item.sizeType));
}

bool VLTemplatesDelegate::IsOverCloseButton(const QStyleOptionViewItem& option, const QPoint& point) const
{
    // QRect::right() is the last column inside the cell: for a cell 150 wide starting at 0 it is
    // 149, and the button ends at column 148. paint builds the same rectangle, and the two must
    // stay equal for clicks to land on the picture.
    return QRect(QPoint(option.rect.right() - m_buttonSize.width(), option.rect.top()), m_buttonSize).contains(point);
}

void VLTemplatesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const VLTemplateItem* item = ItemOf(index);
    if (!item)
        return;
    painter->save();
    QStyleOptionViewItem opt(option);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    if (opt.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        // The rectangle is inset by one because half of the two-pixel pen falls outside the path,
        // and that half would otherwise leave the cell.
        painter->setPen(QPen(m_frameColor, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRoundedRect(opt.rect.adjusted(1, 1, -1, -1), 2, 2, Qt::AbsoluteSize);
    }

    QImage icon;
    // When the icon is not loaded yet, the image stays null and the rest of the cell is still
    // drawn. The same call registers the item for the manager's IconReady signal.
    VLTemplatesIconManager::GetInstance()->GetIcon(icon, item->name, item);
    if (!icon.isNull()) {
        if (m_pixelRatio != 1) {
            // Enlarging by the ratio and then marking the image with it keeps the logical size: an
            // icon 64 wide at ratio 2 becomes 128 device pixels and is still drawn 64 wide.
            icon = icon.scaled(qRound(icon.width() * m_pixelRatio), qRound(icon.height() * m_pixelRatio),
                               Qt::KeepAspectRatio, Qt::SmoothTransformation);
            icon.setDevicePixelRatio(m_pixelRatio);
        }
        const QSize logical(qRound(icon.width() / m_pixelRatio), qRound(icon.height() / m_pixelRatio));
        const int x = opt.rect.left() + (opt.rect.width() - logical.width()) / 2;
        // The icon is centred in the top 82 rows, clear of the name, which starts at row 85. An
        // icon 64 high begins 9 rows down.
        const int y = opt.rect.top() + (82 - logical.height()) / 2;
        painter->drawImage(QRect(QPoint(x, y), logical), icon);
    }

    // editorEvent tests the same folder type, so a button responds exactly where one is drawn.
    if (item->folderType == TemplateEnums::Custom) {
        const QRect button(QPoint(opt.rect.right() - m_buttonSize.width(), opt.rect.top()), m_buttonSize);
        painter->drawPixmap(button, m_hoveredClose == index ? m_closeHover : m_close);
    }

    const QFontMetrics metrics(opt.font);
    QRect nameRect = opt.rect;
    nameRect.setTop(opt.rect.top() + 85);
    nameRect.setHeight(metrics.height() + 4);
    QFont font = opt.font;
    font.setWeight(75);
    painter->setFont(font);
    painter->setPen(m_textColor);
    const QString name = metrics.elidedText(item->name, Qt::ElideMiddle, nameRect.width());
    style->drawItemText(painter, nameRect, Qt::AlignHCenter | Qt::AlignTop, opt.palette, true, name);

    QRect sizeRect = nameRect;
    sizeRect.setTop(nameRect.bottom());
    sizeRect.setHeight(metrics.height() + 4);
    font.setWeight(50);
    painter->setFont(font);
    const QString size = SizeLine(*item);
    style->drawItemText(painter, sizeRect, Qt::AlignHCenter | Qt::AlignTop, opt.palette, true,
                        metrics.elidedText(size, Qt::ElideMiddle, sizeRect.width()));
    painter->restore();
}

bool VLTemplatesDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    const VLTemplateItem* item = ItemOf(index);
    if (!item || item->folderType != TemplateEnums::Custom)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The option offers a const widget, but update() needs a mutable one.
    QWidget* widget = const_cast<QWidget*>(option.widget);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (IsOverCloseButton(option, static_cast<QMouseEvent*>(event)->pos())) {
            if (auto* templates = qobject_cast<VLTemplatesModel*>(model))
                emit templates->closeItem(index);
            // The press counts as handled even if the model is of another class and no signal was
            // sent.
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::HoverMove: {
        const QPoint point = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->pos()
                                                                : static_cast<QHoverEvent*>(event)->pos();
        if (IsOverCloseButton(option, point)) {
            m_hoveredClose = index;
            if (widget)
                widget->update(option.rect);
            // The base class does not see moves over the button.
            return true;
        }
        // The pointer is in the cell but off the button, so the hover picture has to be taken
        // back. Without a recorded button nothing is repainted.
        if (m_hoveredClose.isValid()) {
            m_hoveredClose = QModelIndex();
            if (widget)
                widget->update(option.rect);
        }
        break;
    }
    // The whole widget is repainted here, as the recorded button may belong to a cell other than
    // this index.
    case QEvent::HoverLeave:
        if (m_hoveredClose.isValid()) {
            m_hoveredClose = QModelIndex();
            if (widget)
                widget->update();
        }
        break;
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
