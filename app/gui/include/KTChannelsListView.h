#pragma once

// The list on the layers panel's Channels tab: the composite rows of the
// document's colour model, then its user channels (KTChannelModel). A click
// on a row's check box or a channel's shortcut (Ctrl+2 and up, rebuilt with
// every model) shows or hides the channel; user channels are renamed in
// place; the four tab buttons add a channel, delete the selected ones, save
// the selection as a channel and load a channel as the selection, each as an
// undo step. The four allow signals tell the panel which buttons may be used.

#include <QListView>
#include <QPointer>

class KTChannelDelegate;
class KTChannelModel;
class KTColorTransformBase;
class KTDocumentInterface;
class KTShortcut;
class KestUndoStack;
class QAction;
class QMenu;
class QScrollBar;

class KTChannelsListView : public QListView
{
    Q_OBJECT
public:
    explicit KTChannelsListView(QWidget* parent = nullptr);
    ~KTChannelsListView() override;

    void setModel(QAbstractItemModel* model) override;
    void SetHistory(KestUndoStack* stack);
    void SetColorTransformation(KTColorTransformBase* transform);
    KTChannelDelegate* GetDelegate() const { return m_delegate; }
    QMenu* GetMenu() const { return m_menu; }
    const QList<KTShortcut*>& GetShortcuts() const { return m_shortcuts; }

    bool IsNewLayerAllow() const;
    bool IsSaveAsChannelAllow() const;
    bool IsDeleteAllow() const;
    bool IsLoadAsSelectionAllow() const;
    // The name the next new channel gets; empty without a document.
    QString NewChannelName() const;

    // The selection rules of a press, shared with the layers list.
    static void SelectIndex(QItemSelectionModel* selection, const QModelIndex& index);
    static void AddToSelection(QItemSelectionModel* selection, const QModelIndex& index);
    static void SelectContiguous(QItemSelectionModel* selection, const QModelIndex& index);
    // One step of the vertical scroll bar per wheel event: up for a positive
    // vertical turn, otherwise down (a horizontal turn included).
    static void WheelStep(QScrollBar* bar, QWheelEvent* event);

signals:
    void DeleteAllow(bool allowed);
    void NewLayerAllow(bool allowed);
    void SaveAsChannelAllow(bool allowed);
    void LoadAsSelectionAllow(bool allowed);

public slots:
    void OnSetCanvasSize(QSize size);
    void OnLoadChannelAsSelection();
    void OnSaveSelectionAsChannel();
    void OnNewChannel();
    void OnDeleteCurrentChannel();

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private slots:
    void OnNoThumbnail(bool on);
    void OnSmallThumbnail(bool on);
    void OnMediumThumbnail(bool on);
    void OnLargeThumbnail(bool on);
    void OnCustomContextMenuRequested(const QPoint& pos);
    void OnChannelShortcut();
    void OnDocumentSelectionChanged();

private:
    KTChannelModel* ChannelModel() const;
    KTDocumentInterface* ChannelDocument() const;
    // The document of a channel model, or null after logging that it has none.
    KTDocumentInterface* CommandDocument() const;
    QList<int> SelectedChannelRows() const;
    void RebuildDelegate(double ratio, int type);
    void Push(class KestCommand* command);
    QStyleOptionViewItem RowOption(const QModelIndex& index) const;

    KTChannelDelegate* m_delegate = nullptr;
    QMenu* m_menu = nullptr;
    QList<KTShortcut*> m_shortcuts;
    KTColorTransformBase* m_transform = nullptr;
    QPointer<KestUndoStack> m_stack;
    QPointer<KTDocumentInterface> m_connectedDocument;
};
