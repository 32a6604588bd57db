/*
 * Hands out fixed-size tiles from one process-wide store and takes them back, leaving the storage
 * to a pool of page-file segments. Allocation, release and the free count run under one mutex
 * because the pool does no locking itself, while the peak is atomic and is read without it.
 * Creating and releasing the instance takes no lock, so neither may overlap with other use of the
 * store.
 */
#include "VLTileManager64.h"

#include "KTTileMemoryErrors.h"
#include "VLDiagnostics.h"
#include "VLMemoryPool.h"
#include "VLPageFile.h"

#include "KTFileIOManager.h"

#include <cstring>
#include <new>

const qint64 VLTileManager64::BLOCK_SIZE = VLMemoryPool::TILE_SIZE;
VLTileManager64* VLTileManager64::m_pInstance = nullptr;

namespace {

// The page folder is taken once, with the first page file of the process, so
// a later change of the temporary folder does not move new page files.
QString& ProcessPageFolder()
{
    static QString folder;
    return folder;
}

} // namespace

VLTileManager64::VLTileManager64()
{
    QString& folder = ProcessPageFolder();
    // The folder stays empty when PageFolder throws, so the next construction tries again.
    if (folder.isEmpty())
        folder = VLPageFile::PageFolder(KTFileIOManager::GetTemporaryPath());
    m_pool = new VLMemoryPool(folder);
}

VLTileManager64::~VLTileManager64()
{
    VL_LOG(QStringLiteral("Destroy"));
    delete m_pool;
    VL_LOG(QStringLiteral("Destroyed"));
}

void VLTileManager64::InitInstance()
{
    // A throwing constructor leaves the pointer null, and a later call can start afresh.
    if (!m_pInstance)
        m_pInstance = new VLTileManager64();
}

VLTileManager64* VLTileManager64::Instance()
{
    return m_pInstance;
}

void VLTileManager64::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void VLTileManager64::CleanupPageFiles()
{
    VLPageFile::RemoveStalePageFiles(VLPageFile::ExistingPageFolder(KTFileIOManager::GetTemporaryPath()));
}

void* VLTileManager64::AllocTile()
{
    std::lock_guard<std::mutex> lock(m_allocMutex);
    // A failed growth throws from here, before any count changes and without calling the handler;
    // only a null tile reaches the block below.
    void* tile = m_pool->Pop();
    if (!tile) {
        std::lock_guard<std::mutex> handlerLock(m_handlerMutex);
        if (m_handler && !m_reported) {
            // One report per shortage: the flag holds back further calls until a tile is released.
            // The handler runs with both mutexes held, so it must not allocate, release or set a
            // handler itself.
            m_reported = true;
            m_handler(m_handlerUser, std::bad_alloc());
        }
        throw std::bad_alloc();
    }
    ++m_inUse;
    if (m_inUse > m_peak.load(std::memory_order_relaxed))
        m_peak.store(m_inUse, std::memory_order_relaxed);
    return tile;
}

void* VLTileManager64::MakeTile()
{
    return AllocTile();
}

void VLTileManager64::Release(void* tile)
{
    VL_ASSERT_AS(tile != nullptr, KTTMInvalidBlock);
    std::lock_guard<std::mutex> lock(m_allocMutex);
    // Checked before the free list is touched: a tile released twice would
    // otherwise be handed to two owners.
    VL_ASSERT_AS(m_inUse > 0, KTTMAlreadyFree);
    m_pool->Push(tile);
    --m_inUse;
    m_reported = false;
}

void VLTileManager64::CleanUpTile(void* tile)
{
    Release(tile);
}

qint64 VLTileManager64::GetAvailableCount() const
{
    std::lock_guard<std::mutex> lock(m_allocMutex);
    return m_pool->GetFreeCount();
}

qint64 VLTileManager64::GetMemStatistics() const
{
    return m_peak.load(std::memory_order_relaxed);
}

void VLTileManager64::ReadMemory(void* tile, char* buffer)
{
    VL_ASSERT(buffer != nullptr);
    VL_ASSERT(tile != nullptr);
    std::memcpy(buffer, tile, size_t(BLOCK_SIZE));
}

void VLTileManager64::SetExceptionHandler(ExceptionHandler handler, void* user)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_handler = handler;
    m_handlerUser = handler ? user : nullptr;
}
