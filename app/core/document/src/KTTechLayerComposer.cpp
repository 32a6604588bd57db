/*
 * Combines the content of a tech layer (KTAdditionalLayer) with the pixels or mask of its layer
 * and builds the backdrop that holds the result. Regions arrive in canvas coordinates, and each
 * image's own position is subtracted before its pixels are touched. Four compose functions lay the
 * layer's pixels or mask into a working image, compose the tech content on it, through the tech
 * layer's processor if it has one, store the result in the backdrop and return it;
 * ComposeImageIntoSelection writes straight into the backdrop. All five hold the tech layer's
 * write lock while they use its content and backdrop.
 */
#include "KTTechLayerComposer.h"

#include "KTAdditionalLayerProcessor.h"

#include <VLCompose.h>

#include <QReadLocker>
#include <QWriteLocker>

#include <type_traits>

namespace {

// Serves for tile heights as well as widths, so tiles are taken to be square. GridCorner masks
// with TileSize - 1, which works only for a power of two.
constexpr int TileSize = VLImageRGBA32::TileWidth;

KTAdditionalLayerProcessor* ProcessorOf(const KTAdditionalLayer& layer)
{
    // Null both when no processor is set and when it is of another type; callers then use the
    // built-in compose functions.
    return dynamic_cast<KTAdditionalLayerProcessor*>(layer.processor);
}

bool KeepTransparency(const KTAdditionalLayer& layer)
{
    return (layer.lockBits & 0x1) != 0;
}

// Copies the source's pixels (placed at sourcePos) into the target (placed
// at targetPos). Where both are tiled on one grid, whole tiles that lie
// inside the source are shared instead of copied.
void PlaceInto(const VLImageRGBA32& source, const QPoint& sourcePos, VLImageRGBA32& target, const QPoint& targetPos)
{
    if (source.IsEmpty() || target.IsEmpty())
        return;
    const QPoint shift = sourcePos - targetPos; // source pixel (0,0) in target coordinates
    const QRect inTarget = QRect(shift, source.Size()).intersected(target.GetImageRect());
    if (inTarget.isEmpty())
        return;
    // Tiles can be shared only if the two grids coincide, so the shift must be a whole number of
    // tiles both ways. With tiles of 256, a shift of -512 qualifies and one of 100 does not.
    const bool aligned = source.IsTiled() && target.IsTiled() && shift.x() % TileSize == 0 && shift.y() % TileSize == 0;
    if (!aligned) {
        ComposeSource(source, inTarget.translated(-shift), target, inTarget);
        return;
    }
    const QRect sourceRect = source.GetImageRect();
    for (int ty = inTarget.top() / TileSize; ty <= inTarget.bottom() / TileSize; ++ty) {
        for (int tx = inTarget.left() / TileSize; tx <= inTarget.right() / TileSize; ++tx) {
            // Cut to the target first, so a tile at the right or bottom edge is shared whole if
            // just its visible part lies inside the source.
            const QRect tile = QRect(tx * TileSize, ty * TileSize, TileSize, TileSize).intersected(target.GetImageRect());
            const QRect inSource = tile.translated(-shift);
            if (sourceRect.contains(inSource)) {
                target.ShareTile(tx, ty, source, inSource.left() / TileSize, inSource.top() / TileSize);
            } else {
                const QRect part = tile.intersected(inTarget);
                if (!part.isEmpty())
                    ComposeSource(source, part.translated(-shift), target, part);
            }
        }
    }
}

// The mask fields of any kind; an adjustment layer's are read under its
// second lock.
struct MaskView
{
    VLImageRGBA32 image;
    QPoint position;
    bool type = true;
    // Borrowed from the layer; null means the mask has no tech layer, and the mask compose
    // functions then return an empty image.
    KTAdditionalLayer* tech = nullptr;
    bool adjustment = false;
};

MaskView ViewMask(const KTLayerEntry& entry)
{
    MaskView view;
    VisitLayer(entry, [&view](auto& layer) {
        using Layer = std::decay_t<decltype(layer)>;
        // Chosen at compile time for each layer type, so types without GetAdjustmentLock() still
        // compile. The locker lives to the end of this branch, so the image is taken while the
        // lock is held.
        if constexpr (std::is_same_v<Layer, KTAdjustmentLayer>) {
            QReadLocker locker(layer.GetAdjustmentLock());
            view.image = layer.maskImage;
            view.adjustment = true;
        } else {
            view.image = layer.maskImage;
        }
        view.position = layer.maskPosition;
        view.type = layer.maskType;
        view.tech = layer.maskTechLayer;
    });
    return view;
}

// The working mask image of the region: the mask's pixels, and where the
// mask does not reach, hidden (mask type set) or blank.
VLImageRGBA32 MaskWorkingImage(const MaskView& mask, const QRect& region)
{
    VLImageRGBA32 working(region.width(), region.height());
    if (mask.type)
        working.Fill(KTRGBA32i(KTTechLayerComposer::HiddenMaskPixel));
    // Comes after the fill, which would otherwise wipe out the mask's pixels. With the region at x
    // 100 and the mask at x 30, reading starts at mask column 70.
    ComposeSource(mask.image, region.translated(-mask.position), working, working.GetImageRect());
    return working;
}

// Puts the finished working image at the region's place in the backdrop. Takes no lock itself: the
// caller must already hold the tech layer's write lock.
void StoreIntoBackdrop(KTAdditionalLayer& tech, const VLImageRGBA32& working, const QRect& region)
{
    ComposeSource(working, working.GetImageRect(), tech.backdrop, region.translated(-tech.backdropPosition));
}

} // namespace

