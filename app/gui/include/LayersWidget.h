#pragma once

// The layers panel of the main window: one per process (InitInstance to
// ReleaseInstance), with the tabs "Layers", "Channels", "Paths" and
// "Clipboard". It follows the document of the bound document view: the
// layers list, the blend mode, opacity and locks of the selected layer, the
// image style of the document, the channels, the paths and the floating
// adjustment panel of an adjustment layer. Every change of the document goes
// through the view's undo stack; a run of opacity, blend mode or adjustment
// edits is one delayed step.
//
// Decisions recorded here:
// - The blending-state warning ("Composition is not actual") follows the
//   stylizing flag while the document's style is on and the blending flag
//   while it is off, in the binding, the timer and the style switch alike.
// - The fourteen blend keys give way to an option bar that has the same
//   keys: while one or more bars claim them (ClaimBlendKeys), the panel's
//   keys do nothing.

#include <KTRGBA32i.h>

#include <QItemSelection>
#include <QPointer>
#include <QWidget>

class KTChannelsListView;
class KTCommonComboBox;
class KTDocumentInterface;
class KTDocumentModel;
class KTElidedTextLabel;
class KTLayersListView;
class KTShortcut;
class KTWidget;
class KestCommand;
class KestUndoStack;
class PathListView;
class QAbstractItemModel;
class QAction;
class QBrush;
class QPainterPath;
class QCheckBox;
class QGridLayout;
class QItemSelectionModel;
class QLabel;
class QListView;
class QMenu;
class QStandardItemModel;
class QTabWidget;
class QToolButton;
class VLAdjustmentWidget;
class VLDocumentView;
class VLSpinBoxWithSlider;

class LayersWidget : public QWidget
{
    Q_OBJECT

public:
    // Lock bits of a layer.
    enum LockBit : unsigned { LockTransparentBit = 1, LockImageBit = 2, LockPositionBit = 4, LockAllBit = 8 };

    // Makes the panel once; a second call keeps the first panel.
    static void InitInstance(QWidget* parent);
    // Null before InitInstance and after ReleaseInstance.
    static LayersWidget* GetInstance();
    static void ReleaseInstance();

    ~LayersWidget() override;

    // Binds the panel to the view, or unbinds it with null.
    void setDocumentView(VLDocumentView* view);
    VLDocumentView* GetDocumentView() const;
    // Binds the paths tab to a paths model and a view's path selection.
    void setPathsModel(QAbstractItemModel* model, QItemSelectionModel* selection);

    KTLayersListView* GetLayersList() const { return m_pLayersListView; }
    KTChannelsListView* GetChannelsList() const { return m_pChannelsListView; }
    PathListView* GetPathList() const { return m_pPathList; }
    QTabWidget* GetTabs() const { return m_pTabWidget; }
    QWidget* GetAdjustmentPanel() const;

    QAction* GetVisibilityAction() const { return m_pVisibilityAction; }
    const QAction* GetLayerViaCopyAction() const;
    const QAction* GetInvertMaskAction() const;
    QMenu* GetFiltersMenu() const;
    QMenu* GetAdjustmentLayerMenu() const { return m_pAdjustmentLayerMenu; }
    bool GetMetaDataDropState() const;
    QList<QAction*> GetPathElementActions() const { return m_pathElementActions; }

    void BlockLayerOrderOperations(bool block);
    void BlockPathOrderOperations(bool block);
    void BlockStylization(bool block);
    bool IsLayerOrderBlocked() const { return m_layerOrderBlocked; }
    bool IsPathOrderBlocked() const { return m_pathOrderBlocked; }
    bool IsStylizationBlocked() const { return !m_bStylizationAllowed; }

    // Opens the adjustment panel for the one selected adjustment layer.
    void EditAdjustment();
    void SetStyleVisibilityAction(QAction* action);
    void SetClipboardModel(QStandardItemModel* model, QItemSelectionModel* selection, const QList<QAction*>& actions);

    // An option bar with keys of its own among the blend keys claims them
    // for as long as its shortcuts exist; the panel's keys do nothing while
    // any claim stands.
    static void ClaimBlendKeys();
    static void ReleaseBlendKeys();
    QList<KTShortcut*> GetBlendShortcuts() const { return m_blendShortcuts; }
    // The id of the blending-state warning's coalescing timer, -1 while none
    // runs.
    int GetBlendingTimerId() const { return m_blendingTimerId; }

    // The layer counted for deletion rules: raster, text and fill layers.
    int NotAdjustmentCount() const;

    // The document in front edits the mask of its one selected layer: the
    // painting tools then paint with the mask colours, and the colour panel
    // shows those. MaskEditTargetChanged tells each change, also the one a
    // switch of documents makes.
    bool IsMaskEditTarget() const;

    // Makes the selected pixels of the single selected layer transparent, or
    // removes the selected area from its mask when the mask is the target,
    // as one undo step with the text. False when nothing could be tried (no
    // view or document, a locked document, no selection, not exactly one
    // selected row); true otherwise, also when nothing changed (a layer
    // without pixels of its own). The layer's lock bits are not consulted.
    bool DeleteSelection(const QString& text);

