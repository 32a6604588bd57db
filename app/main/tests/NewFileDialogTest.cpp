// The New File dialog: its templates and their files, the fields and their
// range corrections, the quick-launch slots and the clipboard preset.
#include "VLDialogTestSupport.h"
#include "VLTestSupport.h"

#include "KTCommonComboBox.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLBackgroundLoader.h"
#include "VLCMSManager.h"
#include "VLNewFileDialog.h"
#include "VLTemplateFile.h"
#include "VLTemplatesDelegate.h"
#include "VLTemplatesIconManager.h"
#include "VLTemplatesModel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include <signal.h>
#include <sys/resource.h>

using namespace TemplateEnums;

namespace {

// Builds one template entry in the shape the packed files use. The portrait flag is derived, so
// Letter at 8.5 x 11 is portrait while a 2400 x 2400 square is not. Without an icon argument the
// tab name in lower case serves as the icon type: "Print" gives "print".
QJsonObject Template(const QString& tab, const QString& name, double w, double h, const QString& unit = "px",
                     int resolution = 72, const QString& content = "WhitePaper", const QString& icon = QString())
{
    return QJsonObject{{"templateType", tab},       {"folderType", tab},       {"name", name},
                       {"width", w},                {"height", h},             {"sizeType", unit},
                       {"portrait", h > w},         {"resolution", resolution}, {"resolutionType", "p_in"},
                       {"colorContent", content},   {"color", "#ffffffff"},    {"iconType", icon.isEmpty() ? tab.toLower() : icon},
                       {"hasGuides", false},        {"actionArea", 0.9},       {"titleArea", 0.8}};
}

// A short write counts as a failure just as a file that does not open does, so callers wrap the
// call in ASSERT_TRUE. The file is closed when the local QFile goes out of scope.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Fixture that points the dialog's process-wide inputs (user data folder, default template path,
// new-file settings, clipboard) at known values and owns the dialog under test. A test changes the
// inputs it needs first and calls Open afterwards, because the dialog starts from what it finds
// then.
class NewFileTest : public VLDialogTest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(user.isValid());
        // The old folder has to be read before it is replaced on the next line, since TearDown
        // puts it back for whatever test runs next.
        previousUserFolder = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(user.path());
        VLCMSManager::InitInstance(VLApplication::GetResourcePath() + QStringLiteral("/colormanagement"));
        // These settings are one shared object reached by reference, so values left by an earlier
        // test would otherwise show up in the fields. Starting on Recent with no user file is the
        // first-start case, in which the dialog falls back to Photo's first template.
        GetNewFileSettings() = VLTemplateItem();
        GetNewFileSettings().templateType = Recent;
        WriteDefaults(DefaultObject());
        // An image left on the clipboard would become a preset at the front of Recent as soon as a
        // test calls CheckClipboard.
        QApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The dialog goes first, while the user data folder still points at the temporary
        // directory, so that anything written during its destruction stays out of the real folder.
        dialog.reset();
        VLNewFileDialog::SetDefaultTemplatesPath(QString());
        VLApplication::SetUserDataFolder(previousUserFolder);
        QApplication::clipboard()->clear();
        DialogTest::TearDown();
    }
    // Order and sizes matter here, because the tests quote them as literals. Photo's first entry
    // is what a first start applies, and the quick-launch tests expect A4, Digital Painting 2K and
    // the transparent Product Mockup to be found in their tabs.
    static QJsonObject DefaultObject()
    {
        QJsonObject templates{
            {"Photo", QJsonArray{Template("Photo", "Landscape 7:5", 2100, 1500, "px", 300),
                                 Template("Photo", "Square 1:1", 2400, 2400)}},
            {"Art", QJsonArray{Template("Art", "Digital Painting 2K", 2560, 1440, "px", 150)}},
            {"Print", QJsonArray{Template("Print", "Letter", 8.5, 11, "in", 300),
                                 Template("Print", "A4", 210, 297, "mm", 300)}},
            {"Graphics", QJsonArray{Template("Graphics", "Product Mockup", 1920, 1080, "px", 72, "Transparent")}},
            {"Web", QJsonArray{Template("Web", "Desktop 4K", 3840, 2160)}},
            {"Mobile", QJsonArray{Template("Mobile", "Phone", 1080, 1920, "px", 72, "WhitePaper", "phone")}},
            {"Film", QJsonArray{Template("Film", "DCI 4K", 4096, 2160)}},
        };
        return QJsonObject{{"templates", templates}};
    }
    // The ASSERT inside returns from this helper alone; the calling test goes on after a failure.
    // The file is packed as the dialog expects it and lies in the temporary folder, so it
    // disappears with the fixture.
    void WriteDefaults(const QJsonObject& object)
    {
        const QString path = user.filePath("default_templates.dat");
        ASSERT_TRUE(WriteFile(path, VLTemplateFile::Pack(object)));
        VLNewFileDialog::SetDefaultTemplatesPath(path);
    }
    VLNewFileDialog* Open()
    {
        // The new dialog is fully constructed before the assignment destroys a previous one. Tests
        // that reopen therefore call dialog.reset() first, so that the old dialog is finished with
        // the user file before the new one reads it.
        dialog = std::make_unique<VLNewFileDialog>(nullptr);
        return dialog.get();
    }
    template <typename T = QWidget>
    T* Field(const char* name)
    {
        // Yields null when no child has both this object name and the type T, and callers
        // dereference the result directly. A renamed widget thus shows up as a crash in the test
        // rather than a failed expectation.
        return dialog->findChild<T*>(QLatin1String(name));
    }
    // Types a text into a field and ends its editing, as leaving it does.
    void Type(const char* name, const QString& text)
    {
        // setText neither emits editingFinished nor refuses text that the validator rejects.
        // Emitting the signal by hand is what lets an out-of-range number such as 0 or 2000 reach
        // the dialog's correction.
        auto* field = Field<QLineEdit>(name);
        field->setText(text);
        emit field->editingFinished();
    }
    // Runs the dialog as the main window does, with the steps of a person
    // inside; answers 1 (Create) unless the steps ended the run.
    int Run(const std::function<void()>& steps = {}, int answer = 1)
    {
        // The handler must be registered before Exec, which does not return until the run is over.
        // If the steps have already ended the run, the answer no longer counts: the out-of-range
        // test passes 0 and still gets 1 from its click on Create.
        KTKernelTesting::AnswerDialog([steps, answer](KTDialog*) {
            if (steps)
                steps();
            return answer;
        });
        return dialog->Exec(true);
    }
    // Create, pressed in a run of the dialog.
    void Create()
    {
        // The answer is 0 so that a click which fails to accept is not covered up by an accepting
        // answer from the handler.
        Run([this] { Field<QPushButton>("m_pCreateBtn")->click(); }, 0);
    }
    // The deferred correction runs once its timer has fired.
    bool WaitForCorrection()
    {
        // qWaitFor keeps processing events while it polls, which the correction's timer needs in
        // order to fire. False means that the scaled time limit passed with the correction still
        // pending.
        return QTest::qWaitFor([this] { return !dialog->IsCorrectionPending(); }, VLTest::Scaled(5000));
    }
    QJsonObject UserFile()
    {
        // The object starts empty and the reader's result is not looked at. If nothing is read,
        // lookups in the answer give undefined values, which convert to 0 or an empty array.
        QJsonObject object;
        VLNewFileDialog::ReadTemplateFile(VLNewFileDialog::UserTemplatesPath(), &object);
        return object;
    }
    QStringList Names(int type)
    {
        QStringList names;
        for (const VLTemplateItem* item : dialog->Templates(type))
            names << item->name;
        return names;
    }
    // Cells are counted along the rows, five to a row, so cell 7 is row 1, column 2.
    // ClearAndSelect moves the current index and the selection together, as a click in the view
    // would. A cell past the last template yields an invalid index.
    void Select(int type, int cell)
    {
        const QModelIndex index = dialog->Model(type)->index(cell / 5, cell % 5);
        dialog->View(type)->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }

    // Declared ahead of the dialog, so it is destroyed after it: the directory is removed only
    // when nothing uses it any more.
    QTemporaryDir user;
    QString previousUserFolder;
    std::unique_ptr<VLNewFileDialog> dialog;
};

