#pragma once

#include <QLocalSocket>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QWaitCondition>

class KTPipeSession;

// Lives in the session thread with its socket; all socket input and output
// happens there. The published state is the one datum other threads read.
class KTPipeSessionPrivate : public QObject
{
    Q_OBJECT

public:
    KTPipeSessionPrivate(KTPipeSession* owner, QLocalSocket* socket, bool serverSide, qint64 peerProcessId);
    ~KTPipeSessionPrivate() override;

    void Publish(int state, bool attemptOver);
    void RestartReadTimer();
    void StopReadTimer();
    bool PeerAdmitted() const;

    KTPipeSession* owner;
    mutable QMutex lock;
    QWaitCondition attemptEnded;
    QSemaphore running;
    QLocalSocket* socket;
    int readTimer = -1;
    int publishedState = QLocalSocket::UnconnectedState; // guarded by lock
    bool connecting = false;                              // guarded by lock
    const bool serverSide;
    const qint64 peerProcessId;

signals:
    void SessionDown();
    void SessionConnected();
    void IncomingMessage(QString message, QByteArray data);
    void MessageSent();

public slots:
    void OnReadyRead();
    void OnConnected();
    void OnError(QLocalSocket::LocalSocketError error);
    void OnDisconnected();
    void Write(QString message, QByteArray data);
    void Reconnect(QString serverName);
    void OnRunTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool FrameFitsLimits() const;
};
