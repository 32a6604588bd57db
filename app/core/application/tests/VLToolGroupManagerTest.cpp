// Tool activation actions and the tool group's state table.

#include "VLActivateAction.h"
#include "VLActivateActionByMember.h"
#include "VLPlugin.h"
#include "VLToolGroupManager.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class VLToolGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLToolGroupManager::InitInstance();
        for (const char* uid : {"{A}", "{B}", "{D}"}) {
            actions.emplace_back(new VLActivateAction);
            VLToolGroupManager::Add(actions.back().get(), QLatin1String(uid));
        }
        A = actions[0].get();
        B = actions[1].get();
        D = actions[2].get();
    }
    void TearDown() override
    {
        actions.clear();
        VLToolGroupManager::ReleaseInstance();
    }

    // A new group with the three actions unchecked.
    void StartAfresh()
    {
        TearDown();
        SetUp();
    }

    // Explicit and implicit actions, with the flags of every action in step.
    void ExpectState(VLActivateAction* explicitAction, VLActivateAction* implicitAction)
    {
        EXPECT_EQ(VLToolGroupManager::GetExplicitAction(), explicitAction);
        EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), implicitAction);
        for (auto& action : actions) {
            EXPECT_EQ(action->IsChecked(), action.get() == explicitAction);
            EXPECT_EQ(action->IsImplicitlyChecked(), action.get() == implicitAction);
        }
    }

    std::vector<std::unique_ptr<VLActivateAction>> actions;
    VLActivateAction* A = nullptr;
    VLActivateAction* B = nullptr;
    VLActivateAction* D = nullptr;
};

TEST(VLActivateActionTest, CheckingAlsoChecksImplicitlyFirst)
{
    VLActivateAction action;
    QStringList order;
    QObject::connect(&action, &VLActivateAction::ImplicitToggled,
                     [&](bool on) { order << QStringLiteral("implicit %1").arg(on); });
    QObject::connect(&action, &VLActivateAction::Toggled, [&](bool on) { order << QStringLiteral("explicit %1").arg(on); });
    action.SetChecked(true);
    action.SetChecked(true);
    action.SetImplicitChecked(false);
    action.Toggle();
    EXPECT_EQ(order, (QStringList{QStringLiteral("implicit 1"), QStringLiteral("explicit 1"),
                                  QStringLiteral("implicit 0"), QStringLiteral("explicit 0")}));
    action.AllowChange(false);
    action.SetChecked(true);
    action.ImplicitToggle();
    EXPECT_FALSE(action.IsChecked());
    EXPECT_FALSE(action.IsImplicitlyChecked());
}

TEST_F(VLToolGroupTest, StateTable)
{
    // No tool: Activate(A) checks A.
    ExpectState(nullptr, nullptr);
    EXPECT_TRUE(VLToolGroupManager::Activate(A));
    ExpectState(A, A);
    EXPECT_EQ(VLToolGroupManager::GetExplicitToolUID(), QStringLiteral("{A}"));

    // The chosen tool again: nothing changes.
    EXPECT_TRUE(VLToolGroupManager::Activate(A));
    ExpectState(A, A);

    // B runs over A for a while, then ends: the user's tool comes back.
    B->SetImplicitChecked(true);
    ExpectState(A, B);
    B->SetImplicitChecked(false);
    ExpectState(A, A);

    // Activate(A) while B runs over it ends B.
    B->SetImplicitChecked(true);
    EXPECT_TRUE(VLToolGroupManager::Activate(A));
    ExpectState(A, A);

    // Activate(D) while B runs over A: B ends, A unchecked, D chosen.
    B->SetImplicitChecked(true);
    EXPECT_TRUE(VLToolGroupManager::Activate(D));
    ExpectState(D, D);
    EXPECT_EQ(VLToolGroupManager::GetPrevExplicitAction(), A);

    // Activate(B) from D.
    EXPECT_TRUE(VLToolGroupManager::Activate(B));
    ExpectState(B, B);

    // The chosen tool unchecked: no tool.
    B->SetChecked(false);
    ExpectState(nullptr, nullptr);

    // A tool runs with no chosen tool beneath; Activate(D) only ends it,
    // and says D is not in effect.
    A->SetImplicitChecked(true);
    ExpectState(nullptr, A);
    EXPECT_FALSE(VLToolGroupManager::Activate(D));
    ExpectState(nullptr, nullptr);
    EXPECT_TRUE(VLToolGroupManager::Activate(D));
    ExpectState(D, D);

    // E = A, I = B and A unchecked: E none, I = B.
    EXPECT_TRUE(VLToolGroupManager::Activate(A));
    B->SetImplicitChecked(true);
    A->SetChecked(false);
    ExpectState(nullptr, B);
}

