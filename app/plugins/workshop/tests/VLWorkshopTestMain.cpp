// Entry point of the workshop tests: they run under the program's own
// application object, with a private runtime folder of their own. The
// tools' presets go into the user data folder of the private home the
// shared entry point gives, whose settings folders it puts back after
// every test.
#include "KTApplication.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class WorkshopTestApplication : public KTApplication
{
public:
    WorkshopTestApplication(int& argc, char** argv) : KTApplication(argc, argv, true) {}
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir runtime(QDir::tempPath() + "/velmora-workshop-runtime-XXXXXX");
    if (!runtime.isValid() ||
        !QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 2;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    return VLTest::RunAllTests<WorkshopTestApplication>(argc, argv);
}
