// The image size, canvas size and auto crop dialogs and the incomplete
// document prompt, driven through their widgets with scripted answers.

#include "VLAutoCrop.h"
#include "VLCanvasSize.h"
#include "VLImageSize.h"
#include "VLIncompleteDocumentInfo.h"

#include <KTAnchorLabel.h>
#include <KTAnchorSelection.h>
#include <KTKernelTesting.h>
#include <KTMdiArea.h>
#include <KTMessageBox.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test the scripted dialog and message box answers, starting from a cleared state, and
// switches them off again afterwards.
class DocumentDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        // Built once and only if no main window exists yet. The statics are never deleted, so the
        // window and its area stay in place for the later tests.
        if (!KTMdiArea::MainWindow()) {
            static QMainWindow* window = new QMainWindow;
            static KTMdiArea* area = new KTMdiArea(window);
            (void)area;
        }
    }
    void TearDown() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    // Finds a child by object name and type. A miss is recorded under its name and null is
    // returned, since a fatal assertion cannot be used in a function that returns a value.
    template <class T>
    static T* Child(QWidget* dialog, const char* name)
    {
        T* child = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void Ok(QWidget* dialog)
    {
        Child<QDialogButtonBox>(dialog, "m_pButtonBox")->button(QDialogButtonBox::Ok)->click();
    }
    // Runs the dialog with a script that presses OK; the answer of Exec.
    static int ExecPressingOk(KTDialog* dialog)
    {
        // The script must be registered before Exec, which runs it. If the dialog is still running
        // after the click, OK was refused and the answer is 0. Otherwise the dialog's own result
        // is passed on, which is 1 for an accepted dialog.
        KTKernelTesting::AnswerDialog([](KTDialog* running) {
            Ok(running);
            return running->IsRunning() ? 0 : running->Result();
        });
        return dialog->Exec(true);
    }
};

TEST_F(DocumentDialogsTest, ImageSizeFollowsUnitsProportionsAndResolution)
{
    VLImageSize dialog(72, QSize(3000, 2000));
    auto* width = Child<QDoubleSpinBox>(&dialog, "m_pNewWidth");
    auto* height = Child<QDoubleSpinBox>(&dialog, "m_pNewHeight");
    auto* widthUnits = Child<QComboBox>(&dialog, "m_pWidthUnits");
    auto* heightUnits = Child<QComboBox>(&dialog, "m_pHeightUnits");
    auto* resolution = Child<QDoubleSpinBox>(&dialog, "m_pResolution");
    auto* group = Child<QGroupBox>(&dialog, "m_pDimensionGroup");
    auto* constrain = Child<QCheckBox>(&dialog, "m_pConstrain");
    EXPECT_EQ(dialog.windowTitle(), "Image Size");
    // Four bytes a pixel: 3000 x 2000 x 4 = 24000000 bytes, and divided by 1048576 that is 22.9.
    EXPECT_EQ(group->title(), "Pixel dimensions: 22.9 Mb");
    EXPECT_EQ(width->decimals(), 0);
    EXPECT_EQ(dialog.GetResampleMode(), 4);
    EXPECT_TRUE(dialog.IsResample());

    // Percent, locked: 50 gives 1500 x 1000 and 50 in the height field.
    widthUnits->setCurrentIndex(1);
    EXPECT_EQ(heightUnits->currentIndex(), 1);
    EXPECT_EQ(width->decimals(), 2);
    width->setValue(50);
    EXPECT_EQ(dialog.GetNewSize(), QSize(1500, 1000));
    EXPECT_DOUBLE_EQ(height->value(), 50);
    // 1500 x 1000 x 4 = 6000000 bytes is 5.7 Mb. The old size is named only while it differs, as
    // the title after Reset shows.
    EXPECT_EQ(group->title(), "Pixel dimensions: 5.7 Mb (was 22.9 Mb)");
    EXPECT_EQ(Child<QLabel>(&dialog, "m_pPixelHeight")->text(), "1000");

    // Inches: both lists switch, 1500 px at 72 dpi is 20.83 in; a new
    // resolution keeps the printed size and doubles the pixels.
    widthUnits->setCurrentIndex(2);
    EXPECT_EQ(heightUnits->currentIndex(), 2);
    EXPECT_EQ(width->text(), "20.83");
    constrain->setChecked(false);  // unlocking keeps the typed size
    EXPECT_EQ(dialog.GetNewSize(), QSize(1500, 1000));
    constrain->setChecked(true);  // locking restores the current size
    EXPECT_EQ(dialog.GetNewSize(), QSize(3000, 2000));
    // 3000 px / 72 dpi = 41.67 in. The field follows the restored size and keeps its unit.
    EXPECT_EQ(width->text(), "41.67");
    resolution->setValue(144);
    // 41.67 in at 144 dpi is 6000 px, and the height of 27.78 in becomes 4000 px.
    EXPECT_EQ(dialog.GetNewSize(), QSize(6000, 4000));
    EXPECT_EQ(width->text(), "41.67");

    // Unlocked, the typed size stays; the other side keeps its value.
    constrain->setChecked(false);
    height->setValue(10);
    // 10 in x 144 dpi = 1440 px, with the width left at 6000.
    EXPECT_EQ(dialog.GetNewSize(), QSize(6000, 1440));
    // The picture that marks the locked sides is taken away while they are unlocked.
    EXPECT_TRUE(Child<QLabel>(&dialog, "m_pConstrainDimensions")->pixmap(Qt::ReturnByValue).isNull());

    // Reset: initial resolution, pixels, 0 decimals, Lanczos, locked, current size.
    Child<QComboBox>(&dialog, "m_pResampleMethod")->setCurrentIndex(1);
    // By now the resolution, unit, lock, size and resample method all differ from their starting
    // values, so each check below can tell a real reset from a value that never moved.
    Child<QDialogButtonBox>(&dialog, "m_pButtonBox")->button(QDialogButtonBox::Reset)->click();
    EXPECT_DOUBLE_EQ(dialog.GetDPI(), 72);
    EXPECT_EQ(widthUnits->currentIndex(), 0);
    EXPECT_EQ(heightUnits->currentIndex(), 0);
    EXPECT_EQ(width->decimals(), 0);
    EXPECT_EQ(dialog.GetResampleMode(), 4);
    EXPECT_TRUE(constrain->isChecked());
    EXPECT_EQ(dialog.GetNewSize(), QSize(3000, 2000));
    EXPECT_DOUBLE_EQ(width->value(), 3000);
    EXPECT_EQ(group->title(), "Pixel dimensions: 22.9 Mb");
}

