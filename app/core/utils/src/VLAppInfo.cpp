/*
 * Builds the record of version, suffix and build strings.
 */
#include "VLAppInfo.h"

VLAppInfo::VLAppInfo(const QString& version, const QString& suffix, const QString& build)
    : version(version)
    , suffix(suffix)
    , build(build)
{
}
