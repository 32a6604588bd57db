// Layer-structure operations: deleting and duplicating layers and turning a
// text layer into a raster layer. Each changes the table under its write
// lock, emits its signals after the lock is released and ends with the
// whole-canvas blending request.
//
// No layer that stays in the table may keep a pointer (parent group, clip
// base, the clip link of its image) to a layer that goes: the composition
// reads those pointers on its own thread as soon as the request is posted.

#include "KTDocumentRGBA32i.h"

#include "KTDocumentGuard.h"
#include "KTTechLayerComposer.h"

#include <QHash>
#include <QSet>

#include <type_traits>

namespace {

void FreeTechLayers(const KTLayerEntry& entry)
{
    if (KTAdditionalLayer** slot = KTTechLayerComposer::AdditionalSlot(entry))
        KTLayerTechLayers::Free(*slot);
    if (KTAdditionalLayer** slot = KTTechLayerComposer::MaskTechSlot(entry))
        KTLayerTechLayers::Free(*slot);
}

bool HasMaskOn(const KTLayer* layer)
{
    return (layer->flags & (KTDocumentInterface::FlagHasMask | KTDocumentInterface::FlagMaskEnabled)) ==
           (KTDocumentInterface::FlagHasMask | KTDocumentInterface::FlagMaskEnabled);
}

// The size of the pixels a layer's scaled cache holds; an empty size for a
// layer without pixels of its own.
QSize PixelSize(const KTLayerEntry& entry)
{
    QSize size;
    VisitLayer(entry, [&size](auto& layer) {
        using Layer = std::decay_t<decltype(layer)>;
        if constexpr (!std::is_same_v<Layer, KTGroupLayer>)
            size = layer.image.Size();
    });
    return size;
}

QSize MaskSize(const KTLayerEntry& entry)
{
    QSize size;
    VisitLayer(entry, [&size](auto& layer) { size = layer.maskImage.Size(); });
    return size;
}

} // namespace

