// The brush settings panel with real brushes: the current-brush protocol,
// the page list, the Delete button, the dual brush page while a tool does
// not offer it, import and the floating dock.

#include "BrushPanelTestSupport.h"

#include "IBrushDualBrush.h"
#include "IBrushShapeDynamics.h"
#include "KTDockWidget.h"
#include "KTKernelTesting.h"
#include "VLBrushSettings.h"
#include "VLBrushSettingsWidget.h"
#include "VLBrushTipShape.h"
#include "VLDualBrush.h"
#include "VLTexture.h"

#include <VLDeveloperMode.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>

using namespace VLBrushPanelTest;

namespace {

class BrushSettingsTest : public BrushPagesTest
{
protected:
    BrushSettingsTest() { LoadedBrushFactory(); }
    ~BrushSettingsTest() override { VLDeveloperMode::SetOn(false); }

    QListWidgetItem* Entry(VLBrushSettings& panel, int page)
    {
        return panel.findChild<QListWidget*>(QStringLiteral("m_pListWidget"))->item(page);
    }
    QToolButton* Button(VLBrushSettings& panel, const char* name)
    {
        return panel.findChild<QToolButton*>(QLatin1String(name));
    }
};

TEST_F(BrushSettingsTest, MakingABrushCurrentAnnouncesItOnceInOrder)
{
    VLBrushSettings panel;
    QStringList order;
    QObject::connect(&panel, &VLBrushSettings::DefaultSettingsChanged, [&] { order << "DefaultSettingsChanged"; });
    QObject::connect(&panel, &VLBrushSettings::BrushParameterChanged, [&] { order << "BrushParameterChanged"; });
    QObject::connect(&panel, &VLBrushSettings::CurrentBrushChanged, [&] { order << "CurrentBrushChanged"; });
    QObject::connect(&panel, &VLBrushSettings::SignalSetCurrentBrush, [&] { order << "SignalSetCurrentBrush"; });

    IBrush* brush = MakeBrush();
    brush->SetDefaultSettingsFlag(false);
    EXPECT_TRUE(panel.SetCurrentBrush(brush));
    EXPECT_EQ(order, (QStringList{"DefaultSettingsChanged", "BrushParameterChanged", "CurrentBrushChanged",
                                  "SignalSetCurrentBrush"}));
    order.clear();
    EXPECT_FALSE(panel.SetCurrentBrush(brush));
    EXPECT_TRUE(order.isEmpty());

    IBrush* saved = MakeBrush();
    saved->SetDefaultSettingsFlag(true);
    EXPECT_TRUE(panel.SetCurrentBrush(saved));
    EXPECT_EQ(order, (QStringList{"BrushParameterChanged", "CurrentBrushChanged", "SignalSetCurrentBrush"}));
    order.clear();
    EXPECT_TRUE(panel.SetCurrentBrush(nullptr));
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(panel.GetTexture()->GetCurrentBrush(), nullptr) << "every page forgets the brush";

    // The textual signatures other components connect by.
    for (const char* signal : {"CurrentBrushChanged(IBrush*)", "BrushParameterChanged(IBrush*)", "SpacingChanged(int)"})
        EXPECT_GE(panel.metaObject()->indexOfSignal(signal), 0) << signal;
    for (const char* slot : {"SetCurrentBrush(IBrush*)", "BrushParamsChanged(IBrush*)", "SetSpacing(int)"})
        EXPECT_GE(panel.metaObject()->indexOfSlot(slot), 0) << slot;
}

TEST_F(BrushSettingsTest, ReadingABrushShowsTheTipPageAndTicksFollowThePages)
{
    VLBrushSettings panel;
    panel.show();
    panel.LoadDualBrushSettings(true, 0);
    ASSERT_EQ(Entry(panel, VLBrushSettings::DualBrush)->checkState(), Qt::Checked);
    panel.SetCurrentRow(VLBrushSettings::Scattering);
    IBrush* brush = MakeBrush();
    dynamic_cast<IBrushShapeDynamics*>(brush)->SetEnabled(true);
    panel.SetCurrentBrush(brush);
    EXPECT_EQ(panel.GetCurrentRow(), VLBrushSettings::BrushTipShape);
    EXPECT_EQ(Entry(panel, VLBrushSettings::ShapeDynamics)->checkState(), Qt::Checked);
    EXPECT_EQ(Entry(panel, VLBrushSettings::Scattering)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Entry(panel, VLBrushSettings::DualBrush)->checkState(), Qt::Checked) << "the dual entry keeps its own";

    // The user's tick switches the part of the brush.
    Entry(panel, VLBrushSettings::ShapeDynamics)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(dynamic_cast<IBrushShapeDynamics*>(brush)->IsEnabled());
}

TEST_F(BrushSettingsTest, DeleteFollowsTheBrushesPlaceInTheDefaultSet)
{
    struct Case
    {
        int defaultIndex;
        bool developer;
        bool enabled;
    };
    for (const Case& c : {Case{-1, false, true}, Case{3, false, false}, Case{3, true, true}}) {
        VLDeveloperMode::SetOn(c.developer);
        VLBrushSettings panel;
        IBrush* brush = MakeBrush();
        brush->SetDefaultBrushIndex(c.defaultIndex);
        panel.SetCurrentBrush(brush);
        QToolButton* remove = Button(panel, "m_pDeletePreset");
        EXPECT_EQ(remove->isEnabled(), c.enabled) << c.defaultIndex << c.developer;
        EXPECT_EQ(Button(panel, "m_pLoadDefaultBrushes")->isVisibleTo(&panel), c.developer);
        panel.SetCurrentRow(VLBrushSettings::Transfer);
        EXPECT_FALSE(remove->isEnabled()) << "a dynamics row disables it";
        panel.SetCurrentRow(VLBrushSettings::BrushTipShape);
        EXPECT_EQ(remove->isEnabled(), c.enabled);
    }
}

TEST_F(BrushSettingsTest, ADualBrushIsGivenOnlyWhileTheToolOffersThePage)
{
    VLBrushSettings panel;
    IBrush* tip = MakeBrush();
    dynamic_cast<IBrushDualBrush*>(tip)->SetSize(33);
    IBrush* a = MakeBrush();
    IBrush* b = MakeBrush();
    for (IBrush* brush : {tip, a, b})
        panel.AddBrush(brush);
    auto dual = [](IBrush* brush) { return dynamic_cast<IBrushDualBrush*>(brush); };

    panel.SetCurrentBrush(a);
    panel.LoadDualBrushSettings(true, 0);
    ASSERT_TRUE(dual(a)->IsEnabled());
    ASSERT_EQ(dual(a)->GetTipSize(), 33);

    panel.EnableDynamicProperty(VLBrushSettings::DualBrush, false);
    EXPECT_FALSE(panel.IsDynamicPropertyEnabled(VLBrushSettings::DualBrush));
    EXPECT_FALSE(dual(a)->IsEnabled()) << "the current brush's dual part goes off";
    panel.SetCurrentBrush(b);
    EXPECT_FALSE(dual(b)->IsEnabled());
    // The check the bar's restore makes reaches the page as SetEnabled(false).
    panel.LoadDualBrushSettings(true, 0);
    EXPECT_FALSE(dual(b)->IsEnabled());

    panel.EnableDynamicProperty(VLBrushSettings::DualBrush, true);
    EXPECT_TRUE(panel.IsDynamicPropertyEnabled(VLBrushSettings::DualBrush));
    panel.SetCurrentBrush(a);
    panel.LoadDualBrushSettings(true, 0);
    EXPECT_TRUE(dual(a)->IsEnabled()) << "the page's flag and tip come back for the tool that offers it";
    EXPECT_EQ(dual(a)->GetTipSize(), 33);

    // Removing the current brush leaves the panel and its pages without one.
    panel.RemoveBrush(a);
    EXPECT_EQ(panel.GetCurrentBrush(), nullptr);
    EXPECT_EQ(panel.GetDualBrush()->GetCurrentBrush(), nullptr);
    EXPECT_EQ(panel.GetBrushTipShape()->GetCurrentBrush(), nullptr);
}

TEST_F(BrushSettingsTest, ImportFromFileEmitsTheChosenFilesOnly)
{
    VLBrushSettings panel;
    QSignalSpy files(&panel, &VLBrushSettings::ImportFromFiles);
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();
    KTKernelTesting::AnswerFileDialog({});
    panel.OnImportFromFile();
    EXPECT_EQ(files.count(), 0);
    KTKernelTesting::AnswerFileDialog({QStringLiteral("/a.abr"), QStringLiteral("/b.png")});
    panel.OnImportFromFile();
    const QList<KTKernelTesting::FileDialogCall> calls = KTKernelTesting::FileDialogCalls();
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toStringList(), (QStringList{"/a.abr", "/b.png"}));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(0).caption, QStringLiteral("Select image file"));
    EXPECT_EQ(calls.at(0).filter, QStringLiteral("Image Files (*.png *.jpg *.bmp *.abr)"));
    // Outside developer mode the developer button does nothing.
    QSignalSpy defaults(&panel, &VLBrushSettings::LoadDefaultBrushes);
    panel.OnLoadDefaultBrushes();
    EXPECT_EQ(defaults.count(), 0);
}

