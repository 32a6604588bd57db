// The batch policies page over the batch manager's five policies (shown when
// built, followed while open, stored by Accept, shown again by Reject, and
// Ask everywhere without a manager), and the conflict question with its
// answer buttons.

#include "KTBatchConflictQuestionDialog.h"
#include "KTBatchExceptionPolicies.h"
#include "KTBatchManager.h"
#include "KTKernelTesting.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using M = KTBatchManager;

// One group of the page: its box, its row in the form and the manager's
// policy it edits.
struct Kind
{
    // The object name of the group box. Its number does not follow the row: groupBox_3 stands in
    // row 1 and groupBox_2 in row 2.
    const char* box;
    const char* title;
    int row;
    // Policies travel as int so that one table can serve five different enum types; the setters
    // cast back to the type the manager takes.
    std::function<int(const M&)> get;
    std::function<void(M&, int)> set;
};

const Kind kInput{"groupBox", "Action on input errors", 0, [](const M& m) { return int(m.GetInputPolicy()); },
                  [](M& m, int v) { m.SetInputPolicy(M::InputPolicy(v)); }};
const Kind kProcessing{"groupBox_3", "Action on errors while processing", 1,
                       [](const M& m) { return int(m.GetProcessingPolicy()); },
                       [](M& m, int v) { m.SetProcessingPolicy(M::ProcessingPolicy(v)); }};
const Kind kOutput{"groupBox_2", "Action on output errors", 2, [](const M& m) { return int(m.GetOutputPolicy()); },
                   [](M& m, int v) { m.SetOutputPolicy(M::OutputPolicy(v)); }};
// The blank after the opening quote belongs to the title, which is compared character by
// character.
const Kind kWriteToFormat{"groupBox_5", "Action on ' Save to original format' errors", 3,
                          [](const M& m) { return int(m.GetWriteToFormatPolicy()); },
                          [](M& m, int v) { m.SetWriteToFormatPolicy(M::WriteToFormatPolicy(v)); }};
const Kind kNaming{"groupBox_4", "Action on file naming conflicts", 4,
                   [](const M& m) { return int(m.GetNamingPolicy()); },
                   [](M& m, int v) { m.SetNamingPolicy(M::NamingPolicy(v)); }};

// Every button of the page, in its group's order, with its text and value.
struct Choice
{
    // Choices of one group share this pointer, and Other compares it to find a neighbour in the
    // same group.
    const Kind* kind;
    const char* button;
    const char* text;
    int value;
};

// The order matters: Checked lists names in it, kAllAsk is written in it, and kNotAsk picks
// entries by index (2 is input Skip, 4 processing Stop, 8 output Skip, 10 write-to-format Stop, 15
// naming Overwrite). A row added in the middle shifts those indices.
const Choice kChoices[] = {
    {&kInput, "m_pInputAsk", "Ask", M::InputAsk},
    {&kInput, "m_pInputStop", "Stop", M::InputStop},
    {&kInput, "m_pInputSkip", "Skip", M::InputSkip},
    {&kProcessing, "m_pProcessingAsk", "Ask", M::ProcessingAsk},
    {&kProcessing, "m_pProcessingStop", "Stop", M::ProcessingStop},
    {&kProcessing, "m_pProcessingSkip", "Skip", M::ProcessingSkip},
    {&kOutput, "m_pOutputAsk", "Ask", M::OutputAsk},
    {&kOutput, "m_pOutputStop", "Stop", M::OutputStop},
    {&kOutput, "m_pOutputSkip", "Skip", M::OutputSkip},
    {&kWriteToFormat, "m_pWriteToFormatAsk", "Ask", M::WriteToFormatAsk},
    {&kWriteToFormat, "m_pWriteToFormatStop", "Stop", M::WriteToFormatStop},
    {&kWriteToFormat, "m_pWriteToFormatSkipAll", "Skip", M::WriteToFormatSkip},
    {&kNaming, "m_pNameAsk", "Ask", M::NamingAsk},
    {&kNaming, "m_pNameStop", "Stop", M::NamingStop},
    {&kNaming, "m_pNameSkip", "Skip", M::NamingSkip},
    {&kNaming, "m_pNameOverwrite", "Overwrite", M::NamingOverwrite},
};