// ---------------------------------------------------------------------------
// Sizes and units

TEST(VLNewFileSizes, ConvertsBetweenUnits)
{
    struct Case
    {
        const char* text;
        double resolution;
        int from;
        int to;
        const char* expected;
    };
    // Lengths go through inches: 3000 px / 72 * 2.54 is 105.833 cm, and 29.7 cm / 2.54 * 300 is
    // 3507.87, which rounds to 3508 px. Centimetres and inches get three decimals, millimetres
    // two, pixels none. The last four rows are the edge cases: the same unit, a zero resolution
    // and an unknown unit hand the text back unchanged, while text that is no number counts as 0.
    const Case cases[] = {
        {"3000", 72, px, cm, "105.833"},  {"21", 300, cm, px, "2480"},    {"29.7", 300, cm, px, "3508"},
        {"8.5", 72, in, mm, "215.90"},    {"21", 72, cm, mm, "210.00"},   {"1", 72, px, cm, "0.035"},
        {"30000", 72, px, cm, "1058.333"}, {"1", 72, px, mm, "0.35"},     {"30000", 72, px, mm, "10583.33"},
        {"1", 72, px, in, "0.014"},       {"30000", 72, px, in, "416.667"}, {"21", 72, cm, cm, "21"},
        {"abc", 72, px, cm, "0.000"},     {"10", 0, in, px, "10"},        {"7", 72, 9, px, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLNewFileDialog::ConvertSizeText(c.text, c.resolution, c.from, c.to), QString(c.expected))
            << c.text << " " << c.from << "->" << c.to;
}

TEST_F(NewFileTest, UnitChangesConvertTheFields)
{
    Open();
    // Photo's first template: 2100 x 1500 px at 300.
    EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "2100");
    // At 300 per inch 2100 px are 7 in, hence 17.780 cm, and 1500 px are 5 in, hence 12.700 cm.
    Field<KTCommonComboBox>("m_pSizeType")->setCurrentIndex(cm);
    EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "17.780");
    EXPECT_EQ(Field<QLineEdit>("m_pHeight")->text(), "12.700");
    Type("m_pWidth", "21");
    Type("m_pHeight", "29.7");
    Field<KTCommonComboBox>("m_pSizeType")->setCurrentIndex(px);
    EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "2480");
    EXPECT_EQ(Field<QLineEdit>("m_pHeight")->text(), "3508");
    // The getters and the shared settings have to follow the converted fields; a conversion that
    // changed the texts alone would fail here.
    EXPECT_EQ(dialog->GetWidth(), 2480);
    EXPECT_EQ(dialog->GetHeight(), 3508);
    EXPECT_DOUBLE_EQ(GetNewFileSettings().height, 3508);
}

