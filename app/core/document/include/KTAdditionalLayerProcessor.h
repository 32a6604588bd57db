#pragma once

// A custom composer for a technical layer's content (a tool's own merge of
// its strokes). A tool hands one to KTDocumentInterface::SetAdditionalLayerProcessor;
// the document keeps a clone and, while it is set, merges the technical
// layer's content through it instead of through the standard composition
// operation. Regions are in the coordinates of their own images.

#include <GenericRGBABlendFunction.h>

#include <VLImage.h>

#include <QRect>

class KTAdditionalLayerProcessor : public KTBlend::GenericRGBABlendFunction
{
public:
    // The content merged through the clip image (clipMode: the clip's reveal
    // flag beyond the clip image).
    virtual void ComposeClipped(const VLImageRGBA32& content, double opacity, VLImageRGBA32& target,
                                const VLImageRGBA32& clip, bool clipMode, const QRect& contentRegion,
                                const QRect& targetRect, const QRect& clipRegion) = 0;
    virtual void Compose(const VLImageRGBA32& content, double opacity, VLImageRGBA32& target,
                         const QRect& contentRegion, const QRect& targetRect) = 0;
};
