// The dialogs of the batch output panel (image size, naming, format,
// transformation, crop, advanced) and the panel over real output settings,
// with a fixture image file plug-in giving option widgets, scripted answers
// for every dialog and message box, and profiles in a temporary folder.

#include "KTBatchAdvancedOutputDialog.h"
#include "KTBatchDocument.h"
#include "KTBatchOutput.h"
#include "KTBatchView.h"
#include "KTBatchOutputCropDialog.h"
#include "KTFileNamingDialog.h"
#include "KTKernelTesting.h"
#include "KTLinkLabel.h"
#include "KTOutputFormatEditDialog.h"
#include "KTOutputImageSizeDialog.h"
#include "KTOutputTransformationDialog.h"
#include "PatternSelectWidget.h"
#include "VLApplication.h"
#include "VLBatchFSSettings.h"
#include "VLCMSManager.h"
#include "VLCMSProfile.h"
#include "VLOptionsFixturePlugin.h"
#include "VLImageFileManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorSpace>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using S = KTBatchOutputSettings;

// Finds a descendant at any depth by type and object name. A miss is recorded as a failure and
// returned as null.
template <typename T>
T* Child(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Sets up what the dialogs reach through global instances: scripted answers, an image file manager
// with the fixture plug-in, and a colour manager over a folder of four profiles. TearDown first
// checks that all scripted answers were used, then releases both managers while the plug-in and
// the folder still exist as members.
class BatchOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        VLImageFileManager::InitInstance();
        ASSERT_TRUE(VLImageFileManager::GetInstance()->Register(&m_plugin));
        ASSERT_TRUE(m_profiles.isValid());
        // The files are written before the colour manager is given the folder. The second and the
        // fourth hold the same profile, which the search for a stored profile relies on, and tests
        // address the profiles by index.
        Write("a.icc", QColorSpace(QColorSpace::SRgb).iccProfile());
        Write("b.icc", QColorSpace(QColorSpace::AdobeRgb).iccProfile());
        Write("c.icc", QColorSpace(QColorSpace::DisplayP3).iccProfile());
        Write("d.icc", QColorSpace(QColorSpace::AdobeRgb).iccProfile());
        VLCMSManager::InitInstance(m_profiles.path());
        // A known starting point: new dialogs fall back to the working profile, and one test moves
        // this index.
        VLCMSManager::GetInstance()->SetWorkingRGBIndex(0);
    }
    void TearDown() override
    {
        EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLCMSManager::ReleaseInstance();
        VLImageFileManager::ReleaseInstance();
    }
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile file(m_profiles.path() + "/" + name);
        // A failed assertion here leaves only this function; SetUp itself runs on with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    VLOptionsFixturePlugin m_plugin;
    QTemporaryDir m_profiles;
};

// ---- image size ------------------------------------------------------------------

struct SizeForm
{
    // Looks the five boxes up once. The dialog owns them, so the form is usable only as long as
    // the dialog lives.
    explicit SizeForm(KTOutputImageSizeDialog& dialog)
        : restriction(Child<QComboBox>(&dialog, "m_pResizeType"))
        , size(Child<QComboBox>(&dialog, "m_pSize"))
        , unit(Child<QComboBox>(&dialog, "m_pUnit"))
        , side(Child<QComboBox>(&dialog, "m_pSide"))
        , resolution(Child<QComboBox>(&dialog, "m_pResolution"))
    {
    }
    QComboBox* restriction;
    QComboBox* size;
    QComboBox* unit;
    QComboBox* side;
    QComboBox* resolution;
};

// Presses OK; true when the dialog accepted, false when it showed a message
// (whose text lands in *message).
bool PressOk(KTOutputImageSizeDialog& dialog, QString* message = nullptr)
{
    // Drops answers queued earlier, so a test must not call this while it still has a script
    // waiting.
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    bool asked = false;
    KTKernelTesting::AnswerMessageBox([&](const KTKernelTesting::MessageBoxCall& call) {
        asked = true;
        if (message)
            *message = call.text;
        // Takes the message's default button, so the box closes without a choice of its own.
        return int(call.defaultButton);
    });
    // Clears the result of an earlier press; a leftover 1 would look like acceptance.
    dialog.SetResult(-1);
    // Emits the button box's signal directly, which runs the same slots as a click on OK.
    emit dialog.findChild<QDialogButtonBox*>("m_pButtonBox")->accepted();
    if (!asked)
        KTKernelTesting::Reset(); // the unused script
    // Needs both signs, no message and the result 1, so a dialog that silently does nothing also
    // counts as refused.
    return !asked && dialog.Result() == 1;
}

