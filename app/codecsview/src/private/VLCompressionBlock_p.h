#pragma once

// The frame every options block shares: a Qt data stream (its default
// version and big-endian order) that opens with a tag naming the record and
// its version. Restoring reads the tag and tells whether it is one the
// record accepts; a foreign tag is logged once, here.

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>

namespace VLCompressionBlock {

// A stream that writes the tag first.
class Writer
{
public:
    explicit Writer(const QString& tag);
    QDataStream& Stream() { return m_stream; }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_stream;
};

// A stream over a block whose tag has been read. Fields missing at the end of
// a short block read as 0 and false: the stream's status is not consulted.
class Reader
{
public:
    explicit Reader(const QByteArray& data);
    const QString& Tag() const { return m_tag; }
    // Whether the tag is one of accepted (compared case-sensitively); logs
    // "Wrong data to restore file options." otherwise.
    bool Accepts(const QStringList& accepted, const char* file, int line) const;
    QDataStream& Stream() { return m_stream; }

private:
    QByteArray m_data;
    QDataStream m_stream;
    QString m_tag;
};

} // namespace VLCompressionBlock
