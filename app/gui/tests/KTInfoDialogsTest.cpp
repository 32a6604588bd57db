// The file info, EXIF and font dialogs.
#include "ExifDialog.h"
#include "KTFileInfoDialog.h"
#include "KTFontDialog.h"

#include <KTCommonComboBox.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLCommonInfo.h>
#include <VLEXIFElement.h>

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a new document factory and never releases documents itself: whatever Document()
// created is still registered with the factory and is handed back in TearDown().
class FileInfoTest : public ::testing::Test
{
protected:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override
    {
        // The documents go first, because Release() is called on the factory instance that
        // ReleaseInstance() then ends.
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    // A 640 x 480 document at 150 dpi with the elements given.
    static KTDocumentInterface* Document(const QList<VLEXIFElement>& exif)
    {
        // The factory keeps track of the document, so a caller uses the returned pointer without
        // releasing it. Size and resolution are set on every document because the dialog falls
        // back to them when the EXIF list has no usable value.
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(QSize(640, 480));
        document->SetDPI(150);
        document->SetExif(exif);
        return document;
    }

    // Reads a field by object name whatever widget shows it, trying label, line edit and text edit
    // in turn. An unknown name records a failure as well as returning an empty string; otherwise a
    // misspelt name would pass in the cases that expect an empty field.
    static QString Field(KTFileInfoDialog& dialog, const char* name)
    {
        if (auto* label = dialog.findChild<QLabel*>(QLatin1String(name)))
            return label->text();
        if (auto* line = dialog.findChild<QLineEdit*>(QLatin1String(name)))
            return line->text();
        if (auto* text = dialog.findChild<QTextEdit*>(QLatin1String(name)))
            return text->toPlainText();
        ADD_FAILURE() << "no field " << name;
        return QString();
    }

    // Builds a new dialog and document per call, so text left by one case can't satisfy the next.
    // The documents pile up until TearDown().
    static QString Shown(const QList<VLEXIFElement>& exif, const char* name)
    {
        KTFileInfoDialog dialog;
        dialog.Load(Document(exif));
        return Field(dialog, name);
    }
};

VLEXIFElement E(int type, const QString& value)
{
    return VLEXIFElement(type, value);
}

TEST_F(FileInfoTest, ShowsEachElementByItsType)
{
    const QString exposure = QStringLiteral("1/125");
    const QString iso = QStringLiteral("200");
    // Each row loads one list and checks one field. Resolution is shown as a whole number, so 1/3
    // comes out as 0, while 7/0 can't be divided and stays as written. A 17 listed after a 16
    // replaces it, and an empty value leaves the document's 150 dpi in place.
    const struct
    {
        // The exposure line needs three parts: a time (38), an f-value (39 or 52) and an ISO value
        // (44). With no f-value element the whole line stays empty, but an element with an empty
        // value still counts as present and leaves a gap after "f /". Of two times the first is
        // kept, so 1/125 beats 1/30.
        QList<VLEXIFElement> exif;
        // Object name of the widget to read, as Field() expects it.
        const char* field;
        // Compared exactly, including the runs of spaces. Fractions are worked out, so 28/10 gives
        // 2.8 and 35/2 gives 17.5. A date must have colons between year, month and day; one that
        // already has dashes gives an empty field. The image size needs both 68 and 69, or the
        // document's 640 x 480 is shown.
        QString expected;
    } cases[] = {
        {{E(16, "300/1")}, "m_pDPI", "300 dpi"},
        {{E(17, "72")}, "m_pDPI", "72 dpi"},
        {{E(16, "1/3")}, "m_pDPI", "0 dpi"},
        {{E(16, "7/0")}, "m_pDPI", "7/0 dpi"},
        {{E(16, "300/1"), E(17, "96/1")}, "m_pDPI", "96 dpi"},
        {{E(16, "")}, "m_pDPI", "150 dpi"},
        {{E(38, exposure), E(52, "28/10"), E(44, iso)}, "m_pExposure", "1/125 sec     f / 2.8      ISO 200"},
        {{E(38, exposure), E(52, ""), E(44, iso)}, "m_pExposure", "1/125 sec     f /       ISO 200"},
        {{E(38, exposure), E(44, iso)}, "m_pExposure", ""},
        {{E(38, exposure), E(38, "1/30"), E(52, "4"), E(44, iso)}, "m_pExposure", "1/125 sec     f / 4      ISO 200"},
        {{E(60, "50/1")}, "m_pFocalLength", "50 mm"},
        {{E(60, "35/2")}, "m_pFocalLength", "17.5 mm"},
        {{E(60, "")}, "m_pFocalLength", ""},
        {{E(59, "0")}, "m_pFlash", "---NO---"},
        {{E(59, "16")}, "m_pFlash", "+++YES+++"},
        {{E(59, "")}, "m_pFlash", ""},
        {{E(22, "2024:05:01 10:20:30")}, "m_pModifiedDateTime", "2024-05-01   10:20:30"},
        {{E(47, "2024:05:01 10:20:30")}, "m_pCreatedDateTime", "2024-05-01   10:20:30"},
        {{E(22, "2024-05-01 10:20:30")}, "m_pModifiedDateTime", ""},
        {{E(68, "4000"), E(69, "3000")}, "m_pImageSize", "4000 x 3000"},
        {{E(68, "4000")}, "m_pImageSize", "640 x 480"},
        {{E(7, "Harbour")}, "m_pTitle", "Harbour"},
        {{E(8, "Boats at dawn")}, "m_pDescription", "Boats at dawn"},
        {{E(9, "Maker")}, "m_pCameraMaker", "Maker"},
        {{E(10, "Model 5")}, "m_pModel", "Model 5"},
        {{E(21, "Writer 2.0")}, "m_pApplication", "Writer 2.0"},
        {{E(23, "A. Person")}, "m_pAuthor", "A. Person"},
        {{E(37, "(c) 2024")}, "m_pCopyright", "(c) 2024"},
        {{E(80, "JPEG")}, "m_pFileFormat", "JPEG"},
        // A photo's list: the F-number before the aperture value; the first
        // wins.
        {{E(38, exposure), E(39, "56/10"), E(44, iso), E(52, "4970854/1000000")},
         "m_pExposure",
         "1/125 sec     f / 5.6      ISO 200"},
        // Types the dialog does not show change nothing.
        {{E(40, "8/1"), E(1, "12")}, "m_pExposure", ""},
    };
    // The field name and list length in the message help to find the failing row, since a mismatch
    // doesn't stop the loop.
    for (const auto& c : cases)
        EXPECT_EQ(Shown(c.exif, c.field), c.expected) << c.field << " " << c.exif.size();
}

TEST_F(FileInfoTest, WithoutExifShowsTheCanvasAndTheProgram)
{
    KTFileInfoDialog dialog;
    KTDocumentInterface* document = Document({});
    dialog.Load(document);
    EXPECT_EQ(dialog.windowTitle(), "File Info");
    for (const char* empty : {"m_pTitle", "m_pAuthor", "m_pDescription", "m_pCopyright", "m_pCreatedDateTime",
                              "m_pModifiedDateTime", "m_pFileFormat", "m_pFocalLength", "m_pExposure", "m_pFlash"})
        EXPECT_EQ(Field(dialog, empty), "") << empty;
    // With no element of type 21 the field falls back to the program's own name and version.
    EXPECT_EQ(Field(dialog, "m_pApplication"), "Velmora " + VLCommonInfo::getAppVersionStr());
    EXPECT_EQ(Field(dialog, "m_pImageSize"), "640 x 480");
    EXPECT_EQ(Field(dialog, "m_pDPI"), "150 dpi");
    for (const char* name : {"m_pTitle", "m_pAuthor"})
        EXPECT_TRUE(dialog.findChild<QLineEdit*>(name)->isReadOnly());
    // Save writes nothing back.
    dialog.Save(document);
    // The dialog was showing fallback text for application, size and resolution; an empty list
    // here proves that none of it was stored as EXIF.
    EXPECT_TRUE(document->GetExif().isEmpty());
    EXPECT_EQ(document->GetDPI(), 150);
}

TEST(ExifDialogTest, ListsSortsAndReplaces)
{
    ExifDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "EXIF Information");
    auto* table = dialog.findChild<QTableView*>("m_pTableView");
    // Fatal checks, because the pointers are dereferenced straight after.
    ASSERT_NE(table, nullptr);
    auto* model = qobject_cast<QStandardItemModel*>(table->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Description");

    // Type 10 appears twice and must give two rows, and the null value must give an empty cell.
    // Before any sorting the rows follow the order of this list.
    dialog.SetExifData({E(10, "Zeta"), E(9, "Beta"), E(10, "Alpha"), VLEXIFElement(44, QVariant())});
    // Fetched again because SetExifData() can install a new model, which would leave the earlier
    // pointer stale.
    model = qobject_cast<QStandardItemModel*>(table->model());
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->item(0, 0)->text(), VLEXIFElement::GetTypeName(10));
    EXPECT_EQ(model->item(0, 2)->text(), VLEXIFElement::GetDescription(10));
    EXPECT_EQ(model->item(3, 1)->text(), "");
    EXPECT_EQ(model->item(1, 1)->flags(), Qt::NoItemFlags);
    // Reads the model's rows, not the view's. This works because sorting the view makes the
    // standard item model reorder its own rows. The captured pointer is good only until the next
    // SetExifData().
    const auto column = [model](int c) {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->item(row, c)->text();
        return texts;
    };
    table->sortByColumn(1, Qt::AscendingOrder);
    // The empty value sorts ahead of any text.
    EXPECT_EQ(column(1), QStringList({"", "Alpha", "Beta", "Zeta"}));
    table->sortByColumn(0, Qt::AscendingOrder);
    QStringList titles = column(0);
    // The titles come from GetTypeName(), so the test compares with a sorted copy instead of
    // spelling them out.
    QStringList sorted = titles;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(titles, sorted);

