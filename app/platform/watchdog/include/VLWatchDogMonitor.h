#pragma once

// The watchdog's rules. It watches one editor process: the editor pings once
// a second and says "stop" when it ends normally. The watchdog ends on
// "stop" and when the editor's process is gone; when the editor ended
// without "stop", or its pings have stopped for 30 s while it still runs
// (a sleep of the machine, seen as a gap of over a minute between the
// watchdog's own ticks, is no silence), it writes one line (process id,
// time, which of the two) to "<user data>/dumps/watchdog.txt", which keeps
// its latest 100 lines. Only the editor's own process (same user, same
// process id) is listened to.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

class VLWatchDogMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSilenceSeconds = 30;
    // A gap between two ticks longer than this: the machine slept.
    static constexpr int kAsleepSeconds = 60;
    // Lines the record keeps: the latest.
    static constexpr int kRecordLines = 100;

    VLWatchDogMonitor(qint64 editorPid, const QString& userDataFolder, QObject* parent = nullptr);
    ~VLWatchDogMonitor() override;

    // Serves the socket at this path; false when another watchdog serves it
    // already or the socket cannot be made.
    bool Listen(const QString& serverPath);
    // Watches the editor's process and checks the pings once a second.
    void StartWatching();

    // The rules, driven by the sockets and timers (and by tests).
    void OnMessage(const QByteArray& message, const QDateTime& now);
    void OnTick(const QDateTime& now, bool editorAlive);

    bool IsFinished() const { return m_finished; }
    QString RecordFile() const;

    // Whether a connected peer is this user's editor process.
    bool IsEditor(qintptr socketDescriptor) const;

signals:
    void AboutFinished();

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);
    // Takes the connections and messages that arrived and were not read yet.
    void ReadWhatArrived();
    void Record(const QString& which, const QDateTime& now);
    void Finish();
    bool EditorAlive() const;

    qint64 m_editorPid;
    QString m_userDataFolder;
    QDateTime m_lastPing;
    QDateTime m_lastTick;
    bool m_silenceRecorded = false;
    bool m_finished = false;
    QLocalServer* m_pServer = nullptr;
    QTimer* m_pTimer = nullptr;
    QSocketNotifier* m_pEditorGone = nullptr;
    int m_pidFd = -1;
};
