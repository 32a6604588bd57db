#pragma once

// The temporary folder of one benchmark run: a private folder of its own
// under the system's, which the undo folders and page files of every
// document the run makes go into, removed with all it holds when the run
// ends. A benchmark keeps documents (and their undo stacks) to the end and
// may end before they go, so the folders the program removes as its
// documents close would otherwise stay behind, one "velmora-undo-*" a run.
// Held in main() before the first document is made.

#include <KTFileIOManager.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

class VLBenchTemporaryFolder
{
public:
    VLBenchTemporaryFolder()
        : m_previous(KTFileIOManager::GetTemporaryPath())
        , m_folder(QDir(m_previous).filePath(QStringLiteral("velmora-bench-XXXXXX")))
    {
        if (m_folder.isValid())
            KTFileIOManager::SetTemporaryPath(m_folder.path());
        else
            std::fprintf(stderr, "No temporary folder of the run's own in %s: %s\n", qPrintable(m_previous),
                         qPrintable(m_folder.errorString()));
    }
    ~VLBenchTemporaryFolder() { KTFileIOManager::SetTemporaryPath(m_previous); }

    VLBenchTemporaryFolder(const VLBenchTemporaryFolder&) = delete;
    VLBenchTemporaryFolder& operator=(const VLBenchTemporaryFolder&) = delete;

private:
    const QString m_previous;
    QTemporaryDir m_folder;
};
