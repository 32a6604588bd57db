// Quick selection's engine on small pictures: what a dab labels (the
// footprint, growth by colour and by the shadow rule, transparency, the
// layer's offset, subtract), the refinement road by block size, and the
// outline traced chunk by chunk.
#include "VLQuickSelectionSegmentation.h"

#include <QPainter>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

// A round tip of the diameter (opaque inside).
QImage Tip(int diameter)
{
    QImage tip(diameter, diameter, QImage::Format_ARGB32);
    tip.fill(Qt::transparent);
    QPainter painter(&tip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    return tip;
}

QImage Square(int side)
{
    QImage tip(side, side, QImage::Format_ARGB32);
    tip.fill(Qt::black);
    return tip;
}

cv::Mat Layer(int width, int height, cv::Scalar bgra)
{
    return cv::Mat(height, width, CV_8UC4, bgra);
}

int Count(const cv::Mat& labels, uchar label)
{
    return cv::countNonZero(labels == label);
}

int Foreground(const cv::Mat& labels)
{
    return cv::countNonZero((labels == 1) | (labels == 3));
}

TEST(VLQuickSelectionSegmentation, ToleranceZeroMarksExactlyTheOpaqueFootprint)
{
    cv::Mat layer = Layer(80, 60, cv::Scalar(40, 60, 200, 255));
    // A transparent column through the footprint.
    layer.col(30).setTo(cv::Scalar(0, 0, 0, 0));
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(layer, QPoint(0, 0));
    engine.ResetLabels(QSize(80, 60));
    const QImage tip = Tip(9);
    int footprint = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            footprint += qAlpha(tip.pixel(x, y)) != 0 && (30 + x - 4) != 30;
    engine.ProcessDab(QPointF(30.5, 30.5), tip, 0, false);
    EXPECT_EQ(Count(engine.Labels(), 1), footprint) << "no growing, no refinement";
    EXPECT_EQ(engine.Labels().at<uchar>(30, 30), 0) << "the transparent pixel stays out";
    EXPECT_EQ(engine.Labels().at<uchar>(30, 31), 1);

    // A subtract dab takes the footprint back, transparent pixels too.
    engine.ProcessDab(QPointF(30.5, 30.5), tip, 40, true);
    EXPECT_EQ(Foreground(engine.Labels()), 0);
}

TEST(VLQuickSelectionSegmentation, GrowthFollowsColourAndShadowAndStopsAtTransparency)
{
    // Left half blue-red (the mean), a darker copy at 80 % from x 40, a
    // transparent wall at x 60, the same colour beyond it.
    cv::Mat layer = Layer(100, 40, cv::Scalar(50, 50, 200, 255));
    layer(cv::Rect(40, 0, 20, 40)).setTo(cv::Scalar(40, 40, 160, 255));
    layer(cv::Rect(60, 0, 2, 40)).setTo(cv::Scalar(0, 0, 0, 0));
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(layer, QPoint(0, 0));
    engine.ResetLabels(QSize(100, 40));
    engine.ProcessDab(QPointF(10.5, 20.5), Tip(5), 10, false);
    const cv::Mat& labels = engine.Labels();
    EXPECT_TRUE((labels.at<uchar>(20, 30) & 1) != 0) << "the same colour grows";
    EXPECT_TRUE((labels.at<uchar>(20, 40) & 1) != 0) << "the darker edge joins by the shadow rule";
    EXPECT_EQ(labels.at<uchar>(20, 61), 0) << "transparent pixels stay background";
    EXPECT_FALSE((labels.at<uchar>(20, 70) & 1) != 0) << "growth stops at the wall";
}

TEST(VLQuickSelectionSegmentation, AnOffsetLayerIsLabelledAtCanvasPositions)
{
    cv::Mat layer = Layer(40, 40, cv::Scalar(10, 200, 10, 255));
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(layer, QPoint(50, 20));
    engine.ResetLabels(QSize(120, 80));
    engine.ProcessDab(QPointF(60.5, 30.5), Square(3), 0, false);
    EXPECT_EQ(engine.Labels().at<uchar>(30, 60), 1);
    EXPECT_EQ(Count(engine.Labels(), 1), 9);
    engine.ProcessDab(QPointF(10.5, 10.5), Square(3), 0, false);
    EXPECT_EQ(Count(engine.Labels(), 1), 9) << "a dab outside the layer does nothing";

    // A layer reaching past the canvas: its pixels outside are never labelled.
    VLQuickSelectionSegmentation edge;
    edge.SetLayer(Layer(40, 40, cv::Scalar(10, 200, 10, 255)), QPoint(100, 60));
    edge.ResetLabels(QSize(120, 80));
    edge.ProcessDab(QPointF(119.5, 79.5), Tip(5), 0, false);
    EXPECT_EQ(edge.Labels().at<uchar>(79, 119), 1);
    EXPECT_GT(Count(edge.Labels(), 1), 0);
}

TEST(VLQuickSelectionSegmentation, RefinementRoadByBlockSize)
{
    // A disc on grey: grab-cut keeps the disc and leaves the grey out.
    cv::Mat layer = Layer(200, 160, cv::Scalar(128, 128, 128, 255));
    cv::circle(layer, cv::Point(100, 80), 40, cv::Scalar(30, 30, 220, 255), cv::FILLED);
    VLQuickSelectionSegmentation engine;
    engine.SetLayer(layer, QPoint(0, 0));
    engine.ResetLabels(QSize(200, 160));
    engine.ProcessDab(QPointF(100.5, 80.5), Tip(11), 15, false);
    EXPECT_FALSE(engine.LastUsedGuidedFilter());
    EXPECT_TRUE((engine.Labels().at<uchar>(80, 135) & 1) != 0) << "the disc near its edge";
    EXPECT_FALSE((engine.Labels().at<uchar>(80, 150) & 1) != 0) << "the grey outside";
    EXPECT_FALSE((engine.Labels().at<uchar>(5, 5) & 1) != 0);

    // A block of more than 1,000,000 pixels takes the guided filter. The
    // grey grows over the layer but for a faint line along its top, too far
    // in colour for the growth; the filter, following the guide, takes that
    // line in, yet keeps the blue corner across its sharp edge out. Neither
    // touches a hole, so filling holes alone cannot give them.
    cv::Mat large = Layer(1200, 1100, cv::Scalar(90, 90, 90, 255));
    large.row(0).setTo(cv::Scalar(100, 100, 100, 255));
    large(cv::Rect(1100, 1000, 100, 100)).setTo(cv::Scalar(220, 40, 30, 255));
    VLQuickSelectionSegmentation big;
    big.SetLayer(large, QPoint(0, 0));
    big.ResetLabels(QSize(1200, 1100));
    big.ProcessDab(QPointF(600.5, 550.5), Tip(31), 10, false);
    ASSERT_TRUE(big.LastUsedGuidedFilter()) << "the grey grows over most of the layer";
    const cv::Mat& labels = big.Labels();
    EXPECT_EQ(labels.at<uchar>(550, 600), 1);
    EXPECT_EQ(labels.at<uchar>(1, 600), 1) << "grown";
    for (int x : {0, 300, 600, 1199})
        EXPECT_TRUE((labels.at<uchar>(0, x) & 1) != 0) << "the faint line at " << x << " is " << int(labels.at<uchar>(0, x));
    EXPECT_FALSE((labels.at<uchar>(1050, 1150) & 1) != 0) << "the blue corner";
}

TEST(VLQuickSelectionSegmentation, ImportedSelectionCutsAtHalf)
{
    VLQuickSelectionSegmentation engine;
    engine.ResetLabels(QSize(10, 10));
    QImage mask(2, 1, QImage::Format_ARGB32);
    mask.setPixel(0, 0, qRgba(0, 0, 0, 128));
    mask.setPixel(1, 0, qRgba(0, 0, 0, 127));
    engine.ImportSelection(mask, QPoint(4, 4));
    EXPECT_EQ(engine.Labels().at<uchar>(4, 4), 1);
    EXPECT_EQ(engine.Labels().at<uchar>(4, 5), 0);
}

// The outline: area filled by the odd-even path equals the foreground.
int FilledArea(const QPainterPath& path, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.end();
    int count = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 127;
    return count;
}

TEST(VLQuickSelectionSegmentation, OutlineOfPixelsRegionsAcrossChunksHolesAndEdges)
{
    VLQuickSelectionSegmentation engine;
    engine.ResetLabels(QSize(600, 300));
    cv::Mat& labels = engine.Labels();
    labels.at<uchar>(10, 20) = 1;
    engine.UpdateChunkEdges(QRect(0, 0, 600, 300));
    QPainterPath one = engine.BuildOutlinePath();
    ASSERT_EQ(one.toSubpathPolygons().size(), 1);
    EXPECT_EQ(one.boundingRect(), QRectF(20, 10, 1, 1));
    EXPECT_EQ(engine.BuildOutlinePath(0.5).boundingRect(), QRectF(10, 5, 0.5, 0.5)) << "pixel ratio 2";

    // A region across the chunk border at x 256 and y 256, with a hole, and
    // one on the right edge.
    labels.setTo(0);
    labels(cv::Rect(200, 200, 120, 100)).setTo(3);
    labels(cv::Rect(240, 240, 20, 20)).setTo(0);
    labels(cv::Rect(580, 10, 20, 30)).setTo(1);
    engine.ClearChunks();
    engine.UpdateChunkEdges(QRect(0, 0, 600, 300));
    const QPainterPath path = engine.BuildOutlinePath();
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    EXPECT_EQ(path.toSubpathPolygons().size(), 3) << "outer, hole, right edge";
    EXPECT_EQ(FilledArea(path, QSize(600, 300)), 120 * 100 - 20 * 20 + 20 * 30);

    labels.setTo(0);
    engine.ClearChunks();
    engine.UpdateChunkEdges(QRect(0, 0, 600, 300));
    EXPECT_TRUE(engine.BuildOutlinePath().isEmpty());
}

} // namespace
