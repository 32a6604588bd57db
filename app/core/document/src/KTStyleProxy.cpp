/*
 * Keeps an ordered list of layer effects, each run through an adjustment session, and shows it as
 * a flat, checkable list model that can be loaded from a style, saved to one and rearranged by
 * dragging. Styling calls copy the enabled effects and apply them in list order, so one effect
 * works on the result of the one before. The guard mutex covers the list and the count of running
 * calls; code that releases sessions first aborts running jobs and waits for that count to reach
 * zero. Previews run one at a time on the global thread pool, and progress returns through queued
 * signals.
 */
#include "KTStyleProxy.h"

#include "KTAdjustmentChanged.h"
#include "KTAdjustmentSessionRelease.h"
#include "KTStyleProxy_p.h"

#include <KTStyle.h>
#include <VLAdjustment.h>
#include <VLAdjustmentJob.h>
#include <VLAdjustmentManager.h>
#include <VLDiagnostics.h>
#include <VLStringHelper.h>

#include <QDataStream>
#include <QMimeData>
#include <QPixmap>
#include <QReadLocker>
#include <QSet>
#include <QThread>
#include <QWriteLocker>
#include <QtConcurrentRun>

const char* const KTStyleProxy::MimeType = "KTStyleProxy/effect";

namespace {

// These are bits tested in an adjustment's flags, not plain values: flags of 12 mean an effect
// that is also a filter, while 8 alone is refused by EffectAdjustment.
constexpr int FlagMayBeEffect = 4;
constexpr int FlagFilter = 8;
// A record's parameter blob above this size is not a style effect's.
constexpr int MaxEffectData = 16 * 1024 * 1024;

// The drag data this process's style panels made: a drop is accepted only
// from one of them.
QMutex s_dragMutex;
QSet<const QMimeData*> s_drags;

void RegisterDrag(QMimeData* data)
{
    {
        QMutexLocker locker(&s_dragMutex);
        s_drags.insert(data);
    }
    // The entry must go when the drag data dies, because a later QMimeData could be given the same
    // address and pass for an own drag. The pointer serves only as a key here and is not
    // dereferenced.
    QObject::connect(data, &QObject::destroyed, [data]() {
        QMutexLocker locker(&s_dragMutex);
        s_drags.remove(data);
    });
}

bool IsOwnDrag(const QMimeData* data)
{
    QMutexLocker locker(&s_dragMutex);
    return s_drags.contains(data);
}

// The adjustment an effect id names when it may be a layer effect.
VLAdjustment* EffectAdjustment(const QString& effectUID)
{
    VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance();
    if (!manager) {
        VL_LOG(QStringLiteral("Effect manager is not available."));
        return nullptr;
    }
    VLAdjustment* adjustment = manager->GetAdjustment(effectUID);
    if (!adjustment || !(adjustment->GetFlags() & FlagMayBeEffect))
        return nullptr;
    return adjustment;
}

} // namespace

// ---- the private part ------------------------------------------------------------

KTStyleProxy::Private::EffectList KTStyleProxy::Private::Enter()
{
    // Counting the call and copying the list happen under one lock, so nobody can release a
    // session between the two. The caller then works on its copy without holding the guard, and
    // edits to the list reach only later calls.
    QMutexLocker locker(&guard);
    ++running;
    EffectList list;
    for (const Entry* entry : effects)
        if (entry->enabled)
            list.append(qMakePair(entry->adjustment, entry->session));
    return list;
}

void KTStyleProxy::Private::Leave()
{
    QMutexLocker locker(&guard);
    --running;
    // Wakes the threads sleeping in CancelAndWait, which check the count again themselves, so
    // waking them while other calls still run does no harm.
    idle.wakeAll();
}

KTStyleProxy::Private::RunningJob::RunningJob(Private& owner, VLAdjustment* adjustment, VLAdjustmentJob* job)
    : m_owner(owner)
    , m_adjustment(adjustment)
    , m_job(job)
{
    // The job is filed under the current thread, so a thread can have one registered job at a
    // time. From here on CancelProcessing and CancelAndWait can abort it.
    QWriteLocker jobs(&m_owner.jobLock);
    m_owner.jobs.insert(QThread::currentThread(), m_job);
}

