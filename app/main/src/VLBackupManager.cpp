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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

const QString kLockName = QStringLiteral(".lock");
const QString kInstancePrefix = QStringLiteral("instance-");

// The user's backup folder under a temporary folder.
QString BackupFolderIn(const QString& temporary)
{
    return QDir(temporary).filePath(QStringLiteral("velmora-backup-%1").arg(qulonglong(::geteuid())));
}

QString BackupFile(const QString& identifier, const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    // The identifier is ours, but a name made of it must stay in the folder.
    QString safe = identifier;
    safe.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9{}-]")));
    return folder + QLatin1Char('/') + safe + QLatin1Char('.') + kLayered;
}

// The backups hold the user's unsaved pictures, and the temporary folder
// may be shared by every user of the machine: the user's backup folder is
// used only as this user's own, closed to others and not a link (made so
// when `create`), never written, read or emptied otherwise.
bool PrivateUserFolder(const QString& folder, bool create)
{
    const QFileInfo info(folder);
    if (!create && !info.exists() && !info.isSymLink())
        return false;
    if (VLRuntimeFolder::MakePrivateFolder(folder))
        return true;
    VL_LOG(QStringLiteral("The backup folder %1 is not a private folder of this user").arg(folder));
    return false;
}

QByteArray LockPath(const QString& folder)
{
    return QFile::encodeName(folder + QLatin1Char('/') + kLockName);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `lock` is still the lock file that names the folder.
bool NamesLock(const QString& folder, int lock)
{
    struct stat held, named;
    return lock >= 0 && ::fstat(lock, &held) == 0 && ::lstat(LockPath(folder).constData(), &named) == 0 &&
           SameFile(held, named);
}

// The lock of an instance folder whose instance no longer runs (no process
// holds it), taken: the descriptor, else -1. A folder without a lock file is
// passed over as well.
int TakeEndedInstancesLock(const QString& folder)
{
    const int lock = ::open(LockPath(folder).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (lock < 0)
        return -1;
    struct stat info;
    if (::fstat(lock, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
        !NamesLock(folder, lock)) {
        ::close(lock);
        return -1;
    }
    return lock;
}

// A new instance folder "instance-<pid>-XXXXXX" under the user's backup
// folder, with its lock file held: the descriptor, else -1. The lock file
// gets its name only once it is locked, so no other start can take the new
// folder for an ended instance's.
int MakeInstanceFolder(const QString& userFolder, QString* folder)
{
    QByteArray made = QFile::encodeName(
        QStringLiteral("%1/%2%3-XXXXXX").arg(userFolder, kInstancePrefix).arg(qint64(::getpid())));
    if (!::mkdtemp(made.data()))
        return -1;
    const QByteArray fresh = made + "/.lock.new";
    const int lock = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
        std::rename(fresh.constData(), (made + '/' + QFile::encodeName(kLockName)).constData()) != 0) {
        if (lock >= 0)
            ::close(lock);
        ::unlink(fresh.constData());
        ::rmdir(made.constData());
        return -1;
    }
    *folder = QFile::decodeName(made);
    return lock;
}

// Removes an instance folder whose lock the caller holds: its lock file
// last, so a folder left half removed is still known as an instance's.
void RemoveInstanceFolder(const QString& folder)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != kLockName)
            dir.remove(name);
    }
    dir.remove(kLockName);
    ::rmdir(QFile::encodeName(folder).constData());
}

// A backup file put in place under `target` from `source`: a second name
// for it in the same file system, else a copy; under a temporary name first.
bool PlaceCopy(const QString& source, const QString& target)
{
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    const QByteArray native = QFile::encodeName(partial);
    if ((::link(QFile::encodeName(source).constData(), native.constData()) != 0 && !QFile::copy(source, partial)) ||
        std::rename(native.constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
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
    // Without a clean exit the folder stays, its lock free: the next start
    // offers what it holds.
    ReleaseFolder();
}

QString VLBackupManager::UserFolder()
{
    QString temporary = KTFileIOManager::GetTemporaryPath();
    if (temporary.isEmpty())
        temporary = QDir::tempPath();
    return BackupFolderIn(temporary);
}

QString VLBackupManager::Folder()
{
    return OwnFolder(true) ? m_folder : QString();
}

QList<VLBackupManager::Entry> VLBackupManager::ReadIndex()
{
    return OwnFolder(false) ? ReadIndexIn(m_folder) : QList<Entry>();
}

bool VLBackupManager::OwnFolder(bool create)
{
    if (m_lock >= 0 && VLRuntimeFolder::IsPrivateFolder(m_userFolder) && VLRuntimeFolder::IsPrivateFolder(m_folder) &&
        NamesLock(m_folder, m_lock))
        return true;
    // Gone (a cleaner of the temporary folder, "Discard") or no longer ours.
    ReleaseFolder();
    if (!create)
        return false;
    const QString userFolder = UserFolder();
    // Another instance's clean exit removes the user's folder once it is
    // empty, which may come between its making and the instance folder's.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!PrivateUserFolder(userFolder, true))
            return false;
        m_lock = MakeInstanceFolder(userFolder, &m_folder);
        if (m_lock >= 0) {
            m_userFolder = userFolder;
            return true;
        }
    }
    VL_LOG(QStringLiteral("No backup folder can be made in %1").arg(userFolder));
    return false;
}

void VLBackupManager::ReleaseFolder()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    m_folder.clear();
    m_userFolder.clear();
}

