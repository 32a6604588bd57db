// Entry point of the gui tests. Pages and dialogs of the library read and
// write the user values through the application object, which the core
// reaches through Qt's application pointer, so this executable runs its tests
// under a VLApplication instead of the plain QApplication of the shared test
// entry point (which the linker then leaves out).
#include "VLApplication.h"
#include "VLTestSupport.h"

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
