// The main tool bar's quick-export copies, its floating constraint, the
// document list holder and the shortcut bar; the manager's ordered items.

#include "KTDocumentsComboBox.h"
#include "KTExportActionContainer.h"
#include "KTExportResolutionInputDialog.h"
#include "KTExportSettings.h"
#include "KTExportSizeInputDialog.h"
#include "KTMainToolBarManager.h"
#include "KTToolBarContainer.h"
#include "VLExportTestSupport.h"
#include "VLMainToolBar.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace VLGuiTest;

namespace {

// Gives each test a fresh tool bar on top of the base fixture's set-up. The bar is a singleton, so
// it has to be released after each test or its export choices would carry over into the next.
class MainToolBarTest : public ExportPresetsTest
{
protected:
    void SetUp() override
    {
        ExportPresetsTest::SetUp();
        VLMainToolBar::InitInstance(QStringLiteral("Main toolbar"), nullptr);
        bar = VLMainToolBar::Instance();
        dialog = bar->GetExportSettingsDialog();
    }
    void TearDown() override
    {
        // The singletons go before the base fixture is torn down, the reverse of SetUp. The
        // manager is released here for every test, though only one of them creates it.
        VLMainToolBar::ReleaseInstance();
        KTMainToolBarManager::ReleaseInstance();
        ExportPresetsTest::TearDown();
    }

    // Works on any widget that has this combo box below it; the scripts pass the dialog they are
    // handed.
    static KTCommonComboBox* Dimensions(QWidget* owner)
    {
        return owner->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportResolution"));
    }

    // One run of the export button; the script plays the user.
    void Run(std::function<int(KTDialog*)> user)
    {
        // The script must be in place before the click, because the dialog opens and is answered
        // within it. Its return value ends the dialog: 1 accepts, 0 cancels. When Run returns, the
        // bar's copies can be checked.
        KTKernelTesting::AnswerDialog(std::move(user));
        bar->GetExportSettingsButton()->click();
    }

