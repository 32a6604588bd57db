/*
 * Runs a separate batch program as a child process and talks to it over a local pipe, turning its
 * numbered messages into calls on session objects. Start launches the program and opens the pipe;
 * once that is connected, CreateBatchSession hands out a session under a fresh id, and that id
 * leads the payload of the session messages in both directions. Incoming data goes through
 * OnIncomingMessage to Route, outgoing data through Send. When the program ends or cannot start,
 * LoseProgram informs the open sessions and clears process and pipe, so that Start can be called
 * again. Policies are read from an ini file on construction and written back on destruction.
 */
#include "KTBatchManager.h"

#include "KTBatchManagerTesting.h"
#include "KTBatchManager_p.h"
#include "KTBatchSession.h"
#include "KTPipeSession.h"
#include "VLDiagnostics.h"
#include "VLRuntimeFolder.h"
#include "VLSettingsFileAccess.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QSettings>
#include <QTimerEvent>

#include <memory>

namespace {

constexpr char kPipeName[] = "VelmoraBatchProcessing";
constexpr char kProgramName[] = "VelmoraBatchProcessing";
// Timer values are in milliseconds: at one try every 1000, about 25 reconnects fit in before the
// deadline closes the program.
constexpr int kConnectionDeadline = 25000;
constexpr int kReconnectInterval = 1000;
constexpr int kKillConnectWait = 100;
constexpr int kCloseConnectWait = 1000;
constexpr int kProgramEndWait = 30000;

// One ini entry. Stored values from 0 to maximum inclusive are accepted. The table below is
// indexed by the same constants as the policies array, so an entry moved on its own would be
// loaded and saved under the wrong key.
struct PolicyKey
{
    const char* key;
    int defaultValue;
    int maximum;
};

// In the order input, output, processing, naming, write-to-format.
constexpr PolicyKey kPolicyKeys[] = {
    { "InputPolicy", KTBatchManager::InputAsk, KTBatchManager::InputAsk },
    { "OutputPolicy", KTBatchManager::OutputAsk, KTBatchManager::OutputAsk },
    { "ProcessingPolicy", KTBatchManager::ProcessingAsk, KTBatchManager::ProcessingAsk },
    { "NamingPolicy", KTBatchManager::NamingAsk, KTBatchManager::NamingAsk },
    { "WriteToFormatPolicy", KTBatchManager::WriteToFormatAsk, KTBatchManager::WriteToFormatAsk },
};

// QDataStream writes a QString as a four-byte length in bytes and then UTF-16 data, so the id "ab"
// takes eight bytes. Route expects incoming payloads to open the same way.
QByteArray IdPayload(const QString& id)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << id;
    return payload;
}

// The cast to qint32 fixes the answer at four bytes on the wire. The order id, answer, apply is
// part of the protocol with the batch program.
QByteArray AnswerPayload(const QString& id, int answer, bool apply)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << id << qint32(answer) << apply;
    return payload;
}

} // namespace

KTBatchManager* KTBatchManagerPrivate::instance = nullptr;
int KTBatchManagerPrivate::connectionDeadline = kConnectionDeadline;
// Zero or less means that Start expects the process id of the child it launched.
qint64 KTBatchManagerPrivate::expectedPeer = 0;
// -2 means that no end of the program was observed by the destructor, -1 that it crashed; other
// values are its exit code.
int KTBatchManagerPrivate::lastProgramExit = -2;

// ---- private half -------------------------------------------------------------

void KTBatchManagerPrivate::RestartTimer(int& timer, int msecs)
{
    // The old timer has to go before its id is overwritten, or it would keep firing with an id
    // that timerEvent no longer recognises.
    KillTimer(timer);
    timer = owner->startTimer(msecs, Qt::CoarseTimer);
}

void KTBatchManagerPrivate::KillTimer(int& timer)
{
    if (timer != -1)
        owner->killTimer(timer);
    // -1 marks "no timer" and makes a repeated call harmless. Qt can hand out a killed id again,
    // so a stale one could match a different timer.
    timer = -1;
}