TEST_F(VLToolGroupTest, RefusalsStopActivation)
{
    ASSERT_TRUE(VLToolGroupManager::Activate(A));
    A->AllowChange(false);
    EXPECT_FALSE(VLToolGroupManager::Activate(B));
    ExpectState(A, A);
    A->AllowChange(true);

    // The requested tool refuses: A is unchecked, nothing is checked, and
    // the answer says so.
    B->AllowChange(false);
    EXPECT_FALSE(VLToolGroupManager::Activate(B));
    ExpectState(nullptr, nullptr);
    B->AllowChange(true);

    // A running implicit tool that refuses keeps things as they are.
    ASSERT_TRUE(VLToolGroupManager::Activate(A));
    B->SetImplicitChecked(true);
    B->AllowChange(false);
    EXPECT_FALSE(VLToolGroupManager::Activate(D));
    ExpectState(A, B);
}

// Tools check their actions directly as they read their settings, so after
// a start several actions may be flagged checked while another tool is in
// effect. Activating such a tool brings it into effect, through a full
// activation its listeners hear, and the answer says whether the tool asked
// for is in effect afterwards.
TEST_F(VLToolGroupTest, ActivateAnswersTrueOnlyWhenTheToolAskedForIsInEffect)
{
    struct Case
    {
        const char* what;
        std::function<void()> before;
        bool refuses;
        bool answer;
    };
    const Case cases[] = {
        {"flagged while another tool is in effect",
         [&] {
             A->SetChecked(true);
             B->SetChecked(true);
         },
         false, true},
        {"flagged with no tool in effect",
         [&] {
             A->SetChecked(true);
             B->SetChecked(true);
             B->SetChecked(false);
         },
         false, true},
        {"explicit, its implicit part ended",
         [&] {
             A->SetChecked(true);
             A->SetImplicitChecked(false);
         },
         false, true},
        {"flagged, refusing the change",
         [&] {
             A->SetChecked(true);
             B->SetChecked(true);
         },
         true, false},
        {"unchecked, refusing the change", [&] { B->SetChecked(true); }, true, false},
        {"unchecked, another tool runs with no chosen tool beneath", [&] { B->SetImplicitChecked(true); }, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartAfresh();
        c.before();
        ASSERT_NE(VLToolGroupManager::GetImplicitAction(), A);
        A->AllowChange(!c.refuses);
        QSignalSpy toggled(A, &VLActivateAction::Toggled);
        EXPECT_EQ(VLToolGroupManager::Activate(A), c.answer);
        const bool inEffect = VLToolGroupManager::GetExplicitAction() == A && VLToolGroupManager::GetImplicitAction() == A;
        EXPECT_EQ(inEffect, c.answer);
        if (c.answer) {
            ExpectState(A, A);
            // A flagged tool that comes into effect passes through a full
            // activation, as at the start-up check.
            if (!toggled.isEmpty()) {
                EXPECT_EQ(toggled.count(), 2);
            }
        }
        A->AllowChange(true);
    }
}

TEST_F(VLToolGroupTest, RemovalAndDestructionHandBackTheImplicitRole)
{
    ASSERT_TRUE(VLToolGroupManager::Activate(A));
    B->SetImplicitChecked(true);
    VLToolGroupManager::Remove(B);
    EXPECT_EQ(VLToolGroupManager::GetExplicitAction(), A);
    EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), A);
    EXPECT_TRUE(A->IsImplicitlyChecked());

    D->SetImplicitChecked(true);
    actions[2].reset(); // D destroyed while it runs
    D = nullptr;
    EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), A);

    EXPECT_EQ(VLToolGroupManager::GetActionByUID(QStringLiteral("{B}")), nullptr);
    EXPECT_EQ(VLToolGroupManager::GetActionByUID(QStringLiteral("{A}")), A);

    // The previous explicit tool is not handed out once it left the group.
    VLActivateAction e;
    VLToolGroupManager::Add(&e, QStringLiteral("{E}"));
    ASSERT_TRUE(VLToolGroupManager::Activate(&e));
    EXPECT_EQ(VLToolGroupManager::GetPrevExplicitAction(), A);
    VLToolGroupManager::Remove(A);
    EXPECT_EQ(VLToolGroupManager::GetPrevExplicitAction(), nullptr);
    VLToolGroupManager::Remove(&e);
}

TEST_F(VLToolGroupTest, AddKeepsTheFirstIdentifierAndUnchecks)
{
    VLToolGroupManager::Add(A, QStringLiteral("{other}"));
    EXPECT_EQ(VLToolGroupManager::GetActionByUID(QStringLiteral("{A}")), A);
    EXPECT_EQ(VLToolGroupManager::GetActionByUID(QStringLiteral("{other}")), nullptr);
    EXPECT_EQ(VLToolGroupManager::GetExplicitToolUID(), QString());

    VLActivateAction checked;
    checked.SetChecked(true);
    VLToolGroupManager::Add(&checked, QStringLiteral("{C}"));
    EXPECT_FALSE(checked.IsChecked());
    VLToolGroupManager::Remove(&checked);
}

