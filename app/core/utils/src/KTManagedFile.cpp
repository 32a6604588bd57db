/*
 * A QFile whose transfers run on the thread of KTFileIOManager. The reads and writes pass a
 * position to the manager, which calls back CallReadData or CallWriteData on its own thread and
 * moves m_position on after each block. m_position is the logical position that pos reports; the
 * offset of the file handle is not used for transfers, and the position QIODevice keeps is only
 * brought into line with it.
 */
#include "KTManagedFile.h"

#include "KTFileIOManager.h"
#include "VLPositionedIO.h"

namespace {

KTFileIOManager::Priority ManagerPriority(KTManagedFile::Priority priority)
{
    return priority == KTManagedFile::AboveNormal ? KTFileIOManager::AboveNormal : KTFileIOManager::Normal;
}

} // namespace

KTManagedFile::KTManagedFile(const QString& name, Priority priority)
    : QFile(name)
    , m_priority(priority)
{
}

KTManagedFile::KTManagedFile(Priority priority)
    : m_priority(priority)
{
}

bool KTManagedFile::open(OpenMode mode)
{
    // QFile::open seeks to the end itself for Append, through seek() below.
    m_position = 0;
    // Unbuffered, because QIODevice would otherwise read ahead through readData and m_position
    // would run past the bytes handed to the caller.
    return QFile::open(mode | QIODevice::Unbuffered);
}

// Over a handle, QFile takes the handle's offset as the device position
// without going through seek(); the logical position follows it.
bool KTManagedFile::open(FILE* stream, OpenMode mode, FileHandleFlags handleFlags)
{
    if (!QFile::open(stream, mode | QIODevice::Unbuffered, handleFlags))
        return false;
    m_position = QIODevice::pos();
    return true;
}

bool KTManagedFile::open(int fd, OpenMode mode, FileHandleFlags handleFlags)
{
    if (!QFile::open(fd, mode | QIODevice::Unbuffered, handleFlags))
        return false;
    m_position = QIODevice::pos();
    return true;
}

// A position past the end is accepted, and so is a call on a closed file, where only m_position
// changes.
bool KTManagedFile::seek(qint64 pos)
{
    if (pos < 0)
        return false;
    m_position = pos;
    SyncDevicePosition();
    return true;
}

qint64 KTManagedFile::pos() const
{
    return m_position;
}

void KTManagedFile::SyncDevicePosition()
{
    // Only the device's bookkeeping; the file itself is never moved.
    if (isOpen())
        QIODevice::seek(m_position);
}

qint64 KTManagedFile::readData(char* data, qint64 maxLength)
{
    const qint64 start = m_position;
    const qint64 n = KTFileIOManager::Read(this, start, data, maxLength, ManagerPriority(m_priority));
    // Blocks moved before the failure have already advanced m_position, so it is set back to where
    // the call began. Bytes already written stay in the file.
    if (n < 0)
        m_position = start;
    return n;
}

qint64 KTManagedFile::writeData(const char* data, qint64 length)
{
    const qint64 start = m_position;
    const qint64 n = KTFileIOManager::Write(this, start, data, length, ManagerPriority(m_priority));
    if (n < 0)
        m_position = start;
    return n;
}

qint64 KTManagedFile::read(char* data, qint64 length, qint64 position)
{
    const qint64 n = KTFileIOManager::Read(this, position, data, length, ManagerPriority(m_priority));
    if (n < 0)
        m_position = position;
    // This overload bypasses QIODevice::read, which would have advanced the device position
    // itself.
    SyncDevicePosition();
    return n;
}

qint64 KTManagedFile::write(const char* data, qint64 length, qint64 position)
{
    const qint64 n = KTFileIOManager::Write(this, position, data, length, ManagerPriority(m_priority));
    if (n < 0)
        m_position = position;
    SyncDevicePosition();
    return n;
}

qint64 KTManagedFile::CallReadData(qint64 position, char* data, qint64 length)
{
    return VLReadAt(handle(), position, data, length);
}

qint64 KTManagedFile::CallWriteData(qint64 position, const char* data, qint64 length)
{
    return VLWriteAt(handle(), position, data, length);
}
