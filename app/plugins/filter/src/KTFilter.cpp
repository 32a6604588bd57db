/*
 * Runs a dialog filter from activation to its undo step, and keeps the sessions that hold filter
 * parameters. A session is a record of role-to-value data, a widget and trigger lists; an edit in
 * the widget passes through a delayed store into the record, which signals the change. The dialog
 * works on one base session and moves from Idle to Open, then through Finishing if a run is still
 * under way, and back to Idle in EndRoad. Between those points the layer is pinned, the history is
 * held and the document is locked for most of the way. Accepting writes the result into the layer
 * before recording undo, because the undo code reads the new pixels back from the layer. Separate
 * locks guard the session table, the parts of a record and the set of started jobs.
 */
#include "KTFilter.h"

#include "KTApplyLast.h"
#include "KTFilterSession.h"

#include <KTDialog.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentLayerLockerForWrite.h>
#include <KTDocumentManager.h>
#include <KTDocumentModel.h>
#include <KTFilterWidgetBase.h>
#include <KTMdiArea.h>
#include <KTMessageBox.h>
#include <KestAppKeyHook.h>
#include <KestUndoStack.h>
#include <LayerPaintCommand.h>
#include <LayerPaintCommandData.h>
#include <LayersWidget.h>
#include <MdiArea.h>
#include <VLActivateActionByMember.h>
#include <VLAdjustmentJob.h>
#include <VLAdjustmentManager.h>
#include <VLApplication.h>
#include <VLCommonInfo.h>
#include <VLDiagnostics.h>
#include <VLDocumentView.h>
#include <VLDocumentWidget.h>
#include <VLToolGroupManager.h>
#include <VLTrigger.h>
#include <VLUID.h>

#include <QAction>
#include <QMainWindow>
#include <QDataStream>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QMenu>

#include <exception>
#include <stdexcept>

// Fixed ID of the session behind the dialog. CreateBaseSession registers it, and accepting,
// remembering and re-applying parameters work on this session.
const QString KTFilter::BaseSession = QStringLiteral("BaseSession");

namespace {

// One sink shared by the filters. Being a function-local static it is built on first use, so it
// can be set before a filter is constructed. The reference lets the setter assign to it.
KTFilter::StatisticsSink& FilterStatisticsSink()
{
    static KTFilter::StatisticsSink sink;
    return sink;
}

std::function<void(const LayerPaintCommandData&)>& FilterUndoPushHook()
{
    static std::function<void(const LayerPaintCommandData&)> hook;
    return hook;
}

// The list stays locked while its triggers run, so another thread cannot add or remove one halfway
// through. A long Trigger() therefore holds up threads that want to change the same list.
void FireFilterTriggers(QMutex& lock, const QList<VLTrigger*>& triggers)
{
    QMutexLocker locker(&lock);
    for (VLTrigger* trigger : triggers)
        trigger->Trigger();
}

// Adding a trigger that is already listed succeeds without a second entry, so it still fires once
// per event. A null trigger is refused.
bool AddFilterTrigger(QMutex& lock, QList<VLTrigger*>& triggers, VLTrigger* trigger)
{
    if (!trigger)
        return false;
    QMutexLocker locker(&lock);
    if (!triggers.contains(trigger))
        triggers.append(trigger);
    return true;
}

bool RemoveFilterTrigger(QMutex& lock, QList<VLTrigger*>& triggers, VLTrigger* trigger)
{
    QMutexLocker locker(&lock);
    return triggers.removeAll(trigger) > 0;
}

} // namespace

KTFilter::KTFilter(const QString& name, const QString& id, QObject* parent) : VLAdjustment(parent), m_id(id), m_name(name)
{
    // SetPendingParams restarts this timer, so the interval counts from the last edit: edits at 0,
    // 100 and 150 ms lead to one store at about 350 ms. The timer repeats by default, which is why
    // OnFinalTimer stops it.
    m_finalTimer.setInterval(200);
    connect(&m_finalTimer, &QTimer::timeout, this, &KTFilter::OnFinalTimer);
    connect(this, &KTFilter::SessionDataChanged, this, &KTFilter::OnSessionDataChanged);
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        manager->Register(this);
    // With application type 0 the filter follows the activated document windows, so the document
    // area has to exist before a filter is constructed; without it the constructor throws. Other
    // application types make no such connection here.
    if (VLCommonInfo::getApplicationType() == 0) {
        MdiArea* area = KTDocumentManager::GetDocumentArea();
        if (!area) {
            VL_LOG(QStringLiteral("[%1:%2] Assert failed").arg(QString::fromLatin1(VLDiagnostics::BaseName(__FILE__))).arg(__LINE__));
            throw std::runtime_error("no document area");
        }
        connect(area, &MdiArea::DocumentActivated, this, &KTFilter::OnDocumentActivated);
    }
    m_activateAction = new VLActivateActionByMember<KTFilter>(this, &KTFilter::IsActionEnabled);
    VLToolGroupManager::Add(m_activateAction, QString());
}

KTFilter::~KTFilter()
{
    // The ID may by now belong to another filter object, so the entry is dropped only while it
    // still points to this one.
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        if (manager->GetAdjustment(m_id) == this)
            manager->Unregister(m_id);
    VLToolGroupManager::Remove(m_activateAction);
    // The dialog goes before the sessions because the base widget is its child and is deleted with
    // it. The session's guarded pointer then reads null, so the loop below does not delete that
    // widget a second time.
    delete m_baseDialog;
    m_baseDialog = nullptr;
    QWriteLocker locker(&m_tableLock);
    for (const std::shared_ptr<KTFilterSession>& session : m_sessions)
        delete session->widget.data();
    m_sessions.clear();
}

// ---- sessions ---------------------------------------------------------------

std::shared_ptr<KTFilterSession> KTFilter::FindSession(const QString& session) const
{
    // The table lock covers just the lookup. The returned shared pointer keeps the record alive
    // even if the session is released meanwhile, so callers can go on to take the record's own
    // locks. An unknown session gives null.
    QReadLocker locker(&m_tableLock);
    return m_sessions.value(session);
}

