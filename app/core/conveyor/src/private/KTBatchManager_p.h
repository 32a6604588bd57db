#pragma once

#include "KTBatchManager.h"
#include "KTBatchMessage.h"
#include "KTIDContainer.h"

#include <QMap>
#include <QPointer>

class KTPipeSession;

class KTBatchManagerPrivate
{
public:
    struct InputAction
    {
        int index;
        QAction* action;
    };

    enum PolicyKind { Input = 0, Output, Processing, Naming, WriteToFormat, PolicyCount };

    explicit KTBatchManagerPrivate(KTBatchManager* owner) : owner(owner) {}

    void RestartTimer(int& timer, int msecs);
    void KillTimer(int& timer);
    // The program was lost: every session hears of it, pipe and process go,
    // ConnectionFailed follows.
    void LoseProgram(bool aborted);
    // Hands one frame to the pipe session; false (and a log line) when it
    // cannot go out.
    bool Send(KTBatchMessage::Message message, const QByteArray& payload);
    void Route(KTBatchMessage::Message message, const QByteArray& data);

    void LoadPolicies();
    void SavePolicies() const;
    QString PolicyFile() const;

    KTBatchManager* owner;
    QList<InputAction> inputActions;
    QProcess* serverProcess = nullptr;
    KTPipeSession* pipeSession = nullptr;
    int deadlineTimer = -1;
    int reconnectTimer = -1;
    QMap<QString, KTBatchManager::KTBatchSession*> sessions;
    KTIDContainer ids;
    KTBatchManager::KTInputUpdateHandler* updateHandler = nullptr;
    KTBatchManager::KTInputDnDHandler* dndHandler = nullptr;
    int policies[PolicyCount] = { 2, 2, 2, 3, 2 };
    QString settingsFolder;

    static KTBatchManager* instance;
    static int connectionDeadline;
    static qint64 expectedPeer;
    static int lastProgramExit;
};

class KTBatchSessionPrivate
{
public:
    KTBatchManager::KTBatchSession* session;
    QString id;
};
