#pragma once

// Paints the entries of the documents combo box: a thumbnail box (43 x 30
// for a decoration height of 30) that the entry's thumbnail covers, cropped
// to its middle, beside two lines of text, the name in the theme's name
// font and the information line below it in the smaller one. In the pop-up
// the name takes at most 300 pixels and the theme's state colours (hovered,
// selected); on the closed combo box it takes the whole line in the
// painter's pen. Texts too wide for their line end in an ellipsis.
// Left presses and double clicks are reported as Clicked and DoubleClicked
// (the kernel delegate's editorEvent); no entry is edited in place.

#include <KTComboBoxItemDelegate.h>

#include <memory>

class KTDocumentItemDelegate_p;

class KTDocumentItemDelegate : public KTComboBoxItemDelegate
{
    Q_OBJECT

public:
    explicit KTDocumentItemDelegate(QObject* parent = nullptr);
    ~KTDocumentItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void PaintOnComboBox(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const override;
    QSize IdealItemSize(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize IdealItemSize(const QStyleOptionViewItem& option) const override;

    // The thumbnail box of an option: trunc(h x 43 / 30) x h, h the height
    // of its decoration size.
    static QSize ThumbnailBox(const QStyleOptionViewItem& option);
    // The image scaled to cover the size and cropped to its middle; a null
    // image stays null.
    static QImage FitThumbnail(const QSize& size, const QImage& image);

private:
    std::unique_ptr<KTDocumentItemDelegate_p> d;
};
