// The export presets' preferences page: adding, editing, removing and
// moving entries on the page, and what Accept and Reject write.

#include "KTExportAndShareSettingsWidget.h"
#include "KTExportResolutionInputDialog.h"
#include "KTExportSettings.h"
#include "KTExportSizeInputDialog.h"
#include "VLExportSettingsDialog.h"
#include "VLExportTestSupport.h"

#include <QAction>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>

using namespace VLGuiTest;

namespace {

class PreferencesPageTest : public ExportPresetsTest
{
protected:
    void SetUp() override
    {
        // The base prepares the preset files first, because the page takes its lists from the
        // presets when it is built. TearDown destroys the page before the base cleans up.
        ExportPresetsTest::SetUp();
        page = std::make_unique<KTExportAndShareSettingsWidget>();
        // Both views belong to the page, so these pointers dangle once the page is reset.
        dimensions = page->findChild<QListView*>(QStringLiteral("m_pResolution"));
        sizes = page->findChild<QListView*>(QStringLiteral("m_pSize"));
    }
    void TearDown() override
    {
        page.reset();
        ExportPresetsTest::TearDown();
    }

    QPushButton* Button(const char* name) { return page->findChild<QPushButton*>(QLatin1String(name)); }

    // Reads the texts from the view's model, which is the page's working copy. It can differ from
    // the stored presets until Accept.
    static QStringList Rows(QListView* view)
    {
        QStringList rows;
        for (int i = 0; i < view->model()->rowCount(); ++i)
            rows << view->model()->index(i, 0).data().toString();
        return rows;
    }

    // Sets the current row, which is what the edit and remove buttons act on and what enables
    // them.
    void Select(QListView* view, int row) { view->setCurrentIndex(view->model()->index(row, 0)); }

    static void AnswerResolution(const QSize& size)
    {
        // Queued before the click that opens the dialog, and run in place of showing it. The size
        // is captured by value because the handler runs after this function has returned.
        // Returning 1 means accepted, as with QDialog. The cast is unchecked, so the next dialog
        // has to be the resolution one.
        KTKernelTesting::AnswerDialog([size](KTDialog* d) {
            static_cast<KTExportResolutionInputDialog*>(d)->SetResolution(size);
            return 1;
        });
    }
    static void AnswerSize(qint64 bytes)
    {
        KTKernelTesting::AnswerDialog([bytes](KTDialog* d) {
            static_cast<KTExportSizeInputDialog*>(d)->SetSize(bytes);
            return 1;
        });
    }

