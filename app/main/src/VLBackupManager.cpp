#include "VLBackupManager.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTFileIOManager.h"
#include "KTMessageBox.h"
#include "MainWindow.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLImageFileManager.h"
#include "VLImageFileReader.h"
#include "VLImageFileWriter.h"
#include "VLRuntimeFolder.h"
#include "VelmoraMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace {

const QString kIndexName = QStringLiteral("backups.json");
const QString kLayered = QStringLiteral("velx");

std::atomic<VLBackupManager::ReplaceHook> g_replaceHook{nullptr};

// The period in minutes within what the preferences offer: a value edited
// into the file must neither overflow the timer's milliseconds (a timer
// that never runs) nor run it without pause.
int BackupMinutes(int minutes)
{
    return qBound(1, minutes, 60);
}

// The backup folder under a temporary folder.
QString BackupFolderIn(const QString& temporary)
{
    return QDir(temporary).filePath(QStringLiteral("velmora-backup-%1").arg(qulonglong(::geteuid())));
}

QString BackupFile(const QString& identifier, const QString& folder = VLBackupManager::Folder())
{
    // The identifier is ours, but a name made of it must stay in the folder.
    QString safe = identifier;
    safe.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9{}-]")));
    return folder + QLatin1Char('/') + safe + QLatin1Char('.') + kLayered;
}

// The backups hold the user's unsaved pictures, and the temporary folder
// may be shared by every user of the machine: the folder is used only as
// this user's own, closed to others and not a link (made so when `create`),
// never written, read or emptied otherwise.
bool OwnFolder(bool create, const QString& folder = VLBackupManager::Folder())
{
    const QFileInfo info(folder);
    if (!create && !info.exists() && !info.isSymLink())
        return false;
    if (VLRuntimeFolder::MakePrivateFolder(folder))
        return true;
    VL_LOG(QStringLiteral("The backup folder %1 is not a private folder of this user").arg(folder));
    return false;
}

} // namespace

// One write of a round: made on the GUI thread, run on the backup thread.
struct VLBackupManager::Job
{
    KTDocumentInterface* document = nullptr;
    VLImageFileWriter* writer = nullptr;
    QString identifier;
    int state = 0;
    quint64 changes = 0;
    bool written = false;
};

// The index entry of a job's document as it is now.
VLBackupManager::Entry VLBackupManager::EntryOf(const Job& job, KTDocumentManager* manager)
{
    Entry entry;
    entry.identifier = job.identifier;
    entry.name = job.document->GetDocumentName();
    entry.state = job.state;
    if (manager)
        manager->GetDocumentFilePath(job.document, entry.path, entry.format);
    return entry;
}

VLBackupManager::VLBackupManager(MainWindow* window)
    : QObject(window), m_window(window), m_timer(new QTimer(this)), m_thread(new QThreadPool(this))
{
    m_thread->setMaxThreadCount(1);
    m_thread->setExpiryTimeout(-1);
    m_enabled = VLApplication::GetUserValue(QStringLiteral("CreateBackupEnabled"), true).toBool();
    m_minutes = BackupMinutes(VLApplication::GetUserValue(QStringLiteral("CreateBackupDuration"), 5).toInt());
    connect(m_timer, &QTimer::timeout, this, &VLBackupManager::OnTimer);
    if (VLApplication* app = VLApplication::GetInstance()) {
        connect(app, &VLApplication::BackupEnabledChanged, this, &VLBackupManager::OnEnabledChanged);
        connect(app, &VLApplication::BackupDurationChanged, this, &VLBackupManager::OnDurationChanged);
    }
    Restart();
}

VLBackupManager::~VLBackupManager()
{
    Stop();
}

QString VLBackupManager::Folder()
{
    QString temporary = KTFileIOManager::GetTemporaryPath();
    if (temporary.isEmpty())
        temporary = QDir::tempPath();
    return BackupFolderIn(temporary);
}

QList<VLBackupManager::Entry> VLBackupManager::ReadIndex()
{
    return OwnFolder(false) ? ReadIndexIn(Folder()) : QList<Entry>();
}

QList<VLBackupManager::Entry> VLBackupManager::ReadIndexIn(const QString& folder)
{
    QList<Entry> entries;
    QFile file(QDir(folder).filePath(kIndexName));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QJsonArray array = QJsonDocument::fromJson(file.read(1 << 20)).array();
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.identifier = object.value(QStringLiteral("id")).toString();
        entry.name = object.value(QStringLiteral("name")).toString();
        entry.path = object.value(QStringLiteral("path")).toString();
        entry.format = QByteArray::fromBase64(object.value(QStringLiteral("format")).toString().toLatin1());
        entry.state = object.value(QStringLiteral("state")).toInt();
        if (!entry.identifier.isEmpty())
            entries.append(entry);
    }
    return entries;
}