KTStyleProxy::Private::RunningJob::~RunningJob()
{
    // Removal and release share one write lock. The cancelling code walks the map under the read
    // lock, so it cannot call Abort on a job that has already been released.
    QWriteLocker jobs(&m_owner.jobLock);
    m_owner.jobs.remove(QThread::currentThread());
    m_adjustment->ReleaseJob(m_job);
}

void KTStyleProxy::Private::CancelAndWait()
{
    // The caller must hold the guard, and must not itself be inside a counted call, or the count
    // would never reach zero. The wait gives up the guard while it sleeps, which lets Leave lower
    // the count. A new call can also enter during that time, so the jobs are aborted again on each
    // pass until nothing runs.
    while (running > 0) {
        {
            QReadLocker jobsLock(&jobLock);
            for (VLAdjustmentJob* job : jobs)
                job->Abort();
        }
        idle.wait(&guard);
    }
}

void KTStyleProxy::Private::RecomputeFilter()
{
    // The result is true when at least one effect is both enabled and a filter. It is rebuilt from
    // nothing because disabling or removing one filter says nothing about the others.
    filter = false;
    for (const Entry* entry : effects)
        filter = filter || (entry->enabled && entry->filter);
}

bool KTStyleProxy::Private::ReleaseEntrySession(Entry& entry, bool detach)
{
    // Callers hold the guard and have already waited for running calls to end. False means that
    // there was no session or that the adjustment refused to release it.
    if (!entry.adjustment || entry.session.isEmpty())
        return false;
    if (detach && entry.attached)
        entry.adjustment->DetachImage(entry.session);
    if (!entry.adjustment->ReleaseSession(entry.session))
        return false;
    // The id is cleared only after a successful release. An empty id is what marks an entry as
    // having no session, so StartSession may then open a new one.
    entry.session.clear();
    return true;
}

// ---- construction and style I/O ------------------------------------------------------

KTStyleProxy::KTStyleProxy(const KTStyle* style, QObject* parent)
    : QAbstractItemModel(parent)
    , d(new Private(this))
{
    // Results travel by queued signals to other threads' receivers.
    qRegisterMetaType<QSharedPointer<QImage>>("QSharedPointer<QImage>");
    connect(&d->watcher, &QFutureWatcherBase::resultReadyAt, this, &KTStyleProxy::OnProcessImageReadyAt);
    connect(&d->watcher, &QFutureWatcherBase::finished, this, &KTStyleProxy::OnProcessImageFinished);
    connect(this, &QAbstractItemModel::modelReset, this, &KTStyleProxy::ModelChanged);
    // The image overload of ProcessImage may run on another thread. Queued delivery brings its
    // range and job number to the proxy's own thread, in the order in which they were emitted.
    connect(this, &KTStyleProxy::InternalRangeChanged, this, &KTStyleProxy::OnInternalRangeChanged,
            Qt::QueuedConnection);
    connect(this, &KTStyleProxy::InternalJobNumberChanged, this, &KTStyleProxy::OnInternalJobNumberChanged,
            Qt::QueuedConnection);
    if (style) {
        for (int i = 0; i < style->GetEffectCount(); ++i)
            AddEffect(style->EffectAt(i), style->DataAt(i), style->IsEnabled(i));
        // Set directly rather than through the setters, so construction sends no name or UID
        // signal. Without a style the model starts empty and unnamed.
        d->styleName = style->GetName();
        d->styleUID = style->GetUID();
    }
}

KTStyleProxy::~KTStyleProxy()
{
    // Dropping the waiting preview first leaves nothing to start once the current one is done.
    d->pendingImage.reset();
    // The pool task holds a bare pointer to the private part, so it has to finish before anything
    // there is torn down.
    d->watcher.waitForFinished();
    QMutexLocker locker(&d->guard);
    d->CancelAndWait();
    for (Private::Entry* entry : d->effects) {
        d->ReleaseEntrySession(*entry, true);
        delete entry;
    }
    d->effects.clear();
}

