#pragma once

// One entry of a document's layer table: the kind and the layer. The table
// owns its layers. VisitLayer calls a function with the layer as its own
// class, so code that needs a field every kind has (name, mask) is written
// once.

#include "KTAdjustmentLayerTemplate.h"
#include "KTRasterLayerTemplate.h"
#include "KTTextLayerTemplate.h"
#include "VLColorFillLayerTemplate.h"
#include "VLGroupLayerTemplate.h"

#include <VLImage.h>

using KTLayer = VLLayerTemplate<VLImageRGBA32>;
using KTRasterLayer = KTRasterLayerTemplate<VLImageRGBA32>;
using KTTextLayer = KTTextLayerTemplate<VLImageRGBA32>;
using KTAdjustmentLayer = KTAdjustmentLayerTemplate<VLImageRGBA32>;
using KTGroupLayer = VLGroupLayerTemplate<VLImageRGBA32>;
using KTColorFillLayer = VLColorFillLayerTemplate<VLImageRGBA32>;

enum : KTLayerKind
{
    KTLayerKindRaster = 0,
    KTLayerKindText = 1,
    KTLayerKindAdjustment = 2,
    KTLayerKindGroup = 3,
    KTLayerKindColorFill = 4
};

struct KTLayerEntry
{
    KTLayerKind kind = -1;
    KTLayer* layer = nullptr;

    KTRasterLayer* AsRaster() const { return kind == KTLayerKindRaster ? static_cast<KTRasterLayer*>(layer) : nullptr; }
    KTTextLayer* AsText() const { return kind == KTLayerKindText ? static_cast<KTTextLayer*>(layer) : nullptr; }
    KTAdjustmentLayer* AsAdjustment() const
    {
        return kind == KTLayerKindAdjustment ? static_cast<KTAdjustmentLayer*>(layer) : nullptr;
    }
    KTGroupLayer* AsGroup() const { return kind == KTLayerKindGroup ? static_cast<KTGroupLayer*>(layer) : nullptr; }
    KTColorFillLayer* AsColorFill() const
    {
        return kind == KTLayerKindColorFill ? static_cast<KTColorFillLayer*>(layer) : nullptr;
    }
    bool IsValid() const { return layer && kind >= KTLayerKindRaster && kind <= KTLayerKindColorFill; }
    // The pixels the layer shows of its own: those of a raster, text or fill
    // layer; null for adjustments and groups.
    VLImageRGBA32* Content() const
    {
        if (KTRasterLayer* raster = AsRaster())
            return &raster->image;
        if (KTTextLayer* text = AsText())
            return &text->image;
        if (KTColorFillLayer* fill = AsColorFill())
            return &fill->image;
        return nullptr;
    }
};

using KTLayerTable = QList<KTLayerEntry>;

// The entry at index for a setter: null for index 0 (unless accepted), an
// index outside the table or an entry of no known kind.
inline const KTLayerEntry* FindEntry(const KTLayerTable& table, uint index, bool acceptZero = false)
{
    if ((index == 0 && !acceptZero) || index >= uint(table.size()))
        return nullptr;
    const KTLayerEntry& entry = table[int(index)];
    return entry.IsValid() ? &entry : nullptr;
}

// Calls f with the layer as its own class; false for an entry of no known
// kind (nothing called).
template <class F>
bool VisitLayer(const KTLayerEntry& entry, F&& f)
{
    if (!entry.layer)
        return false;
    switch (entry.kind) {
    case KTLayerKindRaster:
        f(*static_cast<KTRasterLayer*>(entry.layer));
        return true;
    case KTLayerKindText:
        f(*static_cast<KTTextLayer*>(entry.layer));
        return true;
    case KTLayerKindAdjustment:
        f(*static_cast<KTAdjustmentLayer*>(entry.layer));
        return true;
    case KTLayerKindGroup:
        f(*static_cast<KTGroupLayer*>(entry.layer));
        return true;
    case KTLayerKindColorFill:
        f(*static_cast<KTColorFillLayer*>(entry.layer));
        return true;
    default:
        return false;
    }
}

// A copy of the entry's layer with the copy constructor of its kind (the
// caller holds the source's read lock); an entry of no known kind gives an
// empty entry.
inline KTLayerEntry CopyLayerEntry(const KTLayerEntry& entry)
{
    KTLayerEntry copy;
    VisitLayer(entry, [&copy, &entry](auto& layer) {
        using Layer = std::decay_t<decltype(layer)>;
        copy.kind = entry.kind;
        copy.layer = new Layer(layer);
    });
    return copy;
}

// Frees the layer through its kind's destructor.
inline void DeleteLayerEntry(KTLayerEntry& entry)
{
    delete entry.layer;
    entry.layer = nullptr;
}