// Finds the grid line at or just before 0 that lies a whole number of tiles from position, so the
// result runs from -(TileSize - 1) to 0. Masking keeps the remainder non-negative for negative
// positions too. With tiles of 256, position 300 leaves 44 and gives -212, two tiles from 300;
// position -10 leaves 246 and gives -10.
int KTTechLayerComposer::GridCorner(int position)
{
    const int remainder = position & (TileSize - 1);
    return remainder != 0 ? remainder - TileSize : 0;
}

// The rectangle handed out through reported is in canvas coordinates; its top left corner is where
// the backdrop's pixel (0,0) lies, which alignment can move off the canvas corner.
VLImageRGBA32 KTTechLayerComposer::BuildBackdrop(const VLImageRGBA32& image, const QPoint& imagePosition,
                                                 const QSize& canvas, bool alignToTiles, bool fillHidden,
                                                 QRect* reported)
{
    QRect rect(QPoint(0, 0), canvas);
    // setTopLeft keeps the bottom right corner, so the rectangle grows left and up and still
    // covers the canvas. A canvas 1000 wide with its corner at -212 gives a backdrop 1212 wide.
    if (alignToTiles)
        rect.setTopLeft(QPoint(GridCorner(imagePosition.x()), GridCorner(imagePosition.y())));
    VLImageRGBA32 backdrop(rect.width(), rect.height(), alignToTiles);
    if (fillHidden)
        backdrop.Fill(KTRGBA32i(HiddenMaskPixel));
    if (!image.IsEmpty()) {
        if (alignToTiles) {
            // The backdrop shares the image's tiles, the band beyond the
            // canvas included, whatever was filled in beneath.
            PlaceInto(image, imagePosition, backdrop, rect.topLeft());
        } else {
            const QRect inRect = QRect(imagePosition, image.Size()).intersected(rect);
            if (!inRect.isEmpty())
                ComposeSource(image, inRect.translated(-imagePosition), backdrop, inRect.translated(-rect.topLeft()));
        }
    }
    if (reported)
        *reported = rect;
    return backdrop;
}

KTLayerEntry KTTechLayerComposer::Snapshot(const KTLayerEntry& entry)
{
    // Adjustment layers are copied by their own constructor with its second argument set, every
    // other kind by CopyLayerEntry. No pointer to the new layer is kept here; it is reached only
    // through the returned entry.
    if (KTAdjustmentLayer* adjustment = entry.AsAdjustment())
        return KTLayerEntry{entry.kind, new KTAdjustmentLayer(*adjustment, true)};
    return CopyLayerEntry(entry);
}