// Common end for a program that crashed, finished or never started. Sessions are told first, then
// pipe and process are dropped. ConnectionFailed comes last, after an ordinary end too, when both
// pointers are null and a receiver can call Start straight away.
void KTBatchManagerPrivate::LoseProgram(bool aborted)
{
    // A receiver may delete its session on the spot: walk a copy, guarded.
    QList<QPointer<KTBatchManager::KTBatchSession>> open;
    // Deleting a session leads to OnBatchSessionDestroyed, which removes its entry from sessions
    // and would upset a loop over the live container.
    for (KTBatchManager::KTBatchSession* session : qAsConst(sessions))
        open << session;
    for (const QPointer<KTBatchManager::KTBatchSession>& session : qAsConst(open)) {
        if (!session)
            continue;
        session->SessionLog(KTBatchManager::tr("Abnormal process termination."));
        if (!session)
            continue;
        if (aborted)
            session->SessionAborted();
        else
            session->SessionFinished();
    }

    if (pipeSession) {
        KillTimer(reconnectTimer);
        KillTimer(deadlineTimer);
        // Cut before the deferred delete, so that a late SessionDown cannot restart the reconnect
        // timer through OnPipeDown.
        pipeSession->disconnect(owner);
        pipeSession->deleteLater();
        pipeSession = nullptr;
    }
    if (serverProcess) {
        // QProcess reports a crash by errorOccurred and then by finished; without this the second
        // signal would run the teardown again. The delete is deferred because this code can be
        // running inside a signal of that very process.
        serverProcess->disconnect(owner);
        serverProcess->deleteLater();
        serverProcess = nullptr;
    }
    emit owner->ConnectionFailed();
}

// The result tells whether the pipe was connected just before the message was handed over, which
// is no proof of delivery. Without a pipe session the message is dropped.
bool KTBatchManagerPrivate::Send(KTBatchMessage::Message message, const QByteArray& payload)
{
    if (!pipeSession) {
        VL_LOG(QStringLiteral("Message %1 was not sent: the batch program is not running").arg(int(message)));
        return false;
    }
    const bool connected = pipeSession->IsConnected();
    if (!connected)
        VL_LOG(QStringLiteral("Message %1 was not sent: the batch program is not connected").arg(int(message)));
    pipeSession->Send(KTBatchMessage::Name(message), payload);
    return connected;
}

// Works in three steps: the leading id selects the session, the first switch reads the fields, the
// second calls the session. Because of the split a session is not called with a half-read payload.
// An id, 0 and 40 under ProgressRange, for example, become SessionProgressRange(0, 40).
void KTBatchManagerPrivate::Route(KTBatchMessage::Message message, const QByteArray& data)
{
    using M = KTBatchMessage;
    // Depends on the order of the enum: a new incoming message must lie within these bounds and
    // also be added to the second switch, and to the first if it has fields.
    if (message < M::Finished || message > M::WriteToFormatQuestion)
        return;
    QDataStream in(data);
    QString id;
    in >> id;
    // value() returns null for an unknown id without adding an entry. Such messages can arrive
    // when a session was deleted while the program was still working for it.
    KTBatchManager::KTBatchSession* session = in.status() == QDataStream::Ok ? sessions.value(id) : nullptr;
    if (!session)
        return;

    // Shared by the cases below; input also carries the text of Log and the single string of
    // FileInProgress.
    QString input;
    QString output;
    qint32 first = 0;
    qint32 second = 0;
    switch (message) {
    case M::Progress:
    case M::Log:
    case M::FileInProgress:
        if (message == M::Progress)
            in >> first;
        else
            in >> input;
        break;
    case M::FileProcessed:
        in >> input >> output;
        break;
    case M::ProgressRange:
        in >> first >> second;
        break;
    case M::ProcessError:
        in >> input >> output >> first >> second;
        break;
    // The remaining messages carry nothing that is read beyond the id.
    default:
        break;
    }
    // A message shorter than its fields is dropped, not filled with blanks.
    if (in.status() != QDataStream::Ok) {
        VL_LOG(QStringLiteral("Message %1 is shorter than its fields: dropped").arg(int(message)));
        return;
    }

    // The session is not touched after its call, since a receiver may delete it there.
    switch (message) {
    case M::Finished: session->SessionFinished(); break;
    case M::Progress: session->SessionProgress(first); break;
    case M::FileInProgress: session->SessionFileInProgress(input); break;
    // The two strings select another overload of SessionProgress than the single number of
    // Progress does.
    case M::FileProcessed: session->SessionProgress(input, output); break;
    case M::Log: session->SessionLog(input); break;
    case M::ProgressRange: session->SessionProgressRange(first, second); break;
    case M::Paused: session->SessionPaused(); break;
    case M::Resumed: session->SessionResumed(); break;
    case M::Cancelled: session->SessionCancelled(); break;
    case M::ProcessError: session->SessionError(input, output, first, second); break;
    case M::InputQuestion: session->SessionInputQuestion(); break;
    case M::OutputQuestion: session->SessionOutputQuestion(); break;
    case M::ProcessingQuestion: session->SessionProcessingQuestion(); break;
    case M::NamingQuestion: session->SessionNamingQuestion(); break;
    case M::WriteToFormatQuestion: session->SessionWriteToFormatQuestion(); break;
    default: break;
    }
}

