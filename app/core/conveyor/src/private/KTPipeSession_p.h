#pragma once

#include <QEvent>
#include <QLocalSocket>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QWaitCondition>

class KTPipeSession;

// Requests into the session thread and reports out of it travel as events
// this library posts itself, so every hand-off between the threads is one
// the thread sanitizer's view of posted events covers.
class KTPipeEvent : public QEvent
{
public:
    enum Kind {
        Write = QEvent::User + 101, // to the session thread
        Reconnect,
        RunTimer,
        Flush,
        Down = QEvent::User + 111, // to the owner
        Connected,
        Incoming,
        Sent,
    };
    KTPipeEvent(Kind kind, const QString& text = QString(), const QByteArray& bytes = QByteArray())
        : QEvent(QEvent::Type(kind)), text(text), bytes(bytes)
    {
    }
    const QString text;
    const QByteArray bytes;
};

// Lives in the owner's thread and turns the session thread's reports into
// the session's signals. A plain object, so its events reach QObject::event,
// where the thread sanitizer's view of posted events is kept.
class KTPipeSessionRelay : public QObject
{
public:
    explicit KTPipeSessionRelay(KTPipeSession* owner) : m_owner(owner) {}

protected:
    void customEvent(QEvent* event) override;

private:
    KTPipeSession* m_owner;
};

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
    QSemaphore running;  // released when the thread body begins
    QSemaphore flushed;  // released when the frames handed over are written
    QSemaphore finished; // released when the thread body ends
    QSemaphore quitSent; // released once the owner asked the loop to quit
    KTPipeSessionRelay* relay = nullptr; // in the owner's thread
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
    void customEvent(QEvent* event) override;

private:
    // Takes every whole frame buffered so far.
    void TakeFrames();
    void Report(KTPipeEvent::Kind kind, const QString& text = QString(), const QByteArray& bytes = QByteArray());
};
