#pragma once

// The average colour of a layer around a point: the colour samplers, the
// colour-range selection and the tools' colour picking use it.

#include <QColor>
#include <QPoint>

class KTColorTransformBase;
class KTDocumentInterface;

class KTColorInfoHelper
{
public:
    // Mean of the non-transparent pixels of the (2 radius + 1) square around
    // the point (canvas coordinates) that lie in the layer; index 0 is the
    // document composite. QColor(0, 0, 0, 0) when none counts; an invalid
    // colour without a document or for a format other than RGBA.
    static QColor AverageColor(const KTDocumentInterface* document, unsigned layer, QPoint point, int radius);
    // The same, each pixel first passed through the colour transform.
    static QColor AverageColor(const KTDocumentInterface* document, unsigned layer, QPoint point, int radius,
                               const KTColorTransformBase& transform);

private:
    static QColor Average(const KTDocumentInterface* document, unsigned layer, QPoint point, int radius,
                          const KTColorTransformBase* transform);
};
