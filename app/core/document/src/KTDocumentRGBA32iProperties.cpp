// Layer properties: flags, colour label, name, opacity, blend mode, locks,
// layer and mask offsets, the mask image, its type and its removal.
//
// Every setter finds its layer under the table's read lock, changes it under
// the layer's write lock, releases both, then emits its signal and asks for
// the recomposition. The document only stores the lock bits: the tools and
// panels that edit layers honour them.

#include "KTDocumentRGBA32i.h"

#include "KTAdjustmentBridge.h"
#include "KTDocumentGuard.h"
#include "KTDocumentParamProxy.h"

#include <VLAdjustment.h>

#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>
#include <type_traits>

namespace {

// The layer's offset field (raster and text layers), else null.
QPoint* LayerOffset(const KTLayerEntry& entry)
{
    if (KTRasterLayer* raster = entry.AsRaster())
        return &raster->position;
    if (KTTextLayer* text = entry.AsText())
        return &text->position;
    return nullptr;
}

QPoint* MaskOffset(const KTLayerEntry& entry)
{
    QPoint* offset = nullptr;
    VisitLayer(entry, [&offset](auto& layer) { offset = &layer.maskPosition; });
    return offset;
}

// Rounds to the nearest integer, halves away from zero, in float arithmetic
// as the scaled caches are laid out.
int RoundHalfAway(float value)
{
    return int(std::lround(value));
}

// Where an offset setter writes under dynamic resolution scaling: the scaled
// copy's own offset field and that copy's lock; no cache means the plain
// path.
struct ScaledTarget
{
    bool active = false; // scaling applies to this layer
    QPoint* offset = nullptr;
    QReadWriteLock* lock = nullptr;
};

// The point of the scaled copy that stands for an offset of the layer.
QPoint ScaledPoint(const QPoint& offset, float factor)
{
    return QPoint(RoundHalfAway(float(offset.x()) * factor), RoundHalfAway(float(offset.y()) * factor));
}

// Stores the requested point; answers whether the stored offset changed.
bool StoreOffset(QPoint& stored, const QPoint& requested, const ScaledTarget& scaled, float factor, bool mark)
{
    if (!scaled.active) {
        if (stored == requested)
            return false;
        stored = requested;
        return true;
    }
    if (!scaled.offset || factor <= 0.0f)
        return false;
    const QPoint scaledPoint = ScaledPoint(requested, factor);
    const float inverse = 1.0f / factor;
    const QPoint snapped(RoundHalfAway(float(scaledPoint.x()) * inverse),
                         RoundHalfAway(float(scaledPoint.y()) * inverse));
    if (snapped == stored)
        return false;
    {
        QWriteLocker locker(scaled.lock);
        *scaled.offset = scaledPoint;
    }
    stored = mark ? requested : snapped;
    return true;
}

// Adds a translation to the stored offset. The layer moves by the whole
// delta (the callers move back by the opposite one, or place a restored
// layer from the origin); under scaling its scaled copy follows, at the
// point the offset setters give it. The caller holds the layer's write lock.
void TranslateOffset(QPoint& stored, const QPoint& delta, const ScaledTarget& scaled, float factor)
{
    stored += delta;
    if (!scaled.active || !scaled.offset || factor <= 0.0f)
        return;
    QWriteLocker locker(scaled.lock);
    *scaled.offset = ScaledPoint(stored, factor);
}

void NotifyMaskPosition(KTAdjustmentLayer* adjustment, const QPoint& offset)
{
    QReadLocker locker(adjustment->GetLock());
    if (adjustment->adjustment)
        adjustment->adjustment->AttachedMaskPositionChanged(adjustment->session, offset);
}

} // namespace

// ---- flags ----------------------------------------------------------------

