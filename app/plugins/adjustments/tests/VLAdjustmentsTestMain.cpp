// Entry point of the adjustments tests: the adjustments read user values
// through the application object, so the tests run under a VLApplication.
#include "VLApplication.h"
#include "VLTestSupport.h"

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
