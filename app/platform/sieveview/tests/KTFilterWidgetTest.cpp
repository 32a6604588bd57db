/*
 * Checks the preview engine's timing, cancelling, selection mixing and waiting, and then the add
 * noise widget in both of its forms. The engine tests share a fixture whose kernel counts its runs
 * and whose run hook can stop a run at a gate, so the test thread decides when it goes on. Timer
 * signals are fired by hand instead of sitting out the delays. A held run needs one release of the
 * gate, and spies are set up before the step whose signals they count.
 */
#include "KTAddNoiseWidget.h"
#include "VLTestSupport.h"

#include <KTDialog.h>
#include <KTOperationProgressDlg.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpinBox>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

VLImageRGBA32 WidgetField(int width, int height, KTRGBA32i pixel)
{
    VLImageRGBA32 image(width, height);
    image.Fill(pixel.value);
    return image;
}

// The engine with a counting kernel (adds 1 to red) that a gate can hold.
class PreviewEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The offset is read while the kernel runs, so a test can change the outcome without
        // setting a new kernel. QRect's bottom() and right() are inclusive, hence the <= in the
        // loops.
        engine.SetKernel([this](VLImageRGBA32& image, const QRect& rect, const std::atomic<int>*) {
            runs.fetch_add(1);
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    KTRGBA32i p = image.GetPixel(x, y);
                    image.SetPixel(x, y, KTRGBA32i(p.r() + offset.load(), p.g(), p.b(), p.a()));
                }
            return true;
        });
    }
    void TearDown() override
    {
        // The hook goes first, so a run that starts late does not stop at the gate. Then the pool
        // is drained and the events its runs posted are delivered while the fixture still exists.
        KTPreviewEngine::SetRunHook({});
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    // Emits the timer's timeout by name, which starts the run at once instead of after
    // RestartDelay.
    void FirePause() { QMetaObject::invokeMethod(engine.RestartTimer(), "timeout"); }

    void HoldRuns()
    {
        // Each run reports its arrival through started and then blocks until the gate is released,
        // so acquiring started proves that a run is really under way.
        KTPreviewEngine::SetRunHook([this] {
            started.release();
            gate.acquire();
        });
    }

    // Declared first and therefore destroyed last, after the counters and semaphores that the
    // kernel and the hook refer to; TearDown has to end the runs before that.
    KTPreviewEngine engine;
    std::atomic<int> runs{0};
    std::atomic<int> offset{1};
    QSemaphore started;
    QSemaphore gate;
};

} // namespace

TEST_F(PreviewEngineTest, ARunStartsAfterThePauseAndGivesTheWholeImage)
{
    QSignalSpy ready(&engine, &KTPreviewEngine::ImageReady);
    engine.SetSource(WidgetField(30, 20, KTRGBA32i(10, 10, 10)), nullptr, QPoint(), QRect());
    EXPECT_TRUE(engine.RestartTimer()->isActive());
    EXPECT_EQ(engine.RestartTimer()->interval(), KTPreviewEngine::RestartDelay);
    // Setting the source only starts the pause; no run has happened yet.
    EXPECT_EQ(runs.load(), 0);
    FirePause();
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(engine.Result().Size(), QSize(30, 20));
    // The last pixel is checked to show that the whole image was covered: 10 + 1 = 11 in the
    // result, while the source keeps its 10.
    EXPECT_EQ(engine.Result().GetPixel(29, 19).r(), 11);
    EXPECT_EQ(engine.Source().GetPixel(29, 19).r(), 10);
    EXPECT_TRUE(engine.WaitForFinished(false));
}

// Changes while a run is held: the running one is overtaken, its result
// dropped, and only one more run follows the burst.
TEST_F(PreviewEngineTest, ABurstOfChangesKeepsOneRunInFlight)
{
    HoldRuns();
    QSignalSpy ready(&engine, &KTPreviewEngine::ImageReady);
    engine.SetSource(WidgetField(16, 16, KTRGBA32i(10, 10, 10)), nullptr, QPoint(), QRect());
    FirePause();
    // Waits until the first run stands at the gate; otherwise the changes below could arrive
    // before it and would not overtake anything.
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000)));
    for (int change = 2; change <= 5; ++change) {
        // Four changes, each with its pause ended at once, while the first run cannot move.
        offset.store(change);
        engine.Restart();
        FirePause();
    }
    // Created after the first run began, so it counts only the run that follows the burst.
    QSignalSpy restarted(&engine, &KTPreviewEngine::ProcessingStarted);
    gate.release();
    // The overtaken run's end (on the GUI thread) starts the one more run.
    ASSERT_TRUE(restarted.wait(VLTest::Scaled(10000)));
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000)));
    EXPECT_EQ(restarted.count(), 1);
    // A timeout of 0 looks without waiting: no second follow-up run has reached the gate.
    EXPECT_FALSE(started.tryAcquire(1, 0));
    gate.release();
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(ready.count(), 1);
    // 10 + 5 = 15, the offset of the last change; those in between left no result of their own.
    EXPECT_EQ(engine.Result().GetPixel(3, 3).r(), 15);
}

