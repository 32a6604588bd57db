// The brush plug-in as the program loads it: the factory the core hands out,
// brushes that reach all their parts by casts made outside the engine, and
// releases that refuse what the factory does not know.

#include "IBrush.h"
#include "IBrushAirbrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushDabSource.h"
#include "IBrushDualBrush.h"
#include "IBrushFactory.h"
#include "IBrushScatter.h"
#include "IBrushShapeDynamics.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"
#include "VLApplication.h"
#include "VLBrushImpl.h"
#include "VLRoundTip.h"
#include "VLDabMask.h"
#include "VLUID.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

IBrushFactory* LoadedFactory()
{
    // LoadPlugins runs once per process because the flag outlives the call, so each test can ask
    // for the factory whether it runs alone or after the others.
    static bool loaded = false;
    if (!loaded) {
        VLApplication::LoadPlugins(QStringList{QStringLiteral(VL_BRISTLES_FILE)});
        loaded = true;
    }
    // A plug-in that did not load shows up here as a null factory, which is why callers assert on
    // the result before they use it.
    return VLApplication::GetBrushFactory();
}

TEST(VLBrushConformance, TheLoadedPluginIsTheBrushFactory)
{
    IBrushFactory* factory = LoadedFactory();
    ASSERT_NE(factory, nullptr);
    for (const QString& kind : {VLUID::BRUSH_ROUND, VLUID::BRUSH_SOFTROUND}) {
        IBrush* brush = factory->CreateBrush(kind);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->GetTypeID(), kind);
        EXPECT_TRUE(factory->ReleaseBrush(brush));
    }
    // The pixmap kind needs an image for its tip, so its ID alone creates nothing; such brushes
    // come from CreateBrushFromImage.
    EXPECT_EQ(factory->CreateBrush(VLUID::BRUSH_PIXMAP), nullptr);
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::black);
    IBrush* sampled = factory->CreateBrushFromImage(image, QStringLiteral("Square"));
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(sampled->GetTypeID(), VLUID::BRUSH_PIXMAP);
    EXPECT_EQ(sampled->GetName(), QStringLiteral("Square"));
    EXPECT_FALSE(sampled->HasHardness());
    EXPECT_TRUE(factory->ReleaseBrush(sampled));
    // A null image gives a null brush and not a brush with an empty tip.
    EXPECT_EQ(factory->CreateBrushFromImage(QImage(), QStringLiteral("none")), nullptr);
}

