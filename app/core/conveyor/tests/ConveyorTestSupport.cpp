#include "ConveyorTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QMutex g_lock;
QStringList g_lines;

class RuntimeFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmora-run-XXXXXX");
        ASSERT_TRUE(m_dir->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    }
    void TearDown() override { m_dir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RuntimeFolderEnvironment);

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker locker(&g_lock);
    g_lines.clear();
    m_previous = qInstallMessageHandler(&LogCapture::Handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

void LogCapture::Handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker locker(&g_lock);
    g_lines << message;
}

QStringList LogCapture::Lines() const
{
    QMutexLocker locker(&g_lock);
    return g_lines;
}

bool LogCapture::Contains(const QString& text) const
{
    QMutexLocker locker(&g_lock);
    for (const QString& line : qAsConst(g_lines))
        if (line.contains(text))
            return true;
    return false;
}
