/*
 * Gives the parser its memory, its files and its big-endian field reader. A StreamReader asks its
 * File for bytes at an explicit position; File::Read checks the buffer and starts the operation,
 * and WaitForRead compares the bytes transferred with those requested and gives the record back.
 * Each started operation therefore needs one matching wait, or its record stays allocated. Failure
 * travels as a null operation, then as false, and ends as the reader's lasting failed flag, so
 * parse code can read several fields and test once.
 */
#include "psd/PsdFile.h"
#include "psd/PsdLog.h"

#include <VLPositionedIO.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace psd {

namespace {

const char* const NullPointer = "\n***ASSERT FAILED*** Pointer is null.";

} // namespace

Allocator::~Allocator() = default;

void* MallocAllocator::Allocate(size_t size, size_t alignment)
{
    // posix_memalign refuses an alignment below the size of a pointer, so a request for 2, as for
    // UTF-16 units, is raised to 8 on a 64-bit system.
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    // An empty request still gets one byte, so that null means failure and nothing else.
    if (posix_memalign(&block, alignment, size ? size : 1) != 0)
        return nullptr;
    return block;
}

void* Allocator::AllocateZeroed(size_t size, size_t alignment)
{
    void* block = Allocate(size, alignment);
    if (block)
        std::memset(block, 0, size ? size : 1);
    return block;
}

void* MallocAllocator::AllocateZeroed(size_t size, size_t alignment)
{
    // calloc promises no more than the alignment of max_align_t; a stricter request takes the base
    // version, which clears an aligned block by hand.
    if (alignment > alignof(std::max_align_t))
        return Allocator::AllocateZeroed(size, alignment);
    return std::calloc(size ? size : 1, 1);
}

void MallocAllocator::Free(void* block)
{
    std::free(block);
}

File::~File() = default;

PendingOperation* File::Read(void* buffer, uint32_t count, uint64_t position)
{
    // The null returned here needs no test by the caller, because the wait methods take a null
    // operation as a failed one.
    if (!buffer) {
        VL_PSD_LOG("%s", NullPointer);
        return nullptr;
    }
    return ReadAsync(buffer, count, position);
}

PendingOperation* File::Write(const void* buffer, uint32_t count, uint64_t position)
{
    if (!buffer) {
        VL_PSD_LOG("%s", NullPointer);
        return nullptr;
    }
    return WriteAsync(buffer, count, position);
}

// ---- native file ---------------------------------------------------------

NativeFile::~NativeFile()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

bool NativeFile::OpenRead(const char* path)
{
    m_handle = ::open(path, O_RDONLY | O_CLOEXEC);
    if (m_handle < 0) {
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Cannot obtain handle for file \"%s\".", path);
        return false;
    }
    struct stat info;
    if (::fstat(m_handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        // A folder or a device opens but is no file to parse.
        ::close(m_handle);
        m_handle = -1;
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Cannot obtain handle for file \"%s\".", path);
        return false;
    }
    return true;
}

bool NativeFile::OpenWrite(const char* path)
{
    // An existing file is emptied at once; a new one gets access for its owner at most.
    m_handle = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (m_handle < 0) {
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Cannot obtain handle for file \"%s\".", path);
        return false;
    }
    return true;
}

bool NativeFile::Close()
{
    if (m_handle < 0 || ::close(m_handle) != 0) {
        // The handle is forgotten even when close fails, so that the destructor cannot close the
        // same number a second time.
        m_handle = -1;
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Cannot close handle.");
        return false;
    }
    m_handle = -1;
    return true;
}

PendingOperation* NativeFile::ReadAsync(void* buffer, uint32_t count, uint64_t position)
{
    auto* operation = New<PendingOperation>(m_allocator);
    if (!operation || m_handle < 0) {
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Cannot read %u bytes from file position %llu asynchronously.", count,
                    static_cast<unsigned long long>(position));
        // Either half of the test may have failed: Delete accepts null, and gives a record back
        // when the file is not open.
        Delete(m_allocator, operation);
        return nullptr;
    }
    operation->requested = count;
    // Positioned reads finish at once here; the operation carries how many
    // bytes came, so that the wait can refuse a short read.
    operation->transferred = VLReadAt(m_handle, qint64(position), static_cast<char*>(buffer), count);
    return operation;
}