TEST_F(BatchOutputTest, ImageSizeConvertsBetweenUnitsAndChecksItsBounds)
{
    KTOutputImageSizeDialog dialog(nullptr);
    SizeForm form(dialog);
    EXPECT_EQ(form.restriction->currentText(), "Original");
    EXPECT_EQ(form.size->currentText(), "800");
    // With the restriction Original there is no size to set, so the field shows 800 but is
    // disabled.
    EXPECT_FALSE(form.size->isEnabled());
    S::ImageSize stored;
    stored.restriction = S::Maximum;
    dialog.SetImageSize(stored);
    EXPECT_TRUE(form.size->isEnabled() && form.unit->isEnabled() && form.side->isEnabled());
    EXPECT_EQ(form.resolution->currentText(), "300");

    struct Step { S::Unit unit; const char* shown; };
    // At 300 DPI, 800 pixels are 800 / 300 = 2.667 inches, or 6.773 cm and 67.73 mm.
    for (const Step& step : { Step{ S::Centimeters, "6.773" }, Step{ S::Millimeters, "67.73" },
                              Step{ S::Inches, "2.667" } }) {
        // Going back to pixels and retyping 800 starts each step from the same size; otherwise the
        // rounding of one step would enter the next.
        dialog.SetUnit(S::Pixels);
        form.size->setEditText("800");
        dialog.SetUnit(step.unit);
        EXPECT_EQ(form.size->currentText(), step.shown) << step.unit;
    }
    // The way back must absorb the rounding: 6.773 / 2.54 x 300 = 799.96, shown again as 800.
    dialog.SetUnit(S::Pixels);
    dialog.SetUnit(S::Centimeters);
    dialog.SetUnit(S::Pixels);
    EXPECT_EQ(form.size->currentText(), "800");

    struct Bound { S::Unit unit; const char* text; bool accepted; };
    // The limits are 1 and 10000 pixels carried over at 300 DPI: 10000 / 300 = 33.333 inches =
    // 84.667 cm, and one pixel is 0.0085 cm, with 0.008 still accepted. Empty text and text with a
    // letter are refused as well.
    const Bound bounds[] = {
        { S::Centimeters, "118.89", false }, { S::Centimeters, "84.10", true },  { S::Centimeters, "84.667", true },
        { S::Centimeters, "0.008", true },   { S::Centimeters, "0.007", false }, { S::Millimeters, "1188.9", false },
        { S::Millimeters, "846.67", true },  { S::Millimeters, "0.08", true },   { S::Inches, "46.81", false },
        { S::Inches, "33.333", true },       { S::Inches, "0.003", true },       { S::Pixels, "10000", true },
        { S::Pixels, "10001", false },       { S::Pixels, "0", false },          { S::Pixels, "", false },
        { S::Pixels, "5a", false },
    };
    for (const Bound& b : bounds) {
        SCOPED_TRACE(b.text);
        // The unit goes first, because changing it converts the text in the field; the text under
        // test then replaces the result.
        dialog.SetUnit(b.unit);
        form.size->setEditText(b.text);
        QString message;
        EXPECT_EQ(PressOk(dialog, &message), b.accepted) << message.toStdString();
        if (!b.accepted && b.unit == S::Centimeters) {
            // The message names the limits in the unit that is set, so the same range reads
            // differently for centimetres and pixels.
            EXPECT_EQ(message, "A number between 0.008cm and 84.667cm is required for the size field.");
        }
        if (!b.accepted && b.unit == S::Pixels) {
            EXPECT_EQ(message, "A number between 1px and 10000px is required for the size field.");
        }
    }

    // Original disables the fields, but OK still checks the size shown.
    dialog.SetRestriction(S::OriginalSize);
    EXPECT_FALSE(form.size->isEnabled() || form.unit->isEnabled() || form.side->isEnabled());
    EXPECT_TRUE(form.resolution->isEnabled());
    // The field still holds "5a" from the last bound, which is why OK is refused here.
    EXPECT_FALSE(PressOk(dialog));
}

TEST_F(BatchOutputTest, ImageSizeLoadsStoredValuesAndNeedsAResolution)
{
    KTOutputImageSizeDialog dialog(nullptr);
    SizeForm form(dialog);
    S::ImageSize stored;
    stored.restriction = S::Exactly;
    stored.unit = S::Centimeters;
    stored.size = 10.48;
    stored.side = S::Vertical;
    stored.resolution = 240;
    dialog.SetImageSize(stored);
    // The size 10.48 is not among the eight listed ones and is appended as the ninth, at index 8.
    ASSERT_EQ(form.size->count(), 9);
    EXPECT_EQ(form.size->itemText(8), "10.48");
    EXPECT_EQ(form.size->currentIndex(), 8);
    // Likewise 240 joins the five listed resolutions as the sixth entry.
    ASSERT_EQ(form.resolution->count(), 6);
    EXPECT_EQ(form.resolution->itemText(5), "240");
    EXPECT_EQ(dialog.GetImageSize(), stored);
    // 300 is in the list already, so it is selected at index 3 and not added again.
    dialog.SetResolution(300);
    EXPECT_EQ(form.resolution->currentIndex(), 3);
    EXPECT_EQ(form.resolution->count(), 6);

    // An emptied resolution refuses a unit change and OK.
    form.resolution->setEditText(QString());
    QString message;
    // Scripts the message box that the refused unit change brings up.
    KTKernelTesting::AnswerMessageBox([&](const KTKernelTesting::MessageBoxCall& call) {
        message = call.text;
        return call.defaultButton;
    });
    dialog.SetUnit(S::Pixels);
    EXPECT_EQ(message, "A resolution of at least 1 DPI is required.");
    // The refusal must be complete: both the unit and the text of the size stay as they were.
    EXPECT_EQ(dialog.GetUnit(), S::Centimeters);
    EXPECT_EQ(form.size->currentText(), "10.48");
    EXPECT_FALSE(PressOk(dialog, &message));
    EXPECT_EQ(message, "A resolution of at least 1 DPI is required.");

    // Values outside the enums give an empty text, so a damaged setting shows nothing instead of a
    // wrong word.
    EXPECT_EQ(KTOutputImageSizeDialog::GetString(S::Restriction(4)), QString());
    EXPECT_EQ(KTOutputImageSizeDialog::GetString(S::Side(5)), QString());
    EXPECT_EQ(KTOutputImageSizeDialog::GetString(S::Unit(-1)), QString());
    EXPECT_EQ(KTOutputImageSizeDialog::GetString(S::AnySide), "any side");
    EXPECT_EQ(S::ConvertSize("6.773", 0, S::Centimeters, S::Pixels), "6.773") << "no conversion without resolution";
    // A huge size is held to 30000 pixels rather than running out of the integer range.
    EXPECT_EQ(S::ConvertSize("1e30", 300, S::Inches, S::Pixels), "30000");
}