QString VLBackupManager::File(const QString& identifier) const
{
    return BackupFile(identifier, m_folder);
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
        WriteIndexIn(m_folder, m_entries.values());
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

bool VLBackupManager::TakeOver(const QString& source)
{
    QList<Entry> there;
    for (const Entry& entry : ReadIndexIn(source)) {
        if (QFileInfo::exists(BackupFile(entry.identifier, source)))
            there.append(entry);
    }
    if (there.isEmpty())
        return true;
    if (!OwnFolder(true))
        return false;
    QList<Entry> entries = ReadIndexIn(m_folder);
    QSet<QString> taken;
    for (const Entry& entry : qAsConst(there)) {
        const QString target = File(entry.identifier);
        const bool listed = std::any_of(entries.cbegin(), entries.cend(),
                                        [&entry](const Entry& e) { return e.identifier == entry.identifier; });
        if (!listed || !QFileInfo::exists(target)) {
            if (!PlaceCopy(BackupFile(entry.identifier, source), target)) {
                VL_LOG(QStringLiteral("The backup \"%1\" could not be taken over from %2").arg(entry.name, source));
                continue;
            }
            if (!listed)
                entries.append(entry);
        }
        taken.insert(entry.identifier);
    }
    // Deleted there only once listed here: a crash on the way leaves every
    // backup listed in one folder or the other.
    if (taken.isEmpty() || !WriteIndexIn(m_folder, entries))
        return false;
    QList<Entry> left;
    for (const Entry& entry : qAsConst(there)) {
        if (taken.contains(entry.identifier))
            QFile::remove(BackupFile(entry.identifier, source));
        else
            left.append(entry);
    }
    if (left.isEmpty())
        return true;
    WriteIndexIn(source, left);
    return false;
}

void VLBackupManager::TakeOverEndedInstances()
{
    // The temporary folder chosen in the preferences is this run's; a run
    // that crashed after the choice wrote its backups where it had started.
    // As with the page files of crashed runs, the system's folder is the
    // other place looked at.
    QStringList userFolders = {UserFolder()};
    const QString systems = BackupFolderIn(QDir::tempPath());
    if (QDir(systems) != QDir(userFolders.first()))
        userFolders.append(systems);
    for (const QString& userFolder : qAsConst(userFolders)) {
        if (!PrivateUserFolder(userFolder, false))
            continue;
        // Backups of a version that kept them in the user's folder itself.
        if (QFileInfo::exists(QDir(userFolder).filePath(kIndexName)) && TakeOver(userFolder))
            QFile::remove(QDir(userFolder).filePath(kIndexName));
        const QStringList names = QDir(userFolder).entryList({kInstancePrefix + QLatin1Char('*')},
                                                             QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QString folder = QDir(userFolder).filePath(name);
            if (folder == m_folder || !VLRuntimeFolder::IsPrivateFolder(folder))
                continue;
            // A running instance holds its folder's lock; a start that takes
            // an ended one's at the same moment passes it over.
            const int lock = TakeEndedInstancesLock(folder);
            if (lock < 0)
                continue;
            if (TakeOver(folder))
                RemoveInstanceFolder(folder);
            ::close(lock);
        }
        // Only when it is empty.
        if (userFolder != m_userFolder)
            ::rmdir(QFile::encodeName(userFolder).constData());
    }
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
    connect(document, &KTDocumentInterface::DocumentStateChanged, this, [this, document, identifier](int) {
        const auto changes = m_changes.find(document);
        if (changes == m_changes.end())
            return;
        ++*changes;
        // Back at the saved point with no direct change left (a save, or
        // the steps since it undone): nothing unsaved to keep.
        if (!document->IsDocumentChanged()) {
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
    if (m_keep)
        return;
    if (!m_entries.remove(identifier) && !QFileInfo::exists(File(identifier)))
        return;
    if (!OwnFolder(false))
        return;
    QFile::remove(File(identifier));
    WriteIndex();
}

void VLBackupManager::KeepForNextStart()
{
    m_keep = true;
}

void VLBackupManager::RemoveAll()
{
    m_round.waitForFinished();
    OnRoundFinished();
    if (m_keep)
        return;
    QHash<QString, Entry> kept;
    QSet<QString> keptFiles;
    for (const QString& identifier : qAsConst(m_unread)) {
        const QString file = File(identifier);
        if (m_entries.contains(identifier) && QFileInfo::exists(file)) {
            kept.insert(identifier, m_entries.value(identifier));
            keptFiles.insert(QFileInfo(file).fileName());
        }
    }
    m_entries = kept;
    if (!OwnFolder(false))
        return;
    // Only this instance's folder: another instance of the user (another
    // desktop session) keeps its own.
    if (kept.isEmpty()) {
        const QString userFolder = m_userFolder;
        RemoveInstanceFolder(m_folder);
        ReleaseFolder();
        // Only when no other instance keeps a folder there.
        ::rmdir(QFile::encodeName(userFolder).constData());
        return;
    }
    // The index is written anew below; every other file goes. The lock stays
    // with the folder, so a later start takes the kept ones over.
    QDir folder(m_folder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name != kIndexName && name != kLockName && !keptFiles.contains(name))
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
    const QString folder = m_folder;
    auto* jobs = new QList<Job>;
    for (KTDocumentInterface* document : qAsConst(m_documents)) {
        const int state = document->GetDocumentState();
        const quint64 changes = m_changes.value(document);
        const auto backedUp = m_backedUp.constFind(document);
        if (!document->IsDocumentChanged() || (backedUp != m_backedUp.cend() && *backedUp == changes) ||
            document->GetLockState())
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
    // Each document of the round hears of it too (the tools that must not
    // change a document while it is read hold back until its round ends).
    for (const Job& job : qAsConst(*jobs))
        emit job.document->BackupProcessing();
    emit BackupProcessing();
    m_round = QtConcurrent::run(m_thread, [jobs, folder] {
        for (Job& job : *jobs) {
            const QString target = BackupFile(job.identifier, folder);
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
            if (!QFileInfo::exists(File(job.identifier)))
                m_entries.remove(job.identifier);
            continue;
        }
        // A document closed meanwhile has had its backup deleted already; one
        // saved meanwhile has nothing unsaved to keep.
        if (!m_documents.contains(job.document) || !job.document->IsDocumentChanged()) {
            m_entries.remove(job.identifier);
            QFile::remove(File(job.identifier));
            continue;
        }
        job.document->SetBackupDocumentState(job.state);
        m_backedUp.insert(job.document, job.changes);
        m_entries.insert(job.identifier, EntryOf(job, manager));
    }
    // Every document of the round is still alive here: a closing one is
    // unwatched first, and Unwatch ends the round before it returns.
    for (const Job& job : qAsConst(*jobs))
        emit job.document->BackupFinished();
    delete jobs;
    WriteIndex();
    emit BackupFinished();
}

void VLBackupManager::OfferReload()
{
    // Only the backups of instances that ended (a crash): those of another
    // running instance of the user stay its own.
    TakeOverEndedInstances();
    if (!OwnFolder(false))
        return;
    QList<Entry> entries = ReadIndex();
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (!QFileInfo::exists(File(entries.at(i).identifier)))
            entries.removeAt(i);
    }
    // Partial files are what a crash mid-write left: never offered.
    QDir folder(m_folder);
    for (const QString& partial : folder.entryList({QStringLiteral("*.partial")}, QDir::Files))
        folder.remove(partial);
    if (entries.isEmpty())
        return;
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
        for (const Entry& entry : qAsConst(entries)) {
            m_entries.remove(entry.identifier);
            QFile::remove(File(entry.identifier));
        }
        WriteIndex();
        return;
    }
    VLImageFileManager* files = VLImageFileManager::GetInstance();
    KTDocumentManager* manager = KTDocumentManager::Instance();
    QStringList failed;
    for (const Entry& entry : qAsConst(entries)) {
        const QString file = File(entry.identifier);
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