TEST_F(BrushSettingsTest, TheDockIsCentredFirstAndComesBackWhereItWasLeft)
{
    VLApplication::SetUserValue(QLatin1String(VLBrushSettingsWidget::kGeometryKey), QVariant());
    QWidget window;
    VLBrushSettingsWidget::InitInstance(&window);
    VLBrushSettingsWidget* instance = VLBrushSettingsWidget::GetInstance();
    ASSERT_NE(instance, nullptr);
    KTDockWidget* dock = instance->GetBrushesPanel();
    EXPECT_EQ(dock->objectName(), QStringLiteral("pBrushSettings"));
    EXPECT_TRUE(dock->isFloating());
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = dock->geometry();
    EXPECT_EQ(placed.topLeft(), available.center() - QPoint(placed.width() / 2, placed.height() / 2));

    VLBrushSettingsWidget::InitInstance(&window);
    EXPECT_EQ(VLBrushSettingsWidget::GetInstance(), instance);
    EXPECT_EQ(dock->geometry(), placed);

    const QRect moved(placed.topLeft() + QPoint(-30, 17), placed.size());
    dock->setGeometry(moved);
    VLBrushSettingsWidget::ReleaseInstance();
    EXPECT_EQ(VLBrushSettingsWidget::GetInstance(), nullptr);
    VLBrushSettingsWidget::ReleaseInstance();
    VLBrushSettingsWidget::InitInstance(&window);
    EXPECT_EQ(VLBrushSettingsWidget::GetInstance()->GetBrushesPanel()->geometry(), moved);
    VLBrushSettingsWidget::ReleaseInstance();
}

} // namespace
