// The twin quick-export choices on the real presets: their lists, custom
// entries, lossless formats, and how they follow preset changes.

#include "KTExportResolutionInputDialog.h"
#include "KTExportSettings.h"
#include "KTExportSizeInputDialog.h"
#include "VLExportSettingsDialog.h"
#include "VLExportTestSupport.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <climits>

using namespace VLGuiTest;

namespace {

// Drives the export dialog and the tool-bar widget through their combo boxes and reads the outcome
// from getters, signals and row texts. Both views follow the same shared presets, which the base
// fixture loads before a test and releases after it, so a change made through one view must show
// up in the other. A row is the preset's index plus one, since "No limits" takes row 0 and
// "Custom" the last row. Picking "Custom" opens an input dialog at once, so its answer has to be
// queued before the row is set.
class ExportSettingsTest : public ExportPresetsTest
{
protected:
    // Finds a list by object name and type. The dialog and the tool-bar widget use the same names,
    // so one helper serves both; a renamed list has to be renamed here too.
    static KTCommonComboBox* List(QWidget* owner, const char* name)
    {
        return owner->findChild<KTCommonComboBox*>(QLatin1String(name));
    }
    static KTCommonComboBox* Dimensions(QWidget* owner) { return List(owner, "m_pExportResolution"); }
    static KTCommonComboBox* Sizes(QWidget* owner) { return List(owner, "m_pExportSize"); }
    static KTCommonComboBox* Formats(QWidget* owner) { return List(owner, "m_pExportFileFormat"); }

    static void AnswerResolution(const QSize& size)
    {
        // The answer runs later, when the dialog opens, so the size is captured by value. The cast
        // is unchecked: the next dialog must be the resolution input. Returning 1 accepts it; an
        // answer left unused fails the fixture's TearDown.
        KTKernelTesting::AnswerDialog([size](KTDialog* d) {
            static_cast<KTExportResolutionInputDialog*>(d)->SetResolution(size);
            return 1;
        });
    }
};

// The lists of the settings dialog are as wide as their longest entry, a
// custom one added later included: no entry shows cut short.
TEST_F(ExportSettingsTest, TheDialogsListsShowTheirLongestEntryWhole)
{
    // Collects the entries wider than the room the style leaves for text. The texts are joined, so
    // an empty result means that everything fits and a failure names the entries that do not.
    const auto cut = [](KTCommonComboBox* list) {
        QStringList cut;
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        const int room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                       list).width();
        for (const QString& text : Texts(list)) {
            if (list->fontMetrics().horizontalAdvance(text) > room)
                cut.append(text);
        }
        return cut.join(", ").toStdString();
    };
    VLExportSettingsDialog dialog;
    dialog.show();
    for (KTCommonComboBox* list : {Dimensions(&dialog), Sizes(&dialog), Formats(&dialog)}) {
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_EQ(cut(list), "");
    }
    // A custom entry longer than the presets.
    AnswerResolution(QSize(10000, 8888));
    Dimensions(&dialog)->setCurrentIndex(Dimensions(&dialog)->count() - 1);
    // Layout requests are posted, not carried out at once; delivering them here lets the list take
    // its new width before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_TRUE(Texts(Dimensions(&dialog)).contains("Conform to 10000x8888"));
    EXPECT_EQ(cut(Dimensions(&dialog)), "");
}

