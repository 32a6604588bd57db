#pragma once

// Runs the probe program (the shell with scripted answers) in a process of
// its own, in a fresh install folder of its own: bin/ with the probe and a
// stand-in "Velmora" that records the arguments it was started with,
// Resources/ linked to the build's, and fresh user data and runtime
// folders.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class VLShellProbe
{
public:
    VLShellProbe();
    ~VLShellProbe();
    VLShellProbe(const VLShellProbe&) = delete;
    VLShellProbe& operator=(const VLShellProbe&) = delete;

    struct Result
    {
        bool finished = false;
        QProcess::ExitStatus status = QProcess::NormalExit;
        int exitCode = -1;
        QStringList boxes;  // "title|text"
        QStringList boxParents; // for each box, the class of the window it stands in front of ("-": none)
        QString output;
        QString errors; // the standard error channel
    };

    QString BinFolder() const { return m_root.path() + "/bin"; }
    QString UserData() const { return m_root.path() + "/data/Velmora/Velmora"; }
    QString RuntimeFolder() const { return m_root.path() + "/runtime"; }

    void Set(const QString& name, const QString& value) { m_env.insert(name, value); }
    // The folder the next processes start in (by default the test's own).
    void SetWorkingFolder(const QString& folder) { m_workingFolder = folder; }

    // Runs to the end.
    Result Run(const QStringList& arguments = {});
    // Runs to the end with arguments of bytes as the system passes them (a
    // file name need not be valid text).
    Result RunWithByteArguments(const QList<QByteArray>& arguments);
    // Starts and waits until the event loop is about to run.
    bool Start(QProcess& process, const QStringList& arguments = {});
    Result Finish(QProcess& process);

    QStringList LogLines() const;
    QStringList LogFiles() const;
    QStringList Events() const;
    // The stand-in's record, waited for on the pipe it signals through (up
    // to 20 s, which only marks a hang): the restart is a detached process
    // of its own.
    QStringList WaitForRestart() const;

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
    QString m_workingFolder;
    int m_restarts = -1; // the reading end of the stand-in's pipe
};
