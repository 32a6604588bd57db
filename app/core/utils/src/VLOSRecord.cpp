/*
 * Turns raw version facts, passed in by the caller, into a filled VLOSInfo for Windows or Linux.
 * Nothing is asked of the system here, so records for other machines can be built as well. Both
 * functions set general values first, refine them from the version numbers, and compose the
 * version and description texts last.
 */
#include "VLOSRecord.h"

#include <QRegularExpression>

namespace VLOSRecord {

VLOSInfo Windows(quint32 major, quint32 minor, quint32 rawBuild, bool workstation, const QString& brandedName)
{
    VLOSInfo info;
    // This code and the plain name "Windows" stay when no version below matches.
    info.code = 100;
    info.productKind = workstation ? VLOSInfo::Workstation : VLOSInfo::Server;
    info.productName = QStringLiteral("Windows");
    info.platform = QStringLiteral("Windows");

    QString buildKind;
    // The top four bits tell the kind of build and the lower 28 hold its number: 0xF0004A61 is
    // "Production", build 19041.
    switch (rawBuild >> 28) {
    case 0xC: buildKind = QStringLiteral("Debug"); break;
    case 0xF: buildKind = QStringLiteral("Production"); break;
    default: break;
    }
    const quint32 build = rawBuild & 0x0FFFFFFFu;
    info.majorVersion = major;
    info.minorVersion = minor;
    info.buildNumber = build;

    // Sets code and name together; the code is the same for workstation and server.
    const auto name = [&](int code, const char* ws, const char* server) {
        info.code = code;
        info.productName = QString::fromLatin1(workstation ? ws : server);
    };
    if (major == 10) {
        // Servers with major version 10 differ only by build number, so each limit is the last
        // build given that name.
        const char* server = build <= 14393 ? "Windows Server 2016"
                             : build <= 17763 ? "Windows Server 2019"
                                              : "Windows Server 2022";
        // Windows 11 still reports major version 10; builds from 22000 on tell it apart.
        if (build < 22000)
            name(105, "Windows 10", server);
        else
            name(106, "Windows 11", server);
    } else if (major == 6 && minor == 0) {
        name(102, "Windows Vista", "Windows Server 2008");
    } else if (major == 6 && minor == 1) {
        name(103, "Windows 7", "Windows Server 2008 R2");
    } else if (major == 6 && minor == 2) {
        name(104, "Windows 8", "Windows Server 2012");
    } else if (major == 6 && minor == 3) {
        name(104, "Windows 8.1", "Windows Server 2012 R2");
    } else if (major == 5 && minor == 2) {
        name(101, "Windows XP 64-Bit Edition", "Windows Server 2003");
    }

    info.version = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build);
    // The branded name goes into the description only; productName keeps the name chosen above.
    const QString longName = brandedName.isEmpty() ? info.productName : brandedName;
    info.description = QStringLiteral("%1 build %2 %3").arg(longName).arg(build).arg(buildKind);
    return info;
}

VLOSInfo Linux(const QString& kernelRelease, const QString& prettyName)
{
    VLOSInfo info;
    info.code = 400;
    info.productKind = VLOSInfo::Workstation;
    info.platform = QStringLiteral("Linux");
    info.productName = prettyName.isEmpty() ? QStringLiteral("Linux") : prettyName;

    // Minor and patch are optional: "6.8.0-45-generic" gives 6, 8 and 0, and for "6.8-rc1" the
    // missing third part converts to 0. Without a leading number the fields keep what VLOSInfo
    // starts with.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(kernelRelease);
    if (match.hasMatch()) {
        info.majorVersion = match.captured(1).toUInt();
        info.minorVersion = match.captured(2).toUInt();
        info.buildNumber = match.captured(3).toUInt();
    }
    info.version = QStringLiteral("%1.%2.%3").arg(info.majorVersion).arg(info.minorVersion).arg(info.buildNumber);
    // The kernel release stands where a build kind would.
    info.description =
        QStringLiteral("%1 build %2 %3").arg(info.productName).arg(info.buildNumber).arg(kernelRelease);
    return info;
}

} // namespace VLOSRecord
