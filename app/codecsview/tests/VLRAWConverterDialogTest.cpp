// The RAW converter dialog over a fake processor: the exposure, wavelet and
// number tables, the preset list, changes collapsing into one further run,
// a preview out of memory, grey-card picking on the preview, and the
// multiplier triples of the processor interface.

#include "VLRAWConverterDialog.h"
#include "VLRAWProcessorStub.h"

#include <HistogramWidget.h>
#include <KTCommonComboBox.h>
#include <KTDocumentFactory.h>
#include <RectangleItem.h>
#include <VLDocumentView.h>
#include <VLTestSupport.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

using VLTest::NamedChild;

// Each test builds its own document factory, processor and dialog. Edits go through the widgets,
// as a user's would, and the results are read from the fields of the processor. Since a preview
// runs in another thread, tests call Finish after a change before they go on to the next.
class VLRAWConverterDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override { KTDocumentFactory::ReleaseInstance(); }

    // Waits for the dialog's running preview to end and be handled.
    static void Finish(VLRAWConverterDialog& dialog)
    {
        // The watcher is found by its type among the dialog's children, so the dialog needs to
        // have one of this type. A failed assertion leaves only this helper; the calling test goes
        // on.
        auto* watcher = dialog.findChild<QFutureWatcher<void>*>();
        ASSERT_TRUE(watcher);
        // The run may have ended with its events still queued; handling them lets the dialog take
        // the result.
        if (watcher->isFinished())
            QCoreApplication::processEvents();
        else {
            // No end is missed between the check and this line, since the signal comes through
            // this thread's event loop. The wait runs that loop, so slots connected directly to
            // the signal have run when it returns.
            QSignalSpy spy(watcher, &QFutureWatcher<void>::finished);
            ASSERT_TRUE(spy.wait(VLTest::Scaled(60000)));
        }
    }
};

} // namespace

TEST_F(VLRAWConverterDialogTest, NumbersExposureWaveletAndAberrations)
{
    // The second number is the most decimals to show; zeros at the end are dropped, so 8.0 with 3
    // gives "8".
    const std::tuple<double, int, const char*> numbers[] = {
        {2.5, 3, "2.5"}, {2.125, 3, "2.125"}, {8.0, 3, "8"}, {250.0, 0, "250"}, {5.6, 3, "5.6"}, {-1.25, 3, "-1.25"}};
    for (const auto& n : numbers)
        EXPECT_EQ(VLRAWConverterDialog::NumberToString(std::get<0>(n), std::get<1>(n)),
                  QString::fromLatin1(std::get<2>(n)));
    // Above zero the factor grows evenly by 4 over 100 steps: 50 gives 1 + 4 * 0.5 = 3. The lowest
    // setting stops at 0.0001, just above zero.
    const std::pair<int, double> exposures[] = {{-100, 0.0001}, {0, 1.0}, {100, 5.0}, {50, 3.0}};
    for (const auto& e : exposures)
        EXPECT_NEAR(VLRAWConverterDialog::Brightness(e.first), e.second, 1e-12) << e.first;

    // Declared before the dialog and so destroyed after it: the dialog calls the processor for as
    // long as it lives. The other tests keep this order.
    VLRAWProcessorStub processor;
    VLRAWConverterDialog dialog(processor);
    // Building the dialog alone develops nothing.
    EXPECT_EQ(processor.runs, 0);
    EXPECT_EQ(NamedChild<QLabel>(&dialog, "m_pShutter")->text(), QStringLiteral("   1 / 250 s"));
    EXPECT_EQ(NamedChild<QLabel>(&dialog, "m_pAperture")->text(), QStringLiteral("   f / 5.6"));
    EXPECT_EQ(NamedChild<QLabel>(&dialog, "m_pImageWidth")->text(), QStringLiteral("   80"));
    // The threshold is 100 + 9 * wavelet, so 50 gives 550. At 0 noise reduction is off, though the
    // threshold is still handed over as 100.
    const struct
    {
        int wavelet;
        bool noise;
        double threshold;
    } wavelets[] = {{100, true, 1000}, {0, false, 100}, {50, true, 550}};
    for (const auto& w : wavelets) {
        NamedChild<QSpinBox>(&dialog, "m_pWaveletNoise")->setValue(w.wavelet);
        // Checked before Finish: the settings reach the processor as part of the change, not when
        // the run ends.
        EXPECT_EQ(processor.noise, w.noise);
        EXPECT_EQ(processor.threshold, w.threshold);
        Finish(dialog);
    }
    NamedChild<QSpinBox>(&dialog, "m_pAberrationRM")->setValue(50);
    // The group is still unchecked, so the box's 50 has no effect yet.
    EXPECT_EQ(processor.aberRed, 1.0);
    Finish(dialog);
    NamedChild<QGroupBox>(&dialog, "m_pAberations")->setChecked(true);
    // Checking the group applies the value already in the box: 1 + 50 / 100000. Blue, left
    // untouched, stays at 1.
    EXPECT_DOUBLE_EQ(processor.aberRed, 1.0005);
    EXPECT_EQ(processor.aberBlue, 1.0);
    Finish(dialog);
    NamedChild<QSpinBox>(&dialog, "m_pBrightness")->setValue(-100);
    EXPECT_NEAR(processor.brightness, 0.0001, 1e-12);
    Finish(dialog);
}

