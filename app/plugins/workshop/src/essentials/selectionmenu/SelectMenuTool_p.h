/*
 * Declares the object that owns the Select menu's actions, submenu and entries and does their work
 * for the current view. A view set with SetDocumentView is watched through its document, document
 * view and layer selection model, whose signals end in the slots that refresh the actions. Command
 * slots go through the same view, so without one they do nothing to a document.
 */
#pragma once

// The work behind the Select menu (SelectionMenuTool).

#include <QItemSelection>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>

class IDocumentView;
class KTDocumentInterface;
class MainMenuActionEntry;
class QAction;
class QItemSelectionModel;
#include <QMenu>
class VLDocumentView;

class SelectionMenuToolPrivate : public QObject
{
    Q_OBJECT

public:
    explicit SelectionMenuToolPrivate(QObject* parent = nullptr);
    ~SelectionMenuToolPrivate() override;

    // The result is true in every case, also for a null view, which disconnects the old one and
    // disables the actions.
    bool SetDocumentView(IDocumentView* view);
    void UpdateLayerActions();
    void MoveSelectionBy(const QPoint& delta, const QString& name, const QString& eventType);

    QList<QAction*> GetSelectionActions() const { return m_selectionActions; }
    QList<QMenu*> GetSubmenus() const { return m_submenus; }
    QMap<int, MainMenuActionEntry*> GetEntries() const { return m_entries; }
    QMenu* GetArrangeMenu() const { return m_arrangeMenu; }
    QList<QAction*> GetArrangeActions() const { return m_arrangeActions; }
    QAction* GetAllLayersAction() const { return m_allLayers; }
    QAction* GetDeselectLayersAction() const { return m_deselectLayers; }

public slots:
    void SelectAll();
    void Deselect();
    void InvertSelection();
    void DocumentSelectionChanged();
    void DocumentLocked();
    void DocumentUnlocked();
    void DocumentViewLocked();
    void DocumentViewUnlocked();
    void AlignCenter();
    void AlignHorizontalCenter();
    void AlignVerticalCenter();
    void AlignLeft();
    void AlignRight();
    void AlignTop();
    void AlignBottom();
    void OnAllLayers();
    void OnDeselectLayers();
    void OnBlockLayerOrder(bool blocked);
    void OnLayersSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

private:
    void CreateActions();
    void Connect(bool on);
    void SetSelectionEntriesEnabled(bool enabled);
    void SetLayerActions(int selected, int rows);
    KTDocumentInterface* Document() const;
    VLDocumentView* View() const;
    QItemSelectionModel* LayerSelection() const;
    // The selection's rectangle and the canvas, false without a document.
    bool Geometry(QRect& selection, QRect& canvas) const;

    // A guarded pointer, because the view can be destroyed while this object lives on; it then
    // reads as null.
    QPointer<IDocumentView> m_view;
    // The objects the connections were made to, so they are undone even
    // when the view's document or selection model changed meanwhile.
    QPointer<KTDocumentInterface> m_document;
    QPointer<VLDocumentView> m_documentView;
    QPointer<QItemSelectionModel> m_layerSelection;

    // Select all, Deselect, Invert selection, in this order; the code relies on the position.
    QList<QAction*> m_selectionActions;
    QList<int> m_menuPath;
    QList<QMenu*> m_submenus;
    // Owned here and keyed by menu order.
    QMap<int, MainMenuActionEntry*> m_entries;
    QPointer<QMenu> m_arrangeMenu;
    QList<QAction*> m_arrangeActions;
    // Set once in CreateActions and never null afterwards, so the refresh methods use both layer
    // actions unchecked.
    QAction* m_allLayers = nullptr;
    QAction* m_deselectLayers = nullptr;
};
