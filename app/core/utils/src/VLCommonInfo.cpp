/*
 * Answers questions about the program and its machine: version, kind of executable, disk space,
 * memory, operating system and AVX2 support. The version record and a first memory reading are
 * made when the library loads; the system description and the processor test are made on first use
 * and kept. Disk space and memory are asked anew on each call.
 */
#include "VLCommonInfo.h"

#include "VLDiagnostics.h"
#include "VLOSRecord.h"
#include "VLVersion.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>

namespace {

VLAppInfo MakeAppInfo()
{
    QString build = QString::fromLatin1(VLVersion::kBuild);
    build.replace(QStringLiteral("[PRODUCT_BUILD_NUMBER]"), QStringLiteral("%1").arg(QStringLiteral("999999")));
    return VLAppInfo(QString::fromLatin1(VLVersion::kText), QString(), build);
}

VLAppInfo m_app = MakeAppInfo();
VLMemInfo m_memory;
VLOSInfo m_info;
int m_avx2 = -1; // -1 not yet determined, 0 no, 1 yes

// The record is changed only on success, so after a failure it still holds its earlier figures.
bool QueryMemory(VLMemInfo& record)
{
    // MemAvailable counts what can be had without swapping (caches
    // included), which is what "available" means to the program.
    quint64 total = 0;
    quint64 available = 0;
    bool haveAvailable = false;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray& line : meminfo.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() < 2)
                continue;
            bool ok = false;
            const quint64 kib = parts[1].toULongLong(&ok);
            if (!ok)
                continue;
            if (parts[0] == "MemTotal:")
                total = kib * 1024;
            else if (parts[0] == "MemAvailable:") {
                available = kib * 1024;
                haveAvailable = true;
            }
        }
    }
    // Both figures come from the same source: if either is missing, sysinfo supplies the two
    // together. Its counts are in units of mem_unit bytes.
    if (total == 0 || !haveAvailable) {
        struct sysinfo info;
        if (sysinfo(&info) != 0)
            return false;
        total = quint64(info.totalram) * info.mem_unit;
        available = quint64(info.freeram + info.bufferram) * info.mem_unit;
    }
    if (total == 0)
        return false;
    record.totalPhysical = total;
    // Capped so that the subtraction below cannot wrap around. With 8 GiB in total and 2 GiB
    // available, the load is 75.
    record.availablePhysical = qMin(available, total);
    record.memoryLoad = quint32((total - record.availablePhysical) * 100 / total);
    return true;
}

// Must stay below m_memory: objects in one source file are constructed in order, and this
// constructor fills that record.
struct MemoryAtLoad
{
    MemoryAtLoad() { m_memory.valid = QueryMemory(m_memory); }
} memoryAtLoad;

} // namespace

const VLAppInfo& VLCommonInfo::getAppInfo()
{
    return m_app;
}

QString VLCommonInfo::getAppVersionStr()
{
    if (m_app.suffix.isEmpty())
        return m_app.version;
    return QStringLiteral("%1 (%2)").arg(m_app.version, m_app.suffix);
}

// Gives 0 for the main program, 1 for the batch program and -1 for another name, ignoring case and
// folder: /opt/VelmoraBatchProcessing.exe gives 1.
int VLCommonInfo::ApplicationTypeOf(const QString& executablePath)
{
    // Executables carry no ".exe" here; a name that does is still
    // recognised.
    QString name = QFileInfo(executablePath).fileName();
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    if (name.compare(QStringLiteral("VELMORA"), Qt::CaseInsensitive) == 0)
        return 0;
    if (name.compare(QStringLiteral("VELMORABATCHPROCESSING"), Qt::CaseInsensitive) == 0)
        return 1;
    return -1;
}

int VLCommonInfo::getApplicationType()
{
    return ApplicationTypeOf(QCoreApplication::applicationFilePath());
}

bool VLCommonInfo::isVelmoraApplication()
{
    return getApplicationType() == 0;
}

bool VLCommonInfo::isBatchApplication()
{
    return getApplicationType() == 1;
}

// Measures the file system of the folder containing path, so the file itself need not exist. Any
// output pointer may be null, and on failure none is written.
bool VLCommonInfo::getDiskSpaceInfo(const QString& path, quint64* available, quint64* total, quint64* free)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct statvfs fs;
    if (folder.isEmpty() || statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    const quint64 unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // f_bavail counts what ordinary users may fill; f_bfree below also includes blocks reserved
    // for the superuser.
    if (available)
        *available = quint64(fs.f_bavail) * unit;
    if (total)
        *total = quint64(fs.f_blocks) * unit;
    if (free)
        *free = quint64(fs.f_bfree) * unit;
    return true;
}

// A result of 0 can mean a full disk or a failed query; getDiskSpaceInfo tells them apart.
quint64 VLCommonInfo::getAvailableSpace(const QString& path)
{
    quint64 value = 0;
    return getDiskSpaceInfo(path, &value, nullptr, nullptr) ? value : 0;
}

quint64 VLCommonInfo::getFreeSpace(const QString& path)
{
    quint64 value = 0;
    return getDiskSpaceInfo(path, nullptr, nullptr, &value) ? value : 0;
}

quint64 VLCommonInfo::getTotalSpace(const QString& path)
{
    quint64 value = 0;
    return getDiskSpaceInfo(path, nullptr, &value, nullptr) ? value : 0;
}

QString VLCommonInfo::getSizeStr(quint64 bytes)
{
    static const char* const units[] = {"b", "Kb", "Mb", "Gb", "Tb", "Pb", "Eb"};
    int step = 0;
    while (bytes >= 1024 && step < 6) {
        // The shift drops the remainder, so 1536 gives 1 Kb. The largest 64-bit value ends as 15
        // Eb, within the table.
        bytes >>= 10;
        ++step;
    }
    return QStringLiteral("%1 %2").arg(bytes).arg(QLatin1String(units[step]));
}

const VLMemInfo& VLCommonInfo::getMemoryInfo()
{
    // Asked from several threads at once (the planes of a file decoded side
    // by side are each checked before their pixels exist): one shared record
    // was filled by one thread while another read it. Each thread fills its
    // own, starting from the figures taken at load.
    thread_local VLMemInfo record = m_memory;
    // The reference returned belongs to the calling thread: its next call overwrites the figures,
    // and it must not be used after the thread ends. When valid is false, the figures are older
    // ones.
    record.valid = QueryMemory(record);
    return record;
}

const VLOSInfo& VLCommonInfo::getOSInfo()
{
    // A code of -1 marks the record as not yet filled.
    if (m_info.code == -1) {
        m_info = VLOSRecord::Linux(QSysInfo::kernelVersion(), QSysInfo::prettyProductName());
        VL_INFO(QStringLiteral("Operating system is: %1").arg(m_info.description));
    }
    return m_info;
}

QString VLCommonInfo::getMenuAlignmentObjectName()
{
    return QStringLiteral("QMENUALIGMENT");
}

bool VLCommonInfo::isAVX2()
{
    // Answered before the cached value, which describes the processor alone.
    if (isBatchApplication())
        return false;
    if (m_avx2 == -1) {
#if defined(__x86_64__) || defined(__i386__)
        // Makes the test below work even if this runs while static objects are still being
        // constructed.
        __builtin_cpu_init();
        m_avx2 = __builtin_cpu_supports("avx2") ? 1 : 0;
#else
        m_avx2 = 0;
#endif
    }
    return m_avx2 == 1;
}
