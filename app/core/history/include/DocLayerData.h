#pragma once

// The state of one layer before a crop or canvas change, as the crop
// command's data records it: the mask of every recorded layer, and by the
// record's kind the raster layer's image and rectangle, or the text layer's
// text transformation and rectangle. Record kinds are not layer kinds: an
// adjustment record (mask only) serves adjustment, fill and group layers.

#include <VLImage.h>

#include <QRect>
#include <QTransform>

class DocLayerData
{
public:
    enum Kind : int
    {
        RasterKind = 1,
        TextKind = 2,
        AdjustmentKind = 3
    };

    virtual ~DocLayerData();

    QRect maskRect;
    VLImageRGBA32 maskImage;
    bool hasMask = false;
    const int kind;

protected:
    explicit DocLayerData(int recordKind) : kind(recordKind) {}
};

class RasterDocData : public DocLayerData
{
public:
    RasterDocData() : DocLayerData(RasterKind) {}

    QRect layerRect;
    VLImageRGBA32 layerImage;
};

class TextDocData : public DocLayerData
{
public:
    TextDocData() : DocLayerData(TextKind) {}

    QTransform textTransformation;
    // Kept and written with the record; the crop itself does not read it.
    QTransform second;
    QRect layerRect;
};

class AdjustmentDocData : public DocLayerData
{
public:
    AdjustmentDocData() : DocLayerData(AdjustmentKind) {}
};
