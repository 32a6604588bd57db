// Entry point of the codecs tests: under the application object, so the
// readers and writers find the user values (colour policies, whether option
// dialogs are shown) as the program keeps them.
#include "VLApplication.h"
#include "VLTestSupport.h"

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