QString KTBatchManagerPrivate::PolicyFile() const
{
    return settingsFolder + QDir::separator() + QStringLiteral("BatchExceptionPolicy.ini");
}

// Reads and checks every value first, then applies them through the public setters, so the usual
// comparison and change signals apply here too.
void KTBatchManagerPrivate::LoadPolicies()
{
    // Something there that is no settings file leaves every policy at its
    // default, and is never read (a FIFO would hold the start).
    std::unique_ptr<QSettings> file;
    if (VLSettingsFileAccess::SettingsFileUsable(PolicyFile()))
        file = std::make_unique<QSettings>(PolicyFile(), QSettings::IniFormat);
    int values[PolicyCount];
    for (int kind = 0; kind < PolicyCount; ++kind) {
        const PolicyKey& key = kPolicyKeys[kind];
        bool ok = false;
        // Text such as "abc" makes toInt clear ok, and a number above the maximum fails the range
        // test below; both end as the default.
        const int value = file ? file->value(QLatin1String(key.key), key.defaultValue).toInt(&ok) : key.defaultValue;
        // Without a file toInt never ran and ok is still false; left so, each default would be
        // logged as an invalid value.
        ok = ok || !file;
        // A value that is no policy would silently mean "skip" or, for
        // naming, "overwrite": it reads as the default, which asks.
        if (!ok || value < 0 || value > key.maximum) {
            VL_LOG(QStringLiteral("%1 in %2 is not a policy: the default is used").arg(key.key, PolicyFile()));
            values[kind] = key.defaultValue;
        } else {
            values[kind] = value;
        }
    }
    owner->SetInputPolicy(KTBatchManager::InputPolicy(values[Input]));
    owner->SetOutputPolicy(KTBatchManager::OutputPolicy(values[Output]));
    owner->SetProcessingPolicy(KTBatchManager::ProcessingPolicy(values[Processing]));
    owner->SetNamingPolicy(KTBatchManager::NamingPolicy(values[Naming]));
    owner->SetWriteToFormatPolicy(KTBatchManager::WriteToFormatPolicy(values[WriteToFormat]));
}

void KTBatchManagerPrivate::SavePolicies() const
{
    if (!VLSettingsFileAccess::SettingsFileUsable(PolicyFile()))
        return;
    QSettings file(PolicyFile(), QSettings::IniFormat);
    for (int kind = 0; kind < PolicyCount; ++kind)
        file.setValue(QLatin1String(kPolicyKeys[kind].key), policies[kind]);
    // Forces the write now, so that the status read next reflects its outcome; a write left to the
    // QSettings destructor could not be checked.
    file.sync();
    // A file that did not parse is no failure to write.
    if (file.status() == QSettings::AccessError)
        VLSettingsFileAccess::NotifyNotWritten(PolicyFile());
}

// ---- life cycle -------------------------------------------------------------------

KTBatchManager::KTBatchManager(const QString& settingsFolder, QObject* parent)
    : QObject(parent)
    , d(new KTBatchManagerPrivate(this))
{
    // Must precede LoadPolicies, which builds the file path from it.
    d->settingsFolder = settingsFolder;
    d->LoadPolicies();
}

