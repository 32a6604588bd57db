/*
 * Paints and measures the rows of the batch input tree, and supplies the painting helpers declared
 * in the header. Both paint and sizeHint first resolve the index to its node and leave an index
 * without one to the base class. Pictures are scaled in device pixels and tagged with the pixel
 * ratio, while the row layout is computed in logical pixels, so Drawn converts between the two.
 */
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

namespace BatchInputPainting {

const BatchNodeData* Node(const QModelIndex& sourceIndex)
{
    // The internal pointer may be cast only after the model's type is confirmed, as another model,
    // such as a proxy, stores something else there. Callers must map a proxy index to its source
    // first.
    if (!sourceIndex.isValid() || !qobject_cast<const KTBatchInputModel*>(sourceIndex.model())
        || !sourceIndex.internalPointer())
        return nullptr;
    return &static_cast<const TreeNode<BatchNodeData>*>(sourceIndex.internalPointer())->data;
}

QString NodeName(const BatchNodeData& node)
{
    return node.inputText.isEmpty() ? QFileInfo(node.fileName).fileName() : node.inputText;
}

namespace {

const QImage& FolderPicture()
{
    // Loaded on the first call and kept for the life of the process.
    static const QImage picture(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:imagefolder.png")));
    return picture;
}

} // namespace

QImage NodePicture(const QModelIndex& sourceIndex)
{
    const BatchNodeData* node = Node(sourceIndex);
    if (!node)
        return QImage();
    if (node->type == BatchNodeData::FolderNode)
        return FolderPicture();
    QImage picture;
    KTBatchThumbnailManager::Instance()->GetThumbnail(picture, node->fileName, sourceIndex.internalPointer());
    return picture;
}

// The aspect ratio is kept, so the result may be smaller than the box in one direction. A 100 x
// 100 picture for a 30 x 25 box at ratio 2 is fitted into 60 x 50 pixels, becomes 50 x 50 and
// covers 25 x 25 on the screen.
QImage ForPainting(QImage picture, const QSize& box, int ratio)
{
    const QSize target(box.width() * ratio, box.height() * ratio);
    if (!picture.isNull() && picture.size() != target)
        picture = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QSize Drawn(const QImage& picture, int ratio)
{
    return QSize(int(std::lround(picture.width() / double(ratio))), int(std::lround(picture.height() / double(ratio))));
}

QPixmap WarningSign(const QSize& size)
{
    QPixmap sign(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:warningicon.png")));
    if (!sign.isNull() && sign.size() != size)
        sign = sign.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return sign;
}

int PixelRatio()
{
    // The cast truncates, so 1.5 gives 1. The tiny addend lifts a double one step below 2 up to 2,
    // and max keeps the ratio usable as a divisor.
    return std::max(1, int(VLPixelRatioRound::GetPixelRatio() + 2.220446049250313e-16));
}

Colors ColorsFor(const QPalette& palette)
{
    if (!VLApplication::GetInstance()) {
        QColor frame = palette.color(QPalette::Text);
        frame.setAlpha(80);
        // The gallery's table fills no selection, so its own highlight is
        // clear: the application's is the selection colour.
        return {palette.color(QPalette::Text), palette.color(QPalette::AlternateBase), palette.color(QPalette::Button),
                frame, QApplication::palette().color(QPalette::Highlight)};
    }
    switch (VLApplication::GetTheme()) {
    case Dark:
        return {QColor(249, 247, 245), QColor(34, 34, 34), QColor(68, 68, 68), QColor(249, 247, 245, 80),
                QColor(69, 77, 158)};
    case Light:
        return {QColor(36, 36, 36), QColor(183, 183, 183), QColor(210, 210, 210), QColor(36, 36, 36),
                QColor(154, 166, 238)};
    case Medium:
        return {QColor(249, 247, 245), QColor(75, 75, 75), QColor(88, 88, 88), QColor(249, 247, 245, 80),
                QColor(126, 139, 234)};
    }
    // A theme outside the switch yields invalid colours, which is why paint tests the text colour
    // before setting the pen.
    return {};
}

} // namespace BatchInputPainting

KTBatchInputDelegate::KTBatchInputDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Read once here, so all rows of this delegate are painted with the same ratio.
    m_pixelRatio = BatchInputPainting::PixelRatio();
}

void KTBatchInputDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace BatchInputPainting;
    const BatchNodeData* node = Node(index);
    if (!node) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Colors colors = ColorsFor(option.palette);
    painter->save();
    QStyleOptionViewItem item(option);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    // These state changes go to the copied option only; they make the style draw a missing input
    // as disabled and leave out the focus mark.
    if (!node->enabled)
        item.state &= ~QStyle::State_Enabled;
    item.state &= ~QStyle::State_HasFocus;
    const QRect r = item.rect;
    const bool folder = node->type == BatchNodeData::FolderNode;
    if (!folder || (item.state & QStyle::State_Selected)) {
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
    } else {
        // An unselected folder row gets its own fill first. The panel is then drawn without the
        // selected and hover states, so that the style does not lay its own highlight over that
        // fill.
        painter->fillRect(r, (item.state & QStyle::State_MouseOver) ? colors.folderHover : colors.folder);
        QStyleOptionViewItem plain(item);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, item.widget);
    }

