// The layer container's composition: snapshots of the table and the passes
// over them (full, rectangle, rebuild, flatten, merge). Every pass runs
// KTCompositionPass, so the per-kind rules are the same on all of them.

#include "KTLayerContainer.h"

#include "KTCompositionPass.h"
#include "KTSessionAdjustment.h"

#include <VLCompose.h>

#include <QHash>
#include <QReadLocker>
#include <QWriteLocker>

namespace {

// The mask a pass shows: the mask technical layer's backdrop while a tool
// works on the mask, else the layer's mask.
template <class Layer>
void TakeMask(const Layer& layer, KTCompositionLayer& record)
{
    record.maskType = layer.maskType;
    if (layer.maskTechLayer) {
        QReadLocker tech(layer.maskTechLayer->GetLock());
        record.mask = layer.maskTechLayer->backdrop;
        record.maskPosition = layer.maskTechLayer->backdropPosition;
    } else {
        record.mask = layer.maskImage;
        record.maskPosition = layer.maskPosition;
    }
}

} // namespace

bool KTLayerContainer::ReadInteractiveEdit() const
{
    QReadLocker locker(&interactiveEditLock);
    return interactiveEdit;
}

QVector<KTCompositionLayer> KTLayerContainer::SnapshotLayers(const QList<uint>* listed) const
{
    QHash<const KTLayer*, int> indexOf;
    for (int i = 0; i < layers.size(); ++i)
        if (layers[i].layer)
            indexOf.insert(layers[i].layer, i);

    QVector<KTCompositionLayer> records(layers.size());
    for (int i = 1; i < layers.size(); ++i) {
        const KTLayerEntry& entry = layers[i];
        if (!entry.IsValid())
            continue;
        KTCompositionLayer& record = records[i];
        QReadLocker layerLock(entry.layer->GetLock());
        const KTLayer& base = *entry.layer;
        record.kind = entry.kind;
        record.flags = base.flags;
        record.blendMode = base.blendMode;
        record.opacity = base.opacity;
        record.parent = base.parentGroup ? indexOf.value(base.parentGroup, -1) : -1;
        record.clipBase = base.clipBase ? indexOf.value(base.clipBase, -1) : -1;
        if (listed)
            record.listed = listed->contains(uint(i));

        if (KTRasterLayer* raster = entry.AsRaster()) {
            if (raster->additionalLayer) {
                // A tool works on the pixels: its content merged over them.
                QReadLocker tech(raster->additionalLayer->GetLock());
                record.image = raster->additionalLayer->backdrop;
                record.position = raster->additionalLayer->backdropPosition;
                record.mask = raster->maskImage;
                record.maskPosition = raster->maskPosition;
                record.maskType = raster->maskType;
            } else {
                record.image = raster->image;
                record.position = raster->position;
                TakeMask(*raster, record);
            }
        } else if (KTTextLayer* text = entry.AsText()) {
            record.image = text->image;
            record.position = text->position;
            TakeMask(*text, record);
        } else if (KTColorFillLayer* fill = entry.AsColorFill()) {
            record.image = fill->image;
            record.position = fill->position;
            TakeMask(*fill, record);
        } else if (KTGroupLayer* group = entry.AsGroup()) {
            record.passThrough = group->IsPassThrough();
            record.clipBaseGroup = (group->groupBits & KTGroupLayer::ClipBase) != 0;
            TakeMask(*group, record);
        } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
            {
                QReadLocker own(adjustment->GetAdjustmentLock());
                record.mask = adjustment->maskImage;
            }
            record.maskPosition = adjustment->maskPosition;
            record.maskType = adjustment->maskType;
            if (adjustment->maskTechLayer) {
                QReadLocker tech(adjustment->maskTechLayer->GetLock());
                record.mask = adjustment->maskTechLayer->backdrop;
                record.maskPosition = adjustment->maskTechLayer->backdropPosition;
            }
            if (adjustment->adjustment)
                record.adjustment =
                    std::make_shared<KTSessionAdjustment>(adjustment, adjustment->adjustment, adjustment->session);
        }
    }
    return records;
}

