#pragma once

// Waiting for a history by its own word: long work holds its stack until its
// step is pushed, and undo, redo or setIndex asked for meanwhile wait to be
// carried out on a later turn of the event loop. A test that sent such a
// step runs the loop until the stack says it is no longer busy.

#include "VLTestSupport.h"

#include <KestUndoStack.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace VLTest {

// True once the stack holds nothing and has no step waiting; the limit only
// keeps a broken program from hanging the test.
inline bool WaitUntilHistoryIdle(const KestUndoStack* stack, int milliseconds = 20000)
{
    QDeadlineTimer limit(Scaled(milliseconds));
    while (stack->IsBusy()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace VLTest
