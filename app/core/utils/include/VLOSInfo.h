#pragma once

#include <QString>

// The running operating system. Codes: -1 not yet determined; 100 Windows
// not identified further; 101 XP 64-Bit / Server 2003; 102 Vista / Server
// 2008; 103 Windows 7 / Server 2008 R2; 104 Windows 8, 8.1 / Server 2012
// (R2); 105 Windows 10 (build below 22000) / server 10; 106 Windows 11 or a
// server 10 of such a build; 400 Linux.
class VLOSInfo
{
public:
    enum ProductKind
    {
        Workstation = 1,
        Server = 2
    };

    int code = -1;
    int productKind = 0;
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 buildNumber = 0;
    QString extra;        // left empty
    QString version;      // "%1.%2.%3" of major, minor and build
    QString productName;
    QString description;  // "%1 build %2 %3": long name, build, build kind
    QString platform;
};
