#include "DocumentTestSupport.h"

#include "GradientFillLayerData.h"
#include "GradientFillRendering.h"
#include "KTFillRenderer.h"
#include "SolidColorFillLayerData.h"

#include <VLGradientFillReference.h>
#include <VLTestSupport.h>

#include <QLinearGradient>
#include <QSemaphore>
#include <QThreadPool>

#include <thread>
#include <vector>

namespace {

GradientFillLayerData BlackToWhite()
{
    GradientFillLayerData data;
    data.baseLine = QLineF(QPointF(0, 0), QPointF(100, 0));
    data.gradientStops = {{0.0, QColor(Qt::black)}, {1.0, QColor(Qt::white)}};
    return data;
}

// The stops as the gradient takes them: the ends 0.005 inside, mirrored
// when reversed; an end pushed over the edge stays at the edge.
TEST(KTFillRendererTest, StopsGoInWithTheirEndsMovedInwardsAndMirroredWhenReversed)
{
    const QColor red(Qt::red), blue(Qt::blue), green(Qt::green);
    struct Case
    {
        const char* what;
        QVector<QPair<double, QColor>> stops;
        bool reverse;
        QGradientStops expected;
    };
    const Case cases[] = {
        {"red to blue", {{0.0, red}, {1.0, blue}}, false, {{0.005, red}, {0.995, blue}}},
        {"reversed", {{0.0, red}, {1.0, blue}}, true, {{0.005, blue}, {0.995, red}}},
        {"a middle stop keeps its place", {{0.2, red}, {0.5, green}, {0.9, blue}}, false,
         {{0.205, red}, {0.5, green}, {0.895, blue}}},
        {"mirrored middle", {{0.2, red}, {0.25, green}, {0.9, blue}}, true,
         {{0.105, blue}, {0.75, green}, {0.795, red}}},
        {"one stop", {{0.3, red}}, false, {{0.305, red}}},
        {"one stop reversed", {{0.3, red}}, true, {{0.695, red}}},
        {"an end over the edge", {{1.0, red}}, false, {{1.0, red}}},
        {"none", {}, false, {}},
    };
    for (const Case& c : cases) {
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setStops({});
        ApplyStopsToGradient(gradient, c.stops, c.reverse);
        // Without stops of its own a gradient answers black to white.
        const QGradientStops got = c.stops.isEmpty() ? QGradientStops() : gradient.stops();
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-12) << c.what << " " << i;
            EXPECT_EQ(got[i].second, c.expected[i].second) << c.what << " " << i;
        }
    }
}

// Base lines on a 1000 x 600 canvas: down, right, up, and half the size;
// an odd canvas has its exact centre.
TEST(KTFillRendererTest, BaseLinesCrossTheScaledCanvasInTheDirectionOfTheAngle)
{
    const QRectF canvas(0, 0, 1000, 600);
    const auto near = [](const QLineF& a, const QLineF& b) {
        return QLineF(a.p1(), b.p1()).length() < 1e-6 && QLineF(a.p2(), b.p2()).length() < 1e-6;
    };
    EXPECT_TRUE(near(GradientBaseLine(canvas, -90, 1.0), QLineF(500, 0, 500, 600)));
    EXPECT_TRUE(near(GradientBaseLine(canvas, 0, 1.0), QLineF(0, 300, 1000, 300)));
    EXPECT_TRUE(near(GradientBaseLine(canvas, 90, 1.0), QLineF(500, 600, 500, 0)));
    EXPECT_TRUE(near(GradientBaseLine(canvas, 0, 0.5), QLineF(250, 300, 750, 300)));
    EXPECT_TRUE(near(GradientBaseLine(canvas, -90, 0.5), QLineF(500, 150, 500, 450)));
    EXPECT_TRUE(near(GradientBaseLine(QRectF(0, 0, 301, 401), 0, 1.0), QLineF(0, 200.5, 301, 200.5)));
    // A canvas without area: a line of no length at its centre.
    const QLineF flat = GradientBaseLine(QRectF(0, 0, 0, 0), 0, 1.0);
    EXPECT_EQ(flat.p1(), flat.p2());
}

