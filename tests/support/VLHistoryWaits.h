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
#include <QPointer>

namespace VLTest {

// True once the stack holds nothing and has no step waiting, or has gone
// (a close that waited in line closed its document); the limit only keeps a
// broken program from hanging the test.
inline bool WaitUntilHistoryIdle(const KestUndoStack* history, int milliseconds = 20000)
{
    const QPointer<const KestUndoStack> stack(history);
    QDeadlineTimer limit(Scaled(milliseconds));
    while (stack && stack->IsBusy()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

} // namespace VLTest
