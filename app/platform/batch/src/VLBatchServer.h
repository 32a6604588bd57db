#pragma once

// The batch program's end of the pipe: a local server in the user's private
// runtime folder that admits peers of this user only, takes whole frames,
// keeps sessions by id and answers on the editor's latest connection.

#include "VLBatchJob.h"
#include "VLBatchTesting.h"

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class QLocalSocket;

class VLBatchServer : public QObject
{
    Q_OBJECT

public:
    VLBatchServer(const QString& name, const VLBatchTesting& testing, QObject* parent = nullptr);
    ~VLBatchServer() override;

    bool Listen();
    // Ends every session (abandoning partial output) before the program ends.
    void EndSessions();

protected:
    // Frames from the jobs' threads arrive as posted events.
    void customEvent(QEvent* event) override;

private slots:
    void OnNewConnection();
    void OnReadyRead();
    void OnDisconnected();

private:
    void Handle(const QString& name, const QByteArray& payload);
    void Write(const QByteArray& bytes);
    void Record(const QString& name, const QByteArray& payload);

    const QString m_name;
    const VLBatchTesting m_testing;
    QLocalServer m_server;
    QHash<QLocalSocket*, QByteArray> m_buffers;
    QPointer<QLocalSocket> m_current;
    std::map<QString, std::unique_ptr<VLBatchJob>> m_sessions;
    bool m_dropped = false;
};
