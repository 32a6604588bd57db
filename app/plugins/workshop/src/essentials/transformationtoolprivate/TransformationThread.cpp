/*
 * Carries a transformation of layers, masks, a selection or a path from Begin to Cancel or Apply.
 * Begin picks a mode and saves the original images; posted transforms are rendered from separate
 * copies on the thread's event loop, so steps do not add up. Cancel writes the originals back,
 * Apply records them with the present document state as undo commands, and End unbinds. The other
 * calls run on the caller's thread: TransformationThread forwards them under m_lock, and the work
 * object guards its state with m_workLock, handed-over frames with m_frameLock and the newest
 * offer with m_latestLock.
 */
#include "TransformationThread.h"

#include "TransformTask.h"
#include "VLEngineLog.h"
#include "WarpTransformTask.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTDocumentModel.h>
#include <KTPathSelectionModel.h>
#include <KTPathsListModel.h>
#include <KTSelectionMaskHelper.h>
#include <KTTileMemoryErrors.h>
#include <KestCommand.h>
#include <KestUndoStack.h>
#include <LayerMaskPaintCommand.h>
#include <LayerMaskPaintCommandData.h>
#include <LayerPaintCommand.h>
#include <LayerPaintCommandData.h>
#include <PathCommand.h>
#include <PathCommandData.h>
#include <TransformSelectionCommand.h>
#include <TransformSelectionCommandData.h>
#include <VLApplication.h>
#include <VLCompose.h>
#include <VLDocumentView.h>
#include <VLStringHelper.h>
#include <WarpLayerCommand.h>
#include <WarpLayerCommandData.h>
#include <WarpMaskCommand.h>
#include <WarpMaskCommandData.h>
#include <WarpSelectionCommand.h>
#include <WarpSelectionCommandData.h>

#include <QCoreApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMatrix4x4>
#include <QMutexLocker>

#include <cmath>
#include <memory>
#include <new>

namespace {

// The translation context of every text looked up here. It must match the context in the
// translation files, or the texts stay untranslated.
const char* const kWorkContext = "TransformationThread::WorkObject";

QString WorkText(const char* text)
{
    return QCoreApplication::translate(kWorkContext, text);
}

// One armed fail point for the whole process, shared by all work objects and cleared by the first
// Begin that reaches it.
std::atomic<int> s_failNextBegin{0};
// A function-local static, so the hook exists from its first use. It has no lock of its own and
// must be set while no render runs.
std::function<void()>& RenderHook()
{
    static std::function<void()> hook;
    return hook;
}

// The compare-exchange tests and disarms in one step, so an armed point fires once and another
// point leaves it armed. None is ruled out first because it equals the disarmed value and would
// otherwise match.
bool TakeFailPoint(TransformationWorkObject::FailPoint point)
{
    int expected = int(point);
    return point != TransformationWorkObject::FailPoint::None &&
           s_failNextBegin.compare_exchange_strong(expected, int(TransformationWorkObject::FailPoint::None));
}

// Twice the signed area of a triangle.
double Area2(const QPointF& a, const QPointF& b, const QPointF& c)
{
    // The sign gives the turning direction: (0, 0), (10, 0), (0, 10) gives 100, and swapping the
    // last two points gives -100. Points on one line give 0.
    return (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
}

// A relative comparison: the values differ when their distance exceeds one part in 10^12 of the
// smaller magnitude. Two zeros count as equal, but zero against any other value counts as
// different, however small that value is.
bool Differ(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 > std::min(std::abs(a), std::abs(b));
}

// The colour a cut paints into a mask: the user's mask background.
KTRGBA32i MaskBackground()
{
    return KTRGBA32i(quint32(VLApplication::GetMaskBackground().rgba()));
}

// The image of a layer or mask that the document hands out, copied with
// shared tiles (an absent image gives the null image).
VLImage<KTRGBA32i, 128, 128> ShareImage(const VLImage<KTRGBA32i, 128, 128>* image)
{
    return image ? *image : VLImage<KTRGBA32i, 128, 128>();
}

} // namespace

// ---- CollectSelectedLayers ---------------------------------------------------

std::set<int> CollectSelectedLayers(KTDocumentInterface* document, KTDocumentModel* model, const QList<int>& rows)
{
    // Rows count from 0 and document layer indexes from 1, hence row + 1. The set drops
    // duplicates, for example when a group and one of its members are both selected, and hands the
    // rows on in ascending order.
    std::set<int> result;
    if (!document || !model)
        return result;
    for (int row : rows) {
        const uint index = uint(row + 1);
        // A group stands for its members unless its mask is the selected target, in which case the
        // group's own row stays.
        if (model->GetMaskSelected(row) || document->GetLayerType(index) != KTDocumentInterface::GroupLayer) {
            result.insert(row);
            continue;
        }
        // The members follow the group row directly: a group at row 2 with three members adds rows
        // 3, 4 and 5 but not 2. An empty group adds nothing, so the result can be empty even for a
        // non-empty selection.
        const int count = int(document->GetGroupLayerCount(index));
        for (int member = row + 1; member <= row + count; ++member)
            result.insert(member);
    }
    return result;
}

// Gives a row only when exactly one path is selected and it is also the current one. Every other
// state answers -1, which lets BeginLocked go on to the layers.
int TransformedPathRow(const KTPathSelectionModel* paths)
{
    if (!paths)
        return -1;
    const QModelIndex current = paths->currentIndex();
    const QModelIndexList chosen = paths->selectedIndexes();
    if (!current.isValid() || chosen.size() != 1 || chosen.first().row() != current.row())
        return -1;
    return current.row();
}

// ---- the work object -----------------------------------------------------------

TransformationWorkObject::TransformationWorkObject() = default;

TransformationWorkObject::~TransformationWorkObject()
{
    // m_layers owns its records.
    qDeleteAll(m_layers);
}

void TransformationWorkObject::FailNextBeginForTesting(FailPoint point)
{
    s_failNextBegin.store(int(point));
}

void TransformationWorkObject::SetRenderHookForTesting(std::function<void()> hook)
{
    RenderHook() = std::move(hook);
}

int TransformationWorkObject::GetMode() const
{
    // Waits for a running render, because a render holds this lock from start to end.
    QMutexLocker hold(&m_workLock);
    return m_mode;
}

bool TransformationWorkObject::IsBound() const
{
    QMutexLocker hold(&m_workLock);
    return m_view != nullptr;
}

int TransformationWorkObject::GetLayerRecordCount() const
{
    QMutexLocker hold(&m_workLock);
    return m_layers.size();
}

bool TransformationWorkObject::IsMaskMode() const
{
    // Takes no lock, as its callers in the work object already hold the work lock. The answer is
    // the same for a free mode and its warp twin, so a switch between them keeps the right
    // technical image.
    return m_mode == WorkMode_Mask || m_mode == WorkMode_MaskPart || m_mode == WorkMode_WarpMask ||
           m_mode == WorkMode_WarpMaskPart;
}

// Compares the area of the corner quadrilateral with the sums of the two triangles along each
// diagonal; all three agree only when no corner is pushed inward or crossed over. The corners are
// nodes 0, 2, 4 and 6. Fewer than 7 nodes means there is no frame to test, and the answer is true.
bool TransformationWorkObject::IsConvexFrame(const QVector<QPointF>& nodes)
{
    if (nodes.size() < 7)
        return true;
    const QPointF c0 = nodes[0], c2 = nodes[2], c4 = nodes[4], c6 = nodes[6];
    const QPointF corners[4] = {c0, c2, c4, c6};
    double shoelace = 0.0;
    for (int i = 0; i < 4; ++i) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % 4];
        shoelace += a.x() * b.y() - b.x() * a.y();
    }
    // Corners (0,0), (10,0), (10,10), (0,10) give 100 for A, B1 and B2. With the third corner
    // pulled in to (2,2), A and B1 are 20 while B2 is (60 + 100) / 2 = 80, so the frame is
    // refused.
    const double A = std::abs(shoelace) / 2.0;
    const double B1 = (std::abs(Area2(c0, c2, c4)) + std::abs(Area2(c0, c4, c6))) / 2.0;
    const double B2 = (std::abs(Area2(c2, c4, c6)) + std::abs(Area2(c0, c2, c6))) / 2.0;
    return !Differ(A, B1) && !Differ(A, B2);
}

