// The fill options dialog: the first use, the values it restores (bad ones
// held to their range), what it stores and when, the brushes and modes it
// answers, the pattern picker under its button and the texture folder.

#include "BrushPanelTestSupport.h"

#include "KTFillOptionsDialog.h"
#include "PatternSelectWidget.h"
#include "VLColorDialog.h"

#include <KTCommonComboBox.h>
#include <KTKernelTesting.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

using VLBrushPanelTest::PatternIndex;
using VLBrushPanelTest::PatternSizes;

// Each case gets a temporary user data folder, so the dialog finds no stored values unless the
// test writes them, and nothing reaches the folder that was set before. A dialog reads its stored
// values when it is built, so tests call Store first and construct the dialog afterwards.
class FillOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VLApplication::GetInstance());
        VLBrushPanelTest::Patterns();
        m_previousFolder = VLApplication::GetUserDataFolder();
        m_userFolder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_userFolder->isValid());
        VLApplication::SetUserDataFolder(m_userFolder->path());
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
    }
    void TearDown() override
    {
        // Every scripted answer must have been used up. One left over means that a dialog the test
        // expected did not open.
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
        // The earlier folder is set again while the temporary one still exists; m_userFolder
        // deletes its directory only when the fixture is destroyed, after this.
        VLApplication::SetUserDataFolder(m_previousFolder);
    }

    static void Store(const char* key, const QVariant& value) { VLApplication::SetUserValue(QLatin1String(key), value); }
    // Looks into the settings file itself, because a value read through the application could not
    // tell a missing key from a default.
    static bool IsStored(const char* key)
    {
        return QSettings(VLApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat)
            .contains(QLatin1String(key));
    }
    // A missing child is reported by name but null is still returned, since an EXPECT does not end
    // the test.
    template <class T>
    static T* Child(const QWidget* dialog, const char* name)
    {
        T* child = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    // This member hides the helper of the same name, which is why SetUp calls that one with its
    // namespace.
    static int Patterns() { return int(VLApplication::GetPatternCount()); }

    QString m_previousFolder;
    std::unique_ptr<QTemporaryDir> m_userFolder;
};

TEST_F(FillOptionsTest, FirstUseIsForegroundNormalFullOpacityBlackPatternZero)
{
    // Set before the dialog exists, with a colour unlike any default, so the brush checked below
    // can only have come from the application's foreground.
    VLApplication::SetForeground(QColor(10, 20, 30));
    KTFillOptionsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Fill options"));
    EXPECT_EQ(dialog.GetContentType(), KTFillOptionsDialog::Foreground);
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_pForeground")->isChecked());
    // The colour button belongs to the custom colour and the pattern button to the pattern
    // contents. With the foreground chosen both are disabled.
    EXPECT_FALSE(Child<QToolButton>(&dialog, "m_pColorLbl")->isEnabled());
    EXPECT_FALSE(Child<QToolButton>(&dialog, "m_pPatternSelectBtn")->isEnabled());
    EXPECT_EQ(dialog.GetCompositionMode(), VLCompositionMode_SourceOver);
    EXPECT_EQ(Child<KTCommonComboBox>(&dialog, "m_pBlendCombo")->currentText(), QStringLiteral("Normal"));
    EXPECT_EQ(dialog.GetOpacity(), 100);
    EXPECT_EQ(dialog.GetPatternPicker()->CurrentIndex(), 0);
    EXPECT_EQ(dialog.GetContentsBrush(), QBrush(QColor(10, 20, 30)));
    // The custom colour starts black.
    Child<QRadioButton>(&dialog, "m_pCustom")->setChecked(true);
    EXPECT_TRUE(Child<QToolButton>(&dialog, "m_pColorLbl")->isEnabled());
    EXPECT_EQ(dialog.GetContentsBrush(), QBrush(QColor(Qt::black)));
    // The feather stays 0 and disabled; hiding the rendering options changes
    // nothing else.
    EXPECT_FALSE(Child<QSpinBox>(&dialog, "m_pFeatherSpn")->isEnabled());
    EXPECT_EQ(dialog.GetFeather(), 0);
    EXPECT_FALSE(dialog.IsAntialiased());
    dialog.SetRenderOptionsVisible(false);
    EXPECT_TRUE(Child<QGroupBox>(&dialog, "m_pRenderingGroup")->isHidden());
    // Opacity and content type are read again after the group is hidden, to show that hiding is a
    // matter of display and resets no value.
    EXPECT_EQ(dialog.GetOpacity(), 100);
    EXPECT_EQ(dialog.GetContentType(), KTFillOptionsDialog::CustomColor);
}

