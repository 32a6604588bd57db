/*
 * Paints style items as tiles: a preview cut to the tile, an optional badge and a shadowed name at
 * the bottom. paint takes the tile from sizeHint, has ScalePreviewToTile fit the picture, and
 * draws from back to front. Margins, colors and font come from KTResource, with fallbacks for
 * margins and colors.
 */
#include "KTStyleDelegate.h"

#include <KTResource.h>
#include <VLStringHelper.h>

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

constexpr int kFilterRole = 261;

int StyleThemeInt(KTResource::ConstRole role, int fallback)
{
    const QVariant value = KTResource::GetData(role);
    return value.isValid() ? value.toInt() : fallback;
}

QColor StyleThemeColor(KTResource::ConstRole role, const QColor& fallback)
{
    const QColor color = KTResource::GetData(role).value<QColor>();
    return color.isValid() ? color : fallback;
}

QPalette WithTextColor(QPalette palette, const QColor& color)
{
    // Set in all three groups, so the color holds whichever group the style draws with.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setBrush(group, QPalette::Text, color);
    return palette;
}

} // namespace

KTStyleDelegate::KTStyleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

KTStyleDelegate::~KTStyleDelegate() = default;

QSize KTStyleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The size depends on the decoration height alone: 100 gives 143x100.
    const int h = option.decorationSize.height();
    return QSize(int(h * 1.4333333333333333), h);
}

// Scales the picture to cover the tile and cuts the excess evenly from both sides. At ratio 1, a
// 400x200 picture for a 143x100 tile becomes 200x100, and the crop takes 143 columns from 28 on.
QImage KTStyleDelegate::ScalePreviewToTile(const QSize& tile, const QImage& picture)
{
    // Also keeps the divisions by height below from meeting a zero.
    if (picture.isNull() || tile.isEmpty())
        return picture;
    const double a = double(picture.width()) / picture.height();
    const double s = double(tile.width()) / tile.height();
    const double r = picture.devicePixelRatio();
    const int k = int(r + 0.5);
    QSize target(qRound(tile.width() * double(k)), qRound(tile.height() * double(k)));
    if (a > s)
        target.setWidth(int(tile.height() * a * r + 0.5));
    else
        target.setHeight(int(tile.width() / a * r + 0.5));
    QImage scaled = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(r);
    QRect crop = scaled.rect();
    if (scaled.width() > tile.width()) {
        // The scaled image counts device pixels and the tile logical ones, hence the factor r.
        crop.setLeft(int((scaled.width() - tile.width() * r) * 0.5));
        crop.setWidth(int(tile.width() * r));
    }
    if (scaled.height() > tile.height()) {
        crop.setTop(int((scaled.height() - tile.height() * r) * 0.5));
        crop.setHeight(int(tile.height() * r));
    }
    if (crop == scaled.rect())
        return scaled;
    return scaled.copy(crop);
}

void KTStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    QStyleOptionViewItem opt(option);
    const QSize tile = sizeHint(option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const int m = StyleThemeInt(KTResource::StyleItemSelectedMargin, 3);
    const int b = StyleThemeInt(KTResource::StyleItemBottomTextMargin, 7);
    const bool selected = option.state & QStyle::State_Selected;

    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    QPoint origin = option.rect.topLeft();
    if (selected)
        origin += QPoint(m, m);
    const QImage preview = ScalePreviewToTile(tile, picture);

    opt.state &= ~QStyle::State_HasFocus;
    // opt is not filled from the index here, so this call is for the selection behind the preview,
    // not for the item's name or picture.
    if (selected)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!preview.isNull()) {
        if (selected) {
            const double r = preview.devicePixelRatio();
            // Cuts the margin off all sides, so the selection shows as a frame: at ratio 1 with m
            // = 3, a 143x100 preview gives 137x94, drawn 3 in from the corner.
            const QRect source(int(m * r), int(m * r), int(preview.width() - 2 * m * r),
                               int(preview.height() - 2 * m * r));
            painter->drawImage(origin, preview, source);
        } else {
            painter->drawImage(origin, preview);
        }
    }
    if (index.data(kFilterRole).toBool()) {
        const QPixmap badge(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:filter.png")));
        // Placed from option.rect and not origin, so the badge doesn't move when the item is
        // selected.
        painter->drawPixmap(option.rect.topLeft() + QPoint(m, m), badge);
    }

    QString name = index.data(Qt::DisplayRole).toString();
    if (!name.isEmpty()) {
        QRect text(origin, tile);
        // Both cases end at the same height, so the name doesn't jump on selection. For a 143x100
        // tile with m = 3 and b = 7, the selected text starts at 3 and is 90 high, the other
        // starts at 0 and is 93 high.
        if (selected)
            text.adjust(0, 0, -2 * m, -(m + b));
        else
            text.adjust(0, 0, 0, -b);
        name = opt.fontMetrics.elidedText(name, Qt::ElideRight, text.width());
        painter->save();
        painter->setFont(KTResource::GetData(KTResource::StyleItemFont).value<QFont>());
        const QColor shadowColor = StyleThemeColor(KTResource::StyleItemShadowTextColor, Qt::black);
        const QPoint offset = KTResource::GetData(KTResource::StyledItemShadowTextOffset).toPoint();
        const int align = Qt::AlignHCenter | Qt::AlignBottom;
        const bool enabled = opt.state & QStyle::State_Enabled;
        // The shadow goes first so that the name lies over it.
        style->drawItemText(painter, text.translated(offset), align, WithTextColor(opt.palette, shadowColor),
                            enabled, name, QPalette::Text);
        const QColor textColor = selected
            ? StyleThemeColor(KTResource::StyleSelectedItemTextColor, QColor(202, 202, 202))
            : StyleThemeColor(KTResource::StyleItemTextColor, QColor(202, 202, 202));
        style->drawItemText(painter, text, align, WithTextColor(opt.palette, textColor), enabled, name,
                            QPalette::Text);
        painter->restore();
    }
    painter->restore();
}
