#pragma once

// The program's entry: what this process is for (a relayed message, a
// hand-over to the running instance, a refusal, or the first instance), the
// first instance's start-up in its fixed order, the event loop and the
// shutdown in its fixed order. The executable's main() only wraps it.

#include <QString>
#include <QStringList>

namespace VLProgram {

// Texts that stand for the program everywhere.
extern const QString VersionText;          // VLVersion::kText, "3.8.1"
extern const QString BuildText;            // the build stamp
extern const QString SingleInstanceKey;    // fixed, of GUID form
extern const QString SingleInstancePipe;   // the single-instance channel's name
extern const QString OpenFileMessage;      // "Open file"
extern const QString WatchdogProgram;      // "VLWatchDog"
extern const QString WatchdogServer;       // "VLWatchDogServer"
extern const QString RestartProgram;       // "Velmora": started with "-w"
extern const QString MessageBoxTitle;      // "Velmora", not translated

// Exit codes. 0 is the event loop's normal result and also ends the message
// relay, the hand-over and the refusal; the codes below tell a launcher that
// the first instance did not run.
enum ExitCode : int
{
    ExitOk = 0,
    ExitBadArguments = 1,       // the command-line parser's own code
    ExitTemporaryFolder = 2,    // the user gave up on the temporary folder
    ExitUnexpectedError = 3,    // a standard exception left start-up or shutdown
    ExitUnknownError = 4        // any other exception did
};

} // namespace VLProgram

// The build text with every character that is not a decimal digit removed.
QString GetBuildNumber();

// The program's arguments after its name, in order, each kept only when a
// file of that name exists, as absolute paths (ExistingFileArguments).
QStringList GetExistingFileArguments();

// The names of `arguments` under which something exists, as absolute paths:
// a picture, and also a pipe, a folder or a device, which the open command
// refuses with a word rather than leaving unmentioned. Only the names are
// looked up; nothing is opened, so a pipe cannot hold the start.
QStringList ExistingFileArguments(const QStringList& arguments);

// Logs each name of `arguments` (options aside) under which nothing exists,
// and tells the user of them once: such a name is not opened.
void ReportMissingFileArguments(const QStringList& arguments);

// The message a "-w" value carries: the hexadecimal form of UTF-8 bytes;
// "No message" for an empty value.
QString DecodeRelayedMessage(const QString& value);
// The "-w" value of a text: its UTF-8 bytes in hexadecimal.
QString EncodeRelayedMessage(const QString& text);

// The absolute path of a program beside this one (the restart program, the
// watchdog): the application folder and the name.
QString ProgramBesideThisOne(const QString& name);

// The program's main, called by the executable's entry.
int VelmoraMain(int& argc, char** argv);
