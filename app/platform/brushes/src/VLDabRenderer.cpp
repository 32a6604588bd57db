#include "VLDabRenderer.h"

#include "VLBrushTip.h"
#include "VLDabMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Slots of the table of the last keys missed.
constexpr std::size_t kMissSlots = 1024;

// Small dabs are supersampled, their coverage changing in steps as samples
// cross the edge: they keep exact keys.
constexpr double kQuantisedFrom = 16.0;

qint64 Bits(double v)
{
    qint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

quint64 Mix(quint64 h, quint64 v)
{
    return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

} // namespace

bool VLDabRenderer::Key::operator==(const Key& o) const
{
    return tip == o.tip && longAxis == o.longAxis && shortAxis == o.shortAxis && angle == o.angle &&
           hardness == o.hardness && phaseX == o.phaseX && phaseY == o.phaseY && flipX == o.flipX &&
           flipY == o.flipY && antialiasing == o.antialiasing && quantised == o.quantised && relative == o.relative;
}

quint64 VLDabRenderer::Key::Hash() const
{
    quint64 h = tip;
    for (qint64 v : {longAxis, shortAxis, angle, hardness, phaseX, phaseY})
        h = Mix(h, quint64(v));
    h = Mix(h, quint64(flipX) | quint64(flipY) << 1 | quint64(antialiasing) << 2 | quint64(quantised) << 3);
    h = Mix(h, quint64(quint32(relative.x())) << 32 | quint32(relative.y()));
    h = Mix(h, quint64(quint32(relative.width())) << 32 | quint32(relative.height()));
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

VLDabRenderer::Key VLDabRenderer::KeyOf(const VLBrushTip& tip, const VLDabGeometry& g, const QRect& rect)
{
    // Masks are kept relative to the whole pixel of the centre, so a dab of
    // the same shape and sub-pixel phase anywhere on the canvas finds them.
    const double wholeX = std::floor(g.centre.x()), wholeY = std::floor(g.centre.y());
    const double phaseX = g.centre.x() - wholeX, phaseY = g.centre.y() - wholeY;
    Key key;
    key.tip = tip.Serial();
    key.hardness = Bits(tip.HasHardness() ? g.hardness : 0.0);
    key.antialiasing = tip.HasAntialiasing() && g.antialiasing;
    key.flipX = g.flipX;
    key.flipY = g.flipY;
    key.relative = rect.translated(-int(wholeX), -int(wholeY));
    // Quantised where the steps stay far inside 64 bits.
    const auto moderate = [](double v) { return std::isfinite(v) && std::abs(v) < 1e6; };
    key.quantised = key.antialiasing && g.longAxis >= kQuantisedFrom && moderate(g.longAxis) && moderate(g.shortAxis) && moderate(g.angle) &&
                    g.shortAxis > 0.0;
    if (key.quantised) {
        // Steps a pixel of edge movement: 2048 times the aspect, rounded up.
        const double steps = 2048.0 * std::ceil(std::max(1.0, g.longAxis / g.shortAxis));
        key.phaseX = std::llround(phaseX * steps);
        key.phaseY = std::llround(phaseY * steps);
        // The edge moves by half an axis's change.
        key.longAxis = std::llround(g.longAxis * (steps / 2.0));
        key.shortAxis = std::llround(g.shortAxis * (steps / 2.0));
        // A turn by t degrees moves the edge by up to longAxis / 2 * t * pi / 180.
        key.angle = std::llround(g.angle * (steps * std::max(1.0, g.longAxis) * (M_PI / 360.0)));
    } else {
        key.phaseX = Bits(phaseX);
        key.phaseY = Bits(phaseY);
        key.longAxis = Bits(g.longAxis);
        key.shortAxis = Bits(g.shortAxis);
        key.angle = Bits(g.angle);
    }
    return key;
}

int VLDabRenderer::Find(const Key& key, quint64 hash) const
{
    if (m_slots.empty())
        return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const int slot = m_slots[i];
        if (!slot)
            return -1;
        const Entry& entry = m_entries[std::size_t(slot - 1)];
        if (entry.hash == hash && entry.key == key)
            return slot - 1;
    }
}

void VLDabRenderer::Clear()
{
    m_entries.clear();
    m_slots.clear();
    m_misses.clear();
    m_bytes = 0;
    m_hits = 0;
}

void VLDabRenderer::Render(const VLBrushTip& tip, const VLDabGeometry& g, VLDabMask& mask, const QRect& rectIn)
{
    const QRect rect = rectIn.isNull() ? g.Bounds(tip.IsRectangular()) : rectIn;
    const Key key = KeyOf(tip, g, rect);
    const quint64 hash = key.Hash();
    ++m_clock;
    const int found = Find(key, hash);
    if (found >= 0) {
        Entry& entry = m_entries[std::size_t(found)];
        mask.Reset(rect);
        std::memcpy(mask.Data(), entry.levels.data(), mask.Bytes());
        entry.lastUse = m_clock;
        ++m_hits;
        return;
    }
    mask.Reset(rect);
    tip.Render(g, mask);

    if (m_misses.empty())
        m_misses.assign(kMissSlots, 0);
    quint64& seen = m_misses[std::size_t(hash) & (kMissSlots - 1)];
    const quint64 mark = hash | 1; // never the empty slot's 0
    if (seen != mark) {
        seen = mark;
        return;
    }
    const std::size_t bytes = mask.Bytes();
    if (bytes > CacheLimit / 4)
        return;
    bool left = false;
    while (m_bytes + bytes > CacheLimit && !m_entries.empty()) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        m_bytes -= oldest->levels.size();
        m_entries.erase(oldest);
        left = true;
    }
    Entry entry;
    entry.key = key;
    entry.hash = hash;
    entry.levels.assign(mask.Data(), mask.Data() + bytes);
    entry.lastUse = m_clock;
    m_bytes += bytes;
    m_entries.push_back(std::move(entry));
    // The slots: at least four for every entry, built anew when entries left
    // or the table filled, else the new entry's slot only.
    std::size_t size = std::max<std::size_t>(m_slots.size(), 64);
    while (size < 4 * m_entries.size())
        size *= 2;
    const auto place = [this](std::size_t index) {
        const std::size_t last = m_slots.size() - 1;
        std::size_t i = std::size_t(m_entries[index].hash) & last;
        while (m_slots[i])
            i = (i + 1) & last;
        m_slots[i] = int(index + 1);
    };
    if (left || size != m_slots.size()) {
        m_slots.assign(size, 0);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            place(i);
    } else {
        place(m_entries.size() - 1);
    }
}
