#pragma once

// The state of VLBrushToolGeneral: identity, presets, bar, painter, the
// eraser end's paint function, the timers and the steps a running stroke
// holds (each with its undo, given back in reverse order).

#include "KTBrushPresetStore.h"
#include "KTInputLine.h"
#include "KestUndoStack.h"
#include "TabletProperties.h"

#include <QCursor>
#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IBrush;
class KTBrushPresetStore;
class QAction;
class KTDocumentInterface;
class KestUndoStack;
class QTimer;
class SelectBrushWidget;
class VLBrushPaintFunction;
class VLBrushPainter;
class VLBrushToolbarWidget;
class VLDocumentView;
class VLEraserPaintFunction;

class VLBrushToolGeneralPrivate
{
public:
    QString iconPath;
    QString displayName;
    QString commandText;
    QString commandIconKey;
    QString presetFile;

    QList<IBrush*> presets;
    // Where the presets are kept; presetsLoaded once they came from it, so
    // a tool that never loaded writes nothing over the user's file.
    std::unique_ptr<KTBrushPresetStore> store;
    bool presetsLoaded = false;
    VLBrushToolbarWidget* bar = nullptr;
    QWidget* panel = nullptr;
    SelectBrushWidget* picker = nullptr;
    QAction* action = nullptr;
    VLBrushPainter* painter = nullptr;
    VLBrushPaintFunction* function = nullptr;
    std::unique_ptr<VLEraserPaintFunction> eraser;
    // The eraser end painted since the last tip or mouse stroke.
    bool eraserInstalled = false;
    // The running stroke paints with the eraser end.
    bool eraserStroke = false;

    int state = 0;
    QTimer* airbrush = nullptr;
    QTimer* stabiliser = nullptr;
    QPointF lastPoint;
    Tablet::TabletProperties lastSample;

    // The document and view of the running stroke.
    QPointer<KTDocumentInterface> document;
    QPointer<VLDocumentView> view;
    QPointer<KestUndoStack> history;
    int layer = -1;
    bool mask = false;

    // The history of the stroke's view, held from the release until the
    // stroke's step is pushed: an undo or redo that comes while the stroke
    // finishes waits for its step and is then carried out.
    KestHistoryHold historyHold;
    // The program's line, held while the pen paints: what is typed or
    // clicked meanwhile (a close, a tool key, Ctrl+Tab) waits until the
    // stroke is recorded whole.
    KTInputLineHold painting;
    // Watches the view's window while the pen paints: a window that comes
    // over it takes the release.
    std::unique_ptr<QObject> watch;

    // The steps a running stroke holds, each with its undo.
    struct Held
    {
        std::function<void()> stylisation;
        std::function<void()> edit;
        std::function<void()> lock;
    } held;
    static void Give(std::function<void()>& step)
    {
        if (!step)
            return;
        std::function<void()> undo = std::move(step);
        step = nullptr;
        undo();
    }
    // Every step given back, in reverse order of taking.
    void ReleaseHeld()
    {
        watch.reset();
        painting.Reset();
        historyHold.Reset();
        Give(held.lock);
        Give(held.edit);
        Give(held.stylisation);
    }

    // The links activation makes; removed when the tool is left.
    QList<QMetaObject::Connection> barLinks;
    QList<QMetaObject::Connection> viewLinks;
    bool barActive = false;

    QCursor cursor;
};
