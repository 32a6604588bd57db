/*
 * Encodes and decodes the length-prefixed fields that batch messages are made of. The Put
 * functions append to a caller's buffer, Frame joins a name and a payload with them, and TakeFrame
 * judges the counts at the front of a buffer before it lets a Reader copy anything out. The bytes
 * carry no type tags, so fields must be read in the order they were written.
 */
#include "VLBatchCodec.h"

namespace VLBatchCodec {

void PutU32(QByteArray& out, quint32 value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out.append(bytes, 4);
}

void PutString(QByteArray& out, const QString& text)
{
    if (text.isNull()) {
        PutU32(out, kNull);
        return;
    }
    // The count is in bytes, two for each UTF-16 unit: "ab" goes out as 00 00 00 04 00 61 00 62.
    // An empty text that is not null gives a count of 0.
    PutU32(out, quint32(text.size()) * 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
}

void PutBytes(QByteArray& out, const QByteArray& bytes)
{
    if (bytes.isNull()) {
        PutU32(out, kNull);
        return;
    }
    PutU32(out, quint32(bytes.size()));
    out.append(bytes);
}

void PutInt(QByteArray& out, qint32 value)
{
    PutU32(out, quint32(value));
}

void PutBool(QByteArray& out, bool value)
{
    out.append(value ? '\1' : '\0');
}

QByteArray Frame(const QString& name, const QByteArray& payload)
{
    QByteArray frame;
    PutString(frame, name);
    PutBytes(frame, payload);
    return frame;
}

bool Reader::Need(qint64 bytes)
{
    // The sum is made in 64 bits, so a 32-bit count cannot wrap it. Once short, the reader stays
    // short, or later fields would be read from the wrong place.
    if (m_short || m_pos + bytes > m_data.size()) {
        m_short = true;
        return false;
    }
    return true;
}

quint32 Reader::U32()
{
    if (!Need(4))
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(m_data.constData() + m_pos);
    m_pos += 4;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QString Reader::String()
{
    const quint32 count = U32();
    if (m_short || count == kNull)
        return QString();
    // Half a UTF-16 unit is no text, so an odd count ends the reading even when the bytes are
    // there.
    if (count % 2 != 0 || !Need(count)) {
        m_short = true;
        return QString();
    }
    QString text(int(count / 2), Qt::Uninitialized);
    const auto* p = reinterpret_cast<const uchar*>(m_data.constData() + m_pos);
    for (int i = 0; i < text.size(); ++i)
        text[i] = QChar(ushort((p[2 * i] << 8) | p[2 * i + 1]));
    m_pos += int(count);
    return text;
}

QByteArray Reader::Bytes()
{
    const quint32 count = U32();
    if (m_short || count == kNull || !Need(count))
        return QByteArray();
    const QByteArray bytes = m_data.mid(m_pos, int(count));
    m_pos += int(count);
    return bytes;
}

qint32 Reader::Int()
{
    return qint32(U32());
}

bool Reader::Bool()
{
    if (!Need(1))
        return false;
    return m_data.at(m_pos++) != 0;
}

FrameStatus TakeFrame(const QByteArray& buffer, QString* name, QByteArray* payload, int* length)
{
    Reader header(buffer);
    // Lengths first, so a crafted count is refused before anything waits
    // for it.
    const auto u32At = [&buffer](int pos) -> qint64 {
        if (pos + 4 > buffer.size())
            return -1;
        const auto* p = reinterpret_cast<const uchar*>(buffer.constData() + pos);
        return (qint64(p[0]) << 24) | (qint64(p[1]) << 16) | (qint64(p[2]) << 8) | qint64(p[3]);
    };
    const qint64 nameCount = u32At(0);
    if (nameCount < 0)
        return FrameStatus::Incomplete;
    if (nameCount != kNull && (nameCount > kMaxField || nameCount % 2 != 0))
        return FrameStatus::Oversized;
    // A name "10" takes 4 bytes, so the payload's count stands at 8, and with 6 payload bytes the
    // total is 18. Both counts are capped at kMaxField by then, which keeps these sums within an
    // int.
    const int payloadAt = 4 + int(nameCount == kNull ? 0 : nameCount);
    const qint64 payloadCount = u32At(payloadAt);
    if (payloadCount < 0)
        return FrameStatus::Incomplete;
    if (payloadCount != kNull && payloadCount > kMaxField)
        return FrameStatus::Oversized;
    const int total = payloadAt + 4 + int(payloadCount == kNull ? 0 : payloadCount);
    if (buffer.size() < total)
        return FrameStatus::Incomplete;
    *name = header.String();
    *payload = header.Bytes();
    *length = total;
    return FrameStatus::Complete;
}

} // namespace VLBatchCodec