TEST(KTFillRendererTest, ScaledLinearGradientIsTransparentOutsideUnlessDrawnOutside)
{
    GradientFillLayerData data = BlackToWhite();
    data.baseLine = QLineF(QPointF(50, 0), QPointF(150, 0));
    data.gradientScale = 50;
    VLImageRGBA32 image = KTFillRenderer::RenderGradient(QSize(200, 10), data);
    EXPECT_TRUE(image.IsFillLayerImage());
    EXPECT_EQ(image.GetPixel(10, 5).a(), 0);
    EXPECT_EQ(image.GetPixel(190, 5).a(), 0);
    EXPECT_EQ(image.GetPixel(100, 5).a(), 255);

    data.gradientDrawOutside = true;
    image = KTFillRenderer::RenderGradient(QSize(200, 10), data);
    EXPECT_EQ(quint32(image.GetPixel(10, 5)), 0xFF000000u);
    EXPECT_EQ(quint32(image.GetPixel(190, 5)), 0xFFFFFFFFu);
}

// A record of each style on the canvas, scaled inside or not.
GradientFillLayerData StyleOnCanvas(const QSize& canvas, int style, int scale)
{
    GradientFillLayerData data;
    data.gradientStops = {{0.0, QColor(255, 0, 0)}, {0.4, QColor(0, 255, 0, 90)}, {1.0, QColor(0, 0, 255)}};
    data.gradientStyle = style;
    data.gradientScale = scale;
    data.gradientReverse = style == 1 || style == 2;
    data.baseLine = GradientBaseLine(QRectF(QPointF(0, 0), QSizeF(canvas)), 30, scale * 0.01);
    if (style != 0)
        data.baseLine.setP1(QPointF(canvas.width() / 2, canvas.height() / 2));
    data.additionalValue = style == 1 ? 2 * scale : style == 3 ? 45 : 0;
    return data;
}

// The pixels of the render that differ from the plain fill's (the first few
// reported).
int DifferingFromOneFill(const VLImageRGBA32& image, const QSize& canvas, const GradientFillLayerData& data)
{
    const QImage expected = PaintGradientFillReference(canvas, data);
    int differing = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (quint32(image.GetPixel(x, y)) != expected.pixel(x, y) && ++differing < 5)
                ADD_FAILURE() << x << "," << y << " " << std::hex << quint32(image.GetPixel(x, y)) << " "
                              << expected.pixel(x, y);
    return differing;
}

// The render paints in bands of rows on the pool; its pixels are those of
// one QPainter filling the whole canvas, for every style, scaled inside or
// not, on a canvas of several bands and a short last one.
TEST(KTFillRendererTest, TheBandsGiveThePixelsOfOneFillOfTheCanvas)
{
    const QSize canvas(301, 517);
    for (int style = 0; style < 4; ++style) {
        for (int scale : {100, 60}) {
            const GradientFillLayerData data = StyleOnCanvas(canvas, style, scale);
            const VLImageRGBA32 image = KTFillRenderer::RenderGradient(canvas, data);
            ASSERT_FALSE(image.IsTiled());
            EXPECT_EQ(DifferingFromOneFill(image, canvas, data), 0) << "style " << style << ", scale " << scale;
        }
    }
}

// The fill layer's dialog renders inside a task of the pool. On a pool of
// one thread (a machine of one processor) that task is the pool's only
// thread: the bands must not wait for other threads to take them. Every
// style, each with the pixels of one fill.
TEST(KTFillRendererTest, ARenderInsideAPoolTaskEndsOnAPoolOfOneThread)
{
    const QSize canvas(301, 517);
    std::vector<VLImageRGBA32> images(4);
    EXPECT_TRUE(VLTest::EndsInATaskOfAPoolOfOneThread([&] {
        for (int style = 0; style < 4; ++style)
            images[std::size_t(style)] = KTFillRenderer::RenderGradient(canvas, StyleOnCanvas(canvas, style, 100));
    }));
    for (int style = 0; style < 4; ++style)
        EXPECT_EQ(DifferingFromOneFill(images[std::size_t(style)], canvas, StyleOnCanvas(canvas, style, 100)), 0)
            << "style " << style;
}

