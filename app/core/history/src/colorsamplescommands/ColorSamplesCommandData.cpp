/*
 * Stores the data behind the four colour sample edits, one class for each: a point to add, a row
 * and point to remove, a list of points to clear, and a row with an offset to move. Each keeps its
 * streamed part behind a pointer that a setter or Deserialize fills and ReleaseSerializeData
 * empties. A null pointer means there is no data: getters then return false and Serialize fails.
 * Display formats, radii and the removed flag are not streamed or released here, so what the
 * command records in them does not depend on the payload being loaded.
 */
#include "ColorSamplesCommandData.h"

#include "KestCommandDataType.h"
#include "KestDataStreaming.h"

// ---- add --------------------------------------------------------------------

ColorSamplesCommandDataAdd::ColorSamplesCommandDataAdd() = default;
ColorSamplesCommandDataAdd::~ColorSamplesCommandDataAdd() = default;

void ColorSamplesCommandDataAdd::SetSamplePoint(const QPoint& point)
{
    // Makes a copy owned by this object and replaces an earlier point.
    m_point.reset(new QPoint(point));
}

bool ColorSamplesCommandDataAdd::GetSamplePoint(QPoint& point) const
{
    if (!m_point)
        return false;
    // Written only on success; otherwise the caller's point stays as it was.
    point = *m_point;
    return true;
}

bool ColorSamplesCommandDataAdd::Serialize(IWriter* writer)
{
    return m_point && writer && writer->Write(*m_point);
}

bool ColorSamplesCommandDataAdd::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    // The object is created before reading because Read fills it in place. After a failed read the
    // pointer is still set, so the return value has to be checked.
    m_point.reset(new QPoint);
    return reader->Read(*m_point);
}

void ColorSamplesCommandDataAdd::ReleaseSerializeData()
{
    m_point.reset();
}

unsigned int ColorSamplesCommandDataAdd::GetDataType() const
{
    return KestDataType_ColorSamplesCommandDataAdd;
}

// ---- remove -----------------------------------------------------------------

struct ColorSamplesCommandDataRemove::Payload
{
    int row = 0;
    QPoint point;
};

ColorSamplesCommandDataRemove::ColorSamplesCommandDataRemove() = default;
ColorSamplesCommandDataRemove::~ColorSamplesCommandDataRemove() = default;

void ColorSamplesCommandDataRemove::SetSamplePoint(int row, const QPoint& point)
{
    // Row and point are replaced together, so they cannot come from two different calls.
    m_payload.reset(new Payload{row, point});
}

bool ColorSamplesCommandDataRemove::GetSamplePoint(int& row, QPoint& point) const
{
    if (!m_payload)
        return false;
    row = m_payload->row;
    point = m_payload->point;
    return true;
}

bool ColorSamplesCommandDataRemove::Serialize(IWriter* writer)
{
    // The point goes before the row, the reverse of the struct's order. Deserialize reads in this
    // same order, so change both together.
    return m_payload && writer && writer->Write(m_payload->point) && writer->Write(m_payload->row);
}

bool ColorSamplesCommandDataRemove::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    return reader->Read(m_payload->point) && reader->Read(m_payload->row);
}

void ColorSamplesCommandDataRemove::ReleaseSerializeData()
{
    m_payload.reset();
}

unsigned int ColorSamplesCommandDataRemove::GetDataType() const
{
    return KestDataType_ColorSamplesCommandDataRemove;
}

// ---- clear ------------------------------------------------------------------

ColorSamplesCommandDataClear::ColorSamplesCommandDataClear() = default;
ColorSamplesCommandDataClear::~ColorSamplesCommandDataClear() = default;

void ColorSamplesCommandDataClear::SetData(const std::vector<QPoint>& points)
{
    // Copies the standard vector into a QVector, the type handed to the list streaming helpers.
    m_points.reset(new QVector<QPoint>(points.begin(), points.end()));
}

bool ColorSamplesCommandDataClear::GetData(std::vector<QPoint>& points) const
{
    // An empty list is not the same as no list: after SetData with no points this succeeds and
    // returns zero points.
    if (!m_points)
        return false;
    // assign replaces what the caller's vector held, so nothing is appended to old contents.
    points.assign(m_points->begin(), m_points->end());
    return true;
}

bool ColorSamplesCommandDataClear::Serialize(IWriter* writer)
{
    return m_points && writer && KestWriteList(writer, *m_points);
}

bool ColorSamplesCommandDataClear::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_points.reset(new QVector<QPoint>);
    return KestReadList(reader, *m_points);
}

void ColorSamplesCommandDataClear::ReleaseSerializeData()
{
    m_points.reset();
}

unsigned int ColorSamplesCommandDataClear::GetDataType() const
{
    return KestDataType_ColorSamplesCommandDataClear;
}

// ---- move -------------------------------------------------------------------

struct ColorSamplesCommandDataMove::Payload
{
    int row = 0;
    QPoint offset;
};

ColorSamplesCommandDataMove::ColorSamplesCommandDataMove() = default;
ColorSamplesCommandDataMove::~ColorSamplesCommandDataMove() = default;

void ColorSamplesCommandDataMove::SetData(int row, const QPoint& offset)
{
    m_payload.reset(new Payload{row, offset});
}

bool ColorSamplesCommandDataMove::GetData(int& row, QPoint& offset) const
{
    if (!m_payload)
        return false;
    row = m_payload->row;
    offset = m_payload->offset;
    return true;
}

bool ColorSamplesCommandDataMove::Serialize(IWriter* writer)
{
    // Here the row goes first, unlike in the remove data, and Deserialize follows suit.
    return m_payload && writer && writer->Write(m_payload->row) && writer->Write(m_payload->offset);
}

bool ColorSamplesCommandDataMove::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_payload.reset(new Payload);
    return reader->Read(m_payload->row) && reader->Read(m_payload->offset);
}

void ColorSamplesCommandDataMove::ReleaseSerializeData()
{
    // Frees the row and offset; until SetData or Deserialize runs again, GetData returns false.
    m_payload.reset();
}

unsigned int ColorSamplesCommandDataMove::GetDataType() const
{
    return KestDataType_ColorSamplesCommandDataMove;
}
