/*
 * Gives adjustments their sessions, jobs and menu entry. A session is found by its id and holds
 * values by role, a widget and three trigger lists. SetSessionData warns the triggers, stores the
 * value, emits the signal and then fires the change triggers. For processing, the subclass makes a
 * job: Process runs and deletes it at once, while StartJob registers it until ReleaseJob. Locks
 * are taken from the session map inwards to a record's own, and signals are emitted with none of
 * them held.
 */
#include "KTImageAdjustment.h"

#include <KTDocumentManager.h>
#include <MdiArea.h>
#include <VLActivateActionByMember.h>
#include <VLAdjustmentJob.h>
#include <VLAdjustmentManager.h>
#include <VLCommonInfo.h>
#include <VLDiagnostics.h>
#include <VLMenuManager.h>
#include <VLToolGroupManager.h>
#include <VLTrigger.h>

#include <QAction>
#include <QDataStream>
#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QWidget>

#include <stdexcept>

const QString KTImageAdjustment::BaseSession = QStringLiteral("BaseSession");

// The map's lock keeps a record alive, and the locks in here guard its separate parts. Triggers
// are borrowed: they are not deleted with the session, so whoever adds one has to remove it before
// deleting it.
struct KTImageAdjustment::Session
{
    QReadWriteLock rolesLock;
    QReadWriteLock aboutLock;
    QReadWriteLock changeLock;
    QReadWriteLock releaseLock;
    mutable QReadWriteLock widgetLock;
    // Null once the dialog that frames it has deleted it.
    QPointer<QWidget> widget;
    QList<VLTrigger*> aboutChange;
    QList<VLTrigger*> change;
    QList<VLTrigger*> release;
    QMap<int, QVariant> roles;
};

namespace {

// The list stays read-locked while the triggers run, so a trigger must not add or remove triggers
// in the same list: that needs the write lock and would wait for this call to end.
void FireTriggers(QReadWriteLock& lock, const QList<VLTrigger*>& triggers)
{
    QReadLocker locker(&lock);
    for (VLTrigger* trigger : triggers)
        trigger->Trigger();
}

// The smallest entry of a blob: a role, a type id and the null flag.
constexpr qint64 MinimumBlobEntry = 4 + 4 + 1;

} // namespace

KTImageAdjustment::KTImageAdjustment(const QString& name, const QString& id, QObject* parent)
    : VLAdjustment(parent), m_id(id), m_name(name)
{
    connect(this, &KTImageAdjustment::SessionDataChanged, this, &KTImageAdjustment::OnSessionDataChanged);
    // The subclass is not constructed yet at this point, so a virtual method called on this object
    // during Register runs the base version.
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        manager->Register(this);
    if (VLCommonInfo::getApplicationType() == 0) {
        MdiArea* area = KTDocumentManager::GetDocumentArea();
        // AssertFailed throws, so the connect below never sees a null area.
        if (!area)
            AssertFailed(__FILE__, __LINE__);
        connect(area, &MdiArea::DocumentActivated, this, &KTImageAdjustment::OnDocumentActivated);
    }
    m_activateAction = new VLActivateActionByMember<KTImageAdjustment>(this, &KTImageAdjustment::IsActionEnabled);
    VLToolGroupManager::Add(m_activateAction, QString());
}

KTImageAdjustment::~KTImageAdjustment()
{
    // The id may meanwhile belong to another object, whose registration must stay.
    if (VLAdjustmentManager* manager = VLAdjustmentManager::GetInstance())
        if (manager->GetAdjustment(m_id) == this)
            manager->Unregister(m_id);
    VLToolGroupManager::Remove(m_activateAction);
    // A session widget framed by the dialog is deleted with it and its QPointer turns null, so the
    // loop below does not delete it a second time.
    delete m_dialog;
    m_dialog = nullptr;
    // Sessions their owners did not release still own their widgets.
    QWriteLocker locker(&m_sessionLock);
    for (Session* session : qAsConst(m_sessions)) {
        delete session->widget;
        delete session;
    }
    m_sessions.clear();
}

void KTImageAdjustment::AssertFailed(const char* file, int line)
{
    VL_LOG(QStringLiteral("[%1:%2] Assert failed").arg(QString::fromLatin1(VLDiagnostics::BaseName(file))).arg(line));
    throw std::runtime_error("assertion failed");
}

// ---- sessions ---------------------------------------------------------------

KTImageAdjustment::Session* KTImageAdjustment::FindSessionLocked(const QString& session) const
{
    // The caller must hold m_sessionLock and keep it for as long as it uses the record, because
    // InsertSession and ReleaseSession delete records.
    return m_sessions.value(session, nullptr);
}

