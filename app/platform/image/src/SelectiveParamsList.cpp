/*
 * Keeps a list of four ink shifts per range plus a mode, limits them and streams them. Read fills
 * a temporary, normalizes it and assigns it only at the end, so a failed read leaves the object as
 * it was, though the stream has moved on.
 */
#include "SelectiveParamsList.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace {

qint32 ClampedShift(qint32 value)
{
    return std::min<qint32>(std::max<qint32>(value, -SelectiveParamsList::Limit), SelectiveParamsList::Limit);
}

} // namespace

SelectiveParamsList::SelectiveParamsList()
{
    for (int i = 0; i < RangeCount; ++i)
        list.append(SelectiveParams());
}

SelectiveParamsList SelectiveParamsList::Normalized() const
{
    SelectiveParamsList out;
    // Ranges missing from a short list keep their defaults, and surplus entries are dropped.
    for (int i = 0; i < RangeCount && i < list.size(); ++i) {
        const SelectiveParams& p = list.at(i);
        out.list[i] = {ClampedShift(p.cyan), ClampedShift(p.magenta), ClampedShift(p.yellow), ClampedShift(p.black)};
    }
    out.mode = mode == Absolute ? Absolute : Relative;
    return out;
}

bool SelectiveParamsList::Write(QDataStream& stream) const
{
    stream << qint32(list.size());
    for (const SelectiveParams& p : list)
        stream << p.cyan << p.magenta << p.yellow << p.black;
    stream << qint32(mode);
    return stream.status() == QDataStream::Ok;
}

bool SelectiveParamsList::Read(QDataStream& stream)
{
    qint32 count = -1;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0)
        return false;
    // Four integers an entry and the mode must still be there.
    const QIODevice* device = stream.device();
    // Computed in 64 bits so that a huge count cannot overflow. A count of 2 needs (2 * 4 + 1) * 4
    // = 36 bytes.
    const qint64 needed = (qint64(count) * 4 + 1) * qint64(sizeof(qint32));
    if (!device || device->bytesAvailable() < needed)
        return false;
    SelectiveParamsList read;
    for (qint32 i = 0; i < count; ++i) {
        SelectiveParams p;
        stream >> p.cyan >> p.magenta >> p.yellow >> p.black;
        // Surplus entries are still read, because the mode follows the last one.
        if (i < RangeCount)
            read.list[i] = p;
    }
    qint32 readMode = -1;
    stream >> readMode;
    if (stream.status() != QDataStream::Ok || (readMode != Relative && readMode != Absolute))
        return false;
    read.mode = readMode;
    *this = read.Normalized();
    return true;
}
