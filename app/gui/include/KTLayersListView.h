#pragma once

// The list of layers on the layers panel's Layers tab. Rows are the layers
// model (KTDocumentModel) of the bound document view, painted and hit-tested
// by KTLayerDelegate; row r shows layer index r + 1, row 0 being the
// front-most layer. The list makes the row menu, the empty-area menu of the
// thumbnail sizes, the application's "&Layer" menu (menu role 3) and a few
// extra shortcuts, and a state machine that enables, relabels and rebinds
// them as the document is locked or unlocked and as no row, one row or
// several rows are selected.
//
// Every operation that changes the layer structure is a slot of the list:
// it reads the selection, builds the layer command with its data, pushes it
// on the bound document view's history under its undo text (a macro where
// several commands make one step), restores a sensible selection and sends
// its usage event. Rows dragged inside the list reorder the layers through
// the same moves as the Arrange entries; local files dropped on it are
// handed on (DropFiles).

#include <QCursor>
#include <QListView>
#include <QPointer>

class KTColorTransformBase;
class KTDocumentInterface;
class KTDocumentModel;
class KTItemProxyStyle;
class KTLayerDelegate;
class KTShortcut;
class KestAppKeyHook;
class KestUndoStack;
class LayerRemoveCommandData;
class QDropEvent;
class QMimeData;
class QAction;
class QActionGroup;
class QMenu;
class QState;
class QStateMachine;
class VLDocumentView;

class KTLayersListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int LayerMenuRole = 3;

    explicit KTLayersListView(QWidget* parent = nullptr);
    ~KTLayersListView() override;

    void SetDocumentView(VLDocumentView* view);
    VLDocumentView* GetDocumentView() const;
    KTLayerDelegate* GetDelegate() const { return m_delegate; }

    QMenu* GetFiltersMenu() const { return m_filterMenu; }
    QAction* GetInvertMaskAction() const { return m_invertMask; }
    bool GetMetaDataDropState() const { return m_bDropping; }
    QMenu* GetRowMenu() const { return m_rowMenu; }
    QMenu* GetEmptyAreaMenu() const { return m_emptyMenu; }
    QMenu* GetLayerMenu() const { return m_layerMenu; }

    // Answers 0 create, 1 release, 2 nothing (key: a Qt key code or 0).
    int GetClippingHit(int key) const;
    bool IsThumbnailSelectionHit(int key) const;
    bool IsClippingCandidate(uint below) const;
    bool IsSameGroupAsBelow(uint index) const;
    QList<QModelIndex> GetVisibleRows() const;

    // Completes a row list with the members of the groups in it (nested
    // ones too), each once, appended in increasing order per group.
    void ExpandGroupRows(QList<int>& rows) const;
    // Reorder: the rows (with their groups' members) as one block in front
    // of the target row, or just behind it ("Move layer", "Move layers").
    void MoveRowsBefore(const QList<int>& rows, int target);
    void MoveRowsAfter(const QList<int>& rows, int target);
    // Switches a layer's mask on or off ("Enable mask", "Disable mask").
    void SetLayerMaskEnabled(bool enable, uint index);
    // The position the last drop recorded (OnViewport before any drop).
    int GetDropIndicator() const { return m_dropIndicator; }

    // The row menu's entries, by their texts at construction.
    QAction* RowAction(const QString& name) const;
    // The "&Layer" menu's entries and its submenus' entries by their texts at
    // construction ("Arrange/Reverse" for a submenu entry).
    QAction* LayerMenuAction(const QString& name) const;
    QList<KTShortcut*> ExtraShortcuts() const;
    const QCursor& ClipCursor() const { return m_clipCursor; }
    const QCursor& ReleaseCursor() const { return m_releaseCursor; }

    QSize minimumSizeHint() const override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

signals:
    void MakeSelectionFromLayerTransparency(uint index);
    void MakeSelectionFromLayerMask(uint index);
    void SelectedZero();
    void SelectedOne();
    void Selected2Above();
    void DocumentLocked();
    void DocumentUnlocked();
    void EditAdjustment();
    void EditColorFillLayer();
    void LayerFocusChanged(bool selected);
    void LoadImageToLayer(uint layer);
    void LoadImageToMask(uint layer);
    void DropFiles(QStringList fileNames);

