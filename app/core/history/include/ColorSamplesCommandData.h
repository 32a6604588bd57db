#pragma once

// What a change of the colour sampler points recorded, one class per kind
// of change (the class tells the command which): a point added, one
// removed, all removed, one dragged. A point's display format and sampling
// radius are not written to the undo file: they sit beside the payload,
// filled when the command removes a row and used when it puts the row back.

#include "KestCommandData.h"

#include <QPoint>
#include <QVector>

#include <memory>
#include <vector>

class ColorSamplesCommandDataAdd : public KestCommandData
{
public:
    ColorSamplesCommandDataAdd();
    ~ColorSamplesCommandDataAdd() override;

    void SetSamplePoint(const QPoint& point);
    bool GetSamplePoint(QPoint& point) const;
    void SetDisplayFormat(int format) { m_displayFormat = format; }
    int GetDisplayFormat() const { return m_displayFormat; }
    void SetSampleRadius(int radius) { m_sampleRadius = radius; }
    int GetSampleRadius() const { return m_sampleRadius; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<QPoint> m_point;
    int m_displayFormat = 0;
    int m_sampleRadius = 0;
};

class ColorSamplesCommandDataRemove : public KestCommandData
{
public:
    ColorSamplesCommandDataRemove();
    ~ColorSamplesCommandDataRemove() override;

    void SetSamplePoint(int row, const QPoint& point);
    bool GetSamplePoint(int& row, QPoint& point) const;
    void SetDisplayFormat(int format) { m_displayFormat = format; }
    int GetDisplayFormat() const { return m_displayFormat; }
    void SetSampleRadius(int radius) { m_sampleRadius = radius; }
    int GetSampleRadius() const { return m_sampleRadius; }
    // Whether the last redo removed the row, beside the payload: undo puts
    // back only a row that was taken.
    void SetRemoved(bool removed) { m_removed = removed; }
    bool IsRemoved() const { return m_removed; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
    int m_displayFormat = 0;
    int m_sampleRadius = 0;
    bool m_removed = false;
};

class ColorSamplesCommandDataClear : public KestCommandData
{
public:
    ColorSamplesCommandDataClear();
    ~ColorSamplesCommandDataClear() override;

    // The points in row order.
    void SetData(const std::vector<QPoint>& points);
    bool GetData(std::vector<QPoint>& points) const;
    // One format and one radius per row, beside the payload.
    void SetDisplayFormats(const std::vector<int>& formats) { m_displayFormats = formats; }
    void GetDisplayFormats(std::vector<int>& formats) const { formats = m_displayFormats; }
    void SetSampleRadii(const std::vector<int>& radii) { m_sampleRadii = radii; }
    void GetSampleRadii(std::vector<int>& radii) const { radii = m_sampleRadii; }

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    std::unique_ptr<QVector<QPoint>> m_points;
    std::vector<int> m_displayFormats;
    std::vector<int> m_sampleRadii;
};

class ColorSamplesCommandDataMove : public KestCommandData
{
public:
    ColorSamplesCommandDataMove();
    ~ColorSamplesCommandDataMove() override;

    // offset: the new position minus the old one.
    void SetData(int row, const QPoint& offset);
    bool GetData(int& row, QPoint& offset) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    std::unique_ptr<Payload> m_payload;
};
