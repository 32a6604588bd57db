#pragma once

// Transfer: how the opacity and flow of the dabs vary along a stroke (jitter,
// control, minimum).

class IBrushTransfer
{
public:
    virtual ~IBrushTransfer();

    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsDefaultEnabled() const = 0;
    // The part on, and a jitter or control set (present or default settings).
    virtual bool IsActive() const = 0;
    virtual bool IsDefaultActive() const = 0;
    virtual void SetOpacityJitter(int percent) = 0;
    virtual int GetOpacityJitter(bool current) const = 0;
    virtual void SetMinimumOpacityEnabled(bool on) = 0;
    virtual void SetMinimumOpacity(int percent) = 0;
    virtual double GetMinimumOpacity(bool current) const = 0;
    virtual void SetOpacityControl(int control) = 0;
    virtual int GetOpacityControl() const = 0;
    virtual void SetFlowJitter(int percent) = 0;
    virtual int GetFlowJitter(bool current) const = 0;
    virtual void SetMinimumFlowEnabled(bool on) = 0;
    virtual void SetMinimumFlow(int percent) = 0;
    virtual double GetMinimumFlow(bool current) const = 0;
    virtual void SetFlowControl(int control) = 0;
    virtual int GetFlowControl() const = 0;

    // The coming dab's opacity and flow as fractions (0..1), with the pen; a
    // new draw each call.
    virtual double GetCurrentOpacity() = 0;
    virtual double GetCurrentFlow() = 0;
    // The same in percent for the previews (driven by the stroke position),
    // from the present or the default settings.
    virtual double GetPreviewOpacity() = 0;
    virtual double GetPreviewFlow() = 0;
    virtual double GetDefaultPreviewOpacity() = 0;
    virtual double GetDefaultPreviewFlow() = 0;
};