// Shuts down in order: save the policies, cut the signals, ask the program to quit, wait for it,
// and only then free the private half. This can block the caller for the length of the waits.
KTBatchManager::~KTBatchManager()
{
    VL_LOG(QStringLiteral("Destroy"));
    d->SavePolicies();
    // waitForFinished below emits finished. If that reached LoseProgram, serverProcess would
    // become null in the middle of this function.
    if (d->serverProcess)
        d->serverProcess->disconnect(this);
    // Sessions go with the manager as its children; their end no longer
    // reaches it.
    for (KTBatchSession* session : qAsConst(d->sessions))
        session->disconnect(this);

    if (d->pipeSession) {
        // A program that is still starting gets a short chance to connect, so that it can be asked
        // to quit; otherwise close() kills it.
        if (d->pipeSession->IsConnected() || d->pipeSession->WaitForConnected(kCloseConnectWait)) {
            VL_LOG(QStringLiteral("Send close server message."));
            d->pipeSession->Send(KTBatchMessage::Name(KTBatchMessage::Quit), QByteArray());
        } else {
            VL_LOG(QStringLiteral("Client session is not connected."));
            if (d->serverProcess)
                d->serverProcess->close();
        }
    }
    // Reset first, so that having no program, or one still running after the wait, leaves -2.
    KTBatchManagerPrivate::lastProgramExit = -2;
    if (d->serverProcess) {
        // The wait is bounded at 30 seconds. A program that outlasts it is killed when its
        // QProcess is destroyed as a child of the manager.
        if (d->serverProcess->state() != QProcess::NotRunning && !d->serverProcess->waitForFinished(kProgramEndWait))
            VL_LOG(QStringLiteral("Finish server process error."));
        else if (d->serverProcess->state() == QProcess::NotRunning)
            KTBatchManagerPrivate::lastProgramExit =
                d->serverProcess->exitStatus() == QProcess::NormalExit ? d->serverProcess->exitCode() : -1;
    }

    delete d;
    d = nullptr;
    VL_LOG(QStringLiteral("Destroyed"));
}

// A second call keeps the existing manager and ignores the folder it was given. The manager has no
// parent, so ReleaseInstance has to free it.
void KTBatchManager::InitInstance(const QString& settingsFolder)
{
    if (!KTBatchManagerPrivate::instance)
        KTBatchManagerPrivate::instance = new KTBatchManager(settingsFolder);
}

KTBatchManager* KTBatchManager::Instance()
{
    return KTBatchManagerPrivate::instance;
}

void KTBatchManager::ReleaseInstance()
{
    KTBatchManager* manager = KTBatchManagerPrivate::instance;
    // Cleared before the delete, so that Instance() already returns null while the destructor
    // waits for the program.
    KTBatchManagerPrivate::instance = nullptr;
    delete manager;
}

QString KTBatchManager::PipeName()
{
    // Each instance (one per user and display) runs its own batch program.
    return VLRuntimeFolder::SocketPath(VLRuntimeFolder::PerDisplay(QLatin1String(kPipeName)));
}

// Can be called repeatedly: it launches the program only if there is no process and opens the pipe
// only if there is no pipe session. It does not wait for the connection; that is reported by
// ConnectionEstablished, or by ConnectionFailed once the program is lost.
void KTBatchManager::Start()
{
    VL_ASSERT(d);
    const QString pipeName = PipeName();
    if (pipeName.isEmpty()) {
        VL_LOG(QStringLiteral("No private runtime folder: the batch program is not started"));
        emit ConnectionFailed();
        return;
    }
    if (d->serverProcess) {
        VL_LOG(QStringLiteral("Batch process already started."));
    } else {
        const QString program = QCoreApplication::applicationDirPath() + QDir::separator() + kProgramName;
        d->serverProcess = new QProcess(this);
        // The program's diagnostics go where ours go; nobody reads a pipe of
        // them, which would fill and stop the program.
        d->serverProcess->setProcessChannelMode(QProcess::ForwardedChannels);
        // Connected before start(), because a failure can be signalled from inside that call.
        connect(d->serverProcess, &QProcess::errorOccurred, this, &KTBatchManager::OnServerError);
        connect(d->serverProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                [this](int exitCode, QProcess::ExitStatus) { OnServerFinished(exitCode); });
        // The pipe name is the only argument, so both sides use the same socket path.
        d->serverProcess->start(program, { pipeName }, QIODevice::ReadWrite);
    }

    if (d->pipeSession) {
        VL_LOG(QStringLiteral("Batch server already connected."));
        return;
    }
    if (!d->serverProcess)
        return; // the start failed on the spot and was torn down
    const qint64 peer = KTBatchManagerPrivate::expectedPeer > 0 ? KTBatchManagerPrivate::expectedPeer
                                                                : d->serverProcess->processId();
    d->pipeSession = new KTPipeSession(pipeName, this, peer);
    connect(d->pipeSession, &KTPipeSession::IncomingMessage, this, &KTBatchManager::OnIncomingMessage);
    connect(d->pipeSession, &KTPipeSession::SessionConnected, this, &KTBatchManager::ConnectionEstablished);
    connect(d->pipeSession, &KTPipeSession::SessionDown, this, &KTBatchManager::OnPipeDown);
    // Counts from the opening of the pipe session. timerEvent decides on expiry whether the
    // program is kept.
    d->RestartTimer(d->deadlineTimer, KTBatchManagerPrivate::connectionDeadline);
    // The program was just launched and may not be listening yet, so timerEvent retries until it
    // is.
    if (!d->pipeSession->IsConnected())
        d->RestartTimer(d->reconnectTimer, kReconnectInterval);
}

