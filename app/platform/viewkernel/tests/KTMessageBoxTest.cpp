/*
 * Checks message boxes in two ways. The static functions and WarnOnce run with the testing seam
 * switched on, which records the box as a call and supplies the answer in place of a user. Box
 * objects are run for real with the seam off: a zero timer set before Exec acts inside its event
 * loop, since Exec blocks until the box is finished. KernelTest turns the seam off and resets it
 * around each test, so a test of the static functions must switch it on itself.
 */
#include "KTKernelTestHelpers.h"
#include "KTMessageBox.h"
#include "KTTitleBar.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using KTTest::KernelTest;

// Each value but NoButton is a single bit, so buttons combine with | into one int. Those from
// NoButton to Cancel equal the QMessageBox standard buttons of the same name; DontAskAgain lies
// above that range.
TEST_F(KernelTest, StandardButtonValuesAreFixed)
{
    EXPECT_EQ(KTMessageBox::NoButton, 0);
    EXPECT_EQ(KTMessageBox::Ok, 0x400);
    EXPECT_EQ(KTMessageBox::Yes, 0x4000);
    EXPECT_EQ(KTMessageBox::No, 0x10000);
    EXPECT_EQ(KTMessageBox::Close, 0x200000);
    EXPECT_EQ(KTMessageBox::Cancel, 0x400000);
    EXPECT_EQ(KTMessageBox::DontAskAgain, 0x10000000);
}

struct StaticCase
{
    const char* name;
    int (*function)(QWidget*, const QString&, const QString&, int, int);
    int icon;
};

class MessageBoxStatics : public KernelTest, public ::testing::WithParamInterface<StaticCase>
{
};

TEST_P(MessageBoxStatics, ShowTitleTextIconButtonsAndDefault)
{
    KTKernelTesting::SetEnabled(true);
    // No differs from the default Yes, so the result shows that the answer comes from the seam and
    // not from the default button.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    const int answer = GetParam().function(nullptr, "Velmora", "Line one\n\"quoted\" line two",
                                           KTMessageBox::Cancel | KTMessageBox::No | KTMessageBox::Yes,
                                           KTMessageBox::Yes);
    EXPECT_EQ(answer, KTMessageBox::No);
    const auto calls = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].title, "Velmora");
    EXPECT_EQ(calls[0].text, "Line one\n\"quoted\" line two");
    EXPECT_EQ(calls[0].icon, GetParam().icon);
    // The mask above was written Cancel, No, Yes, but a mask keeps no order. The buttons come out
    // in a fixed one, here Yes 0x4000, No 0x10000, Cancel 0x400000.
    EXPECT_EQ(calls[0].buttons, QList<int>({KTMessageBox::Yes, KTMessageBox::No, KTMessageBox::Cancel}));
    EXPECT_EQ(calls[0].buttonTexts, QStringList({"Yes", "No", "Cancel"}));
    EXPECT_EQ(calls[0].defaultButton, KTMessageBox::Yes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoxStatics,
                         ::testing::Values(StaticCase{"Information", &KTMessageBox::Information, 0},
                                           StaticCase{"Warning", &KTMessageBox::Warning, 1},
                                           StaticCase{"Critical", &KTMessageBox::Critical, 2},
                                           StaticCase{"Question", &KTMessageBox::Question, 3}),
                         [](const ::testing::TestParamInfo<StaticCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(KernelTest, StaticBoxWithoutButtonsGetsOkAndNoDefault)
{
    KTKernelTesting::SetEnabled(true);
    // The answer can be computed from the recorded call. Echoing its first button shows that a
    // mask of 0 became Ok; value(0) would give 0 for an empty list.
    KTKernelTesting::AnswerMessageBox([](const KTKernelTesting::MessageBoxCall& call) { return call.buttons.value(0); });
    EXPECT_EQ(KTMessageBox::Information(nullptr, "t", "x", 0, 0), KTMessageBox::Ok);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).defaultButton, 0);
}

TEST_F(KernelTest, UnansweredBoxCountsAsClosed)
{
    KTKernelTesting::SetEnabled(true);
    EXPECT_EQ(KTMessageBox::Question(nullptr, "t", "x", KTMessageBox::Yes | KTMessageBox::No, KTMessageBox::Yes), 0);
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 1);
}

// A key is warned of once in a process; the testing reset forgets the keys
// shown, so a test that runs again in the same process is told again.
TEST_F(KernelTest, WarnOnceTellsAKeyOnceUntilTheTestingResetForgetsIt)
{
    KTKernelTesting::SetEnabled(true);
    const QString key = QStringLiteral("kernel test: a notice");
    EXPECT_TRUE(KTMessageBox::WarnOnce(key, "t", "first"));
    EXPECT_FALSE(KTMessageBox::WarnOnce(key, "t", "again"));
    // A key that merely starts with the first one is a different key, so keys are compared whole.
    EXPECT_TRUE(KTMessageBox::WarnOnce(key + " of another key", "t", "other"));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "first");
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(1).text, "other");

    // Reset drops the recorded calls as well, hence the single call afterwards. It leaves the seam
    // on, or the next box would not be recorded.
    KTKernelTesting::Reset();
    EXPECT_TRUE(KTMessageBox::WarnOnce(key, "t", "after the reset"));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text, "after the reset");
}

