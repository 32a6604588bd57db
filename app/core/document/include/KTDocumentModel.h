#pragma once

// The layers panel's model: one row for every layer of one document (the
// cache layer at index 0 excepted; row r is layer index r + 1). It mirrors
// the layer table into item roles, follows every layer signal of the
// document, forwards row-based edits to the document, keeps layer, mask and
// document thumbnails up to date on the global thread pool, and carries
// layer drags as "application/layers".
//
// Interface thread only. The thumbnail jobs run on pool threads and read
// nothing of the model but the document they were started for.

#include <KTRGBA32ColorProfileTransform.h>

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QPoint>
#include <QSharedPointer>
#include <QSize>
#include <QStandardItemModel>
#include <QTransform>

class KTColorTransformBase;
class KTDocumentInterface;
class QListView;
class QMimeData;

class KTDocumentModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Roles {
        LayerThumbnailRole = Qt::UserRole, // QImage
        OpacityRole,                       // double 0..1
        MaskThumbnailRole,                 // QImage
        BlendModeRole,                     // unsigned
        VisibleRole,                       // bool: the layer's own visibility
        LockFlagsRole,                     // unsigned lock bits
        MaskLinkedRole,                    // bool
        MaskEnabledRole,                   // bool
        MaskSelectedRole,                  // bool: the mask is the edit target
        LayerSelectedRole,                 // bool
        LayerRectRole,                     // QRect
        ClippingMaskRole,                  // bool
        InheritedHiddenRole,               // bool: hidden by a group or by its clip base
        ClippedBelowRole,                  // bool: the row above a clipping mask
        GroupRole,                         // bool
        GroupDepthRole,                    // int
        ParentGroupRole,                   // QStandardItem* as void*
        GroupCollapsedRole,                // bool
        CollapsedHiddenRole,               // bool: inside a collapsed group
        ColorLabelRole                     // QColor; transparent means none
    };

    // One thumbnail request: the layer by its identifier, the logical size
    // and the device pixel ratio when it was asked for.
    struct ThumbnailTask
    {
        QString uid;
        QSize size;
        double ratio = 1.0;
    };

    struct ThumbnailResult
    {
        QString uid;
        QSharedPointer<QImage> image;
        QSharedPointer<QImage> raw; // before colour conversion; document thumbnail only
    };

    // Job functors; each holds the document it was started for and a copy
    // of the colour transform.
    struct MakeLayerThumbnail
    {
        using result_type = ThumbnailResult;
        const KTDocumentInterface* document = nullptr;
        KTRGBA32ColorProfileTransform transform;
        ThumbnailResult operator()(const ThumbnailTask& task) const;
    };
    struct MakeMaskThumbnail
    {
        using result_type = ThumbnailResult;
        const KTDocumentInterface* document = nullptr;
        ThumbnailResult operator()(const ThumbnailTask& task) const;
    };
    struct MakeLayerThumbnailWithAspectRatio
    {
        using result_type = ThumbnailResult;
        const KTDocumentInterface* document = nullptr;
        KTRGBA32ColorProfileTransform transform;
        ThumbnailResult operator()(const ThumbnailTask& task) const;
    };

    explicit KTDocumentModel(QObject* parent = nullptr);
    ~KTDocumentModel() override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // ---- binding ----------------------------------------------------------

    void SetDocument(KTDocumentInterface* document);
    KTDocumentInterface* GetDocument() const;
    void SetListView(QListView* view);

    // ---- row forwarders (row r is layer index r + 1) ----------------------

    QString GetName(int row) const;
    bool GetVisible(int row) const;
    bool GetMaskEnabled(int row) const;
    bool GetMaskLinked(int row) const;
    unsigned GetLockFlags(int row) const;
    unsigned GetBlendingMode(int row) const;
    QPoint GetLayerOffset(int row) const;
    QPoint GetMaskOffset(int row) const;
    QTransform GetTextLayerTransformation(int row) const;
    void SetVisible(int row, bool visible);
    void SetOpacity(int row, double opacity);
    void SetBlendingMode(int row, unsigned mode);
    void SetLockFlags(int row, unsigned flags);
    void SetMaskEnabled(int row, bool enabled);
    void SetMaskLinked(int row, bool linked);
    void SetName(int row, const QString& name);
    void SetLayerOffset(int row, const QPoint& offset);
    void SetMaskOffset(int row, const QPoint& offset);
    void SetTextLayerOffset(int row, const QPoint& offset);
    void CreateLayer(const QString& name, int row);
    void DeleteLayer(int row);
    void DuplicateLayer(int row);
    void RemoveMask(int row);
    void CreateMask(int row, bool type);

    // ---- the model's own roles --------------------------------------------

    double GetOpacity(int row) const;
    bool GetLayerSelected(int row) const;
    bool GetMaskSelected(int row) const;
    bool IsLayerCollapsed(int row) const;
    bool IsGroupCollapseChecked(int row) const;
    bool GetClippingMaskGroupEnable(int row) const;
    bool GetGroupIndex(int row, int& groupRow) const;
    QStandardItem* GetGroupItem(QStandardItem* item) const;
    void SetLayerSelected(int row, bool selected);
    void SetMaskSelected(int row, bool selected);
    // The eye protocol of the layers panel; SetLayerGroupVisibility takes a
    // layer index, not a row.
    bool SetClippingMaskGroupEnable(int row);
    void SetLayerGroupVisibility(unsigned index, bool visible);
    void UpdateClippingMaskRole();

    // ---- thumbnails -------------------------------------------------------

    void UpdateLayerThumbnail(unsigned row);
    void UpdateMaskThumbnail(unsigned row);
    void UpdateDocumentPreview();
    // A gesture that changes the layers at every pointer move (a drag of
    // layers) holds the thumbnails: what is asked meanwhile waits, one task
    // a layer and one of each document kind as always, and the panels keep
    // showing the last thumbnails; the release makes what waits, once, from
    // the document as the gesture left it. Jobs already running finish.
    void HoldThumbnails(bool hold);
    bool AreThumbnailsHeld() const;
    // Ends the hold once the document has reported its next composition
    // (with fullSize, the next one of the whole canvas at full size: a drag
    // under dynamic resolution scaling ends with that pass, and a reduced
    // pass of the drag still under way does not count) and has no pass or
    // styling under way any more. The waiting thumbnails then neither take
    // the pool's threads from the release's passes (a pass keeps the helper
    // threads it found free when it began) nor picture a composite about to
    // be replaced.
    void ReleaseThumbnailsWhenComposed(bool fullSize);
    QImage GetDocumentThumbnail() const;
    QImage GetRawDocumentThumbnail() const;
    QImage GetStyledThumbnail() const;
    // A new stack (the caller owns it) of the channel filter and the
    // conversion to the working profile, as the panels show the canvas.
    KTColorTransformBase* CreateComplexFilter() const;
    // The ratio thumbnails are made for; 0 (the default) follows the
    // application's device pixel ratio.
    void SetDevicePixelRatio(double ratio);

    // ---- drag and drop ----------------------------------------------------

    void SetDropIndicator(int position);
    int GetDropIndicator() const;
    // The rows of a drag this model started in this process: false for any
    // other payload, and for rows out of range or repeated.
    bool GetDraggedRows(const QMimeData* data, QList<int>& rows) const;

