#include "VLTestSupport.h"

#include <VLParallel.h>

namespace VLTest {

// The program sizes the pool when its application object is made; a test
// program whose main makes a plain QApplication would keep Qt's count of
// every processor of the machine, and its runs held to one processor would
// say nothing of a pool of one thread.
void SizeGlobalPoolAsTheProgramDoes()
{
    VLSizeGlobalPool();
}

} // namespace VLTest
