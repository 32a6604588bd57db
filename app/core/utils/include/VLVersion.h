#pragma once

// The program's version and build stamp, named once: the about box, the
// start dialog, the log, File Info, the update check and the files the
// program writes all take them from here, so they never disagree.
//
// The version of the settings file ("Version" in user.ini) is another
// number: it names the layout of that file, not the program.

namespace VLVersion {

inline constexpr char kText[] = "3.8.1";
inline constexpr char kBuild[] = "202608041842";

} // namespace VLVersion
