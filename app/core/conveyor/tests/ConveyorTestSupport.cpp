/*
 * Gives the test program its own XDG_RUNTIME_DIR, a temporary folder made before the first test
 * and deleted after the last.
 */
#include "ConveyorTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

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

// Initialised before main runs the tests; googletest takes ownership and deletes the environment.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RuntimeFolderEnvironment);

} // namespace
