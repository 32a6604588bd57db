// The reduced copies of the layers that dynamic resolution scaling composes
// while the user works on a large document at a low zoom.

#include "KTLayerContainer.h"

#include "KTAdjustmentBridge.h"
#include "SolidColorFillLayerData.h"

#include <KTCompositionRules.h>
#include <VLParallel.h>

#include <QReadLocker>
#include <QVector>
#include <QWriteLocker>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <type_traits>

namespace {

// Lets go of the mapped buffer an image was made over, with the image.
void ReleaseBuffer(void* context, void*)
{
    auto* holder = static_cast<std::shared_ptr<KTPageFileBuffer>*>(context);
    (*holder)->imageOver.store(false, std::memory_order_release);
    delete holder;
}

// Whether the image may be made over the buffer: it is large enough and no
// earlier image over it still lives (which would see the new pixels).
bool TakeBuffer(const std::shared_ptr<KTPageFileBuffer>& slot, std::size_t bytes)
{
    bool free = false;
    return slot && slot->view && slot->bytes >= bytes &&
           slot->imageOver.compare_exchange_strong(free, true, std::memory_order_acquire);
}

// Whether the copy still stands for the layer and shows its pixels and its
// mask as they are now. The caller holds the layer's read lock.
bool CopyIsCurrent(const KTLayerEntry& live, const KTLayerEntry& copy, const KTScaledOrigin& origin)
{
    if (!copy.IsValid() || copy.kind != live.kind || origin.layer != live.layer || origin.kind != live.kind ||
        origin.uid != live.layer->uid)
        return false;
    if (const VLImageRGBA32* content = live.Content())
        if (!KTSamePixelBlocks(*content, origin.image))
            return false;
    KTAdjustmentLayer* adjustment = live.AsAdjustment();
    if (adjustment && adjustment->adjustment != copy.AsAdjustment()->adjustment)
        return false;
    if (!KTCompositionRules::IsMaskOn(live.layer->flags))
        return true;
    // A mask switched on since the copy was made is still full size there.
    if (!origin.maskReduced)
        return false;
    if (adjustment) {
        QReadLocker own(adjustment->GetAdjustmentLock());
        return KTSamePixelBlocks(adjustment->maskImage, origin.mask);
    }
    bool same = false;
    VisitLayer(live, [&](auto& layer) { same = KTSamePixelBlocks(layer.maskImage, origin.mask); });
    return same;
}

// The copy takes the parameters of its layer that a pass reads. The caller
// holds the layer's read lock; nobody else reads the copy meanwhile.
void TakeParameters(const KTLayerEntry& live, const KTLayerEntry& copy)
{
    copy.layer->flags = live.layer->flags;
    copy.layer->blendMode = live.layer->blendMode;
    copy.layer->opacity = live.layer->opacity;
    VisitLayer(live, [&copy](auto& layer) {
        using Layer = std::decay_t<decltype(layer)>;
        static_cast<Layer*>(copy.layer)->maskType = layer.maskType;
    });
    if (KTGroupLayer* group = live.AsGroup()) {
        KTGroupLayer* to = copy.AsGroup();
        to->groupMode = group->groupMode;
        to->groupBits = group->groupBits;
    } else if (KTAdjustmentLayer* adjustment = live.AsAdjustment()) {
        // The copy's session composes with the parameters of the layer's.
        KTAdjustmentLayer* to = copy.AsAdjustment();
        const QByteArray blob = KTAdjustmentBridge::GetSessionBlob(adjustment->adjustment, adjustment->session);
        if (blob != KTAdjustmentBridge::GetSessionBlob(to->adjustment, to->session))
            KTAdjustmentBridge::SetSessionBlob(to->adjustment, to->session, blob);
    }
}

} // namespace

QSize KTLayerContainer::ScaledCanvasSize(float factor) const
{
    const QSize size(int(std::round(width * factor)), int(std::round(height * factor)));
    return size.isEmpty() ? QSize() : size;
}

int KTLayerContainer::Scaled(int value, float factor)
{
    return int(std::lround(value * double(factor)));
}