// Ends the program by close(), which kills it, without sending Quit. The cleanup is left to the
// process signals and LoseProgram, so serverProcess can already be null when close() returns.
void KTBatchManager::Stop()
{
    VL_ASSERT(d);
    if (d->serverProcess && d->serverProcess->processId() > 0
        && d->serverProcess->state() != QProcess::NotRunning) {
        d->serverProcess->close();
        return;
    }
    VL_LOG(QStringLiteral("Batch process does not exist."));
}

// True from the launch until LoseProgram, connected or not; CreateBatchSession needs the
// connection as well.
bool KTBatchManager::IsStarted() const
{
    return d && d->serverProcess;
}

// Both timers repeat until killed. The reconnect timer stops at the first tick that finds a
// connection. For the deadline only the state at expiry counts: after a connection at 3 seconds it
// still fires at 25, finds the pipe connected and is dropped.
void KTBatchManager::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->reconnectTimer) {
        if (d->pipeSession && !d->pipeSession->IsConnected())
            d->pipeSession->Reconnect(PipeName());
        else
            d->KillTimer(d->reconnectTimer);
    } else if (event->timerId() == d->deadlineTimer) {
        if (d->pipeSession && d->pipeSession->IsConnected()) {
            d->KillTimer(d->deadlineTimer);
        } else if (d->serverProcess && d->serverProcess->processId() > 0
                   && d->serverProcess->state() != QProcess::NotRunning) {
            // The end of the process leads to LoseProgram, which also kills both timers.
            d->serverProcess->close();
        } else {
            VL_LOG(QStringLiteral("Batch process does not exist."));
        }
    }
    QObject::timerEvent(event);
}

// A lost pipe alone does not end the sessions, as the program may still be running. Retries go on
// until the pipe is back or the program is lost; no new deadline is set.
void KTBatchManager::OnPipeDown()
{
    d->RestartTimer(d->reconnectTimer, kReconnectInterval);
}

void KTBatchManager::OnServerError(QProcess::ProcessError error)
{
    // Only these two mean that there is no program any more; a timeout or a read or write error
    // does not end it.
    if (error != QProcess::FailedToStart && error != QProcess::Crashed) {
        VL_LOG(QStringLiteral("Batch server error: %1").arg(int(error)));
        return;
    }
    d->LoseProgram(true);
}

// The exit code is ignored, so a nonzero code also reaches the sessions as finished, not as
// aborted.
void KTBatchManager::OnServerFinished(int)
{
    d->LoseProgram(false);
}

// Uses a pipe session of its own, so it also works without a manager. It then has no process
// handle, and wait has no effect.
void KTBatchManager::KillExistingBatchProcess(bool wait)
{
    KTBatchManager* manager = KTBatchManagerPrivate::instance;
    QProcess* process = manager && manager->d ? manager->d->serverProcess : nullptr;
    const QString pipeName = PipeName();
    if (!pipeName.isEmpty()) {
        // Only the manager's own program, when it has one; else any program
        // of this user.
        KTPipeSession probe(pipeName, nullptr, process ? process->processId() : -1);
        if (probe.WaitForConnected(kKillConnectWait))
            probe.Send(KTBatchMessage::Name(KTBatchMessage::Quit), QByteArray());
    }
    // The wait can run LoseProgram, which clears the manager's pointer. The local copy remains
    // usable because the object is deleted by deleteLater, not at once.
    if (wait && process && process->state() != QProcess::NotRunning && !process->waitForFinished(kProgramEndWait))
        process->kill();
}

