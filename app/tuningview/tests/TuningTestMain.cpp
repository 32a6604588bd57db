// Entry point of the tuningview tests: the preview switch reads and writes
// user values through the application object, so the tests run under a
// VLApplication.
#include "VLApplication.h"
#include "VLTestSupport.h"

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
