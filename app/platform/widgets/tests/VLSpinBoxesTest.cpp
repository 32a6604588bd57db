/*
 * Checks that CustomSpinBox can be blank, a state that a plain spin box's number cannot express,
 * and that the two thin spin box classes keep Qt's defaults. isEmpty() has to follow both ways of
 * changing the field, calls such as setValue() and clear() as well as typed keys.
 */
#include "CustomSpinBox.h"
#include "VLDoubleSpinBox.h"
#include "VLSpinBox.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CustomSpinBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
    }

    // Reads what the inner line edit displays, so a test can compare the screen with isEmpty() and
    // value().
    QString Shown() const { return box.findChild<QLineEdit*>()->displayText(); }

    CustomSpinBox box;
};

TEST_F(CustomSpinBoxTest, StartsBlankWithoutButtonsInItsRange)
{
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(Shown(), QString());
    EXPECT_EQ(box.buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(box.minimum(), -1296);
    EXPECT_EQ(box.maximum(), 1296);
    box.setSuffix(QStringLiteral(" pt")); // redrawing the text does not fill the field
    EXPECT_TRUE(box.isEmpty());
}

// The field's own value is 0 while it is blank: setting 0 changes no value
// but must still count as set.
TEST_F(CustomSpinBoxTest, SettingTheValueItAlreadyHasFillsTheField)
{
    // QSpinBox emits no valueChanged when the value stays the same, so that signal alone could not
    // tell the field that it is now set.
    box.setValue(0);
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(Shown(), QStringLiteral("0"));
    box.clear();
    EXPECT_TRUE(box.isEmpty());
    box.setValue(25);
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(box.value(), 25);
}

struct TypedCase
{
    const char* typed;
    bool empty;
    int value;
};

// CustomSpinBoxTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CustomSpinBoxTyping : public CustomSpinBoxTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(CustomSpinBoxTyping, EmptyWhateverTheFieldShowsNoNumber)
{
    QTest::keyClicks(&box, QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(box.isEmpty(), GetParam().empty) << GetParam().typed;
    // value is not compared for a blank field, so the 0 in those rows is a filler.
    if (!GetParam().empty) {
        EXPECT_EQ(box.value(), GetParam().value);
    }
}

// A lone minus sign may start a number but is none yet, so the field still counts as empty. A
// typed 0 is a number, although its value equals that of the blank field.
INSTANTIATE_TEST_SUITE_P(Typed, CustomSpinBoxTyping,
                         ::testing::Values(TypedCase{"", true, 0}, TypedCase{"-", true, 0},
                                           TypedCase{"-12", false, -12}, TypedCase{"0", false, 0},
                                           TypedCase{"1296", false, 1296}));

TEST_F(CustomSpinBoxTest, ErasingATypedNumberEmptiesTheFieldAgain)
{
    QTest::keyClicks(&box, QStringLiteral("35"));
    ASSERT_FALSE(box.isEmpty());
    // The first Backspace leaves 3 and the second leaves nothing; the blank state has to return
    // after input.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), QString());
    EXPECT_TRUE(box.isEmpty());
}

TEST(VLSpinBoxes, KeepTheirBaseDefaults)
{
    VLSpinBox plain;
    EXPECT_EQ(plain.maximum(), 99);
    // The name comes from the class's own meta-object. Without Q_OBJECT it would be that of the
    // base class, and style sheet rules for VLSpinBox would not match.
    EXPECT_STREQ(plain.metaObject()->className(), "VLSpinBox");
    VLDoubleSpinBox decimal;
    EXPECT_EQ(decimal.decimals(), 2);
    decimal.setSingleStep(0.01);
    decimal.setValue(0.5);
    // Two decimals are what lets the box hold 0.51, since QDoubleSpinBox rounds its value to the
    // decimals it shows.
    decimal.stepUp();
    EXPECT_DOUBLE_EQ(decimal.value(), 0.51);
}

} // namespace
