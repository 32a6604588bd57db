// Entry point of the brush engine's tests: under the application object, so
// the brush plug-in loads as the program loads it.
#include "VLApplication.h"
#include "VLTestSupport.h"

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
