#pragma once

// The testing seam of the batch manager: a shorter connection deadline, the
// process id of the batch program the manager started, and another process
// to admit at the pipe's other end.

#include <QtGlobal>

class KTBatchManagerTesting
{
public:
    // 0 puts back the real deadline (25000 ms).
    static void SetConnectionDeadline(int msecs);
    // -1 while no program runs.
    static qint64 ProgramProcessId();
    // The process admitted at the pipe's other end in place of the started
    // program (a test's own server); 0 puts back the started program.
    static void SetExpectedPeer(qint64 pid);
    // How the program of the last released manager ended: its exit code, -1
    // for a crash, -2 when it had none or it did not end in time.
    static int LastProgramExit();
};
