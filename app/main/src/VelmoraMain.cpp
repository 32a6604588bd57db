#include "VelmoraMain.h"

#include "AVX2LIB.h"
#include "HeartbeatWorker.h"
#include "KTApplication.h"
#include "KTFileIOManager.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTStartDlg.h"
#include "MainWindow.h"
#include "KTShellTesting.h"
#include "VLBatchProgram_p.h"
#include "TabletProperties.h"
#include "VLCommonInfo.h"
#include "VLCompose.h"
#include "VLCrashHandlers.h"
#include "VLDiagnostics.h"
#include "VLRawLibraryUpdate.h"
#include "VLRuntimeFolder.h"
#include "VLSettingsFileAccess.h"
#include "VLSingleInstanceLock.h"
#include "VLVersion.h"
#include "VLTemporaryFolder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCipher>
#include <QSslConfiguration>

#include <exception>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace VLProgram {

const QString VersionText = QString::fromLatin1(VLVersion::kText);
const QString BuildText = QString::fromLatin1(VLVersion::kBuild)
                              .replace(QStringLiteral("[PRODUCT_BUILD_NUMBER]"), QStringLiteral("999999"));
const QString SingleInstanceKey = QStringLiteral("6f1c2a9e-4b7d-4e21-9a3c-58d0b7e4f213");
const QString SingleInstancePipe = QStringLiteral("VelmoraIPC");
const QString OpenFileMessage = QStringLiteral("Open file");
const QString WatchdogProgram = QStringLiteral("VLWatchDog");
const QString WatchdogServer = QStringLiteral("VLWatchDogServer");
const QString RestartProgram = QStringLiteral("Velmora");
const QString MessageBoxTitle = QStringLiteral("Velmora");

} // namespace VLProgram

namespace {

void ShowCritical(const QString& text)
{
    KTMessageBox::Critical(nullptr, VLProgram::MessageBoxTitle, text, KTMessageBox::Close, KTMessageBox::Close);
}

// Another process shows the message, so it reaches the user after this one
// has gone.
void StartWithMessage(const QString& text)
{
    QProcess::startDetached(ProgramBesideThisOne(VLProgram::RestartProgram),
                            {QStringLiteral("-w"), EncodeRelayedMessage(text)});
}

void DeleteKillMeFiles()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.killme")}, QDir::Files);
    for (const QString& name : names)
        QFile::remove(folder + QDir::separator() + name);
}

// Hands the files to the running instance and waits until it has read
// them; a running instance that does not answer ends this process quietly.
int HandOverFiles(KTApplication& app, const QStringList& files)
{
    if (!app.SendIPCMessage(VLProgram::OpenFileMessage, KTApplication::SerializeFileNames(files), true))
        return VLProgram::ExitOk;
    return app.exec();
}

int RefuseSecondInstance()
{
    ShowCritical(QCoreApplication::translate("QObject", "Cannot start more than one applications."));
    EnsureWatchdog();
    return VLProgram::ExitOk;
}

// The start dialog leads the first instance to its window; a test's start
// step takes its place.
std::unique_ptr<KTStartDlg> ShowStartDialog(std::shared_ptr<KTMainWindow>* holder)
{
    if (KTShellTesting::RunStartStep())
        return nullptr;
    auto dialog = std::make_unique<KTStartDlg>(holder, GetStartupScreen());
    dialog->show();
    return dialog;
}

// Shutdown steps 1 and 2 (the heartbeat and the vector library) also end the
// relay and refusal paths, which start a watchdog too: a heartbeat thread left
// running would outlive the application object, and the watchdog would take
// the quiet end for a crash.
struct HeartbeatEnd
{
    bool sayStop = true;
    ~HeartbeatEnd() { StopHeartbeat(sayStop); }
};

} // namespace

