#pragma once

// Behaviours only tests switch on, through the environment variable
// VL_BATCH_TEST: "key=value" or "key" items separated by ";".
//   record=PATH       append "name id" for every frame received
//   delay=MS          wait this long on each file before settling it (a cancel
//                     ends the wait)
//   crash-after=N     die by SIGKILL once N files are done
//   exit-after=N:CODE end with CODE once N files are done
//   listen-late=MS    start listening only after MS
//   drop-once         close the first connection at once
//   split-frame       send the first frame of each run in two halves 50 ms apart
//   short-payload     send a progress message without its value at each run's start
//   unknown-id        send a message for an id nobody opened at each run's start
//   resources=PATH    take the resource folder (its "texture" patterns) from PATH

#include <QString>

struct VLBatchTesting
{
    QString record;
    int delayMs = 0;
    int crashAfter = -1;
    int exitAfter = -1;
    int exitCode = 0;
    int listenLateMs = 0;
    bool dropOnce = false;
    bool splitFrame = false;
    bool shortPayload = false;
    bool unknownId = false;
    QString resources;

    static VLBatchTesting FromEnvironment();
};
