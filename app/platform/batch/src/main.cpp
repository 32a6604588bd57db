// The batch program: runs batch documents for the editor that started it,
// over the local socket named by its one argument. It ends on the editor's
// quit message, and by itself when the editor is gone. It is a widgets
// application on the offscreen platform, since the adjustments and filters
// plug-ins that style its pictures live on one, but it shows no window.

#include "VLBatchEffects.h"
#include "VLBatchServer.h"
#include "VLBatchTesting.h"

#include "VLApplication.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VLApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: VelmoraBatchProcessing SOCKET\n");
        return 2;
    }
    VLBatchEffects::LoadPlugins();
    const VLBatchTesting testing = VLBatchTesting::FromEnvironment();
    VLBatchServer server(arguments.at(1), testing);

    // The editor that started the program is its parent: when the parent
    // changes, the editor is gone and so is every reason to run.
    const pid_t editor = ::getppid();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&server, editor] {
        if (::getppid() != editor) {
            server.EndSessions();
            QCoreApplication::exit(3);
        }
    });
    watch.start(500);

    if (testing.listenLateMs > 0) {
        QTimer::singleShot(testing.listenLateMs, &server, [&server] {
            if (!server.Listen())
                QCoreApplication::exit(2);
        });
    } else if (!server.Listen()) {
        return 2;
    }
    const int code = app.exec();
    server.EndSessions();
    return code;
}