// Called before the work lock is taken, so a caller waits for at most the render already running
// and not for the whole queue.
void TransformationWorkObject::DropQueued()
{
    QCoreApplication::removePostedEvents(this, TransformEvent::kType);
    // The number must stay equal to kLatestType, which is declared further down.
    QCoreApplication::removePostedEvents(this, QEvent::Type(1002));
    QMutexLocker hold(&m_latestLock);
    // Must go together with removing the event: with the flag left true, OfferLatest would answer
    // that an event is still queued and no later offer would be posted.
    m_latestQueued = false;
}

void TransformationWorkObject::ResetState()
{
    // The caller holds the work lock. Everything bound to one transformation is dropped here,
    // while the control nodes stay until they are replaced or cleared through their own setters.
    m_stopped = true;
    m_view = nullptr;
    m_document = nullptr;
    m_sourceImage = VLImage<KTRGBA32i, 128, 128>();
    m_backupImage = VLImage<KTRGBA32i, 128, 128>();
    m_selectionBackupImage = VLImage<KTRGBA32i, 128, 128>();
    m_renderSourceImage = VLImage<KTRGBA32i, 128, 128>();
    m_renderSelectionImage = VLImage<KTRGBA32i, 128, 128>();
    m_sourceOffset = m_selectionOffset = m_renderSourceOffset = m_renderSelectionOffset = QPoint();
    m_selectionRect = QRect();
    m_path.clear();
    m_mode = 0;
    m_warp = m_severalLayers = m_selectionFollows = m_selectionDropped = m_points = m_implicit = m_embedded = false;
    m_frameOffset = QPoint();
    qDeleteAll(m_layers);
    m_layers.clear();
    m_warpGrid.clear();
    m_warpColumnDegree = m_warpRowDegree = 0;
    {
        // The frame lock is taken inside the work lock, as in TakeFrame. The frame setters take
        // the frame lock alone, so the two cannot block each other.
        QMutexLocker frame(&m_frameLock);
        m_gridHanded = m_degreesHanded = false;
    }
    m_technicalRequested = false;
}

// ---- Begin ---------------------------------------------------------------------

bool TransformationWorkObject::Begin(VLDocumentView* view, bool selectionOnly)
{
    // Does not wait: if a render or another call holds the work lock, Begin fails at once and the
    // caller may try again.
    if (!m_workLock.tryLock(0))
        return false;
    // Takes over a lock that is already held and releases it on each return and on an exception
    // from BeginLocked.
    struct Release
    {
        QMutex& lock;
        ~Release() { lock.unlock(); }
    } release{m_workLock};
    // A work object serves one transformation at a time; until End has cleared m_view, a second
    // Begin is refused and the first one keeps its state.
    if (m_view || !view)
        return false;
    {
        // A grid handed over while nothing was bound is not this one's.
        QMutexLocker frame(&m_frameLock);
        m_gridHanded = m_degreesHanded = false;
    }
    m_stopped = false;
    m_selectionOnly = selectionOnly;
    m_view = view;
    KTDocumentModel* model = view->GetModel();
    VL_ASSERT(model);
    m_document = model->GetDocument();
    VL_ASSERT(m_document);
    return BeginLocked(selectionOnly);
}

// Chooses the mode in a fixed order: the selection alone if asked for, then a single chosen path,
// then several layers, then one layer. The saved images and the mode set here decide what renders,
// Cancel and Apply do later.
bool TransformationWorkObject::BeginLocked(bool selectionOnly)
{
    KestCommand::SetIcon(m_pathIcon, QImage(VLStringHelper::DPIAdjustImageName("theme:path_selection_24.png")));
    KestCommand::SetIcon(m_pointsIcon, QImage(VLStringHelper::DPIAdjustImageName("theme:point_selection_24.png")));
    KTDocumentInterface* document = m_document;
    if (selectionOnly) {
        m_sourceImage = document->GetSelectionMask();
        m_sourceOffset = document->GetSelectionGeometry().topLeft();
        // Source, backup and render copy all start as the same image. Cancel and Apply use the
        // backup, while renders read only the render copy.
        m_backupImage = m_sourceImage;
        m_mode = WorkMode_Selection;
        m_renderSourceImage = m_sourceImage;
        m_renderSourceOffset = m_sourceOffset;
        return true;
    }
    try {
        const int pathRow = TransformedPathRow(m_view->GetPathSelection());
        KTPathsListModel* list = document->GetPathListModel();
        // A chosen path wins over the layers, but not for an embedded, warp or implicit
        // transformation; those go on to the layers even with a path selected.
        if (pathRow >= 0 && list && !m_embedded && !m_warp && !m_implicit) {
            m_pathIndex = pathRow;
            // The path as it was at the start: Cancel puts it back, and Apply hands it to the
            // command together with the transform.
            m_path = list->GetPath(m_pathIndex);
            m_sourceOffset = m_frameOffset;
            m_mode = m_points ? WorkMode_PathPoints : WorkMode_Path;
            return true;
        }
        QItemSelectionModel* selection = m_view->GetLayerSelection();
        if (!selection)
            return true;
        QList<int> rows;
        // A selection model can list several indexes for one row, one for each column, so rows are
        // gathered once each.
        for (const QModelIndex& index : selection->selectedIndexes())
            if (!rows.contains(index.row()))
                rows.append(index.row());
        const std::set<int> layers = CollectSelectedLayers(document, m_view->GetModel(), rows);
        // Counted after groups are expanded: one selected group with two members already takes the
        // route for several layers.
        m_severalLayers = layers.size() > 1;
        if (layers.empty())
            return false;
        if (m_severalLayers) {
            for (int row : layers) {
                const uint index = uint(row + 1);
                // Adjustment layers get no record, so the render, Cancel and ApplyLayers, which
                // all walk m_layers, pass them by.
                if (document->GetLayerType(index) == KTDocumentInterface::AdjustmentLayer)
                    continue;
                // Held by a unique_ptr until it is appended, so an exception in one of the
                // document calls does not leak the record.
                std::unique_ptr<LayerData> record(new LayerData);
                // The queries take the layer's lock themselves.
                record->layerRect = document->GetLayerRect(index);
                record->layerKind = document->GetLayerType(index);
                {
                    KTDocumentLayerLockerForRead locker(document, index);
                    record->layerImage = ShareImage(document->GetLayerImage(index));
                }
                // The mask copy takes the layer's read lock itself.
                if (document->HasLayerMask(index)) {
                    record->hasMask = true;
                    document->CopyLayerMask(index, record->maskImage);
                    record->maskRect = document->GetMaskRect(index);
                }
                record->layerIndex = index;
                m_layers.append(record.release());
            }
            if (document->HasSelection()) {
                m_selectionRect = document->GetSelectionGeometry();
                // In this mode m_sourceImage holds the selection mask, not layer pixels. It is
                // written back or recorded only when the selection follows the layers or was
                // dropped.
                m_sourceImage = document->GetSelectionMask();
            }
            m_mode = WorkMode_Layers;
            return true;
        }
        m_layerIndex = uint(*layers.begin() + 1);
        return BeginOneLayer();
    } catch (const std::exception& error) {
        // A failure after the cut must put the cut pixels back; m_technicalRequested tells the
        // rollback whether that point may have been reached. Standard exceptions become a false
        // result, others are passed on after the same rollback.
        VLLogUnexpected(__FILE__, __LINE__, error);
        RollBackBegin(m_technicalRequested);
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        RollBackBegin(m_technicalRequested);
        throw;
    }
}

