#include "VLUserInteractionSelectionTool.h"

#include "KTDocumentViewAdapter.h"
#include "VLDocumentView.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

namespace {

bool IsSelectionPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::GraphicsSceneMouseDoubleClick:
    case QEvent::GraphicsSceneHoverEnter:
    case QEvent::GraphicsSceneHoverMove:
    case QEvent::GraphicsSceneHoverLeave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Enter:
    case QEvent::Leave:
        return true;
    default:
        return false;
    }
}

} // namespace

bool VLUserInteractionSelectionTool::eventFilter(QObject* watched, QEvent* event)
{
    const bool scene = IsActive() && FilteredScene() && watched == FilteredScene();
    const bool viewport = IsActive() && FilteredViewport() && watched == FilteredViewport();
    if (!scene && !viewport)
        return QObject::eventFilter(watched, event);
    KTDocumentViewAdapter* adapter = GetCurrentAdapter();
    if (adapter && adapter->IsBackupRunning() && IsSelectionPointerEvent(event->type()))
        return true;
    VLDocumentView* view = GetDocumentView();
    const bool panning = view && view->IsPanningAllowed() && view->IsPanningEnabled();
    if (scene)
        return panning ? IsSelectionPointerEvent(event->type()) : RouteSelectionSceneEvent(event);
    if (!panning && event->type() == QEvent::Enter)
        OnHoverEnter(PointerScenePos());
    else if (!panning && event->type() == QEvent::Leave)
        OnHoverLeave(PointerScenePos());
    return false;
}

bool VLUserInteractionSelectionTool::RouteSelectionSceneEvent(QEvent* event)
{
    VLDocumentView* view = GetDocumentView();
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        if (mouse->button() == Qt::LeftButton && view)
            view->AllowPanning(false);
        m_lastScenePos = mouse->scenePos();
        OnMousePress(mouse->scenePos(), mouse->button(), mouse->buttons(), Tablet::TabletProperties());
        return true;
    case QEvent::GraphicsSceneMouseMove:
        OnMouseMove(mouse->scenePos(), m_lastScenePos, mouse->buttons(), Tablet::TabletProperties());
        m_lastScenePos = mouse->scenePos();
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        OnMouseRelease(mouse->scenePos(), mouse->button(), mouse->buttons());
        if (mouse->button() == Qt::LeftButton && view)
            view->AllowPanning(true);
        return true;
    case QEvent::GraphicsSceneMouseDoubleClick:
        OnDoubleClick(mouse->scenePos(), mouse->button(), mouse->buttons());
        return true;
    default:
        return false;
    }
}
