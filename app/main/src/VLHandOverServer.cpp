/*
 * Runs a local socket server on a thread of its own and passes the framed messages it reads on as
 * the owner's MessageRead signal. The public object reaches its worker through blocking queued
 * calls, so listening and shutdown run on the thread where the sockets live. An accepted
 * connection goes through a peer check and an idle timer to the read loop, and leaves through
 * Close or the peer's own disconnect, both of which end in Forget.
 */
#include "VLHandOverServer.h"

#include "KTPipeFrame.h"
#include "VLDiagnostics.h"
#include "VLLocalPeer.h"
#include "VelmoraMain.h"

#include <QAtomicInt>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

namespace {

// Read when a connection is accepted, so a change leaves the timers of open connections alone.
// Zero or less means no idle timer.
QAtomicInt g_idleLimit(VLHandOverServer::kIdleLimit);

} // namespace

// Lives on the server's thread with the listening socket and every
// connection; all reading and closing happens there.
class VLHandOverWorker : public QObject
{
public:
    // The owner is kept as a plain pointer, not as the parent, because an object with a parent
    // cannot be moved to another thread.
    explicit VLHandOverWorker(VLHandOverServer* owner) : m_owner(owner) {}

    bool Listen(const QString& name)
    {
        // Created here rather than in the constructor, so that it belongs to the worker's thread.
        m_server = new QLocalServer(this);
        // Only this user may connect; each peer is checked again.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &VLHandOverWorker::OnNewConnection);
        // A socket left by a crashed instance: the lock says none runs, and
        // the path lies in this user's private folder.
        QLocalServer::removeServer(name);
        return m_server->listen(name);
    }

    void Shutdown()
    {
        // The listener goes first, so that nothing new arrives while the accepted sockets, now
        // children of the worker, are closed.
        delete m_server;
        m_server = nullptr;
        const QList<QLocalSocket*> open = findChildren<QLocalSocket*>(QString(), Qt::FindDirectChildrenOnly);
        for (QLocalSocket* socket : open) {
            // A socket can emit disconnected while it is deleted; Forget must not run on it then.
            socket->disconnect(this);
            delete socket;
        }
    }

private:
    void OnNewConnection()
    {
        // One signal may stand for several waiting connections.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            if (!VLLocalPeer::IsTrusted(socket->socketDescriptor())) {
                VL_LOG(QStringLiteral("A peer of another user or process was refused"));
                socket->abort();
                delete socket;
                continue;
            }
            socket->setParent(this);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Forget(socket); });
            const int limit = g_idleLimit.loadRelaxed();
            if (limit > 0) {
                auto* idle = new QTimer(socket);
                idle->setObjectName(QStringLiteral("idle"));
                idle->setSingleShot(true);
                idle->setInterval(limit);
                connect(idle, &QTimer::timeout, this, [this, socket, limit] {
                    VL_LOG(QStringLiteral("A hand-over connection sent nothing for %1 ms: closed").arg(limit));
                    Close(socket);
                });
                idle->start();
            }
            // Bytes that came before readyRead was connected may raise no further signal. Read may
            // close the socket, so nothing touches it afterwards.
            if (socket->bytesAvailable() > 0)
                Read(socket);
        }
    }

    void Read(QLocalSocket* socket)
    {
        if (auto* idle = socket->findChild<QTimer*>(QStringLiteral("idle")))
            idle->start();
        for (;;) {
            QString name;
            QByteArray payload;
            switch (KTPipeFrame::Take(socket, &name, &payload)) {
            case KTPipeFrame::Incomplete: return;
            case KTPipeFrame::Oversized:
                VL_LOG(QStringLiteral("A frame declares more than %1 bytes: the session is closed")
                           .arg(KTPipeFrame::kMaxFieldBytes));
                Close(socket);
                return;
            case KTPipeFrame::Taken:
                // The close answers the second process, which then ends:
                // nothing the first instance does with the names may keep
                // it waiting.
                if (name == VLProgram::OpenFileMessage) {
                    Close(socket);
                    emit m_owner->MessageRead(name, payload);
                    return;
                }
                // Other messages keep the connection open, and the loop goes on because several
                // frames can arrive together.
                emit m_owner->MessageRead(name, payload);
                break;
            }
        }
    }

    void Close(QLocalSocket* socket)
    {
        // Disconnected first, as abort would otherwise reach Forget a second time through the
        // disconnected signal.
        socket->disconnect(this);
        socket->abort();
        Forget(socket);
    }

    void Forget(QLocalSocket* socket)
    {
        socket->disconnect(this);
        // Off the open connections that a shutdown closes; gone once its
        // signals are delivered.
        socket->setParent(nullptr);
        socket->deleteLater();
    }

    VLHandOverServer* m_owner;
    QLocalServer* m_server = nullptr;
};

VLHandOverServer::VLHandOverServer(QObject* parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_worker(new VLHandOverWorker(this))
{
    m_thread->setObjectName(QStringLiteral("hand-over"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

VLHandOverServer::~VLHandOverServer()
{
    VLHandOverWorker* worker = m_worker;
    // Must come before quit, since the call needs the thread's event loop. Run from the hand-over
    // thread itself, it would deadlock.
    QMetaObject::invokeMethod(worker, [worker] { worker->Shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

bool VLHandOverServer::Listen(const QString& name)
{
    bool listening = false;
    VLHandOverWorker* worker = m_worker;
    // Blocking is what lets the lambda write the local result by reference.
    QMetaObject::invokeMethod(worker, [worker, name, &listening] { listening = worker->Listen(name); },
                              Qt::BlockingQueuedConnection);
    return listening;
}

void VLHandOverServer::SetIdleLimitForTesting(int msecs)
{
    g_idleLimit.storeRelaxed(msecs);
}
