#pragma once

// The new-layer record of a raster layer: its pixels and their position.
// Written as the image, the position, then the base record.

#include "NewLayerData.h"

class NewRasterLayerData : public NewLayerData
{
public:
    NewRasterLayerData();
    ~NewRasterLayerData() override;

    // Keeps an image of its own, equal to the source in size and pixels:
    // later paint on the caller's image does not reach the record. An empty
    // source gives an empty image.
    void SetRaster(const VLImage<KTRGBA32i, 128, 128>& raster);
    // Empty without payload.
    VLImage<KTRGBA32i, 128, 128> GetRaster() const;
    // The layer offset; (0, 0) without payload.
    void SetRasterPos(const QPoint& position);
    QPoint GetRasterPos() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_raster;
};
