/*
 * Drives the two crop toolbars through their real child widgets and checks the signals they send.
 * Children are looked up by object name, so renaming one in the bars breaks these tests at run
 * time, not at compile time. The start bar needs no setup, while the main bar reads presets and
 * opens dialogs, so its fixture supplies a private data folder and scripted answers first. Spies
 * are created or cleared right before the step they watch, which keeps signals from the
 * preparation out of the counts.
 */
#include "VLCropToolbarMain.h"
#include "VLCropToolbarStart.h"

#include <KTKernelTesting.h>
#include <TransformationCenterPointControl.h>
#include <VLApplication.h>
#include <VLColorDialog.h>
#include <VLSpinBoxWithSlider.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The type is part of the lookup: a child with the right name but another class is not found. That
// is recorded as a failure and null is returned.
template <class T>
T* CropChild(QWidget& bar, const char* name)
{
    T* child = bar.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child) << name;
    return child;
}

TEST(CropToolbarStartTest, ValuesClampSwapAndClear)
{
    VLCropToolbarStart bar;
    bar.show();
    EXPECT_FALSE(CropChild<QToolButton>(bar, "m_pFromImage")->isEnabled());
    EXPECT_EQ(CropChild<VLSpinBoxWithSlider>(bar, "m_pWidth")->suffix(), " px");

    QSignalSpy width(&bar, &VLCropToolbarStart::WidthChanged);
    QSignalSpy height(&bar, &VLCropToolbarStart::HeightChanged);
    // The fields start at zero, so clearing changes nothing and no signal is due.
    bar.Clear();
    EXPECT_TRUE(width.isEmpty() && height.isEmpty()) << "Clear at zero is silent";
    // Values outside 0 to 10000 are clamped, not refused: -3 gives 0 and 20000 gives 10000.
    bar.SetWidth(-3);
    EXPECT_EQ(bar.GetWidth(), 0);
    bar.SetWidth(20000);
    EXPECT_EQ(bar.GetWidth(), 10000);

    bar.SetWidth(300);
    bar.SetHeight(200);
    // Both signals into one log, to see their order.
    QStringList order;
    // Connected after 300 and 200 are set, so the log holds only what the swap sends. Width
    // reports first: 300 x 200 gives "w200", then "h300".
    QObject::connect(&bar, &VLCropToolbarStart::WidthChanged, [&order](int v) { order << QStringLiteral("w%1").arg(v); });
    QObject::connect(&bar, &VLCropToolbarStart::HeightChanged, [&order](int v) { order << QStringLiteral("h%1").arg(v); });
    QTest::mouseClick(CropChild<QToolButton>(bar, "m_pSwap"), Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{"w200", "h300"}));
    EXPECT_EQ(bar.GetWidth(), 200);
    EXPECT_EQ(bar.GetHeight(), 300);

    QSignalSpy fromImage(&bar, &VLCropToolbarStart::FromImage);
    // The button starts disabled, and Qt delivers no click to a disabled button, so it has to be
    // enabled first.
    bar.EnableFromImage(true);
    QTest::mouseClick(CropChild<QToolButton>(bar, "m_pFromImage"), Qt::LeftButton);
    EXPECT_EQ(fromImage.count(), 1);
    order.clear();
    QTest::mouseClick(CropChild<QToolButton>(bar, "m_pClear"), Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{"w0", "h0"}));
}

class CropToolbarMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(folder.path());
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        // Constructed only after the data folder is switched, because the bar reads the presets
        // file from there.
        bar.reset(new VLCropToolbarMain);
        bar->resize(1260, 42);
        bar->show();
        // Typing, clicking and the menu's position need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    void TearDown() override
    {
        // The bar goes first, while the private folder and the scripted dialogs are still in
        // place.
        bar.reset();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLApplication::SetUserDataFolder(previousFolder);
    }
    // Here the field is a line edit; the start bar uses the same object name for a spin box with a
    // slider.
    QLineEdit* Width() { return CropChild<QLineEdit>(*bar, "m_pWidth"); }
    QLineEdit* Height() { return CropChild<QLineEdit>(*bar, "m_pHeight"); }

    QTemporaryDir folder;
    QString previousFolder;
    std::unique_ptr<VLCropToolbarMain> bar;
};

