/*
 * Has KTBatchManager kill a batch process that is already running.
 */
#include "VLBatchProgram_p.h"

#include "KTBatchManager.h"

void AskBatchProgramToQuit()
{
    KTBatchManager::KillExistingBatchProcess(true);
}