TEST_F(PreviewEngineTest, TheSelectionMixesTheResultIntoTheSource)
{
    QSignalSpy ready(&engine, &KTPreviewEngine::ImageReady);
    // Adding 100 to a red of 50 makes the share of the filtered image easy to read off.
    offset.store(100);
    VLImageRGBA32 mask(10, 10);
    mask.Fill(0u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            mask.SetPixel(x, y, KTRGBA32i(0, 0, 0, x < 5 ? 255 : 128));
    // The mask starts at (20, 10) of the layer.
    engine.SetSource(WidgetField(40, 30, KTRGBA32i(50, 50, 50)), &mask, QPoint(20, 10), QRect(0, 0, 10, 10));
    FirePause();
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    const VLImageRGBA32& result = engine.Result();
    // Outside the mask, which covers x 20 to 29 and y 10 to 19, the source's 50 stays. Layer pixel
    // (21, 11) is mask pixel (1, 1) with alpha 255 and gets the full 150. Pixel (27, 11) is mask
    // pixel (7, 1) with alpha 128, so 50 + 100 * 128 / 255 is about 100, with 1 allowed for
    // rounding.
    EXPECT_EQ(result.GetPixel(0, 0).r(), 50);
    EXPECT_EQ(result.GetPixel(21, 11).r(), 150);
    EXPECT_NEAR(result.GetPixel(27, 11).r(), 100, 1);
    EXPECT_EQ(result.GetPixel(35, 25).r(), 50);
}

TEST_F(PreviewEngineTest, WaitingReportsFinishedOnceWithItsCode)
{
    struct Case
    {
        const char* name;
        bool cancel;
        int code;
    };
    // Finished carries 1 for a run that completed and 0 for one that was cancelled.
    for (const Case& c : {Case{"let it finish", false, 1}, Case{"cancel", true, 0}}) {
        HoldRuns();
        engine.SetSource(WidgetField(8, 8, KTRGBA32i(1, 1, 1)), nullptr, QPoint(), QRect());
        QSignalSpy finished(&engine, &KTPreviewEngine::Finished);
        // A change still in its pause starts at once.
        EXPECT_FALSE(engine.WaitForFinished(false)) << c.name;
        ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000)));
        // Cancelled while the run is still held at the gate, so it cannot have completed first.
        if (c.cancel)
            engine.CancelProcessing();
        KTPreviewEngine::SetRunHook({});
        gate.release();
        ASSERT_TRUE(finished.wait(VLTest::Scaled(10000))) << c.name;
        // Delivers whatever is still queued, so that a second Finished would show up in the count.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(finished.count(), 1) << c.name;
        EXPECT_EQ(finished[0][0].toInt(), c.code) << c.name;
        // With the run over there is nothing left to wait for, and the call says so at once.
        EXPECT_TRUE(engine.WaitForFinished(false));
    }
}

// A wait beyond the timeout shows the progress dialog; its Cancel ends the
// run with code 0 and the dialog goes.
TEST_F(PreviewEngineTest, ALongWaitShowsTheProgressWhoseCancelStopsTheRun)
{
    HoldRuns();
    engine.SetSource(WidgetField(8, 8, KTRGBA32i(1, 1, 1)), nullptr, QPoint(), QRect());
    QSignalSpy finished(&engine, &KTPreviewEngine::Finished);
    ASSERT_FALSE(engine.WaitForFinished(false));
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000)));
    EXPECT_TRUE(engine.ProgressTimer()->isActive());
    EXPECT_EQ(engine.ProgressTimer()->interval(), KTPreviewEngine::ProgressTimeout);
    // Brings up the dialog without letting ProgressTimeout pass.
    QMetaObject::invokeMethod(engine.ProgressTimer(), "timeout");
    KTOperationProgressDlg* dialog = engine.ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Stands for the user's Cancel. The run is still held, so its code 0 below comes from this
    // rejection.
    dialog->Reject();
    KTPreviewEngine::SetRunHook({});
    gate.release();
    ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(engine.ProgressDialog(), nullptr);
}