TEST_F(VLRAWConverterDialogTest, PresetListAndCustomBalance)
{
    VLRAWProcessorStub bare;
    {
        // In a scope of its own, so this dialog is gone before the next one is built.
        VLRAWConverterDialog dialog(bare);
        auto* list = NamedChild<KTCommonComboBox>(&dialog, "m_pCustomWBPreset");
        // With no presets from the processor only the three fixed entries remain.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(0), QStringLiteral("As Shot"));
        EXPECT_EQ(list->itemText(1), QStringLiteral("Flat"));
        EXPECT_EQ(list->itemText(2), QStringLiteral("Custom"));
        EXPECT_EQ(list->currentIndex(), 2);
        EXPECT_EQ(NamedChild<QDoubleSpinBox>(&dialog, "m_pRedWB")->value(), 2.0);
    }
    VLRAWProcessorStub processor;
    processor.presets = 2;
    VLRAWConverterDialog dialog(processor);
    auto* list = NamedChild<KTCommonComboBox>(&dialog, "m_pCustomWBPreset");
    // The two presets stand between "As Shot" and "Flat", which moves "Flat" to index 3 and
    // "Custom" to 4. Code that picks an entry by index has to allow for this.
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->itemText(2), QStringLiteral("Preset 1"));
    NamedChild<QRadioButton>(&dialog, "m_pCustomBalance")->setChecked(true);
    Finish(dialog);
    EXPECT_EQ(processor.runs, 1);
    EXPECT_EQ(processor.mode, 3);
    // "Flat" develops with 1, 1, 1; a preset with its own; "Custom" nothing.
    list->setCurrentIndex(3);
    EXPECT_EQ(processor.red, 1.0);
    EXPECT_EQ(processor.blue, 1.0);
    Finish(dialog);
    list->setCurrentIndex(2);
    EXPECT_EQ(processor.red, 2.0);
    EXPECT_EQ(processor.blue, 2.0);
    Finish(dialog);
    // "Custom" only marks the multipliers as the user's own. Choosing it changes no value, so the
    // count of runs must stay.
    const int before = processor.runs;
    list->setCurrentIndex(4);
    EXPECT_EQ(processor.runs, before);
    // A multiplier edited under a preset switches the list to "Custom".
    list->setCurrentIndex(1);
    Finish(dialog);
    NamedChild<QDoubleSpinBox>(&dialog, "m_pRedWB")->setValue(4.25);
    // The list follows the edit without putting other multipliers back: red stays at 4.25 on the
    // next line.
    EXPECT_EQ(list->currentIndex(), 4);
    EXPECT_EQ(processor.red, 4.25);
    EXPECT_EQ(NamedChild<QSlider>(&dialog, "m_pRedWBSlider")->value(), 4250);
    Finish(dialog);
    // Moving the gamma slider switches the gamma list to "Custom".
    NamedChild<QSlider>(&dialog, "m_pGammaGSlider")->setValue(3000);
    // The last entry of the gamma list, "Custom"; the slider counts thousandths, so 3000 is 3.0.
    EXPECT_EQ(NamedChild<KTCommonComboBox>(&dialog, "m_pGammaPreset")->currentIndex(), 5);
    EXPECT_EQ(processor.gamma, 3.0);
    Finish(dialog);
    NamedChild<KTCommonComboBox>(&dialog, "m_pGammaPreset")->setCurrentIndex(3);
    // A gamma preset sets two values together, the gamma and its slope.
    EXPECT_EQ(processor.gamma, 2.4);
    EXPECT_EQ(processor.slope, 12.9);
    Finish(dialog);
}

