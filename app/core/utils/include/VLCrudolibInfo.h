#pragma once

// What the program asks of the camera RAW library: the file extensions it
// reads, whether the installed library is its full build and whether that
// build is older than a given version, and where the full build is offered.

#include <QString>
#include <QStringList>

class VLCrudolibInfo
{
public:
    VLCrudolibInfo() = delete;

    // In the library's order and case.
    static QStringList getFormats();
    static bool isFullVersion();
    // True when the full build is installed, has the given major version
    // and is older than the given minor.patch.
    static bool isLastFullVersion(int major, int minor, int patch);
    static QString crudolibFullName();
    static QString crudolibFullUrl();
    // The download location of the full build is a deployment setting;
    // empty until the program sets it.
    static void setCrudolibFullUrl(const QString& url);
    static QString crudolibVersion();

private:
    static QString m_fullName;
};
