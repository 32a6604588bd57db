#pragma once

// Turns an outline (a path in the pixel coordinates of a mask image) into a
// selection mask: the outline is filled as opaque, anti-aliased black into
// the mask's own buffer, then its edge is softened by the feather radius
// with three rounds of a row and a column box blur of the alpha, which
// comes close to a Gaussian blur. The work is cut into steps (the fill, then
// one row or one column a step) so that a background build can report
// progress after each and stop between two: 3 H + 3 W + 1 steps with a
// radius, 1 without. Pixels outside the image count as transparent.
//
// The target is a plain (untiled) image of zeros made by the caller, not
// owned. It holds the anti-aliased fill after the first step and the
// feathered mask after the last; in between the blur works on an alpha
// plane of its own (one byte a pixel), so an interrupted build leaves the
// unfeathered fill. One thread at a time.

#include "VLImage.h"

#include <QPainterPath>

#include <memory>
#include <vector>

class FeatheredMaskBuilder
{
public:
    FeatheredMaskBuilder(VLImageRGBA32* target, const QPainterPath& path, int radius);
    ~FeatheredMaskBuilder();
    FeatheredMaskBuilder(const FeatheredMaskBuilder&) = delete;
    FeatheredMaskBuilder& operator=(const FeatheredMaskBuilder&) = delete;

    int GetStepCount() const;
    void Step();

private:
    struct BlurPass;
    void InitFirstBlurPass();
    void InitSecondBlurPass();
    void Fill();
    void WriteBack();

    VLImageRGBA32* m_target;
    QPainterPath m_path;
    int m_radius;
    int m_width;
    int m_height;
    std::vector<quint8> m_alpha;
    std::unique_ptr<BlurPass> m_first;
    std::unique_ptr<BlurPass> m_second;
    int m_round = 0;
    int m_stepInRound = 0;
    int m_stepsDone = 0;
};