    const QSize box = item.decorationSize;
    if (!node->enabled) {
        const QPixmap sign = WarningSign(box);
        // Centres the sign in a box at the right edge. Sums are doubled and halved once at the
        // end, which avoids rounding each half separately.
        painter->drawPixmap(((r.right() - kMargin) * 2 - box.width() - sign.width()) / 2,
                            (r.top() + r.bottom() - sign.height()) / 2, sign);
    }
    // Folder pictures use the fixed icon size, files the view's decoration size.
    const QImage picture = ForPainting(NodePicture(index), folder ? kIconSize : box, m_pixelRatio);
    const QSize drawn = Drawn(picture, m_pixelRatio);
    // Centres the picture in the decoration box: with left 0, a box 50 wide and a picture drawn 30
    // wide, x is (6 + 50 - 30) / 2 = 13.
    if (!picture.isNull())
        painter->drawImage(QPoint(((r.left() + kMargin) * 2 + box.width() - drawn.width()) / 2,
                                  (r.top() + r.bottom() - drawn.height()) / 2),
                           picture);

    QRect text = r;
    // The picture's width is in device pixels, hence the division. A null picture has width 0, so
    // the name then starts 10 pixels from the left edge.
    text.setLeft(r.left() + picture.width() / m_pixelRatio + 10);
    text.setRight(r.right() - 8);
    QFont bold = item.font;
    bold.setWeight(75);
    painter->setFont(bold);
    if (colors.text.isValid())
        painter->setPen(colors.text);
    // Elided with the bold font's metrics, since it is drawn in bold; the regular font's would
    // misjudge the width.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bold).elidedText(NodeName(*node), Qt::ElideRight, text.width()));
    painter->restore();
}

QSize KTBatchInputDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace BatchInputPainting;
    const BatchNodeData* node = Node(index);
    if (!node)
        return QStyledItemDelegate::sizeHint(option, index);
    const QSize box = option.decorationSize;
    // Leaves room for two boxes, the picture and the warning sign: a box 50 wide gives 3 + 2 * (6
    // + 50) + 3 = 118.
    const int width = kMargin + 2 * (kSpacing + box.width()) + kMargin;
    if (node->type == BatchNodeData::FolderNode)
        return QSize(width, 25);
    QFont bold = option.font;
    bold.setWeight(75);
    // The row must fit the taller of the box and two text lines, one regular and one bold, with 3
    // pixels extra. Lines of 16 each need 35, so a box 40 high decides and the row is 46 high.
    const int lines = 3 + QFontMetrics(option.font).height() + QFontMetrics(bold).height();
    return QSize(width, kMargin + std::max(box.height(), lines) + kMargin);
}
