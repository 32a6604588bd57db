#include "KTDocumentItemDelegate.h"

#include "KTDocumentItemDelegate_p.h"

#include <KTResource.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

constexpr double kThumbnailAspect = 43.0 / 30.0;
constexpr int kPopupNameLimit = 300;

QStyle* StyleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

QColor ThemeColour(KTResource::ConstRole role)
{
    return qvariant_cast<QColor>(KTResource::GetData(role));
}

QColor StateColour(const QStyleOptionViewItem& option, KTResource::ConstRole plain, KTResource::ConstRole selected,
                   KTResource::ConstRole hovered, KTResource::ConstRole hoveredSelected)
{
    const bool isSelected = option.state & QStyle::State_Selected;
    const bool isHovered = option.state & QStyle::State_MouseOver;
    if (isSelected && isHovered)
        return ThemeColour(hoveredSelected);
    if (isSelected)
        return ThemeColour(selected);
    if (isHovered)
        return ThemeColour(hovered);
    return ThemeColour(plain);
}

// One line of text in its font, cut with an ellipsis when the style's text
// rectangle is wider than the line. With a colour it is drawn in that
// colour, otherwise in the painter's pen.
void DrawLine(QPainter* painter, const QStyleOptionViewItem& option, const QFont& font, const QRect& line,
              int alignment, QString text, const QColor* colour)
{
    QStyle* style = StyleOf(option);
    const QFontMetrics metrics(font);
    const QRect needed = style->itemTextRect(metrics, line, alignment, true, text);
    if (line.width() != 0 && needed.width() > line.width())
        text = metrics.elidedText(text, Qt::ElideRight, line.width());
    painter->setFont(font);
    if (colour) {
        QPalette palette = option.palette;
        palette.setColor(QPalette::All, QPalette::Text, *colour);
        style->drawItemText(painter, line, alignment, palette, true, text, QPalette::Text);
    } else {
        style->drawItemText(painter, line, alignment, option.palette, true, text, QPalette::NoRole);
    }
}

} // namespace

QFont KTDocumentItemDelegate_p::NameFont()
{
    return qvariant_cast<QFont>(KTResource::GetData(KTResource::PopupItemAreaTopItemFont));
}

QFont KTDocumentItemDelegate_p::InfoFont()
{
    return qvariant_cast<QFont>(KTResource::GetData(KTResource::PopupItemAreaBottomItemFont));
}

int KTDocumentItemDelegate_p::TextHeight() const
{
    return QFontMetrics(NameFont()).height() + QFontMetrics(InfoFont()).height() + lineGap;
}

QRect KTDocumentItemDelegate_p::CheckBoxRect(const QStyleOptionViewItem& option) const
{
    QStyleOptionViewItem copy = option;
    copy.decorationSize = KTDocumentItemDelegate::ThumbnailBox(option);
    copy.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = StyleOf(option)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &copy, option.widget);
    const QRect& r = option.rect;
    const int x = r.right() - rightMargin - indicator.width();
    const int y = indicator.height() < r.height() - topMargin - bottomMargin
                      ? (topMargin + r.bottom() + r.top() - bottomMargin - indicator.height()) / 2
                      : r.top() + topMargin;
    return QRect(x, y, indicator.width(), indicator.height());
}

QRect KTDocumentItemDelegate_p::TextRect(const QStyleOptionViewItem& option, int reserved) const
{
    QRect r = option.rect;
    r.setLeft(r.left() + KTDocumentItemDelegate::ThumbnailBox(option).width() + spacing);
    r.setTop(r.top() + topMargin);
    r.setBottom(r.bottom() - lineGap);
    r.setBottom(r.top() + r.height() / 2);
    r.setRight(r.right() - spacing - rightMargin - reserved);
    if (r.width() < 0)
        r.setWidth(0);
    if (r.height() < 0)
        r.setHeight(0);
    return r;
}

QRect KTDocumentItemDelegate_p::InfoRect(const QStyleOptionViewItem& option, const QRect& nameLine) const
{
    QRect r = nameLine;
    r.setTop(nameLine.bottom() + lineGap);
    r.setBottom(option.rect.bottom() - bottomMargin);
    if (r.height() < 0)
        r.setHeight(0);
    return r;
}

QImage KTDocumentItemDelegate_p::Thumbnail(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    QImage image = decoration.value<QImage>();
    if (image.isNull() && decoration.canConvert<QPixmap>())
        image = decoration.value<QPixmap>().toImage();
    const int ratio = qMax(1, qRound(image.devicePixelRatio()));
    const QSize box = KTDocumentItemDelegate::ThumbnailBox(option);
    QImage fitted = KTDocumentItemDelegate::FitThumbnail(QSize(qRound(box.width() * double(ratio)),
                                                               qRound(box.height() * double(ratio))),
                                                         image);
    if (!fitted.isNull())
        fitted.setDevicePixelRatio(ratio);
    return fitted;
}

KTDocumentItemDelegate::KTDocumentItemDelegate(QObject* parent)
    : KTComboBoxItemDelegate(parent)
    , d(std::make_unique<KTDocumentItemDelegate_p>(this))
{
}

KTDocumentItemDelegate::~KTDocumentItemDelegate() = default;

