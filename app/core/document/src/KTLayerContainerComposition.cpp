// The layer container's composition: snapshots of the table and the passes
// over them (full, rectangle, rebuild, flatten, merge). Every pass runs
// KTCompositionPass, so the per-kind rules are the same on all of them.

#include "KTLayerContainer.h"

#include "KTCompositionPass.h"
#include "KTSessionAdjustment.h"
#include "KTStyleProxy.h"

#include <VLCompose.h>

#include <QHash>

#include <QReadLocker>
#include <QWriteLocker>

namespace {

// Shares the image into a snapshot. A rectangle pass reads only its region:
// then the snapshot keeps just the tiles that meet it (shared, not copied),
// so taking it costs in proportion to the region, not to the layer.
void Share(const VLImageRGBA32& image, QPoint position, const QRect* region, VLImageRGBA32& out, QPoint& outPosition)
{
    outPosition = position;
    if (!region || image.IsEmpty()) {
        out = image;
        return;
    }
    const QRect inImage = region->translated(-position).intersected(image.GetImageRect());
    if (inImage.isEmpty()) {
        out = VLImageRGBA32();
        return;
    }
    const int tw = VLImageRGBA32::TileWidth, th = VLImageRGBA32::TileHeight;
    const QPoint aligned(inImage.left() / tw * tw, inImage.top() / th * th);
    out = image.Crop(QRect(aligned, inImage.bottomRight()));
    outPosition += aligned;
}

// The mask a pass shows: the mask technical layer's backdrop while a tool
// works on the mask, else the layer's mask.
template <class Layer>
void TakeMask(const Layer& layer, KTCompositionLayer& record, const QRect* region)
{
    record.maskType = layer.maskType;
    if (!record.IsMaskOn())
        return;
    if (layer.maskTechLayer) {
        QReadLocker tech(layer.maskTechLayer->GetLock());
        Share(layer.maskTechLayer->backdrop, layer.maskTechLayer->backdropPosition, region, record.mask,
              record.maskPosition);
    } else {
        Share(layer.maskImage, layer.maskPosition, region, record.mask, record.maskPosition);
    }
}

// Whether a pass reads the same from the two records. An adjustment's
// record is made anew for each snapshot, so it never counts as the same.
bool SameRecord(const KTCompositionLayer& a, const KTCompositionLayer& b)
{
    return a.kind == b.kind && a.flags == b.flags && a.blendMode == b.blendMode && a.opacity == b.opacity &&
           a.parent == b.parent && a.clipBase == b.clipBase && a.position == b.position &&
           a.maskPosition == b.maskPosition && a.maskType == b.maskType && a.passThrough == b.passThrough &&
           a.clipBaseGroup == b.clipBaseGroup && a.listed == b.listed && a.adjustment == b.adjustment &&
           KTSamePixelBlocks(a.image, b.image) && KTSamePixelBlocks(a.mask, b.mask);
}

bool IsPixelLayer(const KTCompositionLayer& record)
{
    return record.kind == KTCompositionLayer::Raster || record.kind == KTCompositionLayer::Text ||
           record.kind == KTCompositionLayer::ColorFill;
}

// Whether the layers beneath index compose on their own into what the
// whole pass holds when it comes to index: they and the layer at index are
// pixel layers outside any group, the layer at index clips to nothing, and
// no layer above it clips to one beneath it. Records that are not layers
// (kind -1) compose nothing in either pass.
bool SplitsAt(const QVector<KTCompositionLayer>& records, int index)
{
    if (index < 1 || index >= records.size() - 1)
        return false;
    const KTCompositionLayer& split = records[index];
    if (!IsPixelLayer(split) || split.parent >= 0 || split.IsClippingMask())
        return false;
    for (int i = index + 1; i < records.size(); ++i) {
        const KTCompositionLayer& record = records[i];
        if (record.kind < 0)
            continue;
        if (!IsPixelLayer(record) || record.parent >= 0 || (record.IsClippingMask() && record.clipBase <= index))
            return false;
    }
    for (int i = 1; i < index; ++i)
        if (records[i].kind >= 0 && (records[i].clipBase > index || records[i].parent > index))
            return false;
    return true;
}

} // namespace

bool KTLayerContainer::ReadInteractiveEdit() const
{
    QReadLocker locker(&interactiveEditLock);
    return interactiveEdit;
}

QVector<KTCompositionLayer> KTLayerContainer::SnapshotLayers(const QList<uint>* listed, const QRect* region) const
{
    return SnapshotTable(layers, listed, region);
}