// A fill layer is made under the layer table's lock, which a composition
// on the pool may be waiting for, and a one-processor pool has one thread:
// the render works on the caller's thread when no pool thread is free. It
// waited for the pool instead, so an open holding a gradient fill hung
// there whenever a composition had started just before.
TEST(KTFillRendererTest, AGradientIsFilledWhileEveryPoolThreadIsBusy)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore busy, release;
    for (int i = 0; i < threads; ++i)
        pool->start([&busy, &release] {
            busy.release();
            release.acquire();
        });
    ASSERT_TRUE(busy.tryAcquire(threads, VLTest::Scaled(10000)));
    for (int style = 0; style < 4; ++style) {
        GradientFillLayerData data = BlackToWhite();
        data.gradientStyle = style;
        data.additionalValue = 40;
        QSemaphore filled;
        VLImageRGBA32 image;
        std::thread render([&] {
            image = KTFillRenderer::RenderGradient(QSize(120, 300), data);
            filled.release();
        });
        const bool done = filled.tryAcquire(1, VLTest::Scaled(10000));
        if (!done)
            release.release(threads); // lets the pool go, so the render ends
        render.join();
        ASSERT_TRUE(done) << "style " << style << " waited for the busy pool";
        EXPECT_EQ(image.Size(), QSize(120, 300));
    }
    release.release(threads);
    pool->waitForDone();
}

TEST(KTFillRendererTest, SolidFillSharesOneTile)
{
    VLImageRGBA32 image = KTFillRenderer::RenderSolid(QSize(300, 300), QColor(10, 20, 30, 200));
    EXPECT_TRUE(image.IsTiled());
    EXPECT_TRUE(image.IsFillLayerImage());
    EXPECT_EQ(quint32(image.GetPixel(299, 299)), 0xC80A141Eu);
    EXPECT_TRUE(image.IsTileShared(0, 0));
}

class KTFillLayerTest : public DocumentTest
{
};

TEST_F(KTFillLayerTest, OnlySolidFillLayersTakeANewColour)
{
    KTDocumentInterface* document = NewDocument(QSize(40, 30));
    ASSERT_TRUE(document->InsertFillLayer("Gradient", 1, 1, new GradientFillLayerData(BlackToWhite())));
    ASSERT_TRUE(document->InsertFillLayer("Solid", 1, 0, new SolidColorFillLayerData(Qt::red)));
    ASSERT_TRUE(document->AddLayerFromImage("Raster", VLImageRGBA32(4, 4)));
    TakeRequests(document);

    int type = -1;
    ASSERT_TRUE(document->GetFillType(2, type));
    EXPECT_EQ(type, 1);
    EXPECT_FALSE(document->GetFillType(3, type));
    FillLayerDataBase* data = nullptr;
    ASSERT_TRUE(document->GetFillData(2, data));
    EXPECT_EQ(data->GetFillType(), 1);

    const VLImageRGBA32 gradientBefore = Entry(document, 2).AsColorFill()->image;
    document->SetFillColor(2, Qt::green);
    document->SetFillColor(3, Qt::green);
    EXPECT_TRUE(TakeRequests(document).isEmpty());
    EXPECT_TRUE(Entry(document, 2).AsColorFill()->image.SharesStorageWith(gradientBefore));

    document->SetFillColor(1, Qt::green);
    QColor color;
    ASSERT_TRUE(document->GetFillColor(1, color));
    EXPECT_EQ(color, QColor(Qt::green));
    EXPECT_EQ(quint32(Entry(document, 1).AsColorFill()->image.GetPixel(39, 29)), 0xFF00FF00u);
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});

    static_cast<GradientFillLayerData*>(data)->gradientReverse = true;
    document->UpdateGradientFill(2);
    EXPECT_EQ(Entry(document, 2).AsColorFill()->image.GetPixel(0, 0).r(), 255);
    document->UpdateGradientFill(1);
    EXPECT_EQ(TakeRequests(document), QList<QRect>{QRect()});
}

} // namespace
