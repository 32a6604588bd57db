// Strokes painted by the brush engine through the painter: a tracer that
// paints the engine's dabs into a shared tiled image while its hand-over
// jobs copy out of it.

#include "VLBrushStrokeTestSupport.h"
#include "VLTestSupport.h"

#include "IBrushDabSource.h"
#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLDabCompose.h"
#include "VLDabMask.h"
#include "VLUID.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VLStrokeTest;

namespace {

// Two images tie the test together: dabs are composed into m_stroke, and EndStroke copies only the
// area it is handed into m_target. After the stroke they match only if every changed pixel lay
// inside some handed-over area.
class EngineStrokeTracer : public VLBrushTraceProcessor
{
public:
    EngineStrokeTracer(int width, int height)
        : m_stroke(width, height)
        , m_target(width, height)
    {
    }
    // Stops the work here, while the overrides and the images still exist; in the base destructor
    // a running job would find both gone.
    ~EngineStrokeTracer() override { StopWork(); }

    // Read once the stroke finished.
    const VLImageRGBA32& StrokeImage() const { return m_stroke; }
    const VLImageRGBA32& Target() const { return m_target; }
    int HandOvers() const { return m_handOvers; }

protected:
    // A new blank image also drops the tiles of an earlier stroke, so tile checks see this stroke
    // alone. m_target keeps its content.
    void BeginStroke() override
    {
        QMutexLocker guard(&m_lock);
        m_stroke = VLImageRGBA32(m_stroke.Width(), m_stroke.Height());
    }
    // An empty rectangle reports no change, which is also the result for a null brush, since the
    // cast then yields null. The mask is rendered before locking, so hand-overs wait only for the
    // composing.
    QRect PaintDab(IBrush* brush, const QPointF& point, int) override
    {
        auto* source = dynamic_cast<IBrushDabSource*>(brush);
        if (!source || !source->RenderDabMask(point, m_mask))
            return QRect();
        QMutexLocker guard(&m_lock);
        return ComposeDabIntoImage(m_stroke, m_mask, VLDabPaint());
    }
    void EndStroke(const QRect& area) override
    {
        VLImageRGBA32 snapshot;
        {
            QMutexLocker guard(&m_lock);
            snapshot = m_stroke;  // shares the tiles; a dab painted now copies its tile first
        }
        // An area may reach past the image: x from -4 to 20 is clipped to 0 to 20, a row of 21
        // pixels. An empty intersection gives a zero-length row and no loop pass.
        const QRect rect = area & snapshot.GetImageRect();
        std::vector<KTRGBA32i> row(std::size_t(std::max(rect.width(), 0)));
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            snapshot.ReadLine(y, rect.left(), row.data(), int(row.size() * sizeof(KTRGBA32i)));
            m_target.WriteLine(y, rect.left(), row.data(), int(row.size() * sizeof(KTRGBA32i)));
        }
        ++m_handOvers;
    }

private:
    // Guards m_stroke only. The row copies in EndStroke run without it, so painting can go on
    // meanwhile.
    QMutex m_lock;
    VLDabMask m_mask;
    VLImageRGBA32 m_stroke;
    VLImageRGBA32 m_target;
    int m_handOvers = 0;
};

// Needs b at least as large as a. Counts the non-zero pixels in painted; after a mismatch the
// count is partial.
bool SameImages(const VLImageRGBA32& a, const VLImageRGBA32& b, int* painted)
{
    std::vector<KTRGBA32i> rowA(std::size_t(a.Width())), rowB(std::size_t(b.Width()));
    *painted = 0;
    for (int y = 0; y < a.Height(); ++y) {
        a.ReadLine(y, 0, rowA.data(), int(rowA.size() * sizeof(KTRGBA32i)));
        b.ReadLine(y, 0, rowB.data(), int(rowB.size() * sizeof(KTRGBA32i)));
        for (std::size_t x = 0; x < rowA.size(); ++x) {
            if (rowA[x].value != rowB[x].value)
                return false;
            *painted += rowA[x].value != 0;
        }
    }
    return true;
}

} // namespace