TEST(VLBrushConformance, BrushesReachEveryPartAndEachSwitchIsItsOwn)
{
    IBrushFactory* factory = LoadedFactory();
    ASSERT_NE(factory, nullptr);
    IBrush* brush = factory->CreateBrush(VLUID::BRUSH_ROUND);
    ASSERT_NE(brush, nullptr);
    // These are casts across from one base to another, resolved at run time from the whole object.
    // They need the type information of the plug-in and of the program to match; where it does
    // not, the cast gives null.
    auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush);
    auto* scatter = dynamic_cast<IBrushScatter*>(brush);
    auto* texture = dynamic_cast<IBrushTexture*>(brush);
    auto* dual = dynamic_cast<IBrushDualBrush*>(brush);
    auto* color = dynamic_cast<IBrushColorDynamics*>(brush);
    auto* transfer = dynamic_cast<IBrushTransfer*>(brush);
    auto* airbrush = dynamic_cast<IBrushAirbrush*>(brush);
    auto* source = dynamic_cast<IBrushDabSource*>(brush);
    // This has to stop the test, since the lambdas below call through these pointers unchecked.
    ASSERT_TRUE(shape && scatter && texture && dual && color && transfer && airbrush && source);
    // And back from a part to the brush.
    EXPECT_EQ(dynamic_cast<IBrush*>(transfer), brush);

    // The parts have no common base for their switch, so each pair of closures gives the loop one
    // shape to work with.
    struct Part
    {
        std::function<void(bool)> set;
        std::function<bool()> get;
    };
    const Part parts[] = {
        {[&](bool on) { shape->SetEnabled(on); }, [&] { return shape->IsEnabled(); }},
        {[&](bool on) { scatter->SetEnabled(on); }, [&] { return scatter->IsEnabled(); }},
        {[&](bool on) { texture->SetEnabled(on); }, [&] { return texture->IsEnabled(); }},
        {[&](bool on) { dual->SetEnabled(on); }, [&] { return dual->IsEnabled(); }},
        {[&](bool on) { color->SetEnabled(on); }, [&] { return color->IsEnabled(); }},
        {[&](bool on) { transfer->SetEnabled(on); }, [&] { return transfer->IsEnabled(); }},
        {[&](bool on) { airbrush->SetEnabled(on); }, [&] { return airbrush->IsEnabled(); }},
    };
    // With seven parts this makes 49 checks. When index 3 is on, only the dual brush may answer
    // true; a flag shared by two parts would make a second one answer true.
    for (std::size_t on = 0; on < std::size(parts); ++on) {
        for (const Part& part : parts)
            part.set(false);
        parts[on].set(true);
        for (std::size_t i = 0; i < std::size(parts); ++i)
            EXPECT_EQ(parts[i].get(), i == on) << "part " << i << " with part " << on << " on";
    }
    // Names the parts share keep their own meanings.
    brush->SetSize(80);
    // Both interfaces declare SetSize and one object implements both. If a single override served
    // them, the brush size read below would be 12 and not 80.
    dual->SetSize(12);
    brush->SetSpacing(40);
    dual->SetSpacing(7);
    EXPECT_EQ(brush->GetSize(), 80);
    EXPECT_EQ(dual->GetSize(), 12);
    EXPECT_EQ(brush->GetSpacing(), 40.0);
    EXPECT_EQ(dual->GetSpacing(), 7);

    VLDabMask mask;
    // The last pass of the loop left the airbrush on and the other six parts off, scatter among
    // them, so the dab of size 80 stays centred on the point asked for.
    EXPECT_TRUE(source->RenderDabMask(QPointF(100, 100), mask));
    EXPECT_EQ(mask.LevelAt(100, 100), 255);
    // The variant holds only the pointer, so the brush still has to be released through the
    // factory.
    QVariant held = QVariant::fromValue(brush);
    EXPECT_EQ(held.value<IBrush*>(), brush);
    EXPECT_TRUE(factory->ReleaseBrush(brush));
}

TEST(VLBrushConformance, ReleaseRefusesWhatTheFactoryDoesNotKnow)
{
    IBrushFactory* factory = LoadedFactory();
    ASSERT_NE(factory, nullptr);
    IBrush* brush = factory->CreateBrush(VLUID::BRUSH_ROUND);
    EXPECT_TRUE(factory->ReleaseBrush(brush));
    // The pointer is stale by now, so the factory has to refuse it by its address alone, without
    // reading through it.
    EXPECT_FALSE(factory->ReleaseBrush(brush)) << "released already";
    EXPECT_FALSE(factory->ReleaseBrush(nullptr));
    // A brush the factory did not make is left alone.
    VLBrushImpl foreign(VLRoundTip::Shared());
    // This brush lives on the stack. Deleting it would be undefined behaviour, and the type read
    // on the next line shows that it is still whole.
    EXPECT_FALSE(factory->ReleaseBrush(&foreign));
    EXPECT_EQ(foreign.GetTypeID(), VLUID::BRUSH_ROUND);
    EXPECT_EQ(factory->CloneBrush(nullptr), nullptr);

    // Copies released on pool threads, as strokes release theirs.
    IBrush* original = factory->CreateBrush(VLUID::BRUSH_SOFTROUND);
    constexpr int copies = 16;
    QSemaphore done;
    std::atomic<int> released{0};
    // Copies are made on this thread while earlier ones are being released on pool threads, so the
    // factory's record of its brushes is changed from several threads at once.
    for (int i = 0; i < copies; ++i) {
        IBrush* copy = factory->CreateCopy(original);
        // The semaphore and the counter are captured by reference from this frame. Releasing the
        // semaphore must stay the last step of the task, after the count.
        QThreadPool::globalInstance()->start([factory, copy, &done, &released] {
            VLDabMask mask;
            dynamic_cast<IBrushDabSource*>(copy)->RenderDabMask(QPointF(50, 50), mask);
            released += factory->ReleaseBrush(copy) ? 1 : 0;
            done.release();
        });
    }
    // Waits for all 16 tasks, which keeps the captured locals alive and makes the count final
    // before it is read.
    done.acquire(copies);
    EXPECT_EQ(released.load(), copies);
    EXPECT_TRUE(factory->ReleaseBrush(original));
}

} // namespace
