/*
 * Draws and measures the rows of a combo box pop-up in the current kernel theme, and draws the
 * chosen item in the closed box. Both size functions use the theme's item font, so measured and
 * painted text agree. Mouse presses that the view passes to editorEvent become the Clicked and
 * DoubleClicked signals, through which the combo box learns of a choice. No state is kept between
 * calls.
 */
#include "KTComboBoxItemDelegate.h"

#include "KTKernelTheme.h"

#include <QMouseEvent>
#include <QPainter>

KTComboBoxItemDelegate::KTComboBoxItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

KTComboBoxItemDelegate::~KTComboBoxItemDelegate() = default;

void KTComboBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const KTKernelTheme& theme = KTKernelTheme::Current();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, hovered ? theme.PopupItemAreaBackgroundHovered : theme.PopupItemAreaBackground);
    QColor text = theme.PopupItemAreaTopItemColor;
    if (selected && hovered)
        text = theme.PopupItemAreaHoveredSelectedTopItemColor;
    else if (selected)
        text = theme.PopupItemAreaSelectedTopItemColor;
    else if (hovered)
        text = theme.PopupItemAreaHoveredTopItemColor;
    QRect r = option.rect.adjusted(6, 0, -6, 0);
    const QVariant decoration = index.data(Qt::DecorationRole);
    // The decoration may be an image or a pixmap; anything that yields neither leaves the row with
    // text alone.
    QImage image = decoration.value<QImage>();
    if (image.isNull() && decoration.canConvert<QPixmap>())
        image = decoration.value<QPixmap>().toImage();
    if (!image.isNull()) {
        // The picture fits a square 4 pixels lower than the row. In a row of 30 the side is 26, so
        // a 60 x 30 picture becomes 26 x 13 and is centred vertically.
        const int side = r.height() - 4;
        const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawImage(QPoint(r.left(), r.top() + (r.height() - scaled.height()) / 2), scaled);
        // Moves by the full square, not the scaled width, so the texts of rows with narrow and
        // wide pictures line up.
        r.setLeft(r.left() + side + 6);
    }
    painter->setPen(text);
    painter->setFont(theme.PopupItemAreaTopItemFont);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        r.width()));
    if (selected) {
        painter->setPen(theme.PopupItemAreaBorder);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    // Font and pen must not leak into what the view paints next with the same painter.
    painter->restore();
}

QSize KTComboBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return IdealItemSize(option, index);
}

// Draws text only, in the pen the caller has set, and shortens it with an ellipsis when it is too
// long.
void KTComboBoxItemDelegate::PaintOnComboBox(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    painter->save();
    painter->setFont(KTKernelTheme::Current().PopupItemAreaTopItemFont);
    const QRect r = option.rect.adjusted(4, 0, -4, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        r.width()));
    painter->restore();
}

QSize KTComboBoxItemDelegate::IdealItemSize(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics fm(KTKernelTheme::Current().PopupItemAreaTopItemFont);
    int w = fm.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 12;
    // The taller of the theme font and the widget's font counts: heights of 17 and 15 give 27.
    const int h = qMax(fm.height(), option.fontMetrics.height()) + 10;
    if (!index.data(Qt::DecorationRole).isNull())
        w += h;
    return QSize(w, h);
}

QSize KTComboBoxItemDelegate::IdealItemSize(const QStyleOptionViewItem& option) const
{
    const QFontMetrics fm(KTKernelTheme::Current().PopupItemAreaTopItemFont);
    // Without an item, room for twelve wide letters is assumed, so the closed box keeps its size
    // whatever it holds.
    return QSize(fm.horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")) + 12,
                 qMax(fm.height(), option.fontMetrics.height()) + 10);
}

bool KTComboBoxItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                         const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (model && index.isValid()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The second press of a double click arrives as its own event type, so each press
            // emits exactly one signal.
            if (event->type() == QEvent::MouseButtonDblClick)
                emit DoubleClicked(index);
            else
                emit Clicked(index);
        }
    }
    Q_UNUSED(option);
    // False leaves the event to the view, which goes on with its own selection handling.
    return false;
}
