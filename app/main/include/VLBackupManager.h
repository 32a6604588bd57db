#pragma once

// Backups of changed documents, so a crash loses at most a few minutes of
// work. Every "CreateBackupDuration" minutes while "CreateBackupEnabled" is
// on, each open document changed since its last backup and not locked is
// written in the layered format to "<document id>.velx" in this instance's
// folder "instance-<pid>-XXXXXX" of "velmora-backup-<uid>" in the temporary
// folder (folders of this user's own, mode 0700): under a temporary name first and renamed when
// complete, so a crash mid-write never leaves a half file to offer. The
// writes run one after another on one thread of their own; an index
// ("backups.json": name, path, format and state of each) lists a document
// new to the round before the round starts, so a crash while a later one is
// written leaves the backups in place listed, and is rewritten after every
// round. Closing a document window deletes its backup, a clean exit
// deletes them all (but those of the previous session that could not be
// read, which the user was told are kept), and the next start after a crash
// offers to reload them.
//
// One user may run several instances (one per desktop session), which share
// "velmora-backup-<uid>": each keeps its backups in a folder of its own,
// made on first need and holding a lock file (".lock", flock) while the
// instance runs. A clean exit removes only the instance's own folder; a
// start offers the backups of the folders whose lock is free (their
// instance ended without a clean exit), after taking them into its own
// folder, and never those of an instance that runs.
//
// Whether a document changed since its backup is told by a count of its
// state changes, not by the state itself: the state counts steps away from
// the saved file, so an undo and a new edit bring back a value the backup
// already had with other pixels. A document saved (its state 0 again) has
// nothing unsaved, and its backup goes.
//
// Document state counters are read and written on the GUI thread only; a
// document being backed up cannot be released before its write has ended
// (Unwatch waits for it).

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class KTDocumentInterface;
class KTDocumentManager;
class MainWindow;
class QThreadPool;
class QTimer;

class VLBackupManager : public QObject
{
    Q_OBJECT
public:
    explicit VLBackupManager(MainWindow* window);
    ~VLBackupManager() override;

    struct Entry
    {
        QString identifier;
        QString name;
        QString path;
        QByteArray format;
        int state = 0;
    };

    // The user's folder of the backups: "velmora-backup-<uid>" in the
    // temporary folder. It is used only while it is this user's private
    // folder.
    static QString UserFolder();
    // This instance's folder inside it, made when missing; empty when it
    // cannot be made.
    QString Folder();
    // This instance's index; empty when it has no folder.
    QList<Entry> ReadIndex();
    static QList<Entry> ReadIndexIn(const QString& folder);

    void Watch(KTDocumentInterface* document);
    // Forgets the document and waits for a write of it still running; what
    // that write made is deleted, not listed.
    void Unwatch(KTDocumentInterface* document);
    // Deletes the backup of a document that closed.
    void Forget(const QString& identifier);
    // A clean exit: deletes every backup but those found unreadable at start.
    void RemoveAll();
    // Ends the timer and waits for the running round.
    void Stop();
    // The program ends on a termination signal: what is backed up stays on
    // disk for the next start to offer, as after a crash (Forget and
    // RemoveAll leave it).
    void KeepForNextStart();

    // At start: asks "Load backup files?" when backups are there and
    // reopens them as changed documents on "Load".
    void OfferReload();

    // Runs one round now and waits for it (tests, and the timer's work).
    void BackupNow(bool wait);
    // Test hook: the interval in milliseconds instead of minutes.
    void SetIntervalForTesting(int msecs);
    // Test hook, called on the backup thread when a new backup is complete
    // and about to take the place of the previous one (named).
    using ReplaceHook = void (*)(const QString& backup);
    static void SetReplaceHook(ReplaceHook hook);
    bool IsEnabled() const;

signals:
    void BackupProcessing();
    void BackupFinished();

private slots:
    void OnTimer();
    void OnEnabledChanged(bool enabled);
    void OnDurationChanged(int minutes);
    void OnRoundFinished();

private:
    struct Job;
    static Entry EntryOf(const Job& job, KTDocumentManager* manager);
    void Restart();
    void WriteIndex();
    static bool WriteIndexIn(const QString& folder, const QList<Entry>& entries);
    // Whether this instance has its folder, still locked by it; made when
    // missing and `create`.
    bool OwnFolder(bool create);
    void ReleaseFolder();
    // The backup file of a document in this instance's folder; empty
    // without one.
    QString File(const QString& identifier) const;
    // Moves the backups listed in `source` into this instance's folder,
    // which then lists them too; true when none is left there.
    bool TakeOver(const QString& source);
    // Takes over the backups of ended instances (a free lock) under this
    // run's temporary folder and the system's, and those a version kept in
    // the user's folder itself.
    void TakeOverEndedInstances();

    MainWindow* m_window;
    QString m_userFolder;
    QString m_folder;
    int m_lock = -1;
    QTimer* m_timer;
    QThreadPool* m_thread;
    QList<KTDocumentInterface*> m_documents;
    // Per watched document: state changes seen, and their count when the
    // backup on disk was taken.
    QHash<KTDocumentInterface*, quint64> m_changes;
    QHash<KTDocumentInterface*, quint64> m_backedUp;
    QHash<QString, Entry> m_entries;
    // Backups of the previous session that could not be read: the user was
    // told they are kept, so no exit of this session deletes them.
    QSet<QString> m_unread;
    QList<KTDocumentInterface*> m_inFlight;
    QFuture<void> m_round;
    QList<Job>* m_jobs = nullptr;
    bool m_enabled = true;
    bool m_keep = false;
    int m_minutes = 5;
    int m_testInterval = 0;
};