signals:
    void LayerSelectedChanged(bool selected);
    void MaskSelectedChanged(bool selected);
    void DocumentThumbnailChanged();
    void StyledThumbnailChanged();
    void dropMimeDataSignal(const QMimeData* data, Qt::DropAction action, int row, int column,
                            const QModelIndex& parent);

public slots:
    void OnCompositionChanged(QRect rect);
    void OnStyledCompositionChanged(QRect rect);
    void DocumentDestroyed();
    void BlendingModeChanged(uint index, uint mode);
    void NameChanged(uint index, QString oldName, QString newName);
    void LocksChanged(uint index, uint locks);
    void OpacityChanged(uint index, double opacity);
    void VisibilityChanged(uint index, bool visible);
    void MaskEnabledChanged(uint index, bool enabled);
    void MaskLinkedChanged(uint index, bool linked);
    void LayerCreated(uint index);
    void LayerDeleted(uint index);
    void LayerDuplicated(uint index);
    void LayerMaskCreated(uint index, bool type);
    void LayerMaskDeleted(uint index);
    void ClippingMaskCreated(uint index);
    void ClippingMaskReleased(uint index);
    void CheckGroup(QList<uint> layers, QList<uint>& newSeq, QList<int>& rows);
    void CollapseGroup(uint index, bool state);
    void GroupFromLayersCreated(QList<uint> layers, int position, QColor color);
    void GroupChanged(uint index, uint groupIndex);
    void Ungrouped(uint index);
    void ColorChanged(uint index, QColor color);
    void LayerPositionChanged(uint index, QPoint position);
    void LayerMaskPositionChanged(uint index, QPoint position);
    void OnDocumentSizeChanged(QSize size);
    void OnLayerDataChanged(uint index);
    void OnMaskDataChanged(uint index);
    void OnLayersSequenceChanged(QList<uint> order);
    void OnWorkingRGBIndexChanged(int index);
    void OnUpdateAllThumbnails(QRect rect = QRect());