KTAdditionalLayer** KTTechLayerComposer::MaskTechSlot(const KTLayerEntry& entry)
{
    // The address points into the layer, so a caller can replace the tech layer through it, but
    // only while the layer lives.
    KTAdditionalLayer** slot = nullptr;
    VisitLayer(entry, [&slot](auto& layer) { slot = &layer.maskTechLayer; });
    return slot;
}

// Only raster and text layers have this slot; for other kinds the result is null and must be
// checked. A slot that holds null is different: the layer can have an additional layer but has
// none now.
KTAdditionalLayer** KTTechLayerComposer::AdditionalSlot(const KTLayerEntry& entry)
{
    if (KTRasterLayer* raster = entry.AsRaster())
        return &raster->additionalLayer;
    if (KTTextLayer* text = entry.AsText())
        return &text->additionalLayer;
    return nullptr;
}

VLImageRGBA32 KTTechLayerComposer::ComposeAdditionalLayer(KTRasterLayer& layer, const QRect& area,
                                                          const QRect& region, QRect* outRect)
{
    // An empty overlap or a missing tech layer gives an empty image and leaves outRect untouched.
    const QRect r = region.intersected(area);
    if (r.isEmpty() || !layer.additionalLayer)
        return VLImageRGBA32();
    KTAdditionalLayer& tech = *layer.additionalLayer;
    VLImageRGBA32 working(r.width(), r.height());
    working.TakeAttributes(layer.image);
    working.SetClipLink(layer.image.GetClipBase(), layer.image.GetClipBasePosition(), layer.image.IsClipLinkOn());
    const QRect workingRect = working.GetImageRect();
    // Starts from the layer's own pixels, not from the old backdrop, so repeated calls for one
    // region do not pile up the tech content.
    ComposeSource(layer.image, r.translated(-layer.position), working, workingRect);
    if (outRect)
        *outRect = workingRect;

    QWriteLocker locker(tech.GetLock());
    // BuildBackdrop can leave the backdrop sharing tiles with its image, so the region's tiles are
    // made its own before StoreIntoBackdrop writes there.
    tech.backdrop.OwnTiles(r.translated(-tech.backdropPosition));
    const QRect contentRegion = r.translated(-tech.position);
    KTAdditionalLayerProcessor* processor = ProcessorOf(tech);
    if (tech.clipEnabled) {
        // The clip has its own offset, apart from the content's position. With the region at x
        // 100, the content at 30 and the clip at 80, content is read from column 70 and the clip
        // from column 20.
        const QRect clipRegion = r.translated(-tech.clipOffset);
        if (processor)
            processor->ComposeClipped(tech.content, tech.opacity, working, tech.clip, tech.clipMode, contentRegion,
                                      workingRect, clipRegion);
        else
            ComposeMaskOn(tech.content, contentRegion, tech.composeMode, working, workingRect, tech.opacity, tech.clip,
                          clipRegion, tech.clipMode, KeepTransparency(tech));
    } else {
        // A processor is given neither composeMode nor the transparency lock; those act only on
        // the built-in path.
        if (processor)
            processor->Compose(tech.content, tech.opacity, working, contentRegion, workingRect);
        else
            Compose(tech.content, contentRegion, tech.composeMode, working, workingRect, tech.opacity,
                    KeepTransparency(tech));
    }
    StoreIntoBackdrop(tech, working, r);
    return working;
}