QString KTFilter::CreateSession()
{
    const QString id = m_ids.CreateAndRegisterID();
    {
        QWriteLocker locker(&m_tableLock);
        m_sessions.insert(id, std::make_shared<KTFilterSession>());
    }
    // Runs after the write lock is gone: an override that stores defaults through SetSessionData
    // takes the table lock for reading and would block for good if this thread still held it for
    // writing.
    InitSession(id);
    return id;
}

bool KTFilter::ReleaseSession(const QString& session)
{
    std::shared_ptr<KTFilterSession> record = FindSession(session);
    if (!record)
        return false;
    // Listeners are told while the session is still in the table, so they can read its data one
    // last time. After that the record leaves the table, the widget is deleted, and the ID is
    // given back last, when nothing is stored under it any more.
    FireFilterTriggers(record->releaseLock, record->release);
    emit SessionAboutRelease(session);
    {
        QWriteLocker locker(&m_tableLock);
        m_sessions.remove(session);
    }
    {
        QMutexLocker locker(&record->widgetLock);
        delete record->widget.data();
    }
    m_ids.UnregisterID(session);
    return true;
}

QWidget* KTFilter::GetSessionWidget(const QString& session) const
{
    std::shared_ptr<KTFilterSession> record = FindSession(session);
    if (!record)
        return nullptr;
    QMutexLocker locker(&record->widgetLock);
    return record->widget.data();
}

// Takes ownership of the widget: for an unknown session it is deleted at once, so the caller must
// not use the pointer afterwards without asking GetSessionWidget.
void KTFilter::SetSessionWidget(const QString& session, QWidget* widget)
{
    std::shared_ptr<KTFilterSession> record = FindSession(session);
    if (!record) {
        delete widget;
        return;
    }
    QWidget* previous = nullptr;
    {
        QMutexLocker locker(&record->widgetLock);
        previous = record->widget.data();
        record->widget = widget;
    }
    // The replaced widget is destroyed outside the lock, so code run by its destruction can still
    // ask for the session's widget. Setting the same widget again leaves it alone.
    if (previous && previous != widget) {
        previous->hide();
        previous->setParent(nullptr);
        delete previous;
    }
}

// An unknown session and a role that was not set look the same to the caller: both give an invalid
// QVariant.
QVariant KTFilter::GetSessionData(const QString& session, int role) const
{
    std::shared_ptr<KTFilterSession> record = FindSession(session);
    if (!record)
        return QVariant();
    QReadLocker locker(&record->dataLock);
    return record->roles.value(role);
}

void KTFilter::SetSessionData(const QString& session, const QVariant& value, int role)
{
    // Held to the end of the method, so no other thread can remove the session between the two
    // rounds of triggers. A trigger or directly connected slot must therefore not create or
    // release a session of this filter, since that needs the table lock for writing.
    QReadLocker table(&m_tableLock);
    std::shared_ptr<KTFilterSession> record = m_sessions.value(session);
    if (!record)
        return;
    {
        QReadLocker locker(&record->dataLock);
        // A missing role reads as an invalid QVariant, which would equal an invalid value being
        // stored. The contains() test lets that first store through; storing an equal value in an
        // existing role ends here without triggers or signal.
        if (record->roles.value(role) == value && record->roles.contains(role))
            return;
    }
    // These triggers fire before the write and can still read the old value. The data lock is free
    // during both rounds of triggers and during the signal, so receivers can call GetSessionData.
    FireFilterTriggers(record->aboutLock, record->aboutChange);
    {
        QWriteLocker locker(&record->dataLock);
        record->roles.insert(role, value);
    }
    emit SessionDataChanged(session, role);
    FireFilterTriggers(record->changeLock, record->change);
}

QByteArray KTFilter::GetSessionBlob(const QString& session) const
{
    std::shared_ptr<KTFilterSession> record = FindSession(session);
    QByteArray blob;
    if (!record)
        return blob;
    // The roles are copied under the lock and written out after it, so slow values do not hold up
    // the session's writers.
    QMap<int, QVariant> roles;
    {
        QReadLocker locker(&record->dataLock);
        roles = record->roles;
    }
    QDataStream stream(&blob, QIODevice::WriteOnly);
    // Layout: the number of roles, then role and value pairs in ascending role order, as QMap
    // iterates. Roles 0 and 1 give 2, 0, value, 1, value. SetSessionBlob reads the same layout, so
    // the two must change together.
    stream << qint32(roles.size());
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        stream << qint32(it.key()) << it.value();
    return blob;
}

bool KTFilter::SetSessionBlob(const QString& session, const QByteArray& blob)
{
    if (!FindSession(session))
        return false;
    QDataStream stream(blob);
    qint32 count = -1;
    stream >> count;
    // An empty blob fails on the status test, so nothing is stored from it. The upper bound stops
    // a damaged count from driving a huge loop.
    if (stream.status() != QDataStream::Ok || count < 0 || count > 1024)
        return false;
    // The pairs are gathered first and stored after the last one has been read, so a blob that
    // breaks off midway leaves the session as it was.
    QList<QPair<int, QVariant>> values;
    for (qint32 i = 0; i < count; ++i) {
        qint32 role = 0;
        QVariant value;
        stream >> role >> value;
        if (stream.status() != QDataStream::Ok)
            return false;
        values.append(qMakePair(int(role), value));
    }
    // Goes through SetSessionData, so unchanged values raise no signal. Roles that the blob does
    // not contain keep their present values.
    for (const auto& entry : values)
        SetSessionData(session, entry.second, entry.first);
    return true;
}

// Defines the add and remove pair for one kind of trigger. The second and third arguments are
// member names of the session record and must belong together, since the mutex protects exactly
// that list. An unknown session gives false.
#define VL_FILTER_TRIGGER_OPS(Name, lock, list)                                          \
    bool KTFilter::Add##Name##Trigger(const QString& session, VLTrigger* trigger)        \
    {                                                                                    \
        std::shared_ptr<KTFilterSession> record = FindSession(session);                  \
        return record && AddFilterTrigger(record->lock, record->list, trigger);          \
    }                                                                                    \
    bool KTFilter::Remove##Name##Trigger(const QString& session, VLTrigger* trigger)     \
    {                                                                                    \
        std::shared_ptr<KTFilterSession> record = FindSession(session);                  \
        return record && RemoveFilterTrigger(record->lock, record->list, trigger);       \
    }