void KTStyleProxy::LoadFromStyle(const KTStyle* style)
{
    beginResetModel();
    {
        // Running calls still use the sessions in their copied lists, so they are aborted and
        // waited for before the old entries go.
        QMutexLocker locker(&d->guard);
        d->CancelAndWait();
        for (Private::Entry* entry : d->effects) {
            d->ReleaseEntrySession(*entry, true);
            delete entry;
        }
        d->effects.clear();
        d->filter = false;
    }
    if (style) {
        for (int i = 0; i < style->GetEffectCount(); ++i) {
            const QString id = style->EffectAt(i);
            VLAdjustment* adjustment = EffectAdjustment(id);
            // An id with no usable adjustment is skipped, so the model can end up with fewer rows
            // than the style has effects, and row numbers need not match the style's indexes.
            if (!adjustment)
                continue;
            auto* entry = new Private::Entry;
            entry->adjustment = adjustment;
            entry->data = style->DataAt(i);
            entry->enabled = style->IsEnabled(i);
            entry->filter = adjustment->GetFlags() & FlagFilter;
            {
                QMutexLocker locker(&d->guard);
                d->effects.append(entry);
                d->RecomputeFilter();
            }
            // StartSession finds the entry through its model index, so the entry must be in the
            // list already. It was appended, hence the last row.
            StartSession(index(d->effects.size() - 1, 0));
        }
    }
    // The reset also raises ModelChanged, through the connection made in the constructor.
    endResetModel();
    // Loading a null style empties the list but keeps the current name and UID.
    if (style) {
        SetStyleName(style->GetName());
        SetStyleUID(style->GetUID());
    }
}

void KTStyleProxy::SaveToStyle(KTStyle& style) const
{
    style.Clear();
    for (int row = 0; row < d->effects.size(); ++row) {
        const Private::Entry* entry = d->effects[row];
        // The parameters are read from the live session, because entry->data holds only the blob
        // the effect was created with and does not follow later edits.
        if (entry->adjustment)
            style.AppendEffect(entry->adjustment->GetID(), GetSessionData(index(row, 0)), entry->enabled);
    }
}

QString KTStyleProxy::GetStyleName() const
{
    return d->styleName;
}

QString KTStyleProxy::GetStyleUID() const
{
    return d->styleUID;
}

void KTStyleProxy::SetStyleName(const QString& name)
{
    if (name == d->styleName)
        return;
    d->styleName = name;
    emit StyleNameChanged(name);
}

void KTStyleProxy::SetStyleUID(const QString& uid)
{
    if (uid == d->styleUID)
        return;
    d->styleUID = uid;
    emit StyleUIDChanged(uid);
}

// ---- effects ---------------------------------------------------------------------------

bool KTStyleProxy::AddEffect(const QString& effectUID, const QByteArray& data, bool enabled)
{
    return InsertEffect(d->effects.size(), effectUID, data, enabled);
}

bool KTStyleProxy::InsertEffect(int row, const QString& effectUID, const QByteArray& data, bool enabled)
{
    VLAdjustment* adjustment = EffectAdjustment(effectUID);
    if (!adjustment)
        return false;
    // Out-of-range rows are pulled to the nearest end: with three effects, 7 becomes 3 and
    // appends, while -1 becomes 0 and inserts at the front.
    row = std::clamp(row, 0, int(d->effects.size()));
    beginInsertRows(QModelIndex(), row, row);
    auto* entry = new Private::Entry;
    entry->adjustment = adjustment;
    entry->data = data;
    entry->enabled = enabled;
    entry->filter = adjustment->GetFlags() & FlagFilter;
    {
        // There is no need to wait for running calls here, since they work on their own copies and
        // no session is being released.
        QMutexLocker locker(&d->guard);
        d->effects.insert(row, entry);
        // An insertion can only turn the filter state on, so a full recompute is not needed.
        if (enabled && entry->filter)
            d->filter = true;
    }
    StartSession(index(row, 0));
    endInsertRows();
    emit ModelChanged();
    return true;
}