// Needs two steps because both the clip and the selection can limit the content: the clip is
// applied on the way into an intermediate image, the selection when that image is composed on the
// layer's pixels.
VLImageRGBA32 KTTechLayerComposer::ComposeAdditionalLayerForSelection(KTRasterLayer& layer, const QRect& area,
                                                                      const QRect& region,
                                                                      const VLImageRGBA32& selection,
                                                                      const QPoint& selectionOffset, QRect* outRect)
{
    const QRect r = region.intersected(area);
    if (r.isEmpty() || !layer.additionalLayer)
        return VLImageRGBA32();
    KTAdditionalLayer& tech = *layer.additionalLayer;
    VLImageRGBA32 working(r.width(), r.height());
    working.TakeAttributes(layer.image);
    const QRect workingRect = working.GetImageRect();
    ComposeSource(layer.image, r.translated(-layer.position), working, workingRect);
    if (outRect)
        *outRect = workingRect;

    QWriteLocker locker(tech.GetLock());
    tech.backdrop.OwnTiles(r.translated(-tech.backdropPosition));
    const QRect contentRegion = r.translated(-tech.position);
    // Filled at full strength, since the opacity is applied in the second step. At 0.5, applying
    // it in both would leave 0.25.
    VLImageRGBA32 intermediate(r.width(), r.height());
    if (tech.clipEnabled)
        ComposeMaskOn(tech.content, contentRegion, VLCompositionMode_Source, intermediate, workingRect, 1.0, tech.clip,
                      r.translated(-tech.clipOffset), tech.clipMode);
    else
        ComposeSource(tech.content, contentRegion, intermediate, workingRect);
    const QRect selectionRegion = r.translated(-selectionOffset);
    if (KTAdditionalLayerProcessor* processor = ProcessorOf(tech))
        processor->ComposeClipped(intermediate, tech.opacity, working, selection, false, workingRect, workingRect,
                                  selectionRegion);
    else
        ComposeMaskOn(intermediate, workingRect, tech.composeMode, working, workingRect, tech.opacity, selection,
                      selectionRegion, false, KeepTransparency(tech));
    StoreIntoBackdrop(tech, working, r);
    return working;
}

// Copies the tech content into the backdrop within the selection image's rectangle, then composes
// the layer's image, or source if given, over it through the selection. The order matters: content
// copied last would overwrite the composed result.
void KTTechLayerComposer::ComposeImageIntoSelection(KTRasterLayer& layer, const QRect& area, const QRect& region,
                                                    const VLImageRGBA32& selection, const QPoint& selectionOffset,
                                                    const VLImageRGBA32* source)
{
    const QRect r = region.intersected(area);
    if (r.isEmpty() || !layer.additionalLayer)
        return;
    KTAdditionalLayer& tech = *layer.additionalLayer;
    const QRect inLayer = r.translated(-layer.position);
    const QRect inBackdrop = r.translated(-tech.backdropPosition);
    // With the selection at x 40 and the backdrop at x -10, canvas column 45 is selection column 5
    // and backdrop column 55.
    const QRect inSelection = r.translated(-selectionOffset);
    // The part of the region the selection image covers, in backdrop
    // coordinates.
    const QRect covered = inSelection.intersected(selection.GetImageRect())
                              .translated(selectionOffset - tech.backdropPosition);

    QWriteLocker locker(tech.GetLock());
    tech.backdrop.OwnTiles(inBackdrop);
    if (!covered.isEmpty())
        ComposeSource(tech.content, covered.translated(tech.backdropPosition - tech.position), tech.backdrop, covered);
    // source is read at selection coordinates, so its pixel (0,0) must lie where the selection's
    // does; the layer image is read at its own position.
    if (source)
        ComposeMaskOn(*source, inSelection, VLCompositionMode_KeepInsideSelection, tech.backdrop, inBackdrop,
                      tech.opacity, selection, inSelection, false, KeepTransparency(tech));
    else
        ComposeMaskOn(layer.image, inLayer, VLCompositionMode_KeepInsideSelection, tech.backdrop, inBackdrop,
                      tech.opacity, selection, inSelection, false, KeepTransparency(tech));
}

