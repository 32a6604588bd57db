#pragma once

// What the selection tools' tests read back: the alpha plane of the
// document's selection over the whole canvas.

#include "KTDocumentInterface.h"

#include <opencv2/core.hpp>

inline cv::Mat SelectionAlpha(KTDocumentInterface* document)
{
    const QSize size = document->GetDocumentSize();
    cv::Mat alpha(size.height(), size.width(), CV_8U, cv::Scalar(0));
    if (!document->HasSelection())
        return alpha;
    const QRect geometry = document->GetSelectionGeometry();
    const VLImageRGBA32& mask = document->GetSelectionMask();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (geometry.contains(x, y))
                alpha.at<uchar>(y, x) = uchar(mask.GetPixel(x - geometry.left(), y - geometry.top()).value >> 24);
        }
    }
    return alpha;
}
