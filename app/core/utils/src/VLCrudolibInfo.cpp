/*
 * Answers questions about the RAW library by handing VLRawLibraryParts::Installed as a query to
 * the checks of VLRawLibraryParts. The file name and version string are fixed here, while the URL
 * is process-wide state, empty until setCrudolibFullUrl stores one.
 */
#include "VLCrudolibInfo.h"

#include "VLRawLibraryParts.h"

QString VLCrudolibInfo::m_fullName = QStringLiteral("crudolib.dll");

namespace {

QString& FullUrl()
{
    static QString url;
    return url;
}

} // namespace

QStringList VLCrudolibInfo::getFormats()
{
    QStringList formats;
    for (const char* const* it = VLRawLibraryParts::Formats(); it && *it; ++it)
        formats.append(QString::fromLatin1(*it));
    return formats;
}

bool VLCrudolibInfo::isFullVersion()
{
    return VLRawLibraryParts::IsFull(&VLRawLibraryParts::Installed);
}

bool VLCrudolibInfo::isLastFullVersion(int major, int minor, int patch)
{
    return VLRawLibraryParts::IsOlder(&VLRawLibraryParts::Installed, major, minor, patch);
}

QString VLCrudolibInfo::crudolibFullName()
{
    return m_fullName;
}

QString VLCrudolibInfo::crudolibFullUrl()
{
    return FullUrl();
}

void VLCrudolibInfo::setCrudolibFullUrl(const QString& url)
{
    FullUrl() = url;
}

QString VLCrudolibInfo::crudolibVersion()
{
    // The second number is padded to two digits, so 0 and 12 give "012".
    return QString::asprintf("%1d%02d", 0, 12);
}
