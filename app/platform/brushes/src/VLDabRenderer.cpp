#include "VLDabRenderer.h"

#include "VLBrushTip.h"
#include "VLDabMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool VLDabRenderer::Key::operator==(const Key& o) const
{
    return tip == o.tip && longAxis == o.longAxis && shortAxis == o.shortAxis && angle == o.angle &&
           hardness == o.hardness && phaseX == o.phaseX && phaseY == o.phaseY && flipX == o.flipX &&
           flipY == o.flipY && antialiasing == o.antialiasing && relative == o.relative;
}

void VLDabRenderer::Clear()
{
    m_entries.clear();
    m_misses = {};
    m_bytes = 0;
    m_hits = 0;
}

void VLDabRenderer::Render(const VLBrushTip& tip, const VLDabGeometry& g, VLDabMask& mask, const QRect& rectIn)
{
    const QRect rect = rectIn.isNull() ? g.Bounds(tip.IsRectangular()) : rectIn;
    // Masks are kept relative to the whole pixel of the centre, so a dab of
    // the same shape and sub-pixel phase anywhere on the canvas finds them.
    const double wholeX = std::floor(g.centre.x()), wholeY = std::floor(g.centre.y());
    Key key;
    key.tip = tip.Serial();
    key.longAxis = g.longAxis;
    key.shortAxis = g.shortAxis;
    key.angle = g.angle;
    key.hardness = tip.HasHardness() ? g.hardness : 0.0;
    key.antialiasing = tip.HasAntialiasing() && g.antialiasing;
    key.flipX = g.flipX;
    key.flipY = g.flipY;
    key.phaseX = g.centre.x() - wholeX;
    key.phaseY = g.centre.y() - wholeY;
    key.relative = rect.translated(-int(wholeX), -int(wholeY));
    ++m_clock;
    for (Entry& entry : m_entries) {
        if (entry.key == key) {
            mask.Reset(rect);
            std::memcpy(mask.Data(), entry.levels.data(), mask.Bytes());
            entry.lastUse = m_clock;
            ++m_hits;
            return;
        }
    }
    mask.Reset(rect);
    tip.Render(g, mask);

    const bool seenBefore = std::find(m_misses.begin(), m_misses.end(), key) != m_misses.end();
    if (!seenBefore) {
        m_misses[std::size_t(m_missCursor)] = key;
        m_missCursor = (m_missCursor + 1) % int(m_misses.size());
        return;
    }
    const std::size_t bytes = mask.Bytes();
    if (bytes > CacheLimit / 4)
        return;
    while (m_bytes + bytes > CacheLimit && !m_entries.empty()) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        m_bytes -= oldest->levels.size();
        m_entries.erase(oldest);
    }
    Entry entry;
    entry.key = key;
    entry.levels.assign(mask.Data(), mask.Data() + bytes);
    entry.lastUse = m_clock;
    m_bytes += bytes;
    m_entries.push_back(std::move(entry));
}
