#pragma once

// Shows only some colour channels of RGBA pixels: the hidden channels of a
// two-channel view become 0; a single channel is shown as grey (its value in
// all three colour channels), as the channel thumbnails show it. Alpha is
// kept. The filter value may be changed while other threads draw with it.

#include "KTColorTransformBase.h"

#include <QAtomicInt>

class KTRGBChannelFilter : public KTColorTransformBase
{
public:
    enum RGBFilter : int {
        AllChannels = 0,
        RedGreen = 1,
        RedBlue = 2,
        GreenBlue = 3,
        RedOnly = 4,
        GreenOnly = 5,
        BlueOnly = 6,
    };

    // Values outside 0 to 6 mean AllChannels.
    KTRGBChannelFilter(int filter = AllChannels);
    KTRGBChannelFilter(const KTRGBChannelFilter& other);
    KTRGBChannelFilter& operator=(const KTRGBChannelFilter& other);
    ~KTRGBChannelFilter() override;

    void SetChannelFilter(int filter);
    int GetChannelFilter() const;

    void Process(quint32* pixels, int count) const override;
    bool IsIdentity() const override { return GetChannelFilter() == AllChannels; }

    using KTColorTransformBase::operator();

private:
    QAtomicInt m_filter;
};