TEST_F(ExportSettingsTest, ListsShowThePresetsBetweenNoLimitsAndCustom)
{
    VLExportSettingsDialog dialog;
    const QStringList dimensions = Texts(Dimensions(&dialog));
    ASSERT_EQ(dimensions.size(), 21);
    EXPECT_EQ(dimensions.first(), QStringLiteral("No limits"));
    EXPECT_EQ(dimensions.at(1), QStringLiteral("Conform to 800x600"));
    EXPECT_EQ(dimensions.at(19), QStringLiteral("Conform to 2560x1440"));
    EXPECT_EQ(dimensions.last(), QStringLiteral("Custom"));
    EXPECT_EQ(Texts(Sizes(&dialog)),
              (QStringList{"No limits", "256 Kb", "512 Kb", "1 Mb", "2 Mb", "3 Mb", "4 Mb", "5 Mb", "7 Mb", "10 Mb",
                           "Custom"}));
    EXPECT_EQ(Texts(Formats(&dialog)), (QStringList{"JPG", "PNG", "BMP"}));
    // A size that is no whole number of megabytes is shown in kilobytes, rounded down: 1572864 is
    // 1.5 Mb and gives 1536 Kb, and 1500 / 1024 = 1.46 gives 1 Kb.
    EXPECT_EQ(VLExportSettingsDialog::FormatSizeOnDisk(1572864), QStringLiteral("1536 Kb"));
    EXPECT_EQ(VLExportSettingsDialog::FormatSizeOnDisk(3145728), QStringLiteral("3 Mb"));
    EXPECT_EQ(VLExportSettingsDialog::FormatSizeOnDisk(1500), QStringLiteral("1 Kb"));

    const VLExportSettingsDialog::ExportData data = dialog.GetData();
    EXPECT_FALSE(data.exportSize.isValid());
    EXPECT_EQ(data.exportFileLimit, -1);
    EXPECT_EQ(data.exportFileFormat, QStringLiteral("JPG"));

    KTExportSettings widget;
    EXPECT_EQ(Dimensions(&widget)->count(), 21);
    EXPECT_EQ(Dimensions(&widget)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(widget.GetDefaultExportFileFormat(), QStringLiteral("JPG"));
    EXPECT_EQ(widget.GetExportFileLimit(), -1);
}

TEST_F(ExportSettingsTest, CustomDimensionsBecomeAPresetInWidthOrder)
{
    VLExportSettingsDialog dialog;
    KTExportSettings twin;
    // Row 12 lies past the place where the new preset goes in, so the twin has to move to row 13
    // to keep 1440x900.
    Dimensions(&twin)->setCurrentIndex(12);
    QSignalSpy custom(&dialog, &VLExportSettingsDialog::CustomAdded);
    QSignalSpy indexes(&dialog, &VLExportSettingsDialog::IndexesChanged);

    AnswerResolution(QSize(1280, 900));
    Dimensions(&dialog)->setCurrentIndex(20);
    // The new preset lands at index 8, so the dialog leaves the "Custom" row for row 9.
    EXPECT_EQ(KTExportResolutions::Get(8), QSize(1280, 900));
    EXPECT_EQ(Dimensions(&dialog)->currentIndex(), 9);
    EXPECT_EQ(dialog.GetIndexes().resolutionIndex, 9);
    EXPECT_EQ(dialog.GetData().exportSize, QSize(1280, 900));
    EXPECT_EQ(custom.count(), 1);
    // The dialog's own addition is told by CustomAdded alone; IndexesChanged is for presets
    // changed from outside, as in the tests below.
    EXPECT_EQ(indexes.count(), 0);
    // The twin has the new row and still shows the preset it showed.
    EXPECT_EQ(Dimensions(&twin)->itemText(9), QStringLiteral("Conform to 1280x900"));
    EXPECT_EQ(twin.GetExportSize(), QSize(1440, 900));
}

TEST_F(ExportSettingsTest, RefusedOrCancelledCustomReturnsToTheRememberedRow)
{
    VLExportSettingsDialog dialog;
    Dimensions(&dialog)->setCurrentIndex(3);
    // This size is already a preset: the input is accepted and a message box then refuses it, so
    // both need an answer.
    AnswerResolution(QSize(1024, 768));
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    Dimensions(&dialog)->setCurrentIndex(20);
    EXPECT_EQ(Asked(), QStringList{QStringLiteral("Dimensions '1024 x 768' already exist.")});
    EXPECT_EQ(Dimensions(&dialog)->currentIndex(), 3);

    KTKernelTesting::AnswerDialog(0);
    Dimensions(&dialog)->setCurrentIndex(20);
    EXPECT_EQ(Dimensions(&dialog)->currentIndex(), 3);
    EXPECT_EQ(KTExportResolutions::GetSize(), 19);

    KTKernelTesting::AnswerDialog([](KTDialog* d) {
        static_cast<KTExportSizeInputDialog*>(d)->SetSize(1048576);
        return 1;
    });
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    Sizes(&dialog)->setCurrentIndex(10);
    // The list of texts still holds the earlier refusal, so the last one is compared. No size was
    // chosen before, so the row to return to is 0.
    EXPECT_EQ(Asked().last(), QStringLiteral("Size on disk '1 Mb' already exists."));
    EXPECT_EQ(Sizes(&dialog)->currentIndex(), 0);
}

TEST_F(ExportSettingsTest, LosslessFormatsTakeNoSizeLimit)
{
    VLExportSettingsDialog dialog;
    KTExportSettings twin;
    for (QWidget* owner : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&twin)}) {
        // Row 4 is 2 Mb. PNG then shows row 0 and disables the list, but 4 stays the remembered
        // row, which the indexes below still report.
        Sizes(owner)->setCurrentIndex(4);
        Formats(owner)->setCurrentIndex(1);
        EXPECT_FALSE(Sizes(owner)->isEnabled());
        EXPECT_EQ(Sizes(owner)->currentIndex(), 0);
    }
    EXPECT_EQ(dialog.GetData().exportFileLimit, -1);
    EXPECT_EQ(dialog.GetIndexes().sizeIndex, 4);
    EXPECT_EQ(dialog.GetIndexes().formatIndex, 1);
    EXPECT_EQ(twin.GetExportFileLimit(), -1);

    // JPG again: the tool-bar twin shows the remembered row, the dialog keeps
    // its selection.
    Formats(&twin)->setCurrentIndex(0);
    EXPECT_TRUE(Sizes(&twin)->isEnabled());
    EXPECT_EQ(twin.GetExportFileLimit(), 2097152);
    Formats(&dialog)->setCurrentIndex(0);
    EXPECT_TRUE(Sizes(&dialog)->isEnabled());
    EXPECT_EQ(Sizes(&dialog)->currentIndex(), 0);

    // Restored rows with a lossless format that is already chosen still
    // give no limit.
    Formats(&dialog)->setCurrentIndex(2);
    // The values are the rows for dimensions, size and format. Format row 2 is already current, so
    // no change of format takes place that could drop the limit of size row 4.
    dialog.RestoreIndexes({5, 4, 2});
    EXPECT_EQ(dialog.GetData().exportFileLimit, -1);
    EXPECT_EQ(dialog.GetData().exportSize, QSize(1280, 720));
    EXPECT_FALSE(Sizes(&dialog)->isEnabled());
}