VL_FILTER_TRIGGER_OPS(AboutChange, aboutLock, aboutChange)
VL_FILTER_TRIGGER_OPS(Change, changeLock, change)
VL_FILTER_TRIGGER_OPS(Release, releaseLock, release)
#undef VL_FILTER_TRIGGER_OPS

void KTFilter::InitSession(const QString&) {}

void KTFilter::UpdateWidgetFromSession(const QString&, int) {}

void KTFilter::SetPendingParams(const QString& session, const QVariant& value, int role)
{
    SetPendingParams(session, {qMakePair(role, value)});
}

// The new set replaces the waiting one and is not merged with it: after {0: a} and then {1: b}
// within the pause, only role 1 is stored. Roles that belong together must come in one call, in
// the order in which they are to be stored.
void KTFilter::SetPendingParams(const QString& session, const QList<QPair<int, QVariant>>& values)
{
    m_finalTimer.stop();
    m_pendingSession = session;
    m_pendingValues = values;
    m_finalTimer.start();
}

void KTFilter::OnFinalTimer()
{
    m_finalTimer.stop();
    // The values come from the widget itself, so reloading it from them would disturb an edit in
    // progress. Cutting this one connection spares the widget, while other receivers of
    // SessionDataChanged are still told.
    disconnect(this, &KTFilter::SessionDataChanged, this, &KTFilter::OnSessionDataChanged);
    // Works on a copy because a receiver of the change may call SetPendingParams, which would
    // replace the list under the loop.
    const QList<QPair<int, QVariant>> values = m_pendingValues;
    for (const auto& value : values)
        SetSessionData(m_pendingSession, value.second, value.first);
    connect(this, &KTFilter::SessionDataChanged, this, &KTFilter::OnSessionDataChanged);
}

// ---- jobs -------------------------------------------------------------------

VLAdjustmentJob* KTFilter::CreateJob(const QString&, QImage*, const QRect&, const QSize&)
{
    return nullptr;
}

VLAdjustmentJob* KTFilter::CreateJob(const QString&, RGBAImage*, const QRect&, const QSize&)
{
    return nullptr;
}

// The job returned here is recorded and must go back through ReleaseJob, which deletes it. A null
// job, from a filter that does not process this image type, is passed on without being recorded.
VLAdjustmentJob* KTFilter::StartJob(const QString& session, QImage* image, const QRect& rect, const QSize& size)
{
    VLAdjustmentJob* job = CreateJob(session, image, rect, size);
    if (job) {
        QWriteLocker locker(&m_jobsLock);
        m_jobs.insert(job);
    }
    return job;
}

VLAdjustmentJob* KTFilter::StartJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size)
{
    VLAdjustmentJob* job = CreateJob(session, image, rect, size);
    if (job) {
        QWriteLocker locker(&m_jobsLock);
        m_jobs.insert(job);
    }
    return job;
}

bool KTFilter::ReleaseJob(VLAdjustmentJob* job)
{
    {
        // Removal from the set decides who deletes: of two calls with the same pointer only one
        // finds it, and the other returns false without touching the job. The deletion itself
        // happens outside the lock.
        QWriteLocker locker(&m_jobsLock);
        if (!m_jobs.remove(job))
            return false;
    }
    delete job;
    return true;
}

bool KTFilter::Process(const QString& session, QImage* image, const QRect& rect, const QSize& size)
{
    std::unique_ptr<VLAdjustmentJob> job(CreateJob(session, image, rect, size));
    // No job means there is nothing to do and counts as success. Otherwise the result is what
    // Run() reports, and the job ends with this call without entering the set of started jobs.
    return !job || job->Run();
}

bool KTFilter::Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size)
{
    std::unique_ptr<VLAdjustmentJob> job(CreateJob(session, image, rect, size));
    return !job || job->Run();
}

void KTFilter::AttachedImageChanged(const QString& session, const QRect& changedArea)
{
    emit AttachedImageModified(session, changedArea);
}

void KTFilter::AttachedMaskPositionChanged(const QString& session, const QPoint& offset)
{
    emit AttachedMaskPositionModified(session, offset);
}

void KTFilter::AttachedMaskTypeChanged(const QString& session, bool reveal)
{
    emit AttachedMaskTypeModified(session, reveal);
}

void KTFilter::AttachedMaskChanged(const QString& session, const QRect& changedArea)
{
    emit AttachedMaskModified(session, changedArea);
}

// ---- the followed document --------------------------------------------------

VLDocumentView* KTFilter::CurrentView() const
{
    return m_window ? m_window->GetView() : nullptr;
}