TEST_F(DocumentDialogsTest, ImageSizeRefusesSizesOutsideTheDocumentRange)
{
    // The unit is an index into the width list, 0 for pixels and 1 for percent. At 0.01 percent
    // 3000 px become 0.3 px, and at 2000 percent 60000 px. The expected limits respect the lock: 1
    // px of 2000 is 0.05 percent and 30000 px of 3000 is 1000 percent. In pixels a width of 30000
    // allows a height of 20000, and a height of 1 needs a width of 1.5, given as 2.
    const struct
    {
        const char* what;
        int unit;
        double value;
        const char* expected;
    } cases[] = {
        {"below half a pixel", 1, 0.01,
         "The width should be in the range of 0.05 - 1000 percents.\nThe height should be in the range of 0.05 - "
         "1000 percents."},
        {"beyond 30000 locked", 1, 2000,
         "The width should be in the range of 0.05 - 1000 percents.\nThe height should be in the range of 0.05 - "
         "1000 percents."},
        {"beyond 30000 in pixels", 0, 40000,
         "The width should be in the range of 2 - 30000 pixels.\nThe height should be in the range of 1 - 20000 "
         "pixels."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the calls recorded for the previous case, otherwise the count of one below would
        // fail from the second case on.
        KTKernelTesting::Reset();
        VLImageSize dialog(72, QSize(3000, 2000));
        Child<QComboBox>(&dialog, "m_pWidthUnits")->setCurrentIndex(c.unit);
        Child<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(c.value);
        // Has to be in place before OK is pressed, because the warning opens inside Exec and takes
        // its answer from here.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
        // Zero means the dialog was still running after OK, so the user can correct the value.
        EXPECT_EQ(ExecPressingOk(&dialog), 0);
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        const KTKernelTesting::MessageBoxCall call = KTKernelTesting::MessageBoxCalls().at(0);
        EXPECT_EQ(call.title, "Operation error");
        EXPECT_EQ(call.icon, int(KTMessageBox::WarningIcon));
        EXPECT_TRUE(call.text.startsWith("Cannot resize the image. Maximum dimension exceeded.\n"));
        EXPECT_TRUE(call.text.endsWith(QLatin1String(c.expected))) << call.text.toStdString();
    }
    // Inches name the resolution.
    const QRectF inches = VLImageSize::Ranges(false, 2, 72, 3000, 2000);
    // The limits are rounded inwards to two decimals, so a value typed at the limit is still in
    // range: 1 / 72 = 0.0139 goes up to 0.02 and 30000 / 72 = 416.667 goes down to 416.66.
    EXPECT_DOUBLE_EQ(inches.left(), 0.02);
    EXPECT_DOUBLE_EQ(inches.right(), 416.66);
    // A size in range is accepted.
    VLImageSize dialog(72, QSize(3000, 2000));
    EXPECT_EQ(ExecPressingOk(&dialog), 1);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().size() <= 3);
}

