/*
 * Passes images and rebuild requests on to a histogram widget; FeedSource first stores the source
 * in m_source, then points the histogram at that member.
 */
#include "KTHistogramFeed.h"

#include <HistogramWidget.h>

void KTHistogramFeed::AttachQImage(KTSharedImage<QImage>* image)
{
    m_histogram->SetImage(image);
}

void KTHistogramFeed::AttachRGB32iImage(KTSharedImage<VLImageRGBA32>* image)
{
    m_histogram->SetImage(image);
}

void KTHistogramFeed::UpdateHistogramm()
{
    m_histogram->RebuildHistogramm();
}

void KTHistogramFeed::FeedSource(const VLImageRGBA32& source)
{
    m_source.SetImage(source);
    if (m_histogram)
        m_histogram->SetImage(&m_source);
}
