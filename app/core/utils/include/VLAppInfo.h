#pragma once

#include <QString>

// The application's version record.
class VLAppInfo
{
public:
    VLAppInfo() = default;
    VLAppInfo(const QString& version, const QString& suffix, const QString& build);

    QString version;
    // Shown after the version in parentheses when not empty.
    QString suffix;
    // The build stamp.
    QString build;
};
