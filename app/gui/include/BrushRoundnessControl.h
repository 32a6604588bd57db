#pragma once

// The angle and roundness dial: a brush tip drawn as an ellipse with a
// direction arrow. Dragging around the centre sets the angle (-179..180,
// counter-clockwise from the right); dragging one of the two handles on the
// short axis sets the roundness (0..100). The setters emit only on a change,
// so the dial and linked spin boxes settle after one round.

#include <QRectF>
#include <QTransform>
#include <QWidget>

class BrushRoundnessControl : public QWidget
{
    Q_OBJECT

public:
    explicit BrushRoundnessControl(QWidget* parent = nullptr);

    int GetAngle() const { return m_angle; }
    int GetRoundness() const { return m_roundness; }
    void EnableRoundness(bool enable) { m_roundnessEnabled = enable; }

    // The figure as it stands for the present size, in widget coordinates
    // before the rotation.
    struct Geometry
    {
        double side;
        QPointF centre;
        QRectF square;
        double margin;
        QRectF inner;
        QRectF ellipse;
        QTransform rotation;
    };
    Geometry Figure() const;

signals:
    void AngleChanged(int angle);
    void RoundnessChanged(int reoundness);

public slots:
    void SetAngle(int angle);
    void SetRoundness(int roundness);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int DirectionTo(const QPointF& point) const;
    void TurnTo(const QPointF& point);

    int m_angle = 0;
    int m_roundness = 100;
    bool m_draggingRoundness = false;
    bool m_roundnessEnabled = true;
};