// The mask target comes first: without a selection the whole mask is taken, with one only the
// selected part of it. A layer is taken whole when nothing is selected or when it is text,
// otherwise its selected part is cut out and floats in the technical layer.
bool TransformationWorkObject::BeginOneLayer()
{
    KTDocumentInterface* document = m_document;
    const uint index = m_layerIndex;
    const int row = int(index) - 1;
    const bool maskTarget = m_view->GetModel()->GetMaskSelected(row);
    const bool selected = document->HasSelection();
    const int kind = document->GetLayerType(index);
    KTSelectionMaskHelper helper(document);
    if (maskTarget && !selected) {
        m_mode = m_warp ? WorkMode_WarpMask : WorkMode_Mask;
        // A mask that cannot be copied cannot be put back: refuse the
        // transformation rather than let Cancel wipe the mask.
        if (TakeFailPoint(FailPoint::MaskCopy) || !document->CopyLayerMask(index, m_sourceImage)) {
            VL_LOG(QStringLiteral("Get mask error."));
            // Nothing was cut yet, so there is no technical mask to remove and only the saved
            // state is cleared.
            RollBackBegin(false);
            return false;
        }
        m_backupImage = m_sourceImage;
        m_sourceOffset = document->GetMaskRect(index).topLeft();
    } else if (maskTarget) {
        m_mode = m_warp ? WorkMode_WarpMaskPart : WorkMode_MaskPart;
        // The part starts where mask and selection overlap: a mask at (0, 0) sized 200 by 200 and
        // a selection from (50, 60) give (50, 60). This offset later places the pixels again on
        // Cancel and in the undo data.
        m_sourceOffset = document->GetMaskRect(index).intersected(document->GetSelectionGeometry()).topLeft();
        document->RequestAdditionalMask(index, false);
        // Set before the cut, so an exception from any later step makes the rollback restore the
        // pixels and remove the technical mask.
        m_technicalRequested = true;
        // The backup must be taken before the next line cuts the same pixels out of the mask.
        // WriteBackPart needs it to fill the hole again.
        m_backupImage = helper.GetSelectionBoundMaskGrayScale(index);
        m_sourceImage = helper.CutSelectionMaskGrayScale(index, MaskBackground());
        if (TakeFailPoint(FailPoint::Cut))
            throw std::runtime_error("cut refused for testing");
        // The cut pixels are shown from the technical mask at once, so the picture has no hole
        // while no transform has been rendered yet.
        if (VLImage<KTRGBA32i, 128, 128>* technical = document->GetAdditionalMaskImage(index))
            *technical = m_sourceImage;
        document->SetAdditionalMaskPosition(index, m_sourceOffset);
        m_selectionBackupImage = document->GetSelectionMask();
        m_selectionOffset = document->GetSelectionGeometry().topLeft();
    } else if (kind == KTDocumentInterface::AdjustmentLayer) {
        return false;
    } else if (!selected || kind == KTDocumentInterface::TextLayer) {
        // Text ignores the selection: TransformTask redraws it from its characters as a whole, so
        // no part of it can float.
        m_mode = m_warp ? WorkMode_WarpLayer : WorkMode_Layer;
        m_sourceOffset = document->GetLayerRect(index).topLeft();
        {
            // The rectangle was asked above, before this lock; the block frees the lock again as
            // soon as the image is shared.
            KTDocumentLayerLockerForRead locker(document, index);
            m_sourceImage = ShareImage(document->GetLayerImage(index));
        }
        m_backupImage = m_sourceImage;
        m_layerKind = kind;
    } else {
        m_mode = m_warp ? WorkMode_WarpLayerPart : WorkMode_LayerPart;
        m_sourceOffset = document->GetLayerRect(index).intersected(document->GetSelectionGeometry()).topLeft();
        document->RequestAdditionalLayer(index, false);
        // As for a mask part, set ahead of the cut so that a failure from here on is rolled back.
        m_technicalRequested = true;
        // Backup first, then the cut, for the same reason as with the mask: afterwards the layer
        // no longer holds these pixels.
        m_backupImage = helper.GetSelectionBoundRGBA32iImage(index);
        m_sourceImage = helper.CutSelectionRGBA32iImage(index);
        if (TakeFailPoint(FailPoint::Cut))
            throw std::runtime_error("cut refused for testing");
        document->LockAdditionalLayerForWrite(index);
        if (VLImage<KTRGBA32i, 128, 128>* technical = document->GetAdditionalLayerImage(index))
            *technical = m_sourceImage;
        // Unlocked before the position is set; the write lock is needed only while the image is
        // replaced.
        document->UnlockAdditionalLayer(index);
        document->SetAdditionalLayerPosition(index, m_sourceOffset);
        m_selectionBackupImage = document->GetSelectionMask();
        m_selectionOffset = document->GetSelectionGeometry().topLeft();
        m_layerKind = kind;
    }
    // The render copies begin equal to the saved images but are kept apart: a switch to or from
    // warp takes them again from the document, while Cancel and the undo data still need the state
    // at Begin.
    m_renderSourceImage = m_sourceImage;
    m_renderSourceOffset = m_sourceOffset;
    m_renderSelectionImage = m_selectionBackupImage;
    m_renderSelectionOffset = m_selectionOffset;
    return true;
}

// Puts the saved pixels back into the hole the cut left. Used by Cancel and by a failed Begin,
// with m_backupImage and m_sourceOffset still as Begin set them.
void TransformationWorkObject::WriteBackPart(bool mask)
{
    KTDocumentInterface* document = m_document;
    const uint index = m_layerIndex;
    // An empty backup means that the cut took nothing or was never reached, so there is no hole to
    // fill.
    if (m_backupImage.IsEmpty())
        return;
    const QRect target = mask ? document->GetMaskRect(index) : document->GetLayerRect(index);
    {
        KTDocumentLayerLockerForWrite locker(document, index);
        VLImage<KTRGBA32i, 128, 128>* image = mask ? document->GetLayerMask(index) : document->GetLayerImage(index);
        if (image) {
            // Document coordinates become image coordinates: with the part at (50, 60) and the
            // layer at (20, 10), the pixels go to (30, 50).
            const QRect at(m_sourceOffset - target.topLeft(), m_backupImage.Size());
            if (mask)
                Compose(m_backupImage, QRect(), VLCompositionMode_MaskPaint, *image, at, 1.0);
            else
                ComposeSource(m_backupImage, QRect(), *image, at);
        }
    }
    // Reported after the block above has released the write lock.
    if (mask)
        document->LayerMaskChangedExternal(index);
    else
        document->LayerDataChangedExternal(index);
}

void TransformationWorkObject::RollBackBegin(bool removeTechnical)
{
    // Worked out before m_mode is reset at the end; it decides which technical image is removed.
    const bool mask = IsMaskMode();
    if (removeTechnical && m_document) {
        // The cut pixels go back before the saved copy is dropped.
        try {
            WriteBackPart(mask);
        } catch (const std::exception& error) {
            // Logged and not passed on, so the technical image is removed and the state cleared
            // even if writing back failed.
            VLLogUnexpected(__FILE__, __LINE__, error);
        }
        if (mask)
            m_document->RemoveAdditionalMask(m_layerIndex);
        else
            m_document->RemoveAdditionalLayer(m_layerIndex);
        m_document->BlendRect(QRect());
    }
    m_technicalRequested = false;
    m_sourceImage = VLImage<KTRGBA32i, 128, 128>();
    m_backupImage = VLImage<KTRGBA32i, 128, 128>();
    m_sourceOffset = QPoint();
    m_selectionBackupImage = VLImage<KTRGBA32i, 128, 128>();
    m_selectionOffset = QPoint();
    m_renderSourceImage = VLImage<KTRGBA32i, 128, 128>();
    m_renderSelectionImage = VLImage<KTRGBA32i, 128, 128>();
    qDeleteAll(m_layers);
    m_layers.clear();
    // A failed Begin renders nothing, and Cancel and Apply have nothing to
    // write back or record, until End.
    m_stopped = true;
    // Matches no mode, so the switches in RenderLocked, Cancel and Apply do nothing. View and
    // document stay bound, and a new Begin is refused until End.
    m_mode = -1;
}

// ---- renders -------------------------------------------------------------------

namespace {

// Asks the work object to render its latest offered transform.
const QEvent::Type kLatestType = QEvent::Type(1002);

} // namespace

// Runs on the transformation thread, where the work object lives. A TransformEvent carries its own
// transform, while a latest event only says that m_latest is to be looked up when its turn comes.
void TransformationWorkObject::customEvent(QEvent* event)
{
    if (event->type() == TransformEvent::kType) {
        Render(static_cast<TransformEvent*>(event)->GetTransform());
    } else if (event->type() == kLatestType) {
        QTransform latest;
        int offer = 0;
        {
            QMutexLocker hold(&m_latestLock);
            // Dropped or superseded after it was taken off the queue.
            if (!m_latestQueued)
                return;
            // Transform and offer number are read under one lock, so the number belongs to exactly
            // this transform. A later offer changes the count and marks this render as outdated.
            latest = m_latest;
            offer = m_offers.load();
            // Cleared before the render starts, so an offer made during it posts a new event and
            // the newest transform is not lost.
            m_latestQueued = false;
        }
        ++m_latestRenders;
        Render(latest, offer);
    }
}

