#pragma once

// The optional vector-routine library. It is loaded only outside the batch
// program, only when the processor has AVX2, and only by absolute path from
// the program's own library folder. Callers look its routines up by name
// and run their own code when the library or the routine is missing.

#include <QString>
#include <QtGlobal>

class AVX2LIB
{
public:
    AVX2LIB() = delete;

    // The module handle, or null. After a failed load the next call tries
    // again.
    static void* Instance();
    static void FreeInstance();

    // A routine of the loaded library by name; null when the handle or the
    // routine is missing.
    static QFunctionPointer Resolve(void* module, const char* name);

    // Where the library is looked for: the absolute path of its file in the
    // folder that holds this library.
    static QString LibraryPath();

private:
    static void* m_pAdjModule;
};
