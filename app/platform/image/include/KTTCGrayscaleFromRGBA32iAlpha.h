#pragma once

// Turns coverage into a picture: each pixel becomes opaque grey whose level
// is the pixel's alpha (mask thumbnails are drawn this way).

#include "KTColorTransformBase.h"

class KTTCGrayscaleFromRGBA32iAlpha : public KTColorTransformBase
{
public:
    KTTCGrayscaleFromRGBA32iAlpha() = default;
    void Process(quint32* pixels, int count) const override;

    using KTColorTransformBase::operator();
};