bool KTDocumentRGBA32i::DeleteLayer(uint index)
{
    emit LayerAboutDelete(index);
    KT_DOC_TRY
    QList<uint> released;
    {
        KTTableEdit edit = m_container.EditLayers();
        KTLayerTable& layers = m_container.layers;
        // Entry 0 is the cache layer that stands for the composite.
        if (index == 0 || index >= uint(layers.size()))
            return false;
        const int first = int(index);
        const int count =
            1 + (layers[first].AsGroup() ? int(KTLayerContainer::CountGroupMembers(layers, uint(first), true)) : 0);
        QSet<const KTLayer*> leaving;
        for (int i = first; i < first + count; ++i)
            leaving.insert(layers[i].layer);

        // Layers that stay let go of what leaves: clipping masks resting on
        // a leaving layer are released, parent links to it cleared.
        for (int i = 1; i < layers.size(); ++i) {
            if (i >= first && i < first + count)
                continue;
            KTLayerEntry& entry = layers[i];
            if (entry.layer->clipBase && leaving.contains(entry.layer->clipBase)) {
                entry.layer->clipBase = nullptr;
                entry.layer->flags &= ~uint(FlagClippingMask);
                KTLayerContainer::SetClipLink(entry, KTLayerEntry());
                released.append(uint(i < first ? i : i - count));
            }
            if (entry.layer->parentGroup && leaving.contains(entry.layer->parentGroup)) {
                entry.layer->parentGroup = nullptr;
                entry.layer->flags &= ~uint(FlagInGroup);
            }
        }
        for (int i = first; i < first + count; ++i) {
            KTLayerEntry& entry = layers[i];
            // Both buffers of every entry: a mask's page file is as much the
            // entry's as its pixels'.
            entry.layer->scaledContentCache.reset();
            entry.layer->scaledMaskCache.reset();
            m_container.ids.Lock();
            m_container.ids.UnregisterID(entry.layer->uid);
            m_container.ids.Unlock();
            edit.Release(entry.layer->GetLock());
            DeleteLayerEntry(entry);
        }
        layers.erase(layers.begin() + first, layers.begin() + first + count);
    }
    EmitLayerDeleted(index);
    for (uint at : released)
        EmitClippingMaskReleased(at);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::DuplicateLayer(uint index, const QString& name)
{
    KT_DOC_TRY
    {
        const KTTableEdit edit = m_container.EditLayers();
        KTLayerTable& layers = m_container.layers;
        if (index == 0 || index >= uint(layers.size()))
            return false;
        const int first = int(index);
        const KTLayerEntry& source = layers[first];
        if (!source.IsValid())
            return false;
        const int count =
            1 + (source.AsGroup() ? int(KTLayerContainer::CountGroupMembers(layers, uint(first), true)) : 0);

        // Copies of the layer (and of a group's members), taken with every
        // layer locked; links inside the copied run are rebound to the
        // copies below.
        QList<KTLayerEntry> copies;
        QHash<const KTLayer*, KTLayer*> copyOf;
        for (int i = first; i < first + count; ++i) {
            const KTLayerEntry& from = layers[i];
            const KTLayerEntry copy = CopyLayerEntry(from);
            copies.append(copy);
            copyOf.insert(from.layer, copy.layer);
        }
        for (int c = 0; c < copies.size(); ++c) {
            KTLayerEntry& copy = copies[c];
            KTLayer* layer = copy.layer;
            FreeTechLayers(copy);
            if (KTColorFillLayer* fill = copy.AsColorFill())
                fill->fillData = KTLayerContainer::OwnFillData(fill->fillData);
            if (KTGroupLayer* group = copy.AsGroup()) {
                // A group's composition buffer is its own.
                group->buffer = std::make_shared<VLImageRGBA32>();
                group->bufferRect = QRect();
                group->bufferOrigin = QPoint();
                group->bufferValid = false;
            }
            if (layer->parentGroup && copyOf.contains(layer->parentGroup))
                layer->parentGroup = static_cast<KTGroupLayer*>(copyOf.value(layer->parentGroup));
            if (layer->clipBase && copyOf.contains(layer->clipBase)) {
                layer->clipBase = copyOf.value(layer->clipBase);
                KTLayerContainer::SetClipLink(copy, KTLayerEntry{KTLayerContainer::KindOf(copies, layer->clipBase),
                                                                 layer->clipBase});
            }
            layer->scaledContentCache.reset();
            layer->scaledMaskCache.reset();
            const QSize pixels = PixelSize(copy);
            if (!pixels.isEmpty())
                layer->scaledContentCache = m_container.CreateScaledCacheBuffer(pixels.width(), pixels.height());
            if (HasMaskOn(layer)) {
                const QSize mask = MaskSize(copy);
                layer->scaledMaskCache = m_container.CreateScaledCacheBuffer(mask.width(), mask.height());
            }
            layer->uid = m_container.NewLayerID();
        }
        // The given name goes to the layer itself (text and fill copies keep
        // their source's name; a group takes it when one is given).
        KTLayerEntry& top = copies.first();
        if (KTRasterLayer* raster = top.AsRaster())
            raster->name = name;
        else if (KTAdjustmentLayer* adjustment = top.AsAdjustment())
            adjustment->name = name;
        else if (KTGroupLayer* group = top.AsGroup())
            if (!name.isEmpty())
                group->name = name;
        // The copy goes in between the layer and the clipping masks resting
        // on it: they rest on the copy now, the layer directly beneath them,
        // as every later re-evaluation of clipping masks has them.
        for (int i = first - 1; i >= 1; --i) {
            KTLayerEntry& mask = layers[i];
            if (!(mask.layer->flags & FlagClippingMask) || mask.layer->clipBase != source.layer)
                break;
            mask.layer->clipBase = top.layer;
            KTLayerContainer::SetClipLink(mask, top);
        }
        for (int c = 0; c < copies.size(); ++c)
            layers.insert(first + c, copies[c]);
    }
    EmitLayerDuplicated(index);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::ConvertTextLayerToRaster(uint index)
{
    KT_DOC_TRY
    {
        KTTableEdit edit = m_container.EditLayers();
        KTLayerTable& layers = m_container.layers;
        if (index == 0 || index >= uint(layers.size()))
            return false;
        KTLayerEntry& entry = layers[int(index)];
        KTTextLayer* text = entry.AsText();
        if (!text)
            return false;
        auto* raster = new KTRasterLayer;
        raster->name = text->name;
        raster->image = text->image;
        raster->position = text->position;
        raster->opacity = text->opacity;
        raster->flags = text->flags;
        // The identifier moves with the layer: neither unregistered nor
        // registered again.
        raster->uid = text->uid;
        // Everything else that shapes how the layer is shown stays too.
        raster->blendMode = text->blendMode;
        raster->colorLabel = text->colorLabel;
        raster->maskImage = text->maskImage;
        raster->maskPosition = text->maskPosition;
        raster->maskType = text->maskType;
        raster->parentGroup = text->parentGroup;
        raster->clipBase = text->clipBase;
        raster->scaledContentCache = std::move(text->scaledContentCache);
        raster->scaledMaskCache = std::move(text->scaledMaskCache);
        raster->maskTechLayer = text->maskTechLayer;
        text->maskTechLayer = nullptr;
        const KTLayerEntry converted{KTLayerKindRaster, raster};
        // Clipping masks resting on the text layer now rest on the raster
        // layer, their clip links on its image.
        for (int i = 1; i < layers.size(); ++i) {
            if (i == int(index))
                continue;
            KTLayerEntry& other = layers[i];
            if (other.layer->clipBase == text) {
                other.layer->clipBase = raster;
                KTLayerContainer::SetClipLink(other, converted);
            }
        }
        KTLayerEntry old = entry;
        entry = converted;
        edit.Release(text->GetLock());
        DeleteLayerEntry(old);
    }
    LayerDataChangedExternal(index);
    return true;
    KT_DOC_CATCH(false)
}