    std::unique_ptr<KTExportAndShareSettingsWidget> page;
    QListView* dimensions = nullptr;
    QListView* sizes = nullptr;
};

TEST_F(PreferencesPageTest, NewEntriesGoBeforeTheFirstGreaterOne)
{
    // The starting lists hold 19 dimensions and 9 sizes, and the counts and row numbers in the
    // other tests build on this.
    EXPECT_EQ(Rows(dimensions).size(), 19);
    EXPECT_EQ(Rows(dimensions).first(), QStringLiteral("800 x 600"));
    EXPECT_EQ(Rows(sizes).size(), 9);
    EXPECT_EQ(Rows(sizes).last(), QStringLiteral("10 Mb"));

    AnswerResolution(QSize(1280, 900));
    Button("m_pAddResolution")->click();
    EXPECT_EQ(Rows(dimensions).indexOf(QStringLiteral("1280 x 900")), 8);
    AnswerResolution(QSize(1000, 700));
    Button("m_pAddResolution")->click();
    // 1000 lies between the widths of "800 x 600" and "1024 x 768", so the entry goes to row 1.
    EXPECT_EQ(Rows(dimensions).indexOf(QStringLiteral("1000 x 700")), 1);
    AnswerSize(1536 * 1024);
    Button("m_pAddSize")->click();
    // 1536 x 1024 bytes is one and a half megabytes. It is shown in Kb because it is no whole
    // number of Mb, and it follows the 1 Mb entry.
    EXPECT_EQ(Rows(sizes).indexOf(QStringLiteral("1536 Kb")), 3);

    // The value is compared in bytes and the message names it as the list does, "1 Mb". The list
    // stays at 10, the 9 it began with and the one added above.
    AnswerSize(1024 * 1024);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    Button("m_pAddSize")->click();
    EXPECT_EQ(Asked(), QStringList{QStringLiteral("Size '1 Mb' already exists.")});
    EXPECT_EQ(Rows(sizes).size(), 10);
    // Nothing reaches the presets before Accept.
    EXPECT_EQ(KTExportResolutions::GetSize(), 19);
}

TEST_F(PreferencesPageTest, EditingKeepsTheRowAndRefusesDuplicates)
{
    // No row is current yet, so there is nothing to edit or remove.
    EXPECT_FALSE(Button("m_pEditResolution")->isEnabled());
    EXPECT_FALSE(Button("m_pDelResolution")->isEnabled());
    Select(dimensions, 0);
    EXPECT_TRUE(Button("m_pEditResolution")->isEnabled());
    EXPECT_TRUE(Button("m_pDelResolution")->isEnabled());

    AnswerResolution(QSize(1024, 768));
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    Button("m_pEditResolution")->click();
    EXPECT_EQ(Asked(), QStringList{QStringLiteral("Dimensions '1024 x 768' already exist.")});
    // The row's own value is no duplicate of itself: accepting 800 x 600 unchanged raises no
    // second message.
    AnswerResolution(QSize(800, 600));
    Button("m_pEditResolution")->click();
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(Rows(dimensions).first(), QStringLiteral("800 x 600"));

    // Into a new value: the row keeps its place even out of width order.
    KTKernelTesting::AnswerDialog([](KTDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit dimensions"));
        EXPECT_EQ(static_cast<KTExportResolutionInputDialog*>(d)->GetResolution(), QSize(800, 600));
        static_cast<KTExportResolutionInputDialog*>(d)->SetResolution(QSize(3000, 2000));
        return 1;
    });
    // A double click opens the same editor as the button. The handler first checks that the dialog
    // starts with the row's value.
    emit dimensions->doubleClicked(dimensions->model()->index(0, 0));
    EXPECT_EQ(Rows(dimensions).first(), QStringLiteral("3000 x 2000"));
    // An invalid index must open nothing. No answer is queued for a dialog here.
    emit dimensions->doubleClicked(QModelIndex());
}

TEST_F(PreferencesPageTest, RemovalAsksFirst)
{
    Select(dimensions, 0);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    Button("m_pDelResolution")->click();
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    // Copied, since further questions are added to the list of calls later in the test.
    const KTKernelTesting::MessageBoxCall question = KTKernelTesting::MessageBoxCalls().first();
    EXPECT_EQ(question.title, QStringLiteral("Remove dimensions"));
    EXPECT_EQ(question.icon, 3);
    EXPECT_EQ(question.text, QStringLiteral("Dimensions \"800 x 600\" will be removed. How do you want to proceed?"));
    EXPECT_EQ(question.buttonTexts, (QStringList{"Yes, remove", "No, don't remove"}));
    EXPECT_EQ(question.buttons, (QList<int>{KTMessageBox::Yes, KTMessageBox::No}));
    // No is the default, so pressing Enter by reflex keeps the entry.
    EXPECT_EQ(question.defaultButton, int(KTMessageBox::No));
    EXPECT_EQ(Rows(dimensions).size(), 19);

    // The Delete key of the list asks the same, here for a size.
    Select(sizes, 8);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    // value(0) gives null for an empty list where indexing would be undefined, and the next line
    // checks for it.
    QAction* deleteKey = sizes->actions().value(0);
    ASSERT_TRUE(deleteKey && deleteKey->isEnabled());
    EXPECT_EQ(deleteKey->shortcut(), QKeySequence(QKeySequence::Delete));
    deleteKey->trigger();
    EXPECT_EQ(Asked().last(), QStringLiteral("Size \"10 Mb\" will be removed. How do you want to proceed?"));
    EXPECT_EQ(Rows(sizes).size(), 8);
}

TEST_F(PreferencesPageTest, AcceptStoresThePagesOrder)
{
    // Row 0 dragged below row 2: the model calls of the view's internal move.
    QAbstractItemModel* model = dimensions->model();
    // Rows refuse drops and the root accepts them, so a dragged entry can land between two rows
    // but cannot replace one.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    QMimeData* data = model->mimeData({model->index(0, 0)});
    // The drop inserts a copy before row 3, so for a moment "800 x 600" is at rows 0 and 3.
    // Removing row 0, as the view does after a move, shifts the copy up to row 2.
    ASSERT_TRUE(model->dropMimeData(data, Qt::MoveAction, 3, 0, QModelIndex()));
    // mimeData() hands ownership to its caller.
    delete data;
    model->removeRow(0);
    EXPECT_EQ(Rows(dimensions).mid(0, 3), (QStringList{"1024 x 768", "1152 x 864", "800 x 600"}));

    page->Accept();
    // The presets take over the page's order as it stands, with no sorting by width.
    EXPECT_EQ(KTExportResolutions::Get(2), QSize(800, 600));
    QSettings stored(ResolutionFile(), QSettings::IniFormat);
    // The file holds "1024x768" without the spaces that the list shows.
    EXPECT_EQ(stored.value(QStringLiteral("Resolutions/0")).toString(), QStringLiteral("1024x768"));
    EXPECT_EQ(stored.value(QStringLiteral("Resolutions/2")).toString(), QStringLiteral("800x600"));
}

// The quick-export choices name presets, not places: entries removed or
// added above them on the page leave them chosen, and an edited chosen
// entry stays chosen with its new value.
TEST_F(PreferencesPageTest, AcceptKeepsTheQuickExportChoices)
{
    // Both widgets exist before the page changes anything, so they have to follow the presets
    // while they are open.
    VLExportSettingsDialog dialog;
    KTExportSettings twin;
    for (QWidget* choice : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&twin)}) {
        auto* list = choice->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportResolution"));
        // Chosen by text, so the test does not depend on how many fixed entries come before the
        // presets. A text that is not found would give -1 and show up in the assertions below.
        list->setCurrentIndex(list->findText(QStringLiteral("Conform to 1280x720")));
        auto* limits = choice->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportSize"));
        limits->setCurrentIndex(limits->findText(QStringLiteral("1 Mb")));
    }
    ASSERT_EQ(dialog.GetData().exportSize, QSize(1280, 720));
    ASSERT_EQ(twin.GetExportFileLimit(), 1024 * 1024);

    // The two changes pull in opposite directions: removing "800 x 600" moves the chosen
    // dimensions up one row, while adding 1 Kb moves the chosen 1 Mb down one. A choice kept by
    // row number would now name a neighbour.
    Select(dimensions, 0);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    Button("m_pDelResolution")->click();
    AnswerSize(1024);
    Button("m_pAddSize")->click();
    page->Accept();
    EXPECT_EQ(dialog.GetData().exportSize, QSize(1280, 720));
    EXPECT_EQ(dialog.GetData().exportFileLimit, 1024 * 1024);
    EXPECT_EQ(twin.GetExportSize(), QSize(1280, 720));
    EXPECT_EQ(twin.GetExportFileLimit(), 1024 * 1024);

    // Looked up again because the removal has moved the row.
    Select(dimensions, Rows(dimensions).indexOf(QStringLiteral("1280 x 720")));
    AnswerResolution(QSize(1280, 700));
    Button("m_pEditResolution")->click();
    page->Accept();
    // The edited row is still the same preset, so both widgets take its new height without being
    // touched.
    EXPECT_EQ(dialog.GetData().exportSize, QSize(1280, 700));
    EXPECT_EQ(twin.GetExportSize(), QSize(1280, 700));
}