void VLBackupManager::WriteIndex()
{
    if (OwnFolder(true))
        WriteIndexIn(Folder(), m_entries.values());
}

bool VLBackupManager::WriteIndexIn(const QString& folder, const QList<Entry>& entries)
{
    QJsonArray array;
    for (const Entry& entry : entries) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), entry.identifier);
        object.insert(QStringLiteral("name"), entry.name);
        object.insert(QStringLiteral("path"), entry.path);
        object.insert(QStringLiteral("format"), QString::fromLatin1(entry.format.toBase64()));
        object.insert(QStringLiteral("state"), entry.state);
        array.append(object);
    }
    QSaveFile file(QDir(folder).filePath(kIndexName));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
        if (file.commit())
            return true;
    }
    VL_LOG(QStringLiteral("The backup index cannot be written: %1").arg(file.errorString()));
    return false;
}

void VLBackupManager::AdoptBackupsOf(const QString& temporary)
{
    const QString other = BackupFolderIn(temporary);
    const QString here = Folder();
    if (QDir(other) == QDir(here) || !OwnFolder(false, other))
        return;
    QList<Entry> there;
    for (const Entry& entry : ReadIndexIn(other)) {
        if (QFileInfo::exists(BackupFile(entry.identifier, other)))
            there.append(entry);
    }
    if (there.isEmpty() || !OwnFolder(true))
        return;
    QList<Entry> entries = ReadIndexIn(here);
    QSet<QString> taken;
    for (const Entry& entry : qAsConst(there)) {
        const QString target = BackupFile(entry.identifier);
        const bool listed = std::any_of(entries.cbegin(), entries.cend(),
                                        [&entry](const Entry& e) { return e.identifier == entry.identifier; });
        if (!listed || !QFileInfo::exists(target)) {
            const QString partial = target + QStringLiteral(".partial");
            QFile::remove(partial);
            if (!QFile::copy(BackupFile(entry.identifier, other), partial)
                || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
                VL_LOG(QStringLiteral("The backup \"%1\" could not be taken over from %2").arg(entry.name, other));
                QFile::remove(partial);
                continue;
            }
            if (!listed)
                entries.append(entry);
        }
        taken.insert(entry.identifier);
    }
    // Deleted there only once listed here: a crash on the way leaves every
    // backup listed in one folder or the other.
    if (taken.isEmpty() || !WriteIndexIn(here, entries))
        return;
    QList<Entry> left;
    for (const Entry& entry : qAsConst(there)) {
        if (taken.contains(entry.identifier))
            QFile::remove(BackupFile(entry.identifier, other));
        else
            left.append(entry);
    }
    if (left.isEmpty())
        QDir(other).removeRecursively();
    else
        WriteIndexIn(other, left);
}

void VLBackupManager::Restart()
{
    m_timer->stop();
    if (!m_enabled)
        return;
    m_timer->start(m_testInterval > 0 ? m_testInterval : m_minutes * 60 * 1000);
}

bool VLBackupManager::IsEnabled() const
{
    return m_enabled;
}

void VLBackupManager::SetIntervalForTesting(int msecs)
{
    m_testInterval = msecs;
    Restart();
}

void VLBackupManager::SetReplaceHook(ReplaceHook hook)
{
    g_replaceHook.store(hook);
}

void VLBackupManager::OnEnabledChanged(bool enabled)
{
    m_enabled = enabled;
    Restart();
}

void VLBackupManager::OnDurationChanged(int minutes)
{
    m_minutes = BackupMinutes(minutes);
    Restart();
}

void VLBackupManager::Watch(KTDocumentInterface* document)
{
    if (!document || m_documents.contains(document))
        return;
    m_documents.append(document);
    m_changes.insert(document, 0);
    const QString identifier = document->GetDocumentIdentifier();
    connect(document, &KTDocumentInterface::DocumentStateChanged, this, [this, document, identifier](int state) {
        const auto changes = m_changes.find(document);
        if (changes == m_changes.end())
            return;
        ++*changes;
        if (state == 0) {
            m_backedUp.remove(document);
            Forget(identifier);
        }
    });
}

void VLBackupManager::Unwatch(KTDocumentInterface* document)
{
    // Forgotten first: the round's end then deletes what it wrote for the
    // document instead of listing it again (its backup may have been
    // deleted already, before the write ended).
    if (m_documents.removeAll(document))
        disconnect(document, &KTDocumentInterface::DocumentStateChanged, this, nullptr);
    if (m_inFlight.contains(document)) {
        m_round.waitForFinished();
        OnRoundFinished();
    }
    m_changes.remove(document);
    m_backedUp.remove(document);
}

