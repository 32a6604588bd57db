#pragma once

// What a crop, straighten, auto crop or canvas size change recorded: the
// redo values (the transform every layer, mask and path goes through, the
// new canvas size, whether layers keep all their transformed pixels and
// whether they are resampled smoothly) and the state before it (the canvas
// size, one record per layer, every path of the document).
//
// Every layer that has pixels or a mask of its own gets a record: raster and
// text layers by their kind, adjustment, fill and group layers an
// adjustment record holding their mask.

#include "KestCommandData.h"

#include <KTPathElement.h>
#include <VLImage.h>

#include <QList>
#include <QRect>
#include <QSize>
#include <QTransform>

#include <memory>

class DocLayerData;

class CropCommandData : public KestCommandData
{
public:
    CropCommandData();
    ~CropCommandData() override;

    void SetUndoCanvasSize(const QSize& size);
    bool GetUndoCanvasSize(QSize& size) const;
    void SetRedoData(const QTransform& transform, const QSize& size, bool keep, bool smooth);
    bool GetRedoData(QTransform& transform, QSize& size, bool& keep, bool& smooth) const;

    // A setter replaces a record of another kind under the index; the mask
    // is stored only when hasMask is set. A getter answers false when the
    // index has no record of its kind, and copies the mask only when the
    // record has one.
    void SetUndoLayerData(uint index, const QRect& layerRect, const VLImageRGBA32& layerImage, bool hasMask,
                          const QRect& maskRect, const VLImageRGBA32& mask);
    void SetUndoLayerData(uint index, const QRect& layerRect, const QTransform& textTransformation,
                          const QTransform& second, bool hasMask, const QRect& maskRect, const VLImageRGBA32& mask);
    void SetUndoLayerData(uint index, bool hasMask, const QRect& maskRect, const VLImageRGBA32& mask);
    bool GetUndoLayerData(uint index, QRect& layerRect, VLImageRGBA32& layerImage, bool& hasMask, QRect& maskRect,
                          VLImageRGBA32& mask) const;
    bool GetUndoLayerData(uint index, QRect& layerRect, QTransform& textTransformation, QTransform& second,
                          bool& hasMask, QRect& maskRect, VLImageRGBA32& mask) const;
    bool GetUndoLayerData(uint index, bool& hasMask, QRect& maskRect, VLImageRGBA32& mask) const;
    // The recorded layer indexes, ascending.
    QList<uint> GetIndexes() const;

    void SetUndoPathList(const QList<KTPath>& paths);
    bool GetUndoPathList(QList<KTPath>& paths) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    // The record under the index, made anew when absent or of another kind.
    template <class Record>
    Record& RecordFor(uint index);
    template <class Record>
    const Record* Find(uint index) const;

    std::unique_ptr<Payload> m_payload;
};