TEST_F(CropToolbarMainTest, FieldsTakeFiveDigitsAndSwapAsText)
{
    EXPECT_EQ(bar->GetWidth(), 0);
    EXPECT_EQ(bar->GetHight(), 0);
    QSignalSpy width(bar.get(), &VLCropToolbarMain::WidthChanged);
    Width()->setFocus();
    // "12" is accepted, "a" refused, "345" accepted, then "6" and "7" exceed five digits. Five
    // accepted keys make five signals, the last one carrying the complete text.
    QTest::keyClicks(Width(), QStringLiteral("12a34567"));
    EXPECT_EQ(Width()->text(), "12345") << "letters and a sixth digit are refused";
    EXPECT_EQ(width.count(), 5);
    EXPECT_EQ(width.constLast().at(0).toString(), "12345");

    bar->SetWidth(4);
    // An empty field shows whether the swap moves text or numbers: moving numbers would turn the
    // empty height into "0" in the width field.
    Height()->clear();
    QSignalSpy height(bar.get(), &VLCropToolbarMain::HeightChanged);
    width.clear();
    QSignalSpy swap(bar.get(), &VLCropToolbarMain::Swap);
    QSignalSpy chosen(bar.get(), &VLCropToolbarMain::ResolutionChanged);
    QTest::mouseClick(CropChild<QToolButton>(*bar, "m_pSwap"), Qt::LeftButton);
    EXPECT_EQ(Width()->text(), "");
    EXPECT_EQ(Height()->text(), "4");
    EXPECT_EQ(swap.count(), 1);
    EXPECT_TRUE(width.isEmpty() && height.isEmpty() && chosen.isEmpty()) << "the swap emits only Swap()";
}

TEST_F(CropToolbarMainTest, ShieldColourDialogAppliesEveryTriedColourAndRestoresOnCancel)
{
    QSignalSpy colours(bar.get(), &VLCropToolbarMain::ShieldColorChanged);
    // Black is the colour the bar starts with, so setting it again must stay silent.
    bar->SetShieldColor(Qt::black);
    EXPECT_TRUE(colours.isEmpty()) << "an equal colour does nothing";

    QString title;
    QColor offered;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        auto* picker = qobject_cast<VLColorDialog*>(dialog);
        title = dialog->windowTitle();
        offered = picker->GetColor();
        // Stands in for a user trying three colours while the dialog is open; the bar applies each
        // one immediately.
        for (const QColor& tried : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            emit picker->ColorChanged(tried);
        return 0;
    });
    QToolButton* swatch = CropChild<QToolButton>(*bar, "m_pShieldColor");
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(title, "Select a color");
    EXPECT_EQ(offered, QColor(Qt::black));
    // Three tried colours plus one signal that brings black back after the cancel. Index 2 is the
    // last colour tried, index 3 the restored one.
    ASSERT_EQ(colours.count(), 4);
    EXPECT_EQ(colours.at(2).at(0).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(colours.at(3).at(0).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(bar->GetShieldColor(), QColor(Qt::black));
    // Looks at a pixel inside the icon, since the stored colour could be right while the button
    // still shows the old one.
    EXPECT_EQ(swatch->icon().pixmap(swatch->iconSize()).toImage().pixelColor(2, 2), QColor(Qt::black));

    colours.clear();
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        auto* picker = qobject_cast<VLColorDialog*>(dialog);
        picker->SetColor(QColor(10, 20, 30));
        emit picker->ColorChanged(QColor(10, 20, 30));
        return 1;
    });
    QTest::mouseClick(swatch, Qt::LeftButton);
    // The colour was already applied while the dialog was open, so accepting it sends no second
    // signal.
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(bar->GetShieldColor(), QColor(10, 20, 30));
    EXPECT_EQ(swatch->icon().pixmap(swatch->iconSize()).toImage().pixelColor(2, 2), QColor(10, 20, 30));
}

