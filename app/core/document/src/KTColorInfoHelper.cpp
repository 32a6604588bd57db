#include "KTColorInfoHelper.h"

#include "KTDocumentInterface.h"

#include <KTColorTransformBase.h>

#include <algorithm>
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
    // One column at a time: the transform converts the column in one call.
    std::vector<quint32> column;
    if (bottom >= top)
        column.resize(std::size_t(bottom - top + 1));
    for (qint64 x = left; x <= right; ++x) {
        int n = 0;
        for (qint64 y = top; y <= bottom; ++y) {
            KTRGBA32i pixel;
            if (document->GetLayerPixel(layer, QPoint(int(x), int(y)), pixel))
                column[std::size_t(n++)] = pixel.value;
        }
        if (transform && n > 0)
            transform->Process(column.data(), n);
        for (int i = 0; i < n; ++i) {
            const quint32 word = column[std::size_t(i)];
            if ((word >> 24) == 0)
                continue;
            sums[0] += word & 0xFF;
            sums[1] += (word >> 8) & 0xFF;
            sums[2] += (word >> 16) & 0xFF;
            sums[3] += word >> 24;
            ++count;
        }
    }
    if (count == 0)
        return QColor(0, 0, 0, 0);
    return QColor(int(sums[2] / count), int(sums[1] / count), int(sums[0] / count), int(sums[3] / count));
}
