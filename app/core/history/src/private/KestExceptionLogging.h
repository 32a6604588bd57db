#pragma once

// The two ways the content commands meet exceptions, each logged through
// the library's error report with the caller's file and line:
// - a transfer of command data: a standard exception answers false, any
//   other is passed on;
// - a command's redo or undo that must not swallow anything: every
//   exception is logged and passed on.

#include "LogDebug.h"

#include <exception>

template <class Transfer>
bool KestTransferLogged(const char* file, int line, Transfer&& transfer)
{
    try {
        return transfer();
    } catch (const std::exception& error) {
        LogUnexpectedException(error, file, line);
        return false;
    } catch (...) {
        LogUnexpectedUnknownException(file, line);
        throw;
    }
}

template <class Body>
void KestRunLogged(const char* file, int line, Body&& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        LogUnexpectedException(error, file, line);
        throw;
    } catch (...) {
        LogUnexpectedUnknownException(file, line);
        throw;
    }
}
