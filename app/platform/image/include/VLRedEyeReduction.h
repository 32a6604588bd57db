#pragma once

// Red-eye reduction: the red channel of strongly red pixels is lowered to
// the level of the other two. A pixel's redness is q = R / (G + B / 2),
// in double precision; where q exceeds the threshold (strictly), R becomes
// G + floor(B / 2), clamped to 255 (a threshold below 1 also reaches
// pixels whose red is not dominant, and there the sum of a high G and B
// would not fit in a byte). G, B and alpha stay. A pixel with G and B 0
// and some red counts as infinitely red and loses its red; a black pixel
// has no redness and stays. A corrected pixel's q is at most 1, so at a
// threshold of 1 or more a second run changes nothing.
//
// The correction runs pixel by pixel (no vector routine of the library's
// takes it): VLRedEyeTransformation's row loop calls the rule inline, and
// VLRedEyeReduce hands the rows of a rectangle to tasks of the global pool
// through one row counter (VLIterativeRows), writing each row's runs in
// place, so a tiled image copies only the tiles the rectangle meets.

#include "BaseTransformation.h"
#include "VLImage.h"

#include <QRect>

#include <atomic>
#include <functional>

class VLRedEyeTransformation : public VLRowTransformation<VLRedEyeTransformation>
{
public:
    explicit VLRedEyeTransformation(double threshold = 1.0);
    ~VLRedEyeTransformation() override;

    double GetThreshold() const { return m_threshold; }
    void SetThreshold(double threshold) { m_threshold = threshold; }
    // The image Reduce works on (not owned).
    void SetTarget(VLImageRGBA32* target) { m_target = target; }
    VLImageRGBA32* GetTarget() const { return m_target; }

    static void Correct(KTRGBA32i& pixel, double threshold)
    {
        const quint32 v = pixel.value;
        const int r = int((v >> 16) & 0xFF);
        const int g = int((v >> 8) & 0xFF);
        const int b = int(v & 0xFF);
        const double d = 0.5 * double(b) + double(g);
        // d = 0: any red is infinitely red, none is no number (never above).
        const bool red = d > 0.0 ? double(r) / d > threshold : r > 0;
        if (!red)
            return;
        const int corrected = g + (b >> 1);
        pixel.value = (v & 0xFF00FFFFu) | (quint32(corrected > 255 ? 255 : corrected) << 16);
    }
    void Apply(KTRGBA32i& pixel) const { Correct(pixel, m_threshold); }

    // Corrects the target's pixels inside the rectangle (clipped to it) on
    // the pool; rowDone after every finished row (from the task's thread).
    // tasks > 0 fixes the number of tasks. False when the cancel flag
    // stopped it first (or there is no target).
    bool Reduce(const QRect& rect, const std::function<void()>& rowDone = {},
                const std::atomic<bool>* cancel = nullptr, int tasks = 0) const;

private:
    double m_threshold;
    VLImageRGBA32* m_target = nullptr;
};

// The same over an image at a threshold.
bool VLRedEyeReduce(VLImageRGBA32& image, const QRect& rect, double threshold,
                    const std::function<void()>& rowDone = {}, const std::atomic<bool>* cancel = nullptr,
                    int tasks = 0);
