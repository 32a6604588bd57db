/*
 * Writes the crash report and starts the restart program from inside a signal handler, where heap
 * and locks may be unusable. Prepare does the work that needs Qt or allocation beforehand and
 * leaves its results in one shared block of fixed buffers, marking it ready last. StartRestart and
 * WriteReport then work from that block with system calls and the bounded Text buffer, and do
 * nothing until it is ready. WriteLogLine depends on the log file's descriptor instead.
 */
#include "VLCrashReport_p.h"

#include "VLLogFile_p.h"
#include "VelmoraMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

extern char** environ;

namespace VLCrashReport {

namespace {

struct Prepared
{
    // An empty folder means that no report can be written; WriteReport checks for it.
    char reportFolder[PATH_MAX] = {};
    char restartProgram[PATH_MAX] = {};
    char restartSwitch[4] = "-w";
    char restartValue[512] = {};
    // Points into the buffers above, so execve needs nothing built at crash time. A null first
    // entry means that there is no program to start.
    char* restartArgv[4] = {};
    char header[256] = {};
    long offset = 0;
    std::atomic<bool> ready{false};
};

// Called, when set, after the facts are written and before the backtrace is taken.
void (*g_reportStep)() = nullptr;

// Allocated once and not freed, so a crash during static destruction still finds it intact.
Prepared& State()
{
    static Prepared* state = new Prepared;
    return *state;
}

// Copies all or nothing: an empty value, or one that leaves no room for the terminator, returns
// false and leaves the target as it was. A truncated path would name some other file.
bool CopyTo(char* target, std::size_t capacity, const QByteArray& bytes)
{
    if (bytes.size() <= 0 || std::size_t(bytes.size()) >= capacity)
        return false;
    std::memcpy(target, bytes.constData(), std::size_t(bytes.size()));
    target[bytes.size()] = '\0';
    return true;
}

void WriteAll(int fd, const char* data, std::size_t n)
{
    while (n > 0) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // error or a zero result gives up the rest, which keeps a handler from spinning on a full
        // disk.
        const ssize_t done = ::write(fd, data, n);
        if (done <= 0)
            return;
        data += done;
        n -= std::size_t(done);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}

bool EndsWithDmp(const char* name)
{
    const std::size_t n = std::strlen(name);
    if (n < 4)
        return false;
    const char* tail = name + n - 4;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "A.DMP" matches as well as
    // "a.dmp".
    return tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'm' && (tail[3] | 0x20) == 'p';
}

// Reads the directory with the raw system call because opendir allocates, and the heap may be
// damaged at this point. Entry follows the record layout the kernel fills in.
void DeleteReports(int folder)
{
    struct Entry
    {
        unsigned long long inode;
        long long offset;
        unsigned short length;
        unsigned char type;
        char name[1];
    };
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, folder, buffer, sizeof(buffer));
        if (n <= 0)
            return;
        for (long at = 0; at < n;) {
            const Entry* entry = reinterpret_cast<const Entry*>(buffer + at);
            // The name starts right after the type byte, at offset 19, while the padded struct is
            // 24 bytes long; offsetof finds it where sizeof would not.
            const char* name = buffer + at + offsetof(Entry, name);
            if (entry->type != DT_DIR && EndsWithDmp(name))
                ::unlinkat(folder, name, 0);
            // Records vary in length with their names, so each one says how far away the next is.
            at += entry->length;
        }
    }
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "none";
    }
}

} // namespace

void Text::Add(const char* text)
{
    Add(text, std::strlen(text));
}

void Text::Add(const char* text, std::size_t n)
{
    // One byte stays reserved for the terminator, so size never passes sizeof(data) - 1 here and
    // the subtraction cannot wrap. Text that does not fit is cut off silently.
    const std::size_t room = sizeof(data) - 1 - size;
    if (n > room)
        n = room;
    std::memcpy(data + size, text, n);
    size += n;
    data[size] = '\0';
}

void Text::AddDecimal(unsigned long long value)
{
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are added in reverse; the do loop makes 0 print as "0".
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        Add(&digits[--n], 1);
}

