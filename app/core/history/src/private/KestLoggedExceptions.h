#pragma once

// How commands and their data let exceptions through: each is logged with
// the caller's source file and line ("Unexpected exception <text>" or
// "Unexpected unknown exception"), then either passed on, or (a standard
// exception) ends the work there.

#include "LogDebug.h"

#include <exception>
#include <utility>

// Every exception is logged and passed on.
template <class Work>
auto KestLogAndPassOn(const char* file, int line, Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::exception& error) {
        LogUnexpectedException(error, file, line);
        throw;
    } catch (...) {
        LogUnexpectedUnknownException(file, line);
        throw;
    }
}

// A standard exception is logged and ends the work; any other is logged
// and passed on.
template <class Work>
void KestLogAndGoOn(const char* file, int line, Work&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        LogUnexpectedException(error, file, line);
    } catch (...) {
        LogUnexpectedUnknownException(file, line);
        throw;
    }
}

// As KestLogAndGoOn for work that answers whether it succeeded: a standard
// exception makes the answer false.
template <class Work>
bool KestLogAndFail(const char* file, int line, Work&& work)
{
    bool ok = false;
    KestLogAndGoOn(file, line, [&] { ok = work(); });
    return ok;
}