TEST_F(DocumentDialogsTest, MemoryTexts)
{
    // Both dialogs step by 1024 but differ in decimals, one for the image and two for the canvas.
    // 1920000 / 1048576 = 1.831 reads 1.8 or 1.83. The last case is 3600000000 bytes, beyond a
    // 32-bit int, so the product is widened first.
    const struct
    {
        qint64 bytes;
        const char* image;
        const char* canvas;
    } cases[] = {{1023, "1023 b", "1023 b"},
                 {1024, "1.0 Kb", "1.00 Kb"},
                 {1920000, "1.8 Mb", "1.83 Mb"},
                 {qint64(30000) * 30000 * 4, "3.4 Gb", "3.35 Gb"}};
    for (const auto& c : cases) {
        EXPECT_EQ(VLImageSize::GetNormilizedImageSize(c.bytes), c.image);
        EXPECT_EQ(VLCanvasSize::GetNormilizedImageSize(c.bytes), c.canvas);
    }
}

// The axes whose arrows point inwards, as (horizontal, vertical).
std::pair<bool, bool> InwardAxes(KTAnchorSelection* anchor)
{
    // The first cell stands for the whole grid. An anchor without cells gives null here and is
    // reported as having no inward axis.
    const KTAnchorLabel* cell = anchor->GetCells().value(0);
    return cell ? std::make_pair(cell->IsShrinkHorizontal(), cell->IsShrinkVertical()) : std::make_pair(false, false);
}

TEST_F(DocumentDialogsTest, CanvasSizeConvertsWholePixelsAndTurnsTheAnchorArrows)
{
    VLCanvasSize dialog(72, QSize(800, 600));
    auto* width = Child<QDoubleSpinBox>(&dialog, "m_pNewWidth");
    auto* height = Child<QDoubleSpinBox>(&dialog, "m_pNewHeight");
    auto* widthUnits = Child<QComboBox>(&dialog, "m_pWidthUnits");
    auto* heightUnits = Child<QComboBox>(&dialog, "m_pHeightUnits");
    auto* anchor = Child<KTAnchorSelection>(&dialog, "m_pAnchorWidget");
    auto* constrain = Child<QCheckBox>(&dialog, "m_pConstrainProportions");
    EXPECT_EQ(dialog.windowTitle(), "Canvas Size");
    // 800 x 600 x 4 = 1920000 bytes, the 1.83 Mb that the memory text test also uses.
    EXPECT_EQ(Child<QGroupBox>(&dialog, "m_pCurrentSizeGroup")->title(), "Current size: 1.83 Mb");
    EXPECT_EQ(Child<QGroupBox>(&dialog, "m_pNewSizeGroup")->title(), "New size: 1.83 Mb");
    EXPECT_EQ(width->text(), "800.00");
    EXPECT_EQ(Child<QLabel>(&dialog, "m_pUnitsWidth")->text(), "px");
    EXPECT_EQ(dialog.GetAnchor(), int(KTAnchorSelection::AS_CENTER_CENTER));

    // Locked: 400 gives 300, both axes inwards; 1000 outwards again.
    width->setValue(400);
    // 400 / 800 x 600 = 300. Both sides are now smaller than the current size, which is what turns
    // the arrows inwards.
    EXPECT_EQ(dialog.GetNewSize(), QSize(400, 300));
    EXPECT_DOUBLE_EQ(height->value(), 300);
    EXPECT_EQ(InwardAxes(anchor), std::make_pair(true, true));
    width->setValue(1000);
    EXPECT_EQ(dialog.GetNewSize(), QSize(1000, 750));
    EXPECT_EQ(InwardAxes(anchor), std::make_pair(false, false));

    // Locking again restores the current size.
    constrain->setChecked(false);
    constrain->setChecked(true);
    EXPECT_EQ(dialog.GetNewSize(), QSize(800, 600));
    EXPECT_EQ(Child<QGroupBox>(&dialog, "m_pNewSizeGroup")->title(), "New size: 1.83 Mb");

    // Inches: both rows switch; 11.11 in with its range; typed back it is 799 px.
    widthUnits->setCurrentIndex(1);
    EXPECT_EQ(heightUnits->currentIndex(), 1);
    EXPECT_EQ(Child<QLabel>(&dialog, "m_pCurrUnitsWidth")->text(), "11.11");
    EXPECT_EQ(Child<QLabel>(&dialog, "m_pUnitsWidth")->text(), "in");
    // The field's limits are the pixel limits in inches: 1 / 72 = 0.014 and 10000 / 72 = 138.89.
    EXPECT_NEAR(width->minimum(), 0.01, 0.005);
    EXPECT_NEAR(width->maximum(), 138.89, 0.005);
    EXPECT_EQ(width->text(), "11.11");
    constrain->setChecked(false);
    // Moves the value away first. The field already holds 11.11 at two decimals, so setting that
    // at once would be no change and emit nothing.
    width->setValue(12);
    width->setValue(11.11);
    // 11.11 x 72 = 799.92, and the fraction is cut off, not rounded. This is why a size typed back
    // from its own display can lose a pixel.
    EXPECT_EQ(dialog.GetNewSize(), QSize(799, 600));
    // A width of 799 is below 800 and shrinks, while the height equals the current 600 and does
    // not count as inward.
    EXPECT_EQ(InwardAxes(anchor), std::make_pair(true, false));
}

