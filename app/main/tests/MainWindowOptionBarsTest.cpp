// The tools' option bars inside the real tool options bar of the main
// window: each bar added to the option-bar manager and activated in turn is
// the one shown there, under the title its tool gives it.

#include "KTFileIOManager.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "MainWindow.h"
#include "VLMenuManager.h"
#include "VLToolBarManager.h"

#include <VLColorPickerToolbar.h>
#include <VLColorSamplerToolbar.h>
#include <VLCropToolbarMain.h>
#include <VLCropToolbarStart.h>
#include <VLFillCanToolbar.h>
#include <VLMagicWandToolbar.h>
#include <VLRedEyeToolbar.h>
#include <VLRulerToolbar.h>
#include <VLSelectionToolbar.h>
#include <VLTextToolbar.h>
#include <VLTransformToolbar.h>
#include <VLZoomToolbar.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Registers twelve option bars with the shared bar manager, activates them one after the other and
// checks that the active one is visible inside the window's options bar while the other eleven are
// hidden. The manager has to exist before the window is made, and the window has to be on screen
// before visibility can be checked. The test owns the bars all along, although they sit in the
// window's widget tree while registered, so they are taken out and destroyed before the window.
TEST(MainWindowOptionBarsTest, EachBarShowsAloneInTheToolOptionsBar)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    KTFileIOManager::SetTemporaryPath(temporary.path());
    KTKernelTesting::SetEnabled(true);
    // A fresh manager, as a program start makes before its window.
    VLToolBarManager::ReleaseInstance();
    VLToolBarManager::InitInstance();
    VLMenuManager::ReleaseInstance();
    VLMenuManager::InitInstance();
    auto* top = new KTMainWindow(nullptr, {});
    top->CreateDocks();
    top->resize(1400, 800);
    top->show();
    // A widget counts as visible only when its ancestors are shown too, so the checks below need
    // the window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    auto* options = top->findChild<QToolBar*>(QStringLiteral("ToolOptionsBar"));
    ASSERT_NE(options, nullptr);
    QWidget* content = VLToolBarManager::GeneralContent();
    ASSERT_NE(content, nullptr);

    // As the tools make them: without parent, titled, then registered.
    std::vector<std::unique_ptr<QWidget>> bars;
    // The bars are made without a parent and belong to nobody until the loop below moves them into
    // the vector of unique pointers.
    const std::pair<QWidget*, const char*> made[] = {{new VLSelectionToolbar, "Selection toolbar"},
                                                     {new VLMagicWandToolbar, "Magic wand toolbar"},
                                                     {new VLFillCanToolbar, "Fillcan tool"},
                                                     {new VLTransformToolbar, "Transform toolbar"},
                                                     {new VLColorPickerToolbar, "Color picker toolbar"},
                                                     {new VLColorSamplerToolbar, "Color sampler toolbar"},
                                                     {new VLRulerToolbar, "Ruler toolbar"},
                                                     {new VLRedEyeToolbar, "Red eye toolbar"},
                                                     {new VLZoomToolbar, "Zoom toolbar"},
                                                     {new VLCropToolbarStart, "Crop start toolbar"},
                                                     {new VLCropToolbarMain, "Crop toolbar"},
                                                     {new VLTextToolbar, "Text toolbar"}};
    for (const auto& [bar, title] : made) {
        bar->setWindowTitle(QLatin1String(title));
        // Ownership is taken before the assertion on Add, which leaves the test when it fails; the
        // bar is then still freed.
        bars.emplace_back(bar);
        ASSERT_TRUE(VLToolBarManager::Add(bar, QLatin1String(title)));
    }
    for (const auto& shown : bars) {
        VLToolBarManager::Activate(shown.get());
        QCoreApplication::processEvents();
        // The title went to Add as the bar's identifier and was also set as its window title, so
        // the two can be compared directly.
        EXPECT_EQ(VLToolBarManager::CurrentUID(), shown->windowTitle());
        EXPECT_TRUE(shown->isVisible()) << shown->windowTitle().toStdString();
        EXPECT_TRUE(options->isAncestorOf(shown.get()));
        // With twelve bars this makes eleven checks per activation, so a bar left showing by any
        // earlier turn is found.
        for (const auto& other : bars) {
            if (other != shown) {
                EXPECT_FALSE(other->isVisible()) << other->windowTitle().toStdString();
            }
        }
    }
    // No bar may be active while they are removed, so the current one is let go first.
    VLToolBarManager::Activate(nullptr);
    for (const auto& bar : bars)
        VLToolBarManager::Remove(bar.get());
    // A Qt parent deletes its children. A bar still inside the window when that is deleted would
    // be destroyed a second time by its unique pointer, so the bars go first.
    bars.clear();
    delete top;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VLMenuManager::ReleaseInstance();
    KTKernelTesting::SetEnabled(false);
    KTKernelTesting::Reset();
}

} // namespace