VLImageRGBA32 KTTechLayerComposer::ComposeMaskTechLayer(const KTLayerEntry& entry, const QRect& area,
                                                        const QRect& region, QRect* outRect)
{
    const QRect r = region.intersected(area);
    const MaskView mask = ViewMask(entry);
    if (r.isEmpty() || !mask.tech)
        return VLImageRGBA32();
    KTAdditionalLayer& tech = *mask.tech;
    VLImageRGBA32 working = MaskWorkingImage(mask, r);
    const QRect workingRect = working.GetImageRect();
    if (outRect)
        *outRect = workingRect;

    QWriteLocker locker(tech.GetLock());
    if (!mask.adjustment)
        tech.backdrop.OwnTiles(r.translated(-tech.backdropPosition));
    const QRect contentRegion = r.translated(-tech.position);
    KTAdditionalLayerProcessor* processor = ProcessorOf(tech);
    if (tech.clipEnabled) {
        // With a clip, the built-in path uses MaskComposeMode whatever composeMode the tech layer
        // has.
        const QRect clipRegion = r.translated(-tech.clipOffset);
        if (processor)
            processor->ComposeClipped(tech.content, tech.opacity, working, tech.clip, tech.clipMode, contentRegion,
                                      workingRect, clipRegion);
        else
            ComposeMaskOn(tech.content, contentRegion, MaskComposeMode, working, workingRect, tech.opacity, tech.clip,
                          clipRegion, tech.clipMode);
    } else if (processor) {
        processor->Compose(tech.content, tech.opacity, working, contentRegion, workingRect);
    } else if (tech.composeMode == MaskComposeMode) {
        Compose(tech.content, contentRegion, MaskComposeMode, working, workingRect, tech.opacity);
    } else {
        // Another operation first lays the content out at full strength; the
        // mask takes the result as one stroke.
        VLImageRGBA32 laid(r.width(), r.height());
        Compose(tech.content, contentRegion, tech.composeMode, laid, workingRect, 1.0);
        Compose(laid, workingRect, MaskComposeMode, working, workingRect, tech.opacity);
    }
    StoreIntoBackdrop(tech, working, r);
    return working;
}

// Lays the content into an intermediate image at full strength, then merges it into the mask
// through the selection with the tech layer's opacity. With a clip, the content is copied through
// it and the tech layer's composeMode plays no part.
VLImageRGBA32 KTTechLayerComposer::ComposeMaskTechLayerToSelection(const KTLayerEntry& entry, const QRect& area,
                                                                   const QRect& region, const VLImageRGBA32& selection,
                                                                   const QPoint& selectionOffset, QRect* outRect)
{
    const QRect r = region.intersected(area);
    const MaskView mask = ViewMask(entry);
    if (r.isEmpty() || !mask.tech)
        return VLImageRGBA32();
    KTAdditionalLayer& tech = *mask.tech;
    VLImageRGBA32 working = MaskWorkingImage(mask, r);
    const QRect workingRect = working.GetImageRect();
    if (outRect)
        *outRect = workingRect;

    QWriteLocker locker(tech.GetLock());
    if (!mask.adjustment)
        tech.backdrop.OwnTiles(r.translated(-tech.backdropPosition));
    const QRect contentRegion = r.translated(-tech.position);
    VLImageRGBA32 intermediate(r.width(), r.height());
    if (tech.clipEnabled)
        ComposeMaskOn(tech.content, contentRegion, VLCompositionMode_Source, intermediate, workingRect, 1.0, tech.clip,
                      r.translated(-tech.clipOffset), tech.clipMode);
    else if (tech.composeMode == VLCompositionMode_Source || tech.composeMode == MaskComposeMode)
        // Mask strokes laid onto a blank image by the mask operation would
        // vanish (they move levels of what lies below): they pass unchanged
        // and the merge below applies them.
        ComposeSource(tech.content, contentRegion, intermediate, workingRect);
    else
        Compose(tech.content, contentRegion, tech.composeMode, intermediate, workingRect, 1.0);
    const QRect selectionRegion = r.translated(-selectionOffset);
    if (KTAdditionalLayerProcessor* processor = ProcessorOf(tech))
        processor->ComposeClipped(intermediate, tech.opacity, working, selection, false, workingRect, workingRect,
                                  selectionRegion);
    else
        ComposeMaskOn(intermediate, workingRect, MaskComposeMode, working, workingRect, tech.opacity, selection,
                      selectionRegion, false);
    StoreIntoBackdrop(tech, working, r);
    return working;
}
