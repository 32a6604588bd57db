// Feeds arbitrary text to the reader of the "batch" text form. Whatever the
// reader takes must write back to a text that it takes again and that writes
// the same once more: a batch file saved and opened again keeps its content.
// Where the DOM reads the whole text too, the entries read in the streaming
// pass must be those it reads. (The streaming reader takes a few texts that
// the DOM's older parser refuses, such as a name holding U+FFFD in an
// entry's tag; their entries are then read all the same.)

#include "KTBatchDocument.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "%s\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    KTBatchDocument read;
    if (!read.Deserialize(text))
        return 0;
    const QString written = read.Serialize(nullptr);
    KTBatchDocument::SetEntriesThroughDom(true);
    KTBatchDocument dom;
    const bool domRead = dom.Deserialize(text);
    KTBatchDocument::SetEntriesThroughDom(false);
    if (domRead && dom.Serialize(nullptr) != written)
        Fail("The streaming pass and the DOM read different entries:", text);
    KTBatchDocument again;
    if (!again.Deserialize(written))
        Fail("A written batch text does not read again:", written);
    const QString rewritten = again.Serialize(nullptr);
    if (rewritten != written)
        Fail("A batch text read and written again changed:", written + QStringLiteral("\n----\n") + rewritten);
    return 0;
}
