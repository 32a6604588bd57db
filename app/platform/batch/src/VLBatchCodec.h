#pragma once

// The program's own reading and writing of frames and payloads: a name
// (32-bit big-endian byte count, UTF-16 big-endian) and a payload (32-bit
// count, bytes), a count of 0xFFFFFFFF for a null value. Written apart from
// the editor's code on purpose, so a coding fault on either side fails a run
// instead of cancelling out.

#include <QByteArray>
#include <QString>

namespace VLBatchCodec {

constexpr quint32 kNull = 0xFFFFFFFFu;
constexpr quint32 kMaxField = 16u * 1024u * 1024u;

void PutU32(QByteArray& out, quint32 value);
void PutString(QByteArray& out, const QString& text);
void PutBytes(QByteArray& out, const QByteArray& bytes);
void PutInt(QByteArray& out, qint32 value);
void PutBool(QByteArray& out, bool value);

QByteArray Frame(const QString& name, const QByteArray& payload);

// Reads fields in order from a buffer; a field past the end sets the reader
// short and reads as empty or 0.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}
    QString String();
    QByteArray Bytes();
    qint32 Int();
    bool Bool();
    bool IsShort() const { return m_short; }
    int Position() const { return m_pos; }

private:
    bool Need(qint64 bytes);
    quint32 U32();

    const QByteArray& m_data;
    int m_pos = 0;
    bool m_short = false;
};

enum class FrameStatus { Complete, Incomplete, Oversized };

// One whole frame from the front of `buffer`: its name, payload and length.
FrameStatus TakeFrame(const QByteArray& buffer, QString* name, QByteArray* payload, int* length);

} // namespace VLBatchCodec
