#pragma once

// The shape dynamics of a brush: how the size, angle and roundness of each dab
// vary at random (jitter, percent) and with the pen (a BrushDynamicControl),
// and the smallest size and roundness the variation may reach.

#include <QImage>
#include <QPointF>

class IBrushShapeDynamics
{
public:
    virtual ~IBrushShapeDynamics();

    virtual bool IsEnabled() const = 0;
    virtual bool IsDefaultEnabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    // Whether the minimum size takes part (the size varies at all).
    virtual void SetMinimumSizeEnabled(bool on) = 0;
    virtual void SetMinimumSize(int percent) = 0;
    // Flag false: the stored percent; true: the same, or 0 when the minimum
    // takes no part.
    virtual double GetMinimumSize(bool current) const = 0;
    virtual void SetSizeJitter(int percent) = 0;
    virtual int GetSizeJitter() const = 0;
    virtual void SetAngleJitter(int percent) = 0;
    virtual int GetAngleJitter() const = 0;
    virtual void SetRoundnessJitter(int percent) = 0;
    virtual int GetRoundnessJitter() const = 0;
    virtual void SetMinimumRoundnessEnabled(bool on) = 0;
    virtual void SetMinimumRoundness(int percent) = 0;
    virtual int GetMinimumRoundness(bool current) const = 0;
    virtual void SetSizeControl(int control) = 0;
    virtual int GetSizeControl() const = 0;
    virtual void SetAngleControl(int control) = 0;
    virtual int GetAngleControl() const = 0;
    virtual void SetRoundnessControl(int control) = 0;
    virtual int GetRoundnessControl() const = 0;

    // Whether the dab size varies per dab: the part on, and a size jitter or
    // control set (in the preview: the same, driven by the stroke position).
    virtual bool HasSizeDynamics() const = 0;
    virtual bool HasPreviewSizeDynamics() const = 0;
    // The size of the coming dab; latches its size, angle and roundness, which
    // the next dab uses and consumes.
    virtual int GetCurrentSize() = 0;
    virtual int GetPreviewCurrentSize() = 0;
    // Fixes the size of the coming dab (a recorded dab painted again).
    virtual void SetCurrentSize(int size) = 0;
    // The thumbnail stroke tapers its size when this and IsEnabled hold.
    virtual bool IsStrokeTaperEnabled() const = 0;
    virtual void SetStrokeTaperEnabled(bool on) = 0;

    // The dab image (Format_ARGB32, alpha = coverage, black) for a dab
    // centred at centre, with the dynamics applied: its top-left belongs at
    // (qRound(centre.x() - width / 2), qRound(centre.y() - height / 2)) and
    // the sub-pixel part of the centre is drawn into it. GetDab uses the pen,
    // GetPreviewDab the stroke position, GetDefaultPreviewDab the default
    // settings with the stroke position.
    virtual QImage GetDab(const QPointF& centre) = 0;
    virtual QImage GetPreviewDab(const QPointF& centre) = 0;
    virtual QImage GetDefaultPreviewDab(const QPointF& centre) = 0;
};
