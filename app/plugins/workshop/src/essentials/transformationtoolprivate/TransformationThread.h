#pragma once

// The worker thread of the free transform and warp tool. The tool never
// touches pixels or paths itself: it hands the target of a transformation
// to the thread's work object (Begin), posts every changed transform
// (PostTransform, rendered on the thread in posting order straight into the
// document), and finally applies, cancels or ends the transformation. The
// work object keeps the target as it was at Begin, writes it back on Cancel
// and records the undo commands on Apply.
//
// Every operation of TransformationThread is called on the interface
// thread under the thread lock and reaches the work object directly; only
// renders run on the transformation thread. Lock order: the thread lock,
// then the work lock, then the frame lock; a render takes the work lock and
// briefly the frame lock, the frame setters the frame lock alone.

#include "MultiselectTransformTask.h"
#include "WarpMesh.h"

#include <KTPathElement.h>
#include <KTRGBA32i.h>
#include <VLImage.h>

#include <QEvent>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSemaphore>
#include <QThread>
#include <QTransform>
#include <QVector>

#include <atomic>
#include <functional>
#include <set>

class KestUndoStack;
class QUndoCommand;
class KTDocumentInterface;
class KTDocumentModel;
class KTPathSelectionModel;
class VLDocumentView;

// One transform to render (custom event type 1001).
class TransformEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1001);
    explicit TransformEvent(const QTransform& transform) : QEvent(kType), m_transform(transform) {}
    const QTransform& GetTransform() const { return m_transform; }

private:
    QTransform m_transform;
};

// The target and renderer of a transformation.
enum WorkMode : int
{
    WorkMode_Path = 0,
    WorkMode_PathPoints = 1,
    WorkMode_Layer = 2,
    WorkMode_LayerPart = 3,
    WorkMode_Mask = 4,
    WorkMode_MaskPart = 5,
    WorkMode_WarpLayer = 6,
    WorkMode_WarpLayerPart = 7,
    WorkMode_WarpMask = 8,
    WorkMode_WarpMaskPart = 9,
    WorkMode_Selection = 10,
    WorkMode_Layers = 11
};

// The layers the layers panel's selection stands for, as model rows (a
// row's layer index is the row plus one): a row whose mask is the edit
// target, or that is no group, stands for itself; a group whose pixels are
// the edit target for the rows of its members. Shared by the transform,
// move and alignment tools.
std::set<int> CollectSelectedLayers(KTDocumentInterface* document, KTDocumentModel* model, const QList<int>& rows);

// The row of the path a transformation of paths works on: the paths
// panel's current path when it is also its one selected path, else -1. The
// tool's frame and the thread's target both follow it, so they never take
// different paths.
int TransformedPathRow(const KTPathSelectionModel* paths);

// The work object (TransformationThread::WorkObject): lives on the
// transformation thread and receives the TransformEvents there.
class TransformationWorkObject : public QObject
{
    Q_OBJECT

public:
    // Thrown when the control quadrilateral is not convex (ends as code 6).
    enum ExceptCode
    {
        NonConvexFrame = 0
    };

    // Where a test makes Begin fail on purpose.
    enum class FailPoint
    {
        None,
        MaskCopy, // the mask copy of a mask target fails
        Cut       // the cut of a selected part fails after cutting
    };

    TransformationWorkObject();
    ~TransformationWorkObject() override;

    bool Begin(VLDocumentView* view, bool selectionOnly);
    bool Apply(const QTransform& transform, KestUndoStack* stack);
    bool ApplyLayers(const QTransform& transform, KestUndoStack* stack);
    bool ApplyWithSelection(KestUndoStack* stack);
    bool Cancel();
    void End();
    void WaitIdle();
    void SwitchToWarp();
    void SwitchToFreeTransform();

    void SetImplicit(bool on);
    void SetEmbedded(bool on);
    void SetSelectionFollows(bool on);
    void SetSelectionDropped(bool on);
    void SetFrameOffset(const QPoint& offset);
    void SetPointsMode(bool on);
    void SetWarp(bool on);
    // The frame of the next render: kept under a lock of its own, so a drag
    // step never waits for a render that runs; each render takes the frame
    // as it starts.
    void SetWarpGrid(const VLWarpGrid& grid);
    void SetWarpDegrees(int rowDegree, int columnDegree);
    void SetControlNodes(const QVector<QPointF>& nodes);
    void ClearControlNodes();

    // The latest transform of a drag: true when a render of it must be
    // posted, false when one still waits and will render this one instead.
    // A render of an older offer that is running stops between its bands
    // and leaves the document as it was.
    bool OfferLatest(const QTransform& transform);
    // A transform posted in order comes after every offer: a render of the
    // latest that waits is dropped, one that runs stops as for a newer offer.
    void SupersedeLatest();
    // Renders taken from the latest offer so far (tests and benchmarks).
    int GetLatestRenders() const;

    int GetMode() const;
    bool IsBound() const;
    int GetLayerRecordCount() const;

    // The convexity rule of the four frame corners (nodes 0, 2, 4, 6).
    static bool IsConvexFrame(const QVector<QPointF>& nodes);

