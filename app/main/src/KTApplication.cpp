#include "KTApplication.h"

#include "KTApplication_p.h"
#include "KTBatchManager.h"
#include "VLBatchProgram_p.h"
#include "KTDocumentFactory.h"
#include "KTDocumentUtilizer.h"
#include "KTFileIOManager.h"
#include "KTMessageBox.h"
#include "KTPipeSession.h"
#include "KTResource.h"
#include "KTShellTesting.h"
#include "KTStyleManager.h"
#include "KestCommand.h"
#include "VLAdjustmentManager.h"
#include "VLBrushToolManager.h"
#include "VLCMSManager.h"
#include "VLCommonInfo.h"
#include "VLDiagnostics.h"
#include "VLImageFileManager.h"
#include "VLLogFile.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLHandOverServer.h"
#include "VLRuntimeFolder.h"
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VelmoraMain.h"

#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QDataStream>
#include <QImage>
#include <QJsonObject>
#include <QTextStream>
#include <QtConcurrentRun>

#include <exception>
#include <new>

namespace {

const QString kRateActiveTime = QStringLiteral("RateActiveTime");

} // namespace

// ---------------------------------------------------------------------------
// Helpers

QString InstallStructureText(const QStringList& folders, bool recursive)
{
    QString text;
    QTextStream out(&text);
    out << "Application file set:" << '\n';
    QStringList work = folders;
    while (!work.isEmpty()) {
        const QString folder = work.takeFirst();
        out << folder << '\n';
        const QDir dir(folder);
        const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& file : files)
            out << folder << '/' << file << '\n';
        if (recursive) {
            const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& sub : subfolders)
                work.append(folder + QLatin1Char('/') + sub);
        }
    }
    out << '\n';
    out.flush();
    return text;
}

QStringList InstalledLayoutFolders(const QString& installFolder)
{
    QStringList folders;
    for (const char* name : {"bin", "lib", "plugins", "Resources"}) {
        const QString folder = installFolder + QLatin1Char('/') + QLatin1String(name);
        if (QDir(folder).exists())
            folders.append(folder);
    }
    return folders;
}

void KTApplicationPrivate::Accumulate()
{
    if (activeSince.isNull())
        return;
    const QDateTime now = KTShellTesting::Now();
    const qint64 seconds = activeSince.secsTo(now);
    if (seconds <= 0)
        return;
    const quint64 stored = VLApplication::GetUserValue(kRateActiveTime, 0).toULongLong();
    VLApplication::SetUserValue(kRateActiveTime, stored + quint64(seconds));
    activeSince = now;
    activeSeconds += quint64(seconds);
}

void KTApplicationPrivate::HandleEscapedException(const QString& text)
{
    KTMessageBox::Critical(nullptr, KTApplication::translate("QObject", "Velmora"), text, KTMessageBox::Close,
                           KTMessageBox::Close);
    AskBatchProgramToQuit();
    QApplication::closeAllWindows();
}

// ---------------------------------------------------------------------------
// Object

KTApplication::KTApplication(int& argc, char** argv, bool light)
    : VLApplication(argc, argv), d(new KTApplicationPrivate(this))
{
    d->light = light;
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Montserrat-SemiBold.ttf"));
    LoadTheme();
    KTResource::InitResource();
    connect(this, &KTApplication::FinishIPCMessageSession, this, &KTApplication::OnFinishIPCMessageSession,
            Qt::QueuedConnection);
}

KTApplication::~KTApplication()
{
    OnReleaseIPCServer();
    delete d->clientSession.data();
    if (d->installStructureWatcher) {
        d->installStructureWatcher->waitForFinished();
        delete d->installStructureWatcher;
        d->installStructureWatcher = nullptr;
    }
    StopStatisticsEvents();

    VLCMSManager::ReleaseInstance();
    KTStyleManager::ReleaseInstance();
    KTBatchManager::ReleaseInstance();
    KTFileIOManager::Stop();
    VLBrushToolManager::ReleaseInstance();
    KTDocumentUtilizer::ReleaseInstance();
    KTDocumentFactory::ReleaseInstance();
    VLAdjustmentManager::ReleaseInstance();
    VLImageFileManager::ReleaseInstance();

    VL_LOG(QStringLiteral("Release application instance."));

    VLMenuManager::ReleaseInstance();
    VLRecentManager::ReleaseInstance();
    if (d->logStarted)
        RestoreConsoleLogging();
    VLToolBarManager::ReleaseInstance();
    VLToolGroupManager::ReleaseInstance();
    // The main window that held the tool widgets' content is gone by now.
    VLToolWidgetManager::ReleaseInstance();

    delete d;
    d = nullptr;
}

KTApplication* KTApplication::GetInstance()
{
    return qobject_cast<KTApplication*>(QCoreApplication::instance());
}

