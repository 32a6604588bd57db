#include "VLCodecsTestSupport.h"

#include "VLInternalIOWriter.h"

#include <KTKernelTesting.h>

#include <QMutex>
#include <QProcess>

namespace {

QMutex g_mutex;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;
int g_captures = 0;

void Capture(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&g_mutex);
        g_lines.append(text);
    }
    if (type != QtDebugMsg && g_previous)
        g_previous(type, context, text);
}

} // namespace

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

DebugCapture::DebugCapture()
{
    QMutexLocker lock(&g_mutex);
    if (g_captures++ == 0)
        g_previous = qInstallMessageHandler(Capture);
    g_lines.clear();
}

DebugCapture::~DebugCapture()
{
    QMutexLocker lock(&g_mutex);
    if (--g_captures == 0)
        qInstallMessageHandler(g_previous);
}

QStringList DebugCapture::Lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

bool DebugCapture::Contains(const QString& text) const
{
    for (const QString& line : Lines()) {
        if (line.contains(text))
            return true;
    }
    return false;
}

bool KillSaveChildWhilePaused(const QString& target)
{
    QProcess child;
    child.start(QStringLiteral(VL_SAVE_CHILD), {QStringLiteral("kill"), target});
    if (!child.waitForStarted())
        return false;
    QByteArray said;
    while (!said.contains("paused") && child.waitForReadyRead(120000))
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
