/*
 * Drives a VLSelectiveColorsWidget through child controls found by object name and checks what the
 * controls show, what GetValue returns and which signals arrive in which order. SelectiveRig
 * serves the interactive tests: its connections append a word to one shared list for each signal,
 * so a test clears that list before the step it wants to judge. The stream test works on the
 * parameter record alone. The last test holds a preview job at its start, edits the widget
 * meanwhile and compares the finished picture with a transformation built from the values set
 * before the edit.
 */
#include "TuningTestSupport.h"
#include "VLTestSupport.h"

#include <KTCommonComboBox.h>
#include <VLSelectiveColorsTransformation.h>
#include <VLSelectiveColorsWidget.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct SelectiveRig
{
    // Must stay the first member: members initialise in declaration order, and the initialisers
    // below search this widget's children.
    VLSelectiveColorsWidget widget{true};
    KTCommonComboBox* colors = widget.findChild<KTCommonComboBox*>(QStringLiteral("m_pColors"));
    VLSpinBox* cyan = widget.findChild<VLSpinBox*>(QStringLiteral("m_pCyan"));
    VLSlider* cyanSlider = widget.findChild<VLSlider*>(QStringLiteral("m_pCyanSlider"));
    QRadioButton* relative = widget.findChild<QRadioButton*>(QStringLiteral("m_pRelative"));
    QRadioButton* absolute = widget.findChild<QRadioButton*>(QStringLiteral("m_pAbsolute"));
    QStringList said;

    SelectiveRig()
    {
        // The lambdas capture this, so a rig has to stay where it was built; each test keeps it as
        // a local.
        QObject::connect(&widget, &VLAdjustmentWidget::AboutUserParamsChanged, [this] { said << "about"; });
        QObject::connect(&widget, &KTAdjustmentWidget::DataChanged, [this] { said << "data"; });
        QObject::connect(&widget, &VLSelectiveColorsWidget::ValueChanged, [this] { said << "value"; });
    }
};

} // namespace

TEST(VLSelectiveColorsWidgetTest, ANewWidgetShowsRedsAtZeroRelativeWithNineRanges)
{
    SelectiveRig rig;
    ASSERT_NE(rig.colors, nullptr);
    EXPECT_EQ(rig.colors->count(), 9);
    EXPECT_EQ(rig.colors->currentText(), QStringLiteral("Reds"));
    EXPECT_EQ(rig.colors->itemText(8), QStringLiteral("Blacks"));
    // The loop checks the pointer before use and streams the name, so a renamed child shows up by
    // name in the failure.
    for (const char* name : {"m_pCyan", "m_pMagenta", "m_pYellow", "m_pBlack"}) {
        auto* spin = rig.widget.findChild<VLSpinBox*>(QLatin1String(name));
        ASSERT_NE(spin, nullptr) << name;
        EXPECT_EQ(spin->value(), 0) << name;
        EXPECT_EQ(spin->suffix(), QStringLiteral("%"));
    }
    EXPECT_TRUE(rig.relative->isChecked());
    EXPECT_EQ(rig.widget.GetValue().list.size(), 9);
    EXPECT_EQ(rig.widget.GetValue().mode, SelectiveParamsList::Relative);
}