// Stores the newest transform and answers whether the caller must post an event for it. If A, B
// and C are offered while a render is busy, only A gets true: one event is queued, and when it
// runs it renders C.
bool TransformationWorkObject::OfferLatest(const QTransform& transform)
{
    QMutexLocker hold(&m_latestLock);
    m_latest = transform;
    // Counted even when an event is already queued, because this is also what stops a running
    // render of an older offer.
    ++m_offers;
    if (m_latestQueued)
        return false;
    m_latestQueued = true;
    return true;
}

void TransformationWorkObject::SupersedeLatest()
{
    QMutexLocker hold(&m_latestLock);
    // The new number makes a running render of a latest offer stop, so the transform posted next
    // need not wait for its end.
    ++m_offers;
    if (m_latestQueued) {
        // Event and flag go together; if the event has already left the queue, customEvent finds
        // the flag false and returns without rendering.
        QCoreApplication::removePostedEvents(this, kLatestType);
        m_latestQueued = false;
    }
}

int TransformationWorkObject::GetLatestRenders() const
{
    return m_latestRenders.load();
}

// Holds the work lock for the whole render, so Cancel, Apply and End see the document either
// before or after it. No exception leaves this method: each is logged and turned into an error
// code.
void TransformationWorkObject::Render(const QTransform& transform, int offer)
{
    QMutexLocker hold(&m_workLock);
    // A render whose event was already under way when Cancel, Apply or a failed Begin stopped the
    // object ends here without writing.
    if (m_stopped || !m_document)
        return;
    // -1 means success. The codes sent are 0 for lack of memory, 1 and 3 to 5 for the tile memory
    // errors and 6 for everything else.
    int code = -1;
    try {
        // The test hook runs with the work lock held and inside the try, so it can hold up a
        // render or make it fail.
        if (RenderHook())
            RenderHook()();
        RenderLocked(transform, offer);
    } catch (const std::bad_alloc& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        code = 0;
    } catch (const KTTMSwapError& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        code = 1;
    } catch (const KTTMInvalidBlock& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        code = 3;
    } catch (const KTTMAlreadyFree& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        code = 4;
    } catch (const KTTMBadInstance& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        code = 5;
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        code = 6;
    }
    // The work lock is still held here. The thread connects this signal as queued, so its
    // receivers run later and not inside the lock.
    if (code >= 0)
        emit TransformationError(code);
}

void TransformationWorkObject::RenderLocked(const QTransform& transform, int offer)
{
    // Nodes, grid and degrees are taken over once, at the start, so a drag that goes on during the
    // render cannot mix two frames in one picture.
    TakeFrame();
    if (m_mode != WorkMode_WarpLayer && m_mode != WorkMode_WarpLayerPart && m_mode != WorkMode_WarpMaskPart &&
        !IsConvexFrame(m_controlNodes))
        throw NonConvexFrame;
    KTDocumentInterface* document = m_document;
    // A render of a drag's latest transform stops, changing nothing, once a
    // newer one was offered: that one renders next.
    std::function<bool()> outdated;
    // The offer number is copied into the check, and m_offers only counts up, so an outdated
    // render stays outdated. With a negative offer the function stays empty and the render runs to
    // its end.
    if (offer >= 0)
        outdated = [this, offer] { return m_offers.load() != offer; };
    switch (m_mode) {
    case WorkMode_Layer:
    case WorkMode_Mask: {
        // The render copy is never written: the task reads it through
        // shared tiles instead of a deep copy.
        TransformTask task(document, transform, &m_renderSourceImage, m_layerIndex, m_mode == WorkMode_Mask);
        task.SetOutdated(outdated);
        task.run();
        break;
    }
    case WorkMode_LayerPart:
    case WorkMode_MaskPart: {
        // Both offsets are passed because the transform is relative to the selection, while the
        // part may start elsewhere inside it.
        TransformSelectionTask task(document, transform, &m_renderSourceImage, m_layerIndex, &m_renderSelectionImage,
                                    &m_renderSourceOffset, &m_renderSelectionOffset, m_mode == WorkMode_MaskPart);
        task.SetOutdated(outdated);
        task.run();
        break;
    }
    case WorkMode_WarpLayer:
    case WorkMode_WarpMask: {
        // The warp tasks take their shape from the grid and degrees, not from transform. They get
        // no outdated check, so a started warp render is completed.
        WarpTransformTask task(document, m_warpGrid, m_warpColumnDegree, m_warpRowDegree, m_renderSourceImage,
                               &m_renderSourceOffset, m_layerIndex, m_mode == WorkMode_WarpMask);
        task.run();
        break;
    }
    case WorkMode_WarpLayerPart:
    case WorkMode_WarpMaskPart: {
        WarpTransformSelectionTask task(document, m_renderSourceImage, m_renderSourceOffset, m_renderSelectionImage,
                                        &m_renderSelectionOffset, m_layerIndex, m_warpGrid, m_warpColumnDegree,
                                        m_warpRowDegree, m_mode == WorkMode_WarpMaskPart);
        task.run();
        break;
    }
    case WorkMode_Selection: {
        OnlySelectionTransformTask task(document, transform, &m_renderSourceImage);
        task.run();
        break;
    }
    case WorkMode_Layers: {
        // Blending is held back while several layers change, so that the picture is blended once
        // at the end and not for each layer.
        document->SuspendBlending(true, false);
        struct Resume
        {
            KTDocumentInterface* document;
            ~Resume() { document->SuspendBlending(false, false); }
        };
        {
            // Resumes blending when the block ends, also when a task throws; otherwise the
            // document would stay without blending. It must happen before BlendAll below.
            Resume resume{document};
            MultiselectTransformTask task(document, transform, m_layers, m_frameOffset);
            task.RunParallel();
            // A dropped selection is not moved along, even when it was set to follow.
            if (m_selectionFollows && !m_selectionDropped) {
                OnlySelectionMultiselectTransformTask selection(document, transform, &m_sourceImage, m_selectionRect,
                                                                m_frameOffset);
                selection.run();
            }
        }
        document->BlendAll();
        break;
    }
    // The path modes have no case, so a transform posted for a path writes nothing here.
    default:
        break;
    }
}

// Turns a whole or part mode into its warp twin during a transformation; in any other mode nothing
// happens.
void TransformationWorkObject::SwitchToWarp()
{
    QMutexLocker hold(&m_workLock);
    if (!m_document || m_mode < WorkMode_Layer || m_mode > WorkMode_MaskPart)
        return;
    // Relies on the four free modes being numbered in the same order as the four warp modes,
    // exactly 4 lower. A mode added between them breaks both switches.
    m_mode += 4;
    // The warp must go on from the pixels as the free transform left them, not from those at
    // Begin.
    RetakeRenderCopies();
}

// The way back, with the same rule: the warped result becomes the source of the following free
// renders.
void TransformationWorkObject::SwitchToFreeTransform()
{
    QMutexLocker hold(&m_workLock);
    if (!m_document || m_mode < WorkMode_WarpLayer || m_mode > WorkMode_WarpMaskPart)
        return;
    m_mode -= 4;
    RetakeRenderCopies();
}