TEST_F(ExportSettingsTest, RemovedPresetsKeepTheChoiceOrMoveToTheRowAbove)
{
    VLExportSettingsDialog dialog;
    KTExportSettings twin;
    QSignalSpy indexes(&dialog, &VLExportSettingsDialog::IndexesChanged);
    // The spy is already watching, so the single signal counted below also shows that choosing a
    // row sends none.
    Dimensions(&dialog)->setCurrentIndex(19);
    Dimensions(&twin)->setCurrentIndex(19);
    KTExportResolutions::Remove(18);
    for (QWidget* owner : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&twin)})
        EXPECT_EQ(Dimensions(owner)->currentText(), QStringLiteral("Conform to 2048x1152"));
    EXPECT_EQ(dialog.GetIndexes().resolutionIndex, 18);
    EXPECT_EQ(indexes.count(), 1);

    Dimensions(&dialog)->setCurrentIndex(5);
    // A preset above the chosen one goes: row 5 becomes row 4 and the size stays 1280x720.
    KTExportResolutions::Remove(0);
    EXPECT_EQ(dialog.GetData().exportSize, QSize(1280, 720));
    EXPECT_EQ(dialog.GetIndexes().resolutionIndex, 4);

    // The chosen preset goes: the row above.
    KTExportResolutions::Remove(3);
    EXPECT_EQ(dialog.GetData().exportSize, QSize(1176, 664));
    EXPECT_EQ(dialog.GetIndexes().resolutionIndex, 3);

    // Every preset gone: "No limits".
    while (KTExportResolutions::GetSize() > 0)
        KTExportResolutions::Remove(0);
    EXPECT_EQ(Texts(Dimensions(&dialog)), (QStringList{"No limits", "Custom"}));
    EXPECT_EQ(dialog.GetIndexes().resolutionIndex, 0);
    EXPECT_EQ(Texts(Dimensions(&twin)), (QStringList{"No limits", "Custom"}));
}

TEST_F(ExportSettingsTest, PresetsFollowInsertsAndChanges)
{
    VLExportSettingsDialog dialog;
    KTExportSettings twin;
    Sizes(&dialog)->setCurrentIndex(3);
    Sizes(&twin)->setCurrentIndex(3);
    Formats(&twin)->setCurrentIndex(1);
    QSignalSpy indexes(&dialog, &VLExportSettingsDialog::IndexesChanged);
    // 1000 bytes sorts before 256 Kb and takes index 0, so the 1 Mb choice moves from row 3 to row
    // 4. Index 1 is then the 256 Kb preset, which becomes 300 Kb on row 2. Both calls send
    // IndexesChanged, though the second leaves the chosen row where it is.
    KTExportSizes::Add(1000);
    KTExportSizes::Set(1, 300 * 1024);
    EXPECT_EQ(indexes.count(), 2);
    EXPECT_EQ(Sizes(&dialog)->itemText(2), QStringLiteral("300 Kb"));
    EXPECT_EQ(dialog.GetData().exportFileLimit, 1048576);
    EXPECT_EQ(dialog.GetIndexes().sizeIndex, 4);
    // The twin showed "No limits" for PNG; its remembered row moved along.
    Formats(&twin)->setCurrentIndex(0);
    EXPECT_EQ(twin.GetExportFileLimit(), 1048576);
}

TEST_F(ExportSettingsTest, LimitsBeyondThirtyTwoBitsDoNotWrap)
{
    // The cast comes before the shift because 3 << 30 is 3221225472, more than a 32-bit int holds.
    // The preset keeps the full value, as the text of 3072 Mb shows, while the reported limit
    // stops at INT_MAX.
    const qint64 threeGiB = qint64(3) << 30;
    const int index = KTExportSizes::Add(threeGiB);
    VLExportSettingsDialog dialog;
    KTExportSettings twin;
    Sizes(&dialog)->setCurrentIndex(index + 1);
    Sizes(&twin)->setCurrentIndex(index + 1);
    EXPECT_EQ(Sizes(&dialog)->currentText(), QStringLiteral("3072 Mb"));
    EXPECT_EQ(dialog.GetData().exportFileLimit, INT_MAX);
    EXPECT_EQ(twin.GetExportFileLimit(), INT_MAX);
}

} // namespace
