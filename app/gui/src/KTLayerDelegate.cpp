/*
 * Draws the rows of a layer list, tells which part of a row was clicked and handles renaming in
 * place. The methods ending in Rect place the parts from left to right, several of them building
 * on the previous part, and painting, MouseClick and the rename editor share them, so a change
 * there moves picture and click area together. They work in coordinates relative to the row.
 * Painting stores m_visibleWidth and m_hoverArrowRect, which the hit tests read later. Scaled
 * pictures are kept in two caches, one for theme pictures and one for thumbnails.
 */
#include "KTLayerDelegate.h"

#include <KTColorTransformBase.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <KTResource.h>
#include <KestUndoStack.h>
#include <LayerNameChangeCommand.h>
#include <LayerNameChangeCommandData.h>
#include <VLPixelRatioRound.h>
#include <VLStringHelper.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The fallback applies only when the theme has no value for the role; a stored 0 is returned as 0.
int LayerThemeInt(KTResource::ConstRole role, int fallback)
{
    const QVariant value = KTResource::GetData(role);
    return value.isValid() ? value.toInt() : fallback;
}

// A missing value and one that does not convert to a colour both give an invalid QColor, and so
// the fallback.
QColor LayerThemeColor(KTResource::ConstRole role, const QColor& fallback)
{
    const QColor color = KTResource::GetData(role).value<QColor>();
    return color.isValid() ? color : fallback;
}

QPixmap LayerThemePixmap(const QString& name)
{
    return QPixmap(VLStringHelper::DPIAdjustImageName(name));
}

