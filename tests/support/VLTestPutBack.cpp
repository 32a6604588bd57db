/*
 * Two test listeners restore shared state: one snapshots folders as each test starts and writes
 * them back at its end, the other records its values once, when constructed.
 */
#include "VLTestPutBack.h"

#include <KTFileIOManager.h>

#include <QDir>

namespace VLTest {

// These match the default XDG places, which hold because TemporaryRoot::UseHome() unsets the
// variables that would move them.
SettingsPutBack::SettingsPutBack(const QString& home)
    : m_folders{home + QStringLiteral("/.local/share"), home + QStringLiteral("/.config")}
{
}

void SettingsPutBack::OnTestStart(const ::testing::TestInfo&)
{
    m_snapshots.clear();
    for (const QString& folder : qAsConst(m_folders))
        m_snapshots.append(FolderSnapshot(folder));
}

void SettingsPutBack::OnTestEnd(const ::testing::TestInfo&)
{
    for (const FolderSnapshot& snapshot : qAsConst(m_snapshots))
        snapshot.PutBack();
    // Snapshots hold the bytes of whole files, so they are freed between tests.
    m_snapshots.clear();
}

TemporaryPathPutBack::TemporaryPathPutBack()
    : m_hadTemporaryFolder(qEnvironmentVariableIsSet("TMPDIR")), m_temporaryFolder(qgetenv("TMPDIR"))
{
    // The manager answers the temporary folder while none is chosen; the
    // same answer is taken for no choice.
    const QString path = KTFileIOManager::GetTemporaryPath();
    if (path != QDir::tempPath())
        m_chosenPath = path;
}

void TemporaryPathPutBack::OnTestEnd(const ::testing::TestInfo&)
{
    // qgetenv() returns an empty array for an unset and an empty TMPDIR alike; the flag tells them
    // apart.
    if (m_hadTemporaryFolder)
        qputenv("TMPDIR", m_temporaryFolder);
    else
        qunsetenv("TMPDIR");
    KTFileIOManager::SetTemporaryPath(m_chosenPath);
}

} // namespace VLTest