    // The per-pixel rules of the selection operations: each sets the alpha
    // of the target pixel t from the selection coverage s (integer division,
    // remainder dropped); the colour bytes stay.
    struct DeleteLayerPixel
    {
        void operator()(KTRGBA32i& t, const KTRGBA32i& s) const { t.SetA((255 - s.a()) * t.a() / 255); }
    };
    struct DeleteMaskPixel
    {
        void operator()(KTRGBA32i& t, const KTRGBA32i& s) const { t.SetA((255 - s.a()) * t.a() / 255); }
    };
    struct SelectedLayerPixels
    {
        void operator()(KTRGBA32i& t, const KTRGBA32i& s) const { t.SetA(s.a() * t.a() / 255); }
        // The row form the row modifier runs.
        void operator()(KTRGBA32i* t, const KTRGBA32i* s, int width) const
        {
            for (int x = 0; x < width; ++x)
                (*this)(t[x], s[x]);
        }
    };

signals:
    void LayerFocusChanged(bool selected);
    void DisableAllLayerAction(bool disable);
    void DisableCreateMaskAction(bool disable);
    void MaskEditTargetChanged(bool mask);
    void LoadImageToLayer(uint layer);
    void LoadImageToMask(uint layer);
    void EditColorFillLayer();
    void DropLayerFiles(QStringList fileNames);

public slots:
    void DocumentViewDestroyed(QObject* object);
    void OnInBlending(bool blending);

    void OnSelectedZero();
    void OnSelectedOne();
    void OnSelected2Above();
    void LayerCurrentIndexChanged(const QModelIndex& index);
    void OnMaskSelected(bool selected);
    void OnMaskExist(uint layer);
    void OnMaskEmpty(unsigned int layer);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnBlockHistoryOperations(bool flag);
    void opacityChanged(int value);
    void layerBlendingModeChanged(int position);
    void updateCurrentOpacity(double opacity);
    void updateCurrentBlendingMode(int mode);
    void OnOpacityChanged(uint layer, qreal opacity);
    void OnBlendModeChanged(uint layer, uint mode);
    void OnHistoryIndexChanged(int index);
    void OnShortcutActivated(const QKeySequence& key, int id);

    void PathSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void DeleteCurrentPath();
    void NewPath();
    void DuplicatePath();
    void MakeSelectionFromPath();
    void FillPath();
    void FillPathWithForeground();
    void StrokePath();
    void OnStrokeWithBrush();

    void OnDelete();
    void OnNewLayerBySelection();

    void LockAll(bool checked);
    void LockImagePixels(bool checked);
    void LockPosition(bool checked);
    void LockTransparent(bool checked);
    void OnEditAdjustment();
    void OnAdjustmentAboutParamChanged();
    void OnDeleteAdjustmentWidget();
    void OnShowAdjustmentMenu();
    void OnStyleToggled(bool on);
    void OnStyleNameChanged(const QString& name);
    void OnStyledThumbnailChanged();
    void OnStyleVisibilityActionDestroyed();
    void OnStylizing(bool stylizing);
    void OnBlockStylization(bool block);

protected:
    explicit LayersWidget(QWidget* parent = nullptr);

