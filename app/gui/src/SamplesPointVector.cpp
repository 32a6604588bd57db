/*
 * Keeps a list of points and announces changes to it by signals. Each signal is emitted after the
 * vector has changed, so a slot already reads the new contents. The changing methods accept
 * indexes past the end, by ignoring them or appending, and the searches return size_t(-1) for no
 * match.
 */
#include "SamplesPointVector.h"

#include <algorithm>
#include <stdexcept>

SamplesPointVector::SamplesPointVector(QObject* parent) : QObject(parent) {}

SamplesPointVector::SamplesPointVector(int count, QObject* parent)
    : QObject(parent), m_points(size_t(std::max(count, 0)))
{
}

SamplesPointVector::SamplesPointVector(int count, const QPoint& value, QObject* parent)
    : QObject(parent), m_points(size_t(std::max(count, 0)), value)
{
}

size_t SamplesPointVector::Size() const
{
    return m_points.size();
}

const QPoint& SamplesPointVector::operator[](size_t index) const
{
    // Unchecked: index must be below Size(). At throws std::out_of_range instead.
    return m_points[index];
}

const QPoint& SamplesPointVector::At(size_t index) const
{
    return m_points.at(index);
}

size_t SamplesPointVector::FindFirst(const QPoint& point) const
{
    const auto it = std::find(m_points.begin(), m_points.end(), point);
    return it == m_points.end() ? size_t(-1) : size_t(it - m_points.begin());
}

size_t SamplesPointVector::FindLast(const QPoint& point) const
{
    const auto it = std::find(m_points.rbegin(), m_points.rend(), point);
    // rend() - it counts the points up to and including the match, so with three points and a
    // match on the last it is 3, and the index is 2.
    return it == m_points.rend() ? size_t(-1) : size_t(m_points.rend() - it) - 1;
}

void SamplesPointVector::GetTo(std::vector<QPoint>& points) const
{
    if (&points != &m_points)
        points = m_points;
}

void SamplesPointVector::SetFrom(const std::vector<QPoint>& points)
{
    if (&points != &m_points)
        m_points = points;
    // Emitted even when the new points equal the old ones.
    emit DataChanged();
}

void SamplesPointVector::SetData(size_t index, const QPoint& point)
{
    if (index >= m_points.size() || m_points[index] == point)
        return;
    m_points[index] = point;
    emit ElementChanged(int(index));
}

void SamplesPointVector::Insert(size_t index, const QPoint& point)
{
    if (index < m_points.size()) {
        m_points.insert(m_points.begin() + std::ptrdiff_t(index), point);
        emit ElementInserted(int(index));
        return;
    }
    // An index at or past the end appends, and the signal then carries the real position, not the
    // one asked for.
    PushBack(point);
}

void SamplesPointVector::PushBack(const QPoint& point)
{
    m_points.push_back(point);
    emit ElementInserted(int(m_points.size() - 1));
}

void SamplesPointVector::PopBack()
{
    if (m_points.empty())
        return;
    m_points.pop_back();
    // After the removal the size equals the index of the point that went: from four points, 3.
    emit ElementErased(int(m_points.size()));
}

void SamplesPointVector::Erase(size_t index)
{
    if (index >= m_points.size())
        return;
    m_points.erase(m_points.begin() + std::ptrdiff_t(index));
    emit ElementErased(int(index));
}

void SamplesPointVector::Clear()
{
    // An empty list stays silent, so Cleared means that points were really removed.
    if (m_points.empty())
        return;
    m_points.clear();
    emit Cleared();
}
