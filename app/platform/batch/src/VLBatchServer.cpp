/*
 * Accepts local connections, cuts their bytes into frames and passes each frame to the session it
 * names. Each admitted socket has a buffer in m_buffers, and m_current is the one that answers go
 * to. Jobs run on their own threads and never touch a socket: they post their bytes as events,
 * which customEvent writes from the server's thread. Sessions are kept by id and not by socket, so
 * they outlive a lost connection.
 */
#include "VLBatchServer.h"

#include "VLBatchCodec.h"
#include "VLDiagnostics.h"
#include "VLLocalPeer.h"
#include "VLRuntimeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>

namespace {

// Bytes a job hands to the connection, from its own thread.
class VLFrameEvent : public QEvent
{
public:
    // Application event types must lie at or above QEvent::User; customEvent relies on this value
    // before it casts.
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 201);
    explicit VLFrameEvent(const QByteArray& bytes) : QEvent(kType), bytes(bytes) {}
    const QByteArray bytes;
};

// These numbers travel as the frame's name, so both ends must agree on them. The values 16 to 20
// are all answers to a job's questions.
enum ServerMessage {
    kOpen = 0, kRelease = 1, kPause = 2, kResume = 3, kCancel = 4, kProcess = 5,
    kFirstAnswer = 16, kLastAnswer = 20, kQuit = 21,
};

} // namespace

VLBatchServer::VLBatchServer(const QString& name, const VLBatchTesting& testing, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_testing(testing)
{
    connect(&m_server, &QLocalServer::newConnection, this, &VLBatchServer::OnNewConnection);
}

// Sessions end first, because their jobs post to this object until they are joined.
VLBatchServer::~VLBatchServer()
{
    EndSessions();
    // The server's sockets go with it and report their end on the way: they
    // must not reach this object's members, which are gone by then.
    for (QLocalSocket* socket : m_buffers.keys())
        socket->disconnect(this);
    m_buffers.clear();
}

// May be called again: a second call finds the map empty.
void VLBatchServer::EndSessions()
{
    m_sessions.clear();
}

bool VLBatchServer::Listen()
{
    // The socket's folder must be the user's private one: no other user may
    // reach the name, let alone take it.
    if (!QDir::isAbsolutePath(m_name) || !VLRuntimeFolder::IsPrivateFolder(QFileInfo(m_name).path())) {
        VL_LOG(QStringLiteral("%1 is not in a private folder of this user: not listening").arg(m_name));
        return false;
    }
    // A socket file left by a run that died would make listen fail. It is removed only after the
    // folder check, so a refused name is left untouched.
    QLocalServer::removeServer(m_name);
    // Has to be set before listen, which creates the socket with these rights.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name)) {
        VL_LOG(QStringLiteral("Cannot listen on %1: %2").arg(m_name, m_server.errorString()));
        return false;
    }
    return true;
}

void VLBatchServer::OnNewConnection()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!VLLocalPeer::IsTrusted(socket->socketDescriptor())) {
            VL_LOG(QStringLiteral("A peer of another user was refused"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The test switch drops one admitted peer; m_dropped lets the next attempt through.
        if (m_testing.dropOnce && !m_dropped) {
            m_dropped = true;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, QByteArray());
        m_current = socket;
        connect(socket, &QLocalSocket::readyRead, this, &VLBatchServer::OnReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &VLBatchServer::OnDisconnected);
        // Bytes that came before the connect above may raise no further readyRead, so they are
        // read now.
        if (socket->bytesAvailable() > 0)
            OnReadyRead();
    }
}

void VLBatchServer::OnReadyRead()
{
    // When OnNewConnection calls this directly, the sender is no QLocalSocket and the cast gives
    // null; m_current then names the socket.
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        socket = m_current;
    if (!socket || !m_buffers.contains(socket))
        return;
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // One read can hold several frames, or part of one. An incomplete tail stays in the buffer
    // until more bytes arrive.
    for (;;) {
        QString name;
        QByteArray payload;
        int length = 0;
        const VLBatchCodec::FrameStatus status = VLBatchCodec::TakeFrame(buffer, &name, &payload, &length);
        if (status == VLBatchCodec::FrameStatus::Incomplete)
            return;
        if (status == VLBatchCodec::FrameStatus::Oversized) {
            VL_LOG(QStringLiteral("A frame declares more than it may: the connection is closed"));
            // This ends the life of `buffer`, a reference into the hash, so nothing may use it
            // afterwards.
            m_buffers.remove(socket);
            socket->abort();
            return;
        }
        buffer.remove(0, length);
        // Answers follow the connection that spoke last, even if a newer one has been accepted
        // since.
        m_current = socket;
        Handle(name, payload);
        // Handling a frame can end the connection and remove its entry, which would leave `buffer`
        // dangling.
        if (!m_buffers.contains(socket))
            return;
    }
}

void VLBatchServer::OnDisconnected()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    m_buffers.remove(socket);
    if (socket)
        socket->deleteLater();
}