TEST_F(NewFileTest, AnOutOfRangeSizeIsCorrectedOnceWithOneMessage)
{
    Open();
    // The resolution fixes the bounds expected below. At 72 the pixel range 1 to 30000 becomes
    // 0.035 to 1058.333 cm; at the template's own 300 the upper bound would be 254 cm.
    Type("m_pResolution", "72");
    Field<KTCommonComboBox>("m_pSizeType")->setCurrentIndex(cm);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    QSignalSpy accepted(dialog.get(), &KTDialog::Accepted);
    // The answer passed at the end is 0, so a result of 1 can only come from the second click on
    // Create, after the correction is done.
    const int result = Run(
        [this, &accepted] {
            Type("m_pWidth", "2000");
            // Create before the correction does not accept, and a second
            // field out of range while it is pending starts nothing.
            Field<QPushButton>("m_pCreateBtn")->click();
            Type("m_pHeight", "5000");
            EXPECT_TRUE(dialog->IsCorrectionPending());
            EXPECT_TRUE(WaitForCorrection());
            EXPECT_EQ(accepted.count(), 0);
            EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "1058.333");
            EXPECT_DOUBLE_EQ(GetNewFileSettings().width, 1058.333);
            // The buttons work again.
            Field<QPushButton>("m_pCreateBtn")->click();
        },
        0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(accepted.count(), 1);
    const QList<KTKernelTesting::MessageBoxCall> calls = KTKernelTesting::MessageBoxCalls();
    // A single recorded call shows that the height typed while the width's correction was pending
    // raised no message of its own.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).title, "New File");
    EXPECT_EQ(calls.at(0).text, "A number beetwen 0.035 and 1058.333 is required.\nClosest value inserted.");
    EXPECT_EQ(calls.at(0).buttons, QList<int>{KTMessageBox::Ok});
}

TEST_F(NewFileTest, TheFirstValidatorsCorrectZeroToOneWithTheIntegerMessage)
{
    // No templates at all: the form keeps its first validators.
    WriteDefaults(QJsonObject());
    Open();
    EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "1");
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    // 0 lies just below the lower bound, so the closest value is 1. The message speaks of an
    // integer and the full pixel range, unlike the one for centimetres, which quotes converted
    // bounds.
    Type("m_pWidth", "0");
    ASSERT_TRUE(WaitForCorrection());
    EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "1");
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().at(0).text,
              "An integer beetwen 1 and 30000 is required.\nClosest value inserted.");
}

