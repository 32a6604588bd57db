#pragma once

// Picks the centre of a transformation: nine squares in three rows, the
// corners, the middles of the edges and the centre of a rectangle. The
// control draws itself on a grid of 20 by 20 units whatever its size; a
// press on a square (edges included) chooses it.

#include <QPixmap>
#include <QWidget>

class TransformationCenterPointControl : public QWidget
{
    Q_OBJECT

public:
    // The nine points counted from 1 in reading order; 0: none chosen.
    enum ControlState {
        CP_NONE = 0,
        CP_LEFT_TOP = 1,
        CP_CENTER_TOP = 2,
        CP_RIGHT_TOP = 3,
        CP_LEFT_CENTER = 4,
        CP_CENTER_CENTER = 5,
        CP_RIGHT_CENTER = 6,
        CP_LEFT_BOTTOM = 7,
        CP_CENTER_BOTTOM = 8,
        CP_RIGHT_BOTTOM = 9
    };
    Q_ENUM(ControlState)

    explicit TransformationCenterPointControl(QWidget* parent = nullptr);
    ~TransformationCenterPointControl() override;

    ControlState GetState() const;
    void SetState(ControlState state);

signals:
    // Never emitted by the control; owners may connect to it all the same.
    void StateChange(TransformationCenterPointControl::ControlState state);
    void StateChanged(TransformationCenterPointControl::ControlState state);
    void StateChanged(int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ChangeState(ControlState state);
    void Redraw(const QSize& size);

    ControlState m_state = CP_NONE;
    QPixmap m_picture;
};