namespace {

// Sets or clears one flag bit; answers whether it changed. Under the table's
// read lock and the layer's write lock.
bool ChangeFlag(KTLayerContainer& container, uint index, uint bit, bool on)
{
    QReadLocker table(&container.tableLock);
    const KTLayerEntry* entry = FindEntry(container.layers, index);
    if (!entry)
        return false;
    QWriteLocker locker(entry->layer->GetLock());
    const bool current = (entry->layer->flags & bit) != 0;
    if (current == on)
        return false;
    if (on)
        entry->layer->flags |= bit;
    else
        entry->layer->flags &= ~bit;
    return true;
}

} // namespace

bool KTDocumentRGBA32i::SetLayerVisible(uint index, bool visible)
{
    KT_DOC_TRY
    if (!ChangeFlag(m_container, index, FlagVisible, visible))
        return false;
    EmitVisibilityChanged(index, visible);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetLayerVisibleQuiet(uint index, bool visible)
{
    return ChangeFlag(m_container, index, FlagVisible, visible);
}

bool KTDocumentRGBA32i::SetMaskEnabled(uint index, bool enabled)
{
    KT_DOC_TRY
    if (!ChangeFlag(m_container, index, FlagMaskEnabled, enabled))
        return false;
    EmitMaskEnabled(index, enabled);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetMaskLinked(uint index, bool linked)
{
    KT_DOC_TRY
    if (!ChangeFlag(m_container, index, FlagMaskLinked, linked))
        return false;
    EmitMaskLinkedChanged(index, linked);
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetLayerLocks(uint index, uint bits)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        QWriteLocker locker(entry->layer->GetLock());
        uint& flags = entry->layer->flags;
        if ((flags & FlagLockBits) == (bits & FlagLockBits))
            return false;
        flags = (flags & ~uint(FlagLockBits)) | (bits & FlagLockBits);
    }
    EmitLocksChanged(index, bits);
    return true;
    KT_DOC_CATCH(false)
}

// ---- blend mode, colour label, name, opacity --------------------------------

bool KTDocumentRGBA32i::SetLayerBlendMode(uint index, int mode)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        QWriteLocker locker(entry->layer->GetLock());
        if (KTGroupLayer* group = entry->AsGroup()) {
            // Giving 100 to a group always counts: it (re)states pass-through.
            if (mode == group->blendMode && (group->groupMode != KTGroupLayer::PassThrough || mode == PassThroughBlendMode))
                return false;
            if (mode == PassThroughBlendMode) {
                group->groupMode = KTGroupLayer::PassThrough;
                group->blendMode = 0;
            } else {
                group->groupMode = 0;
                group->blendMode = mode;
            }
        } else {
            if (entry->layer->blendMode == mode)
                return false;
            entry->layer->blendMode = mode;
        }
    }
    EmitBlendModeChanged(index, uint(mode));
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

void KTDocumentRGBA32i::SetLayerColor(uint index, const QColor& color)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        if (const KTLayerEntry* entry = FindEntry(m_container.layers, index)) {
            QWriteLocker locker(entry->layer->GetLock());
            entry->layer->colorLabel = color;
        }
    }
    // The layers panel repaints its label on every call, stored or not.
    EmitColorChanged(index, color);
    KT_DOC_CATCH()
}

bool KTDocumentRGBA32i::SetLayerName(uint index, const QString& name)
{
    KT_DOC_TRY
    const QString oldName = GetLayerName(index);
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index, true);
        if (!entry)
            return false;
        QWriteLocker locker(entry->layer->GetLock());
        bool changed = false;
        VisitLayer(*entry, [&](auto& layer) {
            if (layer.name != name) {
                layer.name = name;
                changed = true;
            }
        });
        if (!changed)
            return false;
    }
    EmitNameChanged(index, oldName, name);
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetLayerOpacity(uint index, double opacity)
{
    KT_DOC_TRY
    if (m_paramProxy)
        m_paramProxy->SetOpacity(index, opacity);
    return true;
    KT_DOC_CATCH(false)
}

// ---- offsets ----------------------------------------------------------------

