// Entry point of the workshopview tests: the panels send usage events and
// read theme constants through the application object, so the tests run
// under a VLApplication.
#include "VLApplication.h"
#include "VLTestSupport.h"

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