void KTStyleProxy::SetEnabled(const QModelIndex& index, bool enabled)
{
    if (!index.isValid() || index.row() >= d->effects.size() || d->effects[index.row()]->enabled == enabled)
        return;
    {
        // Calls already running keep the list they copied; the new state counts from the next call
        // on.
        QMutexLocker locker(&d->guard);
        d->effects[index.row()]->enabled = enabled;
        d->RecomputeFilter();
    }
    emit dataChanged(index, index);
    emit ModelChanged();
}

bool KTStyleProxy::IsEnabled(const QModelIndex& index) const
{
    return index.isValid() && index.row() < d->effects.size() && d->effects[index.row()]->enabled;
}

QString KTStyleProxy::GetEffectUID(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= d->effects.size() || !d->effects[index.row()]->adjustment)
        return QString();
    return d->effects[index.row()]->adjustment->GetID();
}

QString KTStyleProxy::GetEffectName(const QModelIndex& index) const
{
    return data(index, Qt::DisplayRole).toString();
}

int KTStyleProxy::GetEffectiveEffectCount() const
{
    QMutexLocker locker(&d->guard);
    int count = 0;
    for (const Private::Entry* entry : d->effects)
        count += entry->enabled ? 1 : 0;
    return count;
}

bool KTStyleProxy::IsFilter() const
{
    return d->filter;
}

QRect KTStyleProxy::GetProcessingRectangle(const QRect& rect) const
{
    // Each enabled effect gets the rectangle returned by the one before it, so their demands add
    // up. If the first widens 100 pixels to 110, the second starts from 110. With no enabled
    // effects the input comes back unchanged.
    const Private::Call call(*d);
    QRect result = rect;
    for (const auto& effect : call.effects)
        if (effect.first && !effect.second.isEmpty())
            result = effect.first->GetProcessingRectangle(effect.second, result);
    return result;
}

// ---- sessions ------------------------------------------------------------------------------

bool KTStyleProxy::StartSession(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= d->effects.size())
        return false;
    Private::Entry* entry = d->effects[index.row()];
    if (!entry->adjustment || !entry->session.isEmpty())
        return false;
    const QString session = entry->adjustment->CreateSession();
    {
        QMutexLocker locker(&d->guard);
        // Enter reads session ids under the guard, possibly on another thread, so the id is
        // written under it as well.
        entry->session = session;
    }
    const QString id = entry->adjustment->GetID();
    auto* changed = new KTAdjustmentChanged(id, session, session, this);
    connect(changed, &KTAdjustmentChanged::DataChanged, this, &KTStyleProxy::OnAdjustmentDataChanged);
    auto* release = new KTAdjustmentSessionRelease(id, session, this);
    release->AddAttachment(changed);
    // The triggers are registered before the stored blob is applied, so a change reported while
    // the blob is being set can already reach OnAdjustmentDataChanged.
    entry->adjustment->AddChangeTrigger(session, changed);
    entry->adjustment->AddReleaseTrigger(session, release);
    entry->adjustment->SetSessionBlob(session, entry->data);
    return true;
}

bool KTStyleProxy::IsSesstionStarted(const QModelIndex& index) const
{
    return index.isValid() && index.row() < d->effects.size() && !d->effects[index.row()]->session.isEmpty();
}

bool KTStyleProxy::ReleaseSession(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= d->effects.size())
        return false;
    // The guard stays held from the wait through the release. Otherwise a new styling call could
    // enter in between and copy the session that is about to go.
    QMutexLocker locker(&d->guard);
    d->CancelAndWait();
    return d->ReleaseEntrySession(*d->effects[index.row()], true);
}

bool KTStyleProxy::CreateSessionWidget(const QModelIndex& index)
{
    if (!IsSesstionStarted(index))
        return false;
    Private::Entry* entry = d->effects[index.row()];
    if (!entry->adjustment)
        return false;
    // Asking again for a session that already has a widget keeps that widget and still returns
    // true.
    if (!entry->adjustment->GetSessionWidget(entry->session))
        entry->adjustment->CreateWidget(entry->session);
    return true;
}

QWidget* KTStyleProxy::GetSessionWidget(const QModelIndex& index) const
{
    if (!IsSesstionStarted(index) || !d->effects[index.row()]->adjustment)
        return nullptr;
    return d->effects[index.row()]->adjustment->GetSessionWidget(d->effects[index.row()]->session);
}