TEST_F(NewFileTest, TheResolutionIsBoundedByTheSizeAndStoredInPixelsPerInch)
{
    Open();
    EXPECT_DOUBLE_EQ(dialog->GetMaximumResolution(), 1000);
    Field<KTCommonComboBox>("m_pSizeType")->setCurrentIndex(cm);
    // setText without editingFinished is enough here, since the maximum follows the current texts.
    // 100 cm are 39.37 in, and 30000 px spread over them give 762 per inch, below the 1000 allowed
    // for the opening template.
    Field<QLineEdit>("m_pWidth")->setText("100");
    Field<QLineEdit>("m_pHeight")->setText("100");
    EXPECT_DOUBLE_EQ(dialog->GetMaximumResolution(), 762);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    Type("m_pResolution", "800");
    ASSERT_TRUE(WaitForCorrection());
    EXPECT_EQ(Field<QLineEdit>("m_pResolution")->text(), "762");
    EXPECT_EQ(dialog->GetResolution(), 762);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);

    Field<KTCommonComboBox>("m_pResolutionType")->setCurrentIndex(p_cm);
    // 28.35 per cm times 2.54 is 72.009, which is stored as 72 per inch. The field keeps what was
    // typed until the unit is switched back, and then shows the stored 72.
    Type("m_pResolution", "28.35");
    EXPECT_EQ(dialog->GetResolution(), 72);
    EXPECT_EQ(Field<QLineEdit>("m_pResolution")->text(), "28.35");
    Field<KTCommonComboBox>("m_pResolutionType")->setCurrentIndex(p_in);
    EXPECT_EQ(Field<QLineEdit>("m_pResolution")->text(), "72");
    // The count is unchanged from before the unit switch: neither the converted resolution nor the
    // way back was taken for an out-of-range value.
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
}

TEST_F(NewFileTest, TheWheelStepsTheSizeWithinItsBounds)
{
    Open();
    auto* width = Field<QLineEdit>("m_pWidth");
    // An angle delta of 120 is one notch of an ordinary wheel. sendEvent delivers synchronously,
    // so the event may live on the stack and the field can be read straight after the call.
    const auto wheel = [width](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(width, &event);
    };
    // In pixels a notch steps by 1 and with Shift by 10: 25 becomes 35, then 34. In centimetres
    // the steps are 0.1 and 1, so 2.000 becomes 2.100 and then 3.100. At 30000 a further notch up
    // leaves the value where it is.
    width->setText("25");
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(width->text(), "35");
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(width->text(), "34");
    width->setText("30000");
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(width->text(), "30000");
    Field<KTCommonComboBox>("m_pSizeType")->setCurrentIndex(cm);
    width->setText("2.000");
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(width->text(), "2.100");
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(width->text(), "3.100");
}

// ---------------------------------------------------------------------------
// Template files

TEST_F(NewFileTest, UserTemplatesRoundTripAsCompactJsonWithKeyNames)
{
    Open();
    // Colour and name are set directly in the shared settings, which is where Save Template and
    // Create take them from. Both lists should therefore end up with equal entries.
    GetNewFileSettings().colorContent = CustomColor;
    GetNewFileSettings().color = QColor(255, 0, 0, 128);
    GetNewFileSettings().name = "Mine";
    Field<QPushButton>("m_pSaveTemplateBtn")->click();
    Create();
    dialog.reset();

    QFile file(VLNewFileDialog::UserTemplatesPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is a four-byte big-endian length followed by the scrambled JSON. Applying Scramble
    // to the body gives the JSON back, so the same function serves both directions. The length
    // counts the JSON bytes without the prefix.
    const QByteArray json = VLTemplateFile::Scramble(bytes.mid(4));
    EXPECT_EQ(qFromBigEndian<qint32>(bytes.constData()), json.size());
    // Parsing and writing again must reproduce the same bytes, which shows that the stored text is
    // already compact and in Qt's own key order.
    EXPECT_EQ(QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact), json);
    EXPECT_TRUE(json.startsWith("{\"summary\":{\"currentFolder\":\"Recent\",\"currentIndex\":0,\"custom\":1,"));
    // Alpha comes first in the colour text: 128 is hexadecimal 80, followed by ff0000 for red.
    EXPECT_TRUE(json.contains("\"color\":\"#80ff0000\""));
    // The two types differ on purpose. The folder type names the list that holds the saved copy,
    // and the template type keeps the tab it was made from.
    EXPECT_TRUE(json.contains("\"folderType\":\"Custom\""));
    EXPECT_TRUE(json.contains("\"templateType\":\"Photo\""));

    Open();
    EXPECT_EQ(dialog->CurrentFolder(), int(Recent));
    EXPECT_EQ(dialog->CurrentCell(), 0);
    ASSERT_EQ(dialog->Templates(Custom).size(), 1);
    ASSERT_EQ(dialog->Templates(Recent).size(), 1);
    const VLTemplateItem* custom = dialog->Templates(Custom).first();
    EXPECT_EQ(custom->color, QColor(255, 0, 0, 128));
    EXPECT_EQ(custom->name, "Mine");
    EXPECT_EQ(custom->folderType, int(Custom));
    EXPECT_EQ(custom->templateType, int(Photo));
    EXPECT_TRUE(dialog->Templates(Recent).first()->IsEqual(*custom));
    // The next start opens on Recent with the last settings applied.
    EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentIndex(), int(Recent));
    EXPECT_EQ(dialog->GetDocumentName(), "Mine");
}

