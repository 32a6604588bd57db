// The executable's entry: the program's main, with the call-trace log
// finalised on every way out.
#include "TraceLogger.h"
#include "VelmoraMain.h"

int main(int argc, char** argv)
{
    struct FinalizeTrace
    {
        ~FinalizeTrace() { TraceLogger::finalize(); }
    } finalizeTrace;
    return VelmoraMain(argc, argv);
}
