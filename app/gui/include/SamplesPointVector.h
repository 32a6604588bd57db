#pragma once
// An observable list of sample points: every change is announced (one
// element changed, inserted or erased, the whole list replaced or cleared).
#include <QObject>
#include <QPoint>

#include <vector>

class SamplesPointVector : public QObject
{
    Q_OBJECT

public:
    explicit SamplesPointVector(QObject* parent = nullptr);
    SamplesPointVector(int count, QObject* parent = nullptr);
    SamplesPointVector(int count, const QPoint& value, QObject* parent = nullptr);

    size_t Size() const;
    // Unchecked, as for a vector.
    const QPoint& operator[](size_t index) const;
    // Throws std::out_of_range for an index past the end.
    const QPoint& At(size_t index) const;
    // size_t(-1) when the point is not held.
    size_t FindFirst(const QPoint& point) const;
    size_t FindLast(const QPoint& point) const;
    void GetTo(std::vector<QPoint>& points) const;
    void SetFrom(const std::vector<QPoint>& points);
    void SetData(size_t index, const QPoint& point);
    // Past the end appends.
    void Insert(size_t index, const QPoint& point);
    void PushBack(const QPoint& point);
    // The list must not be empty.
    void PopBack();
    void Erase(size_t index);
    void Clear();

signals:
    void DataChanged();
    void ElementChanged(int ind);
    void ElementInserted(int ind);
    void ElementErased(int ind);
    void Cleared();

private:
    std::vector<QPoint> m_points;
};
