#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QFutureWatcher>

#include "KTPipeSession.h"
#include <QString>
#include <QStringList>

class KTApplication;
class KTPipeSession;
class VLHandOverServer;

class KTApplicationPrivate
{
public:
    explicit KTApplicationPrivate(KTApplication* owner) : owner(owner) {}

    // Adds the time since the start of the active period to the session's
    // and to "RateActiveTime", and starts a new period.
    void Accumulate();
    // Shows the last-resort message and closes the session's windows.
    void HandleEscapedException(const QString& text);

    KTApplication* owner;
    QFutureWatcher<void>* installStructureWatcher = nullptr;
    QDateTime activeSince;
    quint64 activeSeconds = 0;
    bool logStarted = false;
    bool light = true;

    // The single-instance hand-over: the server (its own thread reads every
    // connection), and the client of a second process.
    VLHandOverServer* ipcServer = nullptr;
    bool quitAfterIPCSession = false;
    // The outgoing session of a second process; signals of a session already
    // deleted are told apart by comparing with it.
    QPointer<KTPipeSession> clientSession;
    // Ends a client session once its peer has closed the pipe.
    void EndClientSession(KTPipeSession* session);
};

// The text LogInstallStructure writes, for a list of starting folders.
QString InstallStructureText(const QStringList& folders, bool recursive);
// The folders of the installed layout beside the program's folder (bin,
// lib, plugins, Resources), those that exist.
QStringList InstalledLayoutFolders(const QString& installFolder);
