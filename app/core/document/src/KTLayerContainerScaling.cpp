// The reduced copies of the layers that dynamic resolution scaling composes
// while the user works on a large document at a low zoom.

#include "KTLayerContainer.h"

#include "SolidColorFillLayerData.h"

#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

#include <atomic>
#include <cmath>
#include <future>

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

} // namespace

int KTLayerContainer::Scaled(int value) const
{
    return int(std::lround(value * double(scalingFactor)));
}

VLImageRGBA32 KTLayerContainer::MakeScaledLayerImage(const VLImageRGBA32& source,
                                                     const std::shared_ptr<KTPageFileBuffer>& slot) const
{
    if (source.IsEmpty())
        return VLImageRGBA32();
    const int tw = Scaled(source.Width()), th = Scaled(source.Height());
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

KTLayerEntry KTLayerContainer::MakeScaledLayerCopy(int index) const
{
    KTLayerEntry copy;
    const KTLayerEntry& entry = layers[index];
    if (!entry.IsValid())
        return copy;
    QReadLocker layer(entry.layer->GetLock());
    const bool maskOn = (entry.layer->flags & 0xA0) == 0xA0;
    auto scaleMask = [&](auto& scaled) {
        if (maskOn) {
            scaled.maskImage = MakeScaledLayerImage(scaled.maskImage, entry.layer->scaledMaskCache);
            scaled.maskPosition = QPoint(Scaled(scaled.maskPosition.x()), Scaled(scaled.maskPosition.y()));
        }
        // A reduced copy shows the layer's reduced pixels; the technical
        // layers of a running tool stay with the full-size layer.
        KTLayerTechLayers::Free(scaled.maskTechLayer);
    };
    if (KTRasterLayer* raster = entry.AsRaster()) {
        auto* scaled = new KTRasterLayer(*raster);
        scaled->image = MakeScaledLayerImage(raster->image, raster->scaledContentCache);
        scaled->position = QPoint(Scaled(raster->position.x()), Scaled(raster->position.y()));
        KTLayerTechLayers::Free(scaled->additionalLayer);
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTTextLayer* text = entry.AsText()) {
        auto* scaled = new KTTextLayer(*text);
        scaled->image = MakeScaledLayerImage(text->image, text->scaledContentCache);
        scaled->position = QPoint(Scaled(text->position.x()), Scaled(text->position.y()));
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTAdjustmentLayer* adjustment = entry.AsAdjustment()) {
        auto* scaled = new KTAdjustmentLayer(*adjustment, true);
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTGroupLayer* group = entry.AsGroup()) {
        auto* scaled = new KTGroupLayer(*group);
        scaled->bufferOrigin = QPoint(Scaled(group->bufferOrigin.x()), Scaled(group->bufferOrigin.y()));
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    } else if (KTColorFillLayer* fill = entry.AsColorFill()) {
        auto* scaled = new KTColorFillLayer(*fill);
        if (fill->image.IsTiled()) {
            scaled->image = VLImageRGBA32(Scaled(width), Scaled(height), true);
            if (auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill->fillData.get()))
                scaled->image.Fill(KTRGBA32i(quint32(solid->color.rgba())));
        } else {
            scaled->image = MakeScaledLayerImage(fill->image, fill->scaledContentCache);
        }
        scaled->position = QPoint(Scaled(fill->position.x()), Scaled(fill->position.y()));
        scaleMask(*scaled);
        copy = {entry.kind, scaled};
    }
    return copy;
}

void KTLayerContainer::RebuildLayerScaledCaches(bool force)
{
    if (!force) {
        if (!scalingHold)
            ClearScaledCaches();
    } else {
        bool empty;
        {
            QReadLocker list(&scaledListLock);
            empty = scaledLayers.isEmpty();
        }
        if (!empty && scalingBuiltFactor != scalingFactor) {
            ClearScaledCaches();
            empty = true;
        }
        if (empty) {
            QWriteLocker list(&scaledListLock);
            // Copies are made in parallel on threads of their own (the
            // caller may be a pool thread) and kept in table order.
            QVector<KTLayerEntry> copies(layers.size());
            std::atomic<int> next{1};
            auto work = [&]() {
                for (int i = next.fetch_add(1); i < layers.size(); i = next.fetch_add(1))
                    copies[i] = MakeScaledLayerCopy(i);
            };
            const int threads = std::max(1, std::min(int(layers.size()) - 1, QThread::idealThreadCount()));
            std::vector<std::future<void>> helpers;
            for (int t = 1; t < threads; ++t)
                helpers.push_back(std::async(std::launch::async, work));
            work();
            for (auto& helper : helpers)
                helper.get();
            scaledLayers.clear();
            scaledLayers.append({KTLayerKindRaster, new KTRasterLayer});
            for (int i = 1; i < copies.size(); ++i)
                scaledLayers.append(copies[i]);
            // Clip bases and parent groups point at the reduced copies.
            for (int i = 1; i < scaledLayers.size(); ++i) {
                KTLayer* scaled = scaledLayers[i].layer;
                const KTLayer* real = layers[i].layer;
                if (!scaled || !real)
                    continue;
                if (real->clipBase) {
                    const uint base = IndexOf(layers, real->clipBase);
                    scaled->clipBase = scaledLayers[int(base)].layer;
                }
                if (real->parentGroup) {
                    const uint group = IndexOf(layers, real->parentGroup);
                    scaled->parentGroup = scaledLayers[int(group)].AsGroup();
                }
            }
        }
    }
    scalingBuiltFactor = scalingFactor;
    scalingHold = force;
}