TEST_F(DocumentDialogsTest, CanvasSizeShiftKeepsTheOtherRowsUnit)
{
    VLCanvasSize dialog(72, QSize(800, 600));
    auto* widthUnits = Child<QComboBox>(&dialog, "m_pWidthUnits");
    // Shift must be down on the dialog when the unit changes. Without it the other row would
    // switch too, as the previous test shows.
    QTest::keyPress(&dialog, Qt::Key_Shift, Qt::ShiftModifier);
    widthUnits->setCurrentIndex(2);
    QTest::keyRelease(&dialog, Qt::Key_Shift);
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pHeightUnits")->currentIndex(), 0);
    // 800 / 72 x 25.4 = 282.22, so index 2 is millimetres here, whereas in the image size dialog
    // it is inches.
    EXPECT_EQ(Child<QLabel>(&dialog, "m_pCurrUnitsWidth")->text(), "282.22");
    EXPECT_EQ(Child<QLabel>(&dialog, "m_pCurrUnitsHeight")->text(), "600");

    // Unlocked, a height of 500 turns only the vertical arrows.
    Child<QCheckBox>(&dialog, "m_pConstrainProportions")->setChecked(false);
    Child<QDoubleSpinBox>(&dialog, "m_pNewHeight")->setValue(500);
    EXPECT_EQ(dialog.GetNewSize(), QSize(800, 500));
    EXPECT_EQ(InwardAxes(Child<KTAnchorSelection>(&dialog, "m_pAnchorWidget")), std::make_pair(false, true));
}

TEST_F(DocumentDialogsTest, CanvasSizeRefusesALockedSizeBeyondTheLargestSide)
{
    VLCanvasSize dialog(72, QSize(100, 20000));
    auto* height = Child<QDoubleSpinBox>(&dialog, "m_pNewHeight");
    Child<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(200);
    // The ratio is 1 to 200, so a width of 200 asks for 40000. The dialog keeps that computed
    // height even though the field cannot show it, so the size must not be read back from the
    // field.
    EXPECT_EQ(dialog.GetNewSize(), QSize(200, 40000));
    EXPECT_DOUBLE_EQ(height->value(), 10000);  // the field's limit
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    EXPECT_EQ(ExecPressingOk(&dialog), 0);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].title, "Operation error");
    // The locked limits for the height: the smallest width of 1 gives 200, and the top is the
    // largest side of 30000.
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls()[0].text.contains("The height should be in the range of 200 - 30000"))
        << KTKernelTesting::MessageBoxCalls()[0].text.toStdString();
    Child<QDoubleSpinBox>(&dialog, "m_pNewWidth")->setValue(120);
    // The refused dialog can be run again. 120 x 200 = 24000 is under 30000 and is accepted,
    // although it is past the field's own limit of 10000.
    EXPECT_EQ(ExecPressingOk(&dialog), 1);
    EXPECT_EQ(dialog.GetNewSize(), QSize(120, 24000));
}