// A theme picture scaled to the logical size on the pixmap's own ratio.
QPixmap ScaledThemePixmap(const QString& name, const QSize& size)
{
    QPixmap pixmap = LayerThemePixmap(name);
    if (pixmap.isNull())
        return pixmap;
    const qreal dpr = pixmap.devicePixelRatio();
    // The target is in device pixels: 16 x 16 at a ratio of 2 becomes 32 x 32. Setting the ratio
    // afterwards makes it paint as 16 x 16 again.
    QPixmap scaled = pixmap.scaled(qRound(size.width() * dpr), qRound(size.height() * dpr), Qt::IgnoreAspectRatio,
                                   Qt::FastTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

// The four open corner brackets of a rectangle.
QPainterPath LayerBorderPath(const QRectF& b)
{
    const qreal x1 = b.left(), y1 = b.top(), x2 = b.left() + b.width(), y2 = b.top() + b.height();
    // The arms take a quarter of each side, so a 40 x 20 rectangle gets arms 10 long horizontally
    // and 5 vertically, with the middle half of each side open.
    const qreal qw = b.width() * 0.25, qh = b.height() * 0.25;
    QPainterPath path;
    path.moveTo(x1, y1 + qh);
    path.lineTo(x1, y1);
    path.lineTo(x1 + qw, y1);
    path.moveTo(x2 - qw, y1);
    path.lineTo(x2, y1);
    path.lineTo(x2, y1 + qh);
    path.moveTo(x2, y2 - qh);
    path.lineTo(x2, y2);
    path.lineTo(x2 - qw, y2);
    path.moveTo(x1 + qw, y2);
    path.lineTo(x1, y2);
    path.lineTo(x1, y2 - qh);
    return path;
}

QCheckBox* TemplateCheckBox(const char* name, const QString& sheet)
{
    auto* box = new QCheckBox;
    box->setObjectName(QLatin1String(name));
    box->setStyleSheet(sheet);
    return box;
}

} // namespace

// Reads the border widths and margin from the theme first, because UpdateThumbnailGeometry
// computes the row height from them. The template widget has no parent and is deleted in the
// destructor; the widgets placed in its layouts become its children and go with it.
KTLayerDelegate::KTLayerDelegate(double ratio, Type type, KTColorTransformBase* transform, QObject* parent)
    : QStyledItemDelegate(parent), m_type(type), m_ratio(ratio), m_transform(transform)
{
    m_external = LayerThemeInt(KTResource::LayerSelectionExternalBorderWidth, 1);
    m_middle = LayerThemeInt(KTResource::LayerSelectionMiddleBorderWidth, 1);
    const QVariant margins = KTResource::GetData(KTResource::InternalLayerMargins);
    m_leftMargin = margins.isValid() ? margins.toRect().left() : 5;

    // The row template: never shown, it keeps the thumbnail label sizes and
    // gives the first row width.
    m_template = new QWidget;
    m_template->setObjectName(QStringLiteral("LayerDelegate"));
    m_template->setWindowTitle(QStringLiteral("LayerDelegate"));
    m_template->setAutoFillBackground(false);
    // The width matters beyond the template: UpdateThumbnailGeometry takes it as the width of the
    // size hint until SetWidth is called.
    m_template->resize(404, 43);
    auto* grid = new QGridLayout(m_template);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    grid->addLayout(row, 0, 0);
    auto* visibleFrame = new QFrame;
    visibleFrame->setObjectName(QStringLiteral("m_pVisibleFrame"));
    visibleFrame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    visibleFrame->setMaximumWidth(28);
    visibleFrame->setFrameShape(QFrame::NoFrame);
    auto* frameGrid = new QGridLayout(visibleFrame);
    frameGrid->setObjectName(QStringLiteral("gridLayout"));
    frameGrid->setSpacing(0);
    frameGrid->setContentsMargins(5, 2, 5, 2);
    QCheckBox* eye = TemplateCheckBox(
        "m_pVisibleChb", QStringLiteral("QCheckBox { max-width: 18px; max-height: 18px; } QCheckBox::indicator { width: "
                                        "16px; height: 16px; border: 1px solid rgb(132, 132, 132); } "
                                        "QCheckBox::indicator:checked { image: url(theme:eye); }"));
    eye->setChecked(true);
    frameGrid->addWidget(eye, 0, 0);
    row->addWidget(visibleFrame);
    auto* thumbs = new QHBoxLayout;
    thumbs->setObjectName(QStringLiteral("horizontalLayout"));
    m_layerThumbLabel = new QLabel;
    m_layerThumbLabel->setObjectName(QStringLiteral("m_pLayerThumbnail"));
    m_layerThumbLabel->setPixmap(LayerThemePixmap(QStringLiteral("theme:picture")));
    thumbs->addWidget(m_layerThumbLabel);
    QCheckBox* link = TemplateCheckBox(
        "m_pLinkChb", QStringLiteral("QCheckBox::indicator { width: 9px; height: 16px; } "
                                     "QCheckBox::indicator:checked { image: url(theme:link); }"));
    link->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    link->setIcon(QIcon(QStringLiteral("theme:link")));
    thumbs->addWidget(link);
    m_maskThumbLabel = new QLabel;
    m_maskThumbLabel->setObjectName(QStringLiteral("m_pMaskThumbnail"));
    m_maskThumbLabel->setPixmap(LayerThemePixmap(QStringLiteral("theme:layermask")));
    thumbs->addWidget(m_maskThumbLabel);
    row->addLayout(thumbs);
    auto* texts = new QVBoxLayout;
    texts->setObjectName(QStringLiteral("verticalLayout"));
    texts->setSpacing(2);
    texts->setContentsMargins(2, 0, 2, 0);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("m_pTextLbl"));
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    texts->addWidget(text);
    auto* info = new QLabel;
    info->setObjectName(QStringLiteral("m_pInfoLbl"));
    info->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    info->hide();
    m_infoLabel = info;
    texts->addWidget(info);
    row->addLayout(texts);
    QCheckBox* lock = TemplateCheckBox(
        "m_pLockChb", QStringLiteral("QCheckBox::indicator { width: 12px; height: 16px; } "
                                     "QCheckBox::indicator:checked { image: url(theme:fulllock); } "
                                     "QCheckBox::indicator:indeterminate { image: url(theme:partiallylock); }"));
    lock->setTristate(true);
    row->addWidget(lock);

    // White with grey 2 x 2 squares at (0, 0) and (2, 2).
    m_checkerboard = QImage(4, 4, QImage::Format_ARGB32);
    m_checkerboard.fill(Qt::white);
    {
        // The braces end this painter before the image is used as a brush.
        QPainter p(&m_checkerboard);
        p.fillRect(0, 0, 2, 2, Qt::gray);
        p.fillRect(2, 2, 2, 2, Qt::gray);
    }
    // Needs the template and both thumbnail labels, as it reads the width of the first and sets
    // the sizes of the others.
    UpdateThumbnailGeometry();
    // This size sets how far the folder icon, link and click areas of a group row are moved to the
    // right of the arrow. An image that cannot be loaded gives 0 x 0, which leaves the arrow no
    // click area.
    m_arrowSize = QImage(QStringLiteral("theme:combo_arrow_small.png")).size();
}

// Only the template is deleted here; the colour transform and the undo stack are left alone.
KTLayerDelegate::~KTLayerDelegate()
{
    delete m_template;
}

