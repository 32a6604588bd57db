/*
 * Strokes an item's outline with a moving black and white stripe pattern. The pattern is an 8 by 8
 * image built once, then replaced on each tick of the object's own 200 ms timer by a copy shifted
 * one row down. Paint() reads the outline afresh on each call, so a tick only changes which
 * stripes the next repaint shows.
 */
#include "VLSelectionPainter.h"

#include "GeometryItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cstring>

namespace {

constexpr int kPatternSize = 8;
constexpr int kScrollInterval = 200;

} // namespace

QImage VLSelectionPainter::MakePattern()
{
    QImage pattern(kPatternSize, kPatternSize, QImage::Format_ARGB32);
    for (int y = 0; y < kPatternSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(pattern.scanLine(y));
        for (int x = 0; x < kPatternSize; ++x) {
            // x - y reaches -7 and % keeps the sign, hence the added 8: x = 0, y = 3 gives -3,
            // then 5, a white pixel. Phases 0 to 4 make five black pixels, 5 to 7 three white.
            const int phase = ((x - y) % kPatternSize + kPatternSize) % kPatternSize;
            row[x] = phase <= 4 ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255);
        }
    }
    return pattern;
}

// Row y takes the old row y - 1, and row 0 takes the last one, (0 + 8 - 1) % 8 = 7, so eight
// scrolls restore the first pattern.
QImage VLSelectionPainter::ScrollPattern(const QImage& pattern)
{
    QImage scrolled(pattern.size(), pattern.format());
    const int height = pattern.height();
    const size_t bytes = size_t(pattern.bytesPerLine());
    for (int y = 0; y < height; ++y)
        std::memcpy(scrolled.scanLine(y), pattern.constScanLine((y + height - 1) % height), bytes);
    return scrolled;
}

VLSelectionPainter::VLSelectionPainter(GeometryItem* item) : m_item(item), m_pattern(MakePattern())
{
    m_timerId = startTimer(kScrollInterval, Qt::CoarseTimer);
}

VLSelectionPainter::~VLSelectionPainter()
{
    if (m_timerId > 0)
        killTimer(m_timerId);
}

void VLSelectionPainter::Paint(QPainter* painter)
{
    if (!m_item)
        return;
    const QPainterPath outline = m_item->path();
    if (outline.isEmpty())
        return;
    QBrush stripes(m_pattern);
    // The stripes keep their screen size whatever the zoom, like the pen.
    bool invertible = false;
    // A singular transform has no inverse; the stripes then keep the brush's default transform.
    const QTransform toItem = painter->worldTransform().inverted(&invertible);
    if (invertible)
        stripes.setTransform(toItem);
    QPen pen(stripes, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
}

void VLSelectionPainter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    m_pattern = ScrollPattern(m_pattern);
}
