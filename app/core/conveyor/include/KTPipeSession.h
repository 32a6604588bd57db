#pragma once

// A two-way message channel over a local socket, on a thread of its own.
// Every message is one frame (KTPipeFrame): a name and a payload. The batch manager
// talks to the batch program through one; the single-instance channel uses
// it as a client and around each socket its server accepts.
//
// Frames are taken whole: bytes of an incomplete frame wait for the rest. A
// frame whose name or payload declares more than kMaxFieldBytes closes the
// session. Only a peer of this user is admitted (and, when a process id is
// given, only that process): another peer is dropped before any frame is
// read or written.

#include "KTPipeFrame.h"

#include <QByteArray>
#include <QString>
#include <QThread>

class QLocalSocket;
class KTPipeSessionPrivate;
class KTPipeSessionRelay;

class KTPipeSession : public QThread
{
    Q_OBJECT

public:
    static constexpr quint32 kMaxFieldBytes = KTPipeFrame::kMaxFieldBytes;

    // Client: connects to `serverName` (a socket path). With `peerProcessId`
    // positive, only that process is admitted at the other end.
    KTPipeSession(const QString& serverName, QObject* parent = nullptr, qint64 peerProcessId = -1);
    // Server side: adopts a socket a local server accepted.
    KTPipeSession(QLocalSocket* socket, QObject* parent = nullptr);
    ~KTPipeSession() override;

    bool IsConnected() const;
    // Waits for a connection attempt still under way; then whether the
    // session is connected.
    bool WaitForConnected(int msecs);

    void Send(const QString& name, const QByteArray& payload);
    void Reconnect(const QString& serverName);
    void RunReadCycle();

signals:
    void SessionDown();
    void IncomingMessage(QString message, QByteArray data);
    void SessionConnected();
    void WriteMessage(QString, QByteArray);
    void ReconnectToServer(QString);
    void RunUpdateReadTimer();
    void MessageSent();

protected:
    void run() override;

private:
    friend class KTPipeSessionRelay;
    KTPipeSessionPrivate* d;
};
