#include "VLElidedToolButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// Room kept at each side of the text: the themes pad these buttons by a
// few pixels, and the style's own margin comes on top.
constexpr int kSidePadding = 6;

} // namespace

VLElidedToolButton::VLElidedToolButton(QWidget* parent) : QToolButton(parent) {}

void VLElidedToolButton::SetFullText(const QString& text)
{
    setText(text);
    setToolTip(text);
    updateGeometry();
    update();
}

QString VLElidedToolButton::ShownText() const
{
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    const int room = std::max(0, width() - 2 * (margin + kSidePadding));
    return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

QSize VLElidedToolButton::minimumSizeHint() const
{
    // As wide as an ellipsis after a few letters, however long the text.
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this);
    const QSize full = QToolButton::minimumSizeHint();
    const int shortWidth = fontMetrics().horizontalAdvance(QStringLiteral("Mmmm\u2026")) + 2 * (margin + kSidePadding);
    return QSize(std::min(full.width(), shortWidth), full.height());
}

void VLElidedToolButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text = ShownText();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