VLImageRGBA32 KTLayerContainer::MakeScaledLayerImage(const VLImageRGBA32& source,
                                                     const std::shared_ptr<KTPageFileBuffer>& slot,
                                                     float factor) const
{
    if (source.IsEmpty())
        return VLImageRGBA32();
    const int tw = Scaled(source.Width(), factor), th = Scaled(source.Height(), factor);
    if (tw < 1 || th < 1)
        return VLImageRGBA32();
    VLImageRGBA32 target;
    if (TakeBuffer(slot, std::size_t(tw) * std::size_t(th) * 4))
        target = VLImageRGBA32(tw, th, static_cast<KTRGBA32i*>(slot->view), &ReleaseBuffer,
                               new std::shared_ptr<KTPageFileBuffer>(slot));
    else
        target = VLImageRGBA32(tw, th, false);
    if (pixelAverager) {
        // The averager reads packed rows.
        const VLImageRGBA32 flat = source.IsTiled() ? source.CopyRegion(source.GetImageRect()) : source;
        const KTRGBA32i* bits = flat.ConstBits();
        if (bits)
            pixelAverager(bits, source.Width(), source.Height(), target.Bits(), tw, th, Qt::IgnoreAspectRatio);
    }
    target.TakeAttributes(source);
    return target;
}

KTLayerEntry KTLayerContainer::MakeScaledLayerCopy(int index, float factor, KTScaledOrigin* origin) const
{
    KTLayerEntry copy;
    const KTLayerEntry& entry = layers[index];
    if (!entry.IsValid())
        return copy;
    QReadLocker layer(entry.layer->GetLock());
    const bool maskOn = KTCompositionRules::IsMaskOn(entry.layer->flags);
    KTScaledOrigin made;
    made.layer = entry.layer;
    made.kind = entry.kind;
    made.uid = entry.layer->uid;
    made.maskReduced = maskOn;
    if (const VLImageRGBA32* content = entry.Content())
        made.image = *content;
    auto scaleMask = [&](auto& scaled) {
        if (maskOn) {
            made.mask = scaled.maskImage;
            scaled.maskImage = MakeScaledLayerImage(scaled.maskImage, entry.layer->scaledMaskCache, factor);
            scaled.maskPosition =
                QPoint(Scaled(scaled.maskPosition.x(), factor), Scaled(scaled.maskPosition.y(), factor));
        }
        // A reduced copy shows the layer's reduced pixels; the technical
        // layers of a running tool stay with the full-size layer.
        KTLayerTechLayers::Free(scaled.maskTechLayer);
    };
    if (KTRasterLayer* raster = entry.AsRaster()) {
        auto* scaled = new KTRasterLayer(*raster);
        scaled->image = MakeScaledLayerImage(raster->image, raster->scaledContentCache, factor);
        scaled->position = QPoint(Scaled(raster->position.x(), factor), Scaled(raster->position.y(), factor));
        KTLayerTechLayers::Free(scaled->additionalLayer);
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTTextLayer* text = entry.AsText()) {
        auto* scaled = new KTTextLayer(*text);
        scaled->image = MakeScaledLayerImage(text->image, text->scaledContentCache, factor);
        scaled->position = QPoint(Scaled(text->position.x(), factor), Scaled(text->position.y(), factor));
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        auto* scaled = new KTAdjustmentLayer(*adjustment, true);
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTGroupLayer* group = entry.AsGroup()) {
        auto* scaled = new KTGroupLayer(*group);
        scaled->bufferOrigin =
            QPoint(Scaled(group->bufferOrigin.x(), factor), Scaled(group->bufferOrigin.y(), factor));
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTColorFillLayer* fill = entry.AsColorFill()) {
        auto* scaled = new KTColorFillLayer(*fill);
        if (fill->image.IsTiled()) {
            scaled->image = VLImageRGBA32(Scaled(width, factor), Scaled(height, factor), true);
            if (auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill->fillData.get()))
                scaled->image.Fill(KTRGBA32i(quint32(solid->color.rgba())));
        } else {
            scaled->image = MakeScaledLayerImage(fill->image, fill->scaledContentCache, factor);
        }
        scaled->position = QPoint(Scaled(fill->position.x(), factor), Scaled(fill->position.y(), factor));
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    }
    if (origin)
        *origin = std::move(made);
    return copy;
}

void KTLayerContainer::MakeScaledCopies(const QVector<int>& indexes, float factor, QVector<KTLayerEntry>& copies,
                                        QVector<KTScaledOrigin>& origins) const
{
    // Copies are made in parallel on threads of their own (the caller may
    // be a pool thread).
    std::atomic<int> next{0};
    auto work = [&]() {
        for (int i = next.fetch_add(1); i < indexes.size(); i = next.fetch_add(1))
            copies[indexes[i]] = MakeScaledLayerCopy(indexes[i], factor, &origins[indexes[i]]);
    };
    const int threads = std::max(1, std::min(int(indexes.size()), VLProcessorCount()));
    std::vector<std::future<void>> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.push_back(std::async(std::launch::async, work));
    work();
    for (auto& helper : helpers)
        helper.get();
}

