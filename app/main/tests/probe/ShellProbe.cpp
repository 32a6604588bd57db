// The shell with scripted answers, run by the shell tests in separate
// processes, with the command line of the program itself. The environment
// tells it what the world looks like:
//   VL_PROBE_FREE      bytes free for every folder (default: plenty)
//   VL_PROBE_FREE_AT   "folder=bytes;..." for folders under these ones
//   VL_PROBE_ANSWERS   answers to the message boxes in order: select, exit
//                      (any other answer closes the box)
//   VL_PROBE_SELECT    "folder;folder;..." chosen in the folder dialogs in
//                      order ("-" cancels)
//   VL_PROBE_MODE      what happens where the start dialog goes: quit (the
//                      loop ends at once), hold (runs until a signal), ipc
//                      (serves the single-instance channel, prints
//                      "FILES a|b" for the first files handed over and
//                      quits), ipc-modal (as ipc, but once listening the
//                      first instance sits in a warning that blocks its GUI
//                      thread, printing "MODAL", until a line arrives on its
//                      input), window (the real start dialog; prints
//                      "REPORT component|problem" for a component report,
//                      "WINDOW" when the main window shows, then quits),
//                      segv, segv-then-segv, segv-then-fpe and
//                      segv-then-abort (a second fault, an abort, while the
//                      report is written), segv-locked (a
//                      fault while another thread keeps the crash lock), throw,
//                      throwint, pure, abort
//   VL_PROBE_EVENTS    a file that receives the usage events, one a line
//   VL_PROBE_FOREIGN   a folder taken to belong to another user (uid 65534)
// It prints "BOX <title>|<text>" for every message box shown, then "OVER
// <class>" naming the class of the window it stands in front of ("-" for
// none), and "READY" when the event loop is about to run.
#include "KTApplication.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTStartDlg.h"
#include "VLCrashHandlers.h"
#include "VLCrashReport_p.h"
#include "KTShellTesting.h"
#include "VLRuntimeFolder.h"
#include "VLStatisticsService.h"
#include "VLTemporaryFolderSelection.h"
#include "VelmoraMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

QString Env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Usage events go to a file, and the end of the loop waits until the last
// one is there (the worker delivers them on its own thread).
class RecordingService : public VLStatisticsService
{
public:
    explicit RecordingService(const QString& file) : m_file(file) {}
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        QFile out(m_file);
        if (out.open(QIODevice::Append))
            out.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = m_closed || event.value("event").toString() == "app_closed";
        m_wake.notify_all();
    }
    void WaitForClosed()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_closed; });
    }

private:
    QString m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_closed = false;
};