TEST_F(NewFileTest, RecentKeepsTwentyNewestFirstWithoutEqualEntries)
{
    Open();
    // A fresh name on each pass keeps the entries unequal; equal ones would be merged and the list
    // would never reach 20. The twenty-first, T20, then pushes out the oldest, T0.
    for (int i = 0; i < 20; ++i) {
        Type("m_pName", QStringLiteral("T%1").arg(i));
        Create();
    }
    ASSERT_EQ(dialog->Templates(Recent).size(), 20);
    EXPECT_EQ(Names(Recent).first(), "T19");
    Type("m_pName", "T20");
    Create();
    EXPECT_EQ(dialog->Templates(Recent).size(), 20);
    EXPECT_EQ(Names(Recent).first(), "T20");
    EXPECT_FALSE(Names(Recent).contains("T0"));
    // The fifth again moves to the front.
    const QString fifth = Names(Recent).at(4);
    // With T20 in front, cell 4 holds T16. Selecting it applies its settings, so Create produces
    // an entry equal to an existing one. The length stays 20 and the name occurs once, which means
    // it was moved and not added.
    Select(Recent, 4);
    Create();
    EXPECT_EQ(dialog->Templates(Recent).size(), 20);
    EXPECT_EQ(Names(Recent).first(), fifth);
    EXPECT_EQ(Names(Recent).count(fifth), 1);
}

TEST_F(NewFileTest, TheClipboardPresetLeadsRecentButNeverReachesTheFile)
{
    Open();
    QApplication::clipboard()->setImage(QImage(640, 480, QImage::Format_ARGB32));
    dialog->CheckClipboard();
    ASSERT_FALSE(dialog->Templates(Recent).isEmpty());
    EXPECT_TRUE(dialog->Templates(Recent).first()->clipboard);
    EXPECT_EQ(dialog->GetWidth(), 640);
    // A second image replaces the preset instead of joining it, so Recent still has one entry
    // while the width changes from 640 to 800.
    QApplication::clipboard()->setImage(QImage(800, 600, QImage::Format_ARGB32));
    dialog->CheckClipboard();
    EXPECT_EQ(dialog->Templates(Recent).size(), 1);
    EXPECT_EQ(dialog->GetWidth(), 800);
    Field<QPushButton>("m_pSaveTemplateBtn")->click();
    dialog.reset();
    // The summary counts the list as it stood in memory, preset included, while the stored array
    // leaves the preset out. Code that reads the file cannot take this number for the length of
    // the array.
    EXPECT_EQ(UserFile()["summary"].toObject()["recent"].toInt(), 1);
    EXPECT_TRUE(UserFile()["templates"].toObject()["recent"].toArray().isEmpty());

    Open();
    dialog->CheckClipboard();
    // Creating from the preset turns it into an ordinary Recent entry: the clipboard flag is
    // cleared and the icon type becomes Custom. The entry takes the preset's place, which is why
    // the size is still 1.
    Create();
    ASSERT_EQ(dialog->Templates(Recent).size(), 1);
    const VLTemplateItem* used = dialog->Templates(Recent).first();
    EXPECT_FALSE(used->clipboard);
    EXPECT_EQ(used->iconType, "Custom");
    EXPECT_EQ(used->name, "Clipboard");
    EXPECT_DOUBLE_EQ(used->width, 800);
}

