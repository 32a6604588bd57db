#pragma once

// The splitter line of the split before/after preview: a thin line over its
// parent widget with a grip the user drags. Its position is a fraction of
// the parent's width (Qt::Vertical, a vertical line) or height
// (Qt::Horizontal, a horizontal line), 0 to 1; over a scroll area the
// fraction is of the area's viewport. The line follows the parent's resizes.
//
// PositionChanged is emitted for the user's drags only, never for
// SetPosition, so a caller that mirrors the position back cannot loop.
// GetPosition reads the position back.

#include <QWidget>

class VLSplitter : public QWidget
{
    Q_OBJECT

public:
    explicit VLSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation GetOrientation() const { return m_orientation; }
    void SetPosition(double position);
    double GetPosition() const { return m_position; }

signals:
    void PositionChanged(double position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRect Area() const;
    void PlaceLine();
    double PositionAt(const QPoint& parentPoint) const;

    Qt::Orientation m_orientation;
    double m_position = 0.5;
    bool m_dragging = false;
};