QByteArray KTStyleProxy::GetSessionData(const QModelIndex& index) const
{
    if (!IsSesstionStarted(index) || !d->effects[index.row()]->adjustment)
        return QByteArray();
    return d->effects[index.row()]->adjustment->GetSessionBlob(d->effects[index.row()]->session);
}

bool KTStyleProxy::SetSessionData(const QModelIndex& index, const QByteArray& data)
{
    if (!IsSesstionStarted(index) || !d->effects[index.row()]->adjustment)
        return false;
    // The blob goes to the session alone. Listeners learn of it through the session's change
    // trigger, not from a signal sent here.
    return d->effects[index.row()]->adjustment->SetSessionBlob(d->effects[index.row()]->session, data);
}

// ---- attachments ---------------------------------------------------------------------------------

namespace {

void GiveImage(VLAdjustment* adjustment, const QString& session, int kind, void* image)
{
    static const QPoint origin(0, 0);
    if (!adjustment || !image)
        return;
    // The kind number is the only record of what the untyped pointer really is, so it must match
    // the AttachImage overload that stored it: 0 for RGBA tiles, 1 for CMYKA tiles and 2 for a
    // QImage. A wrong kind would cast to an unrelated type.
    if (kind == 0)
        adjustment->AttachImage(session, static_cast<KTSharedImage<VLImage<KTRGBA32i, 128, 128>>*>(image), nullptr,
                                &origin, true);
    else if (kind == 1)
        adjustment->AttachImage(session, static_cast<KTSharedImage<VLImage<KTCMYKA, 128, 64>>*>(image));
    else
        adjustment->AttachImage(session, static_cast<KTSharedImage<QImage>*>(image));
}

} // namespace

static void AttachKind(KTStyleProxy::Private& d, int kind, void* image)
{
    QMutexLocker locker(&d.guard);
    if (d.attachedImage == image && d.attachedKind == kind)
        return;
    // Only the pointer is kept, for effects that are attached later. The proxy does not own the
    // image, so the caller must keep it alive until it is detached or replaced.
    d.attachedImage = image;
    d.attachedKind = kind;
    for (KTStyleProxy::Private::Entry* entry : d.effects)
        if (entry->attached)
            GiveImage(entry->adjustment, entry->session, kind, image);
}

void KTStyleProxy::AttachImage(KTSharedImage<VLImage<KTRGBA32i, 128, 128>>* image)
{
    AttachKind(*d, 0, image);
}

void KTStyleProxy::AttachImage(KTSharedImage<VLImage<KTCMYKA, 128, 64>>* image)
{
    AttachKind(*d, 1, image);
}

void KTStyleProxy::AttachImage(KTSharedImage<QImage>* image)
{
    AttachKind(*d, 2, image);
}

void KTStyleProxy::AddAttachment(const QModelIndex& index)
{
    // Composition passes tell attached sessions of changes under the guard
    // from pool threads: the attachment changes under it too.
    QMutexLocker locker(&d->guard);
    if (!index.isValid() || index.row() >= d->effects.size() || d->effects[index.row()]->attached)
        return;
    Private::Entry* entry = d->effects[index.row()];
    if (entry->adjustment && d->attachedImage)
        GiveImage(entry->adjustment, entry->session, d->attachedKind, d->attachedImage);
    // The mark is set even when there is no image yet; AttachKind then hands the next image to
    // this effect.
    entry->attached = true;
}

void KTStyleProxy::RemoveAttachment(const QModelIndex& index)
{
    QMutexLocker locker(&d->guard);
    if (!index.isValid() || index.row() >= d->effects.size() || !d->effects[index.row()]->attached)
        return;
    Private::Entry* entry = d->effects[index.row()];
    if (entry->adjustment)
        entry->adjustment->DetachImage(entry->session);
    entry->attached = false;
}

void KTStyleProxy::ClearAttachments()
{
    for (int row = 0; row < d->effects.size(); ++row)
        RemoveAttachment(index(row, 0));
}

