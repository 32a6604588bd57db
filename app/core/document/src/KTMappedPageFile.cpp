#include "KTMappedPageFile.h"

#include <KTFileIOManager.h>
#include <KTTileMemoryErrors.h>
#include <VLDiagnostics.h>
#include <VLPageFile.h>

#include <mutex>

QString KTMappedPageFile::Folder()
{
    // The program chooses its temporary path at its start, before any
    // document; a folder taken once for the process would outlive a path
    // chosen later (a test's own folder, gone with it) and no buffer could
    // be made there again. Checked (and made) once per path.
    static std::mutex lock;
    static bool taken = false;
    static QString temporary;
    static QString folder;
    const QString now = KTFileIOManager::GetTemporaryPath();
    std::lock_guard<std::mutex> guard(lock);
    if (!taken || now != temporary) {
        taken = true;
        temporary = now;
        folder.clear();
        try {
            folder = VLPageFile::PageFolder(now);
        } catch (const KTTMSwapError& error) {
            VL_LOG(QString::fromStdString(error.what()));
        }
    }
    return folder;
}

std::shared_ptr<KTPageFileBuffer> KTMappedPageFile::Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const QString folder = Folder();
    if (folder.isEmpty())
        return nullptr;
    std::shared_ptr<KTMappedPageFile> buffer(new KTMappedPageFile);
    buffer->width = width;
    buffer->height = height;
    buffer->bytes = std::size_t(width) * std::size_t(height) * 4;
    try {
        buffer->m_file = std::make_unique<VLPageFile>(folder, qint64(buffer->bytes));
    } catch (const KTTMSwapError& error) {
        // The reduced copies are a speed-up: without one the layer is
        // composed at full size.
        VL_LOG(QString::fromStdString(error.what()));
        return nullptr;
    }
    buffer->view = buffer->m_file->GetView();
    buffer->fileName = buffer->m_file->GetPath();
    return buffer;
}

KTMappedPageFile::~KTMappedPageFile() = default;
