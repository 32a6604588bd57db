// Entry point of the codecs tests: under the application object, so the
// readers and writers find the user values (colour policies, whether option
// dialogs are shown) as the program keeps them.
#include "VLApplication.h"
#include "VLBitmapTestSupport.h"
#include "VLTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The image library is set up before the first test, as the plug-in does it
// before the program's first file: tests that call the library directly would
// otherwise be the first to touch it, in whatever order they run, and leave
// the process with the system's policy instead of the program's.
class MagickSetUp : public testing::Environment
{
public:
    void SetUp() override { VLBitmapTest::InitializeLibrary(); }
};

} // namespace

int main(int argc, char** argv)
{
    testing::AddGlobalTestEnvironment(new MagickSetUp);
    return VLTest::RunAllTests<VLApplication>(argc, argv);
}