TEST(VLSelectiveColorsWidgetTest, EachRangeKeepsItsValuesAndOnlyUserChangesAnnounce)
{
    SelectiveRig rig;
    rig.cyanSlider->setValue(20);
    EXPECT_EQ(rig.cyan->value(), 20);
    // A value edit announces data before value, while the mode change and the reset further down
    // announce value before data. The exact lists pin both orders.
    EXPECT_EQ(rig.said, QStringList({"about", "data", "value"}));
    rig.said.clear();
    // Range 2 was never edited and shows 0; going back to range 0 brings the stored 20 again. The
    // list stays empty throughout, so loading a range into the controls must not count as a user
    // edit.
    rig.colors->setCurrentIndex(2);
    EXPECT_EQ(rig.cyan->value(), 0);
    rig.colors->setCurrentIndex(0);
    EXPECT_EQ(rig.cyan->value(), 20);
    EXPECT_EQ(rig.widget.GetValue().list[0].cyan, 20);
    EXPECT_TRUE(rig.said.isEmpty());

    // The checked radio clicked again says nothing; the other one does.
    rig.relative->click();
    EXPECT_TRUE(rig.said.isEmpty());
    rig.absolute->click();
    EXPECT_EQ(rig.said, QStringList({"about", "value", "data"}));
    EXPECT_EQ(rig.widget.GetValue().mode, SelectiveParamsList::Absolute);

    // SetValue is silent; a short list takes neutral ranges for the rest.
    rig.said.clear();
    SelectiveParamsList shortList;
    // One range where nine are expected, with a third value out of bounds: 300 comes back as 100
    // below, while -5, 7 and 1 pass unchanged, and ranges 1 to 8 are filled in.
    shortList.list = {SelectiveParams{-5, 7, 300, 1}};
    shortList.mode = SelectiveParamsList::Relative;
    rig.widget.SetValue(shortList);
    EXPECT_TRUE(rig.said.isEmpty());
    const SelectiveParamsList value = rig.widget.GetValue();
    ASSERT_EQ(value.list.size(), 9);
    EXPECT_EQ(value.list[0], (SelectiveParams{-5, 7, 100, 1}));
    EXPECT_EQ(value.list[8], SelectiveParams());
    EXPECT_TRUE(rig.relative->isChecked());
    EXPECT_EQ(rig.cyan->value(), -5);

    // Reset: all neutral, Reds, Relative, announced once.
    rig.colors->setCurrentIndex(4);
    // Moving to range 4 first gives the reset an index to bring back to 0. The list is cleared
    // after that move so that it holds the reset's signals only.
    rig.said.clear();
    rig.widget.OnReset();
    EXPECT_EQ(rig.said, QStringList({"about", "value", "data"}));
    EXPECT_EQ(rig.widget.GetValue(), SelectiveParamsList());
    EXPECT_EQ(rig.colors->currentIndex(), 0);
}

TEST(VLSelectiveColorsWidgetTest, TheStreamOperatorsNameABadRecordAndGiveTheDefaults)
{
    SelectiveParamsList list;
    // One value away from zero makes the record differ from the defaults, so the comparisons below
    // can tell the two apart.
    list.list[3].black = 40;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << list;
    }
    SelectiveParamsList back;
    {
        QDataStream in(bytes);
        in >> back;
    }
    EXPECT_EQ(back, list);
    // The target still holds the full record from the first read. Comparing equal to the defaults
    // afterwards therefore shows that the failed read replaced the old content and did not merely
    // leave it.
    QByteArray cut = bytes.left(20);
    QDataStream in(cut);
    in >> back;
    EXPECT_EQ(back, SelectiveParamsList());
}

// The preview job carries the ranges of its start: an edit after the job
// started does not reach it.
TEST(VLSelectiveColorsWidgetTest, ThePreviewUsesTheRangesOfItsStart)
{
    TuningTest::JobGate jobs;
    VLSelectiveColorsWidget widget(true);
    SelectiveParamsList list;
    list.list[0] = {60, 0, 0, 20};
    list.list[7] = {0, 0, 30, 0};
    widget.SetValue(list);
    const VLImageRGBA32 source = TuningTest::Picture(130, 140, true);
    QSignalSpy ready(&widget, &KTAdjustmentWidget::ImageReady);
    jobs.Hold();
    widget.SetImage(source, VLImageRGBA32(), QPoint(), QRect());
    // Firing the timer by hand starts the job without waiting for its interval. Acquiring started
    // then proves that the job has reached the hook and is held there.
    TuningTest::Fire(widget.GetEngine()->RestartTimer());
    ASSERT_TRUE(jobs.started.tryAcquire(1, VLTest::Scaled(10000)));
    // Range 0 is the one shown, so this changes its cyan from 60 to -90 while the job is held. A
    // job that read the widget's live values would give a visibly different picture.
    widget.findChild<VLSpinBox*>(QStringLiteral("m_pCyan"))->setValue(-90);
    // The hook goes before the permit is given: the preview restarted by the edit must not stop at
    // the gate, as the single permit is meant for the held job.
    KTPreviewEngine::SetRunHook({});
    jobs.gate.release();
    // The edit restarts the preview; the first result is dropped only once
    // the pause ends, so the first ImageReady is the first job's.
    ASSERT_TRUE(ready.wait(VLTest::Scaled(10000)));
    // Built from the local list, which still has 60, and not from the widget, which now has -90.
    const VLSelectiveColorsTransformation reference(list);
    int wrong = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 130; ++x) {
            KTRGBA32i expect = source.GetPixel(x, y);
            reference.Apply(expect);
            // Counting mismatches gives one failure with a total instead of up to 18200 separate
            // ones for 130 x 140 pixels.
            wrong += widget.AdjustedImage().GetPixel(x, y).value != expect.value;
        }
    EXPECT_EQ(wrong, 0);
    widget.WaitForProcessingFinished(true);
}
