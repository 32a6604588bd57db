#pragma once

// What the replacement of a whole raster recorded: the image of one layer,
// or of one layer's mask, with its position before and after (loading an
// image into a layer or a mask). Shared by KTChangeLayerRasterCommand and
// KTChangeMaskRasterCommand.

#include "KestCommandData.h"

#include <memory>

class QPoint;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class KTChangeRasterData : public KestCommandData
{
public:
    KTChangeRasterData();
    ~KTChangeRasterData() override;

    void SetLayerID(unsigned int index);
    bool GetLayerID(unsigned int& index) const;
    // The images are copied with shared tiles.
    void SetUndoImage(const QPoint& position, const VLImage<KTRGBA32i, 128, 128>& image);
    bool GetUndoImage(QPoint& position, VLImage<KTRGBA32i, 128, 128>& image) const;
    void SetRedoImage(const QPoint& position, const VLImage<KTRGBA32i, 128, 128>& image);
    bool GetRedoImage(QPoint& position, VLImage<KTRGBA32i, 128, 128>& image) const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
