// The zoom tool in a real document window: clicks by mode, the limits of
// the view, Alt flipping the mode while held and a missed Alt release, the
// right button, and the bar's buttons following the view.
#include "VLWorkshopFixtures.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "VLWorkshop.h"
#include "KestAppKeyHook.h"
#include "MainWindow.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLMenuManager.h"
#include "VLZoomTool.h"
#include "VLZoomToolbar.h"

#include <QAction>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

namespace {

class ZoomToolTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        VLApplication::SetUserValue("ZoomTool/Active", false);
        VLApplication::SetUserValue("ZoomTool/ToolBar/ZoomIn", true);
        VLApplication::SetUserValue("ZoomTool/ToolBar/ZoomOut", false);
        Load({{"Zoom tool", []() -> VLGeneralTool* { return new VLZoomTool; }}});
        for (VLGeneralTool* tool : workshop->GetTools())
            if (auto* found = qobject_cast<VLZoomTool*>(tool))
                zoom = found;
        ASSERT_TRUE(zoom);
        bar = zoom->GetZoomBar();
        ASSERT_TRUE(bar);
        document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(200, 150));
        ASSERT_TRUE(document->InsertLayerWithImage("Picture", VLImageRGBA32(200, 150), QPoint(0, 0), 0, 1.0, 1));
        ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
        view = WindowOf(document)->GetView();
        view->resize(300, 240);
        view->SetFactor(1.0, QPointF(0, 0));
        ASSERT_TRUE(Activate(zoom));
    }

    void Click(Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, view->mapFromScene(QPointF(50, 40)));
    }

    void Key(int key, bool press)
    {
        KestAppKeyHook::instance();
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    }

    VLZoomTool* zoom = nullptr;
    VLZoomToolbar* bar = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
};

TEST_F(ZoomToolTest, ClicksZoomByTwoInTheBarsModeAndStopAtTheLimits)
{
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 2.0);
    bar->SetZoomOut(true);
    Click();
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.5);
    Click(Qt::RightButton);
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.5);

    view->SetFactor(0.05, QPointF(0, 0));
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.05);
    bar->SetZoomIn(true);
    view->SetFactor(40.0, QPointF(0, 0));
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 40.0);
}

TEST_F(ZoomToolTest, AltFlipsTheModeWhileHeldAndAMissedReleaseIsMadeGood)
{
    Key(Qt::Key_Alt, true);
    EXPECT_TRUE(bar->IsZoomOut());
    Key(Qt::Key_Alt, false);
    EXPECT_TRUE(bar->IsZoomIn());

    Key(Qt::Key_Alt, true);
    // The release reaches the hook but not the tool.
    zoom->blockSignals(true);
    KestAppKeyHook::instance()->blockSignals(true);
    Key(Qt::Key_Alt, false);
    KestAppKeyHook::instance()->blockSignals(false);
    zoom->blockSignals(false);
    ASSERT_TRUE(bar->IsZoomOut());
    Click();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.5);
    EXPECT_TRUE(bar->IsZoomIn());
    EXPECT_FALSE(zoom->IsAltHeld());
}

TEST_F(ZoomToolTest, ActualPixelsAndFitScreenFollowTheView)
{
    view->SetFactor(3.0, QPointF(0, 0));
    zoom->OnActualPixels();
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
    const auto buttons = bar->findChildren<QToolButton*>();
    int enabled = 0;
    for (QToolButton* button : buttons)
        enabled += button->isEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, 4);
    zoom->OnViewDetached(view);
    enabled = 0;
    for (QToolButton* button : buttons)
        enabled += button->isEnabled() ? 1 : 0;
    EXPECT_EQ(enabled, 2);
}

// The View menu's entries are the tool's: the percentages
// set the factor however far away it is, the window key Ctrl+Alt+0 shows
// actual pixels, and every entry is off while no document window is.
TEST_F(ZoomToolTest, TheViewMenuEntriesSetTheZoomOfTheDocumentInFront)
{
    const auto entry = [](int order) { return VLMenuManager::GetAction(VLMenuManager::ViewMenu, order); };
    ASSERT_TRUE(entry(0) && entry(12));
    EXPECT_EQ(entry(0)->text(), "Zoom in");
    EXPECT_EQ(entry(1)->text(), "Zoom out");
    EXPECT_TRUE(entry(2)->isSeparator());
    EXPECT_EQ(entry(10)->text(), "1000%");
    EXPECT_TRUE(entry(11)->isSeparator());
    EXPECT_EQ(entry(12)->shortcut(), QKeySequence("Ctrl+0"));
    QAction* actual = nullptr;
    for (QAction* action : main->actions())
        actual = action->shortcut() == QKeySequence("Ctrl+Alt+0") ? action : actual;
    ASSERT_TRUE(actual);

    view->SetFactor(30.0, QPointF(0, 0));
    entry(3)->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 0.25);
    entry(5)->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
    entry(0)->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 2.0);
    actual->trigger();
    EXPECT_DOUBLE_EQ(view->GetScale(), 1.0);
    EXPECT_TRUE(entry(5)->isEnabled());

    ASSERT_TRUE(main->CloseAllDocuments());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int order : {0, 1, 3, 5, 10, 12})
        EXPECT_FALSE(entry(order)->isEnabled()) << order;
    EXPECT_FALSE(actual->isEnabled());
    actual->trigger();
}

} // namespace