// A choice of each group other than Ask, for changing all five at once.
const Choice* const kNotAsk[] = {&kChoices[2], &kChoices[4], &kChoices[8], &kChoices[10], &kChoices[15]};

// A missing button is recorded as a failure and returned as null; the test itself goes on.
QRadioButton* Button(const QWidget& page, const char* name)
{
    auto* button = page.findChild<QRadioButton*>(QLatin1String(name));
    EXPECT_TRUE(button) << name;
    return button;
}

// The names of the page's checked buttons, in the order of the table.
QStringList Checked(const QWidget& page)
{
    QStringList names;
    for (const Choice& choice : kChoices) {
        if (QRadioButton* button = Button(page, choice.button); button && button->isChecked())
            names << QLatin1String(choice.button);
    }
    return names;
}

// Another button of the same group.
const Choice& Other(const Choice& choice)
{
    // The first entry of the group with another value is taken: Stop for an Ask, and Ask for any
    // of the rest.
    for (const Choice& other : kChoices) {
        if (other.kind == choice.kind && other.value != choice.value)
            return other;
    }
    // Reached only by a group with a single choice, which the table does not have.
    return choice;
}

// Lists compare by order as well as content, so these names stand in the order of kChoices.
const QStringList kAllAsk{"m_pInputAsk", "m_pProcessingAsk", "m_pOutputAsk", "m_pWriteToFormatAsk", "m_pNameAsk"};

// Gives each test its own batch manager over an empty temporary folder, so that no policy carries
// over from another test. The manager is a single global instance, which is why it has to be
// absent before SetUp makes it and is released again in TearDown.
class BatchPoliciesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_FALSE(M::Instance());
        M::InitInstance(m_folder.path());
    }
    void TearDown() override { M::ReleaseInstance(); }

    // Valid only between SetUp and TearDown, as it dereferences the global instance.
    static M& Manager() { return *M::Instance(); }

    // Deleted with the fixture, after TearDown has released the manager that was given its path.
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(BatchPoliciesTest, EveryButtonShowsFollowsAndStoresItsPolicy)
{
    for (const Choice& choice : kChoices) {
        SCOPED_TRACE(choice.button);
        const Kind& kind = *choice.kind;
        const Choice& other = Other(choice);

        // Shown when the page is built, in its group at its row.
        kind.set(Manager(), choice.value);
        // The page is built after the policy is set, so the checked button shows what the
        // constructor read and not a later change signal.
        KTBatchExceptionPolicies page(nullptr);
        QRadioButton* button = Button(page, choice.button);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isChecked());
        // One button per group is checked; a sixth or a missing one would mean that a group's
        // exclusiveness is broken.
        EXPECT_EQ(Checked(page).size(), 5);
        EXPECT_EQ(button->text(), QLatin1String(choice.text));
        auto* box = qobject_cast<QGroupBox*>(button->parentWidget());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->objectName(), QLatin1String(kind.box));
        EXPECT_EQ(box->title(), QLatin1String(kind.title));
        auto* grid = page.findChild<QGridLayout*>(QStringLiteral("gridLayout"));
        ASSERT_TRUE(grid);
        // The row starts at -1 so that a position that was not filled in cannot pass for row 0.
        int row = -1, column = -1, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
        EXPECT_EQ(row, kind.row);

        // Followed while the page is open.
        kind.set(Manager(), other.value);
        // Nobody touched the page here: the change made in the manager alone has to move the check
        // mark.
        EXPECT_TRUE(Button(page, other.button)->isChecked());
        EXPECT_FALSE(button->isChecked());

        // Stored by Accept once the user chose it.
        button->click();
        // The manager holds the other value by now, so Accept has something to write. For the
        // input Ask button the policy goes from Ask to Stop and back to Ask.
        page.Accept();
        EXPECT_EQ(kind.get(Manager()), choice.value);
        EXPECT_TRUE(button->isChecked());
    }
}