    // A new list replaces the rows and the model.
    dialog.SetExifData({E(7, "one")});
    // Goes through the table, as the model pointer above may no longer be valid.
    EXPECT_EQ(table->model()->rowCount(), 1);
}

class FontDialogTest : public ::testing::Test
{
protected:
    static KTCommonComboBox* Sizes(KTFontDialog& dialog) { return dialog.findChild<KTCommonComboBox*>("m_pFontSize"); }
    static QStringList SizeEntries(KTFontDialog& dialog)
    {
        QStringList entries;
        KTCommonComboBox* sizes = Sizes(dialog);
        for (int i = 0; i < sizes->count(); ++i)
            entries << sizes->itemText(i);
        return entries;
    }
    // Order matters: the tests compare the whole list, and one relies on "50" being at index 3.
    static const QStringList& Presets()
    {
        static const QStringList presets = {"10", "20", "30", "50", "100", "150", "200", "250", "300"};
        return presets;
    }
    // Gives an empty string when no font is installed, which the caller has to check.
    static QString InstalledFamily() { return QFontDatabase().families().value(0); }
};

TEST_F(FontDialogTest, TakesTheInitialFont)
{
    const QString family = InstalledFamily();
    ASSERT_FALSE(family.isEmpty());
    // The weights lie on either side of the bold limit: 63 counts as bold, 57 does not. Oblique
    // counts as italic.
    const struct
    {
        int weight;
        QFont::Style style;
        bool bold;
        bool italic;
    } cases[] = {{63, QFont::StyleNormal, true, false},
                 {57, QFont::StyleNormal, false, false},
                 {50, QFont::StyleOblique, false, true},
                 {25, QFont::StyleItalic, false, true}};
    for (const auto& c : cases) {
        QFont initial(family, 12);
        initial.setWeight(c.weight);
        initial.setStyle(c.style);
        initial.setUnderline(true);
        KTFontDialog dialog(initial, nullptr, Qt::Tool);
        EXPECT_TRUE(dialog.windowFlags() & Qt::Window);
        EXPECT_EQ(dialog.GetBold(), c.bold) << c.weight;
        EXPECT_EQ(dialog.GetItalic(), c.italic) << c.style;
        EXPECT_TRUE(dialog.GetUnderline());
        EXPECT_EQ(dialog.GetFontFamily(), family);
        EXPECT_EQ(dialog.GetFontSize(), 12);
        // 12 is not a preset; it is reported as the size but adds no entry to the list.
        EXPECT_EQ(SizeEntries(dialog), Presets());
        const QFont chosen = dialog.GetSelectedFont();
        // The exact weight is not kept, only the bold state: 63 comes back as 75, while 57 and 25
        // both come back as 50. Oblique likewise comes back as italic.
        EXPECT_EQ(chosen.weight(), c.bold ? 75 : 50) << c.weight;
        EXPECT_EQ(chosen.style(), c.italic ? QFont::StyleItalic : QFont::StyleNormal);
        EXPECT_TRUE(chosen.underline());
        EXPECT_EQ(chosen.pointSize(), 12);
        EXPECT_EQ(chosen.family(), family);
    }
    // A family that is not installed shows the first one; a preset size
    // selects its entry.
    QFont missing(QStringLiteral("No Such Family 98765"), 50);
    KTFontDialog dialog(missing);
    EXPECT_EQ(dialog.GetFontFamily(), dialog.findChild<KTCommonComboBox*>("m_pFontFamily")->itemData(0).toString());
    // Counting from 0, entry 3 of the presets is "50".
    EXPECT_EQ(Sizes(dialog)->currentIndex(), 3);
    EXPECT_EQ(dialog.GetFontSize(), 50);

    KTFontDialog plain;
    EXPECT_EQ(plain.windowTitle(), "Font parameters");
    EXPECT_EQ(plain.GetFontSize(), 10);
    EXPECT_FALSE(plain.GetBold() || plain.GetItalic() || plain.GetUnderline());
}

TEST_F(FontDialogTest, KeepsOnlyTheNewestTypedSize)
{
    KTFontDialog dialog;
    dialog.show();
    QLineEdit* edit = Sizes(dialog)->lineEdit();
    // Selecting everything first makes the new digits replace the old text instead of joining it;
    // Return then confirms the entry.
    const auto type = [edit](const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    type("42");
    // A typed size goes to the end of the list, not into numeric order, so 42 follows 300.
    EXPECT_EQ(SizeEntries(dialog), Presets() + QStringList{"42"});
    type("64");
    // Only one typed size is kept: 64 takes the place of 42, and the presets stay.
    EXPECT_EQ(SizeEntries(dialog), Presets() + QStringList{"64"});
    EXPECT_EQ(dialog.GetFontSize(), 64);
    // Outside 6..500 a size cannot be confirmed.
    for (const char* refused : {"4", "600"}) {
        type(refused);
        // The refused size is not added, and the earlier 64 is not dropped either.
        EXPECT_EQ(SizeEntries(dialog), Presets() + QStringList{"64"}) << refused;
    }
    dialog.hide();
}

} // namespace