// Derives the thumbnail box, the folder icon size and the row height from the type and from
// m_ratio, which is width divided by height. With border widths of 1 and 1, d is 6. Small
// thumbnails at ratio 0.5 keep the row height 6 + 28 = 34 and narrow the box from 30 to 15.
void KTLayerDelegate::UpdateThumbnailGeometry()
{
    const int e = m_external, m = m_middle;
    const int d = 3 * (e + m);
    int height = 0;
    switch (m_type) {
    case NoThumbnails:
        m_thumbBox = QSize(15, 15);
        m_iconSize = QSize(13, 13);
        height = 2 * (e + m) + 24;
        break;
    case SmallThumbnails:
        m_thumbBox = QSize(30, 28);
        m_iconSize = QSize(13, 13);
        height = d + 28;
        break;
    case MediumThumbnails:
        m_thumbBox = QSize(44, 38);
        m_iconSize = QSize(16, 16);
        height = d + 38;
        break;
    case LargeThumbnails:
        m_thumbBox = QSize(60, 50);
        m_iconSize = QSize(20, 20);
        height = d + 50;
        break;
    }
    // Wide pictures reduce the box height instead, and the row follows it down to a floor of 24.
    // Small thumbnails at ratio 2 get a box of 30 x 14 and, with d at 6, a row height of 6 + 24 =
    // 30. This replaces the height chosen in the switch, also for NoThumbnails.
    if (m_ratio >= 1.0) {
        if (m_type != NoThumbnails)
            m_thumbBox.setHeight(int(m_thumbBox.height() / m_ratio));
        height = d + std::max(24, m_thumbBox.height());
    } else if (m_ratio != 0.0 && m_type != NoThumbnails) {
        m_thumbBox.setWidth(int(m_thumbBox.width() * m_ratio));
    }
    m_sizeHint = QSize(m_template->width(), height);
    m_template->resize(m_sizeHint);
    // Minimum and maximum are set alike, which fixes the labels to the box whatever the template's
    // layout would give them.
    for (QLabel* label : {m_layerThumbLabel, m_maskThumbLabel}) {
        label->setMinimumSize(m_thumbBox);
        label->setMaximumSize(m_thumbBox);
    }
}

// Changes only the width of the size hint; the row height stays as UpdateThumbnailGeometry left
// it. DrawItem and updateEditorGeometry cut the row to this width.
void KTLayerDelegate::SetWidth(int width)
{
    m_template->setMaximumWidth(width - 1);
    m_template->resize(width - 1, m_template->sizeHint().height());
    m_sizeHint.setWidth(width);
}

void KTLayerDelegate::SetHistoryStack(KestUndoStack* stack)
{
    m_stack = stack;
}

void KTLayerDelegate::ShowLayerInfo(bool show)
{
    m_infoLabel->setVisible(show);
    m_layerInfo = show;
}

// A mask counts as present when the model delivers a non-null mask thumbnail. LinkRect, and
// through it MaskThumbRect and TextRect, depend on this answer.
bool KTLayerDelegate::HasMask(const QModelIndex& index) const
{
    return !index.data(KTDocumentModel::MaskThumbnailRole).value<QImage>().isNull();
}

// ---------------------------------------------------------------------------
// Geometry

int KTLayerDelegate::Indent(const QModelIndex& index, int perLevel) const
{
    int indent = index.data(KTDocumentModel::ClippingMaskRole).toBool() ? 15 : 0;
    return indent + perLevel * index.data(KTDocumentModel::GroupDepthRole).toInt();
}

// The width comes from the last DrawItem call, which sets it from the row height.
QRect KTLayerDelegate::VisibleRect(const QRect& r) const
{
    return QRect(r.left(), r.top(), m_visibleWidth, r.height());
}

// Fits the picture's proportions into the row height less borders and spacing, and then into the
// width of the box. With border widths of 1, ratio 2 and small thumbnails, r is 28 high: h is 28 -
// 10 - 1 = 17 and w would be 34, above the box width of 30, so the result is 30 x 15.
QRect KTLayerDelegate::LayerThumbRect(const QRect& r, const QModelIndex& index) const
{
    const double k = m_type == NoThumbnails ? 1.0 : m_ratio;
    double h = r.height() - 2 * (m_external + m_middle + 3) - 1;
    double w = h * k;
    if (w > m_thumbBox.width()) {
        h = m_thumbBox.width() / k;
        w = m_thumbBox.width();
    }
    return QRect(m_visibleWidth + 4 + m_leftMargin + r.left() + Indent(index, 17),
                 r.top() + m_middle + m_external + 3 + 1, int(w), int(h));
}

// This is an anchor rather than a drawn area: its top lies at half the row height, and DrawGroup
// places the arrow and the folder icon relative to it. A ratio of 0 counts as 1 to keep the
// division defined. At ratio 2 an icon width of 13 gives a height of 6.
QRect KTLayerDelegate::GroupRect(const QRect& r, const QModelIndex& index) const
{
    const double ratio = m_ratio == 0.0 ? 1.0 : m_ratio;
    return QRect(m_leftMargin + r.left() + Indent(index, 15) + m_visibleWidth + 4, r.height() / 2, m_iconSize.width(),
                 int(m_iconSize.width() / ratio));
}