TEST(VLBrushEngineStroke, EveryPaintedPixelIsHandedOverAndOnlyTheStrokesTilesAreMade)
{
    IBrushFactory* factory = LoadedBrushFactory();
    ASSERT_NE(factory, nullptr);
    IBrush* brush = factory->CreateBrush(VLUID::BRUSH_ROUND);
    ASSERT_NE(brush, nullptr);
    brush->SetSize(24);
    brush->SetSpacing(10);

    struct Case
    {
        int steps;
        bool smoothing;
    };
    // One 400 px segment, then the same line in 300 segments of about 1.33 px, without and with
    // smoothing.
    for (const Case& c : {Case{1, false}, Case{300, false}, Case{300, true}}) {
        // The painter takes ownership and deletes the tracer, so its images must be read before
        // the painter leaves scope.
        auto* tracer = new EngineStrokeTracer(1000, 600);
        VLBrushPainter painter;
        QSignalSpy finished(&painter, &VLBrushPainter::PaintFinished);
        painter.SetBrush(brush);
        painter.SetTraceProcessor(tracer);
        painter.CalculateSmoothingParams(c.smoothing, 30);
        painter.Begin();
        painter.MoveTo(QPointF(20, 40), Pen());
        for (int i = 1; i <= c.steps; ++i)
            painter.LineTo(QPointF(20 + 400.0 * i / c.steps, 40 + 10.0 * i / c.steps), Pen());
        painter.End();
        ASSERT_TRUE(finished.wait(VLTest::Scaled(20000))) << c.steps;
        int painted = 0;
        EXPECT_TRUE(SameImages(tracer->StrokeImage(), tracer->Target(), &painted)) << c.steps;
        // The line is about 400 px long; 16 px of its 24 px width leaves room for soft edges.
        EXPECT_GT(painted, 400 * 16) << c.steps;
        EXPECT_GE(tracer->HandOvers(), 1);
        // The stroke runs through the top tile row only.
        for (int tx = 0; tx < tracer->StrokeImage().TilesAcross(); ++tx)
            EXPECT_FALSE(tracer->StrokeImage().HasTile(tx, 2)) << tx;
        // With a radius of 12 the stroke ends near x = 432, left of tile column 6.
        EXPECT_FALSE(tracer->StrokeImage().HasTile(6, 0));
    }
    // The painter painted with its own copies, so the original is still the test's to release.
    factory->ReleaseBrush(brush);
}

TEST(VLBrushEngineStroke, PreviewsPaintWithTheEnginesBrush)
{
    IBrushFactory* factory = LoadedBrushFactory();
    ASSERT_NE(factory, nullptr);
    IBrush* brush = factory->CreateBrush(VLUID::BRUSH_ROUND);
    ASSERT_NE(brush, nullptr);
    auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush);
    shape->SetEnabled(true);
    shape->SetStrokeTaperEnabled(true);
    auto* dual = dynamic_cast<IBrushDualBrush*>(brush);
    dual->SetEnabled(true);
    // The brush serves as its own dual, which saves creating a second one.
    dual->SetDualBrush(brush);

    QPainterPath path;
    path.moveTo(5, 20);
    path.cubicTo(40, -10, 80, 50, 120, 20);
    for (int kind = 0; kind < 2; ++kind) {
        VLBrushPainter painter;
        QSignalSpy finished(&painter, &VLBrushPainter::PaintFinished);
        painter.SetBrush(brush);
        PreviewTracer* preview = kind == 0 ? new PreviewTracer : nullptr;
        ThumbnailTracer* thumbnail = kind == 1 ? new ThumbnailTracer : nullptr;
        if (preview)
            painter.SetTraceProcessor(preview);
        else
            painter.SetTraceProcessor(thumbnail);
        painter.Begin();
        painter.Path(path);
        painter.End();
        ASSERT_TRUE(finished.wait(VLTest::Scaled(20000)));
        if (preview) {
            EXPECT_GT(preview->Dabs().size(), 3);
            EXPECT_GT(preview->dualDabs.size(), 3);
            // The dual dabs are combined with the main brush once for the whole stroke, not per
            // dab.
            EXPECT_EQ(preview->combineModes.size(), 1);
        } else {
            EXPECT_GT(thumbnail->Dabs().size(), 3);
        }
    }
    factory->ReleaseBrush(brush);
}