namespace {

// The scaled copy of the layer at index, for an offset setter that holds the
// table lock and the scaled list lock. Without scaling, or without an entry
// for the layer, the plain path applies.
ScaledTarget ScaledFor(const KTLayerContainer& container, uint index, bool mask)
{
    ScaledTarget target;
    if (!container.scalingEnabled || !container.scalingActive || index >= uint(container.scaledLayers.size()))
        return target;
    target.active = true;
    const KTLayerEntry& scaled = container.scaledLayers[int(index)];
    if (!scaled.IsValid())
        return target;
    target.offset = mask ? MaskOffset(scaled) : LayerOffset(scaled);
    target.lock = scaled.layer->GetLock();
    return target;
}

} // namespace

void KTDocumentRGBA32i::SetLayerPosition(uint index, const QPoint& offset)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        QReadLocker scaledList(&m_container.scaledListLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry || !LayerOffset(*entry))
            return;
        const ScaledTarget scaled = ScaledFor(m_container, index, false);
        QWriteLocker locker(entry->layer->GetLock());
        QPoint& stored = *LayerOffset(*entry);
        StoreOffset(stored, offset, scaled, m_container.scalingFactor, m_container.scalingMark);
        if (KTTextLayer* text = entry->AsText())
            text->textArea.moveTopLeft(stored);
    }
    // Any call on a raster or text layer counts: tools rely on the signal to
    // refresh their handles even when nothing moved.
    EmitLayerPositionChanged(index, offset);
    RequestBlend();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::SetLayerPositions(const QList<QPair<uint, QPoint>>& positions)
{
    KT_DOC_TRY
    for (const auto& position : positions) {
        {
            QReadLocker table(&m_container.tableLock);
            QReadLocker scaledList(&m_container.scaledListLock);
            const KTLayerEntry* entry = FindEntry(m_container.layers, position.first);
            if (entry && LayerOffset(*entry)) {
                const ScaledTarget scaled = ScaledFor(m_container, position.first, false);
                QWriteLocker locker(entry->layer->GetLock());
                QPoint& stored = *LayerOffset(*entry);
                StoreOffset(stored, position.second, scaled, m_container.scalingFactor, m_container.scalingMark);
                if (KTTextLayer* text = entry->AsText())
                    text->textArea.moveTopLeft(stored);
            }
        }
        EmitLayerPositionChanged(position.first, position.second);
    }
    RequestBlend();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::SetMaskPosition(uint index, const QPoint& offset)
{
    KT_DOC_TRY
    KTAdjustmentLayer* adjustment = nullptr;
    bool tellAdjustment = false;
    QPoint newOffset;
    {
        QReadLocker table(&m_container.tableLock);
        QReadLocker scaledList(&m_container.scaledListLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return;
        const ScaledTarget scaled = ScaledFor(m_container, index, true);
        {
            QWriteLocker locker(entry->layer->GetLock());
            QPoint& stored = *MaskOffset(*entry);
            const bool changed = StoreOffset(stored, offset, scaled, m_container.scalingFactor, m_container.scalingMark);
            newOffset = stored;
            adjustment = entry->AsAdjustment();
            tellAdjustment = adjustment && changed && !scaled.active;
        }
        if (tellAdjustment && !IsInteractiveEdit())
            NotifyMaskPosition(adjustment, newOffset);
    }
    EmitMaskPositionChanged(index, offset);
    RequestBlend();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::SetLayerAndMaskPosition(uint index, const QPoint& layerOffset, const QPoint& maskOffset)
{
    KT_DOC_TRY
    enum { LayerMoved = 1, MaskMoved = 2, Recompose = 4 };
    int result = 0;
    {
        QReadLocker table(&m_container.tableLock);
        QReadLocker scaledList(&m_container.scaledListLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return;
        const float factor = m_container.scalingFactor;
        const bool mark = m_container.scalingMark;
        KTAdjustmentLayer* adjustment = entry->AsAdjustment();
        QPoint newMaskOffset;
        {
            QWriteLocker locker(entry->layer->GetLock());
            const bool maskEnabled = (entry->layer->flags & FlagMaskEnabled) != 0;
            if (QPoint* layerStored = LayerOffset(*entry)) {
                if (StoreOffset(*layerStored, layerOffset, ScaledFor(m_container, index, false), factor, mark))
                    result |= LayerMoved | Recompose;
                if (KTTextLayer* text = entry->AsText())
                    text->textArea.moveTopLeft(*layerStored);
                QPoint& maskStored = *MaskOffset(*entry);
                const ScaledTarget scaledMask = ScaledFor(m_container, index, true);
                if (scaledMask.active && StoreOffset(maskStored, maskOffset, scaledMask, factor, mark))
                    result |= MaskMoved | (maskEnabled ? Recompose : 0);
                if (maskStored != maskOffset) {
                    maskStored = maskOffset;
                    result |= MaskMoved | (maskEnabled ? Recompose : 0);
                }
            } else {
                QPoint& maskStored = *MaskOffset(*entry);
                if (StoreOffset(maskStored, maskOffset, ScaledFor(m_container, index, true), factor, mark))
                    result |= MaskMoved | (maskEnabled ? Recompose : 0);
            }
            newMaskOffset = *MaskOffset(*entry);
        }
        if (adjustment && (result & MaskMoved) && !IsInteractiveEdit())
            NotifyMaskPosition(adjustment, newMaskOffset);
    }
    if (result & LayerMoved)
        EmitLayerPositionChanged(index, layerOffset);
    if (result & MaskMoved)
        EmitMaskPositionChanged(index, maskOffset);
    if (result & Recompose)
        RequestBlend();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::TranslateLayer(uint index, const QPoint& delta)
{
    KT_DOC_TRY
    if (delta.isNull())
        return;
    {
        QReadLocker table(&m_container.tableLock);
        QReadLocker scaledList(&m_container.scaledListLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry || !LayerOffset(*entry))
            return;
        const ScaledTarget scaled = ScaledFor(m_container, index, false);
        QWriteLocker locker(entry->layer->GetLock());
        TranslateOffset(*LayerOffset(*entry), delta, scaled, m_container.scalingFactor);
    }
    // The view follows the composition: the request goes first.
    RequestBlend();
    EmitLayerPositionChanged(index, GetLayerRect(index).topLeft());
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::TranslateMask(uint index, const QPoint& delta)
{
    KT_DOC_TRY
    if (delta.isNull())
        return;
    {
        QReadLocker table(&m_container.tableLock);
        QReadLocker scaledList(&m_container.scaledListLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return;
        const ScaledTarget scaled = ScaledFor(m_container, index, true);
        QPoint newOffset;
        {
            QWriteLocker locker(entry->layer->GetLock());
            QPoint& stored = *MaskOffset(*entry);
            TranslateOffset(stored, delta, scaled, m_container.scalingFactor);
            newOffset = stored;
        }
        if (KTAdjustmentLayer* adjustment = entry->AsAdjustment())
            if (!IsInteractiveEdit())
                NotifyMaskPosition(adjustment, newOffset);
    }
    EmitMaskPositionChanged(index, GetMaskRect(index).topLeft());
    RequestBlend();
    KT_DOC_CATCH()
}

void KTDocumentRGBA32i::TranslateLayerAndMask(uint index, const QPoint& delta, const QPoint& maskDelta)
{
    KT_DOC_TRY
    enum { LayerMoved = 1, MaskMoved = 2, Recompose = 4 };
    int result = 0;
    {
        QReadLocker table(&m_container.tableLock);
        QReadLocker scaledList(&m_container.scaledListLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return;
        const float factor = m_container.scalingFactor;
        QPoint newMaskOffset;
        {
            QWriteLocker locker(entry->layer->GetLock());
            const bool maskEnabled = (entry->layer->flags & FlagMaskEnabled) != 0;
            if (QPoint* layerStored = LayerOffset(*entry)) {
                if (!delta.isNull()) {
                    TranslateOffset(*layerStored, delta, ScaledFor(m_container, index, false), factor);
                    result |= LayerMoved | Recompose;
                }
            }
            if (!maskDelta.isNull()) {
                TranslateOffset(*MaskOffset(*entry), maskDelta, ScaledFor(m_container, index, true), factor);
                result |= MaskMoved | (maskEnabled ? Recompose : 0);
            }
            newMaskOffset = *MaskOffset(*entry);
        }
        if (KTAdjustmentLayer* adjustment = entry->AsAdjustment())
            if ((result & MaskMoved) && !IsInteractiveEdit())
                NotifyMaskPosition(adjustment, newMaskOffset);
    }
    if (result & LayerMoved)
        EmitLayerPositionChanged(index, GetLayerRect(index).topLeft());
    if (result & MaskMoved)
        EmitMaskPositionChanged(index, GetMaskRect(index).topLeft());
    if (result & Recompose)
        RequestBlend();
    KT_DOC_CATCH()
}

// ---- the mask -----------------------------------------------------------------

bool KTDocumentRGBA32i::SetLayerMask(uint index, const VLImageRGBA32& mask)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        entry->layer->scaledMaskCache = m_container.CreateScaledCacheBuffer(mask.Width(), mask.Height());
        KTAdjustmentLayer* adjustment = entry->AsAdjustment();
        {
            QWriteLocker locker(entry->layer->GetLock());
            bool own = false;
            VisitLayer(*entry, [&](auto& layer) {
                using Layer = std::decay_t<decltype(layer)>;
                if (&layer.maskImage == &mask) {
                    own = true;
                    return;
                }
                if constexpr (std::is_same_v<Layer, KTAdjustmentLayer>) {
                    QWriteLocker image(layer.GetAdjustmentLock());
                    layer.maskImage = mask;
                } else {
                    layer.maskImage = mask;
                }
            });
            if (own)
                return false;
        }
        if (adjustment && !IsInteractiveEdit()) {
            QReadLocker locker(adjustment->GetLock());
            if (adjustment->adjustment)
                adjustment->adjustment->AttachedMaskChanged(adjustment->session,
                                                            QRect(0, 0, m_container.width, m_container.height));
        }
    }
    EmitLayerMaskChanged(index);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::SetMaskType(uint index, bool maskType)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        bool changed = false;
        {
            QWriteLocker locker(entry->layer->GetLock());
            VisitLayer(*entry, [&](auto& layer) {
                if (layer.maskType != maskType) {
                    layer.maskType = maskType;
                    changed = true;
                }
            });
        }
        if (!changed)
            return false;
        if (KTAdjustmentLayer* adjustment = entry->AsAdjustment()) {
            if (!IsInteractiveEdit()) {
                QReadLocker locker(adjustment->GetLock());
                if (adjustment->adjustment)
                    adjustment->adjustment->AttachedMaskTypeChanged(adjustment->session, maskType);
            }
        }
    }
    EmitLayerMaskTypeChanged(index, maskType);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}

bool KTDocumentRGBA32i::DeleteLayerMask(uint index)
{
    KT_DOC_TRY
    {
        QReadLocker table(&m_container.tableLock);
        const KTLayerEntry* entry = FindEntry(m_container.layers, index);
        if (!entry)
            return false;
        entry->layer->scaledMaskCache.reset();
        KTAdjustmentLayer* adjustment = entry->AsAdjustment();
        {
            QWriteLocker locker(entry->layer->GetLock());
            entry->layer->flags &= ~uint(FlagHasMask);
            VisitLayer(*entry, [&](auto& layer) {
                using Layer = std::decay_t<decltype(layer)>;
                if constexpr (std::is_same_v<Layer, KTAdjustmentLayer>) {
                    QWriteLocker image(layer.GetAdjustmentLock());
                    layer.maskImage = VLImageRGBA32();
                } else {
                    layer.maskImage = VLImageRGBA32();
                }
            });
        }
        if (adjustment && !IsInteractiveEdit()) {
            QReadLocker locker(adjustment->GetLock());
            KTAdjustmentBridge::DetachMask(adjustment->adjustment, adjustment->session);
        }
    }
    EmitLayerMaskDeleted(index);
    RequestBlend();
    return true;
    KT_DOC_CATCH(false)
}
