#pragma once

// The server of the single-instance channel. One thread of its own serves
// every connection, however many are open and whatever the GUI thread is
// doing (a modal dialog, a long open): it accepts, drops a peer of another
// user before anything is read, reads each connection's frames as they
// arrive and closes a connection that stays silent for the idle limit. An
// "Open file" frame is answered by closing its connection at once; the
// message then goes to the GUI thread, which opens the files in its own time.
// No connection holds a thread, and one that stalls delays no other.

#include <QByteArray>
#include <QObject>
#include <QString>

class QThread;
class VLHandOverWorker;

class VLHandOverServer : public QObject
{
    Q_OBJECT

public:
    // How long a connection may send nothing before it is closed.
    static constexpr int kIdleLimit = 10000;

    explicit VLHandOverServer(QObject* parent = nullptr);
    ~VLHandOverServer() override;

    // Removes a stale socket at `name` (a socket path in the private runtime
    // folder) and listens there; false when that fails.
    bool Listen(const QString& name);

    // Tests: the idle limit of connections accepted from now on (0: none).
    static void SetIdleLimitForTesting(int msecs);

signals:
    // A whole frame. Queued to the owner's thread; for "Open file" the
    // connection that brought it has been closed already.
    void MessageRead(QString message, QByteArray data);

private:
    QThread* m_thread;
    VLHandOverWorker* m_worker;
};