KTDocumentInterface* KTFilter::CurrentDocument() const
{
    VLDocumentView* view = CurrentView();
    KTDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

// While a dialog or its finish is under way this is the layer chosen at opening, whatever the user
// selects meanwhile. Otherwise it is the single selected row plus one, so row 0 gives layer 1.
// Zero means no layer, which covers both an empty and a multiple selection.
uint KTFilter::SelectedLayer() const
{
    if (m_state != Idle)
        return m_roadLayer;
    VLDocumentView* view = CurrentView();
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    if (!selection)
        return 0;
    const QModelIndexList rows = selection->selectedRows();
    if (rows.size() != 1)
        return 0;
    return uint(rows.first().row() + 1);
}

bool KTFilter::CanApply() const
{
    KTDocumentInterface* document = CurrentDocument();
    if (!document || document->GetLockState())
        return false;
    const uint layer = SelectedLayer();
    // Layers run from 1 to the count less one: with a count of 3, layers 1 and 2 pass.
    if (layer == 0 || layer >= document->GetLayerCount())
        return false;
    if (document->GetLayerType(layer) != 0)
        return false;
    KTDocumentModel* model = CurrentView()->GetModel();
    // The model counts rows from 0 while the document counts these layers from 1, hence the step
    // back by one. A layer whose mask is selected is refused.
    if (model && model->GetMaskSelected(int(layer - 1)))
        return false;
    // Refuses the layer if one of the bits 1, 2 or 8 is set; other bits do not matter. Locks of 4
    // pass, because 4 & 11 is 0, and locks of 6 are refused, because 6 & 11 is 2.
    return (document->GetLayerLocks(layer) & (1u | 2u | 8u)) == 0;
}

void KTFilter::UpdateActionState() {}

void KTFilter::CreateActions() {}

// While the dialog is open the action reports itself disabled, except in the short moment when
// CloseDialog unchecks it with m_releasing set. At other times the state of the document and layer
// decides.
bool KTFilter::IsActionEnabled()
{
    if (m_activateAction->IsImplicitlyChecked())
        return m_releasing;
    return CanApply();
}

void KTFilter::OnDocumentActivated(QWidget* widget)
{
    if (m_state != Idle) {
        // The open road stays with its window; the newest activation is
        // followed once the road is idle again.
        m_activationWaiting = true;
        m_waitingWindow = widget;
        return;
    }
    Follow(qobject_cast<VLDocumentWidget*>(widget));
}

void KTFilter::Follow(VLDocumentWidget* window)
{
    // Only a repeated window is skipped. A null window goes on, so that the old connections are
    // dropped and the action is updated.
    if (window == m_window && window)
        return;
    // Has to come before m_window changes, because the view and document are found through it.
    // Connections left behind would pile up when the user returns to a document, and each of its
    // signals would then run the slots several times.
    if (VLDocumentView* view = CurrentView()) {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            disconnect(selection, nullptr, this, nullptr);
        if (KTDocumentModel* model = view->GetModel())
            disconnect(model, nullptr, this, nullptr);
        if (KTDocumentInterface* document = CurrentDocument())
            disconnect(document, nullptr, this, nullptr);
    }
    m_window = window;
    if (VLDocumentView* view = CurrentView()) {
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            connect(selection, &QItemSelectionModel::selectionChanged, this, &KTFilter::OnCurrentLayerSelChanged);
        if (KTDocumentModel* model = view->GetModel()) {
            connect(model, &KTDocumentModel::LayerSelectedChanged, this, &KTFilter::OnLayerSelectionChanged);
            connect(model, &KTDocumentModel::MaskSelectedChanged, this, &KTFilter::OnMaskSelectionChanged);
        }
        if (KTDocumentInterface* document = CurrentDocument()) {
            connect(document, &KTDocumentInterface::LocksChanged, this, &KTFilter::OnLayerLocksChanged);
            connect(document, &KTDocumentInterface::Locked, this, &KTFilter::OnDocumentLocked);
            connect(document, &KTDocumentInterface::Unlocked, this, &KTFilter::OnDocumentUnlocked);
            connect(document, &KTDocumentInterface::SelectionChanged, this, &KTFilter::OnDocumentSelectionChanged);
        }
    }
    UpdateActionState();
}

void KTFilter::OnCurrentLayerSelChanged() { UpdateActionState(); }
void KTFilter::OnLayerSelectionChanged() { UpdateActionState(); }
void KTFilter::OnMaskSelectionChanged() { UpdateActionState(); }
void KTFilter::OnLayerLocksChanged(uint, uint) { UpdateActionState(); }
void KTFilter::OnDocumentLocked() { UpdateActionState(); }
void KTFilter::OnDocumentUnlocked() { UpdateActionState(); }
void KTFilter::OnDocumentSelectionChanged() { UpdateActionState(); }

// ---- the dialog road --------------------------------------------------------

QString KTFilter::CreateBaseSession()
{
    // Registration fails if the ID cannot be taken, and the caller then gets an empty string with
    // no dialog built.
    if (!m_ids.RegisterID(BaseSession)) {
        VL_LOG(QStringLiteral("The base session is not created."));
        return QString();
    }
    {
        QWriteLocker locker(&m_tableLock);
        m_sessions.insert(BaseSession, std::make_shared<KTFilterSession>());
    }
    // The session gets its defaults before the widget is made, so CreateWidget can show them. It
    // has to register the widget with the session, since the next line looks for it there. Without
    // a widget m_baseDialog is not created, a case that OpenDialog, CloseDialog and ApplyLast test
    // for.
    InitSession(BaseSession);
    CreateWidget(BaseSession);
    if (QWidget* widget = GetSessionWidget(BaseSession)) {
        m_baseDialog = new KTDialog;
        m_baseDialog->setWindowTitle(m_name);
        auto* layout = new QGridLayout(m_baseDialog->Content());
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget, 0, 0);
        m_baseDialog->setObjectName(QStringLiteral("DIALOGSTYLE"));
        if (auto* filterWidget = qobject_cast<KTFilterWidgetBase*>(widget)) {
            connect(filterWidget, &KTFilterWidgetBase::Ok, m_baseDialog, &KTDialog::Accept);
            connect(filterWidget, &KTFilterWidgetBase::Cancel, m_baseDialog, &KTDialog::Reject);
        }
    }
    return BaseSession;
}

KTFilterWidgetBase* KTFilter::BaseWidget() const
{
    return qobject_cast<KTFilterWidgetBase*>(GetSessionWidget(BaseSession));
}

void KTFilter::OnActivateFilter() { Activate(); }
void KTFilter::OnSessionDataChanged(QString session, int role) { UpdateWidgetFromSession(session, role); }
void KTFilter::OnImageReady() { ShowResult(); }
void KTFilter::OnApplyLast() { ApplyLast(); }

void KTFilter::Activate()
{
    KTDocumentInterface* document = CurrentDocument();
    // A locked document or a dialog already under way ends the call silently. The message below is
    // for a missing, multiple or empty layer selection.
    if (!document || document->GetLockState() || m_state != Idle)
        return;
    const uint layer = SelectedLayer();
    if (layer != 0) {
        VLApplication::FlushData();
        if (!document->GetLayerRect(layer).isEmpty()) {
            OpenDialog();
            return;
        }
    }
    KTMessageBox::Information(KTMdiArea::MainWindow(), QStringLiteral("Velmora"),
                              tr("Cannot apply %1 to an empty area.").arg(m_name), KTMessageBox::Ok,
                              KTMessageBox::Ok);
}