// ---- sessions ---------------------------------------------------------------------

KTBatchManager::KTBatchSession* KTBatchManager::CreateBatchSession()
{
    VL_ASSERT(d);
    // Null is an ordinary result while the program is starting or reconnecting, so callers have to
    // check for it.
    if (!d->pipeSession || !d->pipeSession->IsConnected())
        return nullptr;
    const QString id = d->ids.CreateAndRegisterID();
    // Open goes out before the session exists, so the program hears of the id before any request
    // made through the session.
    d->Send(KTBatchMessage::Open, IdPayload(id));
    auto* session = new KTBatchSession(id, this);
    d->sessions.insert(id, session);
    // Callers may delete the session themselves; this connection then releases it in the program
    // and frees its id.
    connect(session, &QObject::destroyed, this, &KTBatchManager::OnBatchSessionDestroyed);
    return session;
}

// Says only that no session is open. CreateBatchSession does not test this, so a caller that wants
// a single session asks first.
bool KTBatchManager::IsAllowToCreateSession() const
{
    return d && d->sessions.isEmpty();
}

void KTBatchManager::OnBatchSessionDestroyed(QObject* object)
{
    QString id;
    for (auto it = d->sessions.cbegin(); it != d->sessions.cend(); ++it) {
        // When destroyed is emitted only the QObject part is left, so the pointer is compared but
        // not cast or called.
        if (it.value() == object) {
            id = it.key();
            break;
        }
    }
    if (id.isNull())
        return;
    // After LoseProgram there is no pipe session, and no program that would need the release.
    if (d->pipeSession)
        d->Send(KTBatchMessage::Release, IdPayload(id));
    d->sessions.remove(id);
    // Freed last, so that the id cannot be issued again while the map still holds it.
    d->ids.UnregisterID(id);
}

void KTBatchManager::OnIncomingMessage(QString msgName, QByteArray data)
{
    d->Route(KTBatchMessage::FromName(msgName), data);
}

// The policies travel with the text as they stand now; a later change does not alter a document
// already sent. False means that the pipe was not connected.
bool KTBatchManager::Process(const QString& id, const QString& text)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << id << text;
    // The array order is the wire order, so reordering the policy constants would change the
    // protocol.
    for (const int policy : d->policies)
        out << qint32(policy);
    return d->Send(KTBatchMessage::ProcessDocument, payload);
}

// Only a request, like Resume and Cancel: the session changes state when the program's Paused
// message comes back through Route.
void KTBatchManager::Pause(const QString& id)
{
    d->Send(KTBatchMessage::Pause, IdPayload(id));
}

void KTBatchManager::Resume(const QString& id)
{
    d->Send(KTBatchMessage::Resume, IdPayload(id));
}

void KTBatchManager::Cancel(const QString& id)
{
    d->Send(KTBatchMessage::Cancel, IdPayload(id));
}

// The answer travels under the same message number as the question. Whatever apply says, the
// policy stored here stays as it is.
void KTBatchManager::InputRespond(const QString& id, InputPolicy answer, bool apply)
{
    d->Send(KTBatchMessage::InputQuestion, AnswerPayload(id, answer, apply));
}

void KTBatchManager::OutputRespond(const QString& id, OutputPolicy answer, bool apply)
{
    d->Send(KTBatchMessage::OutputQuestion, AnswerPayload(id, answer, apply));
}

void KTBatchManager::ProcessingRespond(const QString& id, ProcessingPolicy answer, bool apply)
{
    d->Send(KTBatchMessage::ProcessingQuestion, AnswerPayload(id, answer, apply));
}

void KTBatchManager::NamingRespond(const QString& id, NamingPolicy answer, bool apply)
{
    d->Send(KTBatchMessage::NamingQuestion, AnswerPayload(id, answer, apply));
}

void KTBatchManager::WriteToFormatRespond(const QString& id, WriteToFormatPolicy answer, bool apply)
{
    d->Send(KTBatchMessage::WriteToFormatQuestion, AnswerPayload(id, answer, apply));
}

// ---- policies -----------------------------------------------------------------------