void KTStyleProxy::DetachImage()
{
    QMutexLocker locker(&d->guard);
    if (!d->attachedImage)
        return;
    for (Private::Entry* entry : d->effects)
        if (entry->attached && entry->adjustment)
            entry->adjustment->DetachImage(entry->session);
    // The entries keep their attached marks, so the next AttachImage reaches the same effects
    // again. A second DetachImage in a row finds no image and returns early.
    d->attachedImage = nullptr;
}

void KTStyleProxy::AttachedImageChanged(const QRect& rect)
{
    QMutexLocker locker(&d->guard);
    for (Private::Entry* entry : d->effects)
        if (entry->attached && entry->adjustment)
            entry->adjustment->AttachedImageChanged(entry->session, rect);
}

// ---- styling ---------------------------------------------------------------------------------------

bool KTStyleProxy::ProcessImage(VLImage<KTRGBA32i, 128, 128>& image, const QSize& size, const QRect& rect)
{
    if (image.IsEmpty())
        return true;
    // An empty rectangle stands for the whole image.
    const QRect area = rect.isEmpty() ? image.GetImageRect() : rect;
    const Private::Call call(*d);
    emit InternalJobNumberChanged(0);
    // Each effect takes 100 steps of the overall progress, so three enabled effects give a range
    // of 0 to 300.
    emit InternalRangeChanged(0, int(call.effects.size()) * 100);
    bool complete = true;
    int done = 0;
    for (const auto& effect : call.effects) {
        if (effect.first && !effect.second.isEmpty()) {
            // Where the adjustment offers no job, Process does the work in one go. Such an effect
            // is not in the job map and cannot be aborted, so cancelling code has to wait it out.
            VLAdjustmentJob* job = effect.first->StartJob(effect.second, &image, area, size);
            if (job) {
                bool ran = false;
                {
                    // The inner block ends the registration, and with it the job, before the next
                    // effect starts one under the same thread key.
                    const Private::RunningJob running(*d, effect.first, job);
                    connect(job, &VLAdjustmentJob::RangeChanged, this, &KTStyleProxy::OnProgressRangeChanged,
                            Qt::QueuedConnection);
                    connect(job, &VLAdjustmentJob::ProgressChanged, this, &KTStyleProxy::OnProgressChanged,
                            Qt::QueuedConnection);
                    ran = job->Run();
                }
                if (!ran) {
                    // A job that did not run to its end stops the chain. The image keeps what was
                    // written so far, and the caller sees false.
                    complete = false;
                    break;
                }
            } else {
                effect.first->Process(effect.second, &image, area, size);
            }
        }
        // Effects skipped for lack of an adjustment or session are counted too, so the number
        // stays in step with the announced range.
        emit InternalJobNumberChanged(++done);
    }
    return complete;
}

bool KTStyleProxy::ProcessImage(QImage& image, const QSize& size, const QRect& rect)
{
    if (image.size().isEmpty())
        return true;
    const QRect area = rect.isEmpty() ? image.rect() : rect;
    const Private::Call call(*d);
    bool complete = true;
    for (const auto& effect : call.effects) {
        if (!effect.first || effect.second.isEmpty())
            continue;
        // This follows the same scheme as the tiled overload but reports no progress.
        VLAdjustmentJob* job = effect.first->StartJob(effect.second, &image, area, size);
        if (job) {
            bool ran = false;
            {
                const Private::RunningJob running(*d, effect.first, job);
                ran = job->Run();
            }
            if (!ran) {
                complete = false;
                break;
            }
        } else {
            effect.first->Process(effect.second, &image, area, size);
        }
    }
    return complete;
}