QVector<KTCompositionLayer> KTLayerContainer::SnapshotTable(const KTLayerTable& layers, const QList<uint>* listed,
                                                           const QRect* region) const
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
                // A tool works on the pixels: its content merged over them;
                // the layer's own mask stays.
                QReadLocker tech(raster->additionalLayer->GetLock());
                Share(raster->additionalLayer->backdrop, raster->additionalLayer->backdropPosition, region,
                      record.image, record.position);
                record.maskType = raster->maskType;
                if (record.IsMaskOn())
                    Share(raster->maskImage, raster->maskPosition, region, record.mask, record.maskPosition);
            } else {
                Share(raster->image, raster->position, region, record.image, record.position);
                TakeMask(*raster, record, region);
            }
        } else if (KTTextLayer* text = entry.AsText()) {
            Share(text->image, text->position, region, record.image, record.position);
            TakeMask(*text, record, region);
        } else if (KTColorFillLayer* fill = entry.AsColorFill()) {
            Share(fill->image, fill->position, region, record.image, record.position);
            TakeMask(*fill, record, region);
        } else if (KTGroupLayer* group = entry.AsGroup()) {
            record.passThrough = group->IsPassThrough();
            TakeMask(*group, record, region);
        } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
            record.maskType = adjustment->maskType;
            if (record.IsMaskOn()) {
                if (adjustment->maskTechLayer) {
                    QReadLocker tech(adjustment->maskTechLayer->GetLock());
                    Share(adjustment->maskTechLayer->backdrop, adjustment->maskTechLayer->backdropPosition, region,
                          record.mask, record.maskPosition);
                } else {
                    QReadLocker own(adjustment->GetAdjustmentLock());
                    Share(adjustment->maskImage, adjustment->maskPosition, region, record.mask,
                          record.maskPosition);
                }
            }
            if (adjustment->adjustment)
                record.adjustment =
                    std::make_shared<KTSessionAdjustment>(adjustment, adjustment->adjustment, adjustment->session);
        }
    }
    // A group is composed as a unit while a clipping mask rests on it. That
    // is read from the masks themselves: the group's own clip-base bit is
    // not cleared when its last mask goes another way (moved off, deleted,
    // released through the base), and a pass-through group would go on
    // hiding what lies beneath it from its members.
    for (int i = 1; i < records.size(); ++i) {
        const int base = records[i].clipBase;
        if (records[i].IsClippingMask() && base > 0 && records[base].kind == KTCompositionLayer::Group)
            records[base].clipBaseGroup = true;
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
    const QVector<KTCompositionLayer> records = SnapshotLayers(nullptr, &region);
    VLImageRGBA32 pass(region.width(), region.height(), true);
    KTCompositionPass composition(records, region, canvas.size());
    composition.SetInteractive(interactive);
    std::vector<std::pair<int, VLImageRGBA32>> groups;
    composition.SetGroupComposed(
        [&groups](int index, const VLImageRGBA32& image) { groups.emplace_back(index, image); });
    composition.Run(pass);
    KeepGroupImages(groups, region);
    // The composite is taken with the table released: a reader that holds
    // the composite (the cache layer's lock) may be waiting for the table.
    table.unlock();
    {
        QWriteLocker compositeLock(&composite.compositeLock);
        ComposeSource(pass, pass.GetImageRect(), composite.composite, region);
    }
    if (!interactive)
        TellStyleOfChange(region);
    return region;
}

QRect KTLayerContainer::ComposeAllLayers()
{
    const bool interactive = ReadInteractiveEdit();
    QReadLocker table(&tableLock);
    // While dynamic resolution scaling is active the pass composes the
    // reduced copies of the layers at the reduced size, unless that size
    // has no pixels: then the layers are composed at full size. The factor
    // is read once: the view may zoom while the pass runs, and the copies,
    // their places and the canvas all take the one read here.
    const float factor = scalingFactor;
    const QSize reduced = ScaledCanvasSize(factor);
    bool scaled = scalingActive && scalingEnabled && !reduced.isEmpty();
    RebuildLayerScaledCaches(scaled, factor);
    QVector<KTCompositionLayer> records;
    {
        QReadLocker list(&scaledListLock);
        // Reduced copies that no longer run parallel to the table (layers
        // added or removed while they were held) cannot stand for it: the
        // layers are composed at full size instead.
        if (scaled && scaledLayers.size() != layers.size())
            scaled = false;
        records = scaled ? SnapshotTable(scaledLayers, nullptr, nullptr) : SnapshotLayers();
    }
    const QRect canvas = scaled ? QRect(QPoint(0, 0), reduced) : QRect(0, 0, width, height);
    VLImageRGBA32 pass(canvas.width(), canvas.height(), true);
    if (scaled) {
        // Groups keep full-size images: a reduced pass leaves them as they
        // are.
        ComposeReducedPass(records, canvas, interactive, pass);
    } else {
        KTCompositionPass composition(records, canvas, canvas.size());
        composition.SetInteractive(interactive);
        composition.SetAttachAdjustmentTargets(true);
        composition.SetProgress(LayersCountReporter());
        std::vector<std::pair<int, VLImageRGBA32>> groups;
        composition.SetGroupComposed(
            [&groups](int index, const VLImageRGBA32& image) { groups.emplace_back(index, image); });
        composition.Run(pass);
        KeepGroupImages(groups, canvas);
    }
    table.unlock();
    {
        QWriteLocker compositeLock(&composite.compositeLock);
        pass.TakeAttributes(composite.composite);
        composite.composite = pass;
    }
    if (!interactive)
        TellStyleOfChange(canvas);
    return canvas;
}

