/*
 * Draws a framed thumbnail whose box height comes from the delegate's view type and whose width is
 * that height times a ratio. The picture is read from the model at paint time as an image, pixmap
 * or icon, and scaled to fit inside the frame without distortion.
 */
#include "KTItemViewPictureElement.h"

#include "KTItemViewDelegate.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cmath>

KTItemViewPictureElement::KTItemViewPictureElement(int dataRole)
    : KTItemViewElement(dataRole, Fixed)
{
}

// Stores the ratio of width to height unclamped; only Width limits it.
void KTItemViewPictureElement::SetRatio(double ratio)
{
    // A broken ratio (zero, negative, not a number) falls back to square.
    m_ratio = (std::isfinite(ratio) && ratio > 0.0) ? ratio : 1.0;
}

double KTItemViewPictureElement::GetRatio() const
{
    return m_ratio;
}

int KTItemViewPictureElement::Width(const KTItemViewDelegate& delegate, const QStyleOptionViewItem&,
                                    const QModelIndex&) const
{
    const int side = KTItemViewDelegate::ThumbnailSize(delegate.GetType());
    // Zero width makes the delegate's layout hide the element, as happens for view type 0.
    if (side == 0)
        return 0;
    // Very wide or tall pictures keep a sensible box.
    const double ratio = qBound(0.25, m_ratio, 4.0);
    // With side 40, a ratio of 1.5 gives 60 pixels, while a ratio of 10 is held to 4 and gives
    // 160.
    return qMax(1, int(std::lround(side * ratio)));
}

int KTItemViewPictureElement::Height(const KTItemViewDelegate& delegate, const QStyleOptionViewItem&,
                                     const QModelIndex&) const
{
    return KTItemViewDelegate::ThumbnailSize(delegate.GetType());
}

void KTItemViewPictureElement::Paint(const KTItemViewDelegate&, QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index, const QRect& rect) const
{
    if (rect.isEmpty())
        return;
    const QVariant value = index.data(GetDataRole());
    QImage image;
    if (value.canConvert<QImage>())
        image = value.value<QImage>();
    // Each further type is tried only while no picture has been found.
    if (image.isNull() && value.canConvert<QPixmap>())
        image = value.value<QPixmap>().toImage();
    if (image.isNull() && value.canConvert<QIcon>())
        image = value.value<QIcon>().pixmap(rect.size()).toImage();
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // smaller size. The frame is drawn even without a picture.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    if (!image.isNull()) {
        // Two pixels less each way keeps the frame visible. In a 60 by 40 cell a square picture
        // becomes 38 by 38 and is drawn 11 pixels from the left and 1 from the top.
        const QImage scaled = image.scaled(rect.size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawImage(QPoint(rect.left() + (rect.width() - scaled.width()) / 2,
                                  rect.top() + (rect.height() - scaled.height()) / 2),
                           scaled);
    }
    painter->restore();
}