TEST_F(VLToolGroupTest, CheckActivatedToolsKeepsOneUserTool)
{
    EXPECT_FALSE(VLToolGroupManager::CheckActivatedTools());
    ASSERT_TRUE(VLToolGroupManager::Activate(A));
    B->SetChecked(true); // directly: A stays checked too
    EXPECT_TRUE(A->IsChecked());
    EXPECT_EQ(VLToolGroupManager::GetExplicitAction(), B);

    QSignalSpy toggledA(A, &VLActivateAction::Toggled);
    QSignalSpy toggledB(B, &VLActivateAction::Toggled);
    EXPECT_TRUE(VLToolGroupManager::CheckActivatedTools());
    const int checkedCount = int(A->IsChecked()) + int(B->IsChecked());
    EXPECT_EQ(checkedCount, 1);
    VLActivateAction* kept = A->IsChecked() ? A : B;
    EXPECT_EQ(VLToolGroupManager::GetExplicitAction(), kept);
    EXPECT_EQ(VLToolGroupManager::GetImplicitAction(), kept);
    // The kept tool passed through a full activation.
    EXPECT_EQ((kept == A ? toggledA : toggledB).count(), 2);
}

TEST(VLToolGroupPluginActions, ActionsOfPluginsAreNotKeptByTheStartUpCheck)
{
    class Plugin : public VLPlugin
    {
    public:
        QString GetPluginName() const override { return QString(); }
        QString GetPluginID() const override { return QString(); }
    } plugin;
    VLToolGroupManager::InitInstance();
    auto* action = new VLActivateAction(&plugin);
    VLToolGroupManager::Add(action, QString());
    action->SetChecked(true);
    EXPECT_FALSE(VLToolGroupManager::CheckActivatedTools());
    VLToolGroupManager::ReleaseInstance();
}

TEST(VLToolGroupInstance, NothingWithoutInstance)
{
    VLActivateAction action;
    VLToolGroupManager::Add(&action, QStringLiteral("{A}"));
    EXPECT_FALSE(VLToolGroupManager::Activate(&action));
    EXPECT_FALSE(action.IsChecked());
    EXPECT_EQ(VLToolGroupManager::GetExplicitAction(), nullptr);
    EXPECT_EQ(VLToolGroupManager::GetActionByUID(QStringLiteral("{A}")), nullptr);
    EXPECT_FALSE(VLToolGroupManager::CheckActivatedTools());
}

} // namespace

namespace {

// A tool that agrees when asked and then refuses the change itself must not
// make the activation loop for ever.
class FickleAction : public VLActivateAction
{
public:
    bool IsAllowChange() override { return fickle ? (++asked % 2 == 1) : true; }
    bool fickle = false;
    int asked = 0;
};

TEST(VLToolGroupFickle, ActivationEndsWhenTheToolKeepsItsState)
{
    VLToolGroupManager::InitInstance();
    FickleAction current;
    VLActivateAction next;
    VLToolGroupManager::Add(&current, QStringLiteral("{C}"));
    VLToolGroupManager::Add(&next, QStringLiteral("{N}"));
    ASSERT_TRUE(VLToolGroupManager::Activate(&current));
    current.fickle = true;
    EXPECT_FALSE(VLToolGroupManager::Activate(&next));
    EXPECT_TRUE(current.IsChecked());
    EXPECT_FALSE(next.IsChecked());
    VLToolGroupManager::ReleaseInstance();
}

} // namespace

namespace {

// An owner that refuses a change of tools while its work runs, through a
// plain and through a const member.
class BusyTool : public QObject
{
public:
    bool IsIdle() { return !busy; }
    bool IsIdleConst() const { return !busy; }
    bool busy = false;
};

TEST(VLActivateActionByMemberTest, TheOwnersMemberAnswersTheChangePermission)
{
    auto* tool = new BusyTool;
    auto* action = new VLActivateActionByMember<BusyTool>(tool, &BusyTool::IsIdle);
    auto* constAction = new VLActivateActionByMember<BusyTool>(tool, &BusyTool::IsIdleConst);
    EXPECT_EQ(action->parent(), tool);

    tool->busy = true;
    action->SetChecked(true);
    constAction->SetImplicitChecked(true);
    EXPECT_FALSE(action->IsChecked());
    EXPECT_FALSE(constAction->IsImplicitlyChecked());

    tool->busy = false;
    action->SetChecked(true);
    constAction->SetImplicitChecked(true);
    EXPECT_TRUE(action->IsChecked());
    EXPECT_TRUE(constAction->IsImplicitlyChecked());

    // The actions are the owner's children and go with it.
    QSignalSpy gone(action, &QObject::destroyed);
    delete tool;
    EXPECT_EQ(gone.count(), 1);
}

} // namespace
