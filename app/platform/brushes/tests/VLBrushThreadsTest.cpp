// Copies of a brush painting on pool threads while the GUI thread edits the
// brush they were copied from (the stroke previews of the settings panel).

#include "BrushDynamicControl.h"
#include "VLBrushFactoryImpl.h"
#include "VLBrushTestSupport.h"
#include "VLDabCompose.h"
#include "VLUID.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(VLBrushThreads, CopiesPaintWhileTheirPresetIsEdited)
{
    VLBrushFactoryImpl factory;
    IBrush* preset = factory.CreateBrush(VLUID::BRUSH_ROUND);
    auto* shape = dynamic_cast<IBrushShapeDynamics*>(preset);
    shape->SetEnabled(true);
    shape->SetSizeJitter(40);
    QImage pattern(8, 8, QImage::Format_ARGB32);
    pattern.fill(0xFF808080u);
    dynamic_cast<IBrushTexture*>(preset)->SetPatternImage(pattern);
    dynamic_cast<IBrushTexture*>(preset)->SetEnabled(true);

    constexpr int copies = 10;
    QSemaphore started, finished;
    std::atomic<bool> stop{false};
    std::atomic<int> dabs{0};
    for (int i = 0; i < copies; ++i) {
        IBrush* copy = factory.CloneBrush(preset);
        QThreadPool::globalInstance()->start([&, copy, i] {
            auto* engine = dynamic_cast<VLBrushImpl*>(copy);
            VLImageRGBA32 canvas(300, 300);
            VLDabMask mask;
            started.release();
            int painted = 0;
            while (!stop.load() || painted < 20) {
                engine->RenderDabMask(QPointF(40 + painted % 200, 50 + i * 20), mask);
                const auto texture = engine->GetTexture();
                VLDabPaint paint;
                paint.texture = texture.get();
                ComposeDabIntoImage(canvas, mask, paint);
                copy->GetTipImage();
                ++painted;
            }
            dabs += painted;
            factory.ReleaseBrush(copy);
            finished.release();
        });
    }
    // The pool may run fewer copies at once than there are; the edits go on
    // while those that run paint.
    started.acquire(std::min(copies, QThreadPool::globalInstance()->maxThreadCount()));
    for (int edit = 0; edit < 200; ++edit) {
        preset->SetSize(10 + edit % 90);
        preset->SetHardness(edit % 100);
        shape->SetSizeControl(edit % 3);
        dynamic_cast<IBrushTexture*>(preset)->SetScale(50 + edit);
        preset->GetTipImage();
    }
    stop = true;
    finished.acquire(copies);
    EXPECT_GE(dabs.load(), copies * 20);
    EXPECT_TRUE(factory.ReleaseBrush(preset));
    EXPECT_EQ(factory.LiveCount(), 0);
}

} // namespace