// Real runs: the pressed button's role, 0 when closed without one.
TEST_F(KernelTest, InstanceAnswersTheRoleOfTheClickedButton)
{
    KTMessageBox box;
    box.setWindowTitle("Warning");
    box.SetIcon(KTMessageBox::WarningIcon);
    box.SetText("Do you want to remove the preset?");
    QAbstractButton* yes = box.AddButton("Yes, remove", KTMessageBox::Yes);
    box.AddButton("No, don't remove", KTMessageBox::No);
    box.SetDefaultButton(KTMessageBox::Yes);
    EXPECT_EQ(box.ButtonRoles(), QList<int>({KTMessageBox::Yes, KTMessageBox::No}));
    QSignalSpy finished(&box, &KTDialog::Finished);
    QSignalSpy accepted(&box, &KTDialog::Accepted);
    QTimer::singleShot(0, &box, [&] { yes->click(); });
    EXPECT_EQ(box.Exec(true), KTMessageBox::Yes);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), KTMessageBox::Yes);
    // Accepted stays silent even for Yes: the role carried by Finished is the whole answer.
    EXPECT_EQ(accepted.count(), 0);
}

TEST_F(KernelTest, OwnTextsMayCarryAnyRole)
{
    KTMessageBox box;
    QAbstractButton* temp = box.AddButton("Select a temporary folder", KTMessageBox::Ok);
    box.AddButton(KTMessageBox::Cancel);
    EXPECT_EQ(box.Button(KTMessageBox::Cancel)->text(), "Cancel");
    QTimer::singleShot(0, &box, [&] { temp->click(); });
    EXPECT_EQ(box.Exec(true), KTMessageBox::Ok);
}

TEST_F(KernelTest, EscapeAndCloseAnswerZero)
{
    for (int way = 0; way < 2; ++way) {
        KTMessageBox box;
        box.AddButton(KTMessageBox::Yes);
        box.AddButton(KTMessageBox::Cancel);
        box.SetDefaultButton(KTMessageBox::Yes);
        // Way 0 sends Escape to the box, way 1 clicks its close button. Both must answer 0
        // although the box has a Cancel button and a default: neither stands in for a dismissal.
        QTimer::singleShot(0, &box, [&] {
            if (way == 0) {
                QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&box, &e);
            } else {
                box.CloseButton()->click();
            }
        });
        EXPECT_EQ(box.Exec(true), 0) << "way " << way;
    }
}

TEST_F(KernelTest, ReturnPressesTheDefaultButtonOfABox)
{
    KTMessageBox box;
    box.AddButton(KTMessageBox::Yes);
    box.AddButton(KTMessageBox::No);
    box.SetDefaultButton(KTMessageBox::No);
    QTimer::singleShot(0, &box, [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&box, &e);
    });
    EXPECT_EQ(box.Exec(true), KTMessageBox::No);
}

// Return answers the button the keyboard is on; the default only speaks for
// a box whose focus is not on a button. Space agrees with Return.
TEST_F(KernelTest, ReturnPressesTheFocusedButtonOfABox)
{
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space)}) {
        KTMessageBox box;
        box.AddButton(KTMessageBox::Yes);
        box.AddButton(KTMessageBox::No);
        box.AddButton(KTMessageBox::Cancel);
        box.SetDefaultButton(KTMessageBox::Yes);
        QSignalSpy finished(&box, &KTDialog::Finished);
        // Show does not block as Exec does, so the keys can be sent step by step, and the answer
        // is read from Finished.
        box.Show();
        ASSERT_EQ(box.focusWidget(), box.Button(KTMessageBox::Yes));
        // Tab separates the focus from the default: the focus goes to No while Yes stays the
        // default, so an answer of Yes would mean that the default had won.
        QTest::keyClick(box.focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(box.focusWidget(), box.Button(KTMessageBox::No));
        // The Enter key sits on the keypad and arrives with KeypadModifier, so the key handling
        // must not insist on an empty set of modifiers.
        QTest::keyClick(box.focusWidget(), Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        ASSERT_EQ(finished.count(), 1) << "key " << key;
        EXPECT_EQ(finished.at(0).at(0).toInt(), KTMessageBox::No) << "key " << key;
    }
}

TEST_F(KernelTest, WindowTitleReachesTheTitleBar)
{
    KTMessageBox box;
    box.setWindowTitle("Operation error");
    EXPECT_EQ(box.TitleBar()->Text(), "Operation error");
}

} // namespace
