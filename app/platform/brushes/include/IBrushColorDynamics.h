#pragma once

// Colour dynamics: random variation of each dab's colour between the
// foreground and background colours and of hue, saturation and brightness,
// or colours stepping through a gradient.

#include <QColor>

class QGradient;

class IBrushColorDynamics
{
public:
    virtual ~IBrushColorDynamics();

    virtual bool IsEnabled() const = 0;
    virtual bool IsDefaultEnabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void SetUseGradient(bool on) = 0;
    virtual bool IsUseGradient() const = 0;
    // Steps through the gradient (2 to 100).
    virtual int GetColorSteps(bool current) const = 0;
    virtual void SetColorSteps(int steps) = 0;
    virtual void SetColorControl(int control) = 0;
    virtual int GetColorControl() const = 0;
    virtual void SetApplyPerTip(bool on) = 0;
    virtual bool IsApplyPerTip() const = 0;
    // 0 to 100.
    virtual void SetFBJitter(int percent) = 0;
    virtual int GetFBJitter(bool current) const = 0;
    // 0 to 359.
    virtual void SetHueJitter(int degrees) = 0;
    virtual int GetHueJitter(bool current) const = 0;
    // -100 to 100.
    virtual void SetSaturationJitter(int percent) = 0;
    virtual int GetSaturationJitter(bool current) const = 0;
    virtual void SetBrightnessJitter(int percent) = 0;
    virtual int GetBrightnessJitter(bool current) const = 0;

    // Whether a dab's colour varies: the part on, and a jitter or control set.
    virtual bool IsJitterActive() const = 0;
    // The coming dab's colour from a base colour and the foreground and
    // background colours.
    virtual QColor MakeColor(const QColor& base, const QColor& foreground, const QColor& background) = 0;
    // The colour of dab index along the gradient in GetColorSteps steps.
    virtual QColor GetStepColor(int index, const QGradient& gradient) const = 0;
};