void VLBackupManager::Forget(const QString& identifier)
{
    if (!m_entries.remove(identifier) && !QFileInfo::exists(BackupFile(identifier)))
        return;
    if (!OwnFolder(false))
        return;
    QFile::remove(BackupFile(identifier));
    WriteIndex();
}

void VLBackupManager::RemoveAll()
{
    m_round.waitForFinished();
    OnRoundFinished();
    QHash<QString, Entry> kept;
    QSet<QString> keptFiles;
    for (const QString& identifier : qAsConst(m_unread)) {
        const QString file = BackupFile(identifier);
        if (m_entries.contains(identifier) && QFileInfo::exists(file)) {
            kept.insert(identifier, m_entries.value(identifier));
            keptFiles.insert(QFileInfo(file).fileName());
        }
    }
    m_entries = kept;
    if (!OwnFolder(false))
        return;
    QDir folder(Folder());
    if (kept.isEmpty()) {
        folder.removeRecursively();
        return;
    }
    // The index is written anew below; every other file goes.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name != kIndexName && !keptFiles.contains(name))
            folder.remove(name);
    }
    WriteIndex();
}

void VLBackupManager::Stop()
{
    m_timer->stop();
    m_round.waitForFinished();
    OnRoundFinished();
}

void VLBackupManager::OnTimer()
{
    BackupNow(false);
}

void VLBackupManager::BackupNow(bool wait)
{
    if (m_jobs) {
        if (wait) {
            m_round.waitForFinished();
            OnRoundFinished();
        }
        return;
    }
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    if (!files || !OwnFolder(true))
        return;
    auto* jobs = new QList<Job>;
    for (KTDocumentInterface* document : qAsConst(m_documents)) {
        const int state = document->GetDocumentState();
        const quint64 changes = m_changes.value(document);
        const auto backedUp = m_backedUp.constFind(document);
        if (state == 0 || (backedUp != m_backedUp.cend() && *backedUp == changes) || document->GetLockState())
            continue;
        VLImageFileWriter* writer = files->CreateWriter(kLayered);
        if (!writer)
            break;
        Job job;
        job.document = document;
        job.writer = writer;
        job.identifier = document->GetDocumentIdentifier();
        job.state = state;
        job.changes = changes;
        jobs->append(job);
        m_inFlight.append(document);
    }
    if (jobs->isEmpty()) {
        delete jobs;
        return;
    }
    // Listed before the round: a crash while a later document of the round
    // is written leaves the backups already in place listed, so the next
    // start offers them (an entry whose file never came is not offered).
    bool listed = false;
    KTDocumentManager* manager = KTDocumentManager::Instance();
    for (const Job& job : qAsConst(*jobs)) {
        if (m_entries.contains(job.identifier))
            continue;
        m_entries.insert(job.identifier, EntryOf(job, manager));
        listed = true;
    }
    if (listed)
        WriteIndex();
    m_jobs = jobs;
    emit BackupProcessing();
    m_round = QtConcurrent::run(m_thread, [jobs] {
        for (Job& job : *jobs) {
            const QString target = BackupFile(job.identifier);
            const QString partial = target + QStringLiteral(".partial");
            QFile::remove(partial);
            job.writer->WriteDocument(job.document, partial, QByteArray(), false, nullptr);
            job.written = job.writer->GetStatus() == 0 && QFileInfo::exists(partial);
            if (job.written) {
                if (ReplaceHook hook = g_replaceHook.load())
                    hook(target);
                // One step from the previous backup to the new one: a crash
                // or a failed rename never leaves neither.
                job.written = std::rename(QFile::encodeName(partial).constData(),
                                          QFile::encodeName(target).constData()) == 0;
            }
            if (!job.written)
                QFile::remove(partial);
        }
    });
    if (wait) {
        m_round.waitForFinished();
        OnRoundFinished();
        return;
    }
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, &VLBackupManager::OnRoundFinished);
    connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(m_round);
}

