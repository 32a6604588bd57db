#pragma once

// The dual brush: a second tip whose dabs are combined with the main dabs by
// a mode (0 multiply, 1 darken, 2 overlay, 3 colour dodge, 4 colour burn,
// 5 linear burn, 6 hard mix). A brush's own size, spacing, scatter, flips
// and mode here are its settings when it serves as another brush's second
// tip; the Tip operations read those of the brush's present second tip.

#include <QImage>
#include <QPointF>

class IBrush;

class IBrushDualBrush
{
public:
    virtual ~IBrushDualBrush();

    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual void SetFlipX(bool on) = 0;
    virtual bool GetFlipX() const = 0;
    virtual void SetFlipY(bool on) = 0;
    virtual bool GetFlipY() const = 0;
    // Size as second tip, 1 to 2500 px.
    virtual void SetSize(int size) = 0;
    virtual int GetSize() const = 0;
    // Spacing as second tip, 1 to 1000 %.
    virtual void SetSpacing(int percent) = 0;
    virtual int GetSpacing() const = 0;
    // Scatter as second tip, 0 to 1000 %.
    virtual void SetScatter(int percent) = 0;
    virtual int GetScatter() const = 0;
    virtual void SetBlendMode(int index) = 0;
    virtual int GetBlendMode() const = 0;
    // The second tip: a snapshot of its settings is kept (the brush may be
    // its own tip, and may be deleted afterwards); null for none.
    virtual void SetDualBrush(IBrush* tip) = 0;

    // The present second tip's values: its size (in the preview scaled as the
    // main size is), spacing, scatter, roundness and mode (the mode as the
    // mode index of the settings).
    virtual int GetTipSize() const = 0;
    virtual int GetPreviewTipSize() const = 0;
    virtual int GetTipSpacing() const = 0;
    virtual int GetTipScatter() const = 0;
    virtual double GetRoundness() const = 0;
    virtual int GetCombineMode() const = 0;
    // Where the dual dab to combine with the coming main dab lies.
    virtual void SetDabPosition(const QPointF& position) = 0;
    virtual QPointF GetDualDabPosition() const = 0;
    // One dab of the second tip (Format_ARGB32, alpha = coverage): the
    // preview's, and the one at the dab position for the coming main dab.
    virtual QImage GetPreviewDab() = 0;
    virtual QImage GetDualDab() = 0;
};