void KTStyleProxy::ProcessImage(QSharedPointer<QImage> image, const QSize& size)
{
    if (!image)
        return;
    if (d->busy) {
        // Only the newest waiting request is kept. If A is running and B and then C arrive, C
        // replaces B and B is never styled.
        d->pendingImage = image;
        d->pendingSize = size;
        return;
    }
    Private* p = d.get();
    // Effects are applied through Process, without registered jobs, so CancelProcessing does not
    // stop a preview; CancelAndWait simply waits for it to end.
    d->watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [p, image, size]() {
        if (!image)
            return QSharedPointer<QImage>();
        // Counted as a running call, so no session it uses goes meanwhile.
        const Private::Call call(*p);
        try {
            QSharedPointer<QImage> copy(new QImage(*image));
            // An empty picture (that of a document whose thumbnail is not
            // made yet) has nothing to style, as in the calls on one image.
            if (copy->size().isEmpty())
                return copy;
            for (const auto& effect : call.effects)
                if (effect.first && !effect.second.isEmpty())
                    effect.first->Process(effect.second, copy.data(), copy->rect(), size);
            return copy;
        } catch (const std::exception& error) {
            // A failed preview gives no image; the exception would otherwise
            // wait in the future until the proxy's destructor rethrew it.
            VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
            return QSharedPointer<QImage>();
        }
    }));
    // QFutureWatcher delivers its finished signal through the event loop, so
    // OnProcessImageFinished cannot clear this mark before it is set, even if the task ends at
    // once.
    d->busy = true;
    d->pendingImage.reset();
}

bool KTStyleProxy::CancelProcessing()
{
    // This only asks the jobs to stop and does not wait. The read lock keeps each job registered,
    // and so unreleased, while Abort is called on it.
    QReadLocker jobs(&d->jobLock);
    for (VLAdjustmentJob* job : d->jobs)
        job->Abort();
    return true;
}

void KTStyleProxy::OnProcessImageReadyAt(int index)
{
    const QSharedPointer<QImage> image = d->watcher.resultAt(index);
    // A null result comes from a failed preview and is dropped, so receivers of ImageReady do not
    // have to expect one.
    if (image)
        emit ImageReady(image);
}

void KTStyleProxy::OnProcessImageFinished()
{
    // The mark must be cleared before the waiting image is passed on, or ProcessImage would just
    // store it as pending again and nothing would start it.
    d->busy = false;
    if (d->pendingImage) {
        QSharedPointer<QImage> image = d->pendingImage;
        d->pendingImage.reset();
        ProcessImage(image, d->pendingSize);
    }
}

void KTStyleProxy::OnProgressRangeChanged(int minVal, int maxVal)
{
    d->progressMinimum = minVal;
    d->progressMaximum = maxVal;
}

void KTStyleProxy::OnProgressChanged(int val)
{
    const int range = d->progressMaximum - d->progressMinimum;
    // The finished effects give the hundreds and the current job's share the rest. With job number
    // 1, a job range of 0 to 50 and a value of 25, the result is 100 + 25 * 100 / 50 = 150. An
    // empty range reports the start of the job's share and avoids dividing by zero.
    emit JobValueChanged(range == 0 ? d->jobNumber * 100
                                    : d->jobNumber * 100 + (val - d->progressMinimum) * 100 / range);
}

void KTStyleProxy::OnInternalRangeChanged(int minimum, int maximum)
{
    emit JobRangeChanged(minimum, maximum);
}

void KTStyleProxy::OnInternalJobNumberChanged(int number)
{
    d->jobNumber = number;
}

void KTStyleProxy::OnAdjustmentDataChanged(QString uid)
{
    for (const Private::Entry* entry : d->effects) {
        // The uid is matched against session ids, not effect ids, since the same effect may be in
        // the list twice. Changes to a disabled effect are swallowed because they do not alter the
        // styled result.
        if (entry->session == uid) {
            if (entry->enabled)
                emit ModelChanged();
            return;
        }
    }
}

// ---- model --------------------------------------------------------------------------------------------

int KTStyleProxy::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, being an effect, has no children.
    return parent.isValid() ? 0 : int(d->effects.size());
}

int KTStyleProxy::columnCount(const QModelIndex&) const
{
    return 1;
}