public slots:
    void OnAddLayer();
    void OnAddLayerSilent();
    void OnNewTextLayer();
    void OnDeleteLayer();
    void OnDuplicateLayer();
    void OnDuplicateLayerSilent();
    void OnMergeDown();
    void OnMergeLayers();
    void OnMergeVisible();
    void OnFlattenImage();
    void OnConvertTextToImage();
    void OnCreateMask(int type = -1);
    void OnCreateRevealMask();
    void OnCreateHideMask();
    void OnMakeMaskFromTransparency();
    void OnMakeMaskFromSource();
    void OnCreateRevealSelectionMask();
    void OnCreateHideSelectionMask();
    void OnRemoveMask();
    void OnLayerMaskEnable();
    void OnLayerMaskDisable();
    void OnCreateClippingMask(uint index = 0);
    void OnReleaseClippingMask(uint index = 0);
    // row: the one row to group (0: the selected rows); silent: no dialog.
    void OnCreateGroupFromLayers(uint index = 0, bool silent = false);
    void OnCreateGroupFromLayersSilent();
    void OnUngroup(uint index = 0);
    void OnCollapseGroup(int row);
    void OnSetLayerColor(QAction* action);
    void OnBringToFront();
    void OnBringForward();
    void OnSendToBack();
    void OnSendBackward();
    void OnReverse();
    void OnMakeSelectionFromLayerTransparency(uint index);
    void OnMakeSelectionFromLayerMask(uint index);
    void OnLoadImageToLayer();
    void OnLoadImageToMask();
    void OnCreateSelectionFromMask();
    void OnBlockChange(bool blocked);
    void OnSetCanvasSize(QSize size);

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Local files dragged in are handed on (DropFiles) for the panel to add
    // as layers; everything else takes the list's own road.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private slots:
    void OnCustomContextMenuRequested(const QPoint& pos);
    void OnCheckDocumentUnlockSubstate();
    void OnCheckSubstateZero();
    void OnCheckSubstateOne();
    void OnCheckSubstate2Above();
    void OnVisibilityChanged(uint index, bool visible);
    void OnLocksChanged(uint layerID, uint locks);
    void OnCheckVisibleLayers(uint index);
    void OnRowsInserted(const QModelIndex& parent, int start, int end);
    void OnRowsRemoved(const QModelIndex& parent, int start, int end);
    void OnSelectionChanged();
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnShowLayerMask();
    void OnKeyPressed(int key);
    void OnKeyReleased(int key);
    void OnNoThumbnail(bool on);
    void OnSmallThumbnail(bool on);
    void OnMediumThumbnail(bool on);
    void OnLargeThumbnail(bool on);
    void OnTopmostLayerSelect();
    void OnLowestLayerSelect();
    void OnNextLayerSelect();
    void OnPreviousLayerSelect();
    void OnDocumentChanged();
    void OnDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent);
    void OnMaskCreated(uint index, bool maskType);
    void OnMaskDeleted(uint index);
    void OnMaskEnabled(uint index, bool enabled);
    void OnClippingMaskCreated(uint index);
    void OnClippingMaskReleased(uint index);
    void OnClippingMaskEnabled();

private:
    KestUndoStack* History() const;
    QString ProposeName(const QString& prefix, bool placeholder) const;
    void AddLayer(bool silent);
    void PushRemoval(LayerRemoveCommandData* data);
    void Merge(const QList<uint>& indexes, bool flag, const char* event);
    bool CheckMaskMemory() const;
    void MakeSelectionFrom(uint index, bool fromMask);
    void ChangeClipping(uint index, bool create);
    void MoveRows(const QList<int>& rows, int target, bool after);
    void SendArrangeEvent(const QString& type);
    void MaskRefresh();
    // A drag of this list's rows, after a press on a group row, over one of
    // that group's members.
    bool IsOwnGroupTarget(const QDropEvent* event) const;
    void CreateShortcuts();
    void CreateRowMenu();
    void CreateEmptyAreaMenu();
    void CreateLayerMenu();
    void CreateStateMachine();
    QAction* AddLayerMenuAction(int order, const QString& text, const QKeySequence& key, const char* slot);
    void RebuildDelegate(int type, double ratio);
    KTDocumentModel* LayersModel() const;
    KTDocumentInterface* Document() const;
    QList<int> SelectedRows() const;
    void ApplyMergeVisibleRule();
    void ToggleVisibility(int row, bool doubleClick);
    void ToggleMaskLink(int row);
    void ApplyPointerCursor(const QPoint& pos);
    int ClippingHitAt(const QPoint& pos, int key) const;
    bool ThumbnailHitAt(const QPoint& pos, int key) const;
    QPoint CursorInViewport() const;
    void UnbindMergeEntry();
    void UnbindMaskEnableEntries();
    int MaskEntryRow() const;
    int HitAt(const QPoint& pos, QModelIndex* index) const;

    KTLayerDelegate* m_delegate = nullptr;
    KTItemProxyStyle* m_proxyStyle = nullptr;
    QMenu* m_emptyMenu = nullptr;
    QMenu* m_rowMenu = nullptr;
    QMenu* m_filterMenu = nullptr;
    QMenu* m_colorMenu = nullptr;
    QMap<QString, QAction*> m_rowActions;
    QMenu* m_layerMenu = nullptr;
    bool m_ownLayerMenu = false;
    QMenu* m_createMaskMenu = nullptr;
    QMenu* m_layerMaskMenu = nullptr;
    QMenu* m_arrangeMenu = nullptr;
    QMap<QString, QAction*> m_layerActions;
    QAction* m_invertMask = nullptr;
    QActionGroup* m_thumbnailGroup = nullptr;
    KTColorTransformBase* m_transform = nullptr;
    QPointer<VLDocumentView> m_view;
    QPointer<KTDocumentModel> m_boundModel;
    QPointer<KTDocumentInterface> m_boundDocument;
    KestAppKeyHook* m_keyHook = nullptr;
    KTShortcut* m_addSilent = nullptr;
    KTShortcut* m_duplicateSilent = nullptr;
    KTShortcut* m_lowest = nullptr;
    KTShortcut* m_topmost = nullptr;
    KTShortcut* m_previous = nullptr;
    KTShortcut* m_next = nullptr;
    QStateMachine* m_machine = nullptr;
    QState* m_unlockedState = nullptr;
    QState* m_zeroState = nullptr;
    QState* m_oneState = nullptr;
    QState* m_severalState = nullptr;
    QState* m_lockedState = nullptr;
    bool m_bBlocked = false;
    int m_mouseButtons = 0;
    bool m_bHover = false;
    bool m_bSuppressDrag = false;
    bool m_bDropping = false;
    QCursor m_clipCursor;
    QCursor m_releaseCursor;
    bool m_bGroupPressed = false;
    QList<int> m_groupMemberRows;
    // QAbstractItemView::OnViewport until the first drop.
    int m_dropIndicator = 3;
};
