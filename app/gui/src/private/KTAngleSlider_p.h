#pragma once

class KTAngleSlider;
class QPointF;

class KTAngleSliderPrivate
{
public:
    explicit KTAngleSliderPrivate(KTAngleSlider* owner) : q(owner) {}

    // The value for a pointer position in widget coordinates.
    int AngleAt(const QPointF& pos) const;

    KTAngleSlider* q;
    double basePosition = 0.0;
};
