/*
 * Checks the preview cycle of KTAdjustmentWidget through a small subclass whose job adds a number
 * to red, so that a result shows which parameter value produced it. The tests fire the engine's
 * timers themselves and hold jobs at a gate, which lets them make changes, wait, cancel or clear
 * data at a known moment of a running job. Signal spies then count starts, published images and
 * Finished signals. The last group looks at the dialog frame, the preview switch and the style
 * sheet for slider grooves.
 */
#include "TuningTestSupport.h"
#include "VLTestSupport.h"

#include <KTOperationProgressDlg.h>
#include <VLApplication.h>
#include <VLDocumentView.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLinearGradient>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <gtest/gtest.h>

#include <thread>

namespace {

using TuningTest::Fire;
using TuningTest::Picture;

// A widget whose job adds `step` to red; its parameter lives in the job.
class FakeAdjustmentWidget : public KTAdjustmentWidget
{
public:
    explicit FakeAdjustmentWidget(bool dialog = true) : KTAdjustmentWidget(dialog)
    {
        GetUIContent()->setWindowTitle(QStringLiteral("Fake"));
    }
    void Change(int value)
    {
        // The step is stored before the signals, so a job started because of them already sees it.
        step = value;
        emit AboutUserParamsChanged();
        emit DataChanged();
    }
    QRect SelectionRect() const { return GetSelectionBoundingRect(); }
    int resets = 0;
    int step = 1;

private:
    void Reset() override { ++resets; }
    KTPreviewEngine::Kernel MakeJob() const override
    {
        // The step is copied into the job, so a later Change cannot alter a job that is already
        // running.
        const int add = step;
        return [add](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>*) {
            VLImageRGBA32 out = image.Clone(false);
            // QRect's bottom and right are the last row and column inside it, hence the inclusive
            // loops.
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const KTRGBA32i p = out.GetPixel(x, y);
                    // The sum is cut to eight bits, so red 255 with step 1 would wrap to 0; the
                    // tests keep to small values.
                    out.SetPixel(x, y, KTRGBA32i(quint8(p.r() + add), p.g(), p.b(), p.a()));
                }
            image = out;
            return true;
        };
    }
};

class AdjustmentWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { widget.SetImage(Picture(8, 8, false), VLImageRGBA32(), QPoint(), QRect()); }
    // The picture's first pixel has red 0 and each job starts from the source, so this returns the
    // step of the job that was published: 1 for step 1, and 9 after a change to 9 rather than a
    // running total.
    int Red() const { return widget.AdjustedImage().GetPixel(0, 0).r(); }
    void Pause() { Fire(widget.GetEngine()->RestartTimer()); }

    // Released (and the pool drained) before the widget goes.
    FakeAdjustmentWidget widget;
    TuningTest::JobGate jobs;
};

} // namespace

TEST_F(AdjustmentWidgetTest, ChangesRestartOneJobAfterThePauseAndStaleResultsAreDropped)
{
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    QSignalSpy started(widget.GetEngine(), &KTPreviewEngine::ProcessingStarted);
    Pause();
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(Red(), 1);

    // Three changes re-arm the pause; one job follows it.
    for (int value : {2, 3, 4}) {
        widget.Change(value);
        // No events are processed between these changes, so the 50 ms timer cannot run out by
        // itself and the count below stays at the one earlier start.
        EXPECT_TRUE(widget.GetEngine()->RestartTimer()->isActive());
        EXPECT_EQ(widget.GetEngine()->RestartTimer()->interval(), 50);
    }
    EXPECT_EQ(started.count(), 1);
    jobs.Hold();
    Pause();
    EXPECT_EQ(started.count(), 2);
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));

    // A change while the job runs: its result is dropped, one more job runs.
    widget.Change(9);
    Pause();
    // Attached before the gate opens, so the start that follows the held job cannot be missed.
    QSignalSpy restarted(widget.GetEngine(), &KTPreviewEngine::ProcessingStarted);
    jobs.gate.release();
    // The stale job's end (on the GUI thread) starts the next one.
    ASSERT_TRUE(restarted.wait(VLTest::Scaled(10000)));
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));
    // Still only the image for step 1: the held job carried step 4, and the change to 9 made its
    // result stale.
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(started.count(), 3);
    jobs.gate.release();
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(ready.count(), 2);
    EXPECT_EQ(Red(), 9);
}

