#pragma once

// What an Image Size change recorded: the resolution before and after, and
// when the pixel size changes too (resampling) the sizes, the method, the
// scale from the old size to the new one and the state before the change:
// the selection, every layer's image (raster layers), position and mask,
// and every path. Entry e belongs to layer e + 1 of the layer table.

#include "KestCommandData.h"

#include <KTPathElement.h>
#include <VLImage.h>

#include <QPoint>
#include <QSize>
#include <QTransform>

#include <memory>

class KTDocumentInterface;

class ImageSizeCommandData : public KestCommandData
{
public:
    // The index of the method in the image size dialog's list.
    enum ResampleType : int
    {
        NearestNeighbor = 0,
        Box = 1,
        Bilinear = 2,
        Bicubic = 3,
        Lanczos = 4
    };

    ImageSizeCommandData();
    ~ImageSizeCommandData() override;

    // Records the change and, when it resamples, the document's state
    // before it.
    void Init(KTDocumentInterface* document, const QSize& oldSize, double oldDPI, const QSize& newSize,
              double newDPI, bool resample, ResampleType type);

    // Without payload: an invalid size, a resolution of 1, no resampling.
    QSize GetOldSize() const;
    QSize GetNewSize() const;
    double GetOldDPI() const;
    double GetNewDPI() const;
    bool GetResample() const;
    ResampleType GetResampleType() const;
    QTransform GetRedoTransform() const;
    // The position is set only when there is a payload.
    VLImageRGBA32 GetSelection(QPoint& position) const;
    int GetLayersCount() const;
    int GetPathCount() const;
    bool HasPayload() const { return m_payload != nullptr; }

    // False without payload or for an entry out of range. The image means
    // something for raster entries only; a group entry answers its mask, so
    // a group's mask is resampled and restored with the others.
    bool GetLayerData(uint entry, VLImageRGBA32& image, VLImageRGBA32& mask, QPoint& position, QPoint& maskPosition,
                      bool& hasMask) const;
    bool GetPath(uint index, KTPath& path) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;
    struct LayerEntry;

    std::unique_ptr<Payload> m_payload;
};
