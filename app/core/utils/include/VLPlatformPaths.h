#pragma once

// Where the program keeps the user's files on this platform. Every component
// that needs the user data folder or the data folder asks here, so the
// mapping from the program's folder names to the platform's lives in one
// place.
//
// User data folder: $XDG_DATA_HOME (or ~/.local/share) + "/Velmora/Velmora".
// Data folder:      $APPDATA + "/Velmora/Velmora" when APPDATA is set and not
//                   empty, otherwise the user data folder.

#include <QString>

class VLPlatformPaths
{
public:
    static QString UserDataFolder();
    static QString DataFolder();
};