    bool eventFilter(QObject* object, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildForm();
    void BuildLayersTab();
    void BuildChannelsTab();
    void BuildPathsTab();
    void BuildClipboardTab();
    void FillBlendCombo();
    void MakeBlendShortcuts();
    void MakePathListElementMenu();
    QToolButton* MakeButton(QWidget* parent, const char* name, const QString& tip, const char* icon,
                            const char* disabledIcon, bool fixed);

    void Connect(VLDocumentView* view, bool on);
    void SetToInitState();
    void ConnectLayerWidgetParamethers(bool connect);
    void RerunSelectionState();
    void DisableMultiControls();
    void HideAdjustmentPanelForLater();
    void SetBlendMode(int position);
    void CycleBlendModeForward();
    void CycleBlendModeBackward();
    void PushDelayed(KestCommand* command, int type, uint layer);
    bool ContinuesRun(int type, uint layer) const;
    void ApplyLock(unsigned bit, bool checked, const char* type);
    void SetAdjustmentWidget(VLAdjustmentWidget* widget);
    void ReleaseAdjustmentWidget();
    void CenterAdjustmentPanel();
    VLAdjustmentWidget* AdjustmentWidgetOf(int row) const;
    void ShowDocumentStyle();
    void HideDocumentStyle();
    void ShowStyledThumbnail();
    void ShowBlendingWarning(bool styleOn);
    void SelectLastPath();
    void TellMaskEditTarget();

    bool DeleteSelectionFromLayer(KTDocumentInterface* document, unsigned index, const QString& text);
    bool DeleteSelectionFromMask(KTDocumentInterface* document, unsigned index, const QString& text);
    // The fill and stroke targets: the one selected layer (index) and the
    // current path; false when an operation's preconditions fail.
    bool FillTarget(unsigned& index, QPainterPath& shape) const;
    bool StrokeOutline(QPainterPath& outline) const;
    void FillLayerPixels(KTDocumentInterface* document, unsigned index, QPainterPath shape, const QBrush& brush,
                         int mode, double opacity);
    void FillLayerMask(KTDocumentInterface* document, unsigned index, QPainterPath shape, const QBrush& brush,
                       double opacity);
    void RunFill(bool withDialog);

    KTDocumentModel* Model() const;
    KTDocumentInterface* Document() const;
    KestUndoStack* History() const;
    QModelIndexList SelectedLayers() const;

    // The tabs and their lists.
    QTabWidget* m_pTabWidget = nullptr;
    QWidget* m_pLayersWidget = nullptr;
    QWidget* m_pChannelsWidget = nullptr;
    QWidget* m_pPathsWidget = nullptr;
    QWidget* m_pClipboardWidget = nullptr;
    KTLayersListView* m_pLayersListView = nullptr;
    KTChannelsListView* m_pChannelsListView = nullptr;
    PathListView* m_pPathList = nullptr;
    QListView* m_pClipboardList = nullptr;

    // The Layers tab's controls.
    KTCommonComboBox* m_pBlendCombo = nullptr;
    QLabel* m_pOpacityLabel = nullptr;
    VLSpinBoxWithSlider* m_pOpacitySpin = nullptr;
    QToolButton* m_pLockTransparent = nullptr;
    QToolButton* m_pLockImage = nullptr;
    QToolButton* m_pLockPosition = nullptr;
    QToolButton* m_pLockAll = nullptr;
    QCheckBox* m_pStyleEnable = nullptr;
    QLabel* m_pStyledThumbnail = nullptr;
    KTElidedTextLabel* m_pStyleTopLabel = nullptr;
    KTElidedTextLabel* m_pStyleName = nullptr;
    QLabel* m_pBlendingState = nullptr;
    QToolButton* m_pLoadMaskAsSelection = nullptr;
    QToolButton* m_pNewLayer = nullptr;
    QToolButton* m_pNewAdjustmentLayer = nullptr;
    QToolButton* m_pNewGroup = nullptr;
    QToolButton* m_pCreateMask = nullptr;
    QToolButton* m_pDeleteLayer = nullptr;
    QList<QToolButton*> m_channelButtons;
    QToolButton* m_pFillWithForeground = nullptr;
    QToolButton* m_pStrokeWithBrush = nullptr;
    QToolButton* m_pLoadAsSelection = nullptr;
    QToolButton* m_pMakeNewPath = nullptr;
    QToolButton* m_pDeletePath = nullptr;
    QToolButton* m_pPasteToActiveBtn = nullptr;
    QToolButton* m_pPasteToNewBtn = nullptr;
    QToolButton* m_pCopyToSystemClipboard = nullptr;
    QToolButton* m_pDeleteBufferBtn = nullptr;

    QMenu* m_pPathElementMenu = nullptr;
    QList<QAction*> m_pathElementActions;
    QMenu* m_pAdjustmentLayerMenu = nullptr;
    KTWidget* m_pAdjustmentPanel = nullptr;
    QGridLayout* m_pAdjustmentPanelLayout = nullptr;
    QPointer<VLAdjustmentWidget> m_pAdjustmentWidget;
    bool m_bReopenAdjustmentPanel = false;
    QAction* m_pVisibilityAction = nullptr;
    QPointer<QAction> m_pStyleVisibilityAction;
    QAction* m_pDeleteAction = nullptr;
    KTShortcut* m_pBackspaceShortcut = nullptr;
    QPointer<QAction> m_pLayerViaCopyAction;
    QList<KTShortcut*> m_blendShortcuts;

    QPointer<VLDocumentView> m_pDocumentView;
    // The objects the binding connected to, so the unbinding reaches them
    // even when the view's model or document changed meanwhile.
    QPointer<KTDocumentInterface> m_boundDocument;
    QPointer<KTDocumentModel> m_boundModel;
    QPointer<KestUndoStack> m_boundHistory;
    QPointer<QObject> m_boundStyleProxy;
    QPointer<QItemSelectionModel> m_pathSelection;
    bool m_propertiesConnected = false;
    int m_lastDelayedType = -1;
    uint m_lastDelayedLayer = 0;
    bool m_maskEditTarget = false;
    int m_blendingTimerId = -1;
    bool m_bInBlendingChanged = false;
    bool m_bInBlending = false;
    bool m_bStylizingChanged = false;
    bool m_bStylizing = false;
    bool m_bStylizationAllowed = true;
    // While stylisation is blocked (a stroke runs): the document blocked
    // and the user's style switch for it, which the block's own "off" must
    // not replace when the panel shows that document again.
    QPointer<KTDocumentInterface> m_styleBlockedDocument;
    bool m_styleChoice = false;
    bool m_layerOrderBlocked = false;
    bool m_pathOrderBlocked = false;

    static LayersWidget* m_pInstance;
    static int s_blendKeyClaims;
};
