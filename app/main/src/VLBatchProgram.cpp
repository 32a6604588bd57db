#include "VLBatchProgram_p.h"

#include "VLDiagnostics.h"

void AskBatchProgramToQuit()
{
    VL_LOG(QStringLiteral("The batch program is not asked to quit: the batch runtime is not part of this build."));
}