TEST_F(BatchPoliciesTest, AcceptStoresTheFiveGroupsInOrderAndRejectShowsTheStoredOnesAgain)
{
    KTBatchExceptionPolicies page(nullptr);
    EXPECT_EQ(Checked(page), kAllAsk);
    QStringList chosen;
    for (const Choice* choice : kNotAsk)
        chosen << QLatin1String(choice->button);

    for (const Choice* choice : kNotAsk)
        Button(page, choice->button)->click();
    // The clicks changed only the page. Reject reads the manager again, which still holds Ask for
    // all five groups.
    page.Reject();
    EXPECT_EQ(Checked(page), kAllAsk);
    // Four groups are compared with the plain number 2, so renumbering their enums would fail
    // here; naming is compared by its enum name.
    for (const Kind* kind : {&kInput, &kProcessing, &kOutput, &kWriteToFormat})
        EXPECT_EQ(kind->get(Manager()), 2) << kind->box;
    EXPECT_EQ(kNaming.get(Manager()), int(M::NamingAsk));

    QStringList announced;
    // The listener is the context of the connections and is declared after the list they write to,
    // so it is destroyed first and cuts them off in time.
    QObject listener;
    QObject::connect(&Manager(), &M::InputPolicyChanged, &listener, [&] { announced << "input"; });
    QObject::connect(&Manager(), &M::OutputPolicyChanged, &listener, [&] { announced << "output"; });
    QObject::connect(&Manager(), &M::ProcessingPolicyChanged, &listener, [&] { announced << "processing"; });
    QObject::connect(&Manager(), &M::NamingPolicyChanged, &listener, [&] { announced << "naming"; });
    QObject::connect(&Manager(), &M::WriteToFormatChanged, &listener, [&] { announced << "write to format"; });
    for (const Choice* choice : kNotAsk)
        Button(page, choice->button)->click();
    page.Accept();
    // Accept writes in this order, which differs from the rows of the page: output comes before
    // processing, and naming before write to format.
    EXPECT_EQ(announced, QStringList({"input", "output", "processing", "naming", "write to format"}));
    for (const Choice* choice : kNotAsk)
        EXPECT_EQ(choice->kind->get(Manager()), choice->value) << choice->button;
    EXPECT_EQ(Checked(page), chosen);

    // Accepting again changes nothing, and Reject now shows these.
    page.Accept();
    EXPECT_EQ(announced.size(), 5);
    Button(page, "m_pNameAsk")->click();
    page.Reject();
    EXPECT_EQ(Checked(page), chosen);
}

TEST_F(BatchPoliciesTest, AValueThatIsNoChoiceShowsAskAndIsNotFollowed)
{
    // 7 belongs to no naming button, and the page falls back to Ask instead of leaving the group
    // without a check mark.
    Manager().SetNamingPolicy(M::NamingPolicy(7));
    KTBatchExceptionPolicies page(nullptr);
    EXPECT_EQ(Checked(page), kAllAsk);

    // Skip is checked first so that a wrong fall back to Ask on the next change would be seen.
    Button(page, "m_pNameSkip")->click();
    Manager().SetNamingPolicy(M::NamingPolicy(9));
    EXPECT_TRUE(Button(page, "m_pNameSkip")->isChecked());
    // Reject, unlike following, does read the unknown 9 and shows it as Ask.
    page.Reject();
    EXPECT_TRUE(Button(page, "m_pNameAsk")->isChecked());
}

// A plain TEST without the fixture, so no manager exists while the page is built and used.
TEST(BatchPoliciesWithoutManager, ShowAskEverywhereAndAcceptAndRejectDoNothing)
{
    ASSERT_FALSE(M::Instance());
    KTBatchExceptionPolicies page(nullptr);
    EXPECT_EQ(page.objectName(), QStringLiteral("BatchExceptionPolicies"));
    EXPECT_EQ(Checked(page), kAllAsk);
    QStringList chosen;
    for (const Choice* choice : kNotAsk) {
        Button(page, choice->button)->click();
        chosen << QLatin1String(choice->button);
    }
    page.Accept();
    page.Reject();
    // With no stored policies to read, Reject leaves the clicked buttons as they are.
    EXPECT_EQ(Checked(page), chosen);
    EXPECT_FALSE(M::Instance());
}

// ---------------------------------------------------------------------------
// The conflict question

