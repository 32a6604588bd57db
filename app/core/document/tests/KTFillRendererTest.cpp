#include "DocumentTestSupport.h"

#include "GradientFillLayerData.h"
#include "KTFillRenderer.h"
#include "SolidColorFillLayerData.h"

namespace {

GradientFillLayerData BlackToWhite()
{
    GradientFillLayerData data;
    data.baseLine = QLineF(QPointF(0, 0), QPointF(100, 0));
    data.gradientStops = {{0.0, QColor(Qt::black)}, {1.0, QColor(Qt::white)}};
    return data;
}

TEST(KTFillRendererTest, StopEndsMoveInwardsAndMirrorWhenReversed)
{
    GradientFillLayerData data = BlackToWhite();
    QGradientStops stops = KTFillRenderer::GradientStops(data);
    ASSERT_EQ(stops.size(), 2);
    EXPECT_DOUBLE_EQ(stops[0].first, 0.005);
    EXPECT_DOUBLE_EQ(stops[1].first, 0.995);
    EXPECT_EQ(stops[0].second, QColor(Qt::black));

    data.gradientReverse = true;
    stops = KTFillRenderer::GradientStops(data);
    EXPECT_DOUBLE_EQ(stops[0].first, 0.005);
    EXPECT_EQ(stops[0].second, QColor(Qt::white));
    EXPECT_EQ(stops[1].second, QColor(Qt::black));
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