TEST_F(NewFileTest, DamagedTemplateFilesLeaveTheListsEmpty)
{
    const QByteArray json = QJsonDocument(DefaultObject()).toJson(QJsonDocument::Compact);
    const QByteArray good = VLTemplateFile::Pack(DefaultObject());
    // Puts a chosen length in front of an intact body, so that the prefix is the one thing wrong
    // in the cases that use it.
    const auto withLength = [&](qint32 length) {
        QByteArray file(4, '\0');
        qToBigEndian<qint32>(length, file.data());
        return file + VLTemplateFile::Scramble(json);
    };
    const QList<QPair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"cut in the length", good.left(3)},
        {"cut short", good.left(good.size() - 10)},
        {"length 0", withLength(0)},
        {"length -1", withLength(-1)},
        {"length 2 GiB", withLength(INT_MAX)},
        {"not JSON", withLength(5).left(4) + VLTemplateFile::Scramble("hello")},
        {"an array", VLTemplateFile::Pack(QJsonObject()).left(0) + [] {
             const QByteArray array = "[1,2]";
             QByteArray file(4, '\0');
             qToBigEndian<qint32>(array.size(), file.data());
             return file + VLTemplateFile::Scramble(array);
         }()},
    };
    for (const auto& c : cases) {
        const QString path = user.filePath("damaged.dat");
        ASSERT_TRUE(WriteFile(path, c.second));
        VLNewFileDialog::SetDefaultTemplatesPath(path);
        Open();
        for (int type = Photo; type < kTemplateTypeCount; ++type)
            EXPECT_TRUE(dialog->Templates(type).isEmpty()) << c.first;
        dialog.reset();
        // A user file left behind by one case would be read by the next Open and could fill lists
        // that the damaged file is supposed to leave empty.
        QFile::remove(VLNewFileDialog::UserTemplatesPath());
    }
    // Unknown keys and a colour that does not parse take the defaults.
    QJsonObject odd = Template("Photo", "Odd", 10, 20);
    odd["sizeType"] = "furlong";
    odd["colorContent"] = "Plaid";
    odd["folderType"] = "Nowhere";
    odd["color"] = "not a colour";
    WriteDefaults(QJsonObject{{"templates", QJsonObject{{"Photo", QJsonArray{odd}}}}});
    Open();
    // The template is kept in spite of its unknown values. The key "Photo" decides which list it
    // goes to; the unreadable folder type only changes the item's own field to Custom.
    ASSERT_EQ(dialog->Templates(Photo).size(), 1);
    const VLTemplateItem* item = dialog->Templates(Photo).first();
    EXPECT_EQ(item->sizeType, int(px));
    EXPECT_EQ(item->colorContent, int(WhitePaper));
    EXPECT_EQ(item->folderType, int(Custom));
    EXPECT_FALSE(item->color.isValid());
}