TEST_F(FillOptionsTest, HandEditedValuesRestoreHeldToTheirRange)
{
    const int last = Patterns() - 1;
    // The last index has to differ from the 2 and the 0 expected in other rows, or a wrongly held
    // value could pass unnoticed.
    ASSERT_GE(last, 4);
    struct Case
    {
        QVariant type, color, pattern, mode, opacity;
        KTFillOptionsDialog::ContentType wantType;
        QColor wantColor;
        int wantPattern;
        VLCompositionMode wantMode;
        int wantOpacity;
    };
    // Numbers outside a range go to its nearer end: type 7 becomes Pattern, pattern 9999 the last
    // one, mode 20 the thirteenth entry (Plus) and opacity 150 becomes 100, while negative values
    // become the first entry or 0. Text that is no number counts as 0, so "two" gives Foreground,
    // but "50" is read as 50. A colour that cannot be read, such as 12345, restores as an invalid
    // colour.
    const Case cases[] = {
        {7, QColor(Qt::red), 9999, 20, 150, KTFillOptionsDialog::Pattern, QColor(Qt::red), last, VLCompositionMode_Plus,
         100},
        {-2, QStringLiteral("not a colour"), -4, -1, -3, KTFillOptionsDialog::Foreground, QColor(), 0,
         VLCompositionMode_SourceOver, 0},
        {QStringLiteral("two"), QStringLiteral("#00ff00"), 2, 4, 37, KTFillOptionsDialog::Foreground, QColor(Qt::green),
         2, VLCompositionMode_Difference, 37},
        {2, 12345, QStringLiteral("x"), 1, QStringLiteral("50"), KTFillOptionsDialog::CustomColor, QColor(), 0,
         VLCompositionMode_Multiply, 50},
    };
    for (const Case& c : cases) {
        Store("FillOptionsDialog/content/type", c.type);
        Store("FillOptionsDialog/content/color", c.color);
        Store("FillOptionsDialog/content/pattern", c.pattern);
        Store("FillOptionsDialog/blending/mode", c.mode);
        Store("FillOptionsDialog/blending/opacity", c.opacity);
        // Built anew for each row, after all five values are stored, because construction is what
        // restores them.
        KTFillOptionsDialog dialog;
        const QString at = c.type.toString() + QLatin1Char('/') + c.color.toString();
        EXPECT_EQ(dialog.GetContentType(), c.wantType) << at.toStdString();
        // The content type is checked before this line, as this changes it. With the custom colour
        // chosen, GetContentsBrush answers the restored colour whatever type the row stored.
        Child<QRadioButton>(&dialog, "m_pCustom")->setChecked(true);
        EXPECT_EQ(dialog.GetContentsBrush().color().isValid(), c.wantColor.isValid()) << at.toStdString();
        if (c.wantColor.isValid()) {
            EXPECT_EQ(dialog.GetContentsBrush().color(), c.wantColor) << at.toStdString();
        }
        EXPECT_EQ(dialog.GetPatternPicker()->CurrentIndex(), c.wantPattern) << at.toStdString();
        // The pattern index is shared with the application, so building the dialog has an effect
        // outside it.
        EXPECT_EQ(VLApplication::GetTexturePatternIndex(), c.wantPattern) << "restoring moves the application's index";
        EXPECT_EQ(dialog.GetCompositionMode(), c.wantMode) << at.toStdString();
        EXPECT_EQ(dialog.GetOpacity(), c.wantOpacity) << at.toStdString();
    }
}

