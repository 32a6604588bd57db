#pragma once

// The base of the view tools, the basic tools that the essentials container
// wraps (KTViewTool) and drives through ITool and IDocumentViewTool.
//
// Initialize sets the parent, makes the activate action (its change
// permission asks CanActivate with the requested state), files it with the
// tool group manager under the tool's id and follows its toggles, then
// makes the tool widget, the option bar and the tool-box button in this
// order. Becoming active (when the view is not busy) takes the view cursor
// from GetCursor, filters the current view's scene, calls OnEnter when the
// pointer is inside the view and emits OnActivate(true); becoming inactive
// asks CanActivate(false) first and stays active on a refusal. The scene
// filter never consumes an event: a press goes on to the item under it.
// Mouse events do not reach the tool while the view pans.

#include "ITool.h"

#include <QCursor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>

class IDocumentView;
class KTDocumentInterface;
class KToolBoxButton;
class KestUndoStack;
class MainMenuActionEntry;
class QAction;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QMenu;
class QWidget;

class KTViewToolBase : public QObject
{
    Q_OBJECT

public:
    KTViewToolBase(QObject* parent, int flags);
    ~KTViewToolBase() override;

    virtual void SetToolBoxWidget(KToolBoxWidget* toolBox);
    virtual void RegisterToolBar(VLToolBarManager* manager);
    virtual void RegisterToolWidget(VLToolWidgetManager* manager);
    virtual void SetLayersWidget(LayersWidget* layers);
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual void OnUIReady();
    virtual bool CanChangeDocumentState();
    virtual QList<QAction*> GetMainMenuActions() const;
    virtual QList<QMenu*> GetMainMenus() const;
    virtual QMap<int, MainMenuActionEntry*> GetMainMenuEntries() const;
    // The tool's id is the uid of its action in the tool group.
    virtual void Initialize(QObject* parent, const QString& id);
    virtual void OnEnter();
    virtual void OnLeave();
    virtual void OnMouseMove(QGraphicsSceneMouseEvent* event);
    virtual void OnMousePress(QGraphicsSceneMouseEvent* event);
    virtual void OnMouseRelease(QGraphicsSceneMouseEvent* event);
    virtual void OnDoubleClick(QGraphicsSceneMouseEvent* event);
    virtual QWidget* GetToolWidget() const;
    virtual QWidget* GetToolBar() const;
    virtual KToolBoxButton* GetToolBoxButton() const;
    virtual int GetToolBoxPosition() const;
    virtual void SetActive(bool active);
    virtual void Activate(bool active);
    virtual QWidget* CreateToolWidget();
    virtual QWidget* CreateToolBar();
    virtual KToolBoxButton* CreateToolBoxButton();
    virtual QCursor GetCursor() const;
    virtual bool CanActivate(bool active);

    VLActivateAction* GetActivateAction() const;
    bool IsActive() const;
    void UpdateCursor();
    void DisableShortcuts();
    void EnableShortcuts();

    // The current view and what it holds; each null when there is none.
    void SetDocumentView(IDocumentView* view);
    IDocumentView* GetDocumentView() const;
    KTDocumentInterface* GetDocument() const;
    QGraphicsScene* GetScene() const;
    KestUndoStack* GetHistory() const;
    // Invalid without a current document.
    QSize GetDocumentSize() const;
    // The layer-table index (row + 1) of the single selected layer; -1 unless
    // exactly one layer is selected.
    int GetCurrentLayerIndex() const;
    QList<int> GetSelectedLayerIndexes() const;

    // The document lock as this tool holds it. LockDocument: true when held
    // already or taken now; false without a view or document, when someone
    // else holds it, or when locking fails. UnlockDocument: true when nothing
    // is held or the lock is given back ("Document externally unlocked." when
    // someone else gave it back already); false with "Document unlock
    // failed." when the document is gone or refuses.
    bool LockDocument();
    bool UnlockDocument();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void OnActivate(bool active);
    void OnDocumentViewChanged(IDocumentView* previous, IDocumentView* current);
    void CurrentDocumentLocked(bool locked);
    void FocusIn();
    void FocusOut();
    void Enter();
    void Leave();

public slots:
    void ToolBoxButtonPressed(KToolBoxButton* button);

private slots:
    void OnActionToggled(bool active);

private:
    void InstallSceneFilter();
    void RemoveSceneFilter();
    bool PointerInsideView() const;

    VLActivateAction* m_action = nullptr;
    QPointer<QWidget> m_toolWidget;
    QPointer<QWidget> m_toolBar;
    QPointer<KToolBoxButton> m_button;
    QPointer<IDocumentView> m_view;
    QPointer<QGraphicsScene> m_scene;
    QPointer<KTDocumentInterface> m_lockedDocument;
    bool m_active = false;
    bool m_holdsLock = false;
};
