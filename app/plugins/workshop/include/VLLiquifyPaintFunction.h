#pragma once

// The liquify tool's paint function: warps the tool's work image from its
// unwarped pixels through a displacement field (one offset per pixel, the
// position it takes its value from), dab by dab, and shows the warped
// pixels in the technical layer, which replaces the layer's pixels there
// (operation 3; a mask's operation 40).
//
// Every dab: the motion from the previous point to the dab's centre is cut
// into 1 + trunc(2 x distance / r) equal steps, r being half the brush size
// in whole pixels (r 0 paints nothing). At each step every pixel within r
// of the step's position gets a new offset: the mode's displacement m,
// weakened linearly within 0.2 r of the work image's edges, plus the field
// sampled bilinearly at the pixel's position moved by m, clamped so that the
// source stays inside the image; the new offsets go to the scratch grid
// first and into the field after the step, and each pixel takes the
// unwarped pixels sampled bilinearly at its new source. The sums are in
// doubles; the field keeps the offsets in 32-bit fixed point, rounded to
// the nearest 2^-18 pixel up to 8192 pixels a side (VLLiquifyFieldBits;
// half the bytes of doubles a dab moves), and the pixels of a step take
// them before the rounding. The falloff f for a squared distance q is
// entry trunc(q x 1250 / r^2) of 1250 values
// ((cos(pi sqrt(i x 0.0008)) + 1) / 2)^0.7; entry 1250 and beyond is left
// alone. The modes' m for a pixel at (dx, dy) from the centre, strength s:
//   Forward Warp  - (step of the motion) x f x s
//   Grow          - (dx, dy) x f x 0.1 x s      Shrink  (dx, dy) x f x 0.1 x s
//   Swirl Right   (dy, -dx) x f x 0.5 x s       Swirl Left (-dy, dx) x f x 0.5 x s

#include "VLBrushPaintFunction.h"
#include "VLImage.h"

#include <QPointF>
#include <QRect>

#include <vector>

// In units of 2^-VLLiquifyFieldBits(width, height) pixels.
struct VLWarpOffset
{
    qint32 x = 0;
    qint32 y = 0;
};

// The warp data the tool owns and hands over for a stroke.
struct VLLiquifyWarpData
{
    int width = 0;                 // the work image
    int height = 0;
    QPoint origin;                 // canvas position of work pixel (0, 0)
    bool mask = false;             // built from the layer mask
    std::vector<quint32> work;     // the warped pixels
    std::vector<quint32> unwarped; // the pixels as built
    std::vector<VLWarpOffset> field;
    std::vector<VLWarpOffset> scratch; // 2501 x 2501
    // Built through a selection: its rectangle, and its level at every work
    // pixel (empty without one). The work image covers the rectangle and
    // its border with the layer's own pixels; what the tool shows and
    // records is the warp mixed with the unwarped pixels by that level.
    QRect selection;
    std::vector<quint8> weight;

    static constexpr int GridSide = 2501;
    static constexpr int GridCentre = 1250;
    bool IsEmpty() const { return work.empty(); }
};

class VLLiquifyPaintFunction : public VLBrushPaintFunction
{
public:
    static constexpr int FalloffEntries = 1250;

    VLLiquifyPaintFunction();
    ~VLLiquifyPaintFunction() override;

    void SetWarpMode(int mode);
    int GetWarpMode() const { return m_mode; }
    void SetStrength(double strength);
    double GetStrength() const { return m_strength; }
    // The data the dabs warp (not owned; null paints nothing).
    void SetWarpData(VLLiquifyWarpData* data);
    // The stroke's first point in canvas pixels.
    void SetStartPoint(const QPointF& point);
    void ResetStarted();

    static const std::vector<double>& FalloffTable();

    void Begin();
    QRect PaintDab(IBrush* brush, const QPointF& point, int index);
    void End(const QRect& rect);

protected:
    int TargetComposeMode() const override;

private:
    // One warp step centred at c (work coordinates) with the motion step.
    QRect WarpStep(const QPointF& c, const QPointF& motion, int r);
    template <int Mode>
    void WarpDisc(VLLiquifyWarpData& data, const QRect& disc, const QPointF& c, const QPointF& motion, int r) const;
    void ShowInTarget(const QRect& canvasRect);

    int m_mode = 0;
    double m_strength = 1.0;
    VLLiquifyWarpData* m_data = nullptr;
    QPointF m_previous;
    bool m_started = false;
};
