#pragma once

// The result of a merge as the merge factory composes it: the image, where
// it lies on the canvas, the index at which it goes in (the lowest merged
// layer's), the group that is to hold it (0 for none), its blend mode and
// opacity. Written in that order: index, group, image, position, blend
// mode, opacity.
//
// Without a payload the getters answer -1 as unsigned (index and blend
// mode), 0, an empty image, (0, 0) and -1.0.

#include "KestCommandData.h"

#include <QPoint>
#include <VLImage.h>

#include <memory>

class MergeCommandData : public KestCommandData
{
public:
    MergeCommandData(unsigned int layerIndex, unsigned int groupIndex, const VLImageRGBA32& image,
                     const QPoint& position, unsigned int blendMode, double opacity);
    ~MergeCommandData() override;

    unsigned int LayerID() const;
    unsigned int GroupID() const;
    VLImageRGBA32 MergeResult() const;
    QPoint MergePos() const;
    unsigned int BlendMode() const;
    double Opacity() const;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;

private:
    struct Payload;

    std::unique_ptr<Payload> m_payload;
};
