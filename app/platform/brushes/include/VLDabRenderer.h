#pragma once

// Renders dabs of one brush into masks, keeping the masks of dabs that come
// again (a stroke of a fixed size along a straight line repeats its few
// sub-pixel phases) in a cache of at most 8 MiB. A mask enters the cache the
// second time it is asked for, so strokes whose dabs never repeat (jitter)
// neither fill the cache nor allocate for it.
//
// For anti-aliased tips of 16 pixels and more, whose coverage changes by at most a level for a
// 1/255 pixel move of the edge, the key holds the sub-pixel phase, the axes
// and the angle quantised in steps that each move the edge by 1/2048 pixel
// (divided by the ellipse's aspect): the dabs one key stands for have edges
// within 5/2048 pixel of each other, so a cached mask is within one level
// of the dab's own, and the same bits when the dab is the one it was
// rendered for (a stroke that repeats its phases gets exactly the masks it
// would render). Other tips are keyed by the exact values.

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
    // The quantised values (or the exact values' bits).
    struct Key
    {
        quint64 tip = 0;
        qint64 longAxis = 0, shortAxis = 0, angle = 0, hardness = 0, phaseX = 0, phaseY = 0;
        bool flipX = false, flipY = false, antialiasing = false, quantised = false;
        QRect relative;
        bool operator==(const Key& o) const;
        quint64 Hash() const;
    };
    struct Entry
    {
        Key key;
        quint64 hash = 0;
        std::vector<quint8> levels;
        quint64 lastUse = 0;
    };
    static Key KeyOf(const VLBrushTip& tip, const VLDabGeometry& g, const QRect& rect);
    int Find(const Key& key, quint64 hash) const;

    std::vector<Entry> m_entries;
    // The entries by their keys' hashes (open addressing, a power of two
    // slots, index + 1, 0 empty); rebuilt when entries leave.
    std::vector<int> m_slots;
    // The hashes of the last keys missed, by their hash's low bits: a key
    // found here was asked for before (a hash shared by chance only lets a
    // mask in early).
    std::vector<quint64> m_misses;
    std::size_t m_bytes = 0;
    quint64 m_clock = 0;
    int m_hits = 0;
};
