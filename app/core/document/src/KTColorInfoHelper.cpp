#include "KTColorInfoHelper.h"

#include "KTDocumentInterface.h"

#include <KTColorTransformBase.h>

#include <algorithm>
#include <cstring>
#include <vector>

QColor KTColorInfoHelper::AverageColor(const KTDocumentInterface* document, unsigned layer, QPoint point, int radius)
{
    return Average(document, layer, point, radius, nullptr);
}

QColor KTColorInfoHelper::AverageColor(const KTDocumentInterface* document, unsigned layer, QPoint point, int radius,
                                       const KTColorTransformBase& transform)
{
    return Average(document, layer, point, radius, &transform);
}

QColor KTColorInfoHelper::Average(const KTDocumentInterface* document, unsigned layer, QPoint point, int radius,
                                  const KTColorTransformBase* transform)
{
    if (!document || document->GetNativeFormat() != KTDocumentInterface::RGBA32i)
        return QColor();
    if (radius < 0)
        return QColor(0, 0, 0, 0);

    // Pixels outside the layer's rectangle never count, so the square is cut
    // to it first: a huge radius costs no more than the layer's area. The
    // bounds are 64-bit so that point +/- radius cannot overflow.
    qint64 left = qint64(point.x()) - radius, right = qint64(point.x()) + radius;
    qint64 top = qint64(point.y()) - radius, bottom = qint64(point.y()) + radius;
    const QRect layerRect = document->GetLayerRect(layer);
    if (layerRect.isEmpty())
        return QColor(0, 0, 0, 0);
    left = std::max<qint64>(left, layerRect.left());
    right = std::min<qint64>(right, layerRect.right());
    top = std::max<qint64>(top, layerRect.top());
    bottom = std::min<qint64>(bottom, layerRect.bottom());

    qint64 sums[4] = {0, 0, 0, 0};
    qint64 count = 0;
    if (right >= left && bottom >= top) {
        // Bands of rows read under one lock each, the pixels on the layer's
        // image packed so that the transform converts them in one call; a
        // huge square costs a band's buffer, not its area.
        const QRect square{QPoint(int(left), int(top)), QPoint(int(right), int(bottom))};
        constexpr int kLocal = 1024; // words on the stack: the picker's squares need no more
        const int bandRows = std::max(1, std::min(square.height(), (1 << 16) / square.width()));
        quint32 local[kLocal];
        std::vector<quint32> wide;
        const std::size_t words = std::size_t(square.width()) * std::size_t(bandRows);
        if (words > std::size_t(kLocal))
            wide.resize(words);
        quint32* const band = words > std::size_t(kLocal) ? wide.data() : local;
        for (int y = square.top(); y <= square.bottom(); y += bandRows) {
            const QRect rows(square.left(), y, square.width(), std::min(bandRows, square.bottom() + 1 - y));
            const QRect got = document->GetLayerPixels(layer, rows, band);
            if (got.isEmpty())
                continue;
            int n = 0;
            for (int r = got.top() - rows.top(); r <= got.bottom() - rows.top(); ++r) {
                const quint32* from = band + std::size_t(r) * std::size_t(rows.width()) + (got.left() - rows.left());
                std::memmove(band + n, from, std::size_t(got.width()) * sizeof(quint32));
                n += got.width();
            }
            if (transform)
                transform->Process(band, n);
            for (int i = 0; i < n; ++i) {
                const quint32 word = band[i];
                if ((word >> 24) == 0)
                    continue;
                sums[0] += word & 0xFF;
                sums[1] += (word >> 8) & 0xFF;
                sums[2] += (word >> 16) & 0xFF;
                sums[3] += word >> 24;
                ++count;
            }
        }
    }
    if (count == 0)
        return QColor(0, 0, 0, 0);
    return QColor(int(sums[2] / count), int(sums[1] / count), int(sums[0] / count), int(sums[3] / count));
}
