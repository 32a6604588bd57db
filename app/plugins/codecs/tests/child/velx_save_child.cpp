// A child process that saves a document over a file, for the tests of saves
// that end badly: "kill" stops in the middle of the write and waits to be
// killed; "fsize LIMIT" saves with the file size limited to LIMIT bytes, so
// the disk seems full. A target with the suffix velx is written by the velx
// writer, any other by the general writer. The exit code is the writer's
// status.

#include "VLCodecsWriteProcessor.h"
#include "VLCodecsWriter.h"
#include "VLInternalIOWriter.h"
#include "VLInternalWriteProcessor.h"
#include "VLMagickSupport.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

[[noreturn]] void Pause()
{
    std::fputs("paused\n", stdout);
    std::fflush(stdout);
    for (;;)
        pause();
}

void PauseAtChannels(const char* step)
{
    if (std::strcmp(step, "channels") == 0)
        Pause();
}

// The new file is written and has not replaced the target yet.
void PauseWhenWritten(VLCodecsWriteProcessor&, const char* step)
{
    if (std::strcmp(step, "written") == 0)
        Pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 100;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(QSize(512, 512));
    for (int layer = 0; layer < 3; ++layer) {
        VLImageRGBA32 image(512, 512, true);
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x)
                image.SetPixel(x, y, KTRGBA32i(quint32(x * 7919 + y * 104729 + layer * 31) | 0xFF000000u));
        }
        document->InsertLayerWithImage(QStringLiteral("Layer %1").arg(layer), image, QPoint(), 0, 1.0, 1);
    }
    const bool velx = QString::fromLocal8Bit(argv[2]).endsWith(QLatin1String(".velx"));
    if (std::strcmp(argv[1], "kill") == 0) {
        VLInternalWriteProcessor::SetStepHook(PauseAtChannels);
        VLCodecsWriteProcessor::SetStepHook(PauseWhenWritten);
    } else if (std::strcmp(argv[1], "fsize") == 0 && argc > 3) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = rlim_t(std::strtoull(argv[3], nullptr, 10));
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_FSIZE, &bound);
    }
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    int status = 0;
    if (velx) {
        VLInternalIOWriter writer;
        writer.WriteDocument(document, QString::fromLocal8Bit(argv[2]), false, nullptr);
        status = writer.GetStatus();
    } else {
        VLMagickSupport::Initialize();
        VLCodecsWriter writer;
        writer.WriteImage(document->GetFlattenedImage(), QString::fromLocal8Bit(argv[2]), false, nullptr);
        status = writer.GetStatus();
    }
    KTDocumentFactory::Instance()->Release(document);
    KTDocumentFactory::ReleaseInstance();
    return status;
}
