/*
 * Shows a picture button with a shortened caption below it, as one widget. The inner tool button
 * holds the checked state and its clicks are passed on as buttonClicked, while the label shows as
 * much of the caption as fits. The full caption and the source image are kept as members, so the
 * text can be shortened afresh when the font or style changes. Picture size and widths are fixed
 * in the constructor.
 */
#include "VLRecentButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The frame the theme draws around the picture (border and padding).
constexpr int kButtonFrame = 10;

} // namespace

VLRecentButton::VLRecentButton(const QImage& image, const QString& caption, const QSize& pictureSize, int spacing,
                               QWidget* parent)
    : QWidget(parent), m_button(new QToolButton(this)), m_label(new QLabel(this)), m_pictureSize(pictureSize)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(std::max(0, spacing));
    m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_button->setIconSize(pictureSize);
    m_button->setFixedSize(pictureSize + QSize(kButtonFrame, kButtonFrame));
    m_label->setObjectName(QStringLiteral("RecentButtonCaption"));
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The width must be set before SetFileName runs below, because the caption is shortened to the
    // label's width.
    m_label->setFixedWidth(m_button->width());
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    connect(m_button, &QToolButton::clicked, this, &VLRecentButton::buttonClicked);
    SetImage(image);
    SetFileName(caption);
}

void VLRecentButton::SetFileName(const QString& caption)
{
    m_caption = caption;
    UpdateCaption();
}

void VLRecentButton::SetImage(const QImage& image)
{
    m_image = image;
    // The picture keeps its proportions inside the picture area; an empty
    // image leaves the area empty until a preview arrives.
    QPixmap picture(m_pictureSize * devicePixelRatioF());
    // With the ratio set, the painter works in logical units: at a ratio of 2, a 100 by 100
    // picture has 200 by 200 pixels but is still drawn in coordinates up to 100.
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    if (!image.isNull()) {
        // An image of 400 by 200 in an area of 100 by 100 becomes 100 by 50 and is drawn at (0,
        // 25). Smaller images are enlarged the same way.
        const QSize fitted = image.size().scaled(m_pictureSize, Qt::KeepAspectRatio);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint((m_pictureSize.width() - fitted.width()) / 2,
                                       (m_pictureSize.height() - fitted.height()) / 2),
                                fitted),
                          image);
    }
    m_button->setIcon(QIcon(picture));
}

void VLRecentButton::SetIndex(const QModelIndex& index)
{
    m_index = index;
}

void VLRecentButton::setCheckable(bool checkable)
{
    m_button->setCheckable(checkable);
}

bool VLRecentButton::isCheckable() const
{
    return m_button->isCheckable();
}

void VLRecentButton::setChecked(bool checked)
{
    m_button->setChecked(checked);
}

bool VLRecentButton::isChecked() const
{
    return m_button->isChecked();
}

void VLRecentButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The theme's font reaches the caption when the sheet is applied.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateCaption();
}

// Starts from the stored caption, not the label's text, which may already be cut. The tooltip
// carries the whole caption.
void VLRecentButton::UpdateCaption()
{
    const QFontMetrics metrics(m_label->font());
    m_label->setText(metrics.elidedText(m_caption, Qt::ElideRight, m_label->width()));
    m_label->setToolTip(m_caption);
}