// ---- naming ----------------------------------------------------------------------

TEST_F(BatchOutputTest, NamingShowsItsExampleAndTheFieldsOfEachTemplate)
{
    KTFileNamingDialog dialog(nullptr);
    QLabel* example = Child<QLabel>(&dialog, "m_pExampleString");
    // By default prefix, middle and suffix all show the original name, with no separators between
    // them.
    EXPECT_EQ(example->text(), "OriginalNameOriginalNameOriginalName.jpeg");
    dialog.SetFormat("tiff");
    EXPECT_EQ(example->text(), "OriginalNameOriginalNameOriginalName.jpeg") << "no refresh yet";

    // The new format shows up in the example with the next change of a template or separator.
    dialog.SetFormat("png");
    dialog.SetType(S::Prefix, S::Empty);
    dialog.SetPrefixSeparator("_");
    dialog.SetSuffixSeparator("-");
    dialog.SetType(S::Suffix, S::Number);
    dialog.SetStartNumber(S::Suffix, 1);
    dialog.SetDigitsCount(S::Suffix, 2);
    // The parts in order: an empty prefix, its separator "_", the name, the separator "-", the
    // number 1 in two digits, the extension.
    EXPECT_EQ(example->text(), "_OriginalName-01.png");

    struct Number { int start; int digits; const char* shown; };
    // The digit count is a minimum: 7 in three digits becomes 007, while 12345 keeps all five.
    for (const Number& n : { Number{ 7, 3, "007" }, Number{ 12345, 3, "12345" }, Number{ 0, 1, "0" } }) {
        dialog.SetStartNumber(S::Suffix, n.start);
        dialog.SetDigitsCount(S::Suffix, n.digits);
        EXPECT_EQ(example->text(), QStringLiteral("_OriginalName-%1.png").arg(n.shown));
    }
    dialog.SetType(S::Middle, S::Date);
    EXPECT_TRUE(example->text().contains(QDate::currentDate().toString("yyyy-MM-dd")));

    // isVisible is true only for a widget whose parents are shown, so the dialog must be open for
    // the checks below.
    dialog.show();
    KTNamingTemplate* name = Child<KTNamingTemplate>(&dialog, "m_pName");
    // The hint has to stay the same for all templates, or the dialog would change its layout
    // whenever fields are shown or hidden.
    const QSize hint = name->sizeHint();
    struct Fields { S::NamingTemplate type; bool number; bool custom; };
    for (const Fields& f : { Fields{ S::Custom, false, true }, Fields{ S::Number, true, false },
                             Fields{ S::Date, false, false } }) {
        dialog.SetType(S::Middle, f.type);
        EXPECT_EQ(Child<QSpinBox>(name, "m_pStartSpin")->isVisible(), f.number) << f.type;
        EXPECT_EQ(Child<QSpinBox>(name, "m_pDigitsSpin")->isVisible(), f.number) << f.type;
        EXPECT_EQ(Child<QLineEdit>(name, "m_pCustomEdit")->isVisible(), f.custom) << f.type;
        EXPECT_EQ(name->sizeHint(), hint);
    }
    // A slash is not one of the offered separators; the box ends up with no selection and the
    // getter answers an empty text.
    dialog.SetSuffixSeparator("/");
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pSuffixSeparator")->currentIndex(), -1);
    EXPECT_EQ(dialog.GetSuffixSeparator(), QString());
    EXPECT_EQ(KTFileNamingDialog::GetString(S::Empty), QString());
    EXPECT_EQ(KTFileNamingDialog::GetString(S::NamingTemplate(9)), QString());
    EXPECT_EQ(dialog.GetType(S::NamingPart(3)), S::Empty);

    // The custom text takes word characters only.
    QLineEdit* custom = Child<QLineEdit>(name, "m_pCustomEdit");
    // QValidator::validate takes its text and position by reference, so both must be variables.
    int at = 0;
    QString text = "a/b";
    EXPECT_NE(custom->validator()->validate(text, at), QValidator::Acceptable);
}

// ---- format ----------------------------------------------------------------------

