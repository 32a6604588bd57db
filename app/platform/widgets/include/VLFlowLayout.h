#pragma once

// A layout that places its items in rows, left to right, and starts a new
// row where the next item would pass the right edge; rows are as high as
// their highest item. The height follows the width (heightForWidth), so a
// scroll area or a resizable page shows every item.
//
// Margin and spacings are given in pixels; -1 takes the style's values.
// With an horizontal alignment of Qt::AlignHCenter or Qt::AlignRight
// (QLayout::setAlignment) each row is centred or right-aligned; hidden
// widgets take no place.

#include <QLayout>
#include <QList>
#include <QStyle>

class VLFlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit VLFlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit VLFlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~VLFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int DoLayout(const QRect& rect, bool testOnly) const;
    int SmartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
};
