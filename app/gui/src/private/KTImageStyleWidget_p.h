#pragma once

// The private half of the image style panel: its form, the bound document
// window, the preset list and its groups, the effect area and the undo
// records of style edits, and the questions about unsaved style changes.

#include <QItemSelection>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class KTCommonComboBox;
class KTDocumentInterface;
class KTDocumentModel;
class KTImageStyleWidget;
class KTMessageBox;
class KTStyle;
class KTStyleGroup;
class KTStyleItemModel;
class KTStyleProxy;
class KestUndoStack;
class QListView;
class QPushButton;
class QSplitter;
class QToolButton;
class VLDocumentWidget;

class KTImageStyleWidgetPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KTImageStyleWidgetPrivate(KTImageStyleWidget* panel);
    ~KTImageStyleWidgetPrivate() override;

    void Init();
    void Release();

    // What "a changed style" means: the same effects, flags and parameter
    // bytes in the same order.
    static bool IsSameEffects(const KTStyleProxy* a, const KTStyleProxy* b);
    static bool IsSameEffects(const KTStyleProxy* a, const KTStyle* b);

    // The two questions about unsaved style changes, filled into a box.
    static void FillChangedStyleQuestion(KTMessageBox& box, const QString& name, const QString& uid,
                                         const char* cancelText);
    static void FillMissingStyleQuestion(KTMessageBox& box, const QString& name, const char* yesText);

    // Pending-command state: nothing, a "Change style data", a "Change style".
    enum Pending { NothingPending = 0, ParamsPending = 1, StylePending = 2 };

    KTImageStyleWidget* q;

    // The form "ImageStyle".
    KTCommonComboBox* m_pGroups = nullptr;
    QToolButton* m_pAddStyle = nullptr;
    QToolButton* m_pRemoveStyle = nullptr;
    QSplitter* m_pVrtSplitter = nullptr;
    QListView* m_pStyles = nullptr;
    QToolButton* m_pAddEffect = nullptr;
    QToolButton* m_pRemoveEffect = nullptr;
    QListView* m_pStyleDetails = nullptr;
    QWidget* m_pEffectDetails = nullptr;
    QPushButton* m_pSaveStyle = nullptr;
    QPushButton* m_pSaveStyleAs = nullptr;

    KTStyleItemModel* m_model = nullptr;

    // The bound window and what the panel is connected to through it.
    QPointer<VLDocumentWidget> m_window;
    QPointer<KTDocumentModel> m_boundModel;
    QPointer<KestUndoStack> m_boundHistory;
    QPointer<KTStyleProxy> m_boundProxy;
    QPointer<QObject> m_boundDocument;

    QMap<QString, KTStyle*> m_shownStyles;
    QMap<QString, KTStyleGroup*> m_groups;
    QItemSelection m_rememberedSelection;
    int m_pending = NothingPending;
    int m_lastGroupIndex = -1;

    // Handlers suspended while the panel changes their sources itself.
    int m_selectionSlotDetached = 0;
    int m_groupSlotDetached = 0;
    int m_proxySlotsDetached = 0;

public slots:
    void OnDocumentActivated(QWidget* widget);
    void OnCurrentDocumentDestroyed();
    void OnCurrentDocumentPreviewChanged();
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnDocumentStyleUIDChanged(const QString& uid);
    void OnWorkingRGBIndexChanged(int index);
    void OnPreviewChanged(const QModelIndex& index);
    void OnStyleSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

    void OnAddStyle();
    void OnRemoveStyle();
    void OnSaveStyle();
    void OnSaveStyleAs();

    void OnAddEffect();
    void OnRemoveEffect();
    void OnIndexMoved(int source, int destination, const QString& effectUID, const QByteArray& effectData,
                      bool isEnabled);
    void OnStyleEffectAboutToChange();
    void OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnUndoIndexChanged(int index);

    void OnGroupIndexChanged(int row);
    void OnNewGroupRegistered(const QString& uid);
    void OnGroupUnregistered(const QString& uid);
    void OnNewStyleRegistered(const QString& uid);
    void OnStyleUnregistered(const QString& uid);
    void OnStyleInserted(KTStyle* style);
    void OnStyleChanged();
    void OnStyleGroupChanged(KTStyleGroup* group);

public:
    // The bound window's document, its style proxy and its undo stack.
    KTDocumentInterface* Document() const;
    KTStyleProxy* DocumentProxy() const;
    KestUndoStack* History() const;

    static KTStyleProxy* RowProxy(const QModelIndex& index);
    QModelIndexList SelectedPresets() const;
    QString CurrentGroupUID() const;

    void UpdateSourceImage();
    void SetDefaultSource();
    void SelectRow(const QModelIndex& index, bool scroll);
    void SelectStyle(const QString& uid);
    void SelectAndApplyStyle(const QString& uid);
    void UpdateButtons();
    void EnableEditing();

    void SetEffectModel(KTStyleProxy* proxy);
    void DetachEffectList();
    void SetSettingsWidget(QWidget* widget);
    void SetEffectDragDrop(bool on);
    void ApplyPresetToDocument(KTStyleProxy* documentStyle, KTStyleProxy* presetStyle);
    void ApplySelectedPreset();
    void RecordStyleChange(KTStyleProxy* documentStyle);
    void LoadIntoDocument(KTStyleProxy* documentStyle, KTStyleProxy* presetStyle);

    bool ConfirmStyleChanges(KTStyleProxy* documentStyle, const QModelIndex& presetRow);

    void FillGroups();
    void SelectGroup(const QString& uid);
    bool IsDocumentStyleInGroup(const QString& groupUID) const;
    bool LeaveDocumentStyle();
    void ConnectStyle(KTStyle* style);
    void DisconnectStyle(KTStyle* style);
    void ListStyle(KTStyle* style);
    void PutComboBack();
};