TEST_F(BatchOutputTest, FormatListsWritableFormatsWithTheirOptions)
{
    KTOutputFormatEditDialog dialog(nullptr);
    QComboBox* list = Child<QComboBox>(&dialog, "m_pOutputFormat");
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    EXPECT_EQ(entries, QStringList({ "Original", "BMP", "JPG", "PNG", "TIF" }))
        << "the manager's order, never the layered format";
    // The entry Original has no options, so no quality field exists at the start.
    EXPECT_EQ(dialog.findChild<QSpinBox*>("quality"), nullptr);

    // Selecting a format ignores case and lands on JPG; asking for the settings by name, checked
    // next, does not.
    dialog.SetFormat("jpg", "40");
    EXPECT_EQ(dialog.GetFormat(), "JPG");
    EXPECT_EQ(dialog.GetCompressionSettings("jpg"), QByteArray()) << "case-sensitive search";
    EXPECT_EQ(dialog.GetCompressionSettings("JPG"), "40");
    EXPECT_EQ(dialog.GetCompressionSettings(), "40");

    dialog.SetFormat("Original", "40");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(dialog.GetFormat(), "Original");
    // The options passed along with Original are dropped, as that entry has no option widget to
    // take them.
    EXPECT_EQ(dialog.GetCompressionSettings(), QByteArray());
    // The old option widget is deleted through the event queue. Sending those events here carries
    // the deletion out, which no event loop would do in this test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.findChild<QSpinBox*>("quality"), nullptr);

    list->setCurrentIndex(2);
    EXPECT_EQ(dialog.GetCompressionSettings(), "90") << "the defaults of a chosen format";

    KTOutputFormatEditDialog second(nullptr);
    second.RemoveOriginalFormat();
    // With Original removed there is nothing to select, so the format reads as empty instead of
    // falling to the first entry.
    second.SetFormat(S::GetOriginalFormat(), QByteArray());
    EXPECT_EQ(second.GetFormat(), QString());
    second.SetFormat("JPG", QByteArray());
    // Empty options stand for the format's defaults, here the quality 90.
    EXPECT_EQ(second.GetCompressionSettings("JPG"), "90");
    EXPECT_EQ(second.GetCompressionSettings("BMP"), QByteArray()) << "entry 0 after the removal";

    // The quality is named only for JPG; PNG and an unknown format give just their name.
    EXPECT_EQ(KTOutputFormatEditDialog::GetCompressionDesc("JPG", "70"), "JPG, quality 70");
    EXPECT_EQ(KTOutputFormatEditDialog::GetCompressionDesc("PNG", "70"), "PNG");
    EXPECT_EQ(KTOutputFormatEditDialog::GetCompressionDesc("Other", QByteArray()), "Other");

    second.show();
    second.SetFormatsVisibility(false);
    EXPECT_FALSE(Child<QComboBox>(&second, "m_pOutputFormat")->isVisible());
    EXPECT_FALSE(Child<QLabel>(&second, "label")->isVisible());
    // Hiding the list changes only the view, and the selected format stays.
    EXPECT_EQ(second.GetFormat(), "JPG");
}

// ---- transformation -------------------------------------------------------------

TEST_F(BatchOutputTest, TransformationShowsAndReadsItsRecord)
{
    KTOutputTransformationDialog dialog(nullptr);
    dialog.SetTransformation(S::Transformation());
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "m_pUseTransformation")->isChecked());
    // Disabled because the transformation is off, yet checked: the default record already has its
    // shadow switched on.
    EXPECT_FALSE(Child<QGroupBox>(&dialog, "m_pShadowGroup")->isEnabled());
    EXPECT_TRUE(Child<QGroupBox>(&dialog, "m_pShadowGroup")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_pLeftMargin")->value(), 5);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_pShadowOpacity")->value(), 75);
    EXPECT_EQ(Child<QSpinBox>(&dialog, "m_pCustomWidth")->value(), 800);
    EXPECT_FALSE(Child<QSpinBox>(&dialog, "m_pCustomWidth")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_pColor")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "m_pSizeFromPicture")->isChecked());
    QPushButton* reset = Child<QPushButton>(&dialog, "m_pResetAll");
    // Reset is offered only after the user has changed something.
    EXPECT_FALSE(reset->isEnabled());

    // Values that differ from the defaults seen above, so that a field the dialog fails to show or
    // read back breaks the comparison.
    S::Transformation r;
    r.state = true;
    r.angle = -40;
    r.margins = QMargins(1, 2, 3, 4);
    r.blending = 13;
    // 0.29 x 100 is slightly below 29 in floating point, so cutting it to a whole percent would
    // read back as 0.28.
    r.opacity = 0.29;
    r.shadowEnabled = false;
    r.shadowColor = QColor(1, 2, 3);
    r.shadowMode = 19;
    r.shadowOpacity = 0.5;
    r.shadowAngle = 90;
    r.shadowDistance = 12;
    r.shadowSize = 7;
    r.backgroundType = S::Image;
    r.backgroundOpacity = 0.33;
    r.backgroundImage = "/somewhere/picture.png";
    r.backgroundColor = QColor(200, 100, 50);
    r.customOutput = true;
    r.customSize = QSize(640, 480);
    // The pattern is taken from the dialog, which leaves it out of what the comparison tests.
    r.backgroundPattern = dialog.GetTransformation().backgroundPattern;
    dialog.SetTransformation(r);
    EXPECT_EQ(dialog.GetTransformation(), r);
    EXPECT_EQ(dialog.GetTransformation().opacity, 0.29);
    // Loading a record is not an edit: it becomes the state that Reset returns to.
    EXPECT_FALSE(reset->isEnabled());

    QSignalSpy changes(&dialog, &KTOutputTransformationDialog::DataChanged);
    Child<QRadioButton>(&dialog, "m_pPattern")->setChecked(true);
    // Checking one radio button unchecks another, but the change must be announced once.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(reset->isEnabled());
    // The value is limited to 9999, and the slider itself is set back to match.
    Child<QSlider>(&dialog, "m_pShadowDistanceSldr")->setValue(10000);
    EXPECT_EQ(dialog.GetTransformation().shadowDistance, 9999);
    EXPECT_EQ(Child<QSlider>(&dialog, "m_pShadowDistanceSldr")->value(), 9999);
    // Reset goes back to the record loaded last, not to the defaults.
    reset->click();
    EXPECT_EQ(dialog.GetTransformation(), r);
    EXPECT_FALSE(reset->isEnabled());

    // Stored values outside the form's ranges show held to them.
    S::Transformation wild = r;
    // Just outside the form: -180 shows as -179, a distance of 10000 as 9999, and the unknown
    // blending mode 99 as 0.
    wild.angle = -180;
    wild.shadowDistance = 10000;
    wild.blending = 99;
    dialog.SetTransformation(wild);
    EXPECT_EQ(dialog.GetTransformation().angle, -179);
    EXPECT_EQ(dialog.GetTransformation().shadowDistance, 9999);
    EXPECT_EQ(dialog.GetTransformation().blending, 0u);

    // Unchecked, the groups are disabled and still read.
    Child<QCheckBox>(&dialog, "m_pUseTransformation")->setChecked(false);
    EXPECT_FALSE(Child<QGroupBox>(&dialog, "m_pShadowGroup")->isEnabled());
    EXPECT_FALSE(dialog.GetTransformation().state);
    EXPECT_EQ(dialog.GetTransformation().margins, r.margins);
}

