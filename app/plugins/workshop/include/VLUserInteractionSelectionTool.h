#pragma once

// The base of the selection tools (marquee, lasso, magic wand). Its filter
// replaces the interaction tool's: while a backup round reads the document
// every pointer event is swallowed, and so is every scene pointer event
// while the view pans. Otherwise scene presses, moves, releases and double
// clicks reach the handlers (a left press first forbids panning, a left
// release allows it again) and the viewport's hover enter and leave reach
// OnHoverEnter / OnHoverLeave; no tablet events, no axis lock.

#include "VLUserInteractionTool.h"

class VLUserInteractionSelectionTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    using VLUserInteractionTool::VLUserInteractionTool;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RouteSelectionSceneEvent(QEvent* event);
    QPointF m_lastScenePos;
};