// Quits once the program's window has shown.
class WindowWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<KTMainWindow*>(watched)) {
            std::printf("WINDOW\n");
            std::fflush(stdout);
            QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

// The runtime's entry for a call of a pure virtual function; the one that
// answers is the program's own.
extern "C" void __cxa_pure_virtual();

namespace {

void WriteNowhere()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void DivideByZero()
{
    volatile int dividend = 7;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    (void)quotient;
}

// Aborts the first time only, as the unwinder does on a damaged stack.
void AbortOnce()
{
    static bool aborted = false;
    if (!aborted) {
        aborted = true;
        std::abort();
    }
}

void StartStep(const QString& mode, RecordingService* service)
{
    if (service) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [service] { service->WaitForClosed(); });
    }
    std::printf("READY\n");
    std::fflush(stdout);
    if (mode == "hold")
        return;
    if (mode == "ipc" || mode == "ipc-modal") {
        KTApplication* app = KTApplication::GetInstance();
        QObject::connect(app, &KTApplication::IncomingFileNames, [](const QStringList& files) {
            std::printf("FILES %s\n", qUtf8Printable(files.join('|')));
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        app->StartIPCServer();
        std::printf("LISTENING\n");
        std::fflush(stdout);
        if (mode == "ipc-modal") {
            QTimer::singleShot(0, app, [] {
                KTMessageBox::Warning(nullptr, "Velmora", "Busy", KTMessageBox::Close, KTMessageBox::Close);
            });
        }
        return;
    }
    if (mode == "segv-then-segv")
        VLCrashReport::SetReportStepForTesting(WriteNowhere);
    if (mode == "segv-then-fpe")
        VLCrashReport::SetReportStepForTesting(DivideByZero);
    if (mode == "segv-then-abort")
        VLCrashReport::SetReportStepForTesting(AbortOnce);
    if (mode == "segv-locked") {
        std::mutex mutex;
        std::condition_variable held;
        bool locked = false;
        std::thread([&] {
            HoldCrashLockForTesting();
            {
                std::lock_guard<std::mutex> guard(mutex);
                locked = true;
            }
            held.notify_all();
            for (;;)
                ::pause();
        }).detach();
        std::unique_lock<std::mutex> lock(mutex);
        held.wait(lock, [&] { return locked; });
    }
    if (mode.startsWith("segv"))
        WriteNowhere();
    if (mode == "throw")
        throw std::runtime_error("boom");
    if (mode == "throwint")
        throw 7;
    if (mode == "pure")
        __cxa_pure_virtual();
    if (mode == "abort")
        std::abort();
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

} // namespace

int main(int argc, char** argv)
{
    KTKernelTesting::SetEnabled(true);
    if (Env("VL_PROBE_MODE") == "ipc-modal") {
        // The user has not closed the box yet: nothing runs on the GUI
        // thread until the test says so.
        KTKernelTesting::AnswerMessageBox([](const KTKernelTesting::MessageBoxCall&) {
            std::printf("MODAL\n");
            std::fflush(stdout);
            // A line, or the end of the input, closes the box. The box
            // waits in poll(), where a signal's handler runs at once in
            // every build: the thread sanitizer holds a signal that comes
            // during a read (of a stream or a bare one) until the read
            // returns, which for a box nobody answers is never. A signal
            // only wakes the wait; the box stays until its input comes.
            pollfd input{STDIN_FILENO, POLLIN, 0};
            for (;;) {
                const int ready = ::poll(&input, 1, -1);
                if (ready < 0 && errno == EINTR)
                    continue;
                char c = 0;
                if (ready <= 0 || ::read(STDIN_FILENO, &c, 1) != 1 || c == '\n')
                    break;
            }
            return 0;
        });
    }
    QStringList answers = Env("VL_PROBE_ANSWERS").split(',', Qt::SkipEmptyParts);
    for (int i = 0; i < 20; ++i) {
        KTKernelTesting::AnswerMessageBox([&answers](const KTKernelTesting::MessageBoxCall& call) {
            QString text = call.text;
            text.replace('\n', "\\n");
            std::printf("BOX %s|%s\n", qUtf8Printable(call.title), qUtf8Printable(text));
            // The window the box stands in front of.
            std::printf("OVER %s\n", call.parent ? call.parent->metaObject()->className() : "-");
            std::fflush(stdout);
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            if (answer == "select")
                return int(call.buttons.value(0));
            if (answer == "exit")
                return int(call.buttons.value(1));
            return 0;
        });
    }
    QStringList choices = Env("VL_PROBE_SELECT").split(';', Qt::SkipEmptyParts);
    for (int i = 0; i < 20; ++i) {
        KTKernelTesting::AnswerDialog([&choices](KTDialog* dialog) {
            const QString choice = choices.isEmpty() ? QStringLiteral("-") : choices.takeFirst();
            std::printf("SELECT %s\n", qUtf8Printable(choice));
            std::fflush(stdout);
            if (choice == "-")
                return 0;
            auto* selection = qobject_cast<VLTemporaryFolderSelection*>(dialog);
            if (!selection)
                return 0;
            selection->SetPath(choice);
            return 1;
        });
    }

    bool ok = false;
    const quint64 plenty = Env("VL_PROBE_FREE").toULongLong(&ok);
    const quint64 everywhere = ok ? plenty : quint64(1) << 40;
    const QStringList places = Env("VL_PROBE_FREE_AT").split(';', Qt::SkipEmptyParts);
    KTShellTesting::SetFreeSpace([everywhere, places](const QString& folder) {
        for (const QString& place : places) {
            const QString prefix = place.section('=', 0, 0);
            if (folder.startsWith(prefix))
                return place.section('=', 1).toULongLong();
        }
        return everywhere;
    });

    const QString foreign = Env("VL_PROBE_FOREIGN");
    if (!foreign.isEmpty()) {
        VLRuntimeFolder::SetOwnerOverrideForTesting(
            [foreign](const QString& path) { return path == foreign ? qint64(65534) : qint64(-1); });
    }

    std::shared_ptr<RecordingService> service;
    if (!Env("VL_PROBE_EVENTS").isEmpty()) {
        service = std::make_shared<RecordingService>(Env("VL_PROBE_EVENTS"));
        VLStatisticsService::Install(service);
    }
    const QString mode = Env("VL_PROBE_MODE").isEmpty() ? QStringLiteral("quit") : Env("VL_PROBE_MODE");
    if (mode == "window") {
        KTStartDlg::SetReportPresenter([](const ComponentErrors& report) {
            for (auto it = report.cbegin(); it != report.cend(); ++it)
                std::printf("REPORT %s|%s\n", qUtf8Printable(it.key()), qUtf8Printable(it.value().first));
            std::fflush(stdout);
        });
        qAddPreRoutine([] {
            auto* watcher = new WindowWatcher;
            watcher->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watcher);
        });
        return VelmoraMain(argc, argv);
    }
    KTShellTesting::SetStartStep([mode, service] { StartStep(mode, service.get()); });
    return VelmoraMain(argc, argv);
}
