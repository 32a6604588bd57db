/*
 * Prompted tests get a scripted kernel and a fixed free-space answer, set up after the base
 * fixture and undone before it; one helper kills a save in mid-write, and another returns fixed
 * memory figures.
 */
#include "VLCodecsTestSupport.h"
#include "VLTestSupport.h"

#include "VLInternalIOWriter.h"

#include <KTKernelTesting.h>

#include <QProcess>

void VLCodecsPromptedTest::SetUp()
{
    VLCodecsDocumentTest::SetUp();
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
}

void VLCodecsPromptedTest::TearDown()
{
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
    VLInternalIOWriter::SetSpaceQuery(nullptr);
    VLCodecsDocumentTest::TearDown();
}

bool KillSaveChildWhilePaused(const QString& target)
{
    QProcess child;
    child.start(QStringLiteral(VL_SAVE_CHILD), {QStringLiteral("kill"), target});
    if (!child.waitForStarted())
        return false;
    QByteArray said;
    // Output can arrive in pieces, so it is gathered until the whole word is there; a timeout or
    // the child's exit ends the wait without it.
    while (!said.contains("paused") && child.waitForReadyRead(VLTest::Scaled(120000)))
        said += child.readAllStandardOutput();
    child.kill();
    child.waitForFinished();
    return said.contains("paused");
}

VLMemInfo OneMebibyte()
{
    VLMemInfo info;
    info.valid = true;
    info.totalPhysical = 1 << 20;
    info.availablePhysical = 1 << 19;
    info.memoryLoad = 10;
    return info;
}