TEST_F(VLRAWConverterDialogTest, ChangesDuringARunGiveOneFurtherRunAndOutOfMemoryRejects)
{
    VLRAWProcessorStub processor;
    // Makes a run wait at the gate until the test releases it, so that changes can be made while
    // it surely goes on.
    processor.hold = true;
    VLRAWConverterDialog dialog(processor);
    auto* exposure = NamedChild<QSpinBox>(&dialog, "m_pBrightness");
    exposure->setValue(10);
    // Waits until the worker is inside the run. No events are handled here, so the dialog cannot
    // take note of an end in the meantime.
    while (processor.runs < 1)
        QThread::yieldCurrentThread();
    exposure->setValue(20);
    exposure->setValue(30);
    NamedChild<QRadioButton>(&dialog, "m_pAuto")->setChecked(true);
    // Three changes have come during the run and none has started another.
    EXPECT_EQ(processor.runs, 1);
    // Ends the held run; Finish then handles its end, and the dialog starts the further run from
    // there.
    processor.gate.release();
    Finish(dialog);
    // The further run starts at once with the last values.
    EXPECT_EQ(processor.mode, 1);
    // 1 + 4 * 30 / 100: the value 20 in between was never developed.
    EXPECT_DOUBLE_EQ(processor.brightness, 2.2);
    processor.hold = false;
    // The further run may have reached the gate before hold was cleared, so it needs a release of
    // its own to end.
    processor.gate.release();
    Finish(dialog);
    // Four changes in all, two runs.
    EXPECT_EQ(processor.runs, 2);

    // A change made while a run goes on reaches the processor once the
    // accepted dialog has waited for it.
    processor.hold = true;
    exposure->setValue(40);
    while (processor.runs < 3)
        QThread::yieldCurrentThread();
    exposure->setValue(100);
    // The gate is released only after this call and in the same thread, so Accept has to return
    // while the run still goes on; waiting inside it would block for good.
    dialog.Accept();
    processor.gate.release();
    dialog.WaitForFinished();
    // Exposure 100, set during the run, gives 1 + 4 = 5 and not the 2.6 of the held run's 40.
    EXPECT_DOUBLE_EQ(processor.brightness, 5.0);
    // The marked run is dropped, also once events are handled.
    processor.hold = false;
    // Delivers the end of the run, which would otherwise start a further one for the pending
    // change.
    QCoreApplication::processEvents();
    EXPECT_EQ(processor.runs, 3);

    VLRAWProcessorStub failing;
    VLRAWConverterDialog rejected(failing);
    QSignalSpy spy(&rejected, &KTDialog::Rejected);
    rejected.Show();
    // Set once the dialog is shown, so that it is the run started next that ends with this status.
    failing.status = 64;
    NamedChild<QRadioButton>(&rejected, "m_pAuto")->setChecked(true);
    Finish(rejected);
    EXPECT_EQ(spy.count(), 1);
    // The result is the same 0 that a cancelled dialog gives.
    EXPECT_EQ(rejected.Result(), 0);
}

