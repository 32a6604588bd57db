#pragma once

// The PSD parser's base: the allocator every parsed structure comes from,
// files read at explicit positions, and the position-keeping reader the
// parse steps use. The parser trusts nothing a file says: every read is
// checked against the bytes that exist (the file, or the block being
// parsed), a read that comes back short fails, and a failed read leaves
// zeros, never what the buffer held before. Nothing here throws; messages
// go to standard output.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace psd {

class Allocator
{
public:
    virtual ~Allocator();
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // A block of zero bytes.
    virtual void* AllocateZeroed(size_t size, size_t alignment);
    virtual void Free(void* block) = 0;
};

// Aligned blocks from the C heap; what it hands out is not zeroed.
class MallocAllocator : public Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override;
    // Large zeroed blocks come from the system already zero: no pass over
    // them before the channel data is decoded into them.
    void* AllocateZeroed(size_t size, size_t alignment) override;
    void Free(void* block) override;
};

// A structure made in the allocator's memory (null when it has none).
template <class T, class... Args>
T* New(Allocator* allocator, Args&&... args)
{
    void* memory = allocator->Allocate(sizeof(T), alignof(T) < 8 ? 8 : alignof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void Delete(Allocator* allocator, T* object)
{
    if (!object)
        return;
    object->~T();
    allocator->Free(object);
}

// One read or write started at a position; finished by WaitForRead or
// WaitForWrite, which give the record back to the allocator.
struct PendingOperation
{
    uint32_t requested = 0;
    int64_t transferred = -1;
};

class File
{
public:
    explicit File(Allocator* allocator) : m_allocator(allocator) {}
    virtual ~File();

    // Paths are UTF-8 byte strings, as the system takes them.
    virtual bool OpenRead(const char* path) = 0;
    virtual bool OpenWrite(const char* path) = 0;
    virtual bool Close() = 0;
    virtual PendingOperation* ReadAsync(void* buffer, uint32_t count, uint64_t position) = 0;
    // False when the read failed or brought fewer bytes than asked for.
    virtual bool WaitForRead(PendingOperation*& operation) = 0;
    virtual PendingOperation* WriteAsync(const void* buffer, uint32_t count, uint64_t position) = 0;
    virtual bool WaitForWrite(PendingOperation*& operation) = 0;
    virtual uint64_t GetSize() const = 0;

    // Checked forwarders.
    PendingOperation* Read(void* buffer, uint32_t count, uint64_t position);
    PendingOperation* Write(const void* buffer, uint32_t count, uint64_t position);

protected:
    Allocator* m_allocator;
};

// A file of the system, read with positioned reads.
class NativeFile : public File
{
public:
    explicit NativeFile(Allocator* allocator) : File(allocator) {}
    ~NativeFile() override;

    bool OpenRead(const char* path) override;
    bool OpenWrite(const char* path) override;
    bool Close() override;
    PendingOperation* ReadAsync(void* buffer, uint32_t count, uint64_t position) override;
    bool WaitForRead(PendingOperation*& operation) override;
    PendingOperation* WriteAsync(const void* buffer, uint32_t count, uint64_t position) override;
    bool WaitForWrite(PendingOperation*& operation) override;
    uint64_t GetSize() const override;

private:
    int m_handle = -1;
};

// Bytes in memory as a read-only file (tests and fuzzing parse without a
// disk).
class MemoryFile : public File
{
public:
    MemoryFile(Allocator* allocator, const uint8_t* data, size_t size)
        : File(allocator), m_data(data), m_size(size)
    {
    }

    bool OpenRead(const char*) override { return true; }
    bool OpenWrite(const char*) override { return false; }
    bool Close() override { return true; }
    PendingOperation* ReadAsync(void* buffer, uint32_t count, uint64_t position) override;
    bool WaitForRead(PendingOperation*& operation) override;
    PendingOperation* WriteAsync(const void*, uint32_t, uint64_t) override { return nullptr; }
    bool WaitForWrite(PendingOperation*&) override { return false; }
    uint64_t GetSize() const override { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// Reads big-endian fields in order. A limit (the end of the block being
// parsed, never beyond the file) bounds every read; a read that would pass
// it, or that fails, marks the reader failed and yields zeros. Once failed,
// it reads nothing more.
class StreamReader
{
public:
    explicit StreamReader(File* file, int64_t position = 0);

    bool Read(void* buffer, uint32_t count);
    void Skip(int64_t count) { m_position += count; }
    void SetPosition(int64_t position) { m_position = position; }
    int64_t GetPosition() const { return m_position; }

    uint8_t U8();
    uint16_t U16();
    int16_t I16() { return int16_t(U16()); }
    uint32_t U32();
    int32_t I32() { return int32_t(U32()); }
    float F32();
    double F64();

    // The end of the readable range (the file's size until narrowed).
    int64_t GetLimit() const { return m_limit; }
    // Narrows to at most the file's size; returns the previous limit.
    int64_t SetLimit(int64_t end);
    // Bytes between the position and the limit (0 when past it).
    int64_t BytesLeft() const;
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    File* GetFile() const { return m_file; }

private:
    File* m_file;
    int64_t m_position;
    int64_t m_limit;
    int64_t m_fileSize;
    bool m_failed = false;
};

// The four-character code of a text ("8BIM").
constexpr uint32_t Key(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

} // namespace psd
