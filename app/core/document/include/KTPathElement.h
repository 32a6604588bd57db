#pragma once

// One anchor of a bezier path: centre, incoming and outgoing control points,
// the element type and the editor's flags. A sub-path is a list of anchors
// with the logical operation that combines it with the sub-paths before it;
// a path is a list of sub-paths.
//
// Stream form. An element is written as centre, in point and out point (two
// doubles each, as the stream writes points), the type (int32), the broken
// flag (int32, 1 or 0) and, in the full form, the active flag (int32): 60
// bytes, or 56 in the short form the layered file uses. Lists and paths use
// the stream's container form: an unsigned 32-bit count, then the items; a
// sub-path is its element list followed by its int32 operation.
//
// Which form the operators use is a setting of the CALLING THREAD
// (READ_WRITE_VELX_MODE, best set through VelxModeScope): the file reader,
// the file writer and the undo store run on different threads at the same
// time, and each must get the form it asked for. Write/Read and the
// WritePath/ReadPath helpers take the form explicitly.
//
// Reading checks every count against the bytes left in a seekable stream
// and fails the block (ReadCorruptData, list emptied) instead of trusting
// it; a failed read leaves the target element as it was.

#include <QDataStream>
#include <QList>
#include <QPair>
#include <QPainterPath>
#include <QPointF>
#include <QTransform>

class KTPathElement
{
public:
    enum ElementType : qint32 {
        MoveToElement = 0,
        LineToElement = 1,
        CurveStartElement = 2,
        CurveToElement = 3,
    };

    enum StreamForm {
        FullForm,  // with the active flag: 60 bytes an element
        VelxForm,  // without it: 56 bytes an element
    };
    static constexpr int FullFormSize = 60;
    static constexpr int VelxFormSize = 56;
    static constexpr int StreamSize(StreamForm form) { return form == VelxForm ? VelxFormSize : FullFormSize; }

    // True while the calling thread streams elements in the short form.
    static thread_local bool READ_WRITE_VELX_MODE;
    static StreamForm CurrentStreamForm() { return READ_WRITE_VELX_MODE ? VelxForm : FullForm; }

    // Sets the calling thread's form for its lifetime and restores the one
    // before on every way out.
    class VelxModeScope
    {
    public:
        explicit VelxModeScope(bool velx = true) : m_previous(READ_WRITE_VELX_MODE) { READ_WRITE_VELX_MODE = velx; }
        ~VelxModeScope() { READ_WRITE_VELX_MODE = m_previous; }
        VelxModeScope(const VelxModeScope&) = delete;
        VelxModeScope& operator=(const VelxModeScope&) = delete;

    private:
        bool m_previous;
    };

    KTPathElement() = default;
    KTPathElement(const QPointF& center, const QPointF& in, const QPointF& out, ElementType type, bool broken);
    KTPathElement(const QPointF& point, ElementType type);
    KTPathElement(const KTPathElement&) = default;
    KTPathElement& operator=(const KTPathElement&) = default;

    QPointF GetCenterPoint() const { return m_center; }
    void SetCenterPoint(const QPointF& point) { m_center = point; }
    QPointF GetInPoint() const { return m_in; }
    void SetInPoint(const QPointF& point) { m_in = point; }
    QPointF GetOutPoint() const { return m_out; }
    void SetOutPoint(const QPointF& point) { m_out = point; }
    ElementType GetType() const { return m_type; }
    void SetType(ElementType type) { m_type = type; }
    bool GetBrokenFlag() const { return m_broken; }
    void SetBrokenFlag(bool broken) { m_broken = broken; }
    bool IsVisible() const { return m_visible; }
    void SetVisibilityFlag(bool visible) { m_visible = visible; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    // The anchor to p; both handles follow by the same offset.
    void MoveTo(const QPointF& p);
    // MoveTo, for an active element only.
    void MovePoint(const QPointF& p);
    void Transfrom(const QTransform& t);
    void TransfromPoints(const QTransform& t);
    void Translate(const QPointF& d);
    void TranslatePoints(const QPointF& d);

    // Points fuzzily equal and the same type; the flags are not compared.
    bool operator==(const KTPathElement& other) const;
    bool operator!=(const KTPathElement& other) const { return !(*this == other); }

    void Write(QDataStream& stream, StreamForm form) const;
    // False (target untouched) when the stream fails; the short form keeps
    // the target's active flag.
    bool Read(QDataStream& stream, StreamForm form);

private:
    QPointF m_center;
    QPointF m_in;
    QPointF m_out;
    ElementType m_type = MoveToElement;
    bool m_broken = false;
    bool m_visible = false;
    bool m_active = false;
};

// A sub-path: its anchors and its logical operation (KTPathsListModel::LogicalOp).
using KTSubPath = QPair<QList<KTPathElement>, int>;
// A path: its sub-paths in order.
using KTPath = QList<KTSubPath>;

QDataStream& operator<<(QDataStream& stream, const KTPathElement& element);
QDataStream& operator>>(QDataStream& stream, KTPathElement& element);
QDataStream& operator<<(QDataStream& stream, const QList<KTPathElement>& elements);
QDataStream& operator>>(QDataStream& stream, QList<KTPathElement>& elements);
QDataStream& operator<<(QDataStream& stream, const KTPath& path);
QDataStream& operator>>(QDataStream& stream, KTPath& path);
QDataStream& operator<<(QDataStream& stream, const QList<KTPath>& paths);
QDataStream& operator>>(QDataStream& stream, QList<KTPath>& paths);

// The same in an explicit form, whatever the thread's setting. Read...
// answer false (the target emptied) when the block is truncated or corrupt.
void WriteElements(QDataStream& stream, const QList<KTPathElement>& elements, KTPathElement::StreamForm form);
bool ReadElements(QDataStream& stream, QList<KTPathElement>& elements, KTPathElement::StreamForm form);
void WritePath(QDataStream& stream, const KTPath& path, KTPathElement::StreamForm form);
bool ReadPath(QDataStream& stream, KTPath& path, KTPathElement::StreamForm form);

// ---- element lists --------------------------------------------------------

// The painter path one element list draws (never closes a contour: a closed
// outline repeats its first anchor at the end).
QPainterPath ConvertFrom(const QList<KTPathElement>& elements);
// The element list of a painter path.
QList<KTPathElement> ConvertTo(const QPainterPath& path);
// Nearest point of the drawn list to p, with the segment index and the curve
// parameter (either pointer may be null).
QPointF NearestPoint(const QPointF& p, const QList<KTPathElement>& elements, int* segment = nullptr,
                     double* t = nullptr);
// Splits the nearest segment at the nearest point; the new element's index
// or -1.
int InsertPoint(const QPointF& p, QList<KTPathElement>& elements);
void MovePoint(QList<KTPathElement>& elements, int index, const QPointF& to);
void TransformPath(QList<KTPathElement>& elements, const QTransform& t);
void TransformPoints(QList<KTPathElement>& elements, const QTransform& t);
void TranslatePath(QList<KTPathElement>& elements, const QPointF& d);
void TranslatePoints(QList<KTPathElement>& elements, const QPointF& d);
