// The histogram: counts, ranges and signals from each kind of source, merged
// and deferred counts, the level under the pointer (also at ratio 2) and the
// bars' heights.

#include "HistogramWidget.h"
#include "PanelTestSupport.h"
#include "VLGuiTestHelpers.h"

#include <QCursor>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

// Feeds the histogram widget images of one or two known colours and checks the counts it makes
// from them. Counting is asynchronous, so a test sets a source, lets SettleRenders finish the work
// and only then reads counts, ranges or pixels. Signal spies are attached before the action whose
// signals they count. Pointer tests send mouse events straight to the widget, whose width of 256
// makes the x position equal to the level. A gate on the render tasks lets one test hold a count
// open and see how many more follow.
class HistogramWidgetTest : public PanelDocumentTest
{
protected:
    // A shown widget of 256 x 100 logical pixels.
    static std::unique_ptr<HistogramWidget> ShownWidget()
    {
        // One logical pixel of width stands for one level, so resizing this widget would break the
        // pointer and bar tests. It must be shown, because a hidden widget puts its count off.
        auto widget = std::make_unique<HistogramWidget>();
        widget->resize(256, 100);
        widget->show();
        return widget;
    }
};

void MoveTo(QWidget& widget, int x)
{
    // The event goes straight to the widget and is handled before sendEvent returns, so spies can
    // be read at once. The real cursor stays where it is.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

} // namespace

TEST_F(HistogramWidgetTest, PureRedGivesItsTablesAndRangesFromEverySource)
{
    const VLImageRGBA32 red = Filled(10, 10, 0xFFFF0000u);
    KTSharedImage<VLImageRGBA32> tiled(red);
    KTSharedImage<QImage> flat(QImage(10, 10, QImage::Format_RGB32));
    // The QImage constructor leaves the pixels uninitialised, so the fill has to come before any
    // widget counts them.
    flat.GetImage().fill(QColor(255, 0, 0));
    KTDocumentInterface* document = DocumentOf(red);
    // The functions capture the images by reference; the images are declared first and so outlive
    // the widgets made in the loop.
    const std::pair<const char*, std::function<void(HistogramWidget&)>> sources[] = {
        {"tiled", [&](HistogramWidget& w) { w.SetImage(&tiled); }},
        {"flat", [&](HistogramWidget& w) { w.SetImage(&flat); }},
        {"document", [&](HistogramWidget& w) { w.SetDocument(document); }},
    };
    for (const auto& source : sources) {
        // A new widget for each source starts from a count of 0. A reused one would hold 100
        // already, and an unchanged count is not announced.
        auto widget = ShownWidget();
        QSignalSpy counted(widget.get(), &HistogramWidget::CountChanged);
        QSignalSpy complete(widget.get(), &HistogramWidget::HistogrammComplete);
        source.second(*widget);
        SettleRenders();
        SCOPED_TRACE(source.first);
        EXPECT_EQ(widget->GetPixelsCount(), 100);
        ASSERT_EQ(counted.count(), 1);
        EXPECT_EQ(counted[0][0].toInt(), 100);
        EXPECT_EQ(complete.count(), 1);
        EXPECT_EQ(widget->GetCount(HistogramWidget::RedChannel, 255), 100);
        EXPECT_EQ(widget->GetCount(HistogramWidget::GreenChannel, 0), 100);
        EXPECT_EQ(widget->GetCount(HistogramWidget::BlueChannel, 0), 100);
        // Pure red has a luminance of about 0.299 x 255 = 76.2, hence level 76.
        EXPECT_EQ(widget->GetCount(HistogramWidget::LuminanceChannel, 76), 100);
        const std::pair<HistogramWidget::HistogrammChannel, std::pair<int, int>> ranges[] = {
            {HistogramWidget::RedChannel, {255, 255}},
            {HistogramWidget::GreenChannel, {0, 0}},
            {HistogramWidget::BlueChannel, {0, 0}},
            {HistogramWidget::LuminanceChannel, {76, 76}},
        };
        for (const auto& range : ranges) {
            // The -1 is no level, so a range that was never written shows up as a mismatch.
            int min = -1, max = -1;
            widget->GetRange(range.first, min, max);
            EXPECT_EQ(std::make_pair(min, max), range.second) << range.first;
        }
        // Without a channel argument the range covers the shown channels: red lies at 255, green
        // and blue at 0, together 0 to 255.
        int min = -1, max = -1;
        widget->GetRange(min, max);
        EXPECT_EQ(std::make_pair(min, max), std::make_pair(0, 255)) << "channel 7 unites red, green and blue";
        widget->GetRange(HistogramWidget::ShowLuminance, min, max);
        EXPECT_EQ(std::make_pair(min, max), std::make_pair(76, 76));
        // An unknown channel must leave both outputs untouched, which only a start value that no
        // range can give will prove.
        min = max = -7;
        widget->GetRange(HistogramWidget::ColorChannel(8), min, max);
        EXPECT_EQ(std::make_pair(min, max), std::make_pair(-7, -7));
        // A count without a channel adds up the shown ones: 100 green and 100 blue pixels at level
        // 0, while the 100 red ones sit at 255.
        EXPECT_EQ(widget->GetCount(0), 200) << "green and blue at level 0";
        // Levels just outside 0 to 255 count as 0 instead of reading beyond the tables.
        EXPECT_EQ(widget->GetCount(256), 0);
        EXPECT_EQ(widget->GetCount(-1), 0);
    }
}

