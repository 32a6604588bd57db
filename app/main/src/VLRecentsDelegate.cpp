/*
 * Draws the cells of a grid of recent files, each a framed preview with the file name beneath it,
 * and turns mouse presses into signals of the model. The path behind a cell comes from
 * VLRecentsModel::PathOf, and the preview is requested from the shared icon manager at each paint.
 * Until that manager has an image, the frame and name are drawn alone. The constructor sets the
 * theme colours and the pixel ratio, which painting then only reads.
 */
#include "VLRecentsDelegate.h"

#include "VLApplication.h"
#include "VLPixelRatioRound.h"
#include "VLRecentsIconManager.h"
#include "VLRecentsModel.h"
#include "VLTheme.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

VLRecentsDelegate::VLRecentsDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // The ratio is cut to a whole number, so 1.5 becomes 1. The small addend rescues a value one
    // rounding step short: 1.9999999999999998 gives 2 instead of 1.
    m_pixelRatio = std::floor(VLPixelRatioRound::GetPixelRatio() + 2.220446049250313e-16);
    switch (VLApplication::GetTheme()) {
    case Dark:
        m_highlightColor = QColor(68, 77, 158);
        m_backgroundColor = QColor(50, 50, 50);
        m_textColor = QColor(249, 247, 245);
        break;
    case Light:
        m_highlightColor = QColor(154, 166, 238);
        m_backgroundColor = QColor(235, 235, 235);
        m_textColor = QColor(36, 36, 36);
        break;
    case Medium:
        m_highlightColor = QColor(126, 139, 234);
        m_backgroundColor = QColor(98, 98, 98);
        m_textColor = QColor(249, 247, 245);
        break;
    }
}

QSize VLRecentsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(184, 168);
}

void VLRecentsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString* path = VLRecentsModel::PathOf(index);
    if (!path)
        return;
    painter->save();
    // The one-pixel inset turns 168 by 126 into 166 by 124 and leaves room for the outer half of a
    // two-pixel pen.
    const QRect frame =
        QRect(option.rect.left() + index.column() * m_columnShift, option.rect.top(), 168, 126).adjusted(1, 1, -1, -1);
    const bool highlighted = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    const int penWidth = highlighted ? 2 : 1;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(highlighted ? m_highlightColor : m_borderColor, penWidth, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->setBrush(m_backgroundColor);
    painter->drawRoundedRect(frame, 2, 2, Qt::AbsoluteSize);

    QImage image;
    VLRecentsIconManager::GetInstance()->GetIcon(image, *path);
    if (!image.isNull()) {
        // The pen's width is taken off so that the preview stays inside the border. With a
        // one-pixel pen and a ratio of 2, inner is 165 by 123, and the image is fitted into 330 by
        // 246 device pixels.
        const QSize inner = frame.size() - QSize(penWidth, penWidth);
        if (m_pixelRatio != 1) {
            image = image.scaled(QSize(qRound(inner.width() * m_pixelRatio), qRound(inner.height() * m_pixelRatio)),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
            image.setDevicePixelRatio(m_pixelRatio);
        } else if (penWidth == 2) {
            image = image.scaled(frame.size() - QSize(2, 2), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // width() and height() still count device pixels after setDevicePixelRatio, so dividing
        // gives the size to draw at: 330 by 246 at ratio 2 becomes 165 by 123.
        const QSize logical(qRound(image.width() / m_pixelRatio), qRound(image.height() / m_pixelRatio));
        // Integer division gives 0 for the thin pen and 1 for the highlighted one.
        const int half = penWidth / 2;
        const QRect area = frame.adjusted(half, half, -half, -half);
        QRect target(QPoint(0, 0), logical);
        target.moveCenter(area.center());
        painter->drawImage(target, image);
    }

    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(13);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QString name = metrics.elidedText(QFileInfo(*path).fileName(), Qt::ElideRight, 168);
    const QRect text(frame.left(), frame.bottom() + 13, 168, metrics.height() + 4);
    painter->setPen(m_textColor);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawItemText(painter, text, Qt::AlignHCenter | Qt::AlignTop, option.palette, true, name);
    painter->restore();
}

bool VLRecentsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    auto* recents = qobject_cast<VLRecentsModel*>(model);
    if (VLRecentsModel::PathOf(index) && event->type() == QEvent::MouseButtonPress && recents) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton)
            emit recents->leftClick(index);
        else if (button == Qt::RightButton)
            emit recents->rightClick(index);
        // A press of another button on a cell with a path is consumed too, without a signal.
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
