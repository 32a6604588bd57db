// Entry point of the core tests. The core's operations reach the application
// object through Qt's application pointer, so this executable runs its tests
// under a VLApplication instead of the plain QApplication of the shared test
// entry point (which the linker then leaves out). The set-up is otherwise the
// same: offscreen platform and a private, empty home folder.
#include "VLApplication.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + "/velmora-test-home-XXXXXX");
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("APPDATA");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    ::testing::InitGoogleTest(&argc, argv);
    VLApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Velmora");
    return RUN_ALL_TESTS();
}