TEST_F(HistogramWidgetTest, ChannelChangesEmitTheNewRangeOnlyWhenTheChannelChanges)
{
    KTSharedImage<VLImageRGBA32> image(Filled(4, 4, 0xFFFF0000u));
    auto widget = ShownWidget();
    widget->SetImage(&image);
    SettleRenders();
    QSignalSpy ranges(widget.get(), &HistogramWidget::CurrentLevelRangeChanged);
    // The widget starts with red, green and blue shown, so this sets what is set already and must
    // stay silent.
    widget->SetChannel(HistogramWidget::ShowRGB);
    EXPECT_EQ(ranges.count(), 0);
    widget->SetChannel(HistogramWidget::ShowRed);
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges[0][0].toInt(), 255);
    EXPECT_EQ(ranges[0][1].toInt(), 255);
    // The level count follows the shown channel: all 4 x 4 = 16 red values are at 255, and the
    // green and blue zeros no longer count at level 0.
    EXPECT_EQ(widget->GetCount(255), 16);
    EXPECT_EQ(widget->GetCount(0), 0);
}

TEST_F(HistogramWidgetTest, RequestsDuringACountMergeIntoOneAndAHiddenWidgetCountsWhenShown)
{
    KTSharedImage<VLImageRGBA32> image(Filled(8, 8, 0xFF102030u));
    auto widget = ShownWidget();
    {
        RenderTaskGate tasks(widget.get());
        tasks.Hold();
        widget->SetImage(&image);
        // The first count must be running before the loop asks again; otherwise the requests could
        // join that first count and nothing would be merged behind it.
        tasks.WaitForStart();
        for (int i = 0; i < 5; ++i)
            widget->RebuildHistogramm();
        tasks.Release();
        SettleRenders();
        // One task is the held count, the other the single repeat that stands for all five
        // requests made meanwhile.
        EXPECT_EQ(tasks.Count(), 2);
    }

    HistogramWidget hidden;
    hidden.resize(256, 100);
    RenderTaskGate tasks(&hidden);
    hidden.SetImage(&image);
    hidden.RebuildHistogramm();
    SettleRenders();
    // Both requests are only remembered while the widget is hidden; showing it then runs one count
    // for the two, over 8 x 8 = 64 pixels.
    EXPECT_EQ(tasks.Count(), 0);
    EXPECT_EQ(hidden.GetPixelsCount(), 0);
    hidden.show();
    SettleRenders();
    EXPECT_EQ(tasks.Count(), 1);
    EXPECT_EQ(hidden.GetPixelsCount(), 64);
}

TEST_F(HistogramWidgetTest, NoSourceCountsNothingAndDrawsNoBars)
{
    auto widget = ShownWidget();
    QSignalSpy counted(widget.get(), &HistogramWidget::CountChanged);
    widget->SetDocument(nullptr);
    SettleRenders();
    EXPECT_EQ(counted.count(), 0) << "the count was 0 already";
    EXPECT_EQ(widget->GetPixelsCount(), 0);
    const QImage picture = widget->grab().toImage();
    // Every 17th column is sampled close to the bottom edge, where even a low bar would show.
    for (int x = 0; x < picture.width(); x += 17)
        EXPECT_EQ(picture.pixel(x, picture.height() - 2), qRgb(0, 0, 0)) << x;
}

TEST_F(HistogramWidgetTest, BarsAreDrawnInProportionToTheLargestCount)
{
    // Red levels: one pixel at 0, three at 255; the bar of level 0 is a third
    // of the height.
    QImage picture(4, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, 0xFF000000u);
    for (int x = 1; x < 4; ++x)
        picture.setPixel(x, 0, 0xFFFF0000u);
    KTSharedImage<QImage> image(picture);
    auto widget = ShownWidget();
    // Only red is shown, since the zeros of green and blue would otherwise raise the count at
    // level 0 and change the proportions.
    widget->SetChannel(HistogramWidget::ShowRed);
    widget->SetImage(&image);
    SettleRenders();
    const QImage bars = widget->grab().toImage();
    const int h = bars.height();
    EXPECT_EQ(QColor(bars.pixel(0, h - 3)).red(), 255) << "a third of the largest count still shows";
    // Level 0 has 1 of at most 3 pixels, so its bar fills about 33 of 100 rows: the third row from
    // the bottom is inside it, the middle row above it.
    EXPECT_EQ(bars.pixel(0, h / 2), qRgb(0, 0, 0));
    EXPECT_EQ(QColor(bars.pixel(bars.width() - 1, 2)).red(), 255) << "the largest count reaches the top";
}