TEST_F(NewFileTest, AFailedWriteKeepsTheOldUserFile)
{
    Open();
    // This first Create puts a complete user file on disk, whose bytes are the reference for the
    // comparison at the end.
    Create();
    QFile file(VLNewFileDialog::UserTemplatesPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Every write beyond a few bytes fails, for any user (a folder made
    // read-only would not stop the superuser).
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Passing the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call returns an error that the dialog can handle.
    void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered. An unprivileged process may raise it again up to the
    // untouched hard limit, which the restore below relies on.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Type("m_pName", "Another");
    Create();
    // The dialog is destroyed while the limit still holds, so a write made on its way out fails
    // too. Limit and signal handler are restored before the next ASSERT, because returning early
    // would leave them in force for the rest of the process.
    dialog.reset();
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// ---------------------------------------------------------------------------
// The dialog

TEST_F(NewFileTest, AFirstStartAppliesPhotosFirstTemplate)
{
    Open();
    EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentIndex(), int(Photo));
    EXPECT_EQ(dialog->GetDocumentName(), "Landscape 7:5");
    EXPECT_EQ(dialog->GetWidth(), 2100);
    EXPECT_EQ(dialog->GetHeight(), 1500);
    EXPECT_EQ(dialog->GetResolution(), 300);
    EXPECT_EQ(dialog->GetContentColor(), QColor(Qt::white));
    EXPECT_EQ(dialog->GetColorProfileIndex(), VLCMSManager::GetInstance()->GetWorkingRGBIndex());
}

TEST_F(NewFileTest, QuickLaunchSlotsSelectTheirTemplates)
{
    Open();
    // Landscape takes A4 from the Print tab, stored as 210 x 297 mm, and turns it to 297 x 210.
    // The check that follows finds an empty clipboard and must leave the template applied.
    dialog->OnLandscape();
    dialog->CheckClipboard();
    EXPECT_EQ(dialog->GetDocumentName(), "A4");
    EXPECT_TRUE(Field<QToolButton>("m_pLandscapeOrientation")->isChecked());
    EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "297");
    EXPECT_EQ(Field<QLineEdit>("m_pHeight")->text(), "210");
    // Landscape again changes nothing.
    Field<QToolButton>("m_pLandscapeOrientation")->click();
    EXPECT_EQ(Field<QLineEdit>("m_pWidth")->text(), "297");

    // With an image on the clipboard the preset is refreshed, but the
    // quick-launch template stays applied.
    QApplication::clipboard()->setImage(QImage(64, 48, QImage::Format_ARGB32));
    // A quick launch holds back the clipboard preset for one check. The first CheckClipboard only
    // refreshes the entry in Recent and the width stays 2560; the next one applies the preset, and
    // the width becomes 64.
    dialog->OnDigitalPainting();
    dialog->CheckClipboard();
    EXPECT_TRUE(dialog->Templates(Recent).first()->clipboard);
    EXPECT_EQ(dialog->GetDocumentName(), "Digital Painting 2K");
    EXPECT_EQ(dialog->GetWidth(), 2560);
    // Without a quick launch the preset is applied.
    dialog->CheckClipboard();
    EXPECT_EQ(dialog->GetWidth(), 64);

    dialog->OnProductDesign();
    EXPECT_EQ(dialog->GetContentColor(), QColor(0, 0, 0, 0));
    const QIcon icon = Field<QToolButton>("m_pColor")->icon();
    ASSERT_FALSE(icon.availableSizes().isEmpty());
    const QImage swatch = icon.pixmap(icon.availableSizes().first()).toImage();
    // A transparent colour is drawn as a checkerboard, so two points in the same row, at x 2 and x
    // 10, fall on a grey and a white square.
    EXPECT_EQ(QColor(swatch.pixel(2, 2)), QColor(Qt::gray));
    EXPECT_EQ(QColor(swatch.pixel(10, 2)), QColor(Qt::white));
}

// A template's size changed in the fields is no longer that template: its
// name goes (the new document is then named as any other), unless the user
// gave a name of their own. The template's own size keeps it.
TEST_F(NewFileTest, AResizedTemplateLosesItsNameButNotTheUsersName)
{
    Open();
    dialog->OnLandscape();
    ASSERT_EQ(dialog->GetDocumentName(), "A4");
    Type("m_pWidth", "297");
    EXPECT_EQ(dialog->GetDocumentName(), "A4") << "the template's own width";
    // The turned template is 210 high, so 200 no longer matches and the name is emptied. Width and
    // height are each compared with the template's own value.
    Type("m_pHeight", "200");
    EXPECT_EQ(dialog->GetDocumentName(), "");

    dialog->OnLandscape();
    ASSERT_EQ(dialog->GetDocumentName(), "A4");
    Type("m_pName", "Poster");
    Type("m_pWidth", "420");
    EXPECT_EQ(dialog->GetDocumentName(), "Poster");
}

TEST_F(NewFileTest, SelectionsMoveBetweenTabsAndCustomTemplatesCanBeDeleted)
{
    Open();
    Field<QPushButton>("m_pSaveTemplateBtn")->click();
    // The dialog has one selection across all tabs: selecting in one view brings its tab forward
    // and clears the selection in the others.
    Select(Custom, 0);
    EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentIndex(), int(Custom));
    EXPECT_FALSE(dialog->View(Photo)->selectionModel()->hasSelection());
    Select(Art, 0);
    EXPECT_FALSE(dialog->View(Custom)->selectionModel()->hasSelection());
    // Not while another folder is current.
    emit dialog->Model(Custom)->closeItem(dialog->Model(Custom)->index(0, 0));
    EXPECT_EQ(dialog->Templates(Custom).size(), 1);
    // Once Custom is the current folder, the same signal deletes the template. That leaves Custom
    // empty, and the dialog goes back to Photo and applies its first template.
    Select(Custom, 0);
    emit dialog->Model(Custom)->closeItem(dialog->Model(Custom)->index(0, 0));
    EXPECT_TRUE(dialog->Templates(Custom).isEmpty());
    EXPECT_EQ(dialog->findChild<QTabWidget*>()->currentIndex(), int(Photo));
    EXPECT_EQ(dialog->GetDocumentName(), "Landscape 7:5");
}

// ---------------------------------------------------------------------------
// Template tabs

TEST(VLTemplatesModel, LaysTemplatesOutFiveARow)
{
    // The model works with pointers into this vector, which is never resized and outlives each
    // model. The counts 0, 5 and 6 are the edges of the row calculation: no row, exactly one full
    // row, and a second row with a single cell.
    std::vector<VLTemplateItem> items(6);
    for (const int count : {0, 5, 6}) {
        QList<VLTemplateItem*> list;
        for (int i = 0; i < count; ++i)
            list << &items[i];
        VLTemplatesModel model;
        model.SetTemplates(list);
        EXPECT_EQ(model.rowCount(), count == 0 ? 0 : count == 5 ? 1 : 2);
        EXPECT_EQ(model.columnCount(), 5);
        if (count == 6) {
            // Row 1, column 0 is item 1 * 5 + 0 = 5. The four places after it have no template and
            // must give invalid indexes, or a click there would lead to a null item.
            EXPECT_EQ(model.index(1, 0).internalPointer(), &items[5]);
            EXPECT_FALSE(model.index(1, 1).isValid());
        }
    }
}