bool KTFilter::CheckMemory()
{
    KTDocumentManager* manager = KTDocumentManager::Instance();
    KTDocumentInterface* document = CurrentDocument();
    if (!manager || !document)
        return true;
    // Four bytes per pixel times the filter's factor: a 1000 by 500 layer with factor 1 asks for
    // 2,000,000 bytes. The arithmetic is 64-bit because 40000 by 30000 pixels already come to 4.8
    // billion bytes, beyond 32 bits.
    const quint64 bytes = quint64(GetMemoryFactor()) * MemoryPixels() * 4;
    if (manager->CheckAvailableMemory(bytes))
        return true;
    KTMessageBox::Critical(nullptr, tr("Warning"), tr("Not enough memory to continue. Please close some files."),
                           KTMessageBox::Ok, KTMessageBox::Ok);
    return false;
}

quint64 KTFilter::MemoryPixels() const
{
    KTDocumentInterface* document = CurrentDocument();
    const uint layer = SelectedLayer();
    const VLImageRGBA32* image = document && layer != 0 ? document->GetLayerImageForRead(layer) : nullptr;
    return image ? quint64(image->Width()) * quint64(image->Height()) : 0;
}

void KTFilter::OpenDialog()
{
    if (!CheckMemory())
        return;
    if (m_activateAction->IsChecked() || m_activateAction->IsImplicitlyChecked())
        return;
    // Another implicitly active tool has to give way first. If it does not allow that, the method
    // leaves before the filter's own state, the view or the document has been changed.
    if (VLActivateAction* implicit = VLToolGroupManager::GetImplicitAction()) {
        if (implicit != m_activateAction) {
            if (!implicit->IsAllowChange()) {
                VL_LOG(QStringLiteral("Error to activate."));
                return;
            }
            implicit->SetImplicitChecked(false);
        }
    }
    m_activateAction->SetImplicitChecked(true);
    // Must be read before the state changes: once it is Open, SelectedLayer returns m_roadLayer
    // itself and would hand back the old value.
    m_roadLayer = SelectedLayer();
    m_state = Open;
    VLDocumentView* view = CurrentView();
    // While the dialog is open the user decides its end: a step then is
    // refused (it would move under the preview in the layer).
    m_historyHold.Reset(view->GetHistory(), KestUndoStack::SessionHold);
    KTDocumentInterface* document = CurrentDocument();
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(true);
    if (UsesPreview())
        view->CreatePreview();
    view->SetOverrideCursor(QCursor(Qt::ArrowCursor));
    view->EnableViewModeSwitching(false);
    if (m_baseDialog) {
        // Connected for one opening and cut in CloseDialog. An Accept() on a dialog that was not
        // opened here therefore does not reach OnAccepted.
        connect(m_baseDialog, &KTDialog::Accepted, this, &KTFilter::OnAccepted);
        connect(m_baseDialog, &KTDialog::Rejected, this, &KTFilter::OnRejected);
        // Reparenting a widget with window flags hides it in Qt, so the Show() below is needed on
        // each opening. The Qt::Tool flag keeps the dialog a window of its own above the view.
        m_baseDialog->setParent(view, m_baseDialog->windowFlags() | Qt::Tool);
        // In the view's top right corner, clear of the middle of the canvas
        // where the preview's split line starts.
        m_baseDialog->adjustSize();
        const QPoint corner = view->mapToGlobal(QPoint(view->width() - m_baseDialog->width() - 16, 16));
        // Keeps the left edge inside the view when the dialog is wider than the room. For a view
        // starting at x 100 with width 300 and a dialog of width 400, the corner is 100 + 300 -
        // 400 - 16 = -16, and 100 is used.
        m_baseDialog->move(QPoint(std::max(corner.x(), view->mapToGlobal(QPoint(0, 0)).x()), corner.y()));
        m_baseDialog->Show();
        m_baseDialog->activateWindow();
        m_baseDialog->setFocus(Qt::OtherFocusReason);
    }
    if (!document->GetLockState())
        document->Lock();
    PrepareWidget();
    SendStatistics(0);
}

// Undoes what OpenDialog set up on screen, but leaves m_state and m_roadLayer alone: the accept or
// reject that follows still needs the pinned layer. EndRoad resets those.
void KTFilter::CloseDialog()
{
    if (!m_activateAction->IsImplicitlyChecked() || m_activateAction->IsChecked())
        return;
    VLDocumentView* view = CurrentView();
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
    if (view) {
        if (UsesPreview())
            view->RemovePreview();
        view->EnableViewModeSwitching(true);
        view->RestoreOverrideCursor();
    }
    if (m_baseDialog) {
        disconnect(m_baseDialog, &KTDialog::Accepted, this, &KTFilter::OnAccepted);
        disconnect(m_baseDialog, &KTDialog::Rejected, this, &KTFilter::OnRejected);
        m_baseDialog->hide();
        // Takes the dialog out of the view, which would otherwise delete it as a child when the
        // document closes. It is reused at the next opening.
        m_baseDialog->setParent(nullptr, m_baseDialog->windowFlags());
    }
    ReleaseWidget();
    if (KTDocumentInterface* document = CurrentDocument())
        if (document->GetLockState())
            document->Unlock();
    // Lets IsActionEnabled answer true while the action is being unchecked; the flag must not stay
    // set beyond that call.
    m_releasing = true;
    m_activateAction->SetImplicitChecked(false);
    m_releasing = false;
}

