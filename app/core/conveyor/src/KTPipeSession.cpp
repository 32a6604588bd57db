#include "KTPipeSession.h"

#include "KTPipeFrame.h"
#include "KTPipeSession_p.h"
#include "VLDiagnostics.h"
#include "VLLocalPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTimerEvent>

namespace {

void LogSocketError(int number)
{
    VL_LOG(QStringLiteral("Socket error: %1").arg(number));
}

} // namespace

// ---- private half -------------------------------------------------------------

KTPipeSessionPrivate::KTPipeSessionPrivate(KTPipeSession* owner, QLocalSocket* adopted, bool isServerSide,
                                           qint64 expectedPid)
    : owner(owner)
    , socket(adopted)
    , serverSide(isServerSide)
    , peerProcessId(expectedPid)
{
    if (!socket)
        return;
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, this, &KTPipeSessionPrivate::OnDisconnected);
    connect(socket, &QLocalSocket::errorOccurred, this,
            &KTPipeSessionPrivate::OnError);
    if (!serverSide)
        connect(socket, &QLocalSocket::connected, this, &KTPipeSessionPrivate::OnConnected);
}

KTPipeSessionPrivate::~KTPipeSessionPrivate() = default;

void KTPipeSessionPrivate::Publish(int state, bool attemptOver)
{
    QMutexLocker locker(&lock);
    publishedState = state;
    if (attemptOver) {
        connecting = false;
        attemptEnded.wakeAll();
    }
}

void KTPipeSessionPrivate::RestartReadTimer()
{
    StopReadTimer();
    readTimer = startTimer(10, Qt::CoarseTimer);
}

void KTPipeSessionPrivate::StopReadTimer()
{
    if (readTimer != -1)
        killTimer(readTimer);
    readTimer = -1;
}

bool KTPipeSessionPrivate::PeerAdmitted() const
{
    return socket && VLLocalPeer::IsTrusted(socket->socketDescriptor(), peerProcessId);
}

void KTPipeSessionPrivate::OnReadyRead()
{
    if (!socket)
        return;
    VL_ASSERT(socket->thread() == QThread::currentThread());
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    TakeFrames();
}

void KTPipeSessionPrivate::TakeFrames()
{
    {
        QMutexLocker locker(&lock);
        if (publishedState != QLocalSocket::ConnectedState)
            return; // a peer not (yet) admitted is not read
    }
    for (;;) {
        QString name;
        QByteArray payload;
        switch (KTPipeFrame::Take(socket, &name, &payload)) {
        case KTPipeFrame::Incomplete: return; // the rest of the frame has not arrived yet
        case KTPipeFrame::Oversized:
            VL_LOG(QStringLiteral("A frame declares more than %1 bytes: the session is closed")
                       .arg(KTPipeSession::kMaxFieldBytes));
            socket->abort();
            return;
        case KTPipeFrame::Taken:
            emit IncomingMessage(name, payload);
            Report(KTPipeEvent::Incoming, name, payload);
            break;
        }
    }
}

void KTPipeSessionPrivate::Report(KTPipeEvent::Kind kind, const QString& text, const QByteArray& bytes)
{
    // A refused peer is dropped inside the constructor, before the relay
    // exists: there is no one to tell yet.
    if (!relay)
        return;
    QCoreApplication::postEvent(relay, new KTPipeEvent(kind, text, bytes));
}

void KTPipeSessionPrivate::customEvent(QEvent* event)
{
    const auto* request = static_cast<const KTPipeEvent*>(event);
    switch (int(event->type())) {
    case KTPipeEvent::Write: Write(request->text, request->bytes); break;
    case KTPipeEvent::Reconnect: Reconnect(request->text); break;
    case KTPipeEvent::RunTimer: OnRunTimer(); break;
    case KTPipeEvent::Flush:
        if (socket)
            socket->flush();
        flushed.release();
        break;
    default: QObject::customEvent(event);
    }
}

void KTPipeSessionPrivate::OnConnected()
{
    if (socket && socket->state() == QLocalSocket::ConnectedState) {
        if (!PeerAdmitted()) {
            VL_LOG(QStringLiteral("The peer of %1 is not the expected process of this user: refused")
                       .arg(socket->fullServerName()));
            Publish(QLocalSocket::UnconnectedState, true);
            socket->abort();
            return;
        }
        Publish(QLocalSocket::ConnectedState, true);
        RestartReadTimer();
    }
    emit SessionConnected();
    Report(KTPipeEvent::Connected);
}

void KTPipeSessionPrivate::OnError(QLocalSocket::LocalSocketError error)
{
    if (error == QLocalSocket::PeerClosedError) {
        // The frames that came before the close are the peer's last words;
        // a close after a whole exchange is how a session ends, and only
        // one in the middle of a frame is an error.
        TakeFrames();
        const bool cutShort = socket->bytesAvailable() > 0;
        Publish(QLocalSocket::UnconnectedState, true);
        if (cutShort)
            LogSocketError(int(error));
        return;
    }
    Publish(QLocalSocket::UnconnectedState, true);
    if (error == QLocalSocket::ConnectionError)
        socket->close();
    else
        LogSocketError(int(error));
}

void KTPipeSessionPrivate::OnDisconnected()
{
    Publish(QLocalSocket::UnconnectedState, false);
    emit SessionDown();
    Report(KTPipeEvent::Down);
}