KTBatchManager::InputPolicy KTBatchManager::GetInputPolicy() const
{
    return InputPolicy(d->policies[KTBatchManagerPrivate::Input]);
}

KTBatchManager::OutputPolicy KTBatchManager::GetOutputPolicy() const
{
    return OutputPolicy(d->policies[KTBatchManagerPrivate::Output]);
}

KTBatchManager::ProcessingPolicy KTBatchManager::GetProcessingPolicy() const
{
    return ProcessingPolicy(d->policies[KTBatchManagerPrivate::Processing]);
}

KTBatchManager::NamingPolicy KTBatchManager::GetNamingPolicy() const
{
    return NamingPolicy(d->policies[KTBatchManagerPrivate::Naming]);
}

KTBatchManager::WriteToFormatPolicy KTBatchManager::GetWriteToFormatPolicy() const
{
    return WriteToFormatPolicy(d->policies[KTBatchManagerPrivate::WriteToFormat]);
}

// An unchanged value emits nothing, so a receiver that sets the policy in return causes no endless
// loop. The value is stored before the signal, so a slot calling the getter sees the new one. Disk
// is untouched until the destructor. The other setters work alike.
void KTBatchManager::SetInputPolicy(InputPolicy policy)
{
    int& stored = d->policies[KTBatchManagerPrivate::Input];
    if (stored == policy)
        return;
    stored = policy;
    emit InputPolicyChanged(policy);
}

void KTBatchManager::SetOutputPolicy(OutputPolicy policy)
{
    int& stored = d->policies[KTBatchManagerPrivate::Output];
    if (stored == policy)
        return;
    stored = policy;
    emit OutputPolicyChanged(policy);
}

void KTBatchManager::SetProcessingPolicy(ProcessingPolicy policy)
{
    int& stored = d->policies[KTBatchManagerPrivate::Processing];
    if (stored == policy)
        return;
    stored = policy;
    emit ProcessingPolicyChanged(policy);
}

void KTBatchManager::SetNamingPolicy(NamingPolicy policy)
{
    int& stored = d->policies[KTBatchManagerPrivate::Naming];
    if (stored == policy)
        return;
    stored = policy;
    emit NamingPolicyChanged(policy);
}

void KTBatchManager::SetWriteToFormatPolicy(WriteToFormatPolicy policy)
{
    int& stored = d->policies[KTBatchManagerPrivate::WriteToFormat];
    if (stored == policy)
        return;
    stored = policy;
    emit WriteToFormatChanged(policy);
}

// ---- input actions and hooks --------------------------------------------------------

void KTBatchManager::RegisterInputAction(QAction* action, int index)
{
    if (!action)
        return;
    // An action already in the list keeps its place, even if it comes with another index.
    for (const KTBatchManagerPrivate::InputAction& entry : qAsConst(d->inputActions))
        if (entry.action == action)
            return;
    // Keeps the list ascending by index, with equal indices in order of registration. With 10, 20,
    // 20 present, a new 15 goes to position 1 and a new 20 to position 3.
    int position = 0;
    while (position < d->inputActions.size() && d->inputActions.at(position).index <= index)
        ++position;
    d->inputActions.insert(position, { index, action });
    connect(action, &QObject::destroyed, this, &KTBatchManager::OnInputActionDestroyed);
    emit InputActionRegistered(action, index);
}

void KTBatchManager::UnregisterInputAction(QAction* action)
{
    for (int i = 0; i < d->inputActions.size(); ++i) {
        if (d->inputActions.at(i).action == action) {
            // Removed before the signal, so receivers that call GetInputActions see the list
            // without it.
            d->inputActions.removeAt(i);
            disconnect(action, &QObject::destroyed, this, &KTBatchManager::OnInputActionDestroyed);
            emit InputActionUnregistered(action);
            return;
        }
    }
}

QList<QAction*> KTBatchManager::GetInputActions() const
{
    QList<QAction*> actions;
    for (const KTBatchManagerPrivate::InputAction& entry : qAsConst(d->inputActions))
        actions << entry.action;
    return actions;
}

// Emits no InputActionUnregistered, unlike the explicit call: the action is already being
// destroyed and must not be handed to receivers.
void KTBatchManager::OnInputActionDestroyed(QObject* object)
{
    for (int i = 0; i < d->inputActions.size(); ++i) {
        if (d->inputActions.at(i).action == object) {
            d->inputActions.removeAt(i);
            return;
        }
    }
}

