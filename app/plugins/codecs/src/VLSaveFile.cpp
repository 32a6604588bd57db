#include "VLSaveFile.h"

namespace {

std::atomic<qint64> g_spaceLimit { -1 };

} // namespace

VLSaveFile::VLSaveFile(const QString& name)
    : QSaveFile(name)
    , m_limit(g_spaceLimit.load())
{
}

void VLSaveFile::SetSpaceLimit(qint64 bytes)
{
    g_spaceLimit.store(bytes);
}

qint64 VLSaveFile::writeData(const char* data, qint64 length)
{
    if (m_limit >= 0 && (m_outOfSpace || m_written + length > m_limit)) {
        m_outOfSpace = true;
        return -1;
    }
    const qint64 written = QSaveFile::writeData(data, length);
    if (written > 0)
        m_written += written;
    // A write of the buffer that the system refused for lack of space.
    if (written < 0 && IsNoSpaceError(*this))
        m_outOfSpace = true;
    return written;
}
