#pragma once

// Mouse events delivered through a real scene (hit test, grab, scene event
// filters), as a view would deliver them.

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

inline void SceneMouse(QGraphicsScene& scene, QEvent::Type type, const QPointF& at,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setScreenPos(at.toPoint());
    event.setLastScenePos(at);
    event.setButtonDownScenePos(button, at);
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
    event.setModifiers(modifiers);
    QCoreApplication::sendEvent(&scene, &event);
}

// Press at one point, move to another, release there.
inline void SceneDrag(QGraphicsScene& scene, const QPointF& from, const QPointF& to,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SceneMouse(scene, QEvent::GraphicsSceneMousePress, from, modifiers);
    SceneMouse(scene, QEvent::GraphicsSceneMouseMove, to, modifiers);
    SceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to, modifiers);
}

// Lets deferred deletions happen, as the event loop would.
inline void RunDeferredDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