TEST_F(DocumentDialogsTest, AutoCropKeepsItsSettings)
{
    VLAutoCrop dialog;
    EXPECT_EQ(dialog.windowTitle(), "Auto-crop image");
    EXPECT_EQ(dialog.GetMode(), VLAutoCrop::Auto);
    // All four side flags set, 1 + 2 + 4 + 8.
    EXPECT_EQ(int(dialog.GetArea()), 15);
    EXPECT_EQ(dialog.GetTolerance(), 15);
    for (VLAutoCrop::Mode mode : {VLAutoCrop::LeftTopPixel, VLAutoCrop::Transparent, VLAutoCrop::BottomRightPixel}) {
        dialog.SetMode(mode);
        EXPECT_EQ(dialog.GetMode(), mode);
    }
    // A value outside the modes is ignored and the last one set in the loop stays.
    dialog.SetMode(VLAutoCrop::Mode(7));
    EXPECT_EQ(dialog.GetMode(), VLAutoCrop::BottomRightPixel);
    // 5 is 4 + 1, two sides out of four. The right box must be one of them and the top box must
    // not.
    dialog.SetArea(VLAutoCrop::Areas(5));
    EXPECT_EQ(int(dialog.GetArea()), 5);
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "m_pRight")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "m_pTop")->isChecked());
    dialog.SetTolerance(300);
    EXPECT_EQ(dialog.GetTolerance(), 255);
    dialog.SetArea({});
    // An area with no side chosen is still accepted by OK and kept as 0.
    EXPECT_EQ(ExecPressingOk(&dialog), 1);
    EXPECT_EQ(int(dialog.GetArea()), 0);
}

TEST_F(DocumentDialogsTest, IncompleteDocumentPromptAnswersByButton)
{
    // The result depends on which standard button is clicked, not on its caption: SaveAll carries
    // the text "Save as" and gives 2, Cancel carries "Don't save" and gives 0.
    const struct
    {
        QDialogButtonBox::StandardButton button;
        const char* text;
        int result;
    } cases[] = {{QDialogButtonBox::Save, "Save", 1},
                 {QDialogButtonBox::SaveAll, "Save as", 2},
                 {QDialogButtonBox::Cancel, "Don't save", 0}};
    // The theme's pictures, so the icon shown can be told apart.
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Dark")});
    const QImage warning = QPixmap(QStringLiteral("theme:warningicon.png")).toImage();
    ASSERT_FALSE(warning.isNull());
    // If the two pictures were alike or failed to load, the icon check in the loop would pass for
    // the wrong icon.
    ASSERT_NE(warning, QPixmap(QStringLiteral("theme:criticalicon.png")).toImage());
    for (const auto& c : cases) {
        VLIncompleteDocumentInfo prompt;
        EXPECT_FALSE(prompt.IsDontAsk());
        EXPECT_EQ(prompt.windowTitle(), "Velmora");
        // A warning: saving flat is a choice offered, not an error.
        EXPECT_EQ(Child<QLabel>(&prompt, "m_pIcon")->pixmap(Qt::ReturnByValue).toImage(), warning);
        QPushButton* button = Child<QDialogButtonBox>(&prompt, "m_pButtonBox")->button(c.button);
        EXPECT_EQ(button->text(), c.text);
        Child<QCheckBox>(&prompt, "m_pDontAsk")->setChecked(true);
        // The click itself ends the prompt, and the -1 returned here does not replace its result,
        // as the expectation below shows.
        KTKernelTesting::AnswerDialog([button](KTDialog*) {
            button->click();
            return -1;
        });
        EXPECT_EQ(prompt.Exec(true), c.result) << c.text;
        EXPECT_TRUE(prompt.IsDontAsk());
    }
    // Search paths are global to the process, so the theme prefix is emptied again for the tests
    // that follow.
    QDir::setSearchPaths(QStringLiteral("theme"), {});
}

} // namespace