// Takes only the render copies from the document's present state. The saved source, backup and
// offsets stay, so Cancel still returns to Begin and Apply still records one step from there.
void TransformationWorkObject::RetakeRenderCopies()
{
    KTDocumentInterface* document = m_document;
    const uint index = m_layerIndex;
    switch (m_mode) {
    case WorkMode_Layer:
    case WorkMode_WarpLayer: {
        // Asked before the read locker is made, since the rectangle query takes the layer's lock
        // itself.
        m_renderSourceOffset = document->GetLayerRect(index).topLeft();
        KTDocumentLayerLockerForRead locker(document, index);
        m_renderSourceImage = ShareImage(document->GetLayerImage(index));
        break;
    }
    case WorkMode_LayerPart:
    case WorkMode_WarpLayerPart:
        // The floating pixels are in the technical layer, not in the layer itself, which still has
        // the hole. Its lock is released before the rectangles are asked.
        document->LockAdditionalLayerForRead(index);
        m_renderSourceImage = ShareImage(document->GetAdditionalLayerImage(index));
        document->UnlockAdditionalLayer(index);
        m_renderSourceOffset = document->GetLayerRect(index).intersected(document->GetSelectionGeometry()).topLeft();
        m_renderSelectionImage = document->GetSelectionMask();
        m_renderSelectionOffset = document->GetSelectionGeometry().topLeft();
        break;
    case WorkMode_Mask:
    case WorkMode_WarpMask:
        document->CopyLayerMask(index, m_renderSourceImage);
        m_renderSourceOffset = document->GetMaskRect(index).topLeft();
        break;
    case WorkMode_MaskPart:
    case WorkMode_WarpMaskPart:
        document->LockAdditionalMaskForRead(index);
        m_renderSourceImage = ShareImage(document->GetAdditionalMaskImage(index));
        document->UnlockAdditionalMask(index);
        m_renderSourceOffset = document->GetMaskRect(index).intersected(document->GetSelectionGeometry()).topLeft();
        m_renderSelectionImage = document->GetSelectionMask();
        m_renderSelectionOffset = document->GetSelectionGeometry().topLeft();
        break;
    default:
        break;
    }
}

// ---- Cancel, End, WaitIdle ---------------------------------------------------------

bool TransformationWorkObject::Cancel()
{
    // Queued renders go first, then the lock waits for a running one. With m_stopped set under the
    // lock, nothing can draw over the restored pixels.
    DropQueued();
    QMutexLocker hold(&m_workLock);
    m_stopped = true;
    m_severalLayers = false;
    // Without a bound document there is nothing to restore, and that counts as success.
    if (!m_document)
        return true;
    KTDocumentInterface* document = m_document;
    const uint index = m_layerIndex;
    switch (m_mode) {
    case WorkMode_Selection:
        document->SetSelectionMask(m_backupImage, m_sourceOffset);
        break;
    case WorkMode_Path:
    case WorkMode_PathPoints:
        if (KTPathsListModel* paths = document->GetPathListModel())
            paths->SetPath(m_pathIndex, m_path);
        break;
    case WorkMode_Layer:
    case WorkMode_WarpLayer:
        document->SetLayerImage(index, m_sourceImage);
        document->SetLayerPosition(index, m_sourceOffset);
        document->LayerDataChangedExternal(index);
        document->BlendRect(QRect());
        break;
    case WorkMode_Mask:
    case WorkMode_WarpMask:
        document->SetLayerMask(index, m_sourceImage);
        document->SetMaskPosition(index, m_sourceOffset);
        document->LayerMaskChangedExternal(index);
        document->BlendRect(QRect());
        break;
    case WorkMode_LayerPart:
    case WorkMode_WarpLayerPart:
    case WorkMode_MaskPart:
    case WorkMode_WarpMaskPart: {
        const bool mask = IsMaskMode();
        // Tells the handlers below whether the technical image is already gone, so it is removed
        // once whichever step fails.
        bool removed = false;
        try {
            // The floating part goes first, then the selection returns, then the saved pixels fill
            // the hole.
            if (mask)
                document->RemoveAdditionalMask(index);
            else
                document->RemoveAdditionalLayer(index);
            removed = true;
            m_technicalRequested = false;
            {
                // The block ends the write lock before WriteBackPart, which takes the same layer's
                // lock itself.
                KTDocumentLayerLockerForWrite locker(document, index);
                document->SetSelectionMask(m_selectionBackupImage, m_selectionOffset);
            }
            WriteBackPart(mask);
            document->BlendRect(QRect());
        } catch (const std::exception& error) {
            VLLogUnexpected(__FILE__, __LINE__, error);
            if (!removed) {
                if (mask)
                    document->RemoveAdditionalMask(index);
                else
                    document->RemoveAdditionalLayer(index);
            }
            return false;
        } catch (...) {
            VLLogUnexpectedUnknown(__FILE__, __LINE__);
            if (!removed) {
                if (mask)
                    document->RemoveAdditionalMask(index);
                else
                    document->RemoveAdditionalLayer(index);
            }
            throw;
        }
        break;
    }
    case WorkMode_Layers:
        // Each record restores its own layer and, where it had one, the mask; the blend follows
        // once after all of them.
        for (const LayerData* record : m_layers) {
            document->SetLayerImage(record->layerIndex, record->layerImage);
            document->SetLayerPosition(record->layerIndex, record->layerRect.topLeft());
            document->LayerDataChangedExternal(record->layerIndex);
            if (record->hasMask) {
                document->SetLayerMask(record->layerIndex, record->maskImage);
                document->SetMaskPosition(record->layerIndex, record->maskRect.topLeft());
                document->LayerMaskChangedExternal(record->layerIndex);
            }
        }
        document->BlendRect(QRect());
        // The selection is written only if a render may have moved it or it was dropped; otherwise
        // the document still has the original.
        if (m_selectionFollows || m_selectionDropped) {
            document->SetSelectionMask(m_sourceImage, m_selectionRect.topLeft());
            document->EndEditSelection();
        }
        break;
    default:
        break;
    }
    return true;
}

// Unbinds the view and document, so that Begin can succeed again. It is needed after Cancel and
// Apply too, as neither of them clears the binding.
void TransformationWorkObject::End()
{
    DropQueued();
    QMutexLocker hold(&m_workLock);
    // A part still floating (End without Apply or Cancel) is not left in
    // the document's technical layer.
    if (m_technicalRequested && m_document) {
        // The mode must still be valid here, as it tells mask from layer; ResetState clears it
        // only afterwards.
        if (IsMaskMode())
            m_document->RemoveAdditionalMask(m_layerIndex);
        else
            m_document->RemoveAdditionalLayer(m_layerIndex);
    }
    ResetState();
}

void TransformationWorkObject::WaitIdle()
{
    // Queued transforms are dropped, not rendered. Taking the lock waits for the running render,
    // and it is released again at once.
    DropQueued();
    QMutexLocker hold(&m_workLock);
}

// ---- setters -------------------------------------------------------------------

#define VL_TRY_SET(field, value)      \
    do {                              \
        if (m_workLock.tryLock(0)) {  \
            field = (value);          \
            m_workLock.unlock();      \
        }                             \
    } while (false)

void TransformationWorkObject::SetImplicit(bool on)
{
    // These setters never wait: if the work lock is taken, the old value stays. They belong before
    // Begin or in an idle moment, when no render holds the lock.
    VL_TRY_SET(m_implicit, on);
}

void TransformationWorkObject::SetEmbedded(bool on)
{
    VL_TRY_SET(m_embedded, on);
}

// Read by the render of several layers and again by Cancel and ApplyLayers, so it should keep one
// value from the first render to the end.
void TransformationWorkObject::SetSelectionFollows(bool on)
{
    VL_TRY_SET(m_selectionFollows, on);
}

void TransformationWorkObject::SetSelectionDropped(bool on)
{
    VL_TRY_SET(m_selectionDropped, on);
}

// The origin of the frame in document coordinates, used for several layers and for paths.
void TransformationWorkObject::SetFrameOffset(const QPoint& offset)
{
    VL_TRY_SET(m_frameOffset, offset);
}

void TransformationWorkObject::SetPointsMode(bool on)
{
    VL_TRY_SET(m_points, on);
}

void TransformationWorkObject::SetWarp(bool on)
{
    VL_TRY_SET(m_warp, on);
}

#undef VL_TRY_SET

// Stored under the frame lock alone, which is held only for short copies, so a drag need not wait
// for a render. Of several grids set between two renders the last one counts.
void TransformationWorkObject::SetWarpGrid(const VLWarpGrid& grid)
{
    QMutexLocker hold(&m_frameLock);
    m_nextGrid = grid;
    m_gridHanded = true;
}

// The row degree comes first here, while the warp tasks are given the column degree first.
void TransformationWorkObject::SetWarpDegrees(int rowDegree, int columnDegree)
{
    QMutexLocker hold(&m_frameLock);
    m_nextRowDegree = rowDegree;
    m_nextColumnDegree = columnDegree;
    m_degreesHanded = true;
}

