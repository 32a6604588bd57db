#pragma once

// Renders dabs of one brush into masks, keeping the masks of dabs that come
// again (a stroke of a fixed size along a straight line repeats its few
// sub-pixel phases) in a cache of at most 8 MiB. A mask enters the cache the
// second time it is asked for, so strokes whose dabs never repeat (jitter)
// neither fill the cache nor allocate for it.

#include "VLDabGeometry.h"

#include <QRect>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <vector>

class VLBrushTip;
class VLDabMask;

class VLDabRenderer
{
public:
    static constexpr std::size_t CacheLimit = std::size_t(8) << 20;

    VLDabRenderer() = default;
    // A copy starts with an empty cache.
    VLDabRenderer(const VLDabRenderer&) {}
    VLDabRenderer& operator=(const VLDabRenderer&)
    {
        Clear();
        return *this;
    }

    // The dab's coverage into mask, over rect (null: the dab's bounds).
    void Render(const VLBrushTip& tip, const VLDabGeometry& geometry, VLDabMask& mask, const QRect& rect = QRect());

    std::size_t CachedBytes() const { return m_bytes; }
    int CacheHits() const { return m_hits; }
    void Clear();

private:
    struct Key
    {
        quint64 tip = 0;
        double longAxis = 0, shortAxis = 0, angle = 0, hardness = 0, phaseX = 0, phaseY = 0;
        bool flipX = false, flipY = false, antialiasing = false;
        QRect relative;
        bool operator==(const Key& o) const;
    };
    struct Entry
    {
        Key key;
        std::vector<quint8> levels;
        quint64 lastUse = 0;
    };

    std::vector<Entry> m_entries;
    std::array<Key, 8> m_misses{};
    int m_missCursor = 0;
    std::size_t m_bytes = 0;
    quint64 m_clock = 0;
    int m_hits = 0;
};
