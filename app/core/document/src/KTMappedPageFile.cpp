#include "KTMappedPageFile.h"

#include <KTFileIOManager.h>
#include <KTTileMemoryErrors.h>
#include <VLDiagnostics.h>
#include <VLPageFile.h>

#include <mutex>

QString KTMappedPageFile::Folder()
{
    static std::once_flag once;
    static QString folder;
    std::call_once(once, []() {
        try {
            folder = VLPageFile::PageFolder(KTFileIOManager::GetTemporaryPath());
        } catch (const KTTMSwapError& error) {
            VL_LOG(QString::fromStdString(error.what()));
        }
    });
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
