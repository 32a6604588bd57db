#pragma once

// How a technical layer is shown and committed: the layer's pixels (or its
// mask) of a region with the technical layer's content merged in. Each
// composition also writes its result into the technical layer's backdrop,
// so the backdrop always holds what the user sees; the composition of the
// document takes the backdrop as the layer's source while a tool works.
//
// Every function works on the layer it is given, normally a snapshot copy
// taken under the layer's read lock; it takes the technical layer's own lock
// for writing while it merges and updates the backdrop. Rectangles are in
// canvas coordinates; `area` is usually the canvas. The result is an image of
// the region's size (outRect: where it lies in that image); an empty region
// or a missing technical layer gives the null image.

#include "KTLayerEntry.h"

#include <VLImage.h>

#include <QPoint>
#include <QRect>

class KTTechLayerComposer
{
public:
    static constexpr int MaskComposeMode = 47;
    static constexpr quint32 HiddenMaskPixel = 0xFF000000u;
    static constexpr quint32 BlankMaskPixel = 0x00FFFFFFu;

    // The raster layer's pixels with the additional layer merged.
    static VLImageRGBA32 ComposeAdditionalLayer(KTRasterLayer& layer, const QRect& area, const QRect& region,
                                                QRect* outRect = nullptr);
    // The same, with the merge limited by a selection mask at its offset.
    static VLImageRGBA32 ComposeAdditionalLayerForSelection(KTRasterLayer& layer, const QRect& area,
                                                            const QRect& region, const VLImageRGBA32& selection,
                                                            const QPoint& selectionOffset, QRect* outRect = nullptr);
    // Keeps the content in the backdrop only inside the selection; outside it
    // the backdrop takes the source (or the layer's pixels) back.
    static void ComposeImageIntoSelection(KTRasterLayer& layer, const QRect& area, const QRect& region,
                                          const VLImageRGBA32& selection, const QPoint& selectionOffset,
                                          const VLImageRGBA32* source);

    // The layer's mask with its mask technical layer merged (any kind).
    static VLImageRGBA32 ComposeMaskTechLayer(const KTLayerEntry& entry, const QRect& area, const QRect& region,
                                              QRect* outRect = nullptr);
    static VLImageRGBA32 ComposeMaskTechLayerToSelection(const KTLayerEntry& entry, const QRect& area,
                                                         const QRect& region, const VLImageRGBA32& selection,
                                                         const QPoint& selectionOffset, QRect* outRect = nullptr);

    // The backdrop of a new technical layer over the canvas: its corner on
    // the tile grid of the image it mirrors (so tiles are shared, not
    // copied), the image's pixels inside the canvas placed at their offset.
    // reported: the backdrop's rectangle in canvas coordinates.
    static VLImageRGBA32 BuildBackdrop(const VLImageRGBA32& image, const QPoint& imagePosition, const QSize& canvas,
                                       bool alignToTiles, bool fillHidden, QRect* reported);
    // The corner rule alone: a coordinate moved to the image's tile grid at
    // or left of (above) 0.
    static int GridCorner(int position);

    // A snapshot of the entry (an adjustment layer's copy stays detached from
    // its session), with its technical layers; the caller holds its read lock.
    static KTLayerEntry Snapshot(const KTLayerEntry& entry);
    // The mask technical layer slot of any kind (null for none).
    static KTAdditionalLayer** MaskTechSlot(const KTLayerEntry& entry);
    // The additional layer slot (raster and text layers), else null.
    static KTAdditionalLayer** AdditionalSlot(const KTLayerEntry& entry);
};
