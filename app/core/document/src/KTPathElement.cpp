/*
 * Holds a path anchor with its two handles, and writes and reads anchors, sub-paths and lists of
 * paths through QDataStream. Each list is a 32-bit count followed by its items, and the list
 * readers nest in the same way as the writers. Counts are checked against the bytes left before
 * memory is reserved, and a list that fails part way is cleared. The stream operators take the
 * element form from CurrentStreamForm, while the named functions are given it, so both ends of a
 * transfer have to use the same form.
 */
#include "KTPathElement.h"

#include <QIODevice>

#include <limits>

// Each thread has its own value, starting at false, so a change on one thread is not seen by the
// others.
thread_local bool KTPathElement::READ_WRITE_VELX_MODE = false;

KTPathElement::KTPathElement(const QPointF& center, const QPointF& in, const QPointF& out, ElementType type,
                             bool broken)
    : m_center(center), m_in(in), m_out(out), m_type(type), m_broken(broken)
{
}

// Both handles rest on the anchor, so they have no length and do not bend a segment.
KTPathElement::KTPathElement(const QPointF& point, ElementType type)
    : m_center(point), m_in(point), m_out(point), m_type(type)
{
}

// The handles keep their distance from the anchor: moving 10,10 to 20,10 takes an out handle at
// 15,10 to 25,10.
void KTPathElement::MoveTo(const QPointF& p)
{
    const QPointF d = p - m_center;
    m_center = p;
    m_in += d;
    m_out += d;
}

void KTPathElement::MovePoint(const QPointF& p)
{
    if (m_active)
        MoveTo(p);
}

void KTPathElement::Transfrom(const QTransform& t)
{
    m_center = t.map(m_center);
    m_in = t.map(m_in);
    m_out = t.map(m_out);
}

void KTPathElement::TransfromPoints(const QTransform& t)
{
    if (m_active)
        Transfrom(t);
}

void KTPathElement::Translate(const QPointF& d)
{
    m_center += d;
    m_in += d;
    m_out += d;
}

void KTPathElement::TranslatePoints(const QPointF& d)
{
    if (m_active)
        Translate(d);
}

// The broken and active flags are left out, so two elements that differ just in those compare
// equal.
bool KTPathElement::operator==(const KTPathElement& other) const
{
    return m_center == other.m_center && m_in == other.m_in && m_out == other.m_out && m_type == other.m_type;
}

// The field order and the 32-bit flags are the stream layout, which Read has to match exactly.
// FullForm adds the active flag at the end.
void KTPathElement::Write(QDataStream& stream, StreamForm form) const
{
    stream << m_center << m_in << m_out << qint32(m_type) << qint32(m_broken ? 1 : 0);
    if (form == FullForm)
        stream << qint32(m_active ? 1 : 0);
}

bool KTPathElement::Read(QDataStream& stream, StreamForm form)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    // Values go into locals first, so a stream that ends half way leaves the element as it was.
    QPointF center, in, out;
    qint32 type = 0, broken = 0, active = 0;
    stream >> center >> in >> out >> type >> broken;
    if (form == FullForm)
        stream >> active;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_center = center;
    m_in = in;
    m_out = out;
    m_type = ElementType(type);
    m_broken = broken != 0;
    // The shorter form carries no active flag, so the element keeps the one it has.
    if (form == FullForm)
        m_active = active != 0;
    return true;
}