TEST_F(AdjustmentWidgetTest, WaitingAnswersAtOnceWhenIdleAndOtherwiseEndsWithOneFinished)
{
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    Pause();
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    QSignalSpy finished(&widget, &KTAdjustmentWidget::Finished);
    EXPECT_TRUE(widget.WaitForProcessingFinished(false));
    EXPECT_TRUE(widget.WaitForProcessingFinished(true));
    // Delivers queued events first, so that a count of 0 really means no Finished was sent rather
    // than one still waiting in the queue.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(finished.count(), 0);
    // Clears the cancel flag in case waiting with true has set it; while it is set, a change would
    // not arm the restart timer.
    widget.SetCancelProcessing(false);

    // A short job: false, then Finished(1) without a dialog; a second wait
    // meanwhile answers false and adds no Finished.
    jobs.Hold();
    widget.Change(5);
    EXPECT_FALSE(widget.WaitForProcessingFinished(false));
    // Blocks this thread without running its event loop, so the pause timer cannot have fired. The
    // job must have been started by the wait call itself.
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));
    EXPECT_FALSE(widget.WaitForProcessingFinished(false));
    jobs.gate.release();
    ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    // Gives a second Finished the chance to arrive before the count is checked.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 1);
    EXPECT_EQ(widget.GetEngine()->ProgressDialog(), nullptr);
    EXPECT_EQ(Red(), 5);
}

TEST_F(AdjustmentWidgetTest, ALongWaitShowsTheNamedDialogWhoseCancelGivesFinishedZero)
{
    jobs.Hold();
    Pause();
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));
    QSignalSpy finished(&widget, &KTAdjustmentWidget::Finished);
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    ASSERT_FALSE(widget.WaitForProcessingFinished(false));
    // Stands in for the long wait, so the progress dialog appears while the job is still held.
    Fire(widget.GetEngine()->ProgressTimer());
    KTOperationProgressDlg* dialog = widget.GetEngine()->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    // The label is the content's window title, set in the fake's constructor, with a colon added.
    EXPECT_EQ(dialog->GetProgressLabel(), QStringLiteral("Fake:"));
    // Cancelled before the gate opens, so the job ends only after the cancel. That is why Finished
    // carries 0 and no image is published.
    dialog->Reject();
    jobs.gate.release();
    ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(ready.count(), 0);
}

TEST_F(AdjustmentWidgetTest, WaitingWithCancelPublishesNothingAndNothingStartsUntilTheFlagIsCleared)
{
    jobs.Hold();
    Pause();
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));
    QSignalSpy finished(&widget, &KTAdjustmentWidget::Finished);
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    // Created after the held job began, so that start is not counted and the final 0 covers
    // everything from here on.
    QSignalSpy started(widget.GetEngine(), &KTPreviewEngine::ProcessingStarted);
    EXPECT_FALSE(widget.WaitForProcessingFinished(true));
    EXPECT_TRUE(widget.IsCancelProcessing());
    jobs.gate.release();
    ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(ready.count(), 0);

    // The cancel flag outlives the job it stopped: this change does not arm the timer, while the
    // next one, after the flag is cleared, does.
    widget.Change(3);
    EXPECT_FALSE(widget.GetEngine()->RestartTimer()->isActive());
    widget.SetCancelProcessing(false);
    widget.Change(4);
    EXPECT_TRUE(widget.GetEngine()->RestartTimer()->isActive());
    widget.SetCancelProcessing(true);
    // Clearing the data also drops the flag, so a new source would not begin in a cancelled state.
    widget.ClearData();
    EXPECT_FALSE(widget.IsCancelProcessing());
    EXPECT_EQ(started.count(), 0);
}

TEST_F(AdjustmentWidgetTest, ClearDataKeepsTheSelectionAndAnEmptySourceStartsNothing)
{
    VLImageRGBA32 mask(4, 4);
    mask.Fill(0xFF000000u);
    widget.SetImage(Picture(8, 8, false), mask, QPoint(1, 1), QRect(0, 0, 4, 4));
    QSignalSpy source(&widget, &KTAdjustmentWidget::SourceChanged);
    widget.ClearData();
    EXPECT_EQ(source.count(), 1);
    EXPECT_EQ(widget.resets, 1);
    EXPECT_TRUE(widget.SourceImage().IsEmpty());
    // Only the source is gone; the selection's rectangle is the one passed to SetImage.
    EXPECT_EQ(widget.SelectionRect(), QRect(0, 0, 4, 4));
    widget.Change(2);
    EXPECT_FALSE(widget.GetEngine()->IsProcessing());

    // Panel mode previews nothing.
    FakeAdjustmentWidget panel(false);
    panel.SetImage(Picture(8, 8, false), VLImageRGBA32(), QPoint(), QRect());
    panel.Change(2);
    EXPECT_FALSE(panel.GetEngine()->IsProcessing());
    EXPECT_EQ(panel.findChild<QProgressBar*>(), nullptr);
}

