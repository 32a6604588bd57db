// Re-evaluation of clipping masks after layers were moved, grouped or
// ungrouped: the listed layers join the clipping group they now sit in or
// leave it, then a sweep of the whole table releases clipping masks that
// lost their base. Neither step catches exceptions: the caller sees them,
// with the changes made so far kept.

#include "KTDocumentRGBA32i.h"

#include <QReadLocker>
#include <QWriteLocker>

namespace {

struct LinkState
{
    uint flags = 0;
    KTLayer* clipBase = nullptr;
    KTGroupLayer* parent = nullptr;
};

LinkState ReadLinks(const KTLayer* layer)
{
    LinkState state;
    if (!layer)
        return state;
    QReadLocker locker(layer->GetLock());
    state.flags = layer->flags;
    state.clipBase = layer->clipBase;
    state.parent = layer->parentGroup;
    return state;
}

} // namespace

void KTDocumentRGBA32i::UpdateClippingMasks(const QList<uint>& indexes)
{
    QList<uint> created;
    QList<uint> released;
    {
        QReadLocker table(&m_container.tableLock);
        KTLayerTable& layers = m_container.layers;
        const int size = layers.size();

        auto join = [&](int b, KTLayer* base) {
            KTLayerEntry& entry = layers[b];
            QWriteLocker locker(entry.layer->GetLock());
            entry.layer->clipBase = base;
            entry.layer->flags |= FlagClippingMask;
            KTLayerContainer::SetClipLink(entry, KTLayerEntry{KTLayerContainer::KindOf(layers, base), base});
            created.append(uint(b));
        };
        // A released layer draws unclipped: its image keeps no link to the
        // former base, which may go away.
        auto release = [&](int b) {
            KTLayerEntry& entry = layers[b];
            QWriteLocker locker(entry.layer->GetLock());
            entry.layer->clipBase = nullptr;
            entry.layer->flags &= ~uint(FlagClippingMask);
            KTLayerContainer::SetClipLink(entry, KTLayerEntry());
            released.append(uint(b));
        };

        for (uint listed : indexes) {
            const int b = int(listed);
            if (b <= 0 || b >= size)
                continue;
            KTLayer* above = b - 1 >= 1 ? layers[b - 1].layer : nullptr;
            KTLayer* below = b + 1 < size ? layers[b + 1].layer : nullptr;
            const LinkState a = ReadLinks(above);
            const LinkState under = ReadLinks(below);
            const LinkState current = ReadLinks(layers[b].layer);

            if (a.clipBase && under.parent == current.parent) {
                if (!current.clipBase) {
                    if (layers[b].layer != a.clipBase)
                        join(b, a.clipBase);
                    continue;
                }
                if (current.clipBase != a.clipBase) {
                    join(b, a.clipBase);
                    continue;
                }
            }
            if (current.clipBase && current.clipBase != below && current.clipBase != under.clipBase)
                release(b);
            else if (under.parent != current.parent)
                release(b);
        }

        // The sweep, bottom up: a clipping mask with nothing to rest on (at
        // the bottom, or cut off from its base) is released.
        KTLayer* candidate = nullptr;
        KTLayer* marker = nullptr;
        for (int i = size - 1; i >= 1; --i) {
            KTLayer* layer = layers[i].layer;
            const LinkState state = ReadLinks(layer);
            if (state.flags & FlagClippingMask) {
                if (i == size - 1 || marker) {
                    release(i);
                    marker = state.clipBase;
                }
            } else {
                candidate = layer;
                if (marker != layer)
                    marker = nullptr;
            }
            if (i - 1 >= 1) {
                const LinkState up = ReadLinks(layers[i - 1].layer);
                if ((up.flags & FlagClippingMask) && candidate && up.clipBase != candidate)
                    marker = candidate;
                else if (up.parent != state.parent)
                    marker = candidate;
            }
        }
    }
    for (uint index : created)
        EmitClippingMaskCreated(index);
    for (uint index : released)
        EmitClippingMaskReleased(index);
    if (!created.isEmpty() || !released.isEmpty())
        RequestBlend();
}
