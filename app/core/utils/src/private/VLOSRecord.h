#pragma once

// Building the operating-system record. The Windows mapping is kept as a
// pure function of the version numbers so its codes and names stay exact;
// this build fills the record with the Linux one.

#include "VLOSInfo.h"

namespace VLOSRecord {

// major, minor and the raw build number (its top four bits give the build
// kind); brandedName, when not empty, is the long product name.
VLOSInfo Windows(quint32 major, quint32 minor, quint32 rawBuild, bool workstation, const QString& brandedName);

// kernelRelease as uname gives it ("6.1.0-18-amd64"), prettyName the
// distribution's name.
VLOSInfo Linux(const QString& kernelRelease, const QString& prettyName);

} // namespace VLOSRecord
