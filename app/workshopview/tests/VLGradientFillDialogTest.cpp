// The gradient fill dialog: its first values, the setters that emit only
// for a change, the dial and the spin box following each other, the
// editor's OK and Cancel through the preset store, and the checkerboard
// under transparent stops on the gradient button.
#include "BrushRoundnessControl.h"
#include "KTKernelTesting.h"
#include "VLApplication.h"
#include "VLGradient.h"
#include "VLGradientEditor.h"
#include "VLGradientFillDialog.h"
#include "VLGradientPresetStore.h"

#include <QComboBox>
#include <QImage>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A preset of the user's own (only those are written to the user file).
VLGradient UserPreset(std::initializer_list<QPair<double, QColor>> stops)
{
    VLGradient gradient = FromGradientStops(QVector<QPair<double, QColor>>(stops));
    gradient.SetDefault(false);
    return gradient;
}

// Points process-wide state at a temporary folder: the user data folder, the path of the shipped
// presets and the shared preset store. TearDown has to put all of it back, or later tests in the
// same process would work on a folder that is gone.
class GradientFillDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(folder.path());
        VLGradientPresetStore::SetDefaultFilePathForTesting(folder.filePath(QStringLiteral("default_gradients.dat")));
        // UserFilePath follows the user data folder, so the folder is redirected before this
        // write. The shipped file is named but not created, which makes red to blue the first
        // preset of the store and green to black the second.
        ASSERT_TRUE(VLGradientPresetStore::WriteFile(VLGradientPresetStore::UserFilePath(),
                                                     {UserPreset({{0.0, Qt::red}, {1.0, Qt::blue}}),
                                                      UserPreset({{0.0, Qt::green}, {1.0, Qt::black}})},
                                                     false));
        // The store is shared and may hold the presets of an earlier test, so it has to read the
        // new file before a dialog is built on it.
        VLGradientPresetStore::Instance()->Reload();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
    }
    void TearDown() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLGradientPresetStore::SetDefaultFilePathForTesting(QString());
        VLApplication::SetUserDataFolder(previousFolder);
        // Comes after both paths are back, so that the store does not keep presets from the
        // temporary folder, which is removed with the fixture.
        VLGradientPresetStore::Instance()->Reload();
    }

    QTemporaryDir folder;
    QString previousFolder;
};

} // namespace

TEST_F(GradientFillDialogTest, FreshValuesAndSettersThatEmitOnlyForAChange)
{
    VLGradientFillDialog dialog;
    EXPECT_EQ(dialog.GetGradientStyle(), VLGradientFillDialog::Linear);
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("m_pStyleComboBox"))->itemText(3), "Angle");
    EXPECT_EQ(dialog.GetAngle(), -90);
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("m_pAngleSpn"))->suffix(), QString(QChar(0x00BA)));
    EXPECT_EQ(dialog.GetScale(), 100.0);
    EXPECT_FALSE(dialog.IsReverse());
    EXPECT_FALSE(dialog.IsDrawOutside());
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into more macro arguments.
    EXPECT_EQ(dialog.GetGradient(), (QVector<QPair<double, QColor>>{{0.0, Qt::red}, {1.0, Qt::blue}}))
        << "the first preset";

    QSignalSpy angles(&dialog, &VLGradientFillDialog::AngleChanged);
    QSignalSpy styles(&dialog, &VLGradientFillDialog::StyleChanged);
    QSignalSpy scales(&dialog, &VLGradientFillDialog::ScaleChanged);
    // These three calls repeat the values the fresh dialog holds. Counts cannot be negative, so a
    // sum of 0 shows that no setter emitted.
    dialog.SetAngle(-90);
    dialog.SetGradientStyle(0);
    dialog.SetScale(100);
    EXPECT_EQ(angles.count() + styles.count() + scales.count(), 0);
    dialog.SetAngle(45);
    ASSERT_EQ(angles.count(), 1);
    // takeFirst also removes the record, so the count for the dial below starts at 0 again.
    EXPECT_EQ(angles.takeFirst().at(0).toInt(), 45);
    EXPECT_EQ(dialog.GetAngleControl()->GetAngle(), 45) << "the dial turned";
    // The dial sets the spin box and the spin box sets the dial, so the loop has to end once the
    // value is equal; an echo would make the count 2.
    dialog.GetAngleControl()->SetAngle(-30);
    ASSERT_EQ(angles.count(), 1) << "the dial reaches the spin box once";
    EXPECT_EQ(dialog.GetAngle(), -30);
    dialog.SetScale(5000);
    EXPECT_EQ(dialog.GetScale(), 1000.0) << "clamped";
    dialog.SetGradientStyle(2);
    EXPECT_EQ(styles.count(), 1);
}