// Without a mask there is no link, and the invalid rectangle tells MaskThumbRect, TextRect and
// DrawItem so. For a group the anchor is moved by the arrow width to clear the arrow. The place is
// reserved even if the mask is not linked, so the mask does not jump when the link is switched.
QRect KTLayerDelegate::LinkRect(const QRect& r, const QModelIndex& index) const
{
    if (!HasMask(index))
        return QRect();
    const QRect base = index.data(KTDocumentModel::GroupRole).toBool()
                           ? GroupRect(r, index).translated(m_arrowSize.width(), 0)
                           : LayerThumbRect(r, index);
    return QRect(base.right() + m_hSpacing + 4, base.center().y() - 8, m_linkSize.width(), m_linkSize.height());
}

// Follows the link and copies top and size from the layer thumbnail, so both pictures line up. A
// group has no layer thumbnail of its own, but its mask uses the same measures.
QRect KTLayerDelegate::MaskThumbRect(const QRect& r, const QModelIndex& index) const
{
    const QRect link = LinkRect(r, index);
    if (!link.isValid())
        return QRect();
    const QRect thumb = LayerThumbRect(r, index);
    return QRect(link.right() + m_hSpacing + 4, thumb.top(), thumb.width(), thumb.height());
}

// The name starts after the last part present: the mask if there is one, else the folder icon of a
// group or the layer thumbnail. It ends before the lock column. In a narrow or deeply indented row
// the width can drop to zero or below, which DrawText catches as an invalid rectangle.
QRect KTLayerDelegate::TextRect(const QRect& r, const QModelIndex& index) const
{
    QRect base = MaskThumbRect(r, index);
    if (!base.isValid()) {
        base = index.data(KTDocumentModel::GroupRole).toBool()
                   ? GroupRect(r, index).translated(m_iconSize.width(), 0)
                   : LayerThumbRect(r, index);
    }
    base.translate(base.width() + m_hSpacing + 4, 0);
    return QRect(base.left(), r.top(), r.right() - m_lockWidth - m_hSpacing - 1 - base.left(), r.height() - 1);
}

// Lies to the left of the thumbnail, in the room that Indent adds for clipped layers.
QRect KTLayerDelegate::ClippingMaskRect(const QRect& r, const QModelIndex& index) const
{
    const QRect thumb = LayerThumbRect(r, index);
    return QRect(thumb.left() - m_hSpacing - m_clipSize.width() - 2, thumb.center().y() - 6, m_clipSize.width(),
                 m_clipSize.height());
}

QRect KTLayerDelegate::LockRect(const QRect& r) const
{
    return QRect(r.right() - m_lockWidth - 1, r.top(), m_lockWidth, r.height());
}

QRect KTLayerDelegate::GroupArrowRect(const QRect& r, const QModelIndex& index) const
{
    // The closed arrow is drawn above the anchor and the open one hangs
    // below it (DrawGroup): the area covers both, so a click on the arrow
    // as it is shown collapses or expands the group.
    const QRect anchor = GroupRect(r, index);
    return QRect(anchor.left(), anchor.top() - m_arrowSize.height(), m_arrowSize.width(),
                 2 * m_arrowSize.height());
}

QRect KTLayerDelegate::GroupIconRect(const QRect& r, const QModelIndex& index) const
{
    const QRect anchor = GroupRect(r, index);
    return QRect(anchor.left() + m_arrowSize.width(), anchor.top() - m_arrowSize.height(),
                 m_arrowSize.width() + m_iconSize.width(), m_iconSize.height());
}

// ---------------------------------------------------------------------------
// Hit tests

int KTLayerDelegate::MouseClick(const QModelIndex& index, const QPoint& point, const QRect& rect)
{
    QMutexLocker lock(&m_mutex);
    const QRect r = QRect(QPoint(0, 0), rect.size()).adjusted(1, 1, -1, -1);
    if (index.isValid() && VisibleRect(r).contains(point))
        return VisibilityArea;
    const bool group = index.data(KTDocumentModel::GroupRole).toBool();
    if (group) {
        if (GroupArrowRect(r, index).contains(point))
            return GroupArrowArea;
        if (GroupIconRect(r, index).contains(point))
            return GroupIconArea;
    } else if (LayerThumbRect(r, index).contains(point)) {
        return LayerThumbnailArea;
    }
    // For groups the link is not reported; the click goes on to the mask and name tests.
    if (!group && LinkRect(r, index).contains(point))
        return LinkArea;
    if (MaskThumbRect(r, index).contains(point))
        return MaskThumbnailArea;
    if (TextRect(r, index).contains(point))
        return NameArea;
    return NoArea;
}

// Returns true only if the pointer entered or left the arrow area, which tells the caller that the
// arrow's look has changed. The point is relative to the row, like m_hoverArrowRect, which
// DrawGroup stores while painting. DrawGroup uses m_hoverRow to highlight the arrow of that row
// alone.
bool KTLayerDelegate::UpdateGroupIndex(const QModelIndex& index, const QPoint& point, const QRect&)
{
    if (!index.data(KTDocumentModel::GroupRole).toBool())
        return false;
    const bool inside = m_hoverArrowRect.contains(point);
    if (inside == m_hover)
        return false;
    m_hoverRow = index.row();
    m_hover = inside;
    return true;
}

