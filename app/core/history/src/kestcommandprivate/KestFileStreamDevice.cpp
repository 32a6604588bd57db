/*
 * Streams one managed file through a single block buffer that serves whichever direction was
 * opened. When writing, m_buffer gathers the bytes that belong at m_bufferStart and Flush moves
 * them out; when reading, it holds the block read last and readData refills it on a miss.
 * Transfers name their file offset, so m_position and m_bufferStart decide where bytes go. A
 * failed write stays recorded in m_failed until the next open.
 */
#include "KestFileStreamDevice.h"

#include <KTManagedFile.h>

#include <algorithm>
#include <cstring>

KestFileStreamDevice::KestFileStreamDevice(KTManagedFile* file)
    : m_file(file)
{
}

KestFileStreamDevice::~KestFileStreamDevice()
{
    if (isOpen())
        close();
}

bool KestFileStreamDevice::open(OpenMode mode)
{
    // ReadWrite matches neither choice and is refused, since one buffer cannot hold both
    // read-ahead and gathered bytes.
    const OpenMode access = mode & ReadWrite;
    if (!m_file || !m_file->isOpen() || (access != ReadOnly && access != WriteOnly))
        return false;
    m_buffer.clear();
    m_bufferStart = 0;
    m_position = 0;
    m_failed = false;
    m_fileSize = m_file->size();
    return QIODevice::open(access | Unbuffered);
}

void KestFileStreamDevice::close()
{
    // Must come before QIODevice::close, which resets the open mode that Flush checks.
    if (openMode() & WriteOnly)
        Flush();
    m_buffer.clear();
    QIODevice::close();
}

bool KestFileStreamDevice::Flush()
{
    if (!(openMode() & WriteOnly))
        return !m_failed;
    if (!m_failed && !m_buffer.isEmpty()) {
        const qint64 written = m_file->write(m_buffer.constData(), m_buffer.size(), m_bufferStart);
        if (written != m_buffer.size())
            m_failed = true;
        else
            m_fileSize = std::max(m_fileSize, m_bufferStart + written);
    }
    m_bufferStart += m_buffer.size();
    m_buffer.clear();
    return !m_failed;
}

qint64 KestFileStreamDevice::size() const
{
    if (openMode() & WriteOnly)
        return std::max(m_fileSize, m_bufferStart + m_buffer.size());
    return m_fileSize;
}

bool KestFileStreamDevice::seek(qint64 pos)
{
    if (pos < 0 || !isOpen())
        return false;
    // Gathered bytes are contiguous, so a jump writes them out first; a seek to the current end
    // keeps gathering.
    if ((openMode() & WriteOnly) && pos != m_bufferStart + m_buffer.size()) {
        if (!Flush())
            return false;
        m_bufferStart = pos;
    }
    m_position = pos;
    return QIODevice::seek(pos);
}

qint64 KestFileStreamDevice::readData(char* data, qint64 maxLength)
{
    qint64 done = 0;
    while (done < maxLength) {
        const qint64 bufferEnd = m_bufferStart + m_buffer.size();
        // With bytes 0 to 1048575 buffered, a read of 10 at 1048570 copies 6 here, refills at
        // 1048576 and copies 4.
        if (m_position >= m_bufferStart && m_position < bufferEnd) {
            const qint64 n = std::min(maxLength - done, bufferEnd - m_position);
            std::memcpy(data + done, m_buffer.constData() + (m_position - m_bufferStart), size_t(n));
            done += n;
            m_position += n;
            continue;
        }
        const qint64 wanted = maxLength - done;
        if (wanted >= kBlockSize) {
            // Large reads go straight into the caller's memory.
            const qint64 n = m_file->read(data + done, wanted, m_position);
            if (n < 0)
                return done > 0 ? done : -1;
            done += n;
            m_position += n;
            break;
        }
        m_buffer.resize(int(kBlockSize));
        const qint64 n = m_file->read(m_buffer.data(), kBlockSize, m_position);
        if (n <= 0) {
            m_buffer.clear();
            if (n < 0 && done == 0)
                return -1;
            break;
        }
        m_buffer.resize(int(n));
        m_bufferStart = m_position;
    }
    return done;
}

qint64 KestFileStreamDevice::writeData(const char* data, qint64 length)
{
    if (m_failed)
        return -1;
    // Afterwards the new bytes fit or the buffer is empty, so a length of kBlockSize or more finds
    // it empty and m_bufferStart is the write position.
    if (m_buffer.size() + length > kBlockSize && !Flush())
        return -1;
    if (length >= kBlockSize) {
        const qint64 written = m_file->write(data, length, m_bufferStart);
        if (written != length) {
            m_failed = true;
            return -1;
        }
        m_bufferStart += length;
        m_fileSize = std::max(m_fileSize, m_bufferStart);
    } else {
        m_buffer.append(data, int(length));
    }
    m_position += length;
    return length;
}