TEST_F(BatchOutputTest, ThePatternPopupOpensBelowItsButtonAndCloses)
{
    KTOutputTransformationDialog dialog(nullptr);
    S::Transformation t;
    // The pattern button is enabled only when the transformation is on and the background is a
    // pattern.
    t.state = true;
    t.backgroundType = S::Pattern;
    dialog.SetTransformation(t);
    dialog.show();
    QPushButton* button = Child<QPushButton>(&dialog, "m_pSelectPattern");
    ASSERT_TRUE(button->isEnabled());
    QWidget* popup = dialog.findChild<PatternSelectWidget*>();
    ASSERT_NE(popup, nullptr);
    button->click();
    EXPECT_TRUE(popup->isVisible());
    // The popup's top edge lies one pixel under the button, in screen coordinates, since the popup
    // is a window of its own.
    EXPECT_EQ(popup->pos(), button->mapToGlobal(QPoint(0, 0)) + QPoint(0, button->height() + 1));
    // The button is a toggle, so a second click closes what the first one opened.
    button->click();
    EXPECT_FALSE(popup->isVisible());
    button->click();
    ASSERT_TRUE(popup->isVisible());
    popup->hide(); // as Escape in the popup does
    // If the button stayed checked after the popup closed itself, the next click would only
    // uncheck it and open nothing.
    EXPECT_FALSE(button->isChecked());
}

// ---- crop and advanced ---------------------------------------------------------

TEST_F(BatchOutputTest, CropShowsItsRecordOnceAndReadsTypeFive)
{
    KTBatchOutputCropDialog dialog(nullptr);
    QComboBox* horizontal = Child<QComboBox>(&dialog, "m_pHorizontalAlignment");
    QComboBox* vertical = Child<QComboBox>(&dialog, "m_pVerticalAlignment");
    EXPECT_EQ(horizontal->currentText(), "Center");
    EXPECT_EQ(vertical->currentText(), "Center");
    const S::Crop crop = dialog.GetCrop();
    // 132 = 4 + 128, Qt's flags for centred horizontally and vertically.
    EXPECT_EQ(crop.alignment, 132);
    EXPECT_EQ(crop.size, QSize(800, 600));
    EXPECT_EQ(crop.type, 5);

    struct Case { int alignment; const char* h; const char* v; };
    // 33 = 1 + 32 is left and top, 66 = 2 + 64 right and bottom. 3 = 1 + 2 carries both left and
    // right, of which left wins, and no vertical flag, so that box shows nothing.
    for (const Case& c : { Case{ 33, "Left", "Top" }, Case{ 3, "Left", "" }, Case{ 66, "Right", "Bottom" } }) {
        S::Crop r;
        r.alignment = c.alignment;
        // A new spy for each record: the two boxes and the size may all change, but the dialog
        // announces the record once.
        QSignalSpy changes(&dialog, &KTBatchOutputCropDialog::DataChanged);
        dialog.SetCrop(r);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_EQ(horizontal->currentText(), c.h);
        EXPECT_EQ(vertical->currentText(), c.v);
    }
    EXPECT_EQ(dialog.GetCrop().alignment, 2 | 64);
    S::Crop sized;
    sized.size = QSize(0, 20000);
    QSignalSpy changes(&dialog, &KTBatchOutputCropDialog::DataChanged);
    dialog.SetCrop(sized);
    EXPECT_EQ(changes.count(), 1);
    // Width and height are held to 1 to 10000, so 0 becomes 1 and 20000 becomes 10000.
    EXPECT_EQ(dialog.GetCrop().size, QSize(1, 10000));
}

TEST_F(BatchOutputTest, AdvancedFindsTheStoredProfileByItsDescription)
{
    VLCMSManager* cms = VLCMSManager::GetInstance();
    ASSERT_EQ(cms->GetRGBProfileCount(), 4);
    // Profile 1 has an equal twin at index 3, so the search finds two matches and the list shows
    // the later.
    const QByteArray adobe = cms->GetRGBProfile(1).ToByteArray();
    KTBatchAdvancedOutputDialog found(adobe, nullptr);
    EXPECT_EQ(Child<QComboBox>(&found, "m_pICCProfileList")->currentIndex(), 3) << "the later match";
    EXPECT_EQ(found.GetICCProfile(), adobe);

    // The working profile is moved off 0 so that falling back to it differs from simply showing
    // the first entry.
    cms->SetWorkingRGBIndex(2);
    KTBatchAdvancedOutputDialog unknown("not a profile", nullptr);
    EXPECT_EQ(Child<QComboBox>(&unknown, "m_pICCProfileList")->currentIndex(), 2);
    EXPECT_EQ(unknown.GetICCProfile(), KTBatchAdvancedOutputDialog::GetWorkingICCProfile());
    EXPECT_EQ(unknown.GetICCProfile(), cms->GetRGBProfile(2).ToByteArray());
}

