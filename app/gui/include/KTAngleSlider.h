#pragma once

// A round dial for an angle in whole degrees, -180 to 180: a left press or
// drag points the dial's line at the pointer (counter-clockwise from the
// right, straight up 90, left -180). Value, range, notification, keys and
// wheel are the slider base's.
//
// The base position only turns the drawing: the line points at value - base
// position. Nothing in the program sets it yet.

#include <QAbstractSlider>

class KTAngleSliderPrivate;

class KTAngleSlider : public QAbstractSlider
{
    Q_OBJECT

public:
    explicit KTAngleSlider(QWidget* parent = nullptr);
    ~KTAngleSlider() override;

    void SetBasePosition(double degrees);
    double GetBasePosition() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class KTAngleSliderPrivate;
    KTAngleSliderPrivate* d;
};