void TransformationWorkObject::SetControlNodes(const QVector<QPointF>& nodes)
{
    QMutexLocker hold(&m_frameLock);
    m_nextNodes = nodes;
    m_nodesHanded = true;
}

void TransformationWorkObject::ClearControlNodes()
{
    // Handed over as an empty list; with fewer than 7 nodes IsConvexFrame accepts the frame, so no
    // shape test applies.
    QMutexLocker hold(&m_frameLock);
    m_nextNodes.clear();
    m_nodesHanded = true;
}

// Runs with the work lock held and moves the handed values into those the render reads. A value
// not handed over since the last render keeps its former state.
void TransformationWorkObject::TakeFrame()
{
    QMutexLocker hold(&m_frameLock);
    if (m_nodesHanded)
        m_controlNodes = m_nextNodes;
    // A grid belongs to the bound transformation only.
    if (m_gridHanded && m_view)
        m_warpGrid = m_nextGrid;
    if (m_degreesHanded && m_view) {
        m_warpRowDegree = m_nextRowDegree;
        m_warpColumnDegree = m_nextColumnDegree;
    }
    // Cleared for all three, so a grid that arrived without a bound view is dropped and not kept
    // for the next transformation.
    m_nodesHanded = m_gridHanded = m_degreesHanded = false;
}

// ---- Apply -------------------------------------------------------------------

void TransformationWorkObject::PushOrRun(KestUndoStack* stack, QUndoCommand* command)
{
    // Takes ownership of the command: the stack keeps it, or without a stack it is run once and
    // deleted. The command must be a KestCommand, as the cast does not check.
    if (stack) {
        stack->push(static_cast<KestCommand*>(command));
        return;
    }
    // Never pushed: its redo does nothing, and the document keeps what it
    // shows.
    std::unique_ptr<QUndoCommand> owned(command);
    owned->redo();
}

// Records what the document shows and renders nothing itself. Since waiting renders are dropped,
// the final transform must have been rendered before the call; Flush waits for that. A false
// answer means that a standard exception was logged.
bool TransformationWorkObject::Apply(const QTransform& transform, KestUndoStack* stack)
{
    DropQueued();
    QMutexLocker hold(&m_workLock);
    m_stopped = true;
    if (!m_document)
        return true;
    KTDocumentInterface* document = m_document;
    const uint index = m_layerIndex;
    const QString defaultIcon = QStringLiteral("default");
    try {
        switch (m_mode) {
        case WorkMode_Selection: {
            auto* data = new TransformSelectionCommandData;
            data->SetTransform(transform);
            // The selection before the transformation; the command gets the transform itself and
            // no finished redo image.
            data->SetUndoImage(m_backupImage, m_sourceOffset);
            auto* command = new TransformSelectionCommand(document);
            command->SetCommandData(data);
            command->setText(WorkText("Transform selection"));
            command->SetIcon(defaultIcon);
            PushOrRun(stack, command);
            break;
        }
        case WorkMode_Path:
        case WorkMode_PathPoints: {
            // Without a path list there is nothing to record, and the call still answers true.
            if (!document->GetPathListModel())
                break;
            const bool points = m_mode == WorkMode_PathPoints;
            TransformPathCommandData* data = points ? new TransformPointsCommandData : new TransformPathCommandData;
            data->SetPathIndex(m_pathIndex);
            data->SetPath(m_path);
            data->SetTransform(transform);
            data->SetTransformOffset(m_frameOffset);
            // The chosen subpaths matter only when a path is moved as a whole; the points mode
            // leaves them unset.
            if (!points)
                if (KTPathSelectionModel* paths = m_view ? m_view->GetPathSelection() : nullptr)
                    data->SetSubpathIndexes(paths->CurrentSubpaths());
            auto* command = new PathCommand(document);
            command->SetCommandData(data);
            command->setText(WorkText(points ? "Transform points" : "Transform path"));
            command->SetIcon(points ? m_pointsIcon : m_pathIcon);
            PushOrRun(stack, command);
            break;
        }
        case WorkMode_Layer:
        case WorkMode_WarpLayer: {
            std::unique_ptr<WarpLayerCommandData> data(new WarpLayerCommandData);
            // Undo uses the place and size saved at Begin, redo the rectangle the last render
            // left. The redo rectangle is asked before the read lock is taken.
            data->SetUndoGeometry(QRect(m_sourceOffset, m_sourceImage.Size()));
            data->SetRedoGeometry(document->GetLayerRect(index));
            {
                KTDocumentLayerLockerForRead locker(document, index);
                data->SetUndoImage(m_sourceImage);
                data->SetRedoImage(ShareImage(document->GetLayerImage(index)));
                data->SetLayerID(index);
            }
            if (document->GetLayerType(index) == KTDocumentInterface::TextLayer) {
                // Text is redrawn and not resampled, so its command needs the transforms before
                // and after besides the images.
                data->SetRedoTextTransform(transform);
                data->SetUndoTextTransform(document->GetTextTransformation(index).toTransform());
            }
            std::unique_ptr<WarpLayerCommand> command(new WarpLayerCommand(document, false));
            // The command takes over the data here, so release() prevents a second delete.
            command->SetCommandData(data.release());
            command->SetIcon(defaultIcon);
            if (stack && !m_embedded)
                stack->beginMacro(WorkText("Transform layer"), defaultIcon);
            PushOrRun(stack, command.release());
            if (stack)
                stack->endMacro();
            break;
        }
        case WorkMode_Mask:
        case WorkMode_WarpMask: {
            // The same pattern as for a layer: the saved mask and place for undo, the present ones
            // for redo.
            std::unique_ptr<WarpMaskCommandData> data(new WarpMaskCommandData);
            data->SetUndoGeometry(QRect(m_sourceOffset, m_sourceImage.Size()));
            data->SetRedoGeometry(document->GetMaskRect(index));
            {
                KTDocumentLayerLockerForRead locker(document, index);
                data->SetUndoImage(m_sourceImage);
                data->SetRedoImage(ShareImage(document->GetLayerMask(index)));
                data->SetLayerID(index);
            }
            std::unique_ptr<WarpMaskCommand> command(new WarpMaskCommand(document, false));
            command->SetCommandData(data.release());
            command->SetIcon(defaultIcon);
            if (stack)
                stack->beginMacro(WorkText("Transform mask"), defaultIcon);
            PushOrRun(stack, command.release());
            if (stack)
                stack->endMacro();
            break;
        }
        case WorkMode_LayerPart:
        case WorkMode_WarpLayerPart:
        case WorkMode_MaskPart:
        case WorkMode_WarpMaskPart:
            // The part modes need several commands. The transform is not passed on, because the
            // rendered part already contains it.
            return ApplyWithSelection(stack);
        // Several layers end up here too and nothing is recorded for them; that mode has its own
        // call, ApplyLayers.
        default:
            break;
        }
    } catch (const std::exception& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        throw;
    }
    return true;
}