void KTLayerContainer::LinkScaledCopies()
{
    // Clip bases and parent groups point at the reduced copies.
    for (int i = 1; i < scaledLayers.size() && i < layers.size(); ++i) {
        KTLayer* scaled = scaledLayers[i].layer;
        const KTLayer* real = layers[i].layer;
        if (!scaled || !real)
            continue;
        const KTLayer* clipBase;
        const KTLayer* parentGroup;
        {
            // The links change under the table's read lock and the layer's
            // write lock.
            QReadLocker layer(real->GetLock());
            clipBase = real->clipBase;
            parentGroup = real->parentGroup;
        }
        scaled->clipBase = clipBase ? scaledLayers[int(IndexOf(layers, clipBase))].layer : nullptr;
        scaled->parentGroup = parentGroup ? scaledLayers[int(IndexOf(layers, parentGroup))].AsGroup() : nullptr;
    }
}

void KTLayerContainer::RefreshScaledCopies(float factor)
{
    scaledOrigins.resize(scaledLayers.size());
    QVector<int> stale;
    for (int i = 1; i < layers.size(); ++i) {
        const KTLayerEntry& live = layers[i];
        KTLayerEntry& copy = scaledLayers[i];
        if (!live.IsValid()) {
            DeleteLayerEntry(copy);
            copy = KTLayerEntry();
            scaledOrigins[i] = KTScaledOrigin();
            continue;
        }
        QReadLocker layer(live.layer->GetLock());
        if (CopyIsCurrent(live, copy, scaledOrigins[i]))
            TakeParameters(live, copy);
        else
            stale.append(i);
    }
    if (!stale.isEmpty()) {
        // The old copies go first: a reduced image no one holds any more
        // leaves its mapped buffer to the new one.
        for (int i : stale) {
            DeleteLayerEntry(scaledLayers[i]);
            scaledLayers[i] = KTLayerEntry();
            scaledOrigins[i] = KTScaledOrigin();
        }
        QVector<KTLayerEntry> copies(layers.size());
        QVector<KTScaledOrigin> origins(layers.size());
        MakeScaledCopies(stale, factor, copies, origins);
        for (int i : stale) {
            scaledLayers[i] = copies[i];
            scaledOrigins[i] = std::move(origins[i]);
        }
    }
    LinkScaledCopies();
}

void KTLayerContainer::RebuildLayerScaledCaches(bool force, float factor)
{
    QWriteLocker list(&scaledListLock);
    if (!force) {
        if (!scalingHold)
            DeleteScaledCopies();
    } else {
        if (!scaledLayers.isEmpty() && scalingBuiltFactor != factor)
            DeleteScaledCopies();
        if (scaledLayers.isEmpty()) {
            // Made and published under the list's lock, so that a second
            // caller finds them made rather than making its own.
            QVector<int> indexes;
            for (int i = 1; i < layers.size(); ++i)
                indexes.append(i);
            QVector<KTLayerEntry> copies(std::max(1, int(layers.size())));
            QVector<KTScaledOrigin> origins(copies.size());
            MakeScaledCopies(indexes, factor, copies, origins);
            copies[0] = {KTLayerKindRaster, new KTRasterLayer};
            scaledLayers = KTLayerTable(copies.begin(), copies.end());
            scaledOrigins = origins;
            LinkScaledCopies();
        } else if (scaledLayers.size() == layers.size()) {
            // Kept copies compose with what the layers are now. Copies of
            // another table are left as they are: the pass composes the
            // layers at full size then.
            RefreshScaledCopies(factor);
        }
    }
    scalingBuiltFactor = factor;
    scalingHold = force;
}

bool KTSamePixelBlocks(const VLImageRGBA32& a, const VLImageRGBA32& b)
{
    if (a.Size() != b.Size() || a.IsTiled() != b.IsTiled())
        return false;
    if (!a.IsTiled())
        return a.ConstBits() == b.ConstBits();
    for (int ty = 0; ty < a.TilesDown(); ++ty)
        for (int tx = 0; tx < a.TilesAcross(); ++tx)
            if (a.GetTile(tx, ty) != b.GetTile(tx, ty))
                return false;
    return true;
}
