// The two preset input dialogs: the size dialog's units and its range check
// on OK, the dimensions dialog's clamping.

#include "KTCommonComboBox.h"
#include "KTExportResolutionInputDialog.h"
#include "KTExportSizeInputDialog.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The test layer is reset on both sides of a case, so scripted answers and recorded message boxes
// do not pass from one case to the next. With it enabled, a dialog's Exec is driven by the handler
// a test queued beforehand instead of waiting for a user.
class InputDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
    }
    void TearDown() override
    {
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
    }
};

struct Shown
{
    int number;
    QString unit;
};

// Reads what the user would see, not GetSize, so the choice of unit can be checked. Both children
// must exist under these object names.
Shown ShownSize(const KTExportSizeInputDialog& dialog)
{
    return {dialog.findChild<QSpinBox*>(QStringLiteral("m_pSize"))->value(),
            dialog.findChild<KTCommonComboBox*>(QStringLiteral("m_pSizeType"))->currentText()};
}

TEST_F(InputDialogTest, SizeIsShownInKbUnlessWholeMegabytes)
{
    KTExportSizeInputDialog dialog;
    EXPECT_EQ(ShownSize(dialog).number, 1);
    EXPECT_EQ(ShownSize(dialog).unit, QStringLiteral("Kb"));
    // 1572864 bytes are 1.5 Mb, not a whole number, so they show as 1572864 / 1024 = 1536 Kb;
    // 5242880 is exactly 5 Mb. 1500 bytes round down to 1 Kb. SetSize takes 100 Mb although OK
    // would refuse it, and 2^40 bytes, which are 1048576 Mb, stop at 51200 in the number field.
    const struct
    {
        qint64 bytes;
        int number;
        const char* unit;
    } cases[] = {{1572864, 1536, "Kb"}, {5242880, 5, "Mb"}, {1500, 1, "Kb"}, {104857600, 100, "Mb"},
                 {qint64(1) << 40, 51200, "Mb"}};
    for (const auto& c : cases) {
        dialog.SetSize(c.bytes);
        EXPECT_EQ(ShownSize(dialog).number, c.number) << c.bytes;
        EXPECT_EQ(ShownSize(dialog).unit, QLatin1String(c.unit)) << c.bytes;
    }
}

// Runs the dialog with the number and unit put in and OK clicked; answers
// the run's result and whether OK left it running.
int RunWithOk(KTExportSizeInputDialog& dialog, int number, int unit, bool* stillRunning)
{
    // The handler runs inside Exec below, while the dialog is up. It copies the stillRunning
    // pointer and writes through it, so the caller's flag must outlive the run.
    KTKernelTesting::AnswerDialog([=](KTDialog* d) {
        d->findChild<QSpinBox*>(QStringLiteral("m_pSize"))->setValue(number);
        d->findChild<KTCommonComboBox*>(QStringLiteral("m_pSizeType"))->setCurrentIndex(unit);
        // The click is handled before it returns, so IsRunning right after it tells whether OK was
        // refused.
        d->findChild<QPushButton*>(QStringLiteral("m_pOk"))->click();
        *stillRunning = d->IsRunning();
        // This 0 becomes the result only when OK left the dialog running; an accepted OK has
        // already set 1.
        return 0;
    });
    return dialog.Exec(true);
}

TEST_F(InputDialogTest, OkAdmitsOneKbToFiftyMb)
{
    KTExportSizeInputDialog dialog;
    bool running = true;
    EXPECT_EQ(RunWithOk(dialog, 50, 1, &running), 1);
    EXPECT_FALSE(running);
    // Both ways to write the upper limit are admitted: 50 * 1048576 and 51200 * 1024 are each
    // 52428800 bytes.
    EXPECT_EQ(dialog.GetSize(), 52428800);
    EXPECT_EQ(RunWithOk(dialog, 51200, 0, &running), 1);
    EXPECT_EQ(dialog.GetSize(), 52428800);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());

    // The warning opens during the OK click, inside Exec, so its answer has to be queued before
    // the run starts. 51 Mb is one step over the limit.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    EXPECT_EQ(RunWithOk(dialog, 51, 1, &running), 0);
    EXPECT_TRUE(running);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    const KTKernelTesting::MessageBoxCall warning = KTKernelTesting::MessageBoxCalls().first();
    EXPECT_EQ(warning.title, QStringLiteral("Velmora"));
    EXPECT_EQ(warning.text, QStringLiteral("Size value must be in the range between 1 Kb and 50 Mb"));
    EXPECT_EQ(warning.buttons, QList<int>{KTMessageBox::Ok});
    EXPECT_EQ(warning.defaultButton, int(KTMessageBox::Ok));
}

TEST_F(InputDialogTest, ResolutionIsClampedToTenThousandPixels)
{
    KTExportResolutionInputDialog dialog;
    EXPECT_EQ(dialog.GetResolution(), QSize(1, 1));
    // Each side is held on its own: 20000 becomes 10000 while 300 stays.
    dialog.SetResolution(QSize(20000, 300));
    EXPECT_EQ(dialog.GetResolution(), QSize(10000, 300));
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("m_pWidth"))->text(), QStringLiteral("10000 px"));
    KTKernelTesting::AnswerDialog([](KTDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
        return 1;
    });
    // Cancel has already ended the run with 0, so the 1 returned by the handler does not count.
    EXPECT_EQ(dialog.Exec(true), 0);
}

// From the keyboard: the first field has the focus when the dialog opens,
// Tab walks the fields and then OK and Cancel, as they read, and comes back.
TEST_F(InputDialogTest, TabWalksTheFieldsThenTheButtons)
{
    KTExportResolutionInputDialog resolution;
    KTExportSizeInputDialog size;
    const struct
    {
        KTDialog* dialog;
        QStringList order;
    } cases[] = {{&resolution, {"m_pWidth", "m_pHeight", "m_pOk", "m_pCancel"}},
                 {&size, {"m_pSize", "m_pSizeType", "m_pOk", "m_pCancel"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->metaObject()->className());
        c.dialog->Show();
        // Without an active window there is no focus widget to read, and the walk below would stop
        // at its first assertion.
        QApplication::setActiveWindow(c.dialog);
        QStringList walked;
        // One step more than there are names, so that four fields give five visits and the last
        // shows Tab coming back to the first.
        for (int i = 0; i <= c.order.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            walked.append(focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        EXPECT_EQ(walked.join(' ').toStdString(), (c.order + QStringList{c.order.first()}).join(' ').toStdString());
        // Ends this dialog before the next one is shown and takes the focus.
        c.dialog->Reject();
    }
}

} // namespace
