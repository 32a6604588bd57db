#include "KTApplication.h"

#include "KTApplication_p.h"
#include "KTBatchManager.h"
#include "VLBatchProgram_p.h"
#include "KTDocumentFactory.h"
#include "KTFileIOManager.h"
#include "KTMessageBox.h"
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
#include "VLStringHelper.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"

#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QImage>
#include <QJsonObject>
#include <QTextStream>
#include <QtConcurrent>

#include <exception>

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
}

KTApplication::~KTApplication()
{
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
    try {
        return VLApplication::notify(receiver, e);
    } catch (const std::exception&) {
        d->HandleEscapedException(translate("QObject", "Unexpected error."));
    } catch (...) {
        d->HandleEscapedException(translate("QObject", "Unexpected unknown error."));
    }
    return false;
}
