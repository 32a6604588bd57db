#pragma once

// The editor's side of the watchdog: EnsureWatchdog starts the watchdog
// program beside this one when none of this user's processes on this
// display is one (one instance, and one watchdog, per user and display), and
// then a heartbeat thread whose worker tells the watchdog's server once a
// second that the editor lives ("ping") and once, at a normal end, that it
// stops ("stop"). Each message goes on a short connection of its own; a
// ping that cannot be delivered in time is simply lost, and "stop" is tried
// again for up to 10 seconds while the watchdog started by this heartbeat
// runs but does not serve yet.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class QThread;

class HeartbeatWorker : public QObject
{
    Q_OBJECT
public:
    explicit HeartbeatWorker(QObject* parent = nullptr);
    ~HeartbeatWorker() override;

    // The watchdog server's socket in the private runtime folder, one per
    // display.
    static QString ServerName();

    // The watchdog program this heartbeat started: while it runs, "stop"
    // waits for it to serve (briefly) instead of being lost.
    void SetWatchdogProcess(qint64 pid);

    // What "stop" measures its patience by (milliseconds on a steadily
    // rising clock) and how it pauses between two tries; the program's own
    // clock and a sleep of the thread unless replaced (tests hand in their
    // own, so that no test waits out real seconds).
    using Clock = std::function<qint64()>;
    using Pause = std::function<void(int milliseconds)>;
    void SetStopTiming(Clock clock, Pause pause);

public slots:
    void start();
    void stop();

private slots:
    void sendPing();

private:
    bool WatchdogRuns() const;

    QTimer* m_pTimer = nullptr;
    qint64 m_watchdogPid = 0;
    Clock m_clock;
    Pause m_pause;
};

// Makes sure a watchdog runs; starts it and the heartbeat only when this
// user runs none on this display.
void EnsureWatchdog();

// Shutdown: when the heartbeat runs, says "stop" (sayStop) or just ends the
// pings, ends the thread and forgets it.
void StopHeartbeat(bool sayStop = true);

// Whether the heartbeat thread runs (for the shutdown and tests).
bool IsHeartbeatRunning();

// Whether one of these executable names is the watchdog's ("VLWatchDog",
// with or without ".exe", letter case ignored).
bool IsWatchdogName(const QString& executableName);
// The executable names of this user's processes on this display (their
// environment names the same X or Wayland display, as
// VLRuntimeFolder::PerDisplay keys it).
QStringList UserProcessNames();
