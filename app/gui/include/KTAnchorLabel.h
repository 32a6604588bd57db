#pragma once

// One cell of the anchor selection: a push-button face with an arrow that
// shows in which direction the canvas changes. Every arrow is one upward
// outline in the unit square, turned or mirrored about its centre.
//
// Arrow kinds: 0 right, 1 left, 2 down, 3 up, 4 down-right, 5 up-left,
// 6 down-left, 7 up-right, 8 none. The shrink flags reverse arrows so they
// point inward: horizontally the left and right arrows, vertically the up
// and down arrows, and either flag every diagonal arrow as a whole.

#include <QPainterPath>
#include <QWidget>

class KTAnchorLabel : public QWidget
{
    Q_OBJECT

public:
    enum ArrowType {
        AT_RIGHT = 0,
        AT_LEFT = 1,
        AT_DOWN = 2,
        AT_UP = 3,
        AT_DOWN_RIGHT = 4,
        AT_UP_LEFT = 5,
        AT_DOWN_LEFT = 6,
        AT_UP_RIGHT = 7,
        AT_NONE = 8
    };

    explicit KTAnchorLabel(QWidget* parent = nullptr);
    ~KTAnchorLabel() override;

    // Rebuild the outline and repaint when the value changes.
    void SetArrowType(int kind);
    int GetArrowType() const;
    void SetShrinkHorizontal(bool shrink);
    bool IsShrinkHorizontal() const;
    void SetShrinkVertical(bool shrink);
    bool IsShrinkVertical() const;

    // The arrow outline in unit coordinates (empty for no arrow).
    QPainterPath GetArrowPath() const;

signals:
    // A mouse button released with the pointer inside the cell.
    void MouseClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildArrow();

    QPainterPath m_arrow;
    int m_kind = AT_RIGHT;
    bool m_shrinkHorizontal = false;
    bool m_shrinkVertical = false;
    bool m_hovered = false;
};