QString GetBuildNumber()
{
    QString number = VLProgram::BuildText;
    return number.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

namespace {

// The command line as the system gave it: the application object's own list
// is text, and a name that is no valid text in the system's encoding comes
// out of it changed.
QList<QByteArray>& RawArguments()
{
    static QList<QByteArray> arguments;
    return arguments;
}

// A name that does not survive the way to text and back names another file
// (or none) once it is text, and every reader takes its file by text: such a
// file is not opened, and the user hears why.
void ReportUntranslatableNames()
{
    static bool reported = false;
    if (std::exchange(reported, true))
        return;
    for (const QByteArray& raw : qAsConst(RawArguments())) {
        if (raw.startsWith('-') || QFile::encodeName(QFile::decodeName(raw)) == raw)
            continue;
        struct stat status;
        if (::stat(raw.constData(), &status) != 0)
            continue;
        const QString shown = QFile::decodeName(raw);
        VL_LOG(QStringLiteral("The file \"%1\" named on the command line is not opened: its name is not valid "
                              "text in the system's encoding (%2).")
                   .arg(shown, QString::fromLatin1(raw.toPercentEncoding("/"))));
        KTMessageBox::WarnOnce(QStringLiteral("command line:") + QString::fromLatin1(raw.toHex()),
                               QCoreApplication::translate("QObject", "Warning"),
                               QCoreApplication::translate("QObject",
                                                           "The file \"%1\" cannot be opened: its name is not valid "
                                                           "text in the system's encoding. Rename it and open it again.")
                                   .arg(shown));
    }
}

} // namespace

QStringList GetExistingFileArguments()
{
    ReportUntranslatableNames();
    return ExistingFileArguments(QCoreApplication::arguments().mid(1));
}

QStringList ExistingFileArguments(const QStringList& arguments)
{
    QStringList files;
    // Absolute: a running instance that takes them over resolves a relative
    // name against its own folder, and would open another file or none.
    for (const QString& argument : arguments) {
        const QFileInfo file(argument);
        if (file.exists())
            files.append(file.absoluteFilePath());
    }
    return files;
}

void ReportMissingFileArguments(const QStringList& arguments)
{
    QStringList missing;
    for (const QString& argument : arguments) {
        const QFileInfo file(argument);
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')) || file.exists() || file.isSymLink())
            continue;
        missing.append(file.absoluteFilePath());
        VL_LOG(QStringLiteral("The file \"%1\" named on the command line does not exist; it is not opened.")
                   .arg(file.absoluteFilePath()));
    }
    if (missing.isEmpty())
        return;
    constexpr int shown = 5;
    QString names = missing.mid(0, shown).join(QLatin1Char('\n'));
    if (missing.size() > shown)
        names += QLatin1Char('\n') + QCoreApplication::translate("QObject", "and %1 more").arg(missing.size() - shown);
    KTMessageBox::WarnOnce(QStringLiteral("command line: missing files"),
                           QCoreApplication::translate("QObject", "Warning"),
                           QCoreApplication::translate("QObject", "These files named on the command line do not exist "
                                                                  "and are not opened:\n%1")
                               .arg(names));
}

QString DecodeRelayedMessage(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("No message");
    return QString::fromUtf8(QByteArray::fromHex(value.toLatin1()));
}

QString EncodeRelayedMessage(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

QString ProgramBesideThisOne(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}

int VelmoraMain(int& argc, char** argv)
{
    // 1-2: the application object in its light form.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    RawArguments().clear();
    for (int i = 1; i < argc; ++i)
        RawArguments().append(QByteArray(argv[i]));
    auto app = std::make_unique<KTApplication>(argc, argv, true);

    // 3-4: the command line (an unknown option ends the process with 1).
    auto parser = std::make_unique<QCommandLineParser>();
    parser->addOption(QCommandLineOption(QStringList{QStringLiteral("w")}, QStringLiteral("-"), QStringLiteral("-")));
    parser->process(*app);
    app->LoadUserLanguage();

    HeartbeatEnd heartbeat;

    // 5: a message an earlier process handed over.
    if (parser->isSet(QStringLiteral("w"))) {
        ShowCritical(DecodeRelayedMessage(parser->value(QStringLiteral("w"))));
        EnsureWatchdog();
        return VLProgram::ExitOk;
    }

    // 6-9.
    app->SendOpenStatistic();
    const bool avx2 = VLCommonInfo::isAVX2();
    VL_INFO(QStringLiteral("AVX2: %1").arg(avx2 ? QStringLiteral("Supported") : QStringLiteral("Not supported")));
    loadAVX2Functions(avx2);
    AVX2LIB::Instance();
    qRegisterMetaType<Tablet::TabletProperties>("Tablet::TabletProperties");
    std::set_terminate(TerminateWithMessage);

    // 10: the single-instance check, one instance per user and display. Only
    // a lock another instance holds refuses the start: without a lock (no
    // private folder for it) this one runs, and the log says why.
    auto instanceLock = std::make_unique<VLSingleInstanceLock>(VLRuntimeFolder::PerDisplay(VLProgram::SingleInstanceKey));
    const VLSingleInstanceLock::State instance = instanceLock->Acquire();
    if (instance == VLSingleInstanceLock::HeldByAnother) {
        const QStringList files = GetExistingFileArguments();
        if (files.isEmpty())
            return RefuseSecondInstance();
        heartbeat.sayStop = false;
        return HandOverFiles(*app, files);
    }

    // 11-13 and the shutdown up to the release of the windows run under one
    // guard: an exception there restarts the program with a message.
    int result = VLProgram::ExitOk;
    std::shared_ptr<KTMainWindow> topLevel;
    std::unique_ptr<KTStartDlg> startDialog;
    try {
        app->InitLog();
        // What the settings files had to say since the start (a FIFO at
        // "user.ini" is met while the theme loads) and every notice until
        // the main window shows waits for that window, in front of which it
        // is shown (made now, it would stand below it, unseen); later
        // notices come as they come.
        // A notice may come from a worker thread that reads a setting: the
        // box is shown on the interface thread.
        KTMessageBox::HoldNotices();
        VLSettingsFileAccess::SetNoticePresenter([](const QString& key, const QString& title, const QString& text) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [key, title, text] { KTMessageBox::WarnOnce(QStringLiteral("settings:") + key, title, text); },
                Qt::AutoConnection);
        });
        VLRuntimeFolder::LogChoice();
        if (instance == VLSingleInstanceLock::Unavailable)
            VL_LOG(QStringLiteral("No single-instance lock can be taken: this instance runs without one"));
        QSslConfiguration::supportedCiphers();
        RemoveStaleFilesOfEarlierRuns();
        if (!CheckTemporaryFolder())
            return VLProgram::ExitTemporaryFolder;
        DeleteKillMeFiles();

        app->InitManagers();
        VLRawLibraryUpdate::ApplyLocation();

        app->InitLog();
        InstallCrashHandlers();
        startDialog = ShowStartDialog(&topLevel);
        EnsureWatchdog();
        result = app->exec();
        // No window is shown any more: what the exit meets goes to the log.
        VLSettingsFileAccess::SetNoticePresenter(nullptr);

        StopHeartbeat(true);
        AVX2LIB::FreeInstance();
        VL_LOG(QStringLiteral("main loop leave"));
        VL_LOG(QStringLiteral("end application"));
        startDialog.reset();
        topLevel.reset();
        RemoveEmptyPageFolder();
    } catch (const std::exception& error) {
        StartWithMessage(QCoreApplication::translate("QObject", "Unexpected error."));
        VL_LOG(QStringLiteral("Unexpected error: '%1'").arg(QString::fromLocal8Bit(error.what())));
        AskBatchProgramToQuit();
        heartbeat.sayStop = false;
        result = VLProgram::ExitUnexpectedError;
    } catch (...) {
        StartWithMessage(QCoreApplication::translate("QObject", "Unknown error."));
        VL_LOG(QStringLiteral("Unknown error."));
        AskBatchProgramToQuit();
        heartbeat.sayStop = false;
        result = VLProgram::ExitUnknownError;
    }

    VLSettingsFileAccess::SetNoticePresenter(nullptr);
    instanceLock.reset();
    parser.reset();
    StopHeartbeat(heartbeat.sayStop);
    app.reset();
    return result;
}