namespace {

// Bytes a block of `count` items of at least `minimum` bytes each needs.
// Against a seekable device a count the remaining bytes cannot hold marks the
// stream corrupt at once, before anything is allocated; a sequential device
// cannot tell, so there the items are read one by one until the data ends.
bool CountFits(QDataStream& stream, quint32 count, qint64 minimum)
{
    QIODevice* device = stream.device();
    if (!device || device->isSequential())
        return true;
    // The product is taken in 64 bits, where even the largest 32-bit count cannot wrap it. With 20
    // bytes left, 3 items of at least 8 bytes need 24 and are refused.
    if (qint64(count) * minimum > device->bytesAvailable()) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

// How many slots to reserve: never more than the device can fill.
int ReserveFor(QDataStream& stream, quint32 count, qint64 minimum)
{
    // A device that reports no bytes available reserves nothing, and the list then grows as items
    // are appended.
    QIODevice* device = stream.device();
    const qint64 available = device ? device->bytesAvailable() / minimum : 0;
    return int(std::min<qint64>({qint64(count), available, qint64(std::numeric_limits<int>::max())}));
}

bool ReadCount(QDataStream& stream, quint32& count)
{
    if (stream.status() != QDataStream::Ok)
        return false;
    stream >> count;
    return stream.status() == QDataStream::Ok;
}

// A sub-path is at least its element count and its operation.
constexpr qint64 kMinimumSubPath = 8;
// A path is at least its sub-path count.
constexpr qint64 kMinimumPath = 4;

bool ReadSubPath(QDataStream& stream, KTSubPath& subPath, KTPathElement::StreamForm form)
{
    if (!ReadElements(stream, subPath.first, form))
        return false;
    qint32 op = 0;
    stream >> op;
    // Elements without their operation are not a usable sub-path, so they are dropped as well.
    if (stream.status() != QDataStream::Ok) {
        subPath.first.clear();
        return false;
    }
    subPath.second = op;
    return true;
}

} // namespace

void WriteElements(QDataStream& stream, const QList<KTPathElement>& elements, KTPathElement::StreamForm form)
{
    stream << quint32(elements.size());
    for (const KTPathElement& element : elements)
        element.Write(stream, form);
}

bool ReadElements(QDataStream& stream, QList<KTPathElement>& elements, KTPathElement::StreamForm form)
{
    elements.clear();
    quint32 count = 0;
    // The size of one element depends on the form, so a wrong form would also make the count check
    // wrong.
    const qint64 size = KTPathElement::StreamSize(form);
    if (!ReadCount(stream, count) || !CountFits(stream, count, size))
        return false;
    elements.reserve(ReserveFor(stream, count, size));
    for (quint32 i = 0; i < count; ++i) {
        KTPathElement element;
        if (!element.Read(stream, form)) {
            elements.clear();
            return false;
        }
        elements.append(element);
    }
    return true;
}

// Each sub-path is its element list followed by its operation, so an empty one takes 4 + 4 = 8
// bytes.
void WritePath(QDataStream& stream, const KTPath& path, KTPathElement::StreamForm form)
{
    stream << quint32(path.size());
    for (const KTSubPath& subPath : path) {
        WriteElements(stream, subPath.first, form);
        stream << qint32(subPath.second);
    }
}

// The result is either the complete path or an empty one with false returned; a true return with
// an empty path means a stored count of zero.
bool ReadPath(QDataStream& stream, KTPath& path, KTPathElement::StreamForm form)
{
    path.clear();
    quint32 count = 0;
    if (!ReadCount(stream, count) || !CountFits(stream, count, kMinimumSubPath))
        return false;
    path.reserve(ReserveFor(stream, count, kMinimumSubPath));
    for (quint32 i = 0; i < count; ++i) {
        KTSubPath subPath;
        if (!ReadSubPath(stream, subPath, form)) {
            path.clear();
            return false;
        }
        path.append(subPath);
    }
    return true;
}

// The operators have no other way to report failure than the stream, so callers check its status
// after reading.
QDataStream& operator<<(QDataStream& stream, const KTPathElement& element)
{
    element.Write(stream, KTPathElement::CurrentStreamForm());
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTPathElement& element)
{
    element.Read(stream, KTPathElement::CurrentStreamForm());
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const QList<KTPathElement>& elements)
{
    WriteElements(stream, elements, KTPathElement::CurrentStreamForm());
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QList<KTPathElement>& elements)
{
    ReadElements(stream, elements, KTPathElement::CurrentStreamForm());
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const KTPath& path)
{
    WritePath(stream, path, KTPathElement::CurrentStreamForm());
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTPath& path)
{
    ReadPath(stream, path, KTPathElement::CurrentStreamForm());
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const QList<KTPath>& paths)
{
    // The form is fetched once, so all paths in the list are written alike.
    const KTPathElement::StreamForm form = KTPathElement::CurrentStreamForm();
    stream << quint32(paths.size());
    for (const KTPath& path : paths)
        WritePath(stream, path, form);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, QList<KTPath>& paths)
{
    const KTPathElement::StreamForm form = KTPathElement::CurrentStreamForm();
    paths.clear();
    quint32 count = 0;
    // The smallest path here is a bare count of zero sub-paths, hence a smaller minimum than for a
    // sub-path.
    if (!ReadCount(stream, count) || !CountFits(stream, count, kMinimumPath))
        return stream;
    paths.reserve(ReserveFor(stream, count, kMinimumPath));
    for (quint32 i = 0; i < count; ++i) {
        KTPath path;
        if (!ReadPath(stream, path, form)) {
            paths.clear();
            return stream;
        }
        paths.append(path);
    }
    return stream;
}
