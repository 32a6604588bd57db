#pragma once

// What a blending thread asks of the document it composes. The RGBA
// document implements it; the passes run on pool threads, the other calls on
// the blending thread.

#include <QRect>
#include <QSize>

class QObject;

class KTBlendingClient
{
public:
    virtual ~KTBlendingClient() = default;

    // The canvas: an empty request stands for all of it.
    virtual QSize BlendingCanvasSize() const = 0;
    // Composes the rectangle (the whole canvas for a null or covering one)
    // and answers the rectangle of the composite that changed.
    virtual QRect ComposeLayersInRect(const QRect& rect) = 0;
    // Styles the composite into the styled composite; answers the rectangle
    // that changed.
    virtual QRect StylizeComposite(const QRect& rect) = 0;
    virtual bool CancelStyleProcessing() = 0;
    // The styled composite becomes a copy of the composite.
    virtual void SnapshotComposition() = 0;
    virtual void SetStyleEnabledFlag(bool enabled) = 0;
    // The object that reports style progress (signals JobRangeChanged(int,int)
    // and JobValueChanged(int)); null when there is none.
    virtual QObject* StyleProgressSource() const = 0;
};
