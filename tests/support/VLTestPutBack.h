#pragma once

// What every test of a program finds as the one before it found it,
// whatever order they run in: the settings folders of the private home, the
// temporary folder and the temporary path of the file I/O manager. Each is
// put back after every test by a listener of the shared entry point.

#include "VLTestFolders.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace VLTest {

// Puts the settings folders of the home (the user data and configuration
// folders, where the program and Qt keep the user's settings, presets and
// lists) back after every test as the test found them: no test hands its
// settings to the next.
class SettingsPutBack : public ::testing::EmptyTestEventListener
{
public:
    explicit SettingsPutBack(const QString& home);
    void OnTestStart(const ::testing::TestInfo&) override;
    void OnTestEnd(const ::testing::TestInfo&) override;

private:
    QStringList m_folders;
    QList<FolderSnapshot> m_snapshots;
};

// Puts the temporary folder (TMPDIR) and the file I/O manager's temporary
// path back after every test as they were when it was made, at the start of
// the program: a test that chose a path of its own (a folder of the test,
// gone at its end) or ran the start's check, which chooses one, would
// otherwise hand it to every later test. A path not chosen then is given
// back to the choice again, so it follows the temporary folder as the
// program's does until its start chooses.
class TemporaryPathPutBack : public ::testing::EmptyTestEventListener
{
public:
    TemporaryPathPutBack();
    void OnTestEnd(const ::testing::TestInfo&) override;

private:
    bool m_hadTemporaryFolder = false;
    QByteArray m_temporaryFolder;
    QString m_chosenPath;
};

} // namespace VLTest