void KTApplication::InitManagers()
{
    d->activeSince = KTShellTesting::Now();

    VLToolGroupManager::InitInstance();
    VLToolBarManager::InitInstance();
    VLToolWidgetManager::InitInstance();
    VLMenuManager::InitInstance();
    VLRecentManager::InitInstance();

    LoadPatterns(GetResourcePath() + QStringLiteral("/texture"));

    VLCMSManager::InitInstance(QDir::toNativeSeparators(GetResourcePath() + QStringLiteral("/colormanagement")));
    VLCMSManager::GetInstance()->SetWorkingRGBIndex(GetUserValue(WorkingProfileID, 8).toInt());

    VLImageFileManager::InitInstance();
    KTStyleManager::InitInstance();

    KestCommand::SetIcon(QStringLiteral("default"),
                         QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:history_default_24.png"))));
}

bool KTApplication::StartInitialization()
{
    if (!d->installStructureWatcher) {
        QDir install(applicationDirPath());
        install.cdUp();
        const QStringList folders = InstalledLayoutFolders(install.absolutePath());
        d->installStructureWatcher = new QFutureWatcher<void>(this);
        connect(d->installStructureWatcher, &QFutureWatcher<void>::finished, this,
                &KTApplication::OnInstallStructureFinished);
        d->installStructureWatcher->setFuture(QtConcurrent::run(
            [folders] { VLDiagnostics::Information(InstallStructureText(folders, true)); }));
    }

    KTBatchManager::InitInstance(GetUserDataFolder());
    VLBrushToolManager::InitInstance();
    VLAdjustmentManager::InitInstance();
    KTDocumentFactory::InitInstance();
    // Closed documents wind down on the disposer's thread, not on this one.
    KTDocumentUtilizer::InitInstance();
    KTFileIOManager::InitInstance();
    KTStyleManager::InitInstance();

    LoadPlugins();
    return true;
}

void KTApplication::LoadStyleData()
{
    KTStyleManager* styles = KTStyleManager::Instance();
    if (!styles)
        return;
    styles->SetSettingsPath(QDir::toNativeSeparators(GetResourcePath() + QStringLiteral("/settings/")));
    styles->SetAppDataPath(GetUserDataFolder());
    if (!styles->Deserialize())
        VL_LOG(QStringLiteral("Error to deserialize style manager's data."));
}

void KTApplication::LoadUserLanguage()
{
    LoadLanguage(GetUserValue(LanguageIndex, GetDefaultLanguage()).toString());
}

void KTApplication::SendOpenStatistic()
{
    SendStatisticsEvent(QStringLiteral("app_open"), 1);
    connect(this, &QCoreApplication::aboutToQuit, this, &KTApplication::SendFinishStatistic, Qt::DirectConnection);
}

QJsonDocument KTApplication::FinishStatisticEvent() const
{
    quint64 seconds = d->activeSeconds;
    if (!d->activeSince.isNull()) {
        const qint64 current = d->activeSince.secsTo(KTShellTesting::Now());
        if (current > 0)
            seconds += quint64(current);
    }
    QJsonObject properties;
    properties.insert(QStringLiteral("active_session_length"), qint64(seconds / 60));
    properties.insert(QStringLiteral("max_swap_size"), -1);
    QJsonObject root;
    root.insert(QStringLiteral("event_type"), QStringLiteral("app_closed"));
    root.insert(QStringLiteral("event_properties"), properties);
    return QJsonDocument(root);
}

quint64 KTApplication::ActiveSeconds() const
{
    return d->activeSeconds;
}

void KTApplication::SendFinishStatistic()
{
    SendStatisticsEvent(FinishStatisticEvent());
}

void KTApplication::InitLog()
{
    OpenLogFile();
    VL_INFO(QStringLiteral("OS Name: %1").arg(VLCommonInfo::getOSInfo().productName));
    d->logStarted = true;
}

void KTApplication::SetColorPickerPanel(KTWidget* panel)
{
    VLApplication::SetColorPickerPanel(panel);
}

void KTApplication::SetColorWidget(VLColorWidget* widget)
{
    VLApplication::SetColorWidget(widget);
}

void KTApplication::LogInstallStructure(const QString& folder, bool recursive)
{
    VL_INFO(InstallStructureText({folder}, recursive));
}

// ---------------------------------------------------------------------------
// The single-instance hand-over

QByteArray KTApplication::SerializeFileNames(const QStringList& fileNames)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << fileNames;
    return payload;
}

bool KTApplication::ReadFileNames(const QByteArray& payload, QStringList* fileNames)
{
    fileNames->clear();
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_5_15);
    in.startTransaction();
    qint32 count = 0;
    in >> count;
    // Every name takes at least its 4-byte length, so a count the rest of
    // the payload cannot hold is refused before anything is reserved.
    const qint64 bytesLeft = qint64(payload.size()) - 4;
    if (in.status() != QDataStream::Ok || count < 0 || count > kMaxHandedOverFiles || count > bytesLeft / 4)
        return false;
    QStringList names;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        if (in.status() != QDataStream::Ok)
            return false;
        if (!name.isEmpty())
            names.append(name);
    }
    if (!in.commitTransaction())
        return false;
    *fileNames = names;
    return true;
}

