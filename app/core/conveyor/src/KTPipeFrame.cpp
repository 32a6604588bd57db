#include "KTPipeFrame.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

constexpr quint32 kNullLength = 0xFFFFFFFFu;

// Peeks at the lengths a frame declares before any of it is read.
bool FitsLimits(QIODevice* device)
{
    const QByteArray head = device->peek(4);
    if (head.size() < 4)
        return true;
    const quint32 nameBytes = qFromBigEndian<quint32>(head.constData());
    if (nameBytes != kNullLength && (nameBytes > KTPipeFrame::kMaxFieldBytes || nameBytes % 2 != 0))
        return false;
    const qint64 payloadAt = 4 + (nameBytes == kNullLength ? 0 : qint64(nameBytes));
    if (device->bytesAvailable() < payloadAt + 4)
        return true;
    const QByteArray upToPayload = device->peek(payloadAt + 4);
    const quint32 payloadBytes = qFromBigEndian<quint32>(upToPayload.constData() + payloadAt);
    return payloadBytes == kNullLength || payloadBytes <= KTPipeFrame::kMaxFieldBytes;
}

} // namespace

QByteArray KTPipeFrame::Make(const QString& name, const QByteArray& payload)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << name << payload;
    return frame;
}

KTPipeFrame::Result KTPipeFrame::Take(QIODevice* device, QString* name, QByteArray* payload)
{
    if (device->bytesAvailable() <= 0)
        return Incomplete;
    if (!FitsLimits(device))
        return Oversized;
    QDataStream in(device);
    in.startTransaction();
    in >> *name >> *payload;
    return in.commitTransaction() ? Taken : Incomplete;
}