namespace {

// Finds a button by its exact text. A missing one gives null without a failure, because one test
// expects an absence.
QPushButton* Answer(const QWidget& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Switches the kernel's scripted answers on for a test and off afterwards. The check in TearDown
// fails a test that queued an answer no dialog asked for.
class ConflictQuestionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
    }
    void TearDown() override
    {
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
    }
};

} // namespace

TEST_F(ConflictQuestionTest, AnswersStandAtTheRightInTheOrderOfTheirCodes)
{
    KTBatchConflictQuestionDialog dialog;
    // The buttons are added out of order on purpose: the codes 0, 2, 3 must decide their places,
    // not the order of the calls.
    dialog.AddButton(QStringLiteral("Stop"), 3);
    dialog.AddButton(QStringLiteral("Retry"), 0);
    dialog.AddButton(QStringLiteral("Skip"), 2);
    // The QPointer turns null when its button is destroyed, which shows that the second button
    // with code 2 replaces the first. No event loop runs before the check, so the deletion must be
    // immediate.
    const QPointer<QPushButton> replaced = Answer(dialog, QStringLiteral("Skip"));
    dialog.AddButton(QStringLiteral("Skip all"), 2);
    dialog.AddButton(QStringLiteral("Before the spacer"), -1);
    EXPECT_FALSE(replaced);
    // A negative code is refused and adds no button.
    EXPECT_FALSE(Answer(dialog, QStringLiteral("Before the spacer")));

    // Sizes and positions are settled only once the dialog is shown.
    dialog.show();
    QWidget* content = dialog.Content();
    QList<QPushButton*> row;
    for (const char* text : {"Retry", "Skip all", "Stop"}) {
        row << Answer(dialog, QLatin1String(text));
        ASSERT_TRUE(row.last()) << text;
        EXPECT_GE(row.last()->width(), 124);
        EXPECT_GE(row.last()->height(), 32);
    }
    EXPECT_LT(row[0]->x(), row[1]->x());
    EXPECT_LT(row[1]->x(), row[2]->x());
    // Right-aligned: the spacer takes what the dialog is wider.
    const int right = row[2]->mapTo(content, QPoint(row[2]->width(), 0)).x();
    // The 20 pixels leave room for the margin at the right edge.
    EXPECT_GE(right, content->width() - 20);
    EXPECT_GT(row[0]->mapTo(content, QPoint()).x(), 60);
}

TEST_F(ConflictQuestionTest, ExecAnswersTheCodeClickedAndTheBoxIsReadApart)
{
    const struct
    {
        const char* click;
        bool applyToAll;
        int code;
    } cases[] = {{"Skip", true, 2}, {"Retry", false, 0}, {"Overwrite", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        KTBatchConflictQuestionDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Naming error"));
        dialog.SetText(QStringLiteral("\"/photos/out/harbour.jpg\" is already exists."));
        // The codes count up with the list, so Retry is 0, Overwrite 1, Skip 2 and Stop 3, as the
        // cases above expect.
        int code = 0;
        for (const char* text : {"Retry", "Overwrite", "Skip", "Stop"})
            dialog.AddButton(QLatin1String(text), code++);
        EXPECT_FALSE(dialog.IsApplyToAll());
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("m_pText"))->text(),
                  QStringLiteral("\"/photos/out/harbour.jpg\" is already exists."));
        // The script is queued before Exec, which would otherwise wait for a user. It works the
        // running dialog like one: set the box, then click the answer.
        KTKernelTesting::AnswerDialog([&](KTDialog* running) {
            auto* box = running->findChild<QCheckBox*>(QStringLiteral("m_pApplyToAll"));
            EXPECT_EQ(box->text(), QStringLiteral("Do that for next conflicts"));
            box->setChecked(c.applyToAll);
            Answer(*running, QLatin1String(c.click))->click();
            // Exec returns the clicked button's code below, so this -1 does not replace it.
            return -1;
        });
        EXPECT_EQ(dialog.Exec(true), c.code);
        // The box is still readable after the dialog has closed, and its state has no influence on
        // the code.
        EXPECT_EQ(dialog.IsApplyToAll(), c.applyToAll);
    }
}
