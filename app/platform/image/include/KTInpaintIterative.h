#pragma once

// Iterative inpainting: fills the pixels of an image that a mask marks
// (mask alpha above 0) from the pixels around them. Made over the image and
// the mask with their rectangles (the mask's pixels line up with the
// image's from the rectangles' top-left corners; the overlap of the two
// rectangles is worked on); the first step seeds the marked pixels by fast
// marching (OpenCV's Telea method, radius 3), every step then relaxes each
// marked pixel toward the mean of its four neighbours (a harmonic fill, so a
// linear ramp comes back exactly; over-relaxed by 1.8, in place). The fill
// works on colour times alpha (c x a / 255) and alpha, and a filled pixel's
// colour is made straight by its filled alpha (none: the all-zero pixel),
// so a transparent neighbour, whose colour is black, lends no colour (its
// straight black darkened every fill at the edge of a shape on
// transparency); opaque pictures fill level by level as before. operator()
// runs one step and answers true while the stage wants more: until no
// channel of a marked pixel is 0.01 of a level or more from its neighbours'
// mean, at most MaxSteps steps. NextIteration begins a
// new stage over the pixels as they stand (no new seeding: the seed reads
// only unmarked pixels, which no stage changes, so an object made anew
// over a stage's result would seed, and relax, to the same pixels). The
// fast marching of the alpha is left out where every unmarked pixel is
// opaque (it would give 255 back). The image is
// written after the seeding and when a stage ends (at the latest by
// NextIteration or the destructor); nothing is held between steps but the
// object's own buffers.

#include "VLImage.h"

#include <QRect>

#include <vector>

class KTInpaintIterative
{
public:
    static constexpr int MaxSteps = 2000;

    KTInpaintIterative(VLImageRGBA32& image, const VLImageRGBA32& mask, const QRect& imageRect,
                       const QRect& maskRect);
    ~KTInpaintIterative();

    bool operator()();
    void NextIteration();
    // Marked pixels (0 when there is nothing to fill).
    int MarkedCount() const { return int(m_marked.size()); }
    int StepsTaken() const { return m_steps; }

private:
    void Seed();
    void Store();

    VLImageRGBA32& m_image;
    QRect m_area;            // in image coordinates
    int m_width = 0;
    int m_height = 0;
    std::vector<float> m_values; // 4 channels a pixel, colour times alpha
    std::vector<int> m_marked;   // indexes of the marked pixels
    std::vector<quint8> m_isMarked;
    // A marked pixel with its neighbours in the area (left, right, above,
    // below: those that exist).
    struct Cell
    {
        int index = 0;
        int count = 0;
        int neighbours[4] = {0, 0, 0, 0};
    };
    std::vector<Cell> m_cells;
    std::vector<int> m_markedRows; // rows holding a marked pixel, ascending
    bool m_unstored = false;       // relaxed values not yet written
    bool m_seeded = false;
    int m_steps = 0;
};