TEST_F(FillOptionsTest, AcceptStoresTheChoiceCancelStoresNothingPatternMovesAtOnce)
{
    {
        KTFillOptionsDialog dialog;
        Child<QRadioButton>(&dialog, "m_pPattern")->setChecked(true);
        Child<KTCommonComboBox>(&dialog, "m_pBlendCombo")->setCurrentIndex(3);
        Child<QSpinBox>(&dialog, "m_pOpacitySpn")->setValue(40);
        dialog.GetPatternPicker()->SelectItem(PatternIndex(3));
        // The pattern is the one choice that acts before the dialog is accepted; the index stays
        // at this value even after the cancel below.
        EXPECT_EQ(VLApplication::GetTexturePatternIndex(), PatternIndex(3)) << "picked, not yet accepted";
        // The answer 0 is a cancel and 1, in the next block, an accept. The answer has to be
        // queued before Exec.
        KTKernelTesting::AnswerDialog(0);
        EXPECT_EQ(dialog.Exec(), 0);
    }
    // The cancelled run changed type, mode, opacity and pattern, yet no key may exist. Testing for
    // the key, not its value, also catches a default written back.
    for (const char* key : {"FillOptionsDialog/content/type", "FillOptionsDialog/content/color",
                            "FillOptionsDialog/content/pattern", "FillOptionsDialog/blending/mode",
                            "FillOptionsDialog/blending/opacity"})
        EXPECT_FALSE(IsStored(key)) << key;
    EXPECT_EQ(VLApplication::GetTexturePatternIndex(), PatternIndex(3));

    {
        KTFillOptionsDialog dialog;
        EXPECT_EQ(dialog.GetContentType(), KTFillOptionsDialog::Foreground);
        // The cancelled pick had moved the application's index to PatternIndex(3). Building a new
        // dialog restores from the settings, where no pattern is stored, and so moves it back to
        // 0.
        EXPECT_EQ(VLApplication::GetTexturePatternIndex(), 0) << "the stored pattern (none: 0) comes back";
        dialog.GetPatternPicker()->SelectItem(PatternIndex(2));
        Child<QRadioButton>(&dialog, "m_pBackground")->setChecked(true);
        Child<KTCommonComboBox>(&dialog, "m_pBlendCombo")->setCurrentIndex(11);
        Child<QSpinBox>(&dialog, "m_pOpacitySpn")->setValue(25);
        KTKernelTesting::AnswerDialog(1);
        EXPECT_EQ(dialog.Exec(), 1);
    }
    // A third dialog reads back what the accepted one stored, which tests writing and restoring
    // together.
    KTFillOptionsDialog again;
    EXPECT_EQ(again.GetContentType(), KTFillOptionsDialog::Background);
    // Entry 11 of the mode list stands for ColorBurn; the list position is turned into the
    // composition code by the dialog.
    EXPECT_EQ(again.GetCompositionMode(), VLCompositionMode_ColorBurn);
    EXPECT_EQ(again.GetOpacity(), 25);
    EXPECT_EQ(again.GetPatternPicker()->CurrentIndex(), PatternIndex(2)) << "the picker's index was stored";
    EXPECT_EQ(Child<QSlider>(&again, "m_pOpacitySlider")->value(), 25) << "slider and spin box follow each other";
}

