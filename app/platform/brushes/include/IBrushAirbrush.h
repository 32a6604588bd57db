#pragma once

// The airbrush: an intensity in percent below which dabs are thinned out by
// dots, and what drives it.

class IBrushAirbrush
{
public:
    virtual ~IBrushAirbrush();

    virtual bool IsEnabled() const = 0;
    virtual bool IsDefaultEnabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    // Flag false: the stored percent; true: the coming dab's, with its control.
    virtual int GetIntensity(bool current) const = 0;
    virtual int GetDefaultIntensity() const = 0;
    virtual void SetIntensity(int percent) = 0;
    virtual void SetAirbrushControl(int control) = 0;
    virtual int GetAirbrushControl() const = 0;
};
