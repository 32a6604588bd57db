#pragma once

// The process-wide store of 64 KiB tiles: the pixel memory of one 128 x 128
// tile of 32-bit pixels, taken from 80 MiB memory-mapped page files in the
// temporary folder so that the system pages tile memory there and not into
// its swap. Free tiles are chained through their own first 8 bytes, so
// allocation and release are constant time and need no bookkeeping memory.

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <mutex>

class VLMemoryPool;

class VLTileManager64
{
public:
    using ExceptionHandler = void (*)(void* user, const std::exception& error);

    static const qint64 BLOCK_SIZE;

    static void InitInstance();
    static VLTileManager64* Instance();
    static void ReleaseInstance();

    // Removes page files that earlier processes left behind; files that a
    // running process still holds stay. Needs no instance.
    static void CleanupPageFiles();

    void* MakeTile();
    void CleanUpTile(void* tile);

    qint64 GetAvailableCount() const;
    qint64 GetMemStatistics() const;
    void ReadMemory(void* tile, char* buffer);
    void SetExceptionHandler(ExceptionHandler handler, void* user);

    static VLTileManager64* m_pInstance;

private:
    // The tiled image's template code takes and gives back tiles through
    // these; every other caller uses MakeTile and CleanUpTile.
    template <typename, int, int> friend class VLImage;

    VLTileManager64();
    ~VLTileManager64();
    VLTileManager64(const VLTileManager64&) = delete;
    VLTileManager64& operator=(const VLTileManager64&) = delete;

    void* AllocTile();
    void Release(void* tile);

    VLMemoryPool* m_pool = nullptr;
    std::mutex m_handlerMutex;
    mutable std::mutex m_allocMutex;
    ExceptionHandler m_handler = nullptr;
    void* m_handlerUser = nullptr;
    bool m_reported = false;
    std::atomic<qint64> m_peak { 0 };
    qint64 m_inUse = 0;
};