void VLBackupManager::OnRoundFinished()
{
    QList<Job>* jobs = m_jobs;
    if (!jobs || !m_round.isFinished())
        return;
    m_jobs = nullptr;
    m_inFlight.clear();
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    KTDocumentManager* manager = KTDocumentManager::Instance();
    for (const Job& job : qAsConst(*jobs)) {
        if (files)
            files->ReleaseWriter(job.writer);
        if (!job.written) {
            VL_LOG(QStringLiteral("The backup of \"%1\" could not be written.").arg(job.identifier));
            // Listed for the round, it has no file to offer.
            if (!QFileInfo::exists(BackupFile(job.identifier)))
                m_entries.remove(job.identifier);
            continue;
        }
        // A document closed meanwhile has had its backup deleted already; one
        // saved meanwhile has nothing unsaved to keep.
        if (!m_documents.contains(job.document) || job.document->GetDocumentState() == 0) {
            m_entries.remove(job.identifier);
            QFile::remove(BackupFile(job.identifier));
            continue;
        }
        job.document->SetBackupDocumentState(job.state);
        m_backedUp.insert(job.document, job.changes);
        m_entries.insert(job.identifier, EntryOf(job, manager));
    }
    delete jobs;
    WriteIndex();
    emit BackupFinished();
}

void VLBackupManager::OfferReload()
{
    // The temporary folder chosen in the preferences is this run's; a run
    // that crashed after the choice wrote its backups where it had started.
    // As with the page files of crashed runs, the system's folder is the
    // other place looked at.
    AdoptBackupsOf(QDir::tempPath());
    if (!OwnFolder(false))
        return;
    QList<Entry> entries = ReadIndex();
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (!QFileInfo::exists(BackupFile(entries.at(i).identifier)))
            entries.removeAt(i);
    }
    // Partial files are what a crash mid-write left: never offered.
    QDir folder(Folder());
    for (const QString& partial : folder.entryList({QStringLiteral("*.partial")}, QDir::Files))
        folder.remove(partial);
    if (entries.isEmpty()) {
        if (folder.exists() && folder.entryList(QDir::Files).isEmpty())
            folder.removeRecursively();
        return;
    }
    KTMessageBox box(m_window);
    box.setWindowTitle(VLProgram::MessageBoxTitle);
    box.SetIcon(KTMessageBox::QuestionIcon);
    box.SetText(tr("You have unsaved files from the previous session. Load backup files?"));
    box.AddButton(tr("Load"), KTMessageBox::Yes);
    box.AddButton(tr("Discard"), KTMessageBox::No);
    box.SetDefaultButton(KTMessageBox::Yes);
    const int answer = box.Exec(true);
    if (answer == 0) {
        // Closed without an answer (Escape, the title bar): nothing is
        // decided, so the backups stay for the next start to offer again.
        for (const Entry& entry : qAsConst(entries)) {
            m_entries.insert(entry.identifier, entry);
            m_unread.insert(entry.identifier);
        }
        WriteIndex();
        return;
    }
    if (answer != KTMessageBox::Yes) {
        folder.removeRecursively();
        return;
    }
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    KTDocumentManager* manager = KTDocumentManager::Instance();
    QStringList failed;
    for (const Entry& entry : qAsConst(entries)) {
        const QString file = BackupFile(entry.identifier);
        VLImageFileReader* reader = files ? files->CreateReader(kLayered) : nullptr;
        KTDocumentInterface* document = reader ? reader->ReadDocument(file, false, m_window) : nullptr;
        if (reader && reader->GetStatus() != 0)
            VL_LOG(QStringLiteral("The backup \"%1\" cannot be read: status %2").arg(file).arg(reader->GetStatus()));
        if (reader && reader->GetStatus() != 0 && document) {
            KTDocumentFactory::Instance()->Release(document);
            document = nullptr;
        }
        if (files && reader)
            files->ReleaseReader(reader);
        if (document) {
            document->SetDocumentName(entry.name);
            if (!entry.path.isEmpty())
                document->SetDocumentFile(QFileInfo(entry.path));
            // The backup stays the document's own until a later round,
            // a save or its window's close replaces or deletes it: deleted
            // here, a crash before the next round would lose the work again.
            document->SetDocumentIdentifier(entry.identifier);
            document->SetDocumentState(qMax(1, entry.state));
            if (manager && manager->AddDocument(document, entry.path, entry.format)) {
                m_entries.insert(entry.identifier, entry);
                if (m_documents.contains(document)) {
                    document->SetBackupDocumentState(document->GetDocumentState());
                    m_backedUp.insert(document, m_changes.value(document));
                }
                continue;
            }
            KTDocumentFactory::Instance()->Release(document);
        }
        // Kept for a later start: the user's work is never deleted unread.
        failed.append(entry.name);
        m_entries.insert(entry.identifier, entry);
        m_unread.insert(entry.identifier);
    }
    WriteIndex();
    if (!failed.isEmpty()) {
        KTMessageBox::Warning(m_window, tr("Warning"),
                              tr("These backups could not be loaded and were kept:\n%1").arg(failed.join('\n')),
                              KTMessageBox::Close, KTMessageBox::Close);
    }
}