    VLMainToolBar* bar = nullptr;
    VLExportSettingsDialog* dialog = nullptr;
};

TEST_F(MainToolBarTest, CopiesChangeOnAcceptanceAndPresetChangesOnly)
{
    // The values before any run: -1 stands for no file size limit, and an invalid size means that
    // no dimension preset is chosen.
    EXPECT_EQ(bar->GetExportFileFormat(), QStringLiteral("JPG"));
    EXPECT_EQ(bar->GetExportFileLimit(), -1);
    EXPECT_FALSE(bar->GetExportSize().isValid());
    QSignalSpy accepted(bar, &VLMainToolBar::ExportSettingsAccepted);

    Run([](KTDialog* d) {
        Dimensions(d)->setCurrentIndex(5);
        return 1;
    });
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(bar->GetExportSize(), QSize(1280, 720));

    // A preset removed elsewhere while the dialog is closed: the copies
    // follow at once, without the signal.
    KTExportResolutions::Remove(0);
    // Rows are one ahead of preset numbers, so row 5 is preset 4. Removing preset 0 moves the
    // choice to row 4, preset 3, with the size unchanged. Remove(3) then takes away the chosen
    // preset itself, and the copies change to 1176 x 664.
    EXPECT_EQ(bar->GetExportSize(), QSize(1280, 720));
    EXPECT_EQ(dialog->GetIndexes().resolutionIndex, 4);
    KTExportResolutions::Remove(3);
    EXPECT_EQ(bar->GetExportSize(), QSize(1176, 664));
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(MainToolBarTest, CancelledRunKeepsTheCopiesAndGivesTheRowsBack)
{
    Run([](KTDialog* d) {
        Dimensions(d)->setCurrentIndex(2);
        return 1;
    });
    // Created after the accepted run, so it counts only what the cancelled one emits.
    QSignalSpy accepted(bar, &VLMainToolBar::ExportSettingsAccepted);
    // The user adds a custom dimension in the run, then cancels.
    Run([](KTDialog* d) {
        // Choosing the last row opens the input dialog at once, so its answer has to be registered
        // before the row is changed.
        KTKernelTesting::AnswerDialog([](KTDialog* input) {
            static_cast<KTExportResolutionInputDialog*>(input)->SetResolution(QSize(1280, 900));
            return 1;
        });
        Dimensions(d)->setCurrentIndex(Dimensions(d)->count() - 1);
        return 0;
    });
    // Cancelling undoes the choice of row but not the new preset, which stays in the shared list.
    EXPECT_EQ(KTExportResolutions::GetSize(), 20);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(bar->GetExportSize(), QSize(1024, 768));

    // The row is read inside the script, as the dialog shows it on opening. A value still at -1
    // would mean that the script never ran.
    int shown = -1;
    Run([&](KTDialog* d) {
        shown = Dimensions(d)->currentIndex();
        return 0;
    });
    EXPECT_EQ(shown, 2);
}

// A custom preset added in a cancelled run may sort before the chosen one:
// the rows given back still name the presets the copies hold.
TEST_F(MainToolBarTest, CancelledRunWithAnEarlierCustomPresetKeepsTheChosenPresets)
{
    Run([](KTDialog* d) {
        Dimensions(d)->setCurrentIndex(5);
        auto* sizes = d->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportSize"));
        sizes->setCurrentIndex(3);
        return 1;
    });
    const QSize size = bar->GetExportSize();
    const int limit = bar->GetExportFileLimit();
    // The chosen limit must be a real one, above the 1024 added below, so that the new preset
    // sorts before it.
    ASSERT_GT(limit, 2048);
    Run([](KTDialog* d) {
        KTKernelTesting::AnswerDialog([](KTDialog* input) {
            static_cast<KTExportResolutionInputDialog*>(input)->SetResolution(QSize(16, 16));
            return 1;
        });
        Dimensions(d)->setCurrentIndex(Dimensions(d)->count() - 1);
        KTKernelTesting::AnswerDialog([](KTDialog* input) {
            static_cast<KTExportSizeInputDialog*>(input)->SetSize(1024);
            return 1;
        });
        auto* sizes = d->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportSize"));
        sizes->setCurrentIndex(sizes->count() - 1);
        return 0;
    });
    // Both new presets land at the front and push the chosen ones one row down: the dimension
    // moves from row 5 to row 6. Giving back the old row numbers would select the neighbouring
    // presets instead.
    EXPECT_EQ(KTExportResolutions::Get(0), QSize(16, 16));
    EXPECT_EQ(KTExportSizes::Get(0), 1024);
    EXPECT_EQ(bar->GetExportSize(), size);
    EXPECT_EQ(bar->GetExportFileLimit(), limit);

    // The next run, accepted untouched, keeps what the copies held.
    Run([](KTDialog*) { return 1; });
    EXPECT_EQ(bar->GetExportSize(), size);
    EXPECT_EQ(bar->GetExportFileLimit(), limit);
}

// The dialog's size list shows "No limits" after a lossless format was
// chosen and left again, while it still remembers the size chosen before: a
// cancelled run gives back what the copies hold, not that size.
TEST_F(MainToolBarTest, CancelledRunGivesBackTheLimitTheCopiesHold)
{
    Run([](KTDialog* d) {
        // The order matters: the size is chosen first, then the format changes to the lossless one
        // and back to JPG, which resets the shown limit but not the remembered size.
        d->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportSize"))->setCurrentIndex(3);
        auto* formats = d->findChild<KTCommonComboBox*>(QStringLiteral("m_pExportFileFormat"));
        formats->setCurrentIndex(1);
        formats->setCurrentIndex(0);
        return 1;
    });
    ASSERT_EQ(bar->GetExportFileFormat(), QStringLiteral("JPG"));
    ASSERT_EQ(bar->GetExportFileLimit(), -1);
    Run([](KTDialog*) { return 0; });
    // Accepting without a change copies whatever the cancelled run left in the rows, so a wrongly
    // restored limit would show up in the copies here.
    Run([](KTDialog*) { return 1; });
    EXPECT_EQ(bar->GetExportFileLimit(), -1);
}

TEST_F(MainToolBarTest, FloatingFixesTheSize)
{
    // The signal is emitted by hand, so the bar's reaction is tested without really undocking it.
    emit bar->topLevelChanged(true);
    EXPECT_EQ(bar->layout()->sizeConstraint(), QLayout::SetFixedSize);
    emit bar->topLevelChanged(false);
    EXPECT_EQ(bar->layout()->sizeConstraint(), QLayout::SetMinAndMaxSize);
}

TEST_F(MainToolBarTest, FormAndShortcutBar)
{
    // The export button's picture comes from the theme.
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Medium")});
    // The bar from SetUp was built before the search path was set, so a new one is needed for its
    // icon to be found. The pointer must then be fetched again, as the old instance is gone.
    VLMainToolBar::ReleaseInstance();
    VLMainToolBar::InitInstance(QStringLiteral("Main toolbar"), nullptr);
    bar = VLMainToolBar::Instance();
    EXPECT_EQ(bar->objectName(), QStringLiteral("KTMAINTOOLBARMANAGER"));
    EXPECT_EQ(bar->GetContent()->objectName(), QStringLiteral("MainToolBar"));
    EXPECT_EQ(bar->GetNewFileButton()->maximumSize(), QSize(48, 48));
    EXPECT_TRUE(bar->GetImageStylesButton()->isChecked());
    EXPECT_EQ(bar->GetExportSettingsButton()->toolTip(), QStringLiteral("Export"));
    EXPECT_FALSE(bar->GetExportSettingsButton()->icon().isNull());

    auto* row = qobject_cast<QHBoxLayout*>(bar->GetContent()->layout());
    const int items = row->count();
    // Null is accepted and adds nothing to the row.
    bar->SetupShortcutBar(nullptr);
    EXPECT_EQ(row->count(), items);
    auto* shortcuts = new QWidget;
    bar->SetupShortcutBar(shortcuts);
    EXPECT_EQ(shortcuts->parentWidget(), bar->GetContent());
    // Three items are added, with the shortcut widget in the middle: one at index items, the
    // widget at items + 1, and one at items + 2.
    EXPECT_EQ(row->indexOf(shortcuts), items + 1);
    EXPECT_EQ(row->count(), items + 3);
}

TEST_F(MainToolBarTest, ASecondDocumentListTakesTheFirstOnesPlace)
{
    bar->resize(600, 56);
    // The bar is shown before the lists arrive. Qt leaves a child added to a visible parent hidden
    // until it is shown, so the last check needs this order.
    bar->show();
    QPointer<KTDocumentsComboBox> first = new KTDocumentsComboBox;
    auto* second = new KTDocumentsComboBox;
    bar->SetDocumentList(first);
    // Setting the same list again must not treat it as the old one and delete it.
    bar->SetDocumentList(first);
    bar->SetDocumentList(second);
    QCoreApplication::sendPostedEvents();
    // No event loop runs here, and a plain sendPostedEvents() leaves deferred deletions pending.
    // Asking for them by type carries them out, and the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(bar->GetDocumentList(), second);
    QWidget* holder = bar->GetContent()->findChild<QWidget*>(QStringLiteral("m_pDocumentListWidget"));
    EXPECT_EQ(second->parentWidget(), holder);
    EXPECT_GE(holder->layout()->indexOf(second), 0);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(MainToolBarTest, ManagerItemsStandInOrder)
{
    KTMainToolBarManager::InitInstance(QStringLiteral("Tools"), nullptr);
    KTMainToolBarManager* manager = KTMainToolBarManager::Instance();
    EXPECT_NE(manager->objectName(), bar->objectName());
    QPointer<KTDocumentsComboBox> first = new KTDocumentsComboBox;
    manager->SetDocumentList(first);
    manager->SetDocumentList(first);
    EXPECT_FALSE(first.isNull());
    auto* second = new KTDocumentsComboBox;
    manager->SetDocumentList(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    QList<int> orders;
    QStringList kinds;
    for (QAction* action : manager->actions()) {
        // Both lists are filled in the order of the tool bar's actions, so entry i of one belongs
        // to entry i of the other: 1 is the document list, 150 a separator, 200 the tool bar
        // container. Rising numbers show that each item was inserted at its place, and the
        // replacing document list still has order 1.
        orders << manager->OrderOf(action);
        QWidget* widget = manager->widgetForAction(action);
        kinds << (action->isSeparator() ? QStringLiteral("|") : QString::fromLatin1(widget->metaObject()->className()));
    }
    EXPECT_EQ(orders, (QList<int>{1, 150, 200, 250, 300, 400, 550}));
    EXPECT_EQ(kinds, (QStringList{"KTDocumentsComboBox", "|", "KTToolBarContainer", "|", "KTExportSettings",
                                  "KTExportActionContainer", "|"}));
    EXPECT_EQ(manager->GetExportFileFormat(), QStringLiteral("JPG"));
    EXPECT_EQ(manager->GetDefaultExportFileFormat(), QStringLiteral("JPG"));
    EXPECT_EQ(manager->GetExportFileLimit(), -1);
}

} // namespace