// ---------------------------------------------------------------------------
// Painting

void KTLayerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    DrawItem(painter, option, index);
    painter->restore();
}

void KTLayerDelegate::DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Moves the origin to the row's corner, which lets the geometry methods give the same results
    // here as in MouseClick.
    painter->translate(option.rect.topLeft());
    QRect r = QRect(QPoint(0, 0), option.rect.size()).adjusted(1, 1, -1, -1);
    if (r.width() > m_sizeHint.width())
        r.setWidth(m_sizeHint.width());
    // Has to be set before the first rectangle is computed, because the positions of the parts
    // right of the visibility cell include it. A value of r.height() + 1 makes the cell square: a
    // row 34 high has r 32 high and a cell of 33 x 33.
    m_visibleWidth = r.height() + 1;
    const int v = m_visibleWidth;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();

    painter->save();
    const QRect cell(r.left(), r.top() - 1, v, r.height() + 1);
    QStyleOptionViewItem check = option;
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    // Only the size of the indicator is taken from the style; the position is replaced by the
    // centre of the visibility cell.
    QRect checkRect(QPoint(), style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, option.widget).size());
    checkRect.moveCenter(cell.center());
    const QColor label = index.data(KTDocumentModel::ColorLabelRole).value<QColor>();
    if (label.isValid() && label.alpha() > 0)
        painter->fillRect(cell, label);
    QStyleOptionViewItem background = option;
    background.rect = r;
    // The style paints the plain background without selection, hover or focus, as the selection is
    // filled below in the theme's colour. Text and icon are cleared because DrawText and the
    // thumbnail methods draw them.
    background.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    background.text.clear();
    background.icon = QIcon();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    if (option.state & QStyle::State_Selected) {
        // Starts one pixel after the visibility cell, at x = 34 for a cell of 33, so the eye and
        // the colour label stay visible in a selected row.
        const QRect fill = r.translated(v + 1 - r.left(), -r.top());
        painter->fillRect(fill, LayerThemeColor(KTResource::LayerSelectionColor, QColor(78, 132, 196)));
    }
    check.rect = checkRect;
    check.state &= ~QStyle::State_HasFocus;
    // A layer hidden through its group shows a disabled indicator, while the check mark still
    // follows its own visibility.
    if (index.data(KTDocumentModel::InheritedHiddenRole).toBool())
        check.state &= ~QStyle::State_Enabled;
    // Both flags are cleared first so that exactly one of them is set; the state passed in by the
    // view may already hold either.
    check.state &= ~(QStyle::State_On | QStyle::State_Off);
    check.state |= index.data(KTDocumentModel::VisibleRole).toBool() ? QStyle::State_On : QStyle::State_Off;
    // The style's indicator, drawn once per state, style and palette (a new
    // theme brings a new palette) into a picture.
    const QString checkKey = QStringLiteral("check %1 %2x%3 %4 %5")
                                 .arg(int(check.state & (QStyle::State_On | QStyle::State_Enabled)))
                                 .arg(checkRect.width())
                                 .arg(checkRect.height())
                                 .arg(quintptr(style))
                                 .arg(check.palette.cacheKey());
    QPixmap indicator = m_pixmapCache.value(checkKey);
    if (indicator.isNull()) {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        indicator = QPixmap(checkRect.size() * dpr);
        indicator.setDevicePixelRatio(dpr);
        indicator.fill(Qt::transparent);
        QPainter picture(&indicator);
        QStyleOptionViewItem at = check;
        at.rect = QRect(QPoint(), checkRect.size());
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &at, &picture, option.widget);
        // Painting ends before the pixmap goes into the cache, so the cache shares the finished
        // picture.
        picture.end();
        m_pixmapCache.insert(checkKey, indicator);
    }
    painter->drawPixmap(checkRect.topLeft(), indicator);
    const uint locks = index.data(KTDocumentModel::LockFlagsRole).toUInt();
    if (locks != 0) {
        const QPixmap lock = ThemePixmap(
            (locks & 8) ? QStringLiteral("theme:fulllock.png") : QStringLiteral("theme:partiallylock.png"), QSize(16, 16));
        if (!lock.isNull()) {
            const qreal dpr = lock.devicePixelRatio();
            const QPoint centre = LockRect(r).center();
            // The pixmap's size is in device pixels and must be divided by its ratio to centre it.
            // A 32 pixel picture at ratio 2 is moved by 16 / 2 = 8.
            painter->drawPixmap(centre - QPoint(int((lock.width() / 2) / dpr), int((lock.height() / 2) / dpr)), lock);
        }
    }
    painter->restore();

    const bool group = index.data(KTDocumentModel::GroupRole).toBool();
    if (!group) {
        DrawLayerThumb(painter, LayerThumbRect(r, index), index);
        if (index.data(KTDocumentModel::ClippingMaskRole).toBool()) {
            const QRect mark = ClippingMaskRect(r, index);
            painter->drawPixmap(mark.topLeft(), ThemePixmap(QStringLiteral("theme:clippingmask_tab.png"), mark.size()));
        }
    }
    DrawGroup(painter, r, index);
    const QRect mask = MaskThumbRect(r, index);
    if (mask.isValid())
        DrawMaskThumb(painter, mask, index);
    const QRect link = LinkRect(r, index);
    if (link.isValid() && index.data(KTDocumentModel::MaskLinkedRole).toBool())
        painter->drawPixmap(link.topLeft(), ThemePixmap(QStringLiteral("theme:link.png"), link.size()));
    DrawText(painter, option, TextRect(r, index), index);
}