void KTLayerContainer::ComposeReducedPass(const QVector<KTCompositionLayer>& records, const QRect& canvas,
                                          bool interactive, VLImageRGBA32& pass)
{
    ReducedBelow kept;
    {
        std::lock_guard<std::mutex> guard(reducedBelowLock);
        kept = reducedBelow;
    }
    // The lowest layer that changed since the last pass; the layers beneath
    // it are as they were.
    int changed = -1;
    if (kept.last.size() == records.size())
        for (int i = records.size() - 1; i >= 1 && changed < 0; --i)
            if (!SameRecord(records[i], kept.last[i]))
                changed = i;
    // A pass over what has not changed (the release's hold, a repaint)
    // keeps the kept layers.
    if (changed < 0 && kept.last.size() == records.size())
        changed = kept.index;
    const bool split = changed > 0 && SplitsAt(records, changed);
    bool reused = false;
    if (split) {
        reused = kept.index == changed && kept.image.Size() == canvas.size() && kept.records.size() == records.size();
        for (int i = changed + 1; reused && i < records.size(); ++i)
            reused = SameRecord(records[i], kept.records[i]);
        if (!reused) {
            // The layers beneath, composed on their own as the whole pass
            // would compose them before it comes to the changed one.
            QVector<KTCompositionLayer> beneath = records;
            for (int i = 1; i <= changed; ++i)
                beneath[i].listed = false;
            VLImageRGBA32 image(canvas.width(), canvas.height(), true);
            KTCompositionPass composition(beneath, canvas, canvas.size());
            composition.SetInteractive(interactive);
            composition.Run(image);
            kept.index = changed;
            kept.records = records;
            kept.image = image;
        }
    } else {
        kept.index = -1;
        kept.records.clear();
        kept.image = VLImageRGBA32();
    }
    // A pass counts its output as untouched while it holds no pixels; then
    // the kept image cannot tell whether the layers beneath composed into
    // it, so the whole stack is composed.
    bool blank = true;
    for (int ty = 0; blank && ty < kept.image.TilesDown(); ++ty)
        for (int tx = 0; blank && tx < kept.image.TilesAcross(); ++tx)
            blank = !kept.image.HasTile(tx, ty);
    QVector<KTCompositionLayer> above = records;
    if (split && !blank) {
        // Shares the kept tiles; the pass copies each one it writes.
        pass = kept.image;
        for (int i = changed + 1; i < above.size(); ++i)
            above[i].listed = false;
        if (reused)
            reducedBelowReused.fetch_add(1, std::memory_order_relaxed);
    }
    KTCompositionPass composition(above, canvas, canvas.size());
    composition.SetInteractive(interactive);
    composition.SetAttachAdjustmentTargets(true);
    composition.SetProgress(LayersCountReporter());
    composition.Run(pass);
    kept.last = records;
    std::lock_guard<std::mutex> guard(reducedBelowLock);
    reducedBelow = std::move(kept);
}

void KTLayerContainer::KeepGroupImages(const std::vector<std::pair<int, VLImageRGBA32>>& composed,
                                       const QRect& region)
{
    const QRect canvas(0, 0, width, height);
    for (const auto& [index, image] : composed) {
        KTGroupLayer* group = layers.value(index).AsGroup();
        if (!group)
            continue;
        QWriteLocker locker(group->GetLock());
        if (region == canvas) {
            group->bufferRect = QRect();
            group->SetComposedImage(image);
        } else if (group->bufferValid && group->buffer && group->buffer->Size() == canvas.size()) {
            // Only the region's tiles of the kept image are written (and so
            // detached from readers' copies).
            VLImageRGBA32 patched(*group->buffer);
            ComposeSource(image, image.GetImageRect(), patched, region);
            group->SetComposedImage(patched);
        }
    }
}