bool KTImageAdjustment::InsertSession(const QString& id)
{
    QWriteLocker locker(&m_sessionLock);
    // An id already in use starts again empty: its earlier record goes, with its roles and trigger
    // lists.
    delete m_sessions.value(id, nullptr);
    m_sessions.insert(id, new Session);
    return true;
}

QString KTImageAdjustment::CreateSession()
{
    const QString id = m_ids.CreateAndRegisterID();
    InsertSession(id);
    // Called after InsertSession has let go of the lock, so an override can store first values
    // through SetSessionData, which takes the lock itself.
    InitSession(id);
    return id;
}

// Triggers and signal come first, while the session can still be found and its roles read. Only
// then is the record taken out of the map and its widget deleted. For an unknown id the signal is
// still emitted and the result is false.
bool KTImageAdjustment::ReleaseSession(const QString& session)
{
    {
        QReadLocker locker(&m_sessionLock);
        if (Session* record = FindSessionLocked(session))
            FireTriggers(record->releaseLock, record->release);
    }
    emit SessionAboutRelease(session);
    Session* record = nullptr;
    {
        QWriteLocker locker(&m_sessionLock);
        // Taking the record under the write lock settles who deletes it: of two releases of one
        // session, the second gets null.
        record = m_sessions.take(session);
    }
    if (!record)
        return false;
    // The widget is deleted with no lock held, so its destruction may call back into the session
    // methods.
    if (QWidget* widget = record->widget) {
        widget->hide();
        if (widget->parentWidget())
            widget->setParent(nullptr);
        delete widget;
    }
    delete record;
    // The id is given up last, so it cannot be handed out again while its old record still exists.
    m_ids.UnregisterID(session);
    return true;
}

QWidget* KTImageAdjustment::GetSessionWidget(const QString& session) const
{
    QReadLocker locker(&m_sessionLock);
    Session* record = FindSessionLocked(session);
    if (!record)
        return nullptr;
    QReadLocker widgetLocker(&record->widgetLock);
    return record->widget;
}

// Takes ownership of the widget: it is deleted at once if the session is unknown, otherwise when
// it is replaced or the session is released.
void KTImageAdjustment::SetSessionWidget(const QString& session, QWidget* widget)
{
    QWidget* previous = nullptr;
    {
        QReadLocker locker(&m_sessionLock);
        Session* record = FindSessionLocked(session);
        if (!record) {
            delete widget;
            return;
        }
        QWriteLocker widgetLocker(&record->widgetLock);
        // Setting the same widget again must stop here, or it would be deleted below as its own
        // predecessor.
        if (record->widget == widget)
            return;
        previous = record->widget;
        record->widget = widget;
    }
    if (previous) {
        previous->hide();
        previous->setParent(nullptr);
        delete previous;
    }
}

bool KTImageAdjustment::HasSession(const QString& session) const
{
    QReadLocker locker(&m_sessionLock);
    return FindSessionLocked(session) != nullptr;
}

// Returns a copy, so a job built from it works with one consistent set of values even if the
// session changes meanwhile.
QMap<int, QVariant> KTImageAdjustment::GetSessionRoles(const QString& session) const
{
    QReadLocker locker(&m_sessionLock);
    Session* record = FindSessionLocked(session);
    if (!record)
        return {};
    QReadLocker rolesLocker(&record->rolesLock);
    return record->roles;
}

QVariant KTImageAdjustment::GetSessionData(const QString& session, int role) const
{
    QReadLocker locker(&m_sessionLock);
    Session* record = FindSessionLocked(session);
    if (!record)
        return QVariant();
    QReadLocker rolesLocker(&record->rolesLock);
    return record->roles.value(role);
}

void KTImageAdjustment::SetSessionData(const QString& session, const QVariant& value, int role)
{
    {
        QReadLocker locker(&m_sessionLock);
        Session* record = FindSessionLocked(session);
        if (!record)
            return;
        {
            QReadLocker rolesLocker(&record->rolesLock);
            const auto current = record->roles.constFind(role);
            // An equal value ends the call without triggers or signal, so a widget writing back
            // what it was just given causes no further round. A role not stored yet always counts
            // as a change, even for an invalid QVariant.
            if (current != record->roles.constEnd() && *current == value)
                return;
            // Fired while the old value is still stored. The roles are read-locked here, so these
            // triggers must not write to the same session.
            FireTriggers(record->aboutLock, record->aboutChange);
        }
        // The read lock above has to be gone by now, as QReadWriteLock cannot turn a read lock
        // into a write lock.
        QWriteLocker rolesLocker(&record->rolesLock);
        record->roles.insert(role, value);
    }
    emit SessionDataChanged(session, role);
    // The session is looked up again because a slot of the signal may have released it.
    QReadLocker locker(&m_sessionLock);
    if (Session* record = FindSessionLocked(session))
        FireTriggers(record->changeLock, record->change);
}