void VLBatchServer::customEvent(QEvent* event)
{
    if (event->type() == VLFrameEvent::kType)
        Write(static_cast<const VLFrameEvent*>(event)->bytes);
    else
        QObject::customEvent(event);
}

void VLBatchServer::Write(const QByteArray& bytes)
{
    // Nothing is queued for a later connection: bytes that find no connected socket are dropped.
    if (!m_current || m_current->state() != QLocalSocket::ConnectedState) {
        VL_LOG(QStringLiteral("No editor connected: a message is lost"));
        return;
    }
    m_current->write(bytes);
}

void VLBatchServer::Record(const QString& name, const QByteArray& payload)
{
    if (m_testing.record.isEmpty())
        return;
    VLBatchCodec::Reader reader(payload);
    // A quit frame is recorded without an id, as Handle reads none from it either.
    const QString id = name == QString::number(kQuit) ? QString() : reader.String();
    QFile file(m_testing.record);
    if (file.open(QIODevice::Append))
        file.write(QStringLiteral("%1 %2\n").arg(name, id).toUtf8());
}

void VLBatchServer::Handle(const QString& name, const QByteArray& payload)
{
    Record(name, payload);
    bool ok = false;
    const int message = name.toInt(&ok);
    if (!ok) {
        VL_LOG(QStringLiteral("Unknown message %1 dropped").arg(name));
        return;
    }
    // Quit comes before the id is read, since it concerns every session.
    if (message == kQuit) {
        EndSessions();
        QCoreApplication::exit(0);
        return;
    }
    VLBatchCodec::Reader reader(payload);
    const QString id = reader.String();
    if (reader.IsShort()) {
        VL_LOG(QStringLiteral("Message %1 without a session id dropped").arg(message));
        return;
    }
    if (message == kOpen) {
        // Opening an id twice keeps the existing job and whatever it is running.
        if (m_sessions.count(id) == 0) {
            // Jobs end before the server does (EndSessions joins them).
            auto sender = [this](const QByteArray& bytes) { QCoreApplication::postEvent(this, new VLFrameEvent(bytes)); };
            m_sessions[id] = std::make_unique<VLBatchJob>(id, sender, m_testing);
        }
        return;
    }
    const auto found = m_sessions.find(id);
    if (found == m_sessions.end()) {
        VL_LOG(QStringLiteral("Message %1 for an unknown session dropped").arg(message));
        return;
    }
    VLBatchJob& job = *found->second;
    switch (message) {
    // The erase destroys the job, so `job` must not be used after it.
    case kRelease: m_sessions.erase(found); break;
    case kPause: job.Pause(); break;
    case kResume: job.Resume(); break;
    case kCancel: job.Cancel(); break;
    case kProcess: {
        const QString text = reader.String();
        int policies[VLBatchJob::KindCount];
        // The policies follow the text in the payload, one per kind, and must be read in that
        // order. The length is checked once, after the last field.
        for (int& policy : policies)
            policy = reader.Int();
        if (reader.IsShort()) {
            VL_LOG(QStringLiteral("A process request shorter than its fields dropped"));
            return;
        }
        if (!job.Start(text, policies))
            VL_LOG(QStringLiteral("The session %1 already runs a batch").arg(id));
        break;
    }
    default:
        // An answer carries a number and then a flag; the message number goes along, so the job
        // can tell which question is meant.
        if (message >= kFirstAnswer && message <= kLastAnswer) {
            const int value = reader.Int();
            const bool apply = reader.Bool();
            if (reader.IsShort()) {
                VL_LOG(QStringLiteral("An answer shorter than its fields dropped"));
                return;
            }
            job.Answer(message, value, apply);
        } else {
            VL_LOG(QStringLiteral("Unknown message %1 dropped").arg(message));
        }
    }
}