// An invalid size means the picture's natural size. Null results are cached as well, so a picture
// that cannot be loaded is not tried again on later paints.
QPixmap KTLayerDelegate::ThemePixmap(const QString& name, const QSize& size) const
{
    const QString key = name + QLatin1Char(' ') + QString::number(size.width()) + QLatin1Char('x')
                        + QString::number(size.height());
    auto found = m_pixmapCache.constFind(key);
    if (found != m_pixmapCache.constEnd())
        return found.value();
    const QPixmap made = size.isValid() ? ScaledThemePixmap(name, size) : LayerThemePixmap(name);
    m_pixmapCache.insert(key, made);
    return made;
}

// Scales the layer image into the box, applies the colour transform and lays the result over a
// checkerboard that shows through transparent parts. The aspect ratio is kept, so the result can
// be smaller than the box. QImage gives changed pixels a new cacheKey, so an edited thumbnail
// misses the cache and is built again.
QImage KTLayerDelegate::AdjustThumbnailLayerImage(const QImage& image, const QSize& box) const
{
    // Width and height share one number, the width in the upper 32 bits. Without the size in the
    // key, a picture made for another box would be returned.
    const QPair<qint64, quint64> key(image.cacheKey(), (quint64(uint(box.width())) << 32) | uint(box.height()));
    auto found = m_thumbnailCache.constFind(key);
    if (found != m_thumbnailCache.constEnd())
        return found.value();
    // Old thumbnails are not looked up again once replaced: start over
    // before the cache outgrows a few screens of rows.
    if (m_thumbnailCache.size() > 2048)
        m_thumbnailCache.clear();
    const qreal dpr = image.devicePixelRatio();
    // Scales to device pixels: a box of 30 x 28 at a ratio of 1.5 gives at most 45 x 42. The
    // conversion comes before the transform, which thus receives ARGB32 pixels whatever the source
    // format was.
    QImage scaled = image.scaled(qRound(box.width() * dpr), qRound(box.height() * dpr), Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32);
    if (m_transform)
        (*m_transform)(scaled);
    QImage result(scaled.size(), scaled.format());
    // Cleared first: the checkerboard is drawn over what is there (its own
    // pixels may be translucent), and at a fractional ratio its rectangle
    // in device pixels may leave the last row or column out.
    result.fill(Qt::transparent);
    result.setDevicePixelRatio(dpr);
    {
        QPainter p(&result);
        QBrush brush(m_checkerboard);
        // Doubles the 4 x 4 tile, giving squares of 4 x 4 logical pixels.
        brush.setTransform(QTransform::fromScale(2, 2));
        p.fillRect(QRect(QPoint(), result.size() / dpr), brush);
        // Gives both images the same ratio; otherwise the layer would be drawn at another scale
        // than the result it is painted into.
        scaled.setDevicePixelRatio(dpr);
        p.drawImage(0, 0, scaled);
    }
    // Kept in the painting format, so later paints only copy it.
    result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_thumbnailCache.insert(key, result);
    return result;
}

// A layer without a thumbnail still gets its frame. Without thumbnails a theme picture stands in
// for the image.
void KTLayerDelegate::DrawLayerThumb(QPainter* painter, const QRect& box, const QModelIndex& index) const
{
    const QPointF at(box.left() - 0.5, box.top() - 0.5);
    if (m_type != NoThumbnails) {
        const QImage image = index.data(KTDocumentModel::LayerThumbnailRole).value<QImage>();
        if (!image.isNull())
            painter->drawImage(at, AdjustThumbnailLayerImage(image, box.size()));
    } else {
        painter->drawPixmap(at, ThemePixmap(QStringLiteral("theme:picture.png"), box.size()));
    }
    DrawFrame(painter, box, index.data(KTDocumentModel::LayerSelectedRole).toBool());
}

