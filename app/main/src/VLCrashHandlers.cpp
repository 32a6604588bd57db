#include "VLCrashHandlers.h"

#include "VLApplication.h"
#include "VLBatchProgram_p.h"
#include "VLCrashReport_p.h"
#include "VLDiagnostics.h"
#include "VelmoraMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <thread>
#include <utility>

namespace {

// Lines are prepared at installation, each with the file and line it is
// written for; a handler only copies bytes.
struct Line
{
    char text[160] = {};
};

Line MakeLine(int line, const char* message)
{
    Line result;
    const QByteArray text =
        QString::asprintf("[%s:%d] %s", VLDiagnostics::BaseName(__FILE__), line, message).toUtf8();
    qstrncpy(result.text, text.constData(), sizeof(result.text));
    return result;
}

struct Lines
{
    Line segv, bus, ill, fpe, abort, terminate, pureVirtual, reportFailed, reportPrefix, unheededQuit;
};

Lines& Prepared()
{
    static Lines* lines = new Lines;
    return *lines;
}

// The thread that holds the crash lock, 0 when it is free.
std::atomic<long> g_crashLockOwner{0};
std::atomic<bool> g_installed{false};

// How long a handler waits for the crash lock, in pauses of 1 ms.
constexpr int kCrashLockPatience = 5000;

// The crash lock: a second handler waits until the first has finished. A
// thread that faults while it holds the lock (a crash inside a handler's own
// work) goes on instead of waiting for itself. The wait is bounded: the
// holder may be stuck behind a lock the crashed thread holds (the log lock,
// taken after the crash lock on the event loop's signal path), and a
// handler that waited for ever would turn the crash into a hang; after the
// wait it goes on without the lock.
class CrashLockGuard
{
public:
    CrashLockGuard()
    {
        const long self = long(::syscall(SYS_gettid));
        if (g_crashLockOwner.load(std::memory_order_acquire) == self)
            return;
        long expected = 0;
        for (int waited = 0; !g_crashLockOwner.compare_exchange_weak(expected, self, std::memory_order_acquire);
             ++waited) {
            if (waited >= kCrashLockPatience)
                return;
            expected = 0;
            const timespec pause{0, 1000000};
            ::nanosleep(&pause, nullptr);
        }
        m_owner = true;
    }
    ~CrashLockGuard()
    {
        if (m_owner)
            g_crashLockOwner.store(0, std::memory_order_release);
    }
    CrashLockGuard(const CrashLockGuard&) = delete;
    CrashLockGuard& operator=(const CrashLockGuard&) = delete;

private:
    bool m_owner = false;
};

const Line* LineOf(int signal)
{
    Lines& lines = Prepared();
    switch (signal) {
    case SIGSEGV: return &lines.segv;
    case SIGBUS: return &lines.bus;
    case SIGILL: return &lines.ill;
    case SIGFPE: return &lines.fpe;
    case SIGABRT: return &lines.abort;
    default: return nullptr;
    }
}

// The thread whose fault handler has the crash lock, 0 before any fault.
std::atomic<long> g_faultThread{0};

void FaultHandler(int signal, siginfo_t* info, void*)
{
    const long self = long(::syscall(SYS_gettid));
    if (g_faultThread.load(std::memory_order_acquire) == self) {
        // A crash inside this thread's own handling that the blocked signals
        // do not stop: an abort, which unblocks its signal first (the
        // unwinder aborts on a damaged stack). The user has been told and
        // the report is the first crash's: the process just ends.
        struct sigaction fallback{};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        ::raise(signal);
        return;
    }
    {
        CrashLockGuard guard;
        g_faultThread.store(self, std::memory_order_release);
        // The restart that tells the user comes first: a report written
        // from a damaged process may fault itself, and a second fault here
        // ends the process at once (the fault signals are blocked).
        VLCrashReport::StartRestart();
        if (const Line* line = LineOf(signal))
            VLCrashReport::WriteLogLine(line->text);
        VLCrashReport::Text name;
        if (VLCrashReport::WriteReport(signal, info, name)) {
            VLCrashReport::Text line;
            line.Add(Prepared().reportPrefix.text);
            line.Add(name.CString());
            line.Add("\"");
            VLCrashReport::WriteLogLine(line.CString());
        } else {
            VLCrashReport::Text line;
            line.Add(Prepared().reportFailed.text);
            line.Add(name.CString());
            line.Add("\"");
            VLCrashReport::WriteLogLine(line.CString());
        }
    }
    // The handler reset itself (SA_RESETHAND): the signal, pending until the
    // handler returns, then ends the process with its default action. A real
    // fault would also come back by itself when the instruction runs again.
    ::raise(signal);
}

// SIGINT and SIGTERM: the handler only writes the signal's number into a
// pipe; the event loop does the rest.
int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_signalPending{false};
std::atomic<int> g_pendingSignal{0};
// Posted by the handler for every signal it passes on, and by the event loop
// for every one it takes.
sem_t g_signalPassed;
sem_t g_signalTaken;

// How long the event loop has to take a termination signal before the
// signal's own default action ends the process.
constexpr int kQuitSignalPatienceSeconds = 5;

void QuitSignalHandler(int signal)
{
    if (g_signalPending.exchange(true)) {
        // A second signal: the first was never taken (the event loop does
        // not run), or the program is ending on it already.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    g_pendingSignal.store(signal);
    if (::write(g_signalPipe[1], &byte, 1) != 1)
        g_signalPending.store(false);
    else
        ::sem_post(&g_signalPassed);
    errno = saved;
}

// The GUI thread may be held where nothing returns to the event loop (a
// blocking call, a modal run nobody answers): a thread of its own ends the
// process with the signal's default action when the event loop has not
// taken the signal in time, so a termination signal always ends the program.
void WatchQuitSignals()
{
    for (;;) {
        if (::sem_wait(&g_signalPassed) != 0)
            continue;
        timespec deadline{};
        ::clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += kQuitSignalPatienceSeconds;
        int waited = 0;
        while ((waited = ::sem_timedwait(&g_signalTaken, &deadline)) != 0 && errno == EINTR) {
        }
        if (waited == 0)
            continue;
        const int signal = g_pendingSignal.load();
        {
            CrashLockGuard guard;
            VLCrashReport::WriteLogLine(Prepared().unheededQuit.text);
        }
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

std::function<void()>& QuitSignalAction()
{
    static std::function<void()> action;
    return action;
}

// How many rounds of the event loop a window that stays after a termination
// signal is given to go; then the loop ends with it.
constexpr int kQuitRounds = 100;

// Closes the windows and ends the loop. A window may stay for a while: a
// modal dialog that was up when the signal came refuses the close of the
// window under it until its own loop has returned, so the close is tried
// again from the next round of events until none stays.
void FinishQuit(int rounds)
{
    QApplication::closeAllWindows();
    bool staying = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        staying = staying || (widget->isVisible() && widget->isWindow());
    if (!staying || rounds <= 0) {
        QCoreApplication::quit();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [rounds] { FinishQuit(rounds - 1); }, Qt::QueuedConnection);
}

class VLQuitSignalRelay : public QObject
{
public:
    explicit VLQuitSignalRelay(QObject* parent) : QObject(parent)
    {
        m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnSignal(); });
    }

private:
    void OnSignal()
    {
        unsigned char byte = 0;
        if (::read(g_signalPipe[0], &byte, 1) != 1)
            return;
        const int signal = byte;
        ::sem_post(&g_signalTaken);
        {
            CrashLockGuard guard;
            if (signal == SIGINT) {
                VL_LOG(QStringLiteral("Unexpected int"));
                VLApplication::SendStatisticsEvent(QStringLiteral("app_crash"), 4, {{QStringLiteral("error id"), QStringLiteral("2")}});
            } else {
                VL_LOG(QStringLiteral("Unexpected term"));
                VLApplication::SendStatisticsEvent(QStringLiteral("app_crash"), 4, {{QStringLiteral("error id"), QStringLiteral("3")}});
            }
        }
        // The signal stays pending for good: a second one ends the process
        // at once instead of meeting a shutdown half done.
        if (const std::function<void()> action = QuitSignalAction())
            action();
        FinishQuit(kQuitRounds);
    }

    QSocketNotifier* m_notifier = nullptr;
};

void InstallSignal(int signal, void (*handler)(int, siginfo_t*, void*), bool alternateStack)
{
    struct sigaction action{};
    action.sa_sigaction = handler;
    // A fault inside a handler ends the process with that fault's default
    // action, instead of a nested handler that would replace the report of
    // the first fault and start a second restart.
    sigemptyset(&action.sa_mask);
    for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaddset(&action.sa_mask, fault);
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | (alternateStack ? SA_ONSTACK : 0);
    ::sigaction(signal, &action, nullptr);
}

void InstallAlternateStack()
{
    // Enough for the handler after a stack overflow of the GUI thread.
    static const std::size_t size = std::size_t(SIGSTKSZ) * 4 > 65536 ? std::size_t(SIGSTKSZ) * 4 : 65536;
    static char* stack = static_cast<char*>(std::malloc(size));
    if (!stack)
        return;
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = size;
    ::sigaltstack(&alternate, nullptr);
}

void PrepareOnce()
{
    if (g_installed.exchange(true))
        return;
    Lines& lines = Prepared();
    lines.segv = MakeLine(__LINE__, "Unexpected segv");
    lines.bus = MakeLine(__LINE__, "Unexpected bus");
    lines.ill = MakeLine(__LINE__, "Unexpected ill");
    lines.fpe = MakeLine(__LINE__, "Unexpected fpe");
    lines.abort = MakeLine(__LINE__, "Unexpected abort");
    lines.terminate = MakeLine(__LINE__, "Terminate");
    lines.pureVirtual = MakeLine(__LINE__, "Pure virtual method call");
    lines.reportFailed = MakeLine(__LINE__, "Minidump didn't create. file \"");
    lines.reportPrefix = MakeLine(__LINE__, "Minidump was created in file \"");
    lines.unheededQuit = MakeLine(__LINE__, "A termination signal was not taken by the event loop: the program ends.");
    VLCrashReport::Prepare(VLApplication::GetUserDataFolder(), ProgramBesideThisOne(VLProgram::RestartProgram),
                           QStringLiteral("Unexpected unknown exception."));
}

[[noreturn]] void TerminateHandler()
{
    {
        CrashLockGuard guard;
        VLCrashReport::WriteLogLine(Prepared().terminate.text);
    }
    std::abort();
}

} // namespace

// A pure virtual call anywhere in the process comes here instead of the
// runtime's own report.
extern "C" void __cxa_pure_virtual()
{
    if (g_installed.load()) {
        CrashLockGuard guard;
        VLCrashReport::WriteLogLine(Prepared().pureVirtual.text);
    }
    std::abort();
}

void InstallExceptionHandlers()
{
    PrepareOnce();
    // The invalid-parameter handler and the runtime's abort behaviour have
    // no counterpart here.
    // An abort (a failed check, a fatal message, a corrupted heap, the
    // terminate and pure-call handlers) is a crash like a fault: the user is
    // told and a report is written.
    InstallSignal(SIGABRT, FaultHandler, true);
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0 && QCoreApplication::instance()) {
        new VLQuitSignalRelay(QCoreApplication::instance());
        ::sem_init(&g_signalPassed, 0, 0);
        ::sem_init(&g_signalTaken, 0, 0);
        std::thread(WatchQuitSignals).detach();
        struct sigaction action{};
        action.sa_handler = QuitSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
}

void InstallTerminateHandlers()
{
    PrepareOnce();
    // There is no unexpected handler in this language version.
    std::set_terminate(TerminateHandler);
    InstallAlternateStack();
    InstallSignal(SIGFPE, FaultHandler, true);
    InstallSignal(SIGILL, FaultHandler, true);
    InstallSignal(SIGSEGV, FaultHandler, true);
    InstallSignal(SIGBUS, FaultHandler, true);
}

void SetQuitSignalAction(std::function<void()> action)
{
    QuitSignalAction() = std::move(action);
}

void InstallCrashHandlers()
{
    InstallExceptionHandlers();
    InstallTerminateHandlers();
}

void TerminateWithMessage()
{
    QProcess::startDetached(ProgramBesideThisOne(VLProgram::RestartProgram),
                            {QStringLiteral("-w"),
                             EncodeRelayedMessage(QCoreApplication::translate("QObject", "Unexpected program termination."))});
    AskBatchProgramToQuit();
    std::abort();
}

void HoldCrashLockForTesting()
{
    new CrashLockGuard;
}

QString WriteMiniDump(const void* pointers)
{
    if (!VLCrashReport::IsPrepared())
        PrepareOnce();
    const siginfo_t* info = static_cast<const siginfo_t*>(pointers);
    VLCrashReport::Text name;
    if (!VLCrashReport::WriteReport(info ? info->si_signo : 0, info, name)) {
        VL_LOG(QStringLiteral("Minidump didn't create. file \"%1\"").arg(QString::fromLocal8Bit(name.CString())));
        return QString();
    }
    const QString file = QString::fromLocal8Bit(name.CString());
    VL_LOG(QStringLiteral("Minidump was created in file \"%1\"").arg(file));
    return file;
}
