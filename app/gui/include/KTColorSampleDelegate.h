#pragma once
// Paints the rows of the colour samples list: one shared row widget is
// filled with a sampler's position, its colour as RGB or CMYK numbers and a
// swatch, and rendered into the row (on the selection blue when selected).
#include <QStyledItemDelegate>

#include <memory>

class QLabel;

class KTColorSampleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KTColorSampleDelegate(QObject* parent = nullptr);
    ~KTColorSampleDelegate() override;

    void SetWidth(int width);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row widget as last filled (tests).
    QWidget* RowWidget() const { return m_row.get(); }

private:
    void Setup(const QModelIndex& index) const;
    QLabel* Label(const char* name) const;

    std::unique_ptr<QWidget> m_row;
};