// Dragging one entry moves that entry alone: a chosen preset the drag
// passes over stays chosen.
TEST_F(PreferencesPageTest, AcceptAfterADragKeepsTheQuickExportChoices)
{
    VLExportSettingsDialog dialog;
    KTExportSettings twin;
    for (QWidget* choice : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&twin)}) {
        auto* list = choice->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportResolution"));
        list->setCurrentIndex(list->findText(QStringLiteral("Conform to 1024x768")));
    }
    ASSERT_EQ(dialog.GetData().exportSize, QSize(1024, 768));

    // "800 x 600" dragged from the top to the bottom of the list.
    QAbstractItemModel* model = dimensions->model();
    // Dropping at the row count means after the last entry.
    const int rows = model->rowCount();
    QMimeData* data = model->mimeData({model->index(0, 0)});
    ASSERT_TRUE(model->dropMimeData(data, Qt::MoveAction, rows, 0, QModelIndex()));
    delete data;
    model->removeRow(0);
    ASSERT_EQ(Rows(dimensions).last(), QStringLiteral("800 x 600"));

    // The chosen "1024 x 768" was at row 1 and is now at row 0. Matched by position, the choice
    // would slip to the entry that followed it, "1152 x 864".
    page->Accept();
    EXPECT_EQ(KTExportResolutions::Get(0), QSize(1024, 768));
    EXPECT_EQ(KTExportResolutions::Get(rows - 1), QSize(800, 600));
    EXPECT_EQ(dialog.GetData().exportSize, QSize(1024, 768));
    EXPECT_EQ(twin.GetExportSize(), QSize(1024, 768));
}