// Differs from the layer thumbnail in that the mask is stretched to fill the box and gets neither
// colour transform nor checkerboard. A disabled mask is crossed out in red before the frame is
// drawn on top.
void KTLayerDelegate::DrawMaskThumb(QPainter* painter, const QRect& box, const QModelIndex& index) const
{
    const QPointF at(box.left() - 0.5, box.top() - 0.5);
    if (m_type != NoThumbnails) {
        const QImage image = index.data(KTDocumentModel::MaskThumbnailRole).value<QImage>();
        if (!image.isNull()) {
            // Masks share the cache of the layer thumbnails: a mask image
            // is never a layer's, and the top bit keeps the keys apart.
            const QPair<qint64, quint64> key(image.cacheKey(),
                                             (1ull << 63) | (quint64(uint(box.width())) << 32) | uint(box.height()));
            QImage scaled = m_thumbnailCache.value(key);
            if (scaled.isNull()) {
                const qreal dpr = image.devicePixelRatio();
                scaled = image
                             .scaled(qRound(box.width() * dpr), qRound(box.height() * dpr), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                scaled.setDevicePixelRatio(dpr);
                if (m_thumbnailCache.size() > 2048)
                    m_thumbnailCache.clear();
                m_thumbnailCache.insert(key, scaled);
            }
            painter->drawImage(at, scaled);
        }
    } else {
        painter->drawPixmap(at, ThemePixmap(QStringLiteral("theme:layermask.png"), box.size()));
    }
    if (!index.data(KTDocumentModel::MaskEnabledRole).toBool()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::red, 2));
        painter->drawLine(box.topLeft(), box.bottomRight());
        painter->drawLine(box.bottomLeft(), box.topRight());
        painter->restore();
    }
    DrawFrame(painter, box, index.data(KTDocumentModel::MaskSelectedRole).toBool());
}

// Draws a thin black outline around the picture and, for a selected one, adds corner brackets
// outside and a second rectangle inside it.
void KTLayerDelegate::DrawFrame(QPainter* painter, const QRect& box, bool selected) const
{
    painter->save();
    QPen black(Qt::black);
    black.setCosmetic(true);
    painter->setBrush(Qt::NoBrush);
    // Puts the outline just outside the picture, as drawRect draws its right and bottom lines at
    // left + width and top + height. For a box covering x from 43 to 63, the lines fall on 42 and
    // 64.
    QRect b = box.adjusted(-1, -1, 0, 0);
    if (!selected) {
        painter->setPen(black);
        painter->drawRect(b);
        painter->restore();
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(black);
    painter->drawRect(b);
    // Half the pen width, but at least 1, keeps the strokes apart. With widths of 4 and 2, e is 2
    // and the brackets lie f = 4 outside b; then e grows to 3 and the inner rectangle lies 3
    // inside. Widths of 1 and 1 give 2 and 2.
    int e = std::max(1, m_external / 2);
    const int f = m_middle + e;
    painter->setPen(QPen(LayerThemeColor(KTResource::LayerSelectionExternalBorderColor, Qt::black), m_external,
                         Qt::SolidLine));
    painter->drawPath(LayerBorderPath(b.adjusted(-f, -f, f, f)));
    e += std::max(1, m_middle / 2);
    painter->setPen(
        QPen(LayerThemeColor(KTResource::LayerSelectionMiddleBorderColor, Qt::white), m_middle, Qt::SolidLine));
    painter->drawRect(b.adjusted(e, e, -e, -e));
    painter->restore();
}

void KTLayerDelegate::DrawGroup(QPainter* painter, const QRect& r, const QModelIndex& index) const
{
    if (!index.data(KTDocumentModel::GroupRole).toBool())
        return;
    const QRect anchor = GroupRect(r, index);
    if (!anchor.isValid())
        return;
    QPixmap arrow = ThemePixmap(m_hover && m_hoverRow == index.row() ? QStringLiteral("theme:combo_arrow_small.png")
                                                                     : QStringLiteral("theme:combo_arrow_small_disable.png"),
                                QSize());
    // Stored for UpdateGroupIndex, which is called between paints and compares the pointer with
    // it.
    m_hoverArrowRect = GroupArrowRect(r, index);
    const bool collapsed = index.data(KTDocumentModel::GroupCollapsedRole).toBool();
    if (!arrow.isNull()) {
        if (collapsed) {
            const qreal dpr = arrow.devicePixelRatio();
            // The arrow picture shows the open state and is turned for a collapsed group. The
            // ratio is read before and set again after the turn so that the arrow keeps its
            // logical size.
            arrow = arrow.transformed(QTransform().rotate(-90), Qt::FastTransformation);
            arrow.setDevicePixelRatio(dpr);
            const double p = std::max(1.0, VLPixelRatioRound::GetPixelRatio());
            const int s = arrow.width();
            // Lifts the arrow above the anchor and moves it half its width to the right. An arrow
            // 16 wide at a pixel ratio of 2 is moved by (4, -8).
            painter->drawPixmap(anchor.topLeft() + QPoint(int(s * 0.5 / p), int(-s / p)), arrow);
        } else {
            painter->drawPixmap(anchor.topLeft(), arrow);
        }
    }
    const QString iconName = collapsed ? QStringLiteral("theme:group_closed_32.png")
                                       : QStringLiteral("theme:group_open_32.png");
    // The suffix separates this entry from those of ThemePixmap, whose keys end in a size. The two
    // scale differently: here the aspect ratio is kept and the icon may exceed m_iconSize in one
    // direction.
    const QString iconKey = iconName + QStringLiteral(" folder");
    QPixmap icon = m_pixmapCache.value(iconKey);
    if (icon.isNull()) {
        icon = LayerThemePixmap(iconName);
        // A picture that failed to load is not cached, so the next paint tries again.
        if (!icon.isNull()) {
            const qreal dpr = icon.devicePixelRatio();
            icon = icon.scaled(int(dpr * m_iconSize.width()), int(dpr * m_iconSize.height()),
                               Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
            icon.setDevicePixelRatio(dpr);
            m_pixmapCache.insert(iconKey, icon);
        }
    }
    if (!icon.isNull())
        painter->drawPixmap(anchor.topLeft() + QPoint(m_arrowSize.width(), -(icon.height() / 2)), icon);
}

// The name takes its colour from the selection state and is shortened with an ellipsis at the
// right if it does not fit. Nothing is drawn if no width is left.
void KTLayerDelegate::DrawText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                               const QModelIndex& index) const
{
    if (!index.isValid() || !rect.isValid())
        return;
    painter->save();
    painter->setPen(option.state & QStyle::State_Selected
                        ? LayerThemeColor(KTResource::LayerSelectionTextColor, QColor(255, 255, 255))
                        : LayerThemeColor(KTResource::LayerTextColor, QColor(202, 202, 202)));
    // Works on a copy of the view's font. The first row has no sibling above it, so the index is
    // invalid and the name is not underlined.
    QFont font = option.font;
    // A clipping base: the layer right under a clipping mask, not one itself.
    const QModelIndex above = index.sibling(index.row() - 1, index.column());
    font.setUnderline(!index.data(KTDocumentModel::ClippingMaskRole).toBool() && above.isValid()
                      && above.data(KTDocumentModel::ClippingMaskRole).toBool());
    painter->setFont(font);
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QSize KTLayerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_sizeHint;
}

// ---------------------------------------------------------------------------
// Renaming

QWidget* KTLayerDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    return new QLineEdit(parent);
}

void KTLayerDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::DisplayRole).toString());
}

// Renames through the document rather than through setData of the model. The view's model must
// itself be a KTDocumentModel: with a proxy model in between the cast gives null and the edit is
// dropped. Layer numbers start at 1, so row 0 becomes layer 1.
void KTLayerDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    auto* layers = qobject_cast<KTDocumentModel*>(model);
    if (!index.isValid() || !line || !layers)
        return;
    SetLayerName(uint(index.row() + 1), layers->GetDocument(), line->text());
}

void KTLayerDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // Repeats the row rectangle of DrawItem, including the cut to the hint width, so that the
    // editor covers the painted name. TextRect answers relative to the row, hence the translation
    // back to the view's coordinates; two pixels are taken off at top and bottom.
    QRect r = QRect(QPoint(0, 0), option.rect.size()).adjusted(1, 1, -1, -1);
    if (r.width() > m_sizeHint.width())
        r.setWidth(m_sizeHint.width());
    line->setMinimumWidth(0);
    line->setGeometry(TextRect(r, index).translated(option.rect.topLeft()).adjusted(0, 2, 0, -2));
}

// The index counts from 1, as setModelData passes it. With a stack the rename becomes a command on
// it and the document is not changed directly here. Without a document nothing happens.
void KTLayerDelegate::SetLayerName(uint index, KTDocumentInterface* document, const QString& name) const
{
    if (!document)
        return;
    if (!m_stack) {
        // Without a history the rename is a direct change the file keeps.
        if (document->SetLayerName(index, name))
            document->MarkDirectChange();
        return;
    }
    auto* data = new LayerNameChangeCommandData;
    data->SetLayerID(index);
    // The old name is read before the push, while the document still holds it.
    data->SetOldName(document->GetLayerName(index));
    data->SetNewName(name);
    auto* command = new LayerNameChangeCommand(document);
    command->setText(QCoreApplication::translate("QObject", "Set layer name"));
    // The data object is handed to the command and the command to the stack; neither is deleted
    // here.
    command->SetCommandData(data);
    m_stack->push(command);
}
