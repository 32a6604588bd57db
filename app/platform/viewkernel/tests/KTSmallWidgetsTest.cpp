/*
 * Covers small kernel widgets independently of each other, without a running event loop. Where a
 * result depends on posted events, such as a deferred deletion or a layout request, the test sends
 * those itself. The theme is shared by the whole process, so the test that changes it puts the
 * default back at its end.
 */
#include "KTCommonComboBox.h"
#include "KTDockWidget.h"
#include "KTKernelTestHelpers.h"
#include "KTKernelTheme.h"
#include "KTLinkLabel.h"
#include "KTMdiSubWindow.h"
#include "KTPopupInfo.h"
#include "KTSettingsWidget.h"
#include "KTTitleBar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>

namespace {

using KTTest::KernelTest;

TEST_F(KernelTest, LinkLabelKeepsItsTextAndClicks)
{
    KTLinkLabel link;
    link.SetText("/home/user/a very long folder name/output");
    EXPECT_EQ(link.GetText(), "/home/user/a very long folder name/output");
    // Too narrow for the path, so the paint below has to shorten what it draws.
    link.resize(40, 20);
    link.grab(); // painting elides, the text stays whole
    EXPECT_EQ(link.GetText(), "/home/user/a very long folder name/output");
    QSignalSpy clicked(&link, &QAbstractButton::clicked);
    link.click();
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(KernelTest, SettingsPageStateButtonShowsTheAdvancedArea)
{
    KTSettingsWidget page(nullptr, {});
    EXPECT_NE(page.GetGeneralArea(), nullptr);
    EXPECT_NE(page.GetFooterArea(), nullptr);
    EXPECT_FALSE(page.IsAdvancedVisible());
    QSignalSpy spy(&page, &KTSettingsWidget::AdvancedVisibilityChanged);
    page.GetStateButton()->click();
    EXPECT_TRUE(page.IsAdvancedVisible());
    page.GetStateButton()->click();
    EXPECT_FALSE(page.IsAdvancedVisible());
    page.SetAdvancedVisible(false); // no change, no signal
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

struct PlaceCase
{
    int alignment;
    QPoint expected;
};

class PopupPlacement : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PopupPlacement, Table)
{
    // The popup is aligned inside the 400 x 300 area at (100, 50). Centred, x = 100 + (400 - 100)
    // / 2 = 250 and y = 50 + (300 - 40) / 2 = 180. At the right and bottom, x = 100 + 400 - 100 =
    // 400 and y = 50 + 300 - 40 = 310.
    EXPECT_EQ(KTPopupInfo::Place(QRect(100, 50, 400, 300), QSize(100, 40), GetParam().alignment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Alignments, PopupPlacement,
                         ::testing::Values(PlaceCase{132, {250, 180}}, // Qt::AlignCenter
                                           PlaceCase{Qt::AlignLeft | Qt::AlignTop, {100, 50}},
                                           PlaceCase{Qt::AlignRight | Qt::AlignBottom, {400, 310}},
                                           PlaceCase{Qt::AlignHCenter | Qt::AlignBottom, {250, 310}}));

TEST_F(KernelTest, TextPopupShowsOverItsParentAndGoesAway)
{
    QWidget main;
    main.setGeometry(100, 100, 600, 400);
    main.show();
    QPointer<KTPopupInfo> popup =
        KTPopupInfo::ShowTextPopup("This can be changed back in Preferences.", QPixmap(), 132, &main, 5000, 0, 0);
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetText(), "This can be changed back in Preferences.");
    EXPECT_EQ(popup->geometry().center(), main.frameGeometry().center());
    popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());
}

TEST_F(KernelTest, DockWidgetHoldsItsWidgetUnderTheKernelTitleBar)
{
    KTDockWidget dock("Brush Settings");
    dock.setObjectName("pBrushSettings");
    auto* panel = new QLabel("panel");
    dock.SetWidget(panel);
    EXPECT_EQ(dock.GetWidget(), panel);
    EXPECT_EQ(dock.titleBarWidget(), dock.TitleBar());
    EXPECT_EQ(dock.TitleBar()->Text(), "Brush Settings");
    dock.setWindowTitle("Layers");
    EXPECT_EQ(dock.TitleBar()->Text(), "Layers");
    dock.show();
    // Created after show(), so the signal counted below comes from the close button and not from
    // showing the dock.
    QSignalSpy visibility(&dock, &QDockWidget::visibilityChanged);
    dock.TitleBar()->Button(KTTitleBar::CloseButtonKind)->click();
    EXPECT_FALSE(dock.isVisible());
    EXPECT_GE(visibility.count(), 1);
}

// A panel whose content asks for next to no room still shows its whole
// title, a longer one set later included: the caption is never cut.
TEST_F(KernelTest, ADockTitleIsNeverCutBelowItsText)
{
    QMainWindow window;
    auto* dock = new KTDockWidget("Tool properties", &window);
    dock->SetWidget(new QWidget);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.setCentralWidget(new QWidget);
    window.resize(800, 500);
    window.show();
    // The second title is the longer one, so the dock must raise its minimum width after it was
    // laid out for the first.
    for (const char* title : {"Tool properties", "Tool properties of the brush"}) {
        SCOPED_TRACE(title);
        dock->setWindowTitle(title);
        // Asks for a width of 1 pixel; the minimum width of the dock is what holds it wider.
        window.resizeDocks({dock}, {1}, Qt::Horizontal);
        // Layout changes travel as posted requests. Without an event loop they have to be
        // delivered here, before the width is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QLabel* caption = dock->TitleBar()->Caption();
        // The indent takes room away from the text, so it is subtracted before the comparison.
        EXPECT_GE(caption->contentsRect().width() - caption->indent(),
                  caption->fontMetrics().horizontalAdvance(caption->text()));
    }
}

TEST_F(KernelTest, CommonComboBoxIsAPlainComboBoxWithItsOwnName)
{
    KTCommonComboBox box;
    // className() gives this name only if the class has its own Q_OBJECT. Otherwise it would be
    // QComboBox, and style sheets that select by class name would miss it.
    EXPECT_STREQ(box.metaObject()->className(), "KTCommonComboBox");
    box.addItem("Kb", 1024);
    box.addItem("Mb", 1048576);
    // addItem stored 1048576 under Qt::UserRole; the next role keeps a second value beside it.
    box.setItemData(1, "{id}", Qt::UserRole + 1);
    EXPECT_EQ(box.itemData(1, Qt::UserRole + 1).toString(), "{id}");
}

TEST_F(KernelTest, ThemeConstantsArePassedIn)
{
    // These two exist before the theme changes, to show that widgets already made are recoloured;
    // the other title bar is made afterwards.
    KTTitleBar live;
    KTMdiSubWindow sub;
    KTKernelTheme light;
    light.TitleTextColor = QColor(6, 6, 6);
    light.MdiKeyWindowTitleTextColor = QColor(6, 6, 6);
    light.MdiNotKeyWindowTitleTextColor = QColor(7, 7, 7);
    KTKernelTheme::SetCurrent(light);
    EXPECT_EQ(KTKernelTheme::Current().TitleTextColor, QColor(6, 6, 6));
    KTTitleBar bar;
    EXPECT_EQ(bar.Caption()->palette().color(QPalette::WindowText), QColor(6, 6, 6));
    // Windows already open follow the new constants.
    EXPECT_EQ(live.Caption()->palette().color(QPalette::WindowText), QColor(6, 6, 6));
    // The sub-window is not active, so it takes the not-key colour: (7, 7, 7) written as #AARRGGBB
    // with full alpha.
    EXPECT_TRUE(sub.TitleBar()->Caption()->styleSheet().contains("#ff070707"));
    KTKernelTheme::SetCurrent(KTKernelTheme());
    EXPECT_EQ(KTKernelTheme::Current().TitleTextColor, QColor(202, 202, 202));
}

} // namespace
