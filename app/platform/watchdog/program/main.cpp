// The watchdog program: "VLWatchDog <editor process id> <user data folder>".
#include "VLRuntimeFolder.h"
#include "VLWatchDogMonitor.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool number = false;
    const qint64 pid = arguments.size() == 3 ? arguments.at(1).toLongLong(&number) : 0;
    if (!number || pid <= 0 || arguments.at(2).isEmpty())
        return 2;

    VLWatchDogMonitor monitor(pid, arguments.at(2));
    QObject::connect(&monitor, &VLWatchDogMonitor::AboutFinished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // Another watchdog already serving this user on this display (the
    // editor's environment, inherited) keeps the watch.
    if (!monitor.Listen(VLRuntimeFolder::SocketPath(VLRuntimeFolder::PerDisplay(QStringLiteral("VLWatchDogServer")))))
        return 0;
    monitor.StartWatching();
    if (monitor.IsFinished())
        return 0;
    return app.exec();
}