void KTFilter::PrepareWidget()
{
    KTFilterWidgetBase* widget = BaseWidget();
    KTDocumentInterface* document = CurrentDocument();
    if (!widget || !document)
        return;
    connect(widget, &KTFilterWidgetBase::ImageReady, this, &KTFilter::OnImageReady, Qt::UniqueConnection);
    const uint layer = SelectedLayer();
    KTDocumentLayerLockerForRead lock(document, layer);
    const QRect layerRect = document->GetLayerRect(layer);
    // The document's rectangle in layer coordinates. For an 800 by 600 document and a layer at
    // (50, 30) it starts at (-50, -30) and keeps its size.
    widget->SetBoundExtending(QRect(QPoint(0, 0), document->GetDocumentSize()).translated(-layerRect.topLeft()));
    widget->SetLayerPos(layerRect.topLeft());
    const VLImageRGBA32* image = document->GetLayerImageForRead(layer);
    if (document->HasSelection()) {
        const QRect geometry = document->GetSelectionGeometry();
        // The mask is placed relative to the layer, and the bounding rectangle relative to the
        // mask. With the layer at (50, 30), the mask at (60, 40) and the bounds at (65, 45), the
        // offset is (10, 10) and the area starts at (5, 5).
        const QPoint offset = geometry.topLeft() - layerRect.topLeft();
        const QRect area = document->GetSelectionBoundingRect().translated(-geometry.topLeft());
        widget->SetImage(image ? *image : VLImageRGBA32(), &document->GetSelectionMask(), offset, area);
    } else {
        widget->SetImage(image ? *image : VLImageRGBA32(), nullptr, QPoint(), QRect());
    }
    widget->SetView(CurrentView());
}

void KTFilter::ReleaseWidget()
{
    if (KTFilterWidgetBase* widget = BaseWidget()) {
        widget->SetView(nullptr);
        disconnect(widget, &KTFilterWidgetBase::ImageReady, this, &KTFilter::OnImageReady);
    }
}

void KTFilter::ShowResult()
{
    // When reached through ImageReady the sending widget supplies the result; on a direct call
    // there is no sender and the base widget is used. Another kind of sender is ignored.
    if (auto* widget = qobject_cast<KTFilterWidget*>(sender() ? sender() : BaseWidget()))
        SetLayerImage(widget->GetProcessingResult());
}

void KTFilter::SetLayerImage(const VLImageRGBA32& image)
{
    KTDocumentInterface* document = CurrentDocument();
    const uint layer = SelectedLayer();
    if (!document || layer == 0)
        return;
    {
        KTDocumentLayerLockerForWrite lock(document, layer);
        if (VLImageRGBA32* target = document->GetLayerImage(layer)) {
            // The assignment can bring along the image's own rectangle, so the layer's is saved
            // and put back. For results that move or grow, SetLayerImageAt is the counterpart.
            const QRect rect = target->GetRect();
            *target = image;
            target->SetRect(rect);
        }
    }
    // Follows the block above so that the write lock is released before the document notifies
    // others and blends. With a selection only the part of the layer inside its geometry is
    // blended again.
    document->LayerDataChangedExternal(layer);
    const QRect layerRect = document->GetLayerRect(layer);
    if (document->HasSelection()) {
        const QRect area = layerRect.intersected(document->GetSelectionGeometry());
        if (!area.isEmpty())
            document->BlendRect(area);
    } else {
        document->BlendRect(layerRect);
    }
}

void KTFilter::OnAccepted()
{
    // Closing comes first because it removes the preview and unlocks the document. If processing
    // then has to wait, FinishLater takes the lock again.
    CloseDialog();
    AcceptProcessing();
}

void KTFilter::OnRejected()
{
    CloseDialog();
    RejectProcessing();
}

void KTFilter::AcceptProcessing()
{
    KTFilterWidgetBase* widget = BaseWidget();
    if (!widget)
        return;
    // A change still waiting for the pause belongs to what was accepted.
    if (m_finalTimer.isActive())
        OnFinalTimer();
    // If the run has not finished, the rest moves to the widget's Finished signal and this call
    // returns at once. Otherwise the accept completes here, with code 1 for success.
    if (!widget->WaitForProcessingFinished(false)) {
        FinishLater(widget, &KTFilter::OnAcceptFinished);
        return;
    }
    FinishAccept(1);
    SendStatistics(1);
}

// The passed slot receives the widget's finishing code and leads to FinishAccept or FinishReject,
// which cut the connection again. EndRoad then undoes the lock, the disabled shortcuts and the
// history hold set here.
void KTFilter::FinishLater(KTFilterWidgetBase* widget, void (KTFilter::*finished)(int))
{
    // The run still under way ends the dialog when it finishes; until then
    // the document and the shortcuts stay out of the user's reach.
    m_state = Finishing;
    // From here the road ends by itself: a step asked for meanwhile waits
    // for the filter's step (or the source put back) and then moves.
    if (VLDocumentView* view = CurrentView())
        m_historyHold.Reset(view->GetHistory(), KestUndoStack::WorkHold);
    connect(widget, &KTFilterWidgetBase::Finished, this, finished, Qt::UniqueConnection);
    if (KTDocumentInterface* document = CurrentDocument())
        if (!document->GetLockState())
            document->Lock();
    if (KestAppKeyHook* hook = KestAppKeyHook::instance())
        hook->DisableAllRegisteredShortcuts();
}

void KTFilter::OnAcceptFinished(int code)
{
    FinishAccept(code);
    SendStatistics(code == 1 ? 1 : 2);
}

void KTFilter::RejectProcessing()
{
    KTFilterWidgetBase* widget = BaseWidget();
    if (!widget)
        return;
    if (!widget->WaitForProcessingFinished(true)) {
        FinishLater(widget, &KTFilter::OnRejectFinished);
        return;
    }
    FinishReject(0);
    SendStatistics(2);
}

void KTFilter::OnRejectFinished(int code)
{
    FinishReject(code);
    SendStatistics(2);
}

void KTFilter::FinishAccept(int code)
{
    KTFilterWidgetBase* widget = BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnAcceptFinished);
    // Taken before ClearData below; these are the pixels the undo step needs, or that go back into
    // the layer when the code is 0.
    const VLImageRGBA32 source = widget->SourceImage();
    if (code != 0) {
        if (Filter::KTApplyLast* last = Filter::KTApplyLast::Instance()) {
            // Keeps the accepted parameters for ApplyLast. A run that ends with code 0 leaves the
            // previously remembered ones in place.
            m_rememberedParams = GetSessionBlob(BaseSession);
            last->SetLastFilter(this);
        }
        if (auto* filterWidget = qobject_cast<KTFilterWidget*>(widget))
            SetLayerImage(filterWidget->GetProcessingResult());
        // Comes after the result has been written, since the redo image is read from the layer.
        // Called earlier, it would record the unfiltered pixels as the redo state.
        PushUndoCommand(source);
    } else {
        SetLayerImage(source);
    }
    widget->ClearData();
    EndRoad();
}

