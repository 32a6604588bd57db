// The layers model's thumbnails: layer and mask thumbnails in batches, the
// document and styled thumbnails one job at a time, all on the global pool.
// Requests that arrive while a job of their kind runs, or while a gesture
// holds the thumbnails, wait for the next one; the waiting requests of one
// layer are one task.

#include "KTDocumentModel.h"

#include "KTChannelModel.h"
#include "KTDocumentInterface.h"
#include "KTModelTestHooks.h"

#include <KTColorTransformStack.h>
#include <KTRGBChannelFilter.h>
#include <VLCMSManager.h>
#include <VLCMSProfile.h>

#include <QGuiApplication>
#include <QtConcurrentRun>
#include <QtConcurrentMap>

namespace {

QSize PixelSize(const QSize& size, double ratio)
{
    return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

// Fits the canvas proportions into a 128 pixel square by shrinking the shorter side: 400x200 has
// aspect 2 and gives 128x64, 300x600 has aspect 0.5 and gives 64x128. A canvas with no height
// counts as square, which avoids the division by zero, and one with no width keeps the full square
// too.
QSize FittedThumbnailSize(const QSize& canvas)
{
    const double aspect = canvas.height() == 0 ? 1.0 : double(canvas.width()) / canvas.height();
    QSize size(128, 128);
    if (aspect >= 1.0)
        size.setHeight(int(128 / aspect));
    else if (aspect != 0.0)
        size.setWidth(int(128 * aspect));
    return size;
}

// Adds a request to the waiting batch; a layer already waiting keeps its place
// and takes the newer request: every task averages the whole layer, and one
// made after the last change shows them all.
void AddTask(QList<KTDocumentModel::ThumbnailTask>* pending, const KTDocumentModel::ThumbnailTask& task)
{
    for (KTDocumentModel::ThumbnailTask& waiting : *pending) {
        if (waiting.uid == task.uid) {
            // The whole task is replaced, so a changed size or pixel ratio reaches the waiting
            // request as well.
            waiting = task;
            return;
        }
    }
    pending->append(task);
}

} // namespace

// ---- kernels (pool threads) -------------------------------------------------------

KTDocumentModel::ThumbnailResult KTDocumentModel::MakeLayerThumbnail::operator()(const ThumbnailTask& task) const
{
    ThumbnailResult result;
    // The uid goes in before the document is checked, so even an empty result names its layer; the
    // receiver skips results whose image pointer is null.
    result.uid = task.uid;
    if (!document)
        return result;
    KTModelTestHooks::JobStarted(QStringLiteral("layer"), task.uid);
    QImage picture = document->GetLayerThumbnailByUID(task.uid, PixelSize(task.size, task.ratio), false);
    // The picture was rendered in device pixels; tagging it with the ratio makes it draw at the
    // logical size that was asked for.
    picture.setDevicePixelRatio(task.ratio);
    // Only raster layers go through the colour transform; other layer types keep the colours the
    // document delivered.
    if (document->GetLayerTypeByUID(task.uid) == KTDocumentInterface::RasterLayer)
        transform(picture);
    result.image = QSharedPointer<QImage>::create(picture);
    return result;
}

// Works like the layer kernel but carries no colour transform, so a mask's values reach the model
// unconverted.
KTDocumentModel::ThumbnailResult KTDocumentModel::MakeMaskThumbnail::operator()(const ThumbnailTask& task) const
{
    ThumbnailResult result;
    result.uid = task.uid;
    if (!document)
        return result;
    KTModelTestHooks::JobStarted(QStringLiteral("mask"), task.uid);
    QImage picture = document->GetMaskThumbnailByUID(task.uid, PixelSize(task.size, task.ratio));
    picture.setDevicePixelRatio(task.ratio);
    result.image = QSharedPointer<QImage>::create(picture);
    return result;
}

KTDocumentModel::ThumbnailResult
KTDocumentModel::MakeLayerThumbnailWithAspectRatio::operator()(const ThumbnailTask& task) const
{
    ThumbnailResult result;
    result.uid = task.uid;
    if (!document)
        return result;
    KTModelTestHooks::JobStarted(QStringLiteral("document"), task.uid);
    QImage picture = document->GetLayerThumbnailByUID(task.uid, PixelSize(task.size, task.ratio), true);
    picture.setDevicePixelRatio(task.ratio);
    // The raw picture is stored before the transform runs, so the result carries both the
    // document's own colours and the converted ones.
    result.raw = QSharedPointer<QImage>::create(picture);
    if (document->GetLayerTypeByUID(task.uid) == KTDocumentInterface::RasterLayer)
        transform(picture);
    result.image = QSharedPointer<QImage>::create(picture);
    return result;
}

// Runs on a pool thread, so all it works with arrives as parameters and it reads no member of the
// model that the interface thread might be changing.
QSharedPointer<QImage> KTDocumentModel::MakeStyledThumbnail(const KTDocumentInterface* document, QSize size,
                                                            double ratio,
                                                            const KTRGBA32ColorProfileTransform& transform) const
{
    KTModelTestHooks::JobStarted(QStringLiteral("styled"), QString());
    QImage picture = document->GetStyledCompositionThumbnail(PixelSize(size, ratio), true);
    picture.setDevicePixelRatio(ratio);
    transform(picture);
    return QSharedPointer<QImage>::create(picture);
}

// ---- scheduling (interface thread) -----------------------------------------------------

void KTDocumentModel::SetDevicePixelRatio(double ratio)
{
    // Zero stands for "no ratio set"; negative values and NaN end up there as well, and
    // DevicePixelRatio then asks the application.
    m_devicePixelRatio = ratio > 0.0 ? ratio : 0.0;
}

double KTDocumentModel::DevicePixelRatio() const
{
    if (m_devicePixelRatio > 0.0)
        return m_devicePixelRatio;
    // Without a GUI application object there is no screen to ask, so one logical pixel counts as
    // one device pixel.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

// Resolves the index to a uid at request time, since layers may move or go before the job ends;
// the result is matched back by that uid. Size and ratio are fixed here too, so later changes
// affect new tasks only.
KTDocumentModel::ThumbnailTask KTDocumentModel::MakeTask(uint index, const QSize& size) const
{
    ThumbnailTask task;
    task.uid = m_document->GetLayerUID(index);
    task.size = size;
    task.ratio = DevicePixelRatio();
    return task;
}

// Returns a copy, so a running job keeps its own transform while the model's is replaced. Before a
// working profile has been chosen this is a default-constructed transform.
KTRGBA32ColorProfileTransform KTDocumentModel::CurrentTransform() const
{
    return m_colorTransform ? *m_colorTransform : KTRGBA32ColorProfileTransform();
}

void KTDocumentModel::PushLayerThumbnailTask(uint index)
{
    if (!m_document)
        return;
    // The request is queued before the state is checked: if a batch runs or thumbnails are held it
    // simply waits, otherwise the finish handler, called directly, starts it at once.
    AddTask(&m_pendingLayerTasks, MakeTask(index, m_layerThumbnailSize));
    if (m_layerReady && !m_thumbnailsHeld)
        OnMakeLayerThumbnailFinished();
}

void KTDocumentModel::PushMaskThumbnailTask(uint index)
{
    if (!m_document)
        return;
    AddTask(&m_pendingMaskTasks, MakeTask(index, m_layerThumbnailSize));
    if (m_maskReady && !m_thumbnailsHeld)
        OnMakeMaskThumbnailFinished();
}

void KTDocumentModel::PushDocumentThumbnailTask()
{
    // A flag is enough here, as any number of requests made while a job runs need just one more
    // job. It must be set before the handler is called, because the handler starts nothing without
    // it.
    m_documentPending = true;
    if (m_documentReady && !m_thumbnailsHeld)
        OnMakeDocumentThumbnailFinished();
    m_styledPending = true;
    if (m_styledReady && !m_thumbnailsHeld)
        OnStyledThumbnailFinished();
}

void KTDocumentModel::HoldThumbnails(bool hold)
{
    // Set even when the hold state does not change, so an explicit call cancels an automatic
    // release that ReleaseThumbnailsWhenComposed had arranged.
    m_holdEnd = HoldEnd::Explicit;
    if (hold == m_thumbnailsHeld)
        return;
    m_thumbnailsHeld = hold;
    if (hold)
        return;
    // Each kind whose job is not running starts what waits for it; a running
    // one starts it when it finishes.
    if (m_layerReady)
        OnMakeLayerThumbnailFinished();
    if (m_maskReady)
        OnMakeMaskThumbnailFinished();
    if (m_documentReady)
        OnMakeDocumentThumbnailFinished();
    if (m_styledReady)
        OnStyledThumbnailFinished();
}

bool KTDocumentModel::AreThumbnailsHeld() const
{
    return m_thumbnailsHeld;
}

void KTDocumentModel::ReleaseThumbnailsWhenComposed(bool fullSize)
{
    // Has no effect unless a hold is active. The hold itself stays on; OnCompositionChanged
    // watches for the composition that ends it.
    if (m_thumbnailsHeld)
        m_holdEnd = fullSize ? HoldEnd::FullComposition : HoldEnd::AnyComposition;
}

void KTDocumentModel::UpdateLayerThumbnail(unsigned row)
{
    // Rows count from 0 and the document's layers from 1, so row 0 is layer index 1. The
    // OnLayerDataChanged and OnMaskDataChanged slots already receive layer indices and add
    // nothing.
    PushLayerThumbnailTask(row + 1);
}

void KTDocumentModel::UpdateMaskThumbnail(unsigned row)
{
    PushMaskThumbnailTask(row + 1);
}

void KTDocumentModel::UpdateDocumentPreview()
{
    PushDocumentThumbnailTask();
}

void KTDocumentModel::OnLayerDataChanged(uint index)
{
    PushLayerThumbnailTask(index);
}

void KTDocumentModel::OnMaskDataChanged(uint index)
{
    PushMaskThumbnailTask(index);
}

void KTDocumentModel::OnCompositionChanged(QRect rect)
{
    // Tools that edit interactively ask for the preview when they finish.
    if (!m_document || !m_document->IsInteractiveEdit())
        PushDocumentThumbnailTask();
    // With a full composition awaited on an 800x600 document, a change of 400x600 leaves the hold
    // waiting and only a rectangle of exactly 0,0 800x600 counts.
    const bool composed = m_holdEnd == HoldEnd::AnyComposition ||
                          (m_holdEnd == HoldEnd::FullComposition && m_document &&
                           rect == QRect(QPoint(0, 0), m_document->GetDocumentSize()));
    if (composed)
        m_holdEnd = HoldEnd::Idle;
    // Tried on each composition change, so a hold that is due to end but was kept by blending or
    // stylizing gets another chance at the next one.
    EndHoldWhenIdle();
}

void KTDocumentModel::EndHoldWhenIdle()
{
    // The hold ends once the awaited composition has come and the document neither blends nor
    // stylizes. HoldThumbnails sets the state back to Explicit, so the release happens once.
    if (m_holdEnd == HoldEnd::Idle && m_document && !m_document->IsInBlending() && !m_document->IsStylizing())
        HoldThumbnails(false);
}

void KTDocumentModel::OnStyledCompositionChanged(QRect rect)
{
    // A styled composition refreshes the same previews and can end a hold just as a plain one
    // does.
    OnCompositionChanged(rect);
}

void KTDocumentModel::OnDocumentSizeChanged(QSize size)
{
    // The new size must be stored before the update, because each task copies it when it is made.
    m_layerThumbnailSize = FittedThumbnailSize(size);
    OnUpdateAllThumbnails();
}

void KTDocumentModel::OnUpdateAllThumbnails(QRect)
{
    // Waiting requests are dropped first, so uids of layers that are gone and tasks with an old
    // size do not linger; batches already running go on. With three rows and nothing running or
    // held, row 0 starts a batch alone and the other two wait together for the next.
    m_pendingLayerTasks.clear();
    m_pendingMaskTasks.clear();
    for (int row = 0; row < rowCount(); ++row) {
        PushLayerThumbnailTask(uint(row + 1));
        PushMaskThumbnailTask(uint(row + 1));
    }
    PushDocumentThumbnailTask();
}

void KTDocumentModel::OnWorkingRGBIndexChanged(int index)
{
    VLCMSManager* manager = VLCMSManager::GetInstance();
    if (!manager)
        return;
    if (!m_colorTransform)
        m_colorTransform = new KTRGBA32ColorProfileTransform;
    // Replacing the transform's value does not disturb running jobs, which hold copies. The
    // thumbnails have the conversion baked into their pixels, so all are made again.
    if (m_document) {
        *m_colorTransform = KTRGBA32ColorProfileTransform(m_document->GetICCProfile(), manager->GetRGBProfile(index));
        OnUpdateAllThumbnails();
    }
}

// Allocates a new stack on each call, empty when there is no document. The channel filter, if the
// document has a channel model, is pushed ahead of the conversion from the document's profile to
// the working one.
KTColorTransformBase* KTDocumentModel::CreateComplexFilter() const
{
    auto* stack = new KTColorTransformStack;
    if (m_document) {
        if (KTChannelModel* channels = m_document->GetChannelModel())
            stack->Push(new KTRGBChannelFilter(channels->CurrentFilter()));
        if (VLCMSManager* manager = VLCMSManager::GetInstance())
            stack->Push(new KTRGBA32ColorProfileTransform(m_document->GetICCProfile(),
                                                          manager->GetRGBProfile(manager->GetWorkingRGBIndex())));
    }
    return stack;
}

QImage KTDocumentModel::GetDocumentThumbnail() const
{
    return m_documentThumbnail;
}

// The composition as it was before the colour transform, from the same job as
// GetDocumentThumbnail.
QImage KTDocumentModel::GetRawDocumentThumbnail() const
{
    return m_rawDocumentThumbnail;
}

QImage KTDocumentModel::GetStyledThumbnail() const
{
    return m_styledThumbnail;
}

// ---- batches ------------------------------------------------------------------------

void KTDocumentModel::OnMakeLayerThumbnailFinished()
{
    // A late notice of a job replaced by a rebinding: the new job runs.
    if (!m_layerWatcher->isFinished())
        return;
    // The closing flag is tested and the new job registered under one lock. OnDocumentAboutToClose
    // sets the flag and takes the list under the same lock, so a job is either in the list it
    // waits for or not started at all.
    QMutexLocker locker(&m_jobsMutex);
    PruneJobs();
    // Tasks stay queued when a hold stops them here; marking the kind as ready lets the end of the
    // hold, or the next request after it, start them.
    if (m_pendingLayerTasks.isEmpty() || m_documentClosing || !m_document || m_thumbnailsHeld) {
        m_layerReady = true;
        return;
    }
    m_layerReady = false;
    // The batch takes everything waiting and empties the queue, so requests that come while it
    // runs gather for the next batch.
    const QList<ThumbnailTask> batch = m_pendingLayerTasks;
    m_pendingLayerTasks.clear();
    KTModelTestHooks::BatchStarted(QStringLiteral("layer"), batch.size());
    const QFuture<ThumbnailResult> future =
        QtConcurrent::mapped(batch, MakeLayerThumbnail{m_document, CurrentTransform()});
    m_runningJobs.append(future);
    m_layerWatcher->setFuture(future);
}

void KTDocumentModel::OnMakeMaskThumbnailFinished()
{
    // A late notice of a job replaced by a rebinding: the new job runs.
    if (!m_maskWatcher->isFinished())
        return;
    QMutexLocker locker(&m_jobsMutex);
    PruneJobs();
    if (m_pendingMaskTasks.isEmpty() || m_documentClosing || !m_document || m_thumbnailsHeld) {
        m_maskReady = true;
        return;
    }
    m_maskReady = false;
    const QList<ThumbnailTask> batch = m_pendingMaskTasks;
    m_pendingMaskTasks.clear();
    KTModelTestHooks::BatchStarted(QStringLiteral("mask"), batch.size());
    // One future covers the whole batch, while each mask's result is delivered separately by its
    // index.
    const QFuture<ThumbnailResult> future = QtConcurrent::mapped(batch, MakeMaskThumbnail{m_document});
    m_runningJobs.append(future);
    m_maskWatcher->setFuture(future);
}

void KTDocumentModel::OnMakeDocumentThumbnailFinished()
{
    // A late notice of a job replaced by a rebinding: the new job runs.
    if (!m_documentWatcher->isFinished())
        return;
    QMutexLocker locker(&m_jobsMutex);
    PruneJobs();
    m_documentReady = !m_documentPending;
    // The pending flag is left set when a hold or a missing document prevents the job, so the
    // request is not lost.
    if (!m_documentPending || !m_document || m_documentClosing || m_thumbnailsHeld) {
        m_documentReady = true;
        return;
    }
    KTModelTestHooks::BatchStarted(QStringLiteral("document"), 1);
    // Index 0 lies below the model's rows, whose layers start at 1; it addresses the document's
    // thumbnail.
    const ThumbnailTask task = MakeTask(0, m_documentThumbnailSize);
    const QFuture<ThumbnailResult> future =
        QtConcurrent::run(QThreadPool::globalInstance(), MakeLayerThumbnailWithAspectRatio{m_document, CurrentTransform()},
                          task);
    m_runningJobs.append(future);
    m_documentWatcher->setFuture(future);
    // Cleared only once the job has been started; a request made from now on sets it again and
    // leads to another job after this one.
    m_documentPending = false;
}

void KTDocumentModel::OnStyledThumbnailFinished()
{
    // A late notice of a job replaced by a rebinding: the new job runs.
    if (!m_styledWatcher->isFinished())
        return;
    QMutexLocker locker(&m_jobsMutex);
    PruneJobs();
    m_styledReady = !m_styledPending;
    if (!m_styledPending || !m_document || m_documentClosing || m_thumbnailsHeld) {
        m_styledReady = true;
        return;
    }
    KTModelTestHooks::BatchStarted(QStringLiteral("styled"), 1);
    const KTDocumentInterface* document = m_document;
    // The styled thumbnail uses the fitted layer size, not the document thumbnail size. Size,
    // ratio and transform are read here on the interface thread and captured by value.
    const QSize size = m_layerThumbnailSize;
    const double ratio = DevicePixelRatio();
    const KTRGBA32ColorProfileTransform transform = CurrentTransform();
    const QFuture<QSharedPointer<QImage>> future = QtConcurrent::run(
        QThreadPool::globalInstance(), [this, document, size, ratio, transform]() {
            return MakeStyledThumbnail(document, size, ratio, transform);
        });
    m_runningJobs.append(future);
    m_styledWatcher->setFuture(future);
    m_styledPending = false;
}

// ---- results ------------------------------------------------------------------------

bool KTDocumentModel::AcceptsResults() const
{
    // Results can still arrive after closing has begun; the flag is read under the lock that
    // guards its change.
    QMutexLocker locker(&m_jobsMutex);
    return m_document && !m_documentClosing;
}

void KTDocumentModel::PruneJobs()
{
    // The caller must already hold the jobs mutex, as this takes no lock itself. Pruning before
    // each start keeps the list from growing with finished jobs.
    m_runningJobs.erase(std::remove_if(m_runningJobs.begin(), m_runningJobs.end(),
                                       [](const QFuture<void>& job) { return job.isFinished(); }),
                        m_runningJobs.end());
}

void KTDocumentModel::OnMakeLayerThumbnailRadyAt(int index)
{
    const ThumbnailResult result = m_layerWatcher->future().resultAt(index);
    if (!AcceptsResults() || !result.image)
        return;
    // The layer may have moved or been deleted since the request, so its place is looked up again.
    // A uid now at index 3 updates row 2; an index below 1 has no row, and the result is dropped.
    const int layer = m_document->FindLayerByUID(result.uid);
    if (layer < 1)
        return;
    if (QStandardItem* it = item(layer - 1))
        it->setData(*result.image, LayerThumbnailRole);
}

void KTDocumentModel::OnMakeMaskThumbnailRadyAt(int index)
{
    const ThumbnailResult result = m_maskWatcher->future().resultAt(index);
    if (!AcceptsResults() || !result.image)
        return;
    // Looked up by uid for the same reason as a layer thumbnail.
    const int layer = m_document->FindLayerByUID(result.uid);
    if (layer < 1)
        return;
    if (QStandardItem* it = item(layer - 1))
        it->setData(*result.image, MaskThumbnailRole);
}

void KTDocumentModel::OnMakeDocumentThumbnailRadyAt(int index)
{
    const ThumbnailResult result = m_documentWatcher->future().resultAt(index);
    // A result without pictures clears the stored thumbnails to null images, and the change is
    // still announced.
    m_documentThumbnail = result.image ? *result.image : QImage();
    m_rawDocumentThumbnail = result.raw ? *result.raw : QImage();
    emit DocumentThumbnailChanged();
}

void KTDocumentModel::OnStyledThumbnailReadyAt(int index)
{
    const QSharedPointer<QImage> result = m_styledWatcher->future().resultAt(index);
    m_styledThumbnail = result ? *result : QImage();
    emit StyledThumbnailChanged();
}

// ---- stopping ---------------------------------------------------------------------------

void KTDocumentModel::StopThumbnailJobs(bool forGood)
{
    // The queues are emptied before the waits, so a finish notice handled later finds no old layer
    // or mask tasks to start.
    m_pendingLayerTasks.clear();
    m_pendingMaskTasks.clear();
    m_documentWatcher->waitForFinished();
    m_layerWatcher->waitForFinished();
    m_maskWatcher->waitForFinished();
    m_styledWatcher->waitForFinished();
    {
        QMutexLocker locker(&m_jobsMutex);
        m_runningJobs.clear();
    }
    // When stopping for good the kinds are left not ready, so new requests do not start jobs
    // directly. Otherwise each kind is ready again, with the document and styled thumbnails marked
    // as due for the next request.
    m_documentReady = m_layerReady = m_maskReady = m_styledReady = !forGood;
    m_documentPending = m_styledPending = !forGood;
}

void KTDocumentModel::OnDocumentAboutToClose()
{
    // The list is taken under the lock but waited for outside it, so other users of the mutex are
    // not blocked meanwhile. The jobs hold a plain pointer to the document, so it must outlive
    // them; this returns once they have ended.
    QList<QFuture<void>> running;
    {
        QMutexLocker locker(&m_jobsMutex);
        m_documentClosing = true;
        running = m_runningJobs;
        m_runningJobs.clear();
    }
    for (QFuture<void>& job : running)
        job.waitForFinished();
}
