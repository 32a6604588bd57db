// Entry point of the core tests. The core's operations reach the application
// object through Qt's application pointer, so this executable runs its tests
// under a VLApplication instead of the plain QApplication of the shared test
// entry point (which the linker then leaves out).
#include "VLApplication.h"
#include "VLTestSupport.h"

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
