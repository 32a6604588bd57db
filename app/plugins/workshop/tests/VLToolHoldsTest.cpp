// What holds the tools back: a backup round reading the document, panning,
// and the document and view locks the view and menu tools take, also when
// the window goes while they hold them.
#include "VLWorkshopFixtures.h"

#include "IDocumentView.h"
#include "KTDocumentInterface.h"
#include "KTDocumentViewAdapter.h"
#include "KTFileIOManager.h"
#include "KTMenuModalTool.h"
#include "KTViewTool.h"
#include "MainWindow.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLToolGroupManager.h"
#include "VLWorkshop.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

FixtureSetup SelectionSetup()
{
    FixtureSetup setup;
    setup.name = "Marquee";
    setup.id = "{holds-marquee}";
    setup.position = 1;
    return setup;
}

// Loads one of each kind, a selection tool, a view tool and a menu tool, over one open document.
// Activating one of them is left to the tests, as the lock tests call the tools directly.
class ToolHoldsTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        ASSERT_TRUE(temporary.isValid());
        // Set before the document is opened, so what the file manager writes goes to a directory
        // that disappears with the fixture.
        KTFileIOManager::SetTemporaryPath(temporary.path());
        const FixtureSetup setup = SelectionSetup();
        // The setup is captured by value, so the factory does not depend on the local variable.
        Load({{"selection", [setup]() -> VLGeneralTool* { return new FixtureSelectionTool(setup); }}},
             {{"view tool", [this] {
                   viewTool = new FixtureViewTool;
                   return new KTViewTool(viewTool, "View tool", "{holds-view}");
               }},
              {"menu tool", [this] {
                   menuTool = new FixtureMenuTool;
                   return new KTMenuModalTool(menuTool, "Menu tool", "{holds-menu}");
               }}});
        document = AddDocument("Held");
        view = WindowOf(document)->GetView();
        // The cast is unchecked and relies on the selection tool being the one entry in the first
        // list given to Load().
        selection = static_cast<VLUserInteractionTool*>(workshop->GetTools().first());
        Journal().Clear();
    }

    QTemporaryDir temporary;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
    VLUserInteractionTool* selection = nullptr;
    FixtureViewTool* viewTool = nullptr;
    // Points into a loaded plugin and is not owned here. After Unload() it must not be used until
    // a factory has filled it again.
    FixtureMenuTool* menuTool = nullptr;
};

} // namespace

// While the round is held, a click must leave no trace in the journal. Once it is released, the
// same click is heard as press and release.
TEST_F(ToolHoldsTest, TheSelectionToolSwallowsThePointerWhileABackupReadsTheDocument)
{
    ASSERT_TRUE(Activate(selection));
    document->SetDocumentState(1);
    {
        // Lives in a block of its own, so the round is over before the document state is set back
        // to 0.
        HeldBackupRound round(main, document);
        ASSERT_TRUE(round.IsHeld());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(Journal().heard.empty()) << Describe(Journal().heard);

        ASSERT_TRUE(round.Release());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(Journal().Of("Marquee").size(), 2u);
        EXPECT_EQ(round.ProcessingCount(), 1);
    }
    document->SetDocumentState(0);
}

TEST_F(ToolHoldsTest, TheSelectionToolForbidsPanningDuringALeftDragAndSwallowsWhileThePanRuns)
{
    ASSERT_TRUE(Activate(selection));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // Panning is forbidden from press to release, so it cannot start in the middle of a drag. The
    // tool still hears both events.
    EXPECT_FALSE(view->IsPanningAllowed());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(view->IsPanningAllowed());
    EXPECT_EQ(Journal().Of("Marquee").size(), 2u);

    Journal().Clear();
    view->EnablePanning(true);
    // The right button is swallowed as well, not just the left one that the drag above used.
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(Journal().heard.empty()) << Describe(Journal().heard);
    view->EnablePanning(false);
}

// Walks the tool's lock through its outcomes in one sequence, so each step relies on the lock
// state left by the one before.
TEST_F(ToolHoldsTest, AViewToolTakesAndGivesBackTheDocumentLock)
{
    LogCapture log;
    ASSERT_NE(viewTool->GetDocumentView(), nullptr);
    // Nothing is held yet, and giving back nothing counts as success.
    EXPECT_TRUE(viewTool->UnlockDocument());
    ASSERT_TRUE(viewTool->LockDocument());
    EXPECT_TRUE(document->GetLockState());
    // Locking again while holding succeeds but does not count up: the single unlock that follows
    // frees the document.
    EXPECT_TRUE(viewTool->LockDocument());
    ASSERT_TRUE(viewTool->UnlockDocument());
    EXPECT_FALSE(document->GetLockState());

    // Someone else holds it: refused.
    ASSERT_TRUE(document->Lock());
    EXPECT_FALSE(viewTool->LockDocument());
    ASSERT_TRUE(document->Unlock());

    // Given back by someone else: answered true, and told.
    ASSERT_TRUE(viewTool->LockDocument());
    ASSERT_TRUE(document->Unlock());
    EXPECT_TRUE(viewTool->UnlockDocument());
    EXPECT_TRUE(log.Has("Document externally unlocked."));

    // The window went while it held the lock: nothing to give back.
    ASSERT_TRUE(viewTool->LockDocument());
    delete WindowOf(document);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewTool->GetDocumentView(), nullptr);
    // The first unlock after the window went fails and is logged, but it also ends the hold. The
    // second therefore answers true, as it did at the start with nothing held.
    EXPECT_FALSE(viewTool->UnlockDocument());
    EXPECT_TRUE(log.Has("Document unlock failed."));
    EXPECT_TRUE(viewTool->UnlockDocument());
}

TEST_F(ToolHoldsTest, AMenuToolGivesBackItsLocksWhenItGoesButOnlyToWhatStillExists)
{
    // Still there: both locks are given back.
    ASSERT_TRUE(menuTool->LockDocument());
    ASSERT_TRUE(menuTool->LockView());
    // The guarded pointer turns null if the adapter is deleted, so the check after the tool is
    // gone can tell an unlocked adapter from one that no longer exists.
    QPointer<IDocumentView> adapter = menuTool->GetDocumentView();
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(adapter->IsLocked());
    // The tool goes before its container, the window stays.
    delete qobject_cast<KTMenuModalTool*>(workshop->GetPlugins().last());
    EXPECT_FALSE(document->GetLockState());
    ASSERT_NE(adapter, nullptr);
    EXPECT_FALSE(adapter->IsLocked());
    Unload();

    // Gone first: the tool goes without touching them.
    Load({}, {{"menu tool", [this] {
                   menuTool = new FixtureMenuTool;
                   return new KTMenuModalTool(menuTool, "Menu tool", "{holds-menu}");
               }}});
    ASSERT_TRUE(menuTool->LockDocument());
    ASSERT_TRUE(menuTool->LockView());
    delete WindowOf(document);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menuTool->GetDocumentView(), nullptr);
    // Destroys the tool while it still counts two locks whose view is already gone. Getting
    // through this call is the check itself.
    Unload();
}