QSize KTDocumentItemDelegate::ThumbnailBox(const QStyleOptionViewItem& option)
{
    const int h = option.decorationSize.height();
    return QSize(int(h * kThumbnailAspect), h);
}

QImage KTDocumentItemDelegate::FitThumbnail(const QSize& size, const QImage& image)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    const double aspect = double(image.width()) / double(image.height());
    QImage scaled;
    if (aspect > double(size.width()) / double(size.height()))
        scaled = image.scaled(int(size.height() * aspect + 0.5), size.height(), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    else
        scaled = image.scaled(size.width(), int(size.width() / aspect + 0.5), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    if (scaled.width() > size.width())
        scaled = scaled.copy((scaled.width() - size.width()) / 2, 0, size.width(), scaled.height());
    if (scaled.height() > size.height())
        scaled = scaled.copy(0, (scaled.height() - size.height()) / 2, scaled.width(), size.height());
    return scaled;
}

void KTDocumentItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    painter->save();
    const QImage thumbnail = d->Thumbnail(option, index);

    QStyleOptionViewItem background = option;
    background.state &= ~QStyle::State_HasFocus;
    StyleOf(option)->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    if (!thumbnail.isNull())
        painter->drawImage(option.rect.topLeft(), thumbnail);

    QStyleOptionViewItem check = option;
    check.state &= ~QStyle::State_HasFocus;
    check.checkState = Qt::CheckState(qBound(0, index.data(Qt::CheckStateRole).toInt(), 2));
    const int reserved = d->CheckBoxRect(check).width();

    QRect nameLine = d->TextRect(option, reserved);
    nameLine.setWidth(qMin(nameLine.width(), kPopupNameLimit));
    const QColor nameColour =
        StateColour(option, KTResource::PopupItemAreaTopItemColor, KTResource::PopupItemAreaSelectedTopItemColor,
                    KTResource::PopupItemAreaHoveredTopItemColor, KTResource::PopupItemAreaHoveredSelectedTopItemColor);
    DrawLine(painter, option, d->NameFont(), nameLine, Qt::AlignLeft | Qt::AlignBottom,
             index.data(Qt::DisplayRole).toString(), &nameColour);

    const QColor infoColour = StateColour(
        option, KTResource::PopupItemAreaBottomItemColor, KTResource::PopupItemAreaSelectedBottomItemColor,
        KTResource::PopupItemAreaHoveredBottomItemColor, KTResource::PopupItemAreaHoveredSelectedBottomItemColor);
    DrawLine(painter, option, d->InfoFont(), d->InfoRect(option, d->TextRect(option, reserved)),
             Qt::AlignLeft | Qt::AlignTop, index.data(Qt::UserRole + 1).toString(), &infoColour);
    painter->restore();
}

void KTDocumentItemDelegate::PaintOnComboBox(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    painter->save();
    StyleOf(option)->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
    const QImage thumbnail = d->Thumbnail(option, index);
    if (!thumbnail.isNull())
        painter->drawImage(option.rect.topLeft(), thumbnail);

    QStyleOptionViewItem check = option;
    check.state &= ~QStyle::State_HasFocus;
    check.checkState = Qt::CheckState(qBound(0, index.data(Qt::CheckStateRole).toInt(), 2));
    const QRect nameLine = d->TextRect(option, d->CheckBoxRect(check).width());
    DrawLine(painter, option, d->NameFont(), nameLine, Qt::AlignLeft | Qt::AlignBottom,
             index.data(Qt::DisplayRole).toString(), nullptr);
    DrawLine(painter, option, d->InfoFont(), d->InfoRect(option, nameLine), Qt::AlignLeft | Qt::AlignTop,
             index.data(Qt::UserRole + 1).toString(), nullptr);
    painter->restore();
}

QSize KTDocumentItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QSize box = ThumbnailBox(option);
    return QSize(d->rightMargin + 2 * d->spacing + d->leftMargin + box.width(),
                 d->topMargin + d->bottomMargin + qMax(box.height(), d->TextHeight()));
}

QWidget* KTDocumentItemDelegate::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return nullptr;
}

QSize KTDocumentItemDelegate::IdealItemSize(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int name = QFontMetrics(d->NameFont()).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    const int info = QFontMetrics(d->InfoFont()).horizontalAdvance(index.data(Qt::UserRole + 1).toString());
    const QSize box = ThumbnailBox(option);
    return QSize(qMax(qMin(name, kPopupNameLimit), info) + 2 * d->spacing + d->rightMargin + d->leftMargin
                     + box.width(),
                 sizeHint(option, index).height());
}

QSize KTDocumentItemDelegate::IdealItemSize(const QStyleOptionViewItem& option) const
{
    QFont bold = option.font;
    bold.setWeight(QFont::Bold);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics plainMetrics(option.font);
    const int name = boldMetrics.horizontalAdvance(QStringLiteral("MMMMMMMMMMMM"));
    const int info = plainMetrics.horizontalAdvance(QStringLiteral("0000x0000, 00 bit, MMMM 00"));
    const QSize box = ThumbnailBox(option);
    const int text = boldMetrics.height() + plainMetrics.height() + d->lineGap;
    return QSize(qMax(qMin(name, kPopupNameLimit), info) + 2 * d->spacing + d->rightMargin + d->leftMargin
                     + box.width(),
                 d->topMargin + d->bottomMargin + qMax(box.height(), text));
}
