/*
 * Checks how the group dialog turns a name, a blend mode, a colour label and an opacity into form
 * fields and back. Each test builds a dialog, reaches its fields by object name through GroupForm,
 * and compares what they show or what GetData() returns after a button click. The dialog takes and
 * returns opacity as a fraction, while the field shows whole percent. Mode and colour are matched
 * by the data stored with the combo box items, not only by their text.
 */
#include "VLGroupDialog.h"

#include <KTCommonComboBox.h>
#include <VLSpinBoxWithSlider.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Borrowed pointers to the dialog's fields, valid only while the dialog lives. findChild gives
// null when the name or the type does not match, so a renamed field shows up as a null member.
struct GroupForm
{
    explicit GroupForm(VLGroupDialog& dialog)
        : name(dialog.findChild<QLineEdit*>("m_nameLineEdit")),
          mode(dialog.findChild<KTCommonComboBox*>("m_modeComboBox")),
          color(dialog.findChild<KTCommonComboBox*>("m_colorComboBox")),
          opacity(dialog.findChild<VLSpinBoxWithSlider*>("m_opacitySpinBox")),
          buttons(dialog.findChild<QDialogButtonBox*>("m_buttonBox"))
    {
    }
    QLineEdit* name;
    KTCommonComboBox* mode;
    KTCommonComboBox* color;
    VLSpinBoxWithSlider* opacity;
    QDialogButtonBox* buttons;
};

TEST(VLGroupDialogTest, ShowsTheConstructorsValues)
{
    VLGroupDialog defaults;
    EXPECT_EQ(defaults.windowTitle(), "New group from layers");
    GroupForm form(defaults);
    ASSERT_TRUE(form.name && form.mode && form.color && form.opacity && form.buttons);
    EXPECT_EQ(form.mode->count(), 14);
    EXPECT_EQ(form.mode->currentText(), "Pass-Through");
    // A row number is not a mode number: row 0 holds mode 100 and row 13 holds mode 12.
    EXPECT_EQ(form.mode->itemData(0).toInt(), 100);
    EXPECT_EQ(form.mode->itemData(13).toInt(), 12);
    EXPECT_EQ(form.opacity->value(), 100);
    EXPECT_EQ(form.opacity->suffix(), "%");
    EXPECT_EQ(form.color->currentText(), "No color");

    // Opacity is limited to 0 to 1 and its percent is cut, not rounded: 0.509 gives 50, -0.3 gives
    // 0, and 100.0 gives 100. 1e300 is far beyond the range of int, so it must be limited before
    // any conversion. Mode 77 is in no row, which leaves the mode box without text.
    const struct
    {
        int mode;
        double opacity;
        const char* modeShown;
        int percent;
    } cases[] = {{5, 0.5, "Exclusion", 50}, {1, 0.509, "Multiply", 50}, {100, 100.0, "Pass-Through", 100},
                 {0, 1.0, "Normal", 100},   {12, -0.3, "Addition", 0},   {77, 1e300, "", 100}};
    for (const auto& c : cases) {
        VLGroupDialog dialog(QStringLiteral("Group 2"), c.mode, VLGroupDialog::Blue, c.opacity);
        GroupForm shown(dialog);
        EXPECT_EQ(shown.mode->currentText(), c.modeShown) << c.mode;
        EXPECT_EQ(shown.opacity->value(), c.percent) << c.opacity;
        EXPECT_EQ(shown.name->text(), "Group 2");
        EXPECT_EQ(shown.color->currentText(), "Blue");
    }
}

TEST(VLGroupDialogTest, AcceptingStoresTheFormAndRejectingKeepsTheConstructorsValues)
{
    VLGroupDialog dialog(QStringLiteral("Group 1"), 100, VLGroupDialog::NoColor, 1.0);
    GroupForm form(dialog);
    form.name->setText(QStringLiteral("  "));
    form.mode->setCurrentIndex(form.mode->findText("Screen"));
    form.color->setCurrentIndex(form.color->findData(int(VLGroupDialog::Violet)));
    form.opacity->setValue(37);
    // The form is edited before cancelling, so values read from the fields instead of the stored
    // data would show up here.
    form.buttons->button(QDialogButtonBox::Cancel)->click();
    VLGroupDialog::GroupData data = dialog.GetData();
    EXPECT_EQ(data.name, "Group 1");
    EXPECT_EQ(data.mode, 100);
    EXPECT_EQ(data.color, VLGroupDialog::NoColor);
    EXPECT_DOUBLE_EQ(data.opacity, 1.0);

    // The cancelled edits are still in the fields of the same dialog, so OK now stores them: 37
    // percent becomes 0.37.
    form.buttons->button(QDialogButtonBox::Ok)->click();
    data = dialog.GetData();
    EXPECT_EQ(data.name, "  ") << "the name is taken as typed";
    EXPECT_EQ(data.mode, 2);
    EXPECT_EQ(data.color, VLGroupDialog::Violet);
    EXPECT_DOUBLE_EQ(data.opacity, 0.37);
}

TEST(VLGroupDialogTest, ColourLabelsHaveSwatchesButNoColorAndUnknownLabelsAreEmpty)
{
    VLGroupDialog dialog;
    auto* colors = GroupForm(dialog).color;
    ASSERT_EQ(colors->count(), 8);
    EXPECT_TRUE(colors->itemIcon(0).isNull());
    // From row 1 on, the row number doubles as the Color value, so the rows must keep the order of
    // the enum. Row 0 is "No color" and has no icon.
    for (int i = 1; i < colors->count(); ++i) {
        const QPixmap swatch = colors->itemIcon(i).pixmap(colors->iconSize());
        ASSERT_FALSE(swatch.isNull()) << i;
        EXPECT_EQ(swatch.toImage().pixelColor(1, 1),
                  VLGroupDialog::GetGroupColor(VLGroupDialog::Color(i)).second) << i;
    }
    EXPECT_EQ(colors->itemText(7), "Magenta");
    // Valid labels run from 0 to 7; 8 and -1 are the nearest values outside on either side.
    for (int value : {8, -1}) {
        const QPair<QString, QColor> label = VLGroupDialog::GetGroupColor(VLGroupDialog::Color(value));
        EXPECT_TRUE(label.first.isEmpty());
        EXPECT_EQ(label.second, QColor(Qt::transparent));
    }
}

} // namespace
