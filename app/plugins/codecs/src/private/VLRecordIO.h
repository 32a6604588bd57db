#pragma once

// Field-level encoding of velx records: a writer that lays fields end to end
// in little-endian order, and a reader that takes them from a device one by
// one. The reader checks every variable length against its limit and against
// the bytes the device has left before it allocates anything.

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <Utils.h>

#include <cstring>

class VLRecordWriter
{
public:
    template <class T>
    VLRecordWriter& Put(T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, int(sizeof(T)));
        return *this;
    }
    VLRecordWriter& PutDouble(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return Put<quint64>(bits);
    }
    VLRecordWriter& PutBytes(const QByteArray& bytes)
    {
        Put<quint32>(quint32(bytes.size()));
        m_bytes.append(bytes);
        return *this;
    }
    const QByteArray& Bytes() const { return m_bytes; }
    quint32 CRC() const { return Utils::CRC32(0, m_bytes.constData(), size_t(m_bytes.size())); }
    // Writes everything at once; false for a short write.
    bool WriteTo(QIODevice* device) const
    {
        return device && device->write(m_bytes) == m_bytes.size();
    }

private:
    QByteArray m_bytes;
};

class VLRecordReader
{
public:
    explicit VLRecordReader(QIODevice* device) : m_device(device) {}

    template <class T>
    bool Get(T& value)
    {
        char bytes[sizeof(T)];
        if (!m_device || m_device->read(bytes, qint64(sizeof(T))) != qint64(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(bytes);
        return true;
    }
    bool GetDouble(double& value)
    {
        quint64 bits = 0;
        if (!Get(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // A u32 length and that many bytes; refused when the length exceeds
    // maxLength or the bytes left in the device.
    bool GetBytes(QByteArray& bytes, quint32 maxLength = 0xFFFFFFFFu, quint32 minLength = 0)
    {
        quint32 length = 0;
        if (!Get(length) || length > maxLength || length < minLength)
            return false;
        return GetRaw(bytes, length);
    }
    bool GetRaw(QByteArray& bytes, quint64 length)
    {
        bytes.clear();
        if (length == 0)
            return true;
        if (!m_device)
            return false;
        if (!m_device->isSequential()) {
            if (qint64(length) < 0 || qint64(length) > m_device->size() - m_device->pos())
                return false;
            bytes = m_device->read(qint64(length));
            return quint64(bytes.size()) == length;
        }
        // A stream of unknown size grows the buffer only with data that came.
        constexpr qint64 Chunk = 1 << 16;
        while (quint64(bytes.size()) < length) {
            const QByteArray part = m_device->read(qMin<qint64>(Chunk, qint64(length - quint64(bytes.size()))));
            if (part.isEmpty())
                return false;
            bytes.append(part);
        }
        return true;
    }

private:
    QIODevice* m_device;
};