QString KTApplication::IPCServerName()
{
    return VLRuntimeFolder::SocketPath(VLRuntimeFolder::PerDisplay(VLProgram::SingleInstancePipe));
}

bool KTApplication::SendIPCMessage(const QString& message, const QByteArray& data, bool quitAfter)
{
    d->quitAfterIPCSession = quitAfter;
    const QString name = IPCServerName();
    if (name.isEmpty())
        return false;
    auto* session = new KTPipeSession(name, this);
    connect(session, &KTPipeSession::MessageSent, this, &KTApplication::OnIPCMessageSent, Qt::QueuedConnection);
    connect(session, &KTPipeSession::SessionDown, this, &KTApplication::OnIPCSessionDown, Qt::QueuedConnection);
    if (!session->WaitForConnected(1000)) {
        delete session;
        return false;
    }
    delete d->clientSession.data();
    d->clientSession = session;
    session->Send(message, data);
    return true;
}

void KTApplication::StartIPCServer()
{
    if (d->ipcServer)
        return;
    const QString name = IPCServerName();
    auto* server = new VLHandOverServer(this);
    // Every connection is read on the server's own thread; the messages come
    // here queued, after their connections have been answered.
    connect(server, &VLHandOverServer::MessageRead, this, &KTApplication::OnSessionMessage, Qt::QueuedConnection);
    if (name.isEmpty() || !server->Listen(name)) {
        VL_LOG(QStringLiteral("Error to listen pipe: %1").arg(VLProgram::SingleInstancePipe));
        delete server;
        return;
    }
    d->ipcServer = server;
    VL_LOG(QStringLiteral("IPC server has started."));
    connect(this, &QCoreApplication::aboutToQuit, this, &KTApplication::OnReleaseIPCServer, Qt::UniqueConnection);
}

bool KTApplication::IsIPCServerListening() const
{
    return d->ipcServer != nullptr;
}

void KTApplication::OnSessionMessage(QString message, QByteArray data)
{
    if (!d->ipcServer || sender() != d->ipcServer)
        return;
    if (message != VLProgram::OpenFileMessage)
        return;
    QStringList names;
    if (!ReadFileNames(data, &names))
        VL_LOG(QStringLiteral("A malformed list of file names was handed over: ignored"));
    if (!names.isEmpty())
        emit IncomingFileNames(names);
}

void KTApplication::OnReleaseIPCServer()
{
    delete d->ipcServer;
    d->ipcServer = nullptr;
}

void KTApplication::OnIPCMessageSent()
{
    if (sender() && sender() == d->clientSession.data())
        emit FinishIPCMessageSession(sender());
}

void KTApplication::OnIPCSessionDown()
{
    if (sender() && sender() == d->clientSession.data())
        d->EndClientSession(d->clientSession.data());
}

void KTApplication::OnFinishIPCMessageSession(QObject* session)
{
    if (session && session == d->clientSession.data())
        d->EndClientSession(d->clientSession.data());
}

void KTApplicationPrivate::EndClientSession(KTPipeSession* session)
{
    if (session->IsConnected())
        return;
    clientSession.clear();
    delete session;
    if (quitAfterIPCSession)
        QCoreApplication::quit();
}

void KTApplication::OnInstallStructureFinished()
{
    if (d->installStructureWatcher) {
        d->installStructureWatcher->deleteLater();
        d->installStructureWatcher = nullptr;
    }
}

bool KTApplication::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ApplicationDeactivate:
    case QEvent::Close:
        d->Accumulate();
        break;
    case QEvent::ApplicationActivate:
        if (!d->activeSince.isNull())
            d->activeSince = KTShellTesting::Now();
        break;
    default:
        break;
    }
    return VLApplication::event(e);
}

bool KTApplication::notify(QObject* receiver, QEvent* e)
{
    // A close whose handler did not come to its end is refused: the window
    // stays with what it holds, since the question about its changes may
    // not have been answered (a close event is accepted until a handler
    // says otherwise, so the quit went on without it).
    const auto refuseClose = [e] {
        if (e->type() == QEvent::Close)
            e->ignore();
    };
    try {
        return VLApplication::notify(receiver, e);
    } catch (const std::bad_alloc&) {
        refuseClose();
        d->HandleEscapedException(translate("QObject", "Not enough memory to continue. Please close some files."));
    } catch (const std::exception&) {
        refuseClose();
        d->HandleEscapedException(translate("QObject", "Unexpected error."));
    } catch (...) {
        refuseClose();
        d->HandleEscapedException(translate("QObject", "Unexpected unknown error."));
    }
    return false;
}