// The shortcuts typed in the moment between the wait's start (OK, which
// holds the document and turns its commands off) and its dialog are kept as
// those typed while the dialog shows, and carried out in the order typed
// once the wait has ended.
TEST_F(PreviewEngineTest, ShortcutsTypedBeforeTheWaitsDialogComesAreCarriedOutAtItsEnd)
{
    QWidget window;
    window.show();
    // The window is a local object, so the pointer set here is taken back at the end of the test.
    KTDialog::SetTopLevelWidget(&window);
    QStringList fired;
    const auto action = [&](const char* keys, const char* name) {
        auto* entry = new QAction(&window);
        entry->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        // An application-wide shortcut would fire whichever window has the focus, so an empty list
        // later means the keys were really held back.
        entry->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(entry, &QAction::triggered, [&fired, name] { fired << QString::fromLatin1(name); });
        window.addAction(entry);
    };
    action("Ctrl+S", "save");
    action("Ctrl+Z", "undo");
    action("Ctrl+W", "close");
    const auto type = [&window](Qt::Key key) {
        // Sent directly to the window, so the key has been handled when the call returns.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(&window, &press);
    };

    HoldRuns();
    engine.SetSource(WidgetField(8, 8, KTRGBA32i(1, 1, 1)), nullptr, QPoint(), QRect());
    QSignalSpy finished(&engine, &KTPreviewEngine::Finished);
    ASSERT_FALSE(engine.WaitForFinished(false));
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(10000)));
    type(Qt::Key_S);
    type(Qt::Key_Z);
    // Gives a shortcut that was not held back the chance to fire before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.ProgressDialog(), nullptr) << "before the dialog comes";
    // The dialog comes and keeps the next one itself.
    QMetaObject::invokeMethod(engine.ProgressTimer(), "timeout");
    ASSERT_NE(engine.ProgressDialog(), nullptr);
    type(Qt::Key_W);
    EXPECT_TRUE(fired.isEmpty()) << "kept while the wait goes on";
    KTPreviewEngine::SetRunHook({});
    gate.release();
    ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    // Finished has been received but the kept shortcuts have not run; they come with the next pass
    // of the event loop, in the order typed, although two were caught before the dialog and one by
    // it.
    EXPECT_TRUE(fired.isEmpty()) << "not inside the caller's own work after the wait";
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, QStringList({"save", "undo", "close"}));
    KTDialog::SetTopLevelWidget(nullptr);
}

TEST(KTAddNoiseWidgetTest, ControlsRoundTripTheRecordAndTheDialogFormHasItsFrame)
{
    KTAddNoiseWidget widget(KTFilterWidgetBase::DialogForm);
    KTAddNoiseProcessing::Params params;
    params.amount = 64;
    params.distribution = KTAddNoiseProcessing::Uniform;
    params.monochromatic = true;
    params.seed = 321;
    QSignalSpy changed(&widget, &KTFilterWidgetBase::ValueChanged);
    widget.SetValue(params);
    EXPECT_EQ(widget.GetValue(), params);
    // Loading a record is silent, while setting the spin box below acts as an edit and is
    // announced exactly once.
    EXPECT_EQ(changed.count(), 0);
    widget.findChild<QSpinBox*>(QStringLiteral("Amount"))->setValue(12);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(widget.GetValue().amount, 12);

    ASSERT_NE(widget.findChild<QProgressBar*>(QStringLiteral("FILTERPROGRESS")), nullptr);
    auto* slider = widget.findChild<QCheckBox*>(QStringLiteral("PreviewSplitter"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->text(), QStringLiteral("Hide preview slider"));
    QSignalSpy ok(&widget, &KTFilterWidgetBase::Ok);
    QSignalSpy cancel(&widget, &KTFilterWidgetBase::Cancel);
    widget.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    widget.findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 1);
    widget.findChild<QPushButton*>(QStringLiteral("RESET"))->click();
    // The Reset button brings back all defaults, including the seed and distribution that were
    // loaded above.
    EXPECT_EQ(widget.GetValue(), KTAddNoiseProcessing::Params());

    KTAddNoiseWidget panel(KTFilterWidgetBase::PanelForm);
    // Searched by type without a name, so the panel form has no progress bar or push button
    // anywhere below it.
    EXPECT_EQ(panel.findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(panel.findChild<QPushButton*>(), nullptr);
}