void KTPipeSessionPrivate::Write(QString message, QByteArray data)
{
    if (!socket)
        return;
    bool connected = false;
    {
        QMutexLocker locker(&lock);
        connected = publishedState == QLocalSocket::ConnectedState;
    }
    if (!connected || socket->state() != QLocalSocket::ConnectedState) {
        LogSocketError(int(QLocalSocket::OperationError));
        return;
    }
    // One write per frame.
    socket->write(KTPipeFrame::Make(message, data));
    emit MessageSent();
    if (!serverSide)
        Report(KTPipeEvent::Sent);
}

void KTPipeSessionPrivate::Reconnect(QString serverName)
{
    if (!socket)
        return;
    socket->abort();
    {
        QMutexLocker locker(&lock);
        publishedState = QLocalSocket::UnconnectedState;
        connecting = true;
    }
    socket->connectToServer(serverName, QIODevice::ReadWrite);
}

void KTPipeSessionPrivate::OnRunTimer()
{
    RestartReadTimer();
}

void KTPipeSessionPrivate::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == readTimer)
        OnReadyRead();
    else
        QObject::timerEvent(event);
}

// ---- public half ----------------------------------------------------------------

KTPipeSession::KTPipeSession(const QString& serverName, QObject* parent, qint64 peerProcessId)
    : QThread(parent)
    , d(new KTPipeSessionPrivate(this, new QLocalSocket, false, peerProcessId))
{
    d->relay = new KTPipeSessionRelay(this);
    d->relay->setParent(this);
    d->moveToThread(this);
    {
        QMutexLocker locker(&d->lock);
        d->connecting = true;
    }
    start(QThread::InheritPriority);
    d->running.acquire();
    // The attempt runs in the session thread, where the socket lives.
    Reconnect(serverName);
}

KTPipeSession::KTPipeSession(QLocalSocket* socket, QObject* parent)
    : QThread(parent)
    , d(new KTPipeSessionPrivate(this, socket, true, -1))
{
    if (socket && socket->state() == QLocalSocket::ConnectedState) {
        if (d->PeerAdmitted()) {
            d->publishedState = QLocalSocket::ConnectedState;
        } else {
            VL_LOG(QStringLiteral("A peer of another user or process was refused"));
            socket->abort();
        }
    }
    d->relay = new KTPipeSessionRelay(this);
    d->relay->setParent(this);
    d->moveToThread(this);
    start(QThread::InheritPriority);
    d->running.acquire();
}

KTPipeSession::~KTPipeSession()
{
    // Frames handed over before now go out (the quit message of a closing
    // editor among them); later requests are dropped with the thread.
    if (isRunning() && QThread::currentThread() != this) {
        QCoreApplication::postEvent(d, new KTPipeEvent(KTPipeEvent::Flush));
        d->flushed.acquire();
    }
    quit();
    d->quitSent.release();
    wait();
    d->finished.acquire(); // what the thread did is seen from here on
    QCoreApplication::removePostedEvents(d);
    if (d->thread() == QThread::currentThread())
        delete d;
    else
        VL_LOG(QStringLiteral("Assert failed"));
}

bool KTPipeSession::IsConnected() const
{
    QMutexLocker locker(&d->lock);
    return d->publishedState == QLocalSocket::ConnectedState;
}

bool KTPipeSession::WaitForConnected(int msecs)
{
    if (!d->socket)
        return false;
    QDeadlineTimer deadline(msecs);
    QMutexLocker locker(&d->lock);
    while (d->connecting && !deadline.hasExpired())
        d->attemptEnded.wait(&d->lock, deadline);
    return d->publishedState == QLocalSocket::ConnectedState;
}

void KTPipeSession::Send(const QString& name, const QByteArray& payload)
{
    emit WriteMessage(name, payload);
    QCoreApplication::postEvent(d, new KTPipeEvent(KTPipeEvent::Write, name, payload));
}

void KTPipeSession::Reconnect(const QString& serverName)
{
    emit ReconnectToServer(serverName);
    QCoreApplication::postEvent(d, new KTPipeEvent(KTPipeEvent::Reconnect, serverName));
}

void KTPipeSession::RunReadCycle()
{
    emit RunUpdateReadTimer();
    QCoreApplication::postEvent(d, new KTPipeEvent(KTPipeEvent::RunTimer));
}

void KTPipeSessionRelay::customEvent(QEvent* event)
{
    const auto* report = static_cast<const KTPipeEvent*>(event);
    switch (int(event->type())) {
    case KTPipeEvent::Down: emit m_owner->SessionDown(); break;
    case KTPipeEvent::Connected: emit m_owner->SessionConnected(); break;
    case KTPipeEvent::Incoming: emit m_owner->IncomingMessage(report->text, report->bytes); break;
    case KTPipeEvent::Sent: emit m_owner->MessageSent(); break;
    default: QObject::customEvent(event);
    }
}

void KTPipeSession::run()
{
    d->running.release();
    bool connected = false;
    {
        QMutexLocker locker(&d->lock);
        connected = d->publishedState == QLocalSocket::ConnectedState;
    }
    if (connected)
        d->RestartReadTimer();
    exec();
    d->quitSent.acquire(); // the loop ended on the owner's request
    d->StopReadTimer();
    d->moveToThread(thread());
    d->finished.release();
}