private slots:
    void OnMakeDocumentThumbnailRadyAt(int index);
    void OnMakeLayerThumbnailRadyAt(int index);
    void OnMakeMaskThumbnailRadyAt(int index);
    void OnStyledThumbnailReadyAt(int index);
    void OnMakeDocumentThumbnailFinished();
    void OnMakeLayerThumbnailFinished();
    void OnMakeMaskThumbnailFinished();
    void OnStyledThumbnailFinished();

private:
    // Rows, roles and groups.
    void FillModel();
    void initializeItem(QStandardItem* item, uint index);
    void SetGroupForLayers(const QList<uint>& layers, bool onlyModel, QStandardItem* group);
    void CheckHiddenRows();
    bool Holds(const QStandardItem* item) const;
    QStandardItem* ParentOf(const QStandardItem* item) const;
    bool IsShownHidden(const QStandardItem* item) const;
    bool IsHiddenByBase(int row) const;
    bool InCollapsedGroup(const QStandardItem* item) const;
    void ReinitializeItem(uint index);
    void ConnectDocument();
    void DisconnectDocument();

    // Thumbnails.
    ThumbnailTask MakeTask(uint index, const QSize& size) const;
    double DevicePixelRatio() const;
    void PushLayerThumbnailTask(uint index);
    void PushMaskThumbnailTask(uint index);
    void PushDocumentThumbnailTask();
    void StopThumbnailJobs(bool forGood);
    void EndHoldWhenIdle();
    void OnDocumentAboutToClose();
    bool AcceptsResults() const;
    void PruneJobs();
    KTRGBA32ColorProfileTransform CurrentTransform() const;
    QSharedPointer<QImage> MakeStyledThumbnail(const KTDocumentInterface* document, QSize size, double ratio,
                                               const KTRGBA32ColorProfileTransform& transform) const;

    KTDocumentInterface* m_document = nullptr;
    QListView* m_listView = nullptr;
    QSize m_layerThumbnailSize = QSize(128, 128);
    QSize m_documentThumbnailSize = QSize(196, 196);
    QFutureWatcher<ThumbnailResult>* m_documentWatcher = nullptr;
    QFutureWatcher<QSharedPointer<QImage>>* m_styledWatcher = nullptr;
    QFutureWatcher<ThumbnailResult>* m_layerWatcher = nullptr;
    QFutureWatcher<ThumbnailResult>* m_maskWatcher = nullptr;
    bool m_documentPending = false;
    bool m_styledPending = false;
    QList<ThumbnailTask> m_pendingLayerTasks;
    QList<ThumbnailTask> m_pendingMaskTasks;
    bool m_documentReady = true;
    bool m_styledReady = true;
    bool m_layerReady = true;
    bool m_maskReady = true;
    bool m_thumbnailsHeld = false;
    // How a hold ends: by HoldThumbnails(false), or at a composition and
    // then once the document is idle.
    enum class HoldEnd { Explicit, AnyComposition, FullComposition, Idle };
    HoldEnd m_holdEnd = HoldEnd::Explicit;
    QImage m_documentThumbnail;
    QImage m_rawDocumentThumbnail;
    QImage m_styledThumbnail;
    KTRGBA32ColorProfileTransform* m_colorTransform = nullptr;
    int m_dropIndicator = 3;
    double m_devicePixelRatio = 0.0;
    QList<QMetaObject::Connection> m_connections;
    // Guards the running jobs against a document that is destroyed on
    // another thread: its AboutToClose waits for them under this lock, and
    // no job starts for it afterwards.
    mutable QMutex m_jobsMutex;
    QList<QFuture<void>> m_runningJobs;
    bool m_documentClosing = false;
};

Q_DECLARE_METATYPE(KTDocumentModel::ThumbnailTask)
Q_DECLARE_METATYPE(KTDocumentModel::ThumbnailResult)