QRect KTLayerContainer::ComposeLayersInRect(const QRect& requested)
{
    const bool interactive = ReadInteractiveEdit();
    QReadLocker table(&tableLock);
    const QRect canvas(0, 0, width, height);
    const QRect region = requested.intersected(canvas);
    bool full = requested.isNull() || region == canvas;
    if (!full) {
        // A composite left at another size (a scaled full pass) cannot take
        // full-size pixels: it is composed anew.
        QReadLocker compositeLock(&composite.compositeLock);
        full = composite.composite.Size() != canvas.size();
    }
    if (full) {
        table.unlock();
        return ComposeAllLayers();
    }
    ClearScaledCaches();
    if (region.isEmpty() || !region.isValid())
        return region;
    // The table stays locked for reading to the end: the records point at
    // live adjustment layers.
    const QVector<KTCompositionLayer> records = SnapshotLayers();
    VLImageRGBA32 pass(region.width(), region.height(), true);
    KTCompositionPass composition(records, region, canvas.size());
    composition.SetInteractive(interactive);
    composition.Run(pass);
    {
        QWriteLocker compositeLock(&composite.compositeLock);
        ComposeSource(pass, pass.GetImageRect(), composite.composite, region);
    }
    return region;
}

QRect KTLayerContainer::ComposeAllLayers()
{
    const bool interactive = ReadInteractiveEdit();
    QReadLocker table(&tableLock);
    const QRect canvas(0, 0, width, height);
    if (!scalingHold)
        ClearScaledCaches();
    const QVector<KTCompositionLayer> records = SnapshotLayers();
    VLImageRGBA32 pass(canvas.width(), canvas.height(), true);
    KTCompositionPass composition(records, canvas, canvas.size());
    composition.SetInteractive(interactive);
    composition.SetAttachAdjustmentTargets(true);
    composition.Run(pass);
    QWriteLocker compositeLock(&composite.compositeLock);
    pass.TakeAttributes(composite.composite);
    composite.composite = pass;
    return canvas;
}

bool KTLayerContainer::RebuildComposite(const bool* cancel)
{
    const bool interactive = ReadInteractiveEdit();
    QReadLocker table(&tableLock);
    const QRect canvas(0, 0, width, height);
    ClearScaledCaches();
    const QVector<KTCompositionLayer> records = SnapshotLayers();
    VLImageRGBA32 pass(canvas.width(), canvas.height(), true);
    KTCompositionPass composition(records, canvas, canvas.size());
    composition.SetInteractive(interactive);
    composition.SetAttachAdjustmentTargets(true);
    composition.SetCancelFlag(cancel);
    if (!composition.Run(pass))
        return false;
    QWriteLocker compositeLock(&composite.compositeLock);
    pass.TakeAttributes(composite.composite);
    composite.composite = pass;
    return true;
}

QRect KTLayerContainer::FlattenLayers(VLImageRGBA32& out) const
{
    QReadLocker table(&tableLock);
    const QRect canvas(0, 0, width, height);
    const QVector<KTCompositionLayer> records = SnapshotLayers();
    VLImageRGBA32 pass(canvas.width(), canvas.height(), true);
    KTCompositionPass composition(records, canvas, canvas.size());
    // Flattening reads the layers only: adjustments keep their attached
    // images and hear nothing.
    composition.SetInteractive(true);
    composition.Run(pass);
    {
        QReadLocker compositeLock(&composite.compositeLock);
        pass.TakeAttributes(composite.composite);
    }
    out = pass;
    return canvas;
}

QRect KTLayerContainer::MergeLayers(VLImageRGBA32& out, const QList<uint>& indexes, bool flattenGroups)
{
    const bool interactive = ReadInteractiveEdit();
    QReadLocker table(&tableLock);
    const QRect canvas(0, 0, width, height);
    QRect result;
    for (uint index : indexes) {
        if (int(index) >= layers.size() || !layers[int(index)].IsValid())
            continue;
        const KTLayerEntry& entry = layers[int(index)];
        QReadLocker layerLock(entry.layer->GetLock());
        if (index == 0)
            result |= canvas;
        else if (KTRasterLayer* raster = entry.AsRaster())
            result |= QRect(raster->position, raster->image.Size());
        else if (KTTextLayer* text = entry.AsText())
            result |= QRect(text->position, text->image.Size());
        else
            result |= canvas;
    }
    out = VLImageRGBA32(result.width(), result.height(), true);
    if (result.isEmpty())
        return result;
    const QVector<KTCompositionLayer> records = SnapshotLayers(&indexes);
    KTCompositionPass composition(records, result, canvas.size());
    composition.SetInteractive(interactive);
    composition.SetAttachAdjustmentTargets(true);
    composition.SetFlattenGroups(flattenGroups);
    composition.Run(out);
    return result;
}
