#pragma once

// One frame of the pipe sessions: a name (QDataStream string) and a payload
// (QDataStream byte array), big-endian, back to back. Taken whole from a
// device: bytes of an incomplete frame stay for the rest, and a frame whose
// name or payload declares more than kMaxFieldBytes is refused before any of
// it is read, so a crafted length never makes a reader wait for (or
// allocate) gigabytes. Sessions on threads of their own and servers that
// read many sockets on one thread share it.

#include <QByteArray>
#include <QString>

class QIODevice;

class KTPipeFrame
{
public:
    static constexpr quint32 kMaxFieldBytes = 16u * 1024u * 1024u;

    enum Result { Taken, Incomplete, Oversized };

    static QByteArray Make(const QString& name, const QByteArray& payload);
    // Takes the next whole frame from the device's buffered bytes.
    static Result Take(QIODevice* device, QString* name, QByteArray* payload);
};