TEST_F(CropToolbarMainTest, SwitchesReportTheirChanges)
{
    QSignalSpy shield(bar.get(), &VLCropToolbarMain::ShieldEnabled);
    // The shield starts switched on, so the first click reports false and disables the colour and
    // opacity controls with it.
    QTest::mouseClick(CropChild<QCheckBox>(*bar, "m_pShield"), Qt::LeftButton);
    ASSERT_EQ(shield.count(), 1);
    EXPECT_FALSE(shield.at(0).at(0).toBool());
    EXPECT_FALSE(CropChild<QToolButton>(*bar, "m_pShieldColor")->isEnabled());
    EXPECT_FALSE(CropChild<VLSpinBoxWithSlider>(*bar, "m_pOpacity")->isEnabled());
    EXPECT_TRUE(bar->findChild<QLabel*>(QStringLiteral("label_4"))->isEnabled()) << "the labels stay enabled";

    QSignalSpy area(bar.get(), &VLCropToolbarMain::DeleteAreaChanged);
    QTest::mouseClick(CropChild<QRadioButton>(*bar, "m_pHideArea"), Qt::LeftButton);
    // The setter reports like a click does: the click on "hide" sends false, this call sends true.
    bar->SetDeleteArea(true);
    ASSERT_EQ(area.count(), 2);
    EXPECT_FALSE(area.at(0).at(0).toBool());
    EXPECT_TRUE(area.at(1).at(0).toBool());

    EXPECT_EQ(bar->GetAnchor(), 0);
    QSignalSpy anchor(bar.get(), &VLCropToolbarMain::AnchorChanged);
    bar->SetAnchor(5);
    EXPECT_EQ(bar->GetAnchor(), 5);
    EXPECT_EQ(anchor.count(), 1);

    QSignalSpy angle(bar.get(), &VLCropToolbarMain::AngleChanged);
    bar->SetAngle(270);
    // 270 is clamped to the upper limit of 180, not wrapped to -90, and the change is reported
    // once.
    EXPECT_EQ(bar->GetAngle(), 180);
    EXPECT_EQ(CropChild<QDoubleSpinBox>(*bar, "m_pAngle")->suffix(), QString(QChar(0x00BA)));
    EXPECT_EQ(angle.count(), 1);

    QSignalSpy overlay(bar.get(), &VLCropToolbarMain::GuideOverlayChanged);
    bar->SetGuideOverlayType(2);
    EXPECT_EQ(bar->GetGuideOverlayType(), 2);
    EXPECT_EQ(overlay.count(), 1);

    QSignalSpy commit(bar.get(), &VLCropToolbarMain::Commit);
    QSignalSpy cancel(bar.get(), &VLCropToolbarMain::Cancel);
    QSignalSpy newDocument(bar.get(), &VLCropToolbarMain::NewDocument);
    for (const char* button : {"m_pCommit", "m_pCancel", "m_pToNewDocument"})
        QTest::mouseClick(CropChild<QToolButton>(*bar, button), Qt::LeftButton);
    // The sum is 3 and the next check fixes two of the counts at 1, which leaves exactly 1 for
    // NewDocument.
    EXPECT_EQ(commit.count() + cancel.count() + newDocument.count(), 3);
    EXPECT_TRUE(commit.count() == 1 && cancel.count() == 1);
}

TEST_F(CropToolbarMainTest, PresetButtonOpensTheMenuUnderItAndUnchecksWhenItCloses)
{
    auto* button = CropChild<QToolButton>(*bar, "m_pResolution");
    QMenu* menu = bar->GetResolutionMenu();
    // Checking the button is what opens the menu. The call returns while the menu is open, so the
    // test can go on to inspect it.
    button->setChecked(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The menu's top left corner lies one pixel below the button's lower edge, in screen
    // coordinates.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height() + 1)));
    menu->hide();
    // The button must follow the menu's closing; if it stayed checked, checking it again would
    // change nothing and could not reopen the menu.
    EXPECT_FALSE(button->isChecked());
}

} // namespace