TEST_F(VLRAWConverterDialogTest, GreyCardPickedOnThePreview)
{
    VLRAWProcessorStub processor;
    VLRAWConverterDialog dialog(processor);
    // Picking is done in grey-card mode, so this comes before any mouse event.
    NamedChild<QRadioButton>(&dialog, "m_pGreyCard")->setChecked(true);
    Finish(dialog);
    auto* view = dialog.findChild<QGraphicsView*>(QStringLiteral("m_pDocumentView"));
    ASSERT_TRUE(view);
    QGraphicsScene* scene = view->scene();
    // Sends the event straight to the scene, in scene coordinates and handled before the call
    // returns. As in Qt's own events, a move names no button of its own and only lists those held
    // down.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        QCoreApplication::sendEvent(scene, &event);
    };
    const auto boxes = [&] {
        return QRect(NamedChild<QSpinBox>(&dialog, "m_pGreyCardX")->value(),
                     NamedChild<QSpinBox>(&dialog, "m_pGreyCardY")->value(),
                     NamedChild<QSpinBox>(&dialog, "m_pGreyCardW")->value(),
                     NamedChild<QSpinBox>(&dialog, "m_pGreyCardH")->value());
    };
    // Before anything is picked the card is the whole image: a preview of 40 x 30, doubled.
    EXPECT_EQ(boxes(), QRect(0, 0, 80, 60));
    // A click picks one preview pixel: 2 x 2 of the full-size image.
    int runs = processor.runs;
    send(QEvent::GraphicsSceneMousePress, QPointF(10.2, 5.4), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, QPointF(10.2, 5.4), Qt::NoButton);
    // (10.2, 5.4) lies in preview pixel (10, 5); position and size are doubled.
    EXPECT_EQ(boxes(), QRect(20, 10, 2, 2));
    EXPECT_EQ(processor.card, QRect(20, 10, 2, 2));
    Finish(dialog);
    EXPECT_EQ(processor.runs, runs + 1);
    // The same rectangle again develops nothing.
    send(QEvent::GraphicsSceneMousePress, QPointF(10, 5), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, QPointF(10, 5), Qt::NoButton);
    // (10, 5) and (10.2, 5.4) fall in the same pixel, so the rectangle is equal and no run starts.
    EXPECT_EQ(processor.runs, runs + 1);
    // A drag past the edge is cut to the image; one wholly outside changes
    // nothing.
    send(QEvent::GraphicsSceneMousePress, QPointF(30, 20), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, QPointF(60, 50), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, QPointF(60, 50), Qt::NoButton);
    // The drag runs to (60, 50), but the preview ends at 40 x 30. What remains is 10 x 10 from
    // (30, 20), doubled.
    EXPECT_EQ(boxes(), QRect(60, 40, 20, 20));
    Finish(dialog);
    runs = processor.runs;
    // Both ends lie right of and below the preview, so nothing is left after cutting and the
    // former card stays.
    send(QEvent::GraphicsSceneMousePress, QPointF(50, 40), Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, QPointF(70, 45), Qt::NoButton);
    EXPECT_EQ(boxes(), QRect(60, 40, 20, 20));
    EXPECT_EQ(processor.runs, runs);
}

// The camera's data reads as the file gives it: an exposure that is no
// whole fraction of a second in seconds, a figure the file lacks blank.
TEST_F(VLRAWConverterDialogTest, CameraDataAsTheFileGivesIt)
{
    // The fraction form needs 1 / time to be whole: 1 / 0.4 is 2.5, so 0.4 s is shown in seconds.
    // One third passes, although its double is not exact.
    const std::pair<double, const char*> shutters[] = {
        {1.0 / 250, "   1 / 250 s"}, {0.5, "   1 / 2 s"},   {1.0 / 3, "   1 / 3 s"}, {0.4, "   0.4 s"},
        {0.8, "   0.8 s"},         {0.3, "   0.3 s"},     {2.0, "   2 s"},         {1.3, "   1.3 s"}};
    for (const auto& s : shutters) {
        VLRAWProcessorStub processor;
        processor.shutter = s.first;
        VLRAWConverterDialog dialog(processor);
        EXPECT_EQ(NamedChild<QLabel>(&dialog, "m_pShutter")->text(), QString::fromLatin1(s.second)) << s.first;
    }
    VLRAWProcessorStub bare;
    bare.vendor.clear();
    bare.model.clear();
    // Zero stands for a figure the file lacks. The shutter text must not divide by it.
    bare.iso = bare.aperture = bare.shutter = bare.focalLength = 0;
    VLRAWConverterDialog dialog(bare);
    // Trimmed, because the texts begin with three spaces that may remain when there is no value.
    for (const char* name : {"m_pVendor", "m_pModel", "m_pFocalLength", "m_pAperture", "m_pShutter", "m_pISO"})
        EXPECT_TRUE(NamedChild<QLabel>(&dialog, name)->text().trimmed().isEmpty()) << name;
    EXPECT_EQ(NamedChild<QLabel>(&dialog, "m_pImageWidth")->text(), QStringLiteral("   80"));
}