// ---- the panel ---------------------------------------------------------------------

class PanelTest : public BatchOutputTest
{
protected:
    // Looks a toggle up by its text. This suits buttons with a fixed text; a miss is recorded as a
    // failure and gives null.
    QToolButton* Button(const char* text)
    {
        for (QToolButton* b : panel.findChildren<QToolButton*>())
            if (b->text() == QLatin1String(text))
                return b;
        ADD_FAILURE() << text;
        return nullptr;
    }
    KTLinkLabel* Link(const char* name) { return Child<KTLinkLabel>(&panel, name); }
    // The custom crop and the Other button change their text with the settings, so they are found
    // by position: 4 and 8 among the panel's tool buttons. A button added before them shifts both.
    QToolButton* CustomCrop() { return panel.findChildren<QToolButton*>().at(4); }
    QToolButton* Other() { return panel.findChildren<QToolButton*>().at(8); }

    // Built with the fixture before SetUp creates the managers and destroyed after TearDown has
    // released them, so its constructor and destructor have to work without either.
    VLBatchFSSettings panel;
};

TEST_F(PanelTest, AttachingRendersTheSettingsAndMovesOriginalToJpeg)
{
    EXPECT_FALSE(Link("m_pImageSize")->isEnabled());
    auto settings = std::make_unique<S>();
    // Attaching also writes: new settings start with the original format, and the panel turns it
    // into JPG with empty options.
    panel.SetSettings(settings.get());
    QString format;
    QByteArray options;
    settings->GetFormat(format, options);
    EXPECT_EQ(format, "JPG");
    EXPECT_TRUE(options.isEmpty());
    EXPECT_EQ(Link("m_pImageSize")->GetText(), "Original");
    EXPECT_EQ(Link("m_pTransformation")->GetText(), "No transformation");
    EXPECT_EQ(Link("m_pOutputFolder")->GetText(), "No folder");
    EXPECT_EQ(Link("m_pAdvanced")->GetText(), "Not set");
    EXPECT_EQ(Other()->text(), "Other");

    S::ImageSize size;
    size.restriction = S::Maximum;
    size.size = 12.5;
    size.unit = S::Centimeters;
    // From here on the test changes only the settings object, and the panel has to follow by
    // itself.
    settings->SetImageSizeSettings(size);
    EXPECT_EQ(Link("m_pImageSize")->GetText(), "Maximum 12.5cm on longer side");
    S::Transformation t;
    t.state = true;
    t.angle = 15;
    settings->SetTransformationSettings(t);
    EXPECT_EQ(Link("m_pTransformation")->GetText(), QStringLiteral("Angle: 15\u00ba with shadow"));
    settings->SetNamingTemplate(S::Prefix, S::Empty);
    settings->SetNamingTemplate(S::Middle, S::Custom);
    settings->SetNamingTemplate(S::Suffix, S::Number);
    // The empty prefix is left out together with its plus sign.
    EXPECT_EQ(Link("m_pNaming")->GetText(), "%custom%+%number%");
    settings->SetFolderStructure(S::OneFolder);
    EXPECT_EQ(Link("m_pFolderStructure")->GetText(), "Put all files in one folder");
    // 7 is no known structure and shows the same text as the one-folder setting.
    settings->SetFolderStructure(S::FolderStructure(7));
    EXPECT_EQ(Link("m_pFolderStructure")->GetText(), "Put all files in one folder");

    auto png = std::make_unique<S>();
    png->SetFormat("PNG", "x");
    panel.SetSettings(png.get());
    png->GetFormat(format, options);
    // Only the original format is replaced when settings are attached for the first time; PNG
    // stays.
    EXPECT_EQ(format, "PNG");

    // Re-attaching the same object reads crop and format into the toggles.
    S::Crop crop;
    crop.type = S::Ratio4x3;
    png->SetCropSettings(crop);
    panel.SetSettings(png.get());
    EXPECT_TRUE(Button("4:3")->isChecked());
    // The format read from the settings is shown by the Other toggle, which takes over its name.
    EXPECT_TRUE(Other()->isChecked());
    EXPECT_EQ(Other()->text(), "PNG");

    // The test owns the settings. When they are destroyed the panel must notice and return to its
    // unattached look, so that it keeps no pointer to them.
    png.reset();
    EXPECT_FALSE(Link("m_pImageSize")->isEnabled());
    EXPECT_EQ(Link("m_pImageSize")->GetText(), QString());
    EXPECT_EQ(Link("m_pImageSize")->toolTip(), "Not set");
    EXPECT_EQ(Other()->text(), "Original");
    EXPECT_EQ(CustomCrop()->text(), "Custom");
    EXPECT_EQ(panel.GetCropSettings(), S::Crop());
}

