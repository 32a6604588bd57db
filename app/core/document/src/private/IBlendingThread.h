#pragma once

// What the document asks of its blending thread. The document makes every
// call while holding its blending mutex; the thread composes on its own
// time and reports through its signals (Exception, InBlending, Stylizing,
// StylizingProgressRangeChanged, StylizingProgressChanged).

#include <QRect>

class IBlendingThread
{
public:
    virtual ~IBlendingThread() = default;

    // Recompose the rectangle; a null rectangle is the whole canvas. Dropped
    // while rectangle updates are suspended.
    virtual void PostBlendRect(const QRect& rect) = 0;
    // Hold or resume rectangle updates. Plain and forced holds nest, each
    // kind on its own: a resume undoes one hold of its own kind (none if
    // that kind holds nothing), and updates stay held while any hold of
    // either kind remains. Pair each hold with its resume in a scope guard.
    virtual void SetSuspended(bool suspend, bool force) = 0;
    // Reports the thread idle (InBlending(false), Stylizing(false)).
    virtual void ResetBusyFlags() = 0;
    // Hold or release stylization.
    virtual void BlockStylization(bool block) = 0;
};
