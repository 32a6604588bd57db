#pragma once

// The histogram of the panels that show one (levels, curves, threshold) and
// what feeds it: the panel's own copy of its source image, or an image the
// caller attaches. The panel makes the histogram widget and keeps it in
// m_histogram; until then the source is only kept.

#include <KTSharedImage.h>
#include <VLImage.h>

#include <QImage>

class HistogramWidget;

class KTHistogramFeed
{
public:
    // The caller's image for the histogram, kept alive by the caller until
    // it attaches another or null (null: no image).
    void AttachQImage(KTSharedImage<QImage>* image);
    void AttachRGB32iImage(KTSharedImage<VLImageRGBA32>* image);
    void UpdateHistogramm();

    HistogramWidget* GetHistogram() const { return m_histogram; }

protected:
    // The panel's source changed: kept, and shown by the histogram.
    void FeedSource(const VLImageRGBA32& source);

    KTSharedImage<VLImageRGBA32> m_source;
    HistogramWidget* m_histogram = nullptr;
};
