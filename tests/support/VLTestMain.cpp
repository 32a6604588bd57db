// Entry point of every test executable that needs no particular application
// object: a plain QApplication (see VLTest::RunAllTests).
#include "VLTestSupport.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return VLTest::RunAllTests<QApplication>(argc, argv);
}
