// The brush settings dock in the real main window: made with the docks,
// before any plug-in, reachable from the Window menu, and released after
// the plug-ins when the window goes.

#include "KTDockWidget.h"
#include "KTFileIOManager.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "MainWindow.h"
#include "VLApplication.h"
#include "VLBrushSettings.h"
#include "VLBrushSettingsWidget.h"
#include "VLMenuManager.h"

#include <VLDeveloperMode.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the real main window with its docks and follows the brush settings dock from creation to
// release, then checks that the developer mode value is read when a window is made. The menu
// manager, the user values and the dock's instance are shared by the whole process, so each test
// makes a fresh menu manager before its window and clears up afterwards. The window goes first,
// then the deferred deletes are delivered, and the plug-ins are unloaded last.
TEST(MainWindowBrushSettingsTest, TheWindowMenuShowsAndHidesTheFloatingDock)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    KTFileIOManager::SetTemporaryPath(temporary.path());
    KTKernelTesting::SetEnabled(true);
    VLMenuManager::ReleaseInstance();
    VLMenuManager::InitInstance();
    auto* top = new KTMainWindow(nullptr, {});
    top->CreateDocks();
    VLBrushSettingsWidget* instance = VLBrushSettingsWidget::GetInstance();
    ASSERT_NE(instance, nullptr) << "the dock exists before any tool";
    // Guarded pointers turn null when their object is deleted, which lets the end of the test ask
    // whether the window took the dock and its panel along.
    QPointer<KTDockWidget> dock = instance->GetBrushesPanel();
    QPointer<VLBrushSettings> panel = instance->GetBrushes();
    ASSERT_FALSE(dock.isNull());
    EXPECT_TRUE(dock->isFloating());
    EXPECT_FALSE(dock->isVisible());

    QAction* entry = nullptr;
    for (QAction* menuAction : top->GetMenuBar()->actions()) {
        // Entries are found by their visible text, ampersand included, so a renamed menu or entry
        // fails at the null check below.
        if (menuAction->text() != QStringLiteral("&Window") || !menuAction->menu())
            continue;
        for (QAction* action : menuAction->menu()->actions())
            if (action->text() == QStringLiteral("Brush Settings"))
                entry = action;
    }
    ASSERT_NE(entry, nullptr);
    top->show();
    entry->trigger();
    EXPECT_TRUE(dock->isVisible());
    entry->trigger();
    EXPECT_FALSE(dock->isVisible());

    delete top;
    // No event loop runs here, so objects given to deleteLater would stay alive until these events
    // are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VLBrushSettingsWidget::GetInstance(), nullptr);
    EXPECT_TRUE(dock.isNull());
    EXPECT_TRUE(panel.isNull());
    VLApplication::UnloadPlugins();
    VLMenuManager::ReleaseInstance();
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
}

TEST(MainWindowBrushSettingsTest, DeveloperModeFollowsItsUserValueAtStart)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    KTFileIOManager::SetTemporaryPath(temporary.path());
    const QString key = QLatin1String(VLDeveloperMode::kUserValueKey);
    // On comes first, so the second pass also shows that a stored false switches off the mode left
    // on by the first.
    for (bool on : {true, false}) {
        VLApplication::SetUserValue(key, on);
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        auto* top = new KTMainWindow(nullptr, {});
        top->CreateDocks();
        EXPECT_EQ(VLDeveloperMode::IsOn(), on);
        auto* load = VLBrushSettingsWidget::GetInstance()->GetBrushes()->findChild<QWidget*>(
            QStringLiteral("m_pLoadDefaultBrushes"));
        ASSERT_NE(load, nullptr);
        // The window is never shown, so isVisible would be false in both passes. isVisibleTo asks
        // whether the button would show if its panel did.
        EXPECT_EQ(load->isVisibleTo(VLBrushSettingsWidget::GetInstance()->GetBrushes()), on);
        delete top;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VLApplication::UnloadPlugins();
    }
    // The value and the mode outlive the window; an empty QVariant and SetOn(false) keep them from
    // reaching a later test.
    VLApplication::SetUserValue(key, QVariant());
    VLDeveloperMode::SetOn(false);
    VLMenuManager::ReleaseInstance();
}

} // namespace
