/*
 * Drives the guide dialog through its child widgets and checks both what it shows and what its
 * static getters report. Orientation, preset and custom colour outlive each dialog object, so the
 * tests open several dialogs in turn and the fixture puts the starting values back afterwards.
 * Nested colour dialogs and message boxes are answered by KTKernelTesting, and an answer has to be
 * registered before the action that opens the window.
 */
#include "VLNewGuideDialog.h"

#include <KTCommonComboBox.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <VLColorDialog.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

class NewGuideDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
    }
    // Back to the state of a program's start: Horizontal, Magenta and no
    // custom colour, so the tests pass repeated and in any order.
    void TearDown() override
    {
        KTKernelTesting::Reset();
        {
            // The remembered values are reset through a dialog of their own, which the inner scope
            // destroys while the testing mode is still on. Index 7 is Magenta, the preset that the
            // first opening expects.
            VLNewGuideDialog dialog;
            dialog.SetCustomColor(QColor(Qt::transparent));
            Child<KTCommonComboBox>(dialog, "m_colorComboBox")->setCurrentIndex(7);
            Child<QRadioButton>(dialog, "m_horizontal")->click();
        }
        KTKernelTesting::SetEnabled(false);
    }
    // Looks a child up by both type and object name. A missing one is recorded with EXPECT_TRUE,
    // since the ASSERT macros cannot be used in a function that returns a value; the caller then
    // gets null.
    template <class T>
    static T* Child(VLNewGuideDialog& dialog, const char* name)
    {
        T* child = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    // Samples one pixel of the label's pixmap. A pixmap too small to hold (5, 5) gives an invalid
    // colour, which matches none of the expected ones.
    static QColor Swatch(VLNewGuideDialog& dialog)
    {
        return Child<QLabel>(dialog, "m_colorLabel")->pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5);
    }
};

// The orientation, preset and custom colour stay for the program's run, so
// the openings are one sequence.
TEST_F(NewGuideDialogTest, RemembersOrientationAndColourAcrossOpenings)
{
    {
        VLNewGuideDialog first;
        EXPECT_EQ(first.windowTitle(), "New Guide");
        EXPECT_TRUE(Child<QRadioButton>(first, "m_horizontal")->isChecked());
        EXPECT_EQ(Child<KTCommonComboBox>(first, "m_colorComboBox")->currentText(), "Magenta");
        EXPECT_EQ(Child<KTCommonComboBox>(first, "m_colorComboBox")->count(), 10);
        EXPECT_EQ(Child<QLineEdit>(first, "m_position")->text(), "0");
        EXPECT_EQ(Swatch(first), QColor("#e555ff"));
        // Transparent stands for "no custom colour chosen yet".
        EXPECT_EQ(VLNewGuideDialog::GetCustomColor(), QColor(Qt::transparent));

        // "Custom..." before any custom colour starts the colour dialog at
        // the previous preset's colour; cancelling goes back to that preset.
        QColor offered;
        QString title;
        KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
            auto* colours = qobject_cast<VLColorDialog*>(dialog);
            // A dialog of another type leaves an invalid colour here, so the comparison below
            // fails instead of the handler crashing.
            offered = colours ? colours->GetColor() : QColor();
            title = dialog->windowTitle();
            return 0;
        });
        auto* presets = Child<KTCommonComboBox>(first, "m_colorComboBox");
        // Index 0 is "Custom...". The handler runs before this call returns, so its captured
        // values can be checked straight away.
        presets->setCurrentIndex(0);
        EXPECT_EQ(offered, QColor("#e555ff"));
        EXPECT_EQ(title, "Select a color");
        EXPECT_EQ(presets->currentIndex(), 7);
        EXPECT_EQ(Swatch(first), QColor("#e555ff"));

        // The preset and the orientation are stored as soon as they change, so the Reject() below
        // does not take them back.
        presets->setCurrentIndex(5);
        EXPECT_EQ(VLNewGuideDialog::GetData().color, QColor("#55ddff"));
        Child<QRadioButton>(first, "m_vertical")->click();
        first.Reject();
    }
    {
        VLNewGuideDialog cancelled;
        EXPECT_TRUE(Child<QRadioButton>(cancelled, "m_vertical")->isChecked()) << "a cancelled choice stays";
        EXPECT_EQ(Child<KTCommonComboBox>(cancelled, "m_colorComboBox")->currentText(), "Cyan");

        // A click on the swatch opens the colour dialog at the current colour;
        // accepting makes the colour custom.
        QColor offered;
        KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
            auto* colours = qobject_cast<VLColorDialog*>(dialog);
            offered = colours->GetColor();
            // The colour is set before 1 is returned, because the dialog's colour is taken over on
            // acceptance.
            colours->SetColor(QColor(10, 20, 30));
            return 1;
        });
        QLabel* swatch = Child<QLabel>(cancelled, "m_colorLabel");
        // The press alone opens the colour dialog; no release follows.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(swatch, &press);
        EXPECT_EQ(offered, QColor("#55ddff"));
        EXPECT_EQ(Child<KTCommonComboBox>(cancelled, "m_colorComboBox")->currentIndex(), 0);
        EXPECT_EQ(VLNewGuideDialog::GetCustomColor(), QColor(10, 20, 30));
        EXPECT_EQ(Swatch(cancelled), QColor(10, 20, 30));
        EXPECT_EQ(VLNewGuideDialog::GetData().color, QColor(10, 20, 30));
    }
    {
        VLNewGuideDialog custom;
        EXPECT_EQ(Child<KTCommonComboBox>(custom, "m_colorComboBox")->currentText(), "Custom...");
        EXPECT_EQ(Swatch(custom), QColor(10, 20, 30));
        Child<QRadioButton>(custom, "m_horizontal")->click();
        EXPECT_EQ(VLNewGuideDialog::GetData().orientation, 1);
    }
}