TEST_F(PanelTest, CropButtonsAndTheCropDialog)
{
    S settings;
    panel.SetSettings(&settings);
    QSignalSpy crops(&panel, &VLBatchFSSettings::CropSettingsChanged);
    Button("4:3")->click();
    EXPECT_EQ(settings.GetCropSettings().type, S::Ratio4x3);
    Button("16:9")->click();
    EXPECT_EQ(settings.GetCropSettings().type, S::Ratio16x9);
    EXPECT_FALSE(Button("4:3")->isChecked());
    // A second click on the checked ratio takes the crop away instead of keeping it.
    Button("16:9")->click();
    EXPECT_EQ(settings.GetCropSettings().type, S::NoCrop);
    EXPECT_FALSE(Button("16:9")->isChecked());
    // Three clicks, three signals: the 4:3 button that gets unchecked by 16:9 must not add one of
    // its own.
    EXPECT_EQ(crops.count(), 3);

    // Cancelling the custom crop after 4:3 puts 4:3 back; while the dialog
    // runs the panel answers its crop.
    Button("4:3")->click();
    S::Crop during;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        auto* crop = qobject_cast<KTBatchOutputCropDialog*>(dialog);
        EXPECT_NE(crop, nullptr);
        // The body runs inside the panel's own dialog call, so a wrong dialog is reported and
        // skipped rather than dereferenced.
        if (crop)
            Child<QSpinBox>(crop, "m_pWidth")->setValue(321);
        // Read while the dialog is still open: the panel answers the unsaved crop, so that a
        // preview can follow the edit.
        during = panel.GetCropSettings();
        return 0;
    });
    CustomCrop()->click();
    EXPECT_EQ(during.type, 5);
    EXPECT_EQ(during.size.width(), 321);
    EXPECT_EQ(settings.GetCropSettings().type, S::Ratio4x3);
    EXPECT_TRUE(Button("4:3")->isChecked());
    EXPECT_FALSE(CustomCrop()->isChecked());
    // Once the dialog is cancelled, the panel answers the stored crop again and 321 is forgotten.
    EXPECT_EQ(panel.GetCropSettings().type, S::Ratio4x3);

    // Returning 1 accepts. Only the height and the horizontal alignment are changed, so the width
    // stays at 800, and the button's LC stands for left and centre.
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        Child<QSpinBox>(dialog, "m_pHeight")->setValue(200);
        Child<QComboBox>(dialog, "m_pHorizontalAlignment")->setCurrentIndex(0);
        return 1;
    });
    CustomCrop()->click();
    EXPECT_EQ(settings.GetCropSettings().type, S::CustomCrop);
    EXPECT_EQ(settings.GetCropSettings().size, QSize(800, 200));
    EXPECT_EQ(CustomCrop()->text(), "800 x 200 LC");
    EXPECT_FALSE(Button("4:3")->isChecked());
}

TEST_F(PanelTest, FormatButtonsAndTheOtherDialog)
{
    S settings;
    panel.SetSettings(&settings);
    // Cancelling the PNG options re-checks JPG and writes nothing.
    KTKernelTesting::AnswerDialog(0);
    Button("PNG")->click();
    // The click had already checked PNG, so cancelling must move the check mark back as well as
    // leave the settings alone.
    EXPECT_TRUE(Button("JPG")->isChecked());
    QString format;
    QByteArray options;
    settings.GetFormat(format, options);
    EXPECT_EQ(format, "JPG");

    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        Child<QSpinBox>(dialog, "quality")->setValue(55);
        return 1;
    });
    Button("PNG")->click();
    settings.GetFormat(format, options);
    EXPECT_EQ(format, "PNG");
    // The options are stored as the text the plug-in's widget gives, here just the quality.
    EXPECT_EQ(options, "55");

    QString opened;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        opened = static_cast<KTOutputFormatEditDialog*>(dialog)->GetFormat();
        return 0;
    });
    Other()->click();
    // The dialog behind Other starts at its first entry although the settings hold PNG.
    EXPECT_EQ(opened, "Original");
    EXPECT_TRUE(Button("PNG")->isChecked());

    // Takes Original out of the dialog's list, so the next one opens with BMP as its first entry.
    panel.DisableOriginalFormat(true);
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        opened = static_cast<KTOutputFormatEditDialog*>(dialog)->GetFormat();
        // The format is chosen before the quality, because the option widget belongs to the
        // selected format.
        Child<QComboBox>(dialog, "m_pOutputFormat")->setCurrentText("JPG");
        Child<QSpinBox>(dialog, "quality")->setValue(70);
        return 1;
    });
    Other()->click();
    EXPECT_EQ(opened, "BMP");
    EXPECT_EQ(Other()->text(), "JPG, quality 70");
    settings.GetFormat(format, options);
    EXPECT_EQ(format, "JPG");

    // Forbidding the original format while the settings hold it.
    S original;
    panel.SetSettings(&original);
    // Set after attaching, because the first attach would have replaced it. Attaching the same
    // object again only reads it, so Original remains on the button.
    original.SetFormat(S::GetOriginalFormat(), QByteArray());
    panel.SetSettings(&original);
    EXPECT_EQ(Other()->text(), "Original");
    // The ban is already in force, and repeating it still converts the format that is held now.
    panel.DisableOriginalFormat(true);
    EXPECT_EQ(Other()->text(), "JPG");
    original.GetFormat(format, options);
    EXPECT_EQ(format, "JPG");
}

