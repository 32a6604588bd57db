#pragma once

// The base of the mouse-driven general tools. Initialize makes the tool's
// activate action (its change permission asks IsAllowChange) and, for a
// tool with a tool-box position of its own, its tool-box button, and files
// the action with the tool group manager under the tool's id.
//
// Only the active tool filters: while its action is in effect the tool is
// an event filter on the current view's viewport and scene; leaving the
// view or becoming inactive removes the filters, a new current view takes
// them over. Scene presses, moves, releases and double clicks (with the
// scene position, buttons and a pen sample of full pressure for the mouse),
// the viewport's tablet events (with pressure and tilt; the pen's eraser
// end to OnEraserPress / OnEraserRelease unless HandlesEraserAsPointer) and
// hover enter and leave reach the virtual handlers; the tool consumes them.
// While the view pans (space held) no tool gets presses, moves or
// releases. Shift during a drag fixes the axis of larger motion once the
// pointer is 3 view pixels from the press (unless the tool gives Shift a
// meaning of its own: LocksAxisWithShift).
//
// Keys of the application key hook reach the active tool, but Escape,
// Return and Enter not while a modal dialog is open or a spin box or combo
// box has the focus.
//
// The tool in effect sets the view's cursor (UpdateCursor) when it becomes
// active and when it enters a view.
//
// Activation shows the tool's option bar and panel (those handed to
// RegisterToolUI; a tool without them clears the two places) and, once the
// interface is ready, sends the tool's usage event.

#include "VLGeneralTool.h"

#include "TabletProperties.h"

#include <QPointF>
#include <QPointer>

class KToolBoxButton;
class QGraphicsScene;
class QWidget;
class VLActivateAction;

class VLUserInteractionTool : public VLGeneralTool
{
    Q_OBJECT

public:
    VLUserInteractionTool(const QString& id, const QString& name, const QString& translatableName, int number,
                          QObject* parent = nullptr);
    ~VLUserInteractionTool() override;

    void Initialize() override;

    virtual bool IsAllowChange();
    virtual void OnViewDetached(VLDocumentView* view);
    virtual void OnActivationChanged(bool active);
    virtual QString GetModeName() const;
    virtual void Cancel();
    virtual void Finish();
    virtual void ShowToolUI(bool show);
    virtual void UpdateCursor(const QPointF& scenePos);
    virtual int GetToolBoxPosition() const = 0;
    virtual void OnKeyPressed(int key);
    virtual void OnKeyReleased(int key);
    virtual void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                              const Tablet::TabletProperties& tablet);
    virtual void OnEraserPress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                               const Tablet::TabletProperties& tablet);
    virtual void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons);
    virtual void OnEraserRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons);
    virtual void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                             const Tablet::TabletProperties& tablet);
    virtual void OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons);
    virtual void OnHoverEnter(const QPointF& pos);
    virtual void OnHoverLeave(const QPointF& pos);
    virtual void AddToolBoxButton();
    virtual VLActivateAction* CreateActivateAction();
    virtual KToolBoxButton* CreateToolBoxButton();
    virtual void OnViewAttached(VLDocumentView* view);
    virtual bool IsApplicable();
    virtual bool HandlesEraserAsPointer() const;
    // Whether Shift during a drag fixes the axis (true by default).
    virtual bool LocksAxisWithShift() const;

    VLActivateAction* GetActivateAction() const;
    KToolBoxButton* GetToolBoxButton() const;
    // The view the tool is attached to (the current one), null when none.
    VLDocumentView* GetDocumentView() const;
    bool IsActive() const;
    // Presses the tool-box button whose tool tip is the translated "Brush tool".
    void ActivateBrushTool();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Hands the option bar and the panel (either may be null) to the tool
    // bar and tool widget managers once, under their window titles; a bar
    // without a title is titled "<name> toolbar", a panel the tool's name.
    void RegisterToolUI(QWidget* toolBar, QWidget* panel);
    QWidget* GetToolBar() const;
    QWidget* GetToolPanel() const;

    void OnCurrentDocumentChanged(KTDocumentViewAdapter* previous) override;

    // The scene and viewport the active tool filters (null when none).
    QGraphicsScene* FilteredScene() const;
    QWidget* FilteredViewport() const;
    // Whether the pointer events of the current view go to no tool now
    // (the view pans).
    bool IsViewPanning() const;
    // The position of the pointer in the current view's scene.
    QPointF PointerScenePos() const;
    // Whether the last press came from a tablet pen (not the mouse).
    bool IsPenGesture() const { return m_penGesture; }
    // Whether a field that edits text has the keyboard: its keys, Ctrl with
    // them, are the field's own.
    static bool TextFieldHasKeyboard();

protected slots:
    // The tool's activation follows the implicit state of its action (a
    // tool with further actions of its own passes theirs here too).
    void OnImplicitToggled(bool active);

private slots:
    void OnToolBoxButtonPressed();
    void OnHookKeyPressed(int key);
    void OnHookKeyReleased(int key);

private:
    void InstallFilters();
    void RemoveFilters();
    bool RouteSceneEvent(QEvent* event);
    bool RouteViewportEvent(QEvent* event);
    QPointF LockedAxis(const QPointF& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    bool KeyReachesTool(int key) const;

    VLActivateAction* m_action = nullptr;
    QPointer<KToolBoxButton> m_button;
    QPointer<QWidget> m_toolBar;
    QPointer<QWidget> m_panel;
    QPointer<QGraphicsScene> m_scene;
    QPointer<QWidget> m_viewport;
    QPointer<VLDocumentView> m_view;
    bool m_active = false;
    bool m_keysConnected = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    // 0 free, 1 horizontal (y fixed), 2 vertical (x fixed).
    int m_axis = 0;
    bool m_penGesture = false;
};