// Turns a floating part into three commands in one macro: the hole left by the cut, the part
// painted at its new place, and the selection before and after. All are built while the technical
// image still exists, and only then is it removed.
bool TransformationWorkObject::ApplyWithSelection(KestUndoStack* stack)
{
    // Runs with the work lock held (Apply).
    KTDocumentInterface* document = m_document;
    if (!document)
        return true;
    const uint index = m_layerIndex;
    const bool mask = IsMaskMode();
    const QString defaultIcon = QStringLiteral("default");
    bool technicalLocked = false;
    bool removed = false;
    std::unique_ptr<KestCommand> hole;
    std::unique_ptr<KestCommand> part;
    std::unique_ptr<KestCommand> selection;
    // Clears its flag first, so the normal path and the handlers can both call it and the lock is
    // released once.
    auto unlockTechnical = [&]() {
        if (!technicalLocked)
            return;
        technicalLocked = false;
        if (mask)
            document->UnlockAdditionalMask(index);
        else
            document->UnlockAdditionalLayer(index);
    };
    auto removeTechnical = [&]() {
        if (removed)
            return;
        removed = true;
        // Tells End that the technical image is already gone.
        m_technicalRequested = false;
        if (mask)
            document->RemoveAdditionalMask(index);
        else
            document->RemoveAdditionalLayer(index);
    };
    try {
        const VLImage<KTRGBA32i, 128, 128> G = document->GetSelectionMask();
        const QPoint GOffset = document->GetSelectionMaskOffset();
        const QRect L = mask ? document->GetMaskRect(index) : document->GetLayerRect(index);
        const QRect canvas(QPoint(0, 0), document->GetDocumentSize());
        bool maskType = false;
        if (mask)
            document->GetMaskType(index, maskType);
        // The technical layer's place and the part's extent, asked before
        // the layer's lock is held (the queries take it themselves).
        const QRect T = mask ? document->GetAdditionalMaskRect(index) : document->GetAdditionalLayerRect(index);
        QRect J;
        if (mask) {
            // A mask part counts with its whole rectangle inside the canvas; a layer part is first
            // narrowed to the bounds of its content.
            J = T.intersected(canvas);
        } else {
            document->LockAdditionalLayerForRead(index);
            technicalLocked = true;
            const VLImage<KTRGBA32i, 128, 128>* technical = document->GetAdditionalLayerImage(index);
            const QRect bound = technical ? KTSelectionMaskHelper::GetSelectionBoundRect(*technical) : QRect();
            // Released before the read lock on the layer is taken below.
            unlockTechnical();
            // The bounds are relative to the technical layer: with T at (100, 0) and bounds from
            // (5, 5), J starts at (105, 5). A part moved fully off the canvas leaves J empty.
            J = bound.translated(T.topLeft()).intersected(canvas);
        }
        {
            KTDocumentLayerLockerForRead locker(document, index);
            // The layer with the hole in it; the moved part is still only in the technical image.
            const VLImage<KTRGBA32i, 128, 128> current =
                ShareImage(mask ? document->GetLayerMask(index) : document->GetLayerImage(index));
            // A: the hole left where the part was cut out.
            const QRect partRect(m_sourceOffset, m_sourceImage.Size());
            // Document coordinates are made relative to the layer's corner before cropping. H
            // shows the hole, which is the state after this command.
            const VLImage<KTRGBA32i, 128, 128> H = current.Crop(partRect.translated(-L.topLeft()));
            LayerPaintCommandData* holeData = mask ? new LayerMaskPaintCommandData : new LayerPaintCommandData;
            std::unique_ptr<LayerPaintCommandData> holeOwned(holeData);
            holeData->SetUndoGeometry(L);
            holeData->SetRedoGeometry(partRect);
            if (mask) {
                // Composed on a clone, since H itself is still needed unchanged as the redo image.
                VLImage<KTRGBA32i, 128, 128> undo = H.Clone(false);
                Compose(m_backupImage, QRect(), VLCompositionMode_MaskPaint, undo, QRect(), 1.0);
                holeData->SetUndoImage(undo, QRect());
            } else {
                holeData->SetUndoImage(m_backupImage, QRect());
            }
            holeData->SetRedoImage(H, QRect());
            holeData->SetLayerID(index);
            if (mask)
                hole.reset(new LayerMaskPaintCommand(document, true));
            else
                hole.reset(new LayerPaintCommand(document, false));
            hole->SetCommandData(holeOwned.release());
            // B: the transformed part painted into the layer or mask.
            const QRect inside = J.intersected(L);
            const VLImage<KTRGBA32i, 128, 128> U = current.Crop(inside.translated(-L.topLeft()));
            VLImage<KTRGBA32i, 128, 128> K(J.width(), J.height(), false);
            if (maskType)
                K.Fill(KTRGBA32i(0xFF000000u));
            // The old pixels go under the part at their place inside J: with J from x 90 and the
            // layer from x 100, they start at x 10 of K.
            if (!U.IsEmpty())
                ComposeSource(U, QRect(), K, QRect(inside.topLeft() - J.topLeft(), U.Size()));
            if (!J.isEmpty()) {
                if (mask)
                    document->LockAdditionalMaskForRead(index);
                else
                    document->LockAdditionalLayerForRead(index);
                technicalLocked = true;
                const VLImage<KTRGBA32i, 128, 128>* technical =
                    mask ? document->GetAdditionalMaskImage(index) : document->GetAdditionalLayerImage(index);
                if (technical)
                    Compose(*technical, QRect(J.topLeft() - T.topLeft(), J.size()),
                            mask ? VLCompositionMode_MaskPaint : VLCompositionMode_SourceOver, K, QRect(), 1.0);
                unlockTechnical();
            }
            LayerPaintCommandData* partData = mask ? new LayerMaskPaintCommandData : new LayerPaintCommandData;
            std::unique_ptr<LayerPaintCommandData> partOwned(partData);
            // Undo returns to the layer's old extent L, since painting a part outside it can make
            // the layer larger.
            partData->SetUndoGeometry(L);
            partData->SetRedoGeometry(J);
            partData->SetUndoImage(U, QRect());
            partData->SetRedoImage(K, QRect());
            partData->SetLayerID(index);
            if (mask)
                part.reset(new LayerMaskPaintCommand(document, true));
            else
                part.reset(new LayerPaintCommand(document, true));
            part->SetCommandData(partOwned.release());
            // C: the selection before and after.
            auto* selectionData = new WarpSelectionCommandData;
            std::unique_ptr<WarpSelectionCommandData> selectionOwned(selectionData);
            // Undo gets the selection saved at Begin, redo the one the last render stored.
            selectionData->SetUndoImage(m_selectionBackupImage, m_selectionOffset);
            selectionData->SetRedoImage(G, GOffset);
            selection.reset(new WarpSelectionCommand(document));
            selection->SetCommandData(selectionOwned.release());
        }
        // The layer's read lock has ended with the block above. The floating copy must go before
        // the commands paint the same pixels into the layer.
        removeTechnical();
        // The commands have their data by now, so the saved images can be let go before the
        // pushes.
        m_sourceImage = VLImage<KTRGBA32i, 128, 128>();
        m_selectionBackupImage = VLImage<KTRGBA32i, 128, 128>();
        m_backupImage = VLImage<KTRGBA32i, 128, 128>();
        for (KestCommand* command : {hole.get(), part.get(), selection.get()})
            command->SetIcon(defaultIcon);
        if (stack)
            stack->beginMacro(WorkText(mask ? "Transform mask" : "Transform layer"), defaultIcon);
        // The order matters for undo, which runs backwards. U was cropped from the layer with the
        // hole, so undoing the part brings the hole back, and undoing the hole then puts the
        // original pixels in.
        PushOrRun(stack, hole.release());
        PushOrRun(stack, part.release());
        PushOrRun(stack, selection.release());
        if (stack)
            stack->endMacro();
    } catch (const std::exception& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        // Unlock first, then remove; both do nothing if that step was already done.
        unlockTechnical();
        removeTechnical();
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        unlockTechnical();
        removeTechnical();
        throw;
    }
    return true;
}

