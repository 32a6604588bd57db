#include "VLShellProbe.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

VLShellProbe::VLShellProbe() : m_env(QProcessEnvironment::systemEnvironment())
{
    QDir root(m_root.path());
    root.mkpath("bin");
    root.mkpath("data");
    root.mkpath("runtime");
    QFile::setPermissions(RuntimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::copy(VL_SHELL_PROBE, BinFolder() + "/Velmora-probe");
    QFile::link(VL_RESOURCES_DIR, m_root.path() + "/Resources");
    QFile standIn(BinFolder() + "/Velmora");
    standIn.open(QIODevice::WriteOnly);
    // Once its record is whole it says so through the pipe the probe holds
    // open (the write never blocks: the pipe has its reader).
    standIn.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\" &&"
                  " echo > \"$0.started\"\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray started = QFile::encodeName(BinFolder() + "/Velmora.started");
    if (::mkfifo(started.constData(), 0600) == 0)
        m_restarts = ::open(started.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    m_env.insert("XDG_DATA_HOME", m_root.path() + "/data");
    m_env.insert("XDG_RUNTIME_DIR", RuntimeFolder());
    m_env.insert("TMPDIR", m_root.path());
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
    m_env.remove("APPDATA");
}

VLShellProbe::~VLShellProbe()
{
    // A restart that comes after the test must not wait for a reader that
    // is gone: with the pipe's name removed first, its "started" line makes
    // a plain file instead of blocking the stand-in for ever.
    ::unlink(QFile::encodeName(BinFolder() + "/Velmora.started").constData());
    if (m_restarts >= 0)
        ::close(m_restarts);
}

VLShellProbe::Result VLShellProbe::Run(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_workingFolder);
    process.start(BinFolder() + "/Velmora-probe", arguments);
    process.waitForStarted();
    return Finish(process);
}

VLShellProbe::Result VLShellProbe::RunWithByteArguments(const QList<QByteArray>& arguments)
{
    // The shell makes each argument of its octal escapes, so no byte passes
    // through text on the way.
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments) {
        script += QStringLiteral(" \"$(printf '");
        for (const char byte : argument)
            script += QStringLiteral("\\%1").arg(uint(quint8(byte)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral("')\"");
    }
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_workingFolder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, BinFolder() + "/Velmora-probe"});
    process.waitForStarted();
    return Finish(process);
}

bool VLShellProbe::Start(QProcess& process, const QStringList& arguments)
{
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_workingFolder);
    process.start(BinFolder() + "/Velmora-probe", arguments);
    if (!process.waitForStarted())
        return false;
    while (process.waitForReadyRead(VLTest::Scaled(30000))) {
        if (process.peek(1 << 20).contains("READY\n"))
            return true;
    }
    return false;
}

VLShellProbe::Result VLShellProbe::Finish(QProcess& process)
{
    Result result;
    result.finished = process.waitForFinished(VLTest::Scaled(60000));
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    for (const QString& line : result.output.split('\n')) {
        if (line.startsWith("BOX "))
            result.boxes.append(line.mid(4));
        else if (line.startsWith("OVER "))
            result.boxParents.append(line.mid(5));
    }
    return result;
}

QStringList VLShellProbe::LogFiles() const
{
    return QDir(UserData() + "/log").entryList({"*.txt"}, QDir::Files);
}

QStringList VLShellProbe::LogLines() const
{
    const QStringList files = LogFiles();
    if (files.isEmpty())
        return {};
    QFile file(UserData() + "/log/" + files.first());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QStringList VLShellProbe::Events() const
{
    QFile file(m_env.value("VL_PROBE_EVENTS"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QStringList VLShellProbe::WaitForRestart() const
{
    // A reader of a pipe that no writer has opened yet is not woken: the
    // poll returns once the stand-in has written its line.
    pollfd ready{m_restarts, POLLIN, 0};
    if (m_restarts < 0 || ::poll(&ready, 1, 20000) != 1)
        return {};
    char line[16];
    while (::read(m_restarts, line, sizeof line) > 0) {
    }
    QFile file(BinFolder() + "/Velmora.args");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
