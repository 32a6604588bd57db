#pragma once

// The payload of the layer and mask warp data: the mask data's five values
// and the layer data's two text transforms.

#include "WarpMaskCommandData.h"

#include <VLImage.h>

#include <QRect>
#include <QTransform>

struct WarpMaskCommandData::Payload
{
    VLImageRGBA32 undoImage;
    VLImageRGBA32 redoImage;
    QRect undoGeometry;
    QRect redoGeometry;
    unsigned int layer = 0;
    QTransform undoTextTransform;
    QTransform redoTextTransform;
};