void KTImageAdjustment::SetSessionDataQuiet(const QString& session, const QVariant& value, int role)
{
    // Cuts only the link that refreshes the widget; the triggers and other receivers of the signal
    // still learn of the change.
    disconnect(this, &KTImageAdjustment::SessionDataChanged, this, &KTImageAdjustment::OnSessionDataChanged);
    SetSessionData(session, value, role);
    connect(this, &KTImageAdjustment::SessionDataChanged, this, &KTImageAdjustment::OnSessionDataChanged);
}

QByteArray KTImageAdjustment::GetSessionBlob(const QString& session) const
{
    const QMap<int, QVariant> roles = GetSessionRoles(session);
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    // The reader sets the same stream version, so a blob does not depend on the Qt version that
    // wrote it. An unknown session gives four bytes, a count of zero.
    stream.setVersion(QDataStream::Qt_5_15);
    stream << qint32(roles.size());
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
        stream << qint32(it.key()) << it.value();
    return blob;
}

bool KTImageAdjustment::SetSessionBlob(const QString& session, const QByteArray& blob)
{
    if (blob.isEmpty())
        return true;
    if (!HasSession(session))
        return false;
    // The whole blob is read first: a count larger than the bytes could hold
    // or an entry cut short refuses it before any role changes.
    QDataStream stream(blob);
    stream.setVersion(QDataStream::Qt_5_15);
    qint32 count = 0;
    stream >> count;
    // Nine bytes is the least an entry can take, so a blob of 22 bytes holds at most (22 - 4) / 9
    // = 2 entries and a count of 3 is refused. This bounds the loop before it starts.
    if (stream.status() != QDataStream::Ok || count < 0 || qint64(count) > (blob.size() - 4) / MinimumBlobEntry) {
        VL_LOG(QStringLiteral("Damaged adjustment settings of %1 refused.").arg(m_name));
        return false;
    }
    QList<QPair<int, QVariant>> entries;
    for (qint32 i = 0; i < count; ++i) {
        qint32 role = 0;
        QVariant value;
        stream >> role >> value;
        if (stream.status() != QDataStream::Ok) {
            VL_LOG(QStringLiteral("Damaged adjustment settings of %1 refused.").arg(m_name));
            return false;
        }
        entries.append({role, value});
    }
    // Roles the blob does not name keep their values, and each role that really changes fires its
    // own triggers and signal.
    for (const auto& entry : qAsConst(entries))
        SetSessionData(session, entry.second, entry.first);
    return true;
}

// ---- triggers ---------------------------------------------------------------

namespace {

bool AddTrigger(QReadWriteLock& lock, QList<VLTrigger*>& triggers, VLTrigger* trigger)
{
    if (!trigger)
        return false;
    QWriteLocker locker(&lock);
    // A trigger added twice is kept once and so fires once; the result is true both times.
    if (!triggers.contains(trigger))
        triggers.append(trigger);
    return true;
}

bool RemoveTrigger(QReadWriteLock& lock, QList<VLTrigger*>& triggers, VLTrigger* trigger)
{
    QWriteLocker locker(&lock);
    return triggers.removeAll(trigger) > 0;
}

} // namespace

// Each use defines one member function. The map stays read-locked during the operation, so the
// record cannot be deleted while its list is edited; an unknown session gives false.
#define VL_SESSION_TRIGGER(Name, Operation, list, lock)                                                            \
    bool KTImageAdjustment::Name(const QString& session, VLTrigger* trigger)                                      \
    {                                                                                                              \
        QReadLocker locker(&m_sessionLock);                                                                        \
        Session* record = FindSessionLocked(session);                                                              \
        return record && Operation(record->lock, record->list, trigger);                                           \
    }

VL_SESSION_TRIGGER(AddAboutChangeTrigger, AddTrigger, aboutChange, aboutLock)
VL_SESSION_TRIGGER(RemoveAboutChangeTrigger, RemoveTrigger, aboutChange, aboutLock)
VL_SESSION_TRIGGER(AddChangeTrigger, AddTrigger, change, changeLock)
VL_SESSION_TRIGGER(RemoveChangeTrigger, RemoveTrigger, change, changeLock)
VL_SESSION_TRIGGER(AddReleaseTrigger, AddTrigger, release, releaseLock)
VL_SESSION_TRIGGER(RemoveReleaseTrigger, RemoveTrigger, release, releaseLock)

#undef VL_SESSION_TRIGGER

// ---- attached image notices -------------------------------------------------

void KTImageAdjustment::AttachedImageChanged(const QString& session, const QRect& changedArea)
{
    // Passes the host's notice on without looking the session up, so receivers have to cope with
    // an id they do not know.
    emit AttachedImageModified(session, changedArea);
}