TEST_F(HistogramWidgetTest, PointerStatsChangeWithTheLevelAndEndWhenThePointerLeaves)
{
    KTSharedImage<VLImageRGBA32> image(Filled(4, 4, 0xFF808080u));
    auto widget = ShownWidget();
    widget->SetImage(&image);
    SettleRenders();
    QSignalSpy stats(widget.get(), &HistogramWidget::StatsChanged);
    QSignalSpy left(widget.get(), &HistogramWidget::StatsNoInfo);
    MoveTo(*widget, 128);
    // The second move stays on level 128 and must not report again.
    MoveTo(*widget, 128);
    ASSERT_EQ(stats.count(), 1);
    EXPECT_EQ(stats[0][0].toInt(), 128);
    EXPECT_EQ(stats[0][1].toInt(), 48) << "red, green and blue at 128";
    // Level 10 holds no pixel, yet it is another level and is reported with its count of 0.
    MoveTo(*widget, 10);
    EXPECT_EQ(stats.count(), 2);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget.get(), &leave);
    EXPECT_EQ(left.count(), 1);
    // Both start at 0 so that the expected -1, meaning no level, must have been written by the
    // call.
    int level = 0, count = 0;
    widget->GetCurrentStats(level, count);
    EXPECT_EQ(level, -1);
    EXPECT_EQ(count, -1);
}

// Changing the shown channels under a still pointer changes the count at
// its level: the host's readout must not keep the old channels' count.
TEST_F(HistogramWidgetTest, AChannelChangeUnderTheStillPointerReportsTheNewCount)
{
    KTSharedImage<VLImageRGBA32> image(Filled(4, 4, 0xFF808080u));
    auto widget = ShownWidget();
    widget->SetImage(&image);
    SettleRenders();
    // The pointer goes back where it was, so that no other test finds it
    // over a widget.
    const QPoint pointer = QCursor::pos();
    const auto restore = qScopeGuard([pointer] { QCursor::setPos(pointer); });
    // The real cursor is put on the same spot as the event that follows, so the widget finds level
    // 128 whichever of the two it goes by.
    QCursor::setPos(widget->mapToGlobal(QPoint(128, 10)));
    MoveTo(*widget, 128);
    // The spy starts after the move, so it sees only what the channel changes report.
    QSignalSpy stats(widget.get(), &HistogramWidget::StatsChanged);
    widget->SetChannel(HistogramWidget::ShowRed);
    ASSERT_EQ(stats.count(), 1);
    EXPECT_EQ(stats[0][0].toInt(), 128);
    EXPECT_EQ(stats[0][1].toInt(), 16) << "red alone at 128";
    int level = 0, count = 0;
    widget->GetCurrentStats(level, count);
    EXPECT_EQ(std::make_pair(level, count), std::make_pair(128, 16));
    // Green shows the same count there: nothing to report.
    widget->SetChannel(HistogramWidget::ShowGreen);
    EXPECT_EQ(stats.count(), 1);
}

// The device pixel ratio is fixed when the application starts: the test runs
// itself again with the screen scaled by 2 and by the fractional 1.25 and 1.5.
TEST_F(HistogramWidgetTest, LevelsUnderThePointerAtHighRatios)
{
    if (!VLGuiTest::InScaledChild()) {
        // The child process is told which test to run by this name, so renaming the test means
        // changing the string too.
        VLGuiTest::ExpectPassesWhenScaled(QStringLiteral("HistogramWidgetTest.LevelsUnderThePointerAtHighRatios"));
        return;
    }
    KTSharedImage<VLImageRGBA32> image(Filled(4, 4, 0xFF808080u));
    auto widget = ShownWidget();
    ASSERT_EQ(widget->devicePixelRatioF(), qgetenv("QT_SCALE_FACTOR").toDouble());
    widget->SetImage(&image);
    SettleRenders();
    QSignalSpy stats(widget.get(), &HistogramWidget::StatsChanged);
    // Positions are in logical pixels: at ratio 2, x 255 is device pixel 510 and must still give
    // level 255.
    MoveTo(*widget, 255);
    MoveTo(*widget, 128);
    ASSERT_EQ(stats.count(), 2);
    EXPECT_EQ(stats[0][0].toInt(), 255);
    EXPECT_EQ(stats[1][0].toInt(), 128);
}
