#include "VLShellProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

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
    standIn.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_env.insert("XDG_DATA_HOME", m_root.path() + "/data");
    m_env.insert("XDG_RUNTIME_DIR", RuntimeFolder());
    m_env.insert("TMPDIR", m_root.path());
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
    m_env.remove("APPDATA");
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

bool VLShellProbe::Start(QProcess& process, const QStringList& arguments)
{
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_workingFolder);
    process.start(BinFolder() + "/Velmora-probe", arguments);
    if (!process.waitForStarted())
        return false;
    while (process.waitForReadyRead(30000)) {
        if (process.peek(1 << 20).contains("READY\n"))
            return true;
    }
    return false;
}

VLShellProbe::Result VLShellProbe::Finish(QProcess& process)
{
    Result result;
    result.finished = process.waitForFinished(60000);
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
    QFile file(BinFolder() + "/Velmora.args");
    QElapsedTimer waited;
    waited.start();
    while (!file.exists() && waited.elapsed() < 20000)
        QThread::msleep(20);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
