#pragma once

// The tools' handle of one document window: its view, document, undo stack
// and scene, the cursor of its viewport, the four coordinate mappings and a
// busy flag that one party at a time holds while it works on the view (the
// flag is the window's, not the document's lock). Locked() and Unlocked()
// follow the flag.

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPoint>
#include <QPointF>

class KTDocumentInterface;
class KestUndoStack;
class QGraphicsItem;
class QGraphicsScene;
class VLDocumentView;
class VLDocumentWidget;

class IDocumentView : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IDocumentView() override = default;

    virtual VLDocumentView* GetView() const = 0;
    virtual KTDocumentInterface* GetDocument() const = 0;
    // May be null: a view without a bound document has no undo stack.
    virtual KestUndoStack* GetHistory() const = 0;
    virtual QGraphicsScene* GetScene() const = 0;
    virtual VLDocumentWidget* GetDocumentWidget() const = 0;

    virtual QCursor GetCursor() const = 0;
    // Remembers the viewport's cursor and sets the new one on viewport and view.
    virtual void SetCursor(const QCursor& cursor) = 0;

    virtual bool IsLocked() const = 0;
    // False when the flag is set already.
    virtual bool Lock() = 0;
    // Always true.
    virtual bool Unlock() = 0;

    virtual QPoint MapFromGlobal(const QPoint& point) const = 0;
    virtual QPoint MapToGlobal(const QPoint& point) const = 0;
    virtual QPointF MapToScene(const QPoint& point) const = 0;
    virtual QPoint MapFromScene(const QPointF& point) const = 0;
    virtual QPainterPath MapFromScene(const QPainterPath& path) const = 0;
    // The scene items meeting the ellipse of radii rx and ry around a view point.
    virtual QList<QGraphicsItem*> ItemsAt(const QPointF& center, double rx, double ry) const = 0;

signals:
    void Locked();
    void Unlocked();
};