void KTFilter::FinishReject(int)
{
    KTFilterWidgetBase* widget = BaseWidget();
    if (!widget)
        return;
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnRejectFinished);
    SetLayerImage(widget->SourceImage());
    widget->ClearData();
    EndRoad();
}

void KTFilter::EndRoad()
{
    if (KTDocumentInterface* document = CurrentDocument())
        if (document->GetLockState())
            document->Unlock();
    if (KestAppKeyHook* hook = KestAppKeyHook::instance())
        hook->EnableAllRegisteredShortcuts();
    // Set before the action is updated or another window followed, because SelectedLayer looks at
    // the real selection again only in the Idle state.
    m_state = Idle;
    m_roadLayer = 0;
    // Steps asked for meanwhile now move over the road's own step.
    m_historyHold.Reset();
    if (m_activationWaiting) {
        m_activationWaiting = false;
        // A window closed in the meantime reads as null here, and Follow then just drops the old
        // connections.
        Follow(qobject_cast<VLDocumentWidget*>(m_waitingWindow.data()));
    } else {
        UpdateActionState();
    }
}

// Expects the filtered pixels to be in the layer already and takes the unfiltered ones as source.
// The command data belongs to this method until PushPaintCommand hands it over and sets the
// pointer to null, so the delete after a failure does not free it twice.
void KTFilter::PushUndoCommand(const VLImageRGBA32& source)
{
    KTDocumentInterface* document = CurrentDocument();
    const uint layer = SelectedLayer();
    if (!document || layer == 0)
        return;
    auto* data = new LayerPaintCommandData;
    try {
        const QRect layerRect = document->GetLayerRect(layer);
        data->SetLayerID(layer);
        {
            KTDocumentLayerLockerForRead lock(document, layer);
            const VLImageRGBA32* current = document->GetLayerImageForRead(layer);
            const VLImageRGBA32 now = current ? *current : VLImageRGBA32();
            data->SetUndoGeometry(layerRect);
            if (document->HasSelection()) {
                // With a selection only the overlapping part is stored. A selection at (60, 40) of
                // 100 by 80 over a layer at (50, 30) of 80 by 200 overlaps at (60, 40) in 70 by
                // 80, which is (10, 10) in 70 by 80 within the layer's image.
                const QRect selected = document->GetSelectionGeometry().intersected(layerRect);
                const QRect area = selected.translated(-layerRect.topLeft());
                VLImageRGBA32 undoImage;
                VLImageRGBA32 redoImage;
                // When the selection misses the layer there is nothing to copy. The command still
                // gets two images, empty ones with a resolution set, and an empty part.
                if (area.isEmpty()) {
                    undoImage.SetDPI(96);
                    redoImage.SetDPI(96);
                } else {
                    undoImage = source.CopyRegion(area);
                    redoImage = now.CopyRegion(area);
                }
                // The stored images are cropped copies, so the valid part starts at their own
                // origin and not at the area's place in the layer.
                const QRect part(QPoint(0, 0), area.size());
                data->SetUndoImage(undoImage, part);
                data->SetRedoImage(redoImage, part);
                data->SetRedoGeometry(selected);
            } else {
                data->SetRedoGeometry(layerRect);
                data->SetUndoImage(source, QRect());
                data->SetRedoImage(now, QRect());
            }
        }
        // Outside the block above, so the layer's read lock is gone before the command reaches the
        // history stack.
        PushPaintCommand(data);
        return;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
    }
    delete data;
    // Without an undo entry the filtered pixels could not be taken back.
    SetLayerImage(source);
    ReportApplyFailure();
}

void KTFilter::PushPaintCommand(LayerPaintCommandData*& data)
{
    KTDocumentInterface* document = CurrentDocument();
    VLDocumentView* view = CurrentView();
    // The hook sees the data while it is still complete and before the command owns it; it gets a
    // const reference and must not keep it.
    if (const auto& hook = FilterUndoPushHook())
        hook(*data);
    auto* command = new LayerPaintCommand(document, false);
    command->SetCommandData(data);
    // Tells the caller, through the reference, that the data now belongs to the command. An
    // exception before this line leaves the data with the caller, and one during the push leaves
    // it with the command, which is deleted before rethrowing.
    data = nullptr;
    command->setText(m_name);
    try {
        if (KestUndoStack* stack = view ? view->GetHistory() : nullptr)
            stack->push(command);
        else
            delete command;
    } catch (...) {
        delete command;
        throw;
    }
}

void KTFilter::ReportApplyFailure()
{
    KTMessageBox::Critical(KTMdiArea::MainWindow(), QStringLiteral("Velmora"),
                           tr("Cannot apply %1. Unexpected error occurred.").arg(m_name), KTMessageBox::Ok,
                           KTMessageBox::Ok);
}

void KTFilter::SetLayerImageAt(const VLImageRGBA32& image, const QPoint& position)
{
    KTDocumentInterface* document = CurrentDocument();
    const uint layer = SelectedLayer();
    if (!document || layer == 0)
        return;
    // Read before the layer is changed, because the old extent is needed for the position test and
    // the blend below.
    const QRect before = document->GetLayerRect(layer);
    const QRect after(position, image.Size());
    {
        KTDocumentLayerLockerForWrite lock(document, layer);
        if (VLImageRGBA32* target = document->GetLayerImage(layer)) {
            *target = image;
            target->SetRect(after);
        }
    }
    if (before.topLeft() != position)
        document->SetLayerPosition(layer, position);
    document->LayerDataChangedExternal(layer);
    // Covers both the old and the new extent, so that pixels the layer no longer reaches are
    // redrawn too. Putting a 100 by 100 source at (50, 30) back over a result of 120 by 120 at
    // (40, 20) blends the full 120 by 120, including the 10 pixel margin.
    const QRect area = before.united(after);
    if (document->HasSelection()) {
        const QRect selected = area.intersected(document->GetSelectionGeometry());
        if (!selected.isEmpty())
            document->BlendRect(selected);
    } else {
        document->BlendRect(area);
    }
}