void KTImageAdjustment::AttachedMaskPositionChanged(const QString& session, const QPoint& offset)
{
    emit AttachedMaskPositionModified(session, offset);
}

void KTImageAdjustment::AttachedMaskTypeChanged(const QString& session, bool reveal)
{
    emit AttachedMaskTypeModified(session, reveal);
}

void KTImageAdjustment::AttachedMaskChanged(const QString& session, const QRect& changedArea)
{
    emit AttachedMaskModified(session, changedArea);
}

// ---- processing and jobs ----------------------------------------------------

bool KTImageAdjustment::RunJob(VLAdjustmentJob* job)
{
    // No job means nothing to do and counts as success, so an adjustment that makes none leaves
    // the image as it is and Process returns true.
    if (!job)
        return true;
    const bool done = job->Run();
    delete job;
    return done;
}

bool KTImageAdjustment::Process(const QString& session, QImage* image, const QRect& rect, const QSize& size)
{
    return RunJob(CreateJob(session, image, rect, size));
}

bool KTImageAdjustment::Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size)
{
    return RunJob(CreateJob(session, image, rect, size));
}

BaseTransformation* KTImageAdjustment::GetCurrentTransformation(VLAdjustmentJob* job) const
{
    // The transformation may be part of the job, as with the colour enhancer, so it must not be
    // used after the job is deleted.
    return job ? job->GetTransformation() : nullptr;
}

VLAdjustmentJob* KTImageAdjustment::EnterJob(VLAdjustmentJob* job)
{
    QWriteLocker locker(&m_jobLock);
    m_jobs.insert(job);
    return job;
}

VLAdjustmentJob* KTImageAdjustment::StartJob(const QString& session, QImage* image, const QRect& rect,
                                             const QSize& size)
{
    // Creates and registers the job but does not run it; running it and later calling ReleaseJob
    // is up to the caller.
    return EnterJob(CreateJob(session, image, rect, size));
}

VLAdjustmentJob* KTImageAdjustment::StartJob(const QString& session, RGBAImage* image, const QRect& rect,
                                             const QSize& size)
{
    return EnterJob(CreateJob(session, image, rect, size));
}

bool KTImageAdjustment::ReleaseJob(VLAdjustmentJob* job)
{
    {
        QWriteLocker locker(&m_jobLock);
        // Only a registered job is deleted. A second release of the same pointer finds nothing and
        // returns false without touching it. The job's Run must have ended before this call.
        if (!m_jobs.remove(job))
            return false;
    }
    delete job;
    return true;
}

int KTImageAdjustment::RunningJobCount() const
{
    QReadLocker locker(&m_jobLock);
    return m_jobs.size();
}

VLAdjustmentJob* KTImageAdjustment::CreateJob(const QString&, QImage*, const QRect&, const QSize&)
{
    return nullptr;
}

VLAdjustmentJob* KTImageAdjustment::CreateJob(const QString&, RGBAImage*, const QRect&, const QSize&)
{
    return nullptr;
}

// ---- actions and the dialog session -----------------------------------------

void KTImageAdjustment::InitSession(const QString&) {}

void KTImageAdjustment::CreateActions() {}

bool KTImageAdjustment::IsActionEnabled()
{
    // In this state m_allowChange alone decides and CanApply is not asked.
    if (m_activateAction->IsImplicitlyChecked())
        return m_allowChange;
    return CanApply();
}

void KTImageAdjustment::UpdateWidgetFromSession(const QString&, int) {}

QAction* KTImageAdjustment::CreateMenuAction(int order, const QString& text, const QKeySequence& shortcut,
                                             int separatorOrder)
{
    // Without a menu manager there is no entry and the result is null, so the m_action of a
    // subclass can be null.
    if (!VLMenuManager::GetInstance())
        return nullptr;
    // Zero stands for no separator. Hue Saturation passes 5 and 4, which puts a separator at 4
    // ahead of its entry at 5. If the separator cannot be made, the entry is not made either.
    if (separatorOrder != 0) {
        QAction* separator = VLMenuManager::CreateAction(VLMenuManager::AdjustMenu, separatorOrder);
        if (!separator)
            return nullptr;
        separator->setSeparator(true);
    }
    QAction* action = VLMenuManager::CreateAction(VLMenuManager::AdjustMenu, order);
    if (!action)
        return nullptr;
    action->setText(text);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    connect(action, &QAction::triggered, this, &KTImageAdjustment::OnActivateAdjustment);
    // The entry starts disabled, whether or not the adjustment could be applied at this moment.
    action->setEnabled(false);
    return action;
}


void KTImageAdjustment::OnSessionDataChanged(QString sessionUID, int role)
{
    // The base version does nothing, so only subclasses that override it bring their widget up to
    // date here.
    UpdateWidgetFromSession(sessionUID, role);
}

