#pragma once

// Scattering: how far the dabs are thrown off the stroke's path, in percent
// of the dab size (0 to 1000), and what drives the amount.

class IBrushScatter
{
public:
    virtual ~IBrushScatter();

    virtual bool IsEnabled() const = 0;
    virtual bool IsDefaultEnabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    // Whether the thumbnail stroke scatters (the default settings' switch).
    virtual bool IsStrokeEnabled() const = 0;
    virtual void SetScatter(int percent) = 0;
    // Flag false: the stored amount; true: the coming dab's, with its control.
    virtual int GetScatter(bool current) const = 0;
    virtual void SetScatterControl(int control) = 0;
    virtual int GetScatterControl() const = 0;
};
