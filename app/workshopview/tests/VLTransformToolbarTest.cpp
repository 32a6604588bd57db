/*
 * Exercises the transform toolbar: its reference point control, its numeric readouts, the hiding
 * of its components and its two buttons. Values go in through the bar's setters or through mouse
 * and key events on its children, and come back through getters, child texts and signals. The bar
 * is shown before each test, because the visibility checks are only meaningful inside a window
 * that is itself visible.
 */
#include "VLTransformToolbar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Point = TransformationCenterPointControl;

// Gives each test a fresh bar that is already on screen.
class TransformToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The spy stores signal arguments as variants, so the enum type must be registered before
        // a spy listens to a signal that carries it.
        qRegisterMetaType<Point::ControlState>();
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    // Returns null without a message when the name is not found.
    QWidget* Part(const char* name) { return bar.findChild<QWidget*>(QLatin1String(name)); }
    VLTransformToolbar bar;
};

TEST_F(TransformToolbarTest, ReferencePointIsRelayedOnRealChanges)
{
    QSignalSpy changed(&bar, &VLTransformToolbar::TransformationCenterChanged);
    bar.SetTransformationCenter(Point::CP_CENTER_CENTER);
    // The first call counts as a change, so a new bar does not start at the centre point. The same
    // value again is silent.
    ASSERT_EQ(changed.count(), 1);
    changed.clear();
    bar.SetTransformationCenter(Point::CP_CENTER_CENTER);
    EXPECT_TRUE(changed.isEmpty());
    // No point at all is a value like the others and is reported too.
    bar.SetTransformationCenter(Point::CP_NONE);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Point::ControlState>(), Point::CP_NONE);
    EXPECT_EQ(bar.GetTransformationCenter(), Point::CP_NONE);
    changed.clear();
    QWidget* control = Part("m_pCenterTransform");
    // Four fifths across and one fifth down falls in the top right part of the control, whatever
    // its size.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() * 4 / 5, control->height() / 5));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Point::ControlState>(), Point::CP_RIGHT_TOP);
}

TEST_F(TransformToolbarTest, ReadoutsShowTextsAndReadNumbers)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // Text that is not a number, empty text and a decimal comma all read as 0, while the field
    // still shows the text as given.
    const Case cases[] = {{"-30.00", -30.0}, {"100.00", 100.0}, {"abc", 0.0}, {"", 0.0}, {"12,5", 0.0}};
    for (const Case& c : cases) {
        const QString text = QLatin1String(c.text);
        bar.SetAngle(text);
        bar.SetX(text);
        bar.SetY(text);
        bar.SetWidth(text);
        bar.SetHeight(text);
        EXPECT_EQ(bar.findChild<QLineEdit*>(QStringLiteral("m_pAngle"))->text(), text);
        // All five getters are checked after the same text, so every readout must parse alike.
        for (double read : {bar.GetAngle(), bar.GetX(), bar.GetY(), bar.GetHScale(), bar.GetVScale()})
            EXPECT_DOUBLE_EQ(read, c.value) << c.text;
    }
    bar.SetHorizontalSkew(QStringLiteral("1.50"));
    bar.SetVerticalSkew(QStringLiteral("-2.00"));
    EXPECT_EQ(bar.findChild<QLineEdit*>(QStringLiteral("m_pHSkew"))->text(), QStringLiteral("1.50"));
    EXPECT_EQ(bar.findChild<QLineEdit*>(QStringLiteral("m_pVSkew"))->text(), QStringLiteral("-2.00"));

    auto* angle = bar.findChild<QLineEdit*>(QStringLiteral("m_pAngle"));
    bar.SetAngle(QStringLiteral("-30.00"));
    QSignalSpy edited(angle, &QLineEdit::textChanged);
    angle->setFocus();
    // The angle is a readout only: typed keys must neither change the text nor send a change
    // signal, even with the focus in the field.
    QTest::keyClicks(angle, QStringLiteral("77"));
    EXPECT_EQ(angle->text(), QStringLiteral("-30.00"));
    EXPECT_TRUE(edited.isEmpty());
}

TEST_F(TransformToolbarTest, HidingLeavesTheButtonsAndTheirSeparator)
{
    // Only direct children are listed. Deeper ones would follow the visibility of their parents
    // and blur the result.
    const QList<QWidget*> all = bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const QSet<QString> staying{QStringLiteral("m_pCommit"), QStringLiteral("m_pCancel"), QStringLiteral("frame_5")};
    bar.SetVisibilityComponents(false);
    for (QWidget* child : all)
        EXPECT_EQ(child->isVisible(), staying.contains(child->objectName())) << child->objectName().toStdString();
    // The gaps stay: the buttons sit right of the hidden components' gaps.
    EXPECT_GT(bar.findChild<QWidget*>(QStringLiteral("m_pCommit"))->x(), 0);
    bar.SetVisibilityComponents(true);
    for (QWidget* child : all)
        EXPECT_TRUE(child->isVisible()) << child->objectName().toStdString();

    // A hidden bar ignores a request to hide: its parts count as off screen.
    bar.hide();
    bar.SetVisibilityComponents(false);
    bar.show();
    EXPECT_TRUE(Part("m_pX")->isVisible());
}

TEST_F(TransformToolbarTest, ButtonsEmitOnceAndTakeNoFocus)
{
    QSignalSpy commit(&bar, &VLTransformToolbar::Commit);
    QSignalSpy cancel(&bar, &VLTransformToolbar::Cancel);
    auto* apply = bar.findChild<QPushButton*>(QStringLiteral("m_pCommit"));
    auto* reset = bar.findChild<QPushButton*>(QStringLiteral("m_pCancel"));
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(commit.count(), 1);
    EXPECT_TRUE(cancel.isEmpty());
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 1);
    // A button that took the focus would pull the keyboard away from where the user was working.
    EXPECT_EQ(apply->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(reset->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(apply->hasFocus());
}

} // namespace
