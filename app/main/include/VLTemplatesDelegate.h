#pragma once

// Paints a template cell: its preview, its name and size, a frame when it
// is selected or hovered, and on the user's own templates a close button
// that asks the model to delete them.

#include <QColor>
#include <QModelIndex>
#include <QPixmap>
#include <QSize>
#include <QStyledItemDelegate>

class VLTemplateItem;

class VLTemplatesDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit VLTemplatesDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The size line under a cell's name ("1920x1080 px").
    static QString SizeLine(const VLTemplateItem& item);
    bool IsOverCloseButton(const QStyleOptionViewItem& option, const QPoint& point) const;
    QModelIndex HoveredCloseButton() const { return m_hoveredClose; }

private:
    QPixmap m_close;
    QPixmap m_closeHover;
    QSize m_buttonSize{14, 14};
    double m_pixelRatio = 1;
    QColor m_frameColor;
    QColor m_textColor;
    QModelIndex m_hoveredClose;
};