TEST_F(GradientFillDialogTest, TheEditorsOkWritesThroughTheStoreAndCancelRestores)
{
    VLGradientFillDialog dialog;
    const VLGradient mine = UserPreset({{0.0, Qt::white}, {1.0, Qt::magenta}});
    // The order builds the restore point: drop the preset, put in a gradient that is in no file,
    // then store that state. A Cancel that fell back to a preset would then be noticed.
    dialog.SetCurrentIndex(-1);
    dialog.SetUserGradient(mine);
    dialog.UpdateStoredData();
    QSignalSpy accepted(&dialog, &VLGradientFillDialog::GrdaientEditorAccepted);
    QSignalSpy rejected(&dialog, &VLGradientFillDialog::GrdaientEditorRejected);
    QSignalSpy changed(&dialog, &VLGradientFillDialog::GradientChanged);

    // The answer is set up before the click, because the click runs the editor and calls it.
    // Returning 0 stands for Cancel and 1 for OK; the captured locals are still alive at that
    // time.
    KTKernelTesting::AnswerDialog([&](KTDialog* run) {
        auto* editor = qobject_cast<VLGradientEditor*>(run);
        editor->SetCurrentIndex(1);
        return 0;
    });
    dialog.GetGradientButton()->click();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(dialog.GetGradientButton()->isChecked());
    EXPECT_EQ(dialog.GetGradient(), ToGradientStops(mine)) << "Cancel returns to the restore point";

    const VLGradient saved = UserPreset({{0.0, Qt::yellow}, {1.0, Qt::cyan}});
    KTKernelTesting::AnswerDialog([&](KTDialog* run) {
        auto* editor = qobject_cast<VLGradientEditor*>(run);
        QList<VLGradient> list = editor->GetGradients();
        // SetGradients gets the whole list, so the new preset is added to the present two; passing
        // it alone would drop them. That gives the 3 presets expected in the file.
        list.append(saved);
        editor->SetGradients(list);
        return 1;
    });
    dialog.GetGradientButton()->click();
    EXPECT_EQ(accepted.count(), 1);
    QList<VLGradient> file;
    ASSERT_TRUE(VLGradientPresetStore::LoadFile(VLGradientPresetStore::UserFilePath(), file));
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file.last(), saved);
}

TEST_F(GradientFillDialogTest, TransparentStopsShowTheCheckerboardOnTheButton)
{
    VLGradientFillDialog dialog;
    // With both stops fully transparent, the checkerboard is all that can show inside the border.
    dialog.SetUserGradient(FromGradientStops({{0.0, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 0)}}));
    const QImage picture = dialog.GetGradientButton()->icon().pixmap(QSize(86, 20)).toImage();
    ASSERT_FALSE(picture.isNull());
    // Two points four pixels apart in one row fall on squares of different colours. QColor built
    // from a QRgb ignores the alpha, so the transparent border is checked with qAlpha instead.
    EXPECT_EQ(QColor(picture.pixel(3, 3)), QColor(Qt::white));
    EXPECT_EQ(QColor(picture.pixel(7, 3)), QColor(Qt::black));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "a transparent border";
}
