#pragma once

// What a composition pass reads of one layer: a snapshot taken under the
// layer's read lock (images share their tiles, so taking it costs no pixel
// copy), after which the live layer may be painted again while the pass
// composes from the snapshot.
//
// The container fills the source and mask with what the pass is to show: the
// layer image, or the backdrop of a technical layer while a tool works on the
// layer; the pass itself knows nothing of technical layers.

#include "KTCompositionAdjustment.h"
#include "KTCompositionRules.h"

#include <VLImage.h>

#include <QPoint>

#include <memory>

struct KTCompositionLayer
{
    enum Kind
    {
        Raster = 0,
        Text = 1,
        Adjustment = 2,
        Group = 3,
        ColorFill = 4
    };

    int kind = -1;
    uint flags = KTCompositionRules::FlagVisible;
    int blendMode = 0;
    double opacity = 1.0;
    // Record indexes of the enclosing group and of the clip base; -1: none.
    int parent = -1;
    int clipBase = -1;

    // Source pixels with the canvas position of their top-left (raster,
    // text and fill layers).
    VLImageRGBA32 image;
    QPoint position;

    VLImageRGBA32 mask;
    QPoint maskPosition;
    // true: the mask reveals (blank mask area shows the layer).
    bool maskType = true;

    // Groups: pass-through (blend mode 100), and base of clipping masks.
    bool passThrough = false;
    bool clipBaseGroup = false;

    // Adjustment layers; null when the adjustment is missing.
    std::shared_ptr<KTCompositionAdjustment> adjustment;

    // A merge composes only the layers it lists.
    bool listed = true;

    bool IsMaskOn() const { return KTCompositionRules::IsMaskOn(flags); }
    bool IsClippingMask() const { return (flags & KTCompositionRules::FlagClippingMask) != 0; }
    bool IsOwnVisible() const { return (flags & KTCompositionRules::FlagVisible) != 0; }
    // A group whose members compose into a transparent buffer of its own.
    bool IsIsolatingGroup() const { return kind == Group && (!passThrough || clipBaseGroup); }
    QRect SourceRect() const { return QRect(position, image.Size()); }
};