TEST_F(PanelTest, FolderNamingAndProfileRows)
{
    S settings;
    panel.SetSettings(&settings);
    QTemporaryDir root;
    const QString chosen = root.path() + "/out";
    KTKernelTesting::AnswerFileDialog({ chosen });
    Link("m_pOutputFolder")->click();
    EXPECT_EQ(settings.GetPath(), chosen);
    // The folder above the chosen one is remembered as the place where the next dialog starts.
    EXPECT_EQ(VLApplication::GetBatchPathOutput(), root.path());
    EXPECT_EQ(Link("m_pOutputFolder")->GetText(), chosen);
    // An empty list stands for a cancelled file dialog, which must leave the path as it was.
    KTKernelTesting::AnswerFileDialog(QStringList());
    Link("m_pOutputFolder")->click();
    ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 2);
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().at(1).dir, root.path());
    EXPECT_EQ(settings.GetPath(), chosen);

    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        auto* naming = static_cast<KTFileNamingDialog*>(dialog);
        naming->SetType(S::Prefix, S::Date);
        naming->SetType(S::Middle, S::Custom);
        naming->SetCustomString(S::Middle, "Holiday");
        naming->SetPrefixSeparator("-");
        return 1;
    });
    Link("m_pNaming")->click();
    EXPECT_EQ(settings.GetNamingTemplate(S::Prefix), S::Date);
    EXPECT_EQ(settings.GetCustomTemplate(S::Middle), "Holiday");
    EXPECT_EQ(settings.GetPrefixSeparator(), "-");
    // The suffix was not touched in the dialog and keeps its number template.
    EXPECT_EQ(Link("m_pNaming")->GetText(), "%date%+%custom%+%number%");

    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        Child<QComboBox>(dialog, "m_pICCProfileList")->setCurrentIndex(2);
        return 1;
    });
    Link("m_pAdvanced")->click();
    EXPECT_EQ(settings.GetICCProfile(), VLCMSManager::GetInstance()->GetRGBProfile(2).ToByteArray());
    EXPECT_EQ(Link("m_pAdvanced")->GetText(), VLCMSManager::GetInstance()->GetRGBProfile(2).GetInfo());

    QSignalSpy sizes(&panel, &VLBatchFSSettings::ImageSizeSettingsChanged);
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        auto* size = static_cast<KTOutputImageSizeDialog*>(dialog);
        size->SetRestriction(S::Minimum);
        size->SetSize(640);
        size->SetSide(S::Horizontal);
        return 1;
    });
    Link("m_pImageSize")->click();
    // The image size is announced once, on acceptance, although the script changed three fields.
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(settings.GetImageSizeSettings().restriction, S::Minimum);
    EXPECT_EQ(Link("m_pImageSize")->GetText(), "Minimum 640px on horizontal");

    QSignalSpy transformations(&panel, &VLBatchFSSettings::TransformationSettingsChanged);
    int during = 0;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        Child<QCheckBox>(dialog, "m_pUseTransformation")->setChecked(true);
        Child<QSpinBox>(dialog, "m_pAlignmentAngle")->setValue(30);
        // The transformation is passed on while its dialog is open, so the panel answers the new
        // angle before anything is accepted.
        during = panel.GetTransformationSettings().angle;
        return 1;
    });
    Link("m_pTransformation")->click();
    EXPECT_EQ(during, 30);
    EXPECT_TRUE(settings.GetTransformationSettings().state);
    // Live edits are announced too. The test asks only for more than two, as the exact number
    // depends on the dialog's fields.
    EXPECT_GT(transformations.count(), 2);
    EXPECT_EQ(Link("m_pTransformation")->GetText(), QStringLiteral("Angle: 30\u00ba with shadow"));
}

TEST_F(BatchOutputTest, TheBatchViewShowsABatchReadIntoItsDocument)
{
    KTBatchDocument source;
    // The original format is the telling case: attaching new settings would turn it into JPG, and
    // reading a stored batch must not.
    source.GetOutputSettings()->SetFormat(S::GetOriginalFormat(), QByteArray());
    S::Crop crop;
    crop.type = S::Ratio4x3;
    source.GetOutputSettings()->SetCropSettings(crop);
    // The text is taken from another document, so the view's own document learns the format and
    // crop only by reading it.
    const QString text = source.Serialize(nullptr);

    KTBatchView view;
    auto* document = new KTBatchDocument;
    view.SetDocument(document);
    QString format;
    QByteArray options;
    document->GetOutputSettings()->GetFormat(format, options);
    EXPECT_EQ(format, "JPG") << "a new batch starts with JPEG";
    // The change to JPEG made by attaching does not mark the new batch as modified, or closing an
    // untouched one would look like losing work.
    EXPECT_EQ(document->ModificationState(), 0);

    ASSERT_TRUE(document->Deserialize(text));
    document->GetOutputSettings()->GetFormat(format, options);
    EXPECT_EQ(format, S::GetOriginalFormat()) << "a read batch keeps its format";
    auto* panel = Child<VLBatchFSSettings>(&view, "m_pSettingsContent");
    const QList<QToolButton*> toggles = panel->findChildren<QToolButton*>();
    // The number is asserted first because the checks below address the toggles by index: 2 is the
    // 4:3 crop and 8 the Other format.
    ASSERT_EQ(toggles.size(), 9);
    EXPECT_TRUE(toggles.at(2)->isChecked()) << "4:3";
    EXPECT_TRUE(toggles.at(8)->isChecked());
    EXPECT_EQ(toggles.at(8)->text(), "Original");
    // Text that cannot be read is refused, and the settings shown from the earlier read stay in
    // place.
    EXPECT_FALSE(document->Deserialize("not a batch"));
    EXPECT_TRUE(toggles.at(2)->isChecked());
}

} // namespace