TEST_F(PreferencesPageTest, RemovingEverythingEmptiesThePresets)
{
    KTExportSettings settings;
    for (QListView* view : {dimensions, sizes}) {
        // Row 0 is selected anew each time round, and each removal asks its own question, so one
        // Yes is queued per pass.
        while (view->model()->rowCount() > 0) {
            Select(view, 0);
            KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
            page->findChild<QPushButton*>(view == dimensions ? QStringLiteral("m_pDelResolution")
                                                             : QStringLiteral("m_pDelSize"))
                ->click();
        }
    }
    page->Accept();
    EXPECT_EQ(KTExportResolutions::GetSize(), 0);
    EXPECT_EQ(KTExportSizes::GetSize(), 0);
    QSettings stored(ResolutionFile(), QSettings::IniFormat);
    // The version is still written when there are no entries, so a list emptied on purpose can be
    // told from a file that is missing.
    EXPECT_EQ(stored.value(QStringLiteral("Version")).toString(), QStringLiteral("2.3.0"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Resolutions/0")));
    // The widget was open throughout and loses its presets at once. "No limits" and "Custom" are
    // not presets and stay.
    EXPECT_EQ(Texts(settings.findChild<KTCommonComboBox*>(QStringLiteral("m_pExportResolution"))),
              (QStringList{"No limits", "Custom"}));
    EXPECT_EQ(Texts(settings.findChild<KTCommonComboBox*>(QStringLiteral("m_pExportSize"))),
              (QStringList{"No limits", "Custom"}));
}

TEST_F(PreferencesPageTest, RejectLeavesTheFilesAsTheyWere)
{
    // Compared as raw bytes, so even a rewrite with equal content in another layout would show.
    const QByteArray resolutions = Read(ResolutionFile());
    const QByteArray sizeBytes = Read(SizeFile());
    // Guards against a comparison of two empty reads, which would pass without proving anything.
    ASSERT_FALSE(resolutions.isEmpty());
    AnswerResolution(QSize(1000, 700));
    Button("m_pAddResolution")->click();
    Select(sizes, 0);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    Button("m_pDelSize")->click();
    page->Reject();
    // Destroyed before the files are read, so that a write on destruction would be caught too. The
    // reset in TearDown then finds an empty pointer and does nothing.
    page.reset();
    EXPECT_EQ(Read(ResolutionFile()), resolutions);
    EXPECT_EQ(Read(SizeFile()), sizeBytes);
    EXPECT_EQ(KTExportResolutions::GetSize(), 19);
}

} // namespace