void Text::AddHex(unsigned long long value)
{
    static const char kDigits[] = "0123456789abcdef";
    char digits[20];
    int n = 0;
    do {
        digits[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    Add("0x");
    while (n > 0)
        Add(&digits[--n], 1);
}

const char* Text::CString()
{
    data[size] = '\0';
    return data;
}

// Computes the local date by arithmetic alone, since the library's time zone conversion may take
// locks or allocate. With seconds 0 and offset 3600, days is 0 and rest 3600, which gives
// "01-01-1970_01-00-00".
void AddDateForm(Text& text, long long seconds, long offset)
{
    const long long local = seconds + offset;
    long long days = local / 86400;
    long long rest = local % 86400;
    // Division rounds towards zero, so a time before 1970 needs correcting: local -1 gives rest
    // -1, which becomes 86399 on day -1.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date of a day count (proleptic Gregorian calendar).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March, which puts the leap day at the end of the counted year.
    // January and February are therefore mp 10 and 11 and belong to the next calendar year, hence
    // the 1 added below.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    auto two = [&text](long long v) {
        const char digits[2] = {char('0' + v / 10 % 10), char('0' + v % 10)};
        text.Add(digits, 2);
    };
    two(day);
    text.Add("-");
    two(month);
    text.Add("-");
    text.AddDecimal((unsigned long long)year);
    text.Add("_");
    two(rest / 3600);
    text.Add("-");
    two(rest / 60 % 60);
    text.Add("-");
    two(rest % 60);
}

// Must run in normal context before a handler needs the results, because it uses Qt, allocates and
// may create the folder. If the dumps folder cannot be made, reports go into the user data folder
// itself.
void Prepare(const QString& userDataFolder, const QString& restartProgram, const QString& restartText)
{
    Prepared& s = State();
    QString folder = userDataFolder + QStringLiteral("/dumps");
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        folder = userDataFolder;
    CopyTo(s.reportFolder, sizeof(s.reportFolder), QFile::encodeName(folder));
    // Both the program and its message must fit, or the restart is switched off as a whole.
    const bool restart = CopyTo(s.restartProgram, sizeof(s.restartProgram), QFile::encodeName(restartProgram)) &&
                         CopyTo(s.restartValue, sizeof(s.restartValue), EncodeRelayedMessage(restartText).toLatin1());
    s.restartArgv[0] = restart ? s.restartProgram : nullptr;
    s.restartArgv[1] = s.restartSwitch;
    s.restartArgv[2] = s.restartValue;
    s.restartArgv[3] = nullptr;
    CopyTo(s.header, sizeof(s.header),
           QStringLiteral("Velmora crash report\nVersion: %1 build: %2\n")
               .arg(VLProgram::VersionText, GetBuildNumber())
               .toUtf8());
    // Taken now for use in report names later; a handler does not look up the time zone again.
    s.offset = QDateTime::currentDateTime().offsetFromUtc();

    // The first backtrace loads the unwinder; a handler must not be the one
    // that does it.
    void* frames[4];
    ::backtrace(frames, 4);
    s.ready.store(true);
}

bool IsPrepared()
{
    return State().ready.load();
}

void WriteLogLine(const char* line)
{
    const int fd = VLLogFilePrivate::Descriptor();
    if (fd < 0)
        return;
    // A handler that runs while the log is written (or that crashed inside
    // the writer) must not wait for the lock: it writes without it.
    const bool locked = VLLogFilePrivate::TryLock();
    WriteText(fd, line);
    WriteText(fd, "\n");
    if (locked)
        VLLogFilePrivate::Unlock();
}

// Returns true once the report is synced to disk. The name is filled in before the file is opened,
// so a caller can still log it when opening fails; if nothing was prepared, it stays as passed in.
bool WriteReport(int signal, const siginfo_t* info, Text& name)
{
    Prepared& s = State();
    if (!s.ready.load() || s.reportFolder[0] == '\0')
        return false;
    const int folder = ::open(s.reportFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        // Old reports go before the new one is created; the other way round, the new file would
        // match the suffix and be deleted too.
        DeleteReports(folder);
        ::close(folder);
    }

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    name.size = 0;
    name.Add(s.reportFolder);
    name.Add("/");
    AddDateForm(name, now.tv_sec, s.offset);
    name.Add(".dmp");
    // O_EXCL and O_NOFOLLOW refuse a file or link that already has this name, and 0600 keeps the
    // memory map and addresses readable by the owner alone.
    const int fd = ::open(name.CString(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;

    Text facts;
    facts.Add(s.header);
    facts.Add("Signal: ");
    facts.AddDecimal((unsigned long long)signal);
    facts.Add(" (");
    facts.Add(SignalName(signal));
    facts.Add(")\nCode: ");
    // The cast through unsigned keeps a negative code to 32 bits: -6 is printed as 4294967290.
    // Without info, code and address are both written as 0.
    facts.AddDecimal(info ? (unsigned long long)(unsigned)info->si_code : 0);
    facts.Add("\nAddress: ");
    facts.AddHex(info ? (unsigned long long)(quintptr)info->si_addr : 0);
    facts.Add("\nProcess: ");
    facts.AddDecimal((unsigned long long)::getpid());
    facts.Add("\nThread: ");
    facts.AddDecimal((unsigned long long)::syscall(SYS_gettid));
    facts.Add("\n\nBacktrace:\n");
    // The plain facts reach the file before the unwinder runs, since walking a damaged stack may
    // fault and end the process.
    WriteAll(fd, facts.data, facts.size);
    if (g_reportStep)
        g_reportStep();

    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);

    WriteText(fd, "\nMemory map:\n");
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(maps, buffer, sizeof(buffer))) > 0)
            WriteAll(fd, buffer, std::size_t(n));
        ::close(maps);
    }
    // EINVAL means that the file does not support syncing, which does not count as a failure.
    const bool written = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return written;
}

// Returns at once in the crashed process, which neither waits for the child nor learns whether
// execve worked.
void StartRestart()
{
    Prepared& s = State();
    if (!s.ready.load() || !s.restartArgv[0])
        return;
    // _Fork skips the fork handlers, which could block on a lock the crashed thread holds. A
    // nonzero result is either the parent or a failed fork (-1), and both just return.
    const pid_t child = ::_Fork();
    if (child != 0)
        return;
    // The handler's blocked signals would otherwise pass into the new
    // program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();
    ::execve(s.restartArgv[0], s.restartArgv, environ);
    ::_exit(127);
}

void SetReportStepForTesting(void (*step)())
{
    g_reportStep = step;
}

} // namespace VLCrashReport