bool NativeFile::WaitForRead(PendingOperation*& operation)
{
    if (!operation)
        return false;
    // A transfer that stopped early differs from the requested count: 100 asked for and 60
    // transferred is a failure, not a partial success.
    const bool complete = operation->transferred == int64_t(operation->requested);
    Delete(m_allocator, operation);
    operation = nullptr;
    if (!complete)
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Failed to wait for previous asynchronous read operation.");
    return complete;
}

PendingOperation* NativeFile::WriteAsync(const void* buffer, uint32_t count, uint64_t position)
{
    auto* operation = New<PendingOperation>(m_allocator);
    if (!operation || m_handle < 0) {
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Cannot write %u bytes at file position %llu asynchronously.", count,
                    static_cast<unsigned long long>(position));
        Delete(m_allocator, operation);
        return nullptr;
    }
    operation->requested = count;
    operation->transferred = VLWriteAt(m_handle, qint64(position), static_cast<const char*>(buffer), count);
    return operation;
}

bool NativeFile::WaitForWrite(PendingOperation*& operation)
{
    if (!operation)
        return false;
    const bool complete = operation->transferred == int64_t(operation->requested);
    Delete(m_allocator, operation);
    operation = nullptr;
    if (!complete)
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Failed to wait for previous asynchronous write operation.");
    return complete;
}

uint64_t NativeFile::GetSize() const
{
    struct stat info;
    if (m_handle < 0 || ::fstat(m_handle, &info) != 0) {
        VL_PSD_LOG("\n***ERROR*** [NativeFile] Failed to retrieve file size.");
        return 0;
    }
    return uint64_t(info.st_size);
}

// ---- memory file -----------------------------------------------------------

PendingOperation* MemoryFile::ReadAsync(void* buffer, uint32_t count, uint64_t position)
{
    auto* operation = New<PendingOperation>(m_allocator);
    if (!operation)
        return nullptr;
    operation->requested = count;
    // Testing the position first keeps the subtraction from wrapping. With 10 bytes, a read of 4
    // at position 8 copies 2 and records 2, which WaitForRead then refuses.
    const uint64_t available = position < m_size ? m_size - position : 0;
    const uint64_t n = count < available ? count : available;
    if (n)
        std::memcpy(buffer, m_data + position, size_t(n));
    operation->transferred = int64_t(n);
    return operation;
}

bool MemoryFile::WaitForRead(PendingOperation*& operation)
{
    if (!operation)
        return false;
    const bool complete = operation->transferred == int64_t(operation->requested);
    Delete(m_allocator, operation);
    operation = nullptr;
    return complete;
}

// ---- stream reader ---------------------------------------------------------

StreamReader::StreamReader(File* file, int64_t position)
    : m_file(file), m_position(position), m_fileSize(file ? int64_t(file->GetSize()) : 0)
{
    m_limit = m_fileSize;
}

int64_t StreamReader::SetLimit(int64_t end)
{
    const int64_t previous = m_limit;
    // The bound is the file, not the previous limit, so a nested block's end must be checked or
    // clamped by the caller before it comes here.
    m_limit = end < m_fileSize ? end : m_fileSize;
    return previous;
}

int64_t StreamReader::BytesLeft() const
{
    // Skip and SetPosition check nothing, so the position may lie past the limit or below zero;
    // both count as nothing left.
    return m_position < m_limit && m_position >= 0 ? m_limit - m_position : 0;
}

bool StreamReader::Read(void* buffer, uint32_t count)
{
    // An empty read succeeds at any position and leaves the buffer alone, unless an earlier read
    // has failed.
    if (count == 0)
        return !m_failed;
    // The check comes before the file is touched, and the position stays where it was on failure.
    if (m_failed || m_position < 0 || int64_t(count) > BytesLeft()) {
        m_failed = true;
        std::memset(buffer, 0, count);
        return false;
    }
    PendingOperation* operation = m_file->Read(buffer, count, uint64_t(m_position));
    if (!m_file->WaitForRead(operation)) {
        m_failed = true;
        std::memset(buffer, 0, count);
        return false;
    }
    m_position += count;
    return true;
}

uint8_t StreamReader::U8()
{
    uint8_t value = 0;
    Read(&value, 1);
    return value;
}

uint16_t StreamReader::U16()
{
    uint8_t b[2];
    Read(b, 2);
    // Bytes 01 02 give 258 whatever the host's byte order.
    return uint16_t(b[0] << 8 | b[1]);
}

uint32_t StreamReader::U32()
{
    uint8_t b[4];
    Read(b, 4);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

float StreamReader::F32()
{
    const uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double StreamReader::F64()
{
    const uint64_t bits = uint64_t(U32()) << 32 | U32();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace psd
