#pragma once

// A row of the batch input list: the file's thumbnail (from the
// process-wide thumbnail manager, empty until it arrives) or the folder
// picture, then the name in bold; folder rows on their own background, an
// input gone from the disk greyed with the warning sign.
//
// BatchInputPainting holds what the list and the gallery delegate paint
// alike: the node behind an input index, the pictures, the theme's colours.

#include <QColor>
#include <QImage>
#include <QStyledItemDelegate>

struct BatchNodeData;
class QPalette;
class QPixmap;

namespace BatchInputPainting {

constexpr int kMargin = 3;
constexpr int kSpacing = 6;
const QSize kIconSize(30, 25);

// The node of an index of the input tree model; null for any other index.
const BatchNodeData* Node(const QModelIndex& sourceIndex);
// The name shown: the entry's text, else its file's name.
QString NodeName(const BatchNodeData& node);
// A file's thumbnail (null until it arrives) or the folder picture.
QImage NodePicture(const QModelIndex& sourceIndex);
// Fitted into box times the pixel ratio, drawn at box size.
QImage ForPainting(QImage picture, const QSize& box, int ratio);
// The size a picture of ForPainting covers on the screen.
QSize Drawn(const QImage& picture, int ratio);
QPixmap WarningSign(const QSize& size);
// The pixel ratio the pictures are made for, a whole number.
int PixelRatio();

// By the theme in use when painted (a theme switch repaints); without the
// application object (the gallery, tools) no theme is known: the colours
// follow the palette then.
struct Colors
{
    QColor text;
    QColor folder;
    QColor folderHover;
    QColor frame;
    QColor frameSelected;
};
Colors ColorsFor(const QPalette& palette);

} // namespace BatchInputPainting

class KTBatchInputDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit KTBatchInputDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_pixelRatio = 1;
};