TEST(VLTemplatesIconManager, ChoosesThePreviewByKindAndProportions)
{
    using Job = VLTemplatesIconManager::TemplateIconJob;
    // The clipboard flag outweighs kind and shape: a 10 x 20 job still gets the square clipboard
    // picture. For Mobile the icon type picks the file, whatever the proportions. The others
    // combine their kind with square, landscape or portrait, judged from width against height.
    EXPECT_EQ(VLTemplatesIconManager::IconName(Job{Photo, 10, 20, "Photo", true}), "theme:preset_clipboard_square.png");
    EXPECT_EQ(VLTemplatesIconManager::IconName(Job{Mobile, 1920, 1080, "Phone", false}), "theme:preset_mobile_phone.png");
    EXPECT_EQ(VLTemplatesIconManager::IconName(Job{Art, 50, 50, "art", false}), "theme:preset_art_square.png");
    EXPECT_EQ(VLTemplatesIconManager::IconName(Job{Web, 1920, 1080, "web", false}), "theme:preset_web_landscape.png");
    EXPECT_EQ(VLTemplatesIconManager::IconName(Job{Print, 21, 29.7, "print", false}), "theme:preset_print_portrait.png");
}

TEST_F(NewFileTest, CellsShowSizesAndOnlyCustomTemplatesHaveACloseButton)
{
    Open();
    Field<QPushButton>("m_pSaveTemplateBtn")->click();
    VLTemplatesModel* custom = dialog->Model(Custom);
    QTableView* view = dialog->View(Custom);
    view->resize(770, 400);
    auto* delegate = qobject_cast<VLTemplatesDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    // The delegate works out the button's place from this rectangle. In a cell 150 wide, the press
    // at (143, 5) falls on the button in the top right corner and the one at (50, 50) misses it.
    option.rect = QRect(0, 0, 150, 130);
    option.widget = view;
    QSignalSpy closed(custom, &VLTemplatesModel::closeItem);
    const QModelIndex cell = custom->index(0, 0);
    QMouseEvent elsewhere(QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    delegate->editorEvent(&elsewhere, custom, option, cell);
    EXPECT_EQ(closed.count(), 0);
    // The press on the button deletes the template (the current folder is
    // Custom once it was saved): its index is not used again.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(143, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(delegate->editorEvent(&press, custom, option, cell));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(dialog->Templates(Custom).isEmpty());
    // Photo's cells have none.
    QMouseEvent photoPress(QEvent::MouseButtonPress, QPointF(143, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    delegate->editorEvent(&photoPress, dialog->Model(Photo), option, dialog->Model(Photo)->index(0, 0));
    EXPECT_EQ(closed.count(), 1);

    // An item with no unit set is in pixels. Whole numbers are written without decimals, and 29.7
    // keeps its one.
    VLTemplateItem size;
    size.width = 1920;
    size.height = 1080;
    EXPECT_EQ(VLTemplatesDelegate::SizeLine(size), "1920x1080 px");
    size.width = 21;
    size.height = 29.7;
    size.sizeType = cm;
    EXPECT_EQ(VLTemplatesDelegate::SizeLine(size), "21x29.7 cm");
}

TEST_F(NewFileTest, PreviewsAreAskedOnceAndSurviveTheirTemplate)
{
    VLTemplatesIconManager* icons = VLTemplatesIconManager::GetInstance();
    VLBackgroundLoader* loader = icons->Loader();
    // The loader is shared, so jobs left over from elsewhere must finish first; otherwise the
    // count of 1 below would include them.
    loader->WaitForIdle();
    // A size no other run asks for: the cache outlives the test.
    static int run = 0;
    const double width = 123.25 + run++;
    auto* item = new VLTemplateItem;
    item->templateType = Custom;
    item->width = width;
    item->height = 45;
    item->iconType = "Custom";
    QSignalSpy ready(icons, &VLTemplatesIconManager::IconReady);
    QImage image;
    EXPECT_FALSE(icons->GetIcon(image, item->name, item));
    // The second request finds the first one still under way and adds no job, so pending and
    // running jobs together make one.
    EXPECT_FALSE(icons->GetIcon(image, item->name, item));
    EXPECT_EQ(loader->PendingCount() + loader->RunningCount(), 1);
    // The template goes while its job runs: the job holds its own fields.
    delete item;
    loader->WaitForIdle();
    ASSERT_EQ(ready.count(), 1);
    // A different object with the same type, size and icon type finds the finished picture, so the
    // cache goes by these values and not by the item's address.
    VLTemplateItem same;
    same.templateType = Custom;
    same.width = width;
    same.height = 45;
    same.iconType = "Custom";
    EXPECT_TRUE(icons->GetIcon(image, same.name, &same));
    EXPECT_EQ(image.height(), 48);
}

} // namespace