bool KTLayerContainer::RebuildComposite(const std::atomic<bool>* cancel)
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
    composition.SetProgress(LayersCountReporter());
    std::vector<std::pair<int, VLImageRGBA32>> groups;
    composition.SetGroupComposed(
        [&groups](int index, const VLImageRGBA32& image) { groups.emplace_back(index, image); });
    if (!composition.Run(pass))
        return false;
    KeepGroupImages(groups, canvas);
    table.unlock();
    {
        QWriteLocker compositeLock(&composite.compositeLock);
        pass.TakeAttributes(composite.composite);
        composite.composite = pass;
    }
    if (!interactive)
        TellStyleOfChange(canvas);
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
    table.unlock();
    {
        QReadLocker compositeLock(&composite.compositeLock);
        pass.TakeAttributes(composite.composite);
    }
    // With the document's style shown, the flattened image is the styled one.
    KTStyleProxy* proxy = nullptr;
    {
        QReadLocker styled(composite.GetStyledLock());
        if (composite.styleActive)
            proxy = composite.styleProxy;
    }
    if (proxy && proxy->GetEffectiveEffectCount() > 0)
        proxy->ProcessImage(pass, canvas.size(), pass.GetImageRect());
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
        if (index >= uint(layers.size()) || !layers[int(index)].IsValid())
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
    // The merged layer takes the place of the front-most listed layer.
    int target = -1;
    for (uint index : indexes)
        if (index > 0 && index < uint(records.size()) && (target < 0 || int(index) < target))
            target = int(index);
    composition.SetMergeTarget(target);
    // Clipping masks of one base merged among themselves, below others of
    // that base: the merged layer becomes a clipping mask of the base, so
    // the masks above keep resting on it.
    int base = -1;
    bool clipRun = target > 1 && records[target - 1].IsClippingMask();
    for (int i = 1; clipRun && i < records.size(); ++i) {
        const KTCompositionLayer& record = records[i];
        if (!record.listed || record.kind < 0)
            continue;
        clipRun = record.IsClippingMask() && record.clipBase > 0 && (base < 0 || record.clipBase == base);
        base = record.clipBase;
    }
    composition.SetUnclipped(clipRun && base > 0 && !records[base].listed && records[target - 1].clipBase == base);
    composition.Run(out);
    return result;
}

void KTLayerContainer::RebuildScaledCacheBuffers()
{
    ClearScaledCaches();
    QReadLocker table(&tableLock);
    for (int i = 1; i < layers.size(); ++i) {
        const KTLayerEntry& entry = layers[i];
        if (!entry.IsValid())
            continue;
        QSize content, mask;
        {
            QReadLocker layer(entry.layer->GetLock());
            const bool maskOn = KTCompositionRules::IsMaskOn(entry.layer->flags);
            VisitLayer(entry, [&](auto& l) {
                if (maskOn)
                    mask = l.maskImage.Size();
            });
            if (KTRasterLayer* raster = entry.AsRaster())
                content = raster->image.Size();
            else if (KTTextLayer* text = entry.AsText())
                content = text->image.Size();
            else if (KTColorFillLayer* fill = entry.AsColorFill())
                content = fill->image.IsTiled() ? QSize() : fill->image.Size();
        }
        std::shared_ptr<KTPageFileBuffer> newContent =
            content.isEmpty() ? nullptr : CreateScaledCacheBuffer(content.width(), content.height());
        std::shared_ptr<KTPageFileBuffer> newMask =
            mask.isEmpty() ? nullptr : CreateScaledCacheBuffer(mask.width(), mask.height());
        {
            QWriteLocker layer(entry.layer->GetLock());
            entry.layer->scaledContentCache.swap(newContent);
            entry.layer->scaledMaskCache.swap(newMask);
        }
        // The old buffers go here, with the layer unlocked; a pass still
        // reading one holds it until it is done.
    }
}

std::function<void(int)> KTLayerContainer::LayersCountReporter() const
{
    KTStyleProxy* proxy = composite.styleProxy;
    if (!proxy)
        return nullptr;
    return [proxy](int blended) { emit proxy->NotifyAboutBlendingLayersCount(blended); };
}

void KTLayerContainer::TellStyleOfChange(const QRect& rect)
{
    if (KTStyleProxy* proxy = composite.styleProxy)
        proxy->AttachedImageChanged(rect);
}