// A new source after ClearData, while the old job still runs, gets its own
// preview once that job ends.
TEST_F(AdjustmentWidgetTest, ANewSourceAfterClearDataPreviewsWhileTheOldJobEnds)
{
    jobs.Hold();
    Pause();
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));
    widget.ClearData();
    VLImageRGBA32 next(4, 4);
    // Differs from the old picture in size and in red, so the result can be told apart: 4 by 4
    // pixels, and 50 plus the default step of 1 makes 51.
    next.Fill(KTRGBA32i(50, 0, 0).value);
    widget.SetImage(next, VLImageRGBA32(), QPoint(), QRect());
    Pause();
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    // The hook is removed before the held job is let go, so the next job runs through without
    // needing a second release.
    KTPreviewEngine::SetRunHook({});
    jobs.gate.release();
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(widget.AdjustedImage().Size(), QSize(4, 4));
    EXPECT_EQ(Red(), 51);
}

// A widget destroyed while its job runs cancels and waits for it.
TEST(AdjustmentWidgetLifetimeTest, DestroyingTheWidgetDuringAJobWaitsForIt)
{
    TuningTest::JobGate jobs;
    jobs.Hold();
    auto* widget = new FakeAdjustmentWidget;
    widget->SetImage(Picture(64, 64, true), VLImageRGBA32(), QPoint(), QRect());
    Fire(widget->GetEngine()->RestartTimer());
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));
    // The release has to come from another thread: the delete below blocks this one until the job
    // ends, and the job is waiting at the gate. Releasing after the delete would never be reached.
    // It does not matter which of the two happens first.
    std::thread release([&jobs] { jobs.gate.release(); });
    delete widget;
    release.join();
}

TEST(AdjustmentWidgetFrameTest, TheDialogFrameHasItsNamedPartsAndButtons)
{
    FakeAdjustmentWidget widget;
    EXPECT_EQ(widget.objectName(), QStringLiteral("AdjustmentDialogBase"));
    auto* bar = widget.findChild<QProgressBar*>(QStringLiteral("FILTERPROGRESS"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_EQ(bar->maximumHeight(), 2);
    EXPECT_NE(widget.findChild<QWidget*>(QStringLiteral("m_pContent")), nullptr);
    auto* preview = widget.findChild<QCheckBox*>(QStringLiteral("m_pPreviewSlider"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->text(), QStringLiteral("Hide preview slider"));
    auto* buttons = widget.findChild<QDialogButtonBox*>(QStringLiteral("m_pButtons"));
    ASSERT_NE(buttons, nullptr);
    QSignalSpy ok(&widget, &KTAdjustmentWidget::Ok);
    QSignalSpy cancel(&widget, &KTAdjustmentWidget::Cancel);
    buttons->button(QDialogButtonBox::Ok)->click();
    buttons->button(QDialogButtonBox::Cancel)->click();
    // Reset goes to the widget's own Reset, which the counter shows, and adds nothing to the Ok
    // and Cancel counts.
    buttons->button(QDialogButtonBox::Reset)->click();
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(widget.resets, 1);
}

TEST(AdjustmentWidgetFrameTest, ThePreviewSwitchFollowsTheUserValueAndDrivesTheView)
{
    for (bool hidden : {true, false}) {
        // Set before the widget exists, since the check box is expected to show the stored value
        // once the view is given. Both start values are tried, so a fixed state of the box cannot
        // pass.
        VLApplication::SetUserValue(VLApplication::PreviewSplitter, hidden);
        VLDocumentView view;
        view.CreatePreview();
        FakeAdjustmentWidget widget;
        widget.SetView(&view);
        auto* preview = widget.findChild<QCheckBox*>(QStringLiteral("m_pPreviewSlider"));
        EXPECT_EQ(preview->isChecked(), hidden);
        preview->toggle();
        EXPECT_EQ(VLApplication::GetUserValue(VLApplication::PreviewSplitter).toBool(), !hidden);
        // Without a view the box can still be toggled, but the stored value must stay as the
        // earlier toggle left it.
        widget.SetView(nullptr);
        preview->toggle();
        EXPECT_EQ(VLApplication::GetUserValue(VLApplication::PreviewSplitter).toBool(), !hidden);
    }
}

TEST(AdjustmentWidgetFrameTest, TheGrooveGradientListsItsStops)
{
    QLinearGradient gradient;
    gradient.setColorAt(0, QColor(255, 0, 0));
    gradient.setColorAt(1, QColor(0, 0, 255));
    // The whole text is compared, so a change in spacing, stop order or number format fails here
    // as well.
    EXPECT_EQ(KTAdjustmentWidget::GrooveGradientSheet(gradient),
              QStringLiteral("QSlider::groove:horizontal{border: 0px solid;height: 4px;border-radius: 2px;"
                             "background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, "
                             "stop: 0 rgb(255, 0, 0), stop: 1 rgb(0, 0, 255));}"));
    QSlider slider(Qt::Horizontal);
    KTAdjustmentWidget::SetGrooveGradient(&slider, gradient);
    EXPECT_EQ(slider.styleSheet(), KTAdjustmentWidget::GrooveGradientSheet(gradient));
}
