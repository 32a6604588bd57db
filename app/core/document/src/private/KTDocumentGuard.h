#pragma once

// The exception convention of the document's operations: a standard
// exception is logged with its text and the operation answers its failure
// value; anything else is logged and thrown on.
//
//     KT_DOC_TRY
//         ...
//     KT_DOC_CATCH(false)

#include <VLDiagnostics.h>

#include <exception>

#define KT_DOC_TRY try {
#define KT_DOC_CATCH(...)                                                                                  \
    }                                                                                                      \
    catch (const std::exception& error)                                                                    \
    {                                                                                                      \
        ::VLDiagnostics::Log(__FILE__, __LINE__,                                                           \
                             QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what()))); \
        return __VA_ARGS__;                                                                                \
    }                                                                                                      \
    catch (...)                                                                                            \
    {                                                                                                      \
        ::VLDiagnostics::Log(__FILE__, __LINE__, QStringLiteral("Unexpected unknown exception"));           \
        throw;                                                                                             \
    }
