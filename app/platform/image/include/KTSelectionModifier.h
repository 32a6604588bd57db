#pragma once

// Row modifiers that change a target image pixel by pixel from a selection
// image (a selection mask: coverage in the alpha byte): deleting the
// selected part of a layer or a mask, keeping only the selected part.
//
// Both images are given with a rectangle of the same size, each in its own
// image's coordinates. The two rectangles are cut to the smaller size, the
// selection's rectangle to its image, the target's one moved along and cut
// to its image, and the selection's shrunk to match; nothing is done when
// nothing remains. The rows are then spread over the global thread pool
// in bands (VLParallelFor: the caller takes bands too, so a run made inside
// a pool task ends on a pool of one thread): each band runs the operator
// over its rows' columns and writes the target's pixels. No task or allocation per pixel; any split
// gives the same result, since each pixel depends on its two pixels only.
// The rows are worked in place, run by run of the tiles they cross (the
// pixels a row's ReadLine and WriteLine would carry), so no row is copied
// out and back.
//
// KTSelectionModifier takes a row operator, called as
//   op(KTRGBA32i* targetRow, const KTRGBA32i* selectionRow, int width);
// KTSelectionPixelModifier a pixel operator, called for every column as
//   op(KTRGBA32i& target, const KTRGBA32i& selection).
// Run answers the number of rows written (0 when the rectangles do not
// meet).

#include "KTRGBA32i.h"
#include "VLImage.h"
#include "VLParallel.h"

#include <QRect>

#include <algorithm>
#include <atomic>
#include <vector>

namespace KTBlend {

template <class RowOp>
class KTSelectionModifier
{
public:
    using Image = VLImage<KTRGBA32i, 128, 128>;

    explicit KTSelectionModifier(RowOp op = RowOp()) : m_op(op) {}

    // Cuts the two rectangles as described above; false when nothing is left.
    static bool Clip(const Image& target, QRect& targetRect, const Image& selection, QRect& selectionRect)
    {
        const int w = std::min(targetRect.width(), selectionRect.width());
        const int h = std::min(targetRect.height(), selectionRect.height());
        if (w <= 0 || h <= 0)
            return false;
        QRect s(selectionRect.topLeft(), QSize(w, h));
        QRect t(targetRect.topLeft(), QSize(w, h));
        const QRect sCut = s.intersected(QRect(QPoint(0, 0), selection.Size()));
        if (sCut.isEmpty())
            return false;
        t.translate(sCut.topLeft() - s.topLeft());
        t.setSize(sCut.size());
        const QRect tCut = t.intersected(QRect(QPoint(0, 0), target.Size()));
        if (tCut.isEmpty())
            return false;
        s = QRect(sCut.topLeft() + (tCut.topLeft() - t.topLeft()), tCut.size());
        targetRect = tCut;
        selectionRect = s;
        return true;
    }

    int Run(Image& target, QRect targetRect, const Image& selection, QRect selectionRect) const
    {
        if (!Clip(target, targetRect, selection, selectionRect))
            return 0;
        const int width = targetRect.width();
        const int height = targetRect.height();
        // Bands of rows: enough for every pool thread to take several, few
        // enough that each one's buffers serve many rows.
        constexpr int kBand = 16;
        std::atomic<int> written(0);
        const RowOp& op = m_op;
        VLParallelFor((height + kBand - 1) / kBand, [&](int band) {
            const int first = band * kBand;
            // Runs of a row lie in one tile of each image: the operator works
            // on the tiles' own rows (the target's detached on first write),
            // an absent selection tile reading as zero coverage.
            std::vector<KTRGBA32i> none;
            const int last = std::min(first + kBand, height);
            for (int y = first; y < last; ++y) {
                const int ty = targetRect.top() + y;
                const int sy = selectionRect.top() + y;
                int x = 0;
                while (x < width) {
                    int targetRun = 0;
                    int selectionRun = 0;
                    KTRGBA32i* t = target.RowForWrite(targetRect.left() + x, ty, &targetRun);
                    const KTRGBA32i* s = selection.ConstRow(selectionRect.left() + x, sy, &selectionRun);
                    const int n = std::min(std::min(targetRun, selectionRun), width - x);
                    if (!s) {
                        if (none.empty())
                            none.assign(std::size_t(width), KTRGBA32i());
                        s = none.data();
                    }
                    op(t, s, n);
                    x += n;
                }
                written.fetch_add(1, std::memory_order_relaxed);
            }
        });
        return written.load();
    }

private:
    RowOp m_op;
};

namespace Detail {

template <class PixelOp>
struct PixelsOfRow
{
    PixelOp op;
    void operator()(KTRGBA32i* target, const KTRGBA32i* selection, int width) const
    {
        for (int x = 0; x < width; ++x)
            op(target[x], selection[x]);
    }
};

} // namespace Detail

template <class PixelOp>
class KTSelectionPixelModifier : public KTSelectionModifier<Detail::PixelsOfRow<PixelOp>>
{
public:
    explicit KTSelectionPixelModifier(PixelOp op = PixelOp())
        : KTSelectionModifier<Detail::PixelsOfRow<PixelOp>>(Detail::PixelsOfRow<PixelOp>{op})
    {
    }
};

} // namespace KTBlend