QModelIndex KTStyleProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= d->effects.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex KTStyleProxy::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QVariant KTStyleProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= d->effects.size())
        return QVariant();
    const Private::Entry* entry = d->effects[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return entry->adjustment ? QVariant(entry->adjustment->GetName()) : QVariant();
    case Qt::DecorationRole:
        return entry->filter ? QVariant(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:filter.png"))))
                             : QVariant();
    case Qt::CheckStateRole:
        return entry->enabled ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool KTStyleProxy::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || index.row() >= d->effects.size())
        return false;
    const int state = value.toInt();
    // Only the two plain states are accepted; a partial check is refused. Setting the state an
    // effect already has succeeds without a signal.
    if (state != Qt::Checked && state != Qt::Unchecked)
        return false;
    const bool enabled = state == Qt::Checked;
    if (d->effects[index.row()]->enabled == enabled)
        return true;
    SetEnabled(index, enabled);
    return true;
}

Qt::ItemFlags KTStyleProxy::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    // Drops are accepted only on the invalid root index, so views offer the places between rows
    // and not the effects themselves.
    return index.isValid() ? base : base | Qt::ItemIsDropEnabled;
}

bool KTStyleProxy::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid())
        return true;
    // Rows before the start are cut off the count: row -2 with count 5 becomes row 0 with count 3.
    // A range with nothing left to remove still counts as success.
    if (row < 0) {
        count += row;
        row = 0;
    }
    if (row >= d->effects.size())
        return true;
    count = std::min(count, int(d->effects.size()) - row);
    if (count <= 0)
        return true;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    {
        QMutexLocker locker(&d->guard);
        // No styling call may use a session while it is released.
        d->CancelAndWait();
        for (int i = 0; i < count; ++i) {
            // The later entries move up after each removal, so the same row is taken every time.
            Private::Entry* entry = d->effects.takeAt(row);
            d->ReleaseEntrySession(*entry, false);
            delete entry;
        }
        d->RecomputeFilter();
    }
    endRemoveRows();
    emit ModelChanged();
    return true;
}

QMap<int, QVariant> KTStyleProxy::itemData(const QModelIndex&) const
{
    // The default version would collect the roles through data(); this one hands callers an empty
    // map.
    return QMap<int, QVariant>();
}

Qt::DropActions KTStyleProxy::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList KTStyleProxy::mimeTypes() const
{
    return QStringList{QString::fromLatin1(MimeType)};
}

QMimeData* KTStyleProxy::mimeData(const QModelIndexList& indexes) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.row() >= d->effects.size())
            continue;
        const Private::Entry* entry = d->effects[index.row()];
        // The field order and the qint32 types must match what dropMimeData reads back.
        stream << qint32(index.row()) << GetSessionData(index)
               << (entry->adjustment ? entry->adjustment->GetID() : QString()) << qint32(entry->enabled ? 1 : 0);
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(MimeType), bytes);
    RegisterDrag(data);
    return data;
}

bool KTStyleProxy::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent)
{
    // Effects come only from this process's own style panels, and only whole
    // records are taken.
    if (action != Qt::MoveAction || !data || !IsOwnDrag(data))
        return false;
    const QByteArray bytes = data->data(QString::fromLatin1(MimeType));
    struct Record
    {
        qint32 source;
        QByteArray blob;
        QString id;
        qint32 enabled;
    };
    // All records are read and checked before the first one is inserted, so a damaged or oversized
    // record rejects the whole drop and leaves the list as it was.
    QList<Record> records;
    QDataStream stream(bytes);
    while (!stream.atEnd()) {
        Record record;
        stream >> record.source >> record.blob >> record.id >> record.enabled;
        if (stream.status() != QDataStream::Ok || record.source < 0 || record.blob.size() > MaxEffectData ||
            (record.enabled != 0 && record.enabled != 1))
            return false;
        records.append(record);
    }
    // A drop on an effect uses that effect's row, and -1 means behind the last row. With three
    // effects, two records dropped at -1 are aimed at rows 3 and 4.
    int destination = parent.isValid() ? parent.row() : row;
    if (destination == -1)
        destination = rowCount();
    for (const Record& record : records) {
        InsertEffect(destination, record.id, record.blob, record.enabled == 1);
        // The old rows are not removed here. The signal passes on the source row as it was when
        // the drag began, before these insertions shifted anything.
        emit IndexMoved(record.source, destination, record.id, record.blob, record.enabled == 1);
        ++destination;
    }
    return true;
}
