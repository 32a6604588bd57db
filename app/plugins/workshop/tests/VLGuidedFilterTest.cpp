// Quick selection's guided filter through its own module: the module's
// result equals the contributed module's own call bit for bit on a table of
// sizes and settings, and a module that cannot be loaded is an error that
// says which file and why.
#include "VLGuidedFilter.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

namespace {

struct FilterCase
{
    int width;
    int height;
    int radius;
    double eps;
};

// A guide with edges (noise over a few flat regions) and a 0/1 dab map.
void MakeInputs(const FilterCase& c, cv::Mat& guide, cv::Mat& source)
{
    cv::RNG rng(uint64(c.width) * 7919u + uint64(c.height));
    guide = cv::Mat(c.height, c.width, CV_8UC3, cv::Scalar(40, 120, 200));
    cv::rectangle(guide, cv::Rect(c.width / 3, 0, c.width / 3 + 1, c.height), cv::Scalar(220, 60, 10), cv::FILLED);
    cv::Mat noise(guide.size(), CV_8UC3);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 30);
    guide += noise;
    cv::Mat dab(c.height, c.width, CV_8U, cv::Scalar(0));
    cv::circle(dab, cv::Point(c.width / 2, c.height / 2), std::max(1, std::min(c.width, c.height) / 4), cv::Scalar(1),
               cv::FILLED);
    dab.convertTo(source, CV_32F);
}

} // namespace

TEST(VLGuidedFilter, EqualsTheContributedModuleBitForBit)
{
    const FilterCase cases[] = {
        {1, 1, 8, 200.0},     // smaller than the window
        {17, 9, 8, 200.0},    // odd sizes, window wider than the picture
        {300, 200, 8, 200.0}, // quick selection's settings
        {301, 157, 2, 0.01},  // a narrow window, a small eps
        {64, 640, 20, 50.0},  // tall
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " r " << c.radius << " eps " << c.eps);
        cv::Mat guide, source;
        MakeInputs(c, guide, source);
        cv::Mat expected;
        cv::ximgproc::guidedFilter(guide, source, expected, c.radius, c.eps, -1);

        cv::Mat loaded;
        QString error;
        ASSERT_TRUE(VLGuidedFilter::Run(guide, source, loaded, c.radius, c.eps, &error)) << error.toStdString();
        ASSERT_EQ(loaded.type(), CV_32F);
        ASSERT_EQ(loaded.size(), expected.size());
        EXPECT_EQ(cv::norm(loaded, expected, cv::NORM_INF), 0.0);

        // A view inside a larger picture (steps wider than the rows).
        cv::Mat wideGuide(c.height + 2, c.width + 5, CV_8UC3, cv::Scalar(0, 0, 0));
        cv::Mat wideSource(c.height + 2, c.width + 5, CV_32F, cv::Scalar(0));
        const cv::Rect inside(3, 1, c.width, c.height);
        guide.copyTo(wideGuide(inside));
        source.copyTo(wideSource(inside));
        cv::Mat fromViews;
        ASSERT_TRUE(VLGuidedFilter::Run(wideGuide(inside), wideSource(inside), fromViews, c.radius, c.eps));
        EXPECT_EQ(cv::norm(fromViews, expected, cv::NORM_INF), 0.0);
    }
}

TEST(VLGuidedFilter, ModuleIsLookedForInTheLibraryFolder)
{
    const QString path = VLGuidedFilter::ModulePath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/libguidedfilter.so"))) << path.toStdString();
    EXPECT_EQ(path, QStringLiteral(VL_GUIDED_FILTER_MODULE_FILE)) << "the built module";
}

TEST(VLGuidedFilter, ModuleThatCannotBeLoadedIsAClearError)
{
    cv::Mat guide, source;
    MakeInputs({20, 10, 8, 200.0}, guide, source);
    struct Missing
    {
        QString path;
        QString says;
    };
    const Missing missing[] = {
        {QStringLiteral("/nonexistent/folder/libguidedfilter.so"), QStringLiteral("cannot be loaded")},
        {QStringLiteral("libguidedfilter.so"), QStringLiteral("cannot be found")},
        {QString(), QStringLiteral("cannot be found")},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.path.toStdString());
        cv::Mat target;
        QString error;
        EXPECT_FALSE(VLGuidedFilter::RunWithModule(m.path, guide, source, target, 8, 200.0, &error));
        EXPECT_TRUE(error.contains(m.says)) << error.toStdString();
        if (m.path.startsWith(QLatin1Char('/'))) {
            EXPECT_TRUE(error.contains(m.path)) << error.toStdString();
        }
    }

    // Images of the wrong kinds are refused, not passed on.
    cv::Mat target;
    QString error;
    cv::Mat grey(10, 20, CV_8U, cv::Scalar(0));
    EXPECT_FALSE(VLGuidedFilter::RunWithModule(QStringLiteral(VL_GUIDED_FILTER_MODULE_FILE), grey, source, target, 8,
                                               200.0, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(VLGuidedFilter::RunWithModule(QStringLiteral(VL_GUIDED_FILTER_MODULE_FILE), guide, source, target, 8,
                                              200.0, &error))
        << error.toStdString();
}