// The histogram counts the shown preview, and the next preview after it.
TEST_F(VLRAWConverterDialogTest, HistogramCountsThePreview)
{
    VLRAWProcessorStub processor;
    VLRAWConverterDialog dialog(processor);
    auto* histogram = dialog.findChild<HistogramWidget*>(QStringLiteral("m_pHistogram"));
    ASSERT_TRUE(histogram);
    // Connected before the dialog is shown, so that no count is missed.
    QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
    // Counts of an earlier composite may still arrive: the count that
    // matches ends the wait, a wait without any count fails.
    const auto countReaches = [&](HistogramWidget::HistogrammChannel channel, int level, int expected) {
        // The condition is looked at before waiting, so a count that has already arrived needs no
        // further signal.
        while (histogram->GetCount(channel, level) != expected)
            if (!complete.wait(VLTest::Scaled(60000)))
                return false;
        return true;
    };
    dialog.Show();
    // Blue is 140 in all 1200 preview pixels, so a full count also tells that the whole preview
    // was counted.
    ASSERT_TRUE(countReaches(HistogramWidget::BlueChannel, 140, 40 * 30));
    EXPECT_EQ(histogram->GetPixelsCount(), 40 * 30);
    // Red ramps over the columns, green over the rows.
    EXPECT_EQ(histogram->GetCount(HistogramWidget::RedChannel, 60), 30);
    // Each red level fills one column of 30 pixels, and the ramp skips 61. Each green level fills
    // one row of 40.
    EXPECT_EQ(histogram->GetCount(HistogramWidget::RedChannel, 61), 0);
    EXPECT_EQ(histogram->GetCount(HistogramWidget::GreenChannel, 93), 40);

    // Overwrites the processor's image while no run goes on: red 0x10, green 0x20, blue 0x30.
    for (int i = 0; i < 40 * 30; ++i)
        processor.image.Bits()[i].value = 0xFF102030u;
    // The exposure is changed only to start a run that fetches the new image.
    NamedChild<QSpinBox>(&dialog, "m_pBrightness")->setValue(10);
    Finish(dialog);
    EXPECT_TRUE(countReaches(HistogramWidget::BlueChannel, 0x30, 40 * 30));
    EXPECT_EQ(histogram->GetCount(HistogramWidget::RedChannel, 0x10), 40 * 30);
    dialog.Reject();
}

// Reset brings back the first values, whatever was changed before.
TEST_F(VLRAWConverterDialogTest, ResetGivesTheFirstValues)
{
    VLRAWProcessorStub processor;
    VLRAWConverterDialog dialog(processor);
    NamedChild<QRadioButton>(&dialog, "m_pCustomBalance")->setChecked(true);
    Finish(dialog);
    NamedChild<QDoubleSpinBox>(&dialog, "m_pRedWB")->setValue(3.5);
    Finish(dialog);
    NamedChild<QSpinBox>(&dialog, "m_pBrightness")->setValue(-40);
    Finish(dialog);
    NamedChild<KTCommonComboBox>(&dialog, "m_pGammaPreset")->setCurrentIndex(1);
    Finish(dialog);
    NamedChild<QSpinBox>(&dialog, "m_pWaveletNoise")->setValue(30);
    Finish(dialog);
    NamedChild<QGroupBox>(&dialog, "m_pAberations")->setChecked(true);
    Finish(dialog);
    // Comes after the group is checked, so this value really reaches the processor before the
    // reset.
    NamedChild<QSpinBox>(&dialog, "m_pAberrationBM")->setValue(-70);
    Finish(dialog);
    // One click puts back several settings at once; the checks below cover the processor's values
    // and the gamma list.
    NamedChild<QPushButton>(&dialog, "m_pReset")->click();
    Finish(dialog);
    EXPECT_EQ(processor.mode, VLRAWProcessor::WhiteBalanceAsShot);
    EXPECT_EQ(processor.brightness, 1.0);
    EXPECT_EQ(processor.gamma, 2.222);
    EXPECT_EQ(processor.slope, 4.5);
    EXPECT_FALSE(processor.noise);
    EXPECT_EQ(processor.aberRed, 1.0);
    EXPECT_EQ(processor.aberBlue, 1.0);
    EXPECT_EQ(processor.card, QRect(0, 0, 80, 60));
    EXPECT_EQ(NamedChild<KTCommonComboBox>(&dialog, "m_pGammaPreset")->currentIndex(), 4);
    // The custom multipliers are kept.
    EXPECT_EQ(processor.red, 3.5);
}

