#pragma once

// Shared pieces of the batch tests: a capture of diagnostic lines written on
// any thread, and a private runtime folder for the sockets of one run (set
// up once for the test program, so parallel runs never share a name).

#include "VLLogCapture.h"

#include <QSignalSpy>
#include <QStringList>

using VLTest::LogCapture;

// Waits for the spy's next signal unless it has one already.
inline bool WaitFor(QSignalSpy& spy, int count = 1, int msecs = 30000)
{
    while (spy.count() < count)
        if (!spy.wait(msecs))
            return false;
    return true;
}
