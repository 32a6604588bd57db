// The batch program: runs batch documents for the editor that started it,
// over the local socket named by its one argument. It ends on the editor's
// quit message, and by itself when the editor is gone.

#include "VLBatchServer.h"
#include "VLBatchTesting.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: VelmoraBatchProcessing SOCKET\n");
        return 2;
    }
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
