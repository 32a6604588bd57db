/*
 * An item view calls sizeHint for a cell's room and paint for its look, and hands input to
 * editorEvent, where presses on filled cells become VLRecentsModel's click signals.
 */
#pragma once

// Paints a recent file as a framed thumbnail with its name under it.

#include <QColor>
#include <QStyledItemDelegate>

class VLRecentsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit VLRecentsDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    double m_pixelRatio = 1;
    int m_columnShift = 3;
    // The fourth value is alpha: 64 of 255 is about 25% opaque, so what lies beneath shows
    // through.
    QColor m_borderColor{249, 247, 245, 64};
    // This colour and the two below start as invalid QColors until assigned.
    QColor m_highlightColor;
    QColor m_backgroundColor;
    QColor m_textColor;
};