// Two limits work together: the validator lets up to 20000 be typed in either direction, and the
// text is then clamped to 5000. So 6000 can be entered but becomes 5000 with a message, while 5000
// itself passes silently.
TEST_F(NewGuideDialogTest, PositionsBeyondFiveThousandAreCorrectedWithAMessage)
{
    VLNewGuideDialog dialog;
    QLineEdit* position = Child<QLineEdit>(dialog, "m_position");
    const struct
    {
        const char* typed;
        const char* kept;
        int position;
        // A lone minus sign stays in the field as the start of a number and counts as 0, although
        // the case before it left 5000.
        bool message;
    } cases[] = {{"6000", "5000", 5000, true},   {"-7000", "-5000", -5000, true}, {"5000", "5000", 5000, false},
                 {"-", "-", 0, false},           {"-4999", "-4999", -4999, false}, {"20000", "5000", 5000, true}};
    for (const auto& c : cases) {
        // Clears the calls recorded by the previous case, so the count below belongs to this one.
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        position->setText(QLatin1String(c.typed));
        EXPECT_EQ(position->text(), c.kept) << c.typed;
        EXPECT_EQ(VLNewGuideDialog::GetData().position, c.position) << c.typed;
        const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
        // This has to stop the test on a mismatch, as at(0) below needs an entry.
        ASSERT_EQ(calls.size(), c.message ? 1 : 0) << c.typed;
        if (c.message) {
            EXPECT_EQ(calls.at(0).title, "New Guide");
            EXPECT_EQ(calls.at(0).text,
                      "A value between -5000px and 5000px is required. Closet value inserted.");
            EXPECT_EQ(calls.at(0).buttonTexts.size(), 1);
        }
    }

    const QValidator* validator = position->validator();
    ASSERT_TRUE(validator);
    for (const char* text : {"20001", "99999", "-20001", "007", "-01", "1.5", "12a"}) {
        QString input = QLatin1String(text);
        int at = 0;
        EXPECT_EQ(validator->validate(input, at), QValidator::Invalid) << text;
    }
    for (const char* text : {"20000", "-20000", "19999", "0", "-", "123"}) {
        QString input = QLatin1String(text);
        int at = 0;
        // Only Invalid is ruled out, since an unfinished text such as "-" may be merely
        // Intermediate.
        EXPECT_NE(validator->validate(input, at), QValidator::Invalid) << text;
    }
}

} // namespace