// The grey card's boxes show the full-size rectangle handed over, also for
// a photo wider than ten thousand pixels.
TEST_F(VLRAWConverterDialogTest, GreyCardBoxesShowWhatIsHandedOver)
{
    // Set before the dialog is built. Doubled, the width is 14000, past ten thousand.
    VLRAWProcessorStub processor;
    processor.outputWidth = 7000;
    processor.outputHeight = 5000;
    VLRAWConverterDialog dialog(processor);
    NamedChild<QRadioButton>(&dialog, "m_pGreyCard")->setChecked(true);
    Finish(dialog);
    EXPECT_EQ(processor.card, QRect(0, 0, 14000, 10000));
    const QRect boxes(NamedChild<QSpinBox>(&dialog, "m_pGreyCardX")->value(),
                      NamedChild<QSpinBox>(&dialog, "m_pGreyCardY")->value(),
                      NamedChild<QSpinBox>(&dialog, "m_pGreyCardW")->value(),
                      NamedChild<QSpinBox>(&dialog, "m_pGreyCardH")->value());
    // A spin box cuts a value above its maximum without notice, so a limit set too low would show
    // as a difference here.
    EXPECT_EQ(boxes, processor.card);
}

// On a screen of two device pixels to a point the scene counts half the
// preview's pixels: the frame over the preview stands on the picked card.
TEST_F(VLRAWConverterDialogTest, GreyCardFrameStandsOnThePickedCardOnADenseScreen)
{
    // In the child process the ratio is 2, so it passes over this block and does not start another
    // child.
    if (qApp->devicePixelRatio() < 2) {
        // The ratio is fixed when the application starts: the check runs in
        // a process of its own started with it.
        const QString name = QStringLiteral("VLRAWConverterDialogTest.GreyCardFrameStandsOnThePickedCardOnADenseScreen");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess child;
        child.setProcessEnvironment(environment);
        // Puts both output channels into one text, which the checks below search and print on
        // failure.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
        ASSERT_TRUE(child.waitForFinished(VLTest::Scaled(120000)));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: a filter that matches no test also ends with 0. The
        // name above must follow when this test is renamed.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
        return;
    }
    VLRAWProcessorStub processor;
    VLRAWConverterDialog dialog(processor);
    auto* view = dialog.findChild<VLDocumentView*>(QStringLiteral("m_pDocumentView"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetPixelRatio(), 2);
    NamedChild<QRadioButton>(&dialog, "m_pGreyCard")->setChecked(true);
    Finish(dialog);
    QGraphicsScene* scene = view->scene();
    RectangleItem* frame = nullptr;
    for (QGraphicsItem* item : scene->items())
        if (auto* rectangle = dynamic_cast<RectangleItem*>(item))
            frame = rectangle;
    ASSERT_TRUE(frame);
    // The preview's 40 x 30 pixels at two to a point.
    EXPECT_EQ(frame->rect(), QRectF(0, 0, 20, 15));
    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
        QGraphicsSceneMouseEvent event(type);
        // Doubled this is (10.2, 5.4), the same preview pixel as in the picking test above.
        event.setScenePos(QPointF(5.1, 2.7));
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
        QCoreApplication::sendEvent(scene, &event);
    }
    // Preview pixel (10, 5): 2 x 2 full-size pixels, half a point square.
    EXPECT_EQ(processor.card, QRect(20, 10, 2, 2));
    // Pixel (10, 5) halved is (5, 2.5), and one pixel is half a point wide.
    EXPECT_EQ(frame->rect(), QRectF(5, 2.5, 0.5, 0.5));
    Finish(dialog);
    NamedChild<QPushButton>(&dialog, "m_pReset")->click();
    // The frame is back as soon as the click returns, without waiting for the new preview.
    EXPECT_EQ(frame->rect(), QRectF(0, 0, 20, 15));
    Finish(dialog);
}

TEST(VLRAWProcessorTest, MultipliersAreNormalisedAndChecked)
{
    // An accepted triple is divided by its smallest value: 2, 4, 3 becomes 1, 2, 1.5. A refused
    // one, such as one with a zero, is left as it was.
    const struct
    {
        double in[3], out[3];
        bool ok;
    } cases[] = {
        {{2, 4, 3}, {1, 2, 1.5}, true},
        {{3, 1, 6}, {3, 1, 6}, false},
        {{0, 1, 2}, {0, 1, 2}, false},
    };
    for (const auto& c : cases) {
        // Copies, because the function writes its result into its arguments.
        double r = c.in[0], g = c.in[1], b = c.in[2];
        EXPECT_EQ(VLRAWProcessor::NormalizeMultipliers(r, g, b), c.ok);
        // Compared exactly: dividing by 2 loses nothing in a double.
        EXPECT_EQ(r, c.out[0]);
        EXPECT_EQ(g, c.out[1]);
        EXPECT_EQ(b, c.out[2]);
    }
}
