// The selection row modifiers: the clipping of the two rectangles against
// each other and their images, against a per-pixel reference, the two
// operator forms giving the same pixels on tiled and flat images, and a run
// inside a pool task on a pool of one thread.

#include "KTSelectionModifier.h"

#include <VLTestSupport.h>

#include <gtest/gtest.h>

namespace {

using Image = VLImage<KTRGBA32i, 128, 128>;

struct Halve
{
    void operator()(KTRGBA32i& t, const KTRGBA32i& s) const { t.SetA(t.a() * s.a() / 255); }
};

struct HalveRows
{
    void operator()(KTRGBA32i* t, const KTRGBA32i* s, int width) const
    {
        for (int x = 0; x < width; ++x)
            Halve()(t[x], s[x]);
    }
};

Image Pattern(int w, int h, bool tiled, quint32 salt)
{
    Image image(w, h, tiled);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, KTRGBA32i(((quint32(x * 7 + y * 13) * salt) & 0xFFu) << 24 | quint32(x * 3 + y)));
    return image;
}

TEST(KTSelectionModifier, ClipsBothRectanglesAndMatchesTheReference)
{
    struct Case
    {
        QSize target, selection;
        QRect targetRect, selectionRect;
        int rows;
    };
    const Case cases[] = {
        {{300, 200}, {300, 200}, {0, 0, 300, 200}, {0, 0, 300, 200}, 200},
        // Different sizes: the smaller one counts.
        {{300, 200}, {300, 200}, {10, 10, 50, 40}, {20, 30, 70, 20}, 20},
        // The selection rectangle starts left of and above its image.
        {{300, 200}, {100, 100}, {40, 40, 80, 80}, {-20, -10, 80, 80}, 70},
        // The target rectangle runs past the target's right and bottom edge.
        {{150, 140}, {300, 300}, {120, 100, 100, 100}, {5, 5, 100, 100}, 40},
        // Nothing meets.
        {{100, 100}, {100, 100}, {200, 0, 10, 10}, {0, 0, 10, 10}, 0},
        {{100, 100}, {100, 100}, {0, 0, 10, 10}, {0, 0, 0, 10}, 0},
    };
    for (const Case& c : cases) {
        for (bool tiled : {true, false}) {
            const Image selection = Pattern(c.selection.width(), c.selection.height(), tiled, 5);
            Image target = Pattern(c.target.width(), c.target.height(), tiled, 3);
            Image rows = target;
            const Image original = target.Clone();

            // The reference: every pixel of the common part, clipped by hand.
            Image expected = original.Clone();
            const int w = std::min(c.targetRect.width(), c.selectionRect.width());
            const int h = std::min(c.targetRect.height(), c.selectionRect.height());
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx) {
                    const QPoint s = c.selectionRect.topLeft() + QPoint(dx, dy);
                    const QPoint t = c.targetRect.topLeft() + QPoint(dx, dy);
                    if (!QRect(QPoint(), c.selection).contains(s) || !QRect(QPoint(), c.target).contains(t))
                        continue;
                    KTRGBA32i pixel = expected.GetPixel(t.x(), t.y());
                    Halve()(pixel, selection.GetPixel(s.x(), s.y()));
                    expected.SetPixel(t.x(), t.y(), pixel);
                }

            const int written =
                KTBlend::KTSelectionPixelModifier<Halve>().Run(target, c.targetRect, selection, c.selectionRect);
            EXPECT_EQ(written, c.rows) << c.targetRect.x() << " tiled " << tiled;
            EXPECT_TRUE(target == expected) << c.targetRect.x() << " tiled " << tiled;
            EXPECT_TRUE(rows == original) << "a copy that shared the target's tiles keeps its pixels";
            KTBlend::KTSelectionModifier<HalveRows>().Run(rows, c.targetRect, selection, c.selectionRect);
            EXPECT_TRUE(rows == expected) << "row form, " << c.targetRect.x();
        }
    }
}

// A selection change run inside a task of the pool, on a pool of one thread
// (a machine of one processor): the bands of rows are not left waiting for
// threads the pool does not have, and give the pixels of a run here.
TEST(KTSelectionModifier, ARunInsideAPoolTaskEndsOnAPoolOfOneThread)
{
    const Image selection = Pattern(300, 200, true, 5);
    const Image original = Pattern(300, 200, true, 3);
    Image expected = original.Clone();
    KTBlend::KTSelectionPixelModifier<Halve>().Run(expected, QRect(0, 0, 300, 200), selection, QRect(0, 0, 300, 200));
    Image inTask = original.Clone();
    int written = 0;
    EXPECT_TRUE(VLTest::EndsInATaskOfAPoolOfOneThread([&] {
        written = KTBlend::KTSelectionPixelModifier<Halve>().Run(inTask, QRect(0, 0, 300, 200), selection,
                                                                 QRect(0, 0, 300, 200));
    }));
    EXPECT_EQ(written, 200);
    EXPECT_TRUE(inTask == expected);
}

} // namespace
