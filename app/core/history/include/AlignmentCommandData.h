#pragma once

// What an align or distribute action recorded: for each moved layer its
// offset before and after, for a layer with a mask the mask's offsets, and
// for a text layer its text transformation before and after, each under the
// layer's index.

#include "KestCommandData.h"

#include <QMap>
#include <QPoint>
#include <QTransform>

#include <memory>

class AlignmentCommandData : public KestCommandData
{
public:
    AlignmentCommandData();
    ~AlignmentCommandData() override;

    // Each replaces a value already stored under the index.
    void SetUndoLayer(unsigned int index, const QPoint& offset);
    void SetRedoLayer(unsigned int index, const QPoint& offset);
    void SetUndoMask(unsigned int index, const QPoint& offset);
    void SetRedoMask(unsigned int index, const QPoint& offset);
    void SetUndoTextTransform(unsigned int index, const QTransform& transform);
    void SetRedoTextTransform(unsigned int index, const QTransform& transform);

    bool GetUndoLayers(QMap<unsigned int, QPoint>& offsets) const;
    bool GetRedoLayers(QMap<unsigned int, QPoint>& offsets) const;
    bool GetUndoMasks(QMap<unsigned int, QPoint>& offsets) const;
    bool GetRedoMasks(QMap<unsigned int, QPoint>& offsets) const;
    bool GetUndoTextTransforms(QMap<unsigned int, QTransform>& transforms) const;
    bool GetRedoTextTransforms(QMap<unsigned int, QTransform>& transforms) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