// The counterpart of PushUndoCommand for results that move or change size. It stores both images
// whole even with a selection, since the layer's rectangle can differ between the two states. The
// result must already be in the layer; source and position describe the state before it.
void KTFilter::PushPositionedUndoCommand(const VLImageRGBA32& source, const QPoint& position)
{
    KTDocumentInterface* document = CurrentDocument();
    const uint layer = SelectedLayer();
    if (!document || layer == 0)
        return;
    auto* data = new LayerPaintCommandData;
    try {
        data->SetLayerID(layer);
        {
            KTDocumentLayerLockerForRead lock(document, layer);
            const VLImageRGBA32* current = document->GetLayerImageForRead(layer);
            data->SetUndoGeometry(QRect(position, source.Size()));
            data->SetRedoGeometry(document->GetLayerRect(layer));
            data->SetUndoImage(source, QRect());
            data->SetRedoImage(current ? *current : VLImageRGBA32(), QRect());
        }
        PushPaintCommand(data);
        return;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        VL_LOG(QStringLiteral("Unexpected unknown exception"));
    }
    delete data;
    // Without an undo entry the blurred, moved layer could not be taken back.
    SetLayerImageAt(source, position);
    ReportApplyFailure();
}

void KTFilter::ApplyLast()
{
    SendStatistics(3);
    if (!m_baseDialog)
        return;
    // A widget edit still waiting for the pause must not overwrite what is
    // re-applied, and controls moved since the accept are loaded back even
    // where the session already holds the accepted values.
    m_finalTimer.stop();
    // If nothing has been accepted yet the remembered blob is empty, the call returns false and
    // the session keeps its present values.
    SetSessionBlob(BaseSession, m_rememberedParams);
    if (std::shared_ptr<KTFilterSession> record = FindSession(BaseSession)) {
        // Only the keys are taken under the lock. UpdateWidgetFromSession reads the session itself
        // and runs after the lock is released.
        QList<int> roles;
        {
            QReadLocker locker(&record->dataLock);
            roles = record->roles.keys();
        }
        for (int role : roles)
            UpdateWidgetFromSession(BaseSession, role);
    }
    Activate();
    // Activate has opened the dialog and connected its signals, so accepting at once runs the same
    // path as the user's Ok: close, wait or finish later, write and record undo.
    m_baseDialog->Accept();
}

void KTFilter::AddToLayersMenu(QAction* action, bool separatorAfter)
{
    LayersWidget* layers = LayersWidget::GetInstance();
    QMenu* menu = layers ? layers->GetFiltersMenu() : nullptr;
    if (!menu || !action)
        return;
    menu->addAction(action);
    if (separatorAfter)
        menu->addSeparator();
}

// ---- usage events -----------------------------------------------------------

QString KTFilter::EnglishName(const QString& id)
{
    // The names are fixed English texts and not passed through tr(), so an event's type does not
    // change with the interface language. An ID missing here gives an empty name, and
    // SendStatistics then sends nothing for that filter.
    static const QHash<QString, QString> names = {
        {VLUID::FILTER_ADD_NOISE, QStringLiteral("Add noise")},
        {VLUID::FILTER_BOX_BLUR, QStringLiteral("Box blur")},
        {VLUID::FILTER_DIFFUSE_GLOW, QStringLiteral("Diffuse glow")},
        {VLUID::FILTER_DROP_SHADOW, QStringLiteral("Drop shadow")},
        {VLUID::FILTER_GAUSSIAN_BLUR, QStringLiteral("Gaussian blur")},
        {VLUID::FILTER_HIGH_PASS, QStringLiteral("High pass")},
        {VLUID::FILTER_INNER_SHADOW, QStringLiteral("Inner shadow")},
        {VLUID::FILTER_SHARPEN, QStringLiteral("Sharpen")},
        {VLUID::FILTER_SMOOTHEN, QStringLiteral("Smoothen")},
        {VLUID::FILTER_VIGNETTE, QStringLiteral("Vignette")},
    };
    return names.value(id);
}

void KTFilter::SendStatistics(int kind)
{
    struct Event
    {
        const char* name;
        int code;
    };
    // Indexed by kind: 0 opened, 1 applied, 2 cancelled, 3 applied again. Kind 2, for instance,
    // sends filter_cancel with code 178. A new entry also needs the range test below to be
    // widened.
    static const Event events[] = {{"filter_open", 176}, {"filter_apply", 177}, {"filter_cancel", 178},
                                   {"filter_last", 179}};
    const QString type = EnglishName(m_id);
    if (type.isEmpty() || kind < 0 || kind > 3)
        return;
    const QString name = QString::fromLatin1(events[kind].name);
    // A sink that is set takes the event instead of the application, so it is not sent twice.
    if (const StatisticsSink& sink = FilterStatisticsSink()) {
        sink(name, events[kind].code, type);
        return;
    }
    VLApplication::SendStatisticsEvent(name, events[kind].code, {{QStringLiteral("type"), type}});
}

// For events that belong to no particular filter: the sink gets an empty type, and the application
// gets no type entry.
void KTFilter::SendUsageEvent(const QString& name, int code)
{
    if (const StatisticsSink& sink = FilterStatisticsSink()) {
        sink(name, code, QString());
        return;
    }
    VLApplication::SendStatisticsEvent(name, code);
}

// Applies to the filters as a whole, not to one object. Passing an empty function returns the
// events to the application.
void KTFilter::SetStatisticsSink(const StatisticsSink& sink)
{
    FilterStatisticsSink() = sink;
}

// Shared by the filters, like the sink. An empty function switches the hook off, as
// PushPaintCommand tests it before calling.
void KTFilter::SetUndoPushHook(const std::function<void(const LayerPaintCommandData&)>& hook)
{
    FilterUndoPushHook() = hook;
}