// Holds one handler at a time; a new one replaces the old, which is not deleted. Disconnecting
// first also keeps a handler registered twice from being connected twice.
void KTBatchManager::RegisterInputUpdateHandler(KTInputUpdateHandler* handler)
{
    if (d->updateHandler)
        disconnect(d->updateHandler, &QObject::destroyed, this, &KTBatchManager::OnInputUpdateHandlerDestroyed);
    d->updateHandler = handler;
    if (handler)
        connect(handler, &QObject::destroyed, this, &KTBatchManager::OnInputUpdateHandlerDestroyed);
}

void KTBatchManager::UnregisterInputHandler()
{
    RegisterInputUpdateHandler(nullptr);
}

KTBatchManager::KTInputUpdateHandler* KTBatchManager::InputUpdateHandler() const
{
    return d->updateHandler;
}

// Follows the replacement rule of the update handler; null clears the entry.
void KTBatchManager::RegisterDragAndDropHandler(KTInputDnDHandler* handler)
{
    if (d->dndHandler)
        disconnect(d->dndHandler, &QObject::destroyed, this, &KTBatchManager::OnDnDHandlerDestroyed);
    d->dndHandler = handler;
    if (handler)
        connect(handler, &QObject::destroyed, this, &KTBatchManager::OnDnDHandlerDestroyed);
}

void KTBatchManager::UnregisterDragAndDropHandler()
{
    RegisterDragAndDropHandler(nullptr);
}

KTBatchManager::KTInputDnDHandler* KTBatchManager::InputDragAndDropHandler() const
{
    return d->dndHandler;
}

void KTBatchManager::OnInputUpdateHandlerDestroyed(QObject* object)
{
    // The comparison keeps the end of some other object from clearing the current handler.
    if (d->updateHandler == object)
        d->updateHandler = nullptr;
}

void KTBatchManager::OnDnDHandlerDestroyed(QObject* object)
{
    if (d->dndHandler == object)
        d->dndHandler = nullptr;
}

// ---- hooks ------------------------------------------------------------------------------

KTBatchManager::KTInputUpdateHandler::KTInputUpdateHandler(QObject* parent) : QObject(parent) {}

KTBatchManager::KTInputUpdateHandler::~KTInputUpdateHandler() = default;

void KTBatchManager::KTInputUpdateHandler::Update(KTBatchInputModel* pModel, const QModelIndex& id,
                                                  bool ignoreModificationTime)
{
    DoUpdate(pModel, id, ignoreModificationTime);
}

KTBatchManager::KTInputDnDHandler::KTInputDnDHandler(QObject* parent) : QObject(parent) {}

KTBatchManager::KTInputDnDHandler::~KTInputDnDHandler() = default;

bool KTBatchManager::KTInputDnDHandler::IsAccept(const QMimeData& data) const
{
    return DoIsAccept(data);
}

void KTBatchManager::KTInputDnDHandler::DropData(KTBatchInputModel* pModel, const QMimeData& data)
{
    DoDropData(pModel, data);
}

// ---- testing seam -------------------------------------------------------------------------

void KTBatchManagerTesting::SetConnectionDeadline(int msecs)
{
    // Zero or a negative value restores 25000. Start reads the value when it opens a pipe session,
    // so a running deadline is not affected.
    KTBatchManagerPrivate::connectionDeadline = msecs > 0 ? msecs : kConnectionDeadline;
}

qint64 KTBatchManagerTesting::ProgramProcessId()
{
    // Returns -1 without a manager or process object; QProcess itself reports 0 while nothing is
    // running.
    KTBatchManager* manager = KTBatchManagerPrivate::instance;
    if (!manager || !manager->d || !manager->d->serverProcess)
        return -1;
    return manager->d->serverProcess->processId();
}

void KTBatchManagerTesting::SetExpectedPeer(qint64 pid)
{
    // Read when Start opens its next pipe session; an open one keeps the peer it was given.
    KTBatchManagerPrivate::expectedPeer = pid;
}

int KTBatchManagerTesting::LastProgramExit()
{
    // Static, so it can still be read after ReleaseInstance has destroyed the manager.
    return KTBatchManagerPrivate::lastProgramExit;
}