// Records each saved layer, its mask and, if it changed, the selection as one undo step. As in
// Apply, the redo state is read from the document, so the last transform must already be rendered.
bool TransformationWorkObject::ApplyLayers(const QTransform& transform, KestUndoStack* stack)
{
    DropQueued();
    QMutexLocker hold(&m_workLock);
    m_stopped = true;
    if (!m_document)
        return true;
    KTDocumentInterface* document = m_document;
    const QString defaultIcon = QStringLiteral("default");
    if (stack)
        stack->beginMacro(WorkText("Transform layers"), defaultIcon);
    // Closes the macro on each way out, also after an exception; an open macro would swallow the
    // commands pushed later.
    struct CloseMacro
    {
        KestUndoStack* stack;
        ~CloseMacro()
        {
            if (stack)
                stack->endMacro();
        }
    } close{stack};
    try {
        for (const LayerData* record : m_layers) {
            const uint index = record->layerIndex;
            std::unique_ptr<WarpLayerCommandData> data(new WarpLayerCommandData);
            data->SetUndoGeometry(record->layerRect);
            // Asked outside the read lock below, which is held only while the images are shared.
            data->SetRedoGeometry(document->GetLayerRect(index));
            {
                KTDocumentLayerLockerForRead locker(document, index);
                data->SetUndoImage(record->layerImage);
                data->SetRedoImage(ShareImage(document->GetLayerImage(index)));
                data->SetLayerID(index);
            }
            if (document->GetLayerType(index) == KTDocumentInterface::TextLayer) {
                // The common transform works in frame coordinates: a layer at (150, 80) with a
                // frame offset of (100, 50) lies at (50, 30) there. LayerTransform turns it into
                // the transform for this layer's own coordinates.
                const QRectF frame = QRectF(record->layerRect.translated(-m_frameOffset));
                const QRectF local(0, 0, record->layerRect.width(), record->layerRect.height());
                data->SetRedoTextTransform(MultiselectTransformTask::LayerTransform(transform, frame, local));
                data->SetUndoTextTransform(document->GetTextTransformation(index).toTransform());
            }
            std::unique_ptr<WarpLayerCommand> command(new WarpLayerCommand(document, false));
            command->SetCommandData(data.release());
            command->SetIcon(defaultIcon);
            PushOrRun(stack, command.release());
            // The mask gets a command of its own, since its image and rectangle are separate from
            // the layer's.
            if (record->hasMask) {
                std::unique_ptr<WarpMaskCommandData> maskData(new WarpMaskCommandData);
                maskData->SetUndoGeometry(record->maskRect);
                maskData->SetRedoGeometry(document->GetMaskRect(index));
                {
                    KTDocumentLayerLockerForRead locker(document, index);
                    maskData->SetUndoImage(record->maskImage);
                    maskData->SetRedoImage(ShareImage(document->GetLayerMask(index)));
                    maskData->SetLayerID(index);
                }
                std::unique_ptr<WarpMaskCommand> maskCommand(new WarpMaskCommand(document, false));
                maskCommand->SetCommandData(maskData.release());
                maskCommand->SetIcon(defaultIcon);
                PushOrRun(stack, maskCommand.release());
            }
        }
        if (m_selectionFollows || m_selectionDropped) {
            std::unique_ptr<WarpSelectionCommandData> data(new WarpSelectionCommandData);
            // In this mode m_sourceImage is the selection mask saved at Begin.
            data->SetUndoImage(m_sourceImage, m_selectionRect.topLeft());
            data->SetRedoImage(document->GetSelectionMask(), document->GetSelectionMaskOffset());
            std::unique_ptr<WarpSelectionCommand> command(new WarpSelectionCommand(document));
            command->SetCommandData(data.release());
            command->SetIcon(defaultIcon);
            PushOrRun(stack, command.release());
        }
    } catch (const std::exception& error) {
        VLLogUnexpected(__FILE__, __LINE__, error);
        return false;
    } catch (...) {
        VLLogUnexpectedUnknown(__FILE__, __LINE__);
        throw;
    }
    return true;
}

// ---- the thread ------------------------------------------------------------------

TransformationThread::TransformationThread(QObject* parent) : QThread(parent) {}

TransformationThread::~TransformationThread()
{
    // The loop must have ended before the work object is deleted, since a render could still be
    // using it. wait() returns only after run() has finished.
    exit(0);
    wait();
    QMutexLocker hold(&m_lock);
    delete m_work;
    m_work = nullptr;
}

void TransformationThread::run()
{
    {
        QMutexLocker hold(&m_lock);
        // Made inside run(), so the object belongs to this thread and its events are handled by
        // this thread's loop.
        m_work = new WorkObject;
        connect(m_work, &WorkObject::TransformationError, this, &TransformationThread::TransformationError,
                Qt::QueuedConnection);
    }
    // Released only after m_work is set, so whoever passes WaitForWorkObject finds the object in
    // place.
    m_started.release();
    exec();
}

void TransformationThread::WaitForWorkObject()
{
    m_started.acquire();
    // Gives the permit back, so any number of callers can wait, also long after the start.
    m_started.release();
}

TransformationThread::WorkObject* TransformationThread::GetWorkObject() const
{
    QMutexLocker hold(&m_lock);
    return m_work;
}

// For drags, where only the newest position counts: at most one event waits in the queue, however
// many transforms arrive. False means that the thread has no work object yet.
bool TransformationThread::PostLatestTransform(const QTransform& transform)
{
    QMutexLocker hold(&m_lock);
    if (!m_work)
        return false;
    // Offered and posted under the thread lock, so the destructor cannot delete the object in
    // between.
    if (m_work->OfferLatest(transform))
        QCoreApplication::postEvent(m_work, new QEvent(kLatestType), Qt::NormalEventPriority);
    return true;
}

bool TransformationThread::PostTransform(const QTransform& transform)
{
    QMutexLocker hold(&m_lock);
    if (!m_work)
        return false;
    // Done before posting, so an older drag position neither renders first nor delays this
    // transform. Unlike an offer, each transform posted here has its own event and is not stopped
    // halfway.
    m_work->SupersedeLatest();
    QCoreApplication::postEvent(m_work, new TransformEvent(transform), Qt::NormalEventPriority);
    return true;
}

// Both macros declare a locker that lives to the end of the calling function, so the work object
// cannot be deleted during the call. They can stand only once in a function, as its last
// statement.
#define VL_FORWARD_BOOL(call)        \
    QMutexLocker hold(&m_lock);      \
    return m_work ? m_work->call : false

#define VL_FORWARD(call)             \
    QMutexLocker hold(&m_lock);      \
    if (m_work)                      \
        m_work->call

bool TransformationThread::Begin(VLDocumentView* view, bool selectionOnly)
{
    VL_FORWARD_BOOL(Begin(view, selectionOnly));
}

// Runs on the caller's thread. The thread lock stays held while the call waits for a running
// render, so other forwarded calls wait as well.
bool TransformationThread::Apply(const QTransform& transform, KestUndoStack* stack)
{
    VL_FORWARD_BOOL(Apply(transform, stack));
}

bool TransformationThread::ApplyLayers(const QTransform& transform, KestUndoStack* stack)
{
    VL_FORWARD_BOOL(ApplyLayers(transform, stack));
}

bool TransformationThread::Cancel()
{
    VL_FORWARD_BOOL(Cancel());
}

void TransformationThread::SwitchToWarp()
{
    VL_FORWARD(SwitchToWarp());
}

void TransformationThread::SwitchToFreeTransform()
{
    VL_FORWARD(SwitchToFreeTransform());
}

void TransformationThread::End()
{
    VL_FORWARD(End());
}

void TransformationThread::WaitIdle()
{
    VL_FORWARD(WaitIdle());
}

// Unlike WaitIdle, this lets the queued transforms render: an empty call is queued behind them,
// and the method returns once it has run. From the transformation thread itself it does nothing,
// as a thread that blocks on its own queue would never wake.
void TransformationThread::Flush()
{
    WorkObject* work = nullptr;
    {
        QMutexLocker hold(&m_lock);
        work = m_work;
    }
    // Renders never take the thread lock; waiting without it keeps the
    // setters of the interface thread free.
    if (work && QThread::currentThread() != this)
        QMetaObject::invokeMethod(work, [] {}, Qt::BlockingQueuedConnection);
}

void TransformationThread::SetImplicit(bool on)
{
    VL_FORWARD(SetImplicit(on));
}

void TransformationThread::SetEmbedded(bool on)
{
    VL_FORWARD(SetEmbedded(on));
}

void TransformationThread::SetSelectionFollows(bool on)
{
    VL_FORWARD(SetSelectionFollows(on));
}

void TransformationThread::SetSelectionDropped(bool on)
{
    VL_FORWARD(SetSelectionDropped(on));
}

void TransformationThread::SetFrameOffset(const QPoint& offset)
{
    VL_FORWARD(SetFrameOffset(offset));
}

void TransformationThread::SetPointsMode(bool on)
{
    VL_FORWARD(SetPointsMode(on));
}

void TransformationThread::SetWarp(bool on)
{
    VL_FORWARD(SetWarp(on));
}

// The work object needs only its frame lock for this, so the grid can be handed over in the middle
// of a render and counts from the next one.
void TransformationThread::SetWarpGrid(const VLWarpGrid& grid)
{
    VL_FORWARD(SetWarpGrid(grid));
}

void TransformationThread::SetWarpDegrees(int rowDegree, int columnDegree)
{
    VL_FORWARD(SetWarpDegrees(rowDegree, columnDegree));
}

void TransformationThread::SetControlNodes(const QVector<QPointF>& nodes)
{
    VL_FORWARD(SetControlNodes(nodes));
}

void TransformationThread::ClearControlNodes()
{
    VL_FORWARD(ClearControlNodes());
}

#undef VL_FORWARD
#undef VL_FORWARD_BOOL