TEST_F(FillOptionsTest, ModesMapToTheCompositionCodes)
{
    KTFillOptionsDialog dialog;
    auto* combo = Child<KTCommonComboBox>(&dialog, "m_pBlendCombo");
    ASSERT_EQ(combo->count(), 13);
    EXPECT_EQ(combo->maxVisibleItems(), 30);
    // Indexed by position in the list, and the codes are not in ascending order: position 1
    // (Multiply) is 13, position 4 (Difference) is 22 and position 12 (Addition) is 12. The
    // settings keep the position, not the code, so moving an entry in the list would change what
    // stored values mean.
    const int want[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
    for (int i = 0; i < 13; ++i) {
        combo->setCurrentIndex(i);
        EXPECT_EQ(int(dialog.GetCompositionMode()), want[i]) << combo->currentText().toStdString();
    }
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Multiply"));
    EXPECT_EQ(combo->itemText(4), QStringLiteral("Difference"));
    EXPECT_EQ(combo->itemText(12), QStringLiteral("Addition"));
}

TEST_F(FillOptionsTest, BrushesFollowTheContentsAndTheMaskColours)
{
    // Four different colours, so a brush taken from the wrong source cannot pass by chance.
    VLApplication::SetForeground(QColor(200, 10, 10));
    VLApplication::SetBackground(QColor(10, 200, 10));
    VLApplication::SetMaskForeground(QColor(255, 255, 255));
    VLApplication::SetMaskBackground(QColor(0, 0, 0));
    KTFillOptionsDialog dialog;
    EXPECT_EQ(dialog.GetContentsBrush().color(), QColor(200, 10, 10));
    // The mask brush follows the same radio button as the contents brush but takes its colour from
    // the mask pair: foreground goes with mask foreground, background with mask background.
    EXPECT_EQ(dialog.GetContentsMaskBrush().color(), VLApplication::GetMaskForeground());
    Child<QRadioButton>(&dialog, "m_pBackground")->setChecked(true);
    EXPECT_EQ(dialog.GetContentsBrush().color(), QColor(10, 200, 10));
    EXPECT_EQ(dialog.GetContentsMaskBrush().color(), VLApplication::GetMaskBackground());

    // A pattern: its own size, shifted by the picker's offset, in both.
    Child<QRadioButton>(&dialog, "m_pPattern")->setChecked(true);
    dialog.GetPatternPicker()->SelectItem(PatternIndex(1));
    dialog.GetPatternPicker()->SetPatternOffset(QPoint(5, 3));
    const QBrush brush = dialog.GetContentsBrush();
    EXPECT_EQ(brush.style(), Qt::TexturePattern);
    // Checked after the offset of 5 and 3 is set: shifting the pattern must not change the size of
    // its tile.
    EXPECT_EQ(brush.textureImage().size(), PatternSizes().at(1));
    EXPECT_EQ(brush.textureImage(), dialog.GetPatternPicker()->GetPattern());
    // A pattern has no separate mask version; both brushes carry the same texture image.
    EXPECT_EQ(dialog.GetContentsMaskBrush().textureImage(), brush.textureImage());
}

TEST_F(FillOptionsTest, CustomColourComesFromTheColourDialog)
{
    KTFillOptionsDialog dialog;
    Child<QRadioButton>(&dialog, "m_pCustom")->setChecked(true);
    QString title;
    QColor offered;
    // The handler runs inside the click below, so it may capture the locals by reference. It notes
    // the title and the colour offered before it sets a new one.
    KTKernelTesting::AnswerDialog([&](KTDialog* shown) {
        auto* colours = qobject_cast<VLColorDialog*>(shown);
        EXPECT_TRUE(colours);
        title = shown->windowTitle();
        offered = colours ? colours->GetColor() : QColor();
        if (colours)
            colours->SetColor(QColor(1, 2, 3));
        return 1;
    });
    Child<QToolButton>(&dialog, "m_pColorLbl")->click();
    EXPECT_EQ(title, QStringLiteral("Select a color"));
    // Compared as rgb values, because two QColor objects can differ in more than the red, green
    // and blue they stand for.
    EXPECT_EQ(offered.rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(dialog.GetContentsBrush().color(), QColor(1, 2, 3));
    KTKernelTesting::AnswerDialog([](KTDialog* shown) {
        static_cast<VLColorDialog*>(shown)->SetColor(QColor(9, 9, 9));
        // The colour dialog holds 9, 9, 9 when it is cancelled, so this shows that its colour is
        // taken only on accept.
        return 0;
    });
    Child<QToolButton>(&dialog, "m_pColorLbl")->click();
    EXPECT_EQ(dialog.GetContentsBrush().color(), QColor(1, 2, 3)) << "a cancelled choice changes nothing";
}

TEST_F(FillOptionsTest, PickerOpensBelowTheButtonAndClosesOnDeactivation)
{
    KTFillOptionsDialog dialog;
    // The dialog has to be on screen, since the button's global position is compared with the
    // picker's below.
    dialog.show();
    // The pattern button is enabled only for the pattern contents, so this comes before it is
    // pressed.
    Child<QRadioButton>(&dialog, "m_pPattern")->setChecked(true);
    auto* button = Child<QToolButton>(&dialog, "m_pPatternSelectBtn");
    ASSERT_TRUE(button->isEnabled());
    PatternSelectWidget* picker = dialog.GetPatternPicker();
    // As a window of its own the picker has a position in screen coordinates, which is what makes
    // the comparison with mapToGlobal valid.
    EXPECT_TRUE(picker->isWindow());
    button->setChecked(true);
    ASSERT_TRUE(picker->isVisible());
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // Left edges line up, with a gap of one pixel under the button: a button at 100, 200 with a
    // height of 24 puts the picker at 100, 225.
    EXPECT_EQ(picker->pos(), QPoint(corner.x(), corner.y() + button->height() + 1));

    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers at once, so the picker's state can be checked on the next line without
    // running an event loop.
    QCoreApplication::sendEvent(picker, &deactivate);
    EXPECT_FALSE(picker->isVisible());
    // The button is a toggle that stands for the open picker. If it stayed checked, the next
    // setChecked(true) would change nothing and the picker would not open again.
    EXPECT_FALSE(button->isChecked()) << "hiding the picker releases its button";

    button->setChecked(true);
    ASSERT_TRUE(picker->isVisible());
    emit picker->ItemDoubleClicked(0);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(button->isChecked());

    // Leaving the pattern contents closes the picker too.
    button->setChecked(true);
    Child<QRadioButton>(&dialog, "m_pForeground")->setChecked(true);
    EXPECT_FALSE(picker->isVisible());
}

TEST_F(FillOptionsTest, TextureFolderOffersImagesOnly)
{
    // One entry of four is a usable image. The others are a text file, a file with the png suffix
    // whose content is no picture, and a folder with a png name, so neither the suffix nor the
    // name alone may decide.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xFF336699u);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("b-weave.png"))));
    QFile text(folder.filePath(QStringLiteral("a-readme.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closed before the folder is offered, so that the content is on disk when the dialog reads
    // it.
    text.close();
    QFile fake(folder.filePath(QStringLiteral("c-fake.png")));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("\x89PNG broken");
    fake.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("d-folder.png")));

    KTFillOptionsDialog dialog;
    PatternSelectWidget* picker = dialog.GetPatternPicker();
    // The picker already holds the application's patterns, so the test counts from here. The old
    // count is also the index of the first item added, which is used to fetch its image below.
    const unsigned before = picker->ItemsCount();
    KTFillOptionsDialog::OfferTextureFolder(picker, folder.path());
    EXPECT_EQ(picker->ItemsCount(), before + 1);
    KTFillOptionsDialog::OfferTextureFolder(picker, folder.path());
    EXPECT_EQ(picker->ItemsCount(), before + 1) << "a file already listed is not added twice";
    QImage last;
    ASSERT_TRUE(picker->GetItemImage(int(before), last));
    EXPECT_EQ(last.size(), QSize(8, 8));
    // A folder that does not exist adds nothing and leaves the items already there.
    KTFillOptionsDialog::OfferTextureFolder(picker, folder.filePath(QStringLiteral("missing")));
    EXPECT_EQ(picker->ItemsCount(), before + 1);
}

} // namespace