    // Test seams: the next Begin fails at the point; the hook runs at the
    // start of every render with the work lock held.
    static void FailNextBeginForTesting(FailPoint point);
    static void SetRenderHookForTesting(std::function<void()> hook);

signals:
    void TransformationError(int code);

protected:
    void customEvent(QEvent* event) override;

private:
    // offer: the count of offers the render of the latest transform took
    // (a newer one makes it outdated), -1 for a posted transform.
    void Render(const QTransform& transform, int offer = -1);
    void RenderLocked(const QTransform& transform, int offer);
    bool BeginLocked(bool selectionOnly);
    bool BeginOneLayer();
    void RollBackBegin(bool removeTechnical);
    // Writes the saved part back into the layer or mask (Cancel and the
    // roll-back of a Begin that had cut it).
    void WriteBackPart(bool mask);
    void ResetState();
    // The render copies from what the document shows now (a switch
    // between free transform and warp).
    void RetakeRenderCopies();
    void DropQueued();
    // Under the work lock: the frame handed over since the last render.
    void TakeFrame();
    void PushOrRun(KestUndoStack* stack, QUndoCommand* command);
    bool IsMaskMode() const;

    mutable QMutex m_workLock;
    mutable QMutex m_latestLock;
    QTransform m_latest;
    bool m_latestQueued = false;
    std::atomic<int> m_offers{0};
    std::atomic<int> m_latestRenders{0};
    QVector<QPointF> m_controlNodes;
    // The frame handed over by the interface thread, under m_frameLock.
    mutable QMutex m_frameLock;
    QVector<QPointF> m_nextNodes;
    VLWarpGrid m_nextGrid;
    int m_nextRowDegree = 0;
    int m_nextColumnDegree = 0;
    bool m_nodesHanded = false;
    bool m_gridHanded = false;
    bool m_degreesHanded = false;
    VLDocumentView* m_view = nullptr;
    KTDocumentInterface* m_document = nullptr;
    int m_layerKind = 0;
    uint m_layerIndex = 0;
    int m_mode = -1;
    VLImage<KTRGBA32i, 128, 128> m_backupImage;
    VLImage<KTRGBA32i, 128, 128> m_sourceImage;
    VLImage<KTRGBA32i, 128, 128> m_selectionBackupImage;
    QPoint m_selectionOffset;
    QPoint m_sourceOffset;
    KTPath m_path;
    int m_pathIndex = 0;
    VLImage<KTRGBA32i, 128, 128> m_renderSourceImage;
    QPoint m_renderSourceOffset;
    VLImage<KTRGBA32i, 128, 128> m_renderSelectionImage;
    QPoint m_renderSelectionOffset;
    VLWarpGrid m_warpGrid;
    int m_warpColumnDegree = 0;
    int m_warpRowDegree = 0;
    bool m_warp = false;
    QList<LayerData*> m_layers;
    bool m_severalLayers = false;
    QPoint m_frameOffset;
    QRect m_selectionRect;
    bool m_selectionFollows = false;
    bool m_selectionDropped = false;
    bool m_implicit = false;
    bool m_embedded = false;
    bool m_selectionOnly = false;
    bool m_points = false;
    bool m_stopped = false;
    // Whether Begin requested a technical layer that is still ours.
    bool m_technicalRequested = false;
    QString m_pathIcon = QStringLiteral("transform:path");
    QString m_pointsIcon = QStringLiteral("transform:points");
};

class TransformationThread : public QThread
{
    Q_OBJECT

public:
    using WorkObject = TransformationWorkObject;

    explicit TransformationThread(QObject* parent = nullptr);
    ~TransformationThread() override;

    bool Begin(VLDocumentView* view, bool selectionOnly);
    bool PostTransform(const QTransform& transform);
    // As PostTransform, but a transform that waits behind the running render
    // is replaced rather than queued: a drag never queues more than one
    // render.
    bool PostLatestTransform(const QTransform& transform);
    void SwitchToWarp();
    void SwitchToFreeTransform();
    bool Apply(const QTransform& transform, KestUndoStack* stack);
    bool ApplyLayers(const QTransform& transform, KestUndoStack* stack);
    bool Cancel();
    void End();
    void WaitIdle();
    // Blocks until every render posted so far has run (WaitIdle drops the
    // waiting ones): a commit then records what the last transform shows.
    void Flush();
    void SetImplicit(bool on);
    void SetEmbedded(bool on);
    void SetSelectionFollows(bool on);
    void SetSelectionDropped(bool on);
    void SetFrameOffset(const QPoint& offset);
    void SetPointsMode(bool on);
    void SetWarp(bool on);
    void SetWarpGrid(const VLWarpGrid& grid);
    void SetWarpDegrees(int rowDegree, int columnDegree);
    void SetControlNodes(const QVector<QPointF>& nodes);
    void ClearControlNodes();

    // Blocks until run() has made the work object (the tool starts the
    // thread at once; a caller that needs the object ready waits here).
    void WaitForWorkObject();
    // Null before the thread's loop has started.
    WorkObject* GetWorkObject() const;

signals:
    void TransformationError(int code);

protected:
    void run() override;

private:
    mutable QMutex m_lock;
    WorkObject* m_work = nullptr;
    QSemaphore m_started;
};
