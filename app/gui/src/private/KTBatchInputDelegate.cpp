#include "KTBatchInputDelegate.h"

#include "KTBatchThumbnailManager.h"

#include <KTBatchInputModel.h>
#include <VLApplication.h>
#include <VLPixelRatioRound.h>
#include <VLStringHelper.h>
#include <VLTheme.h>

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

constexpr int kInputMargin = 3;
constexpr int kInputSpacing = 6;
const QSize kFolderIconSize(30, 25);

const BatchNodeData* InputNode(const QModelIndex& index)
{
    if (!index.isValid() || !qobject_cast<const KTBatchInputModel*>(index.model()) || !index.internalPointer())
        return nullptr;
    return &static_cast<const TreeNode<BatchNodeData>*>(index.internalPointer())->data;
}

const QImage& FolderPicture()
{
    static const QImage picture(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:imagefolder.png")));
    return picture;
}

// Fitted into box times the pixel ratio, drawn at box size.
QImage ForPainting(QImage picture, const QSize& box, int ratio)
{
    const QSize target(box.width() * ratio, box.height() * ratio);
    if (!picture.isNull() && picture.size() != target)
        picture = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// Text, folder row and folder row under the mouse, by the theme in use when
// the row is painted (a theme switch repaints); invalid for another theme.
struct InputColors
{
    QColor text;
    QColor folder;
    QColor folderHover;
};

InputColors ColorsOf(VLTheme theme)
{
    switch (theme) {
    case Dark:
        return {QColor(249, 247, 245), QColor(34, 34, 34), QColor(68, 68, 68)};
    case Light:
        return {QColor(36, 36, 36), QColor(183, 183, 183), QColor(210, 210, 210)};
    case Medium:
        return {QColor(249, 247, 245), QColor(75, 75, 75), QColor(88, 88, 88)};
    }
    return {};
}

} // namespace

KTBatchInputDelegate::KTBatchInputDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    m_pixelRatio = std::max(1, int(VLPixelRatioRound::GetPixelRatio() + 2.220446049250313e-16));
}

void KTBatchInputDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const BatchNodeData* node = InputNode(index);
    if (!node) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Without the application object (the gallery, tools) no theme is known:
    // the rows follow the palette then.
    const InputColors colors = VLApplication::GetInstance()
        ? ColorsOf(VLApplication::GetTheme())
        : InputColors {option.palette.color(QPalette::Text), option.palette.color(QPalette::AlternateBase),
                       option.palette.color(QPalette::Button)};
    painter->save();
    QStyleOptionViewItem item(option);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    if (!node->enabled)
        item.state &= ~QStyle::State_Enabled;
    item.state &= ~QStyle::State_HasFocus;
    const QRect r = item.rect;
    const bool folder = node->type == BatchNodeData::FolderNode;
    if (!folder || (item.state & QStyle::State_Selected)) {
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
    } else {
        painter->fillRect(r, (item.state & QStyle::State_MouseOver) ? colors.folderHover : colors.folder);
        QStyleOptionViewItem plain(item);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, item.widget);
    }

    const QSize box = item.decorationSize;
    if (!node->enabled) {
        const QPixmap sign = QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:warningicon.png")))
                                 .scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(((r.right() - kInputMargin) * 2 - box.width() - sign.width()) / 2,
                            (r.top() + r.bottom() - sign.height()) / 2, sign);
    }
    QImage picture;
    if (folder)
        picture = FolderPicture();
    else
        KTBatchThumbnailManager::Instance()->GetThumbnail(picture, node->fileName,
                                                          const_cast<TreeNode<BatchNodeData>*>(
                                                              static_cast<const TreeNode<BatchNodeData>*>(
                                                                  index.internalPointer())));
    picture = ForPainting(picture, folder ? kFolderIconSize : box, m_pixelRatio);
    const QSize drawn(int(std::lround(picture.width() / double(m_pixelRatio))),
                      int(std::lround(picture.height() / double(m_pixelRatio))));
    if (!picture.isNull())
        painter->drawImage(QPoint(((r.left() + kInputMargin) * 2 + box.width() - drawn.width()) / 2,
                                  (r.top() + r.bottom() - drawn.height()) / 2),
                           picture);

    QRect text = r;
    text.setLeft(r.left() + picture.width() / m_pixelRatio + 10);
    text.setRight(r.right() - 8);
    QFont bold = item.font;
    bold.setWeight(75);
    painter->setFont(bold);
    if (colors.text.isValid())
        painter->setPen(colors.text);
    const QString name = node->inputText.isEmpty() ? QFileInfo(node->fileName).fileName() : node->inputText;
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(name, Qt::ElideRight, text.width()));
    painter->restore();
}

QSize KTBatchInputDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const BatchNodeData* node = InputNode(index);
    if (!node)
        return QStyledItemDelegate::sizeHint(option, index);
    const QSize box = option.decorationSize;
    const int width = kInputMargin + 2 * (kInputSpacing + box.width()) + kInputMargin;
    if (node->type == BatchNodeData::FolderNode)
        return QSize(width, 25);
    QFont bold = option.font;
    bold.setWeight(75);
    const int lines = 3 + QFontMetrics(option.font).height() + QFontMetrics(bold).height();
    return QSize(width, kInputMargin + std::max(box.height(), lines) + kInputMargin);
}
