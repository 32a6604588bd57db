// The Preferences dialog with stand-in pages that record what OK and Cancel
// tell them: the order of the dialog's end, the usage event and the pages,
// the page table, and the dialog's shape.

#include "KTMessageBox.h"
#include "SettingsDialog.h"
#include "VLApplication.h"
#include "VLDialogTestSupport.h"

#include <KTExportAndShareSettingsWidget.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Fixture that replaces the seven pages with stubs writing to a shared log and installs a
// recording statistics service. Dialog signals and page calls land in one list, and each page
// entry also names the last event, so a single comparison checks the whole order.
class Preferences : public VLDialogTest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        VLStatisticsService::Install(service);
        SettingsDialog::SetPageMaker([this](int index, QWidget* parent) {
            auto* page = new QWidget(parent);
            // The index in the name lets a test find the page later and check that it stands at
            // the matching place in the stack.
            page->setObjectName(QStringLiteral("page%1").arg(index));
            return SettingsDialog::Page{page, [this, index] { Record(QStringLiteral("accept"), index); },
                                        [this, index] { Record(QStringLiteral("reject"), index); }};
        });
    }
    void TearDown() override
    {
        // The maker is held statically and its callbacks capture this fixture, so it must be taken
        // out before the fixture is destroyed.
        SettingsDialog::SetPageMaker({});
        VLStatisticsService::Install(nullptr);
        DialogTest::TearDown();
    }

    // A page's call with the last usage event that had arrived by then. The
    // dialog sends its event before the pages are told, so the page waits
    // for the second event (after "preferences_open"); were it sent later,
    // the wait would end empty and the entry would name the first.
    void Record(const QString& what, int index)
    {
        service->WaitFor(2);
        log << QStringLiteral("%1 %2 after %3").arg(what).arg(index).arg(service->Events().constLast());
    }

    // Runs the dialog and presses one of its buttons.
    int RunPressing(SettingsDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        // Both signals write to the same log as the pages do, which is what makes their order
        // relative to the page calls visible.
        QObject::connect(&dialog, &KTDialog::Accepted, [this] { log << QStringLiteral("dialog accepted"); });
        QObject::connect(&dialog, &KTDialog::Rejected, [this] { log << QStringLiteral("dialog rejected"); });
        KTKernelTesting::AnswerDialog([which](KTDialog* running) {
            running->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which)->click();
            // The click has already ended the run, so -1 is not what Exec returns; the tests
            // expect 1 for OK and 0 for Cancel.
            return -1;
        });
        return dialog.Exec(true);
    }

    std::shared_ptr<VLDialogTest::RecordingService> service =
        std::make_shared<VLDialogTest::RecordingService>(QStringLiteral("preferences_"));
    QStringList log;
};

} // namespace

TEST_F(Preferences, AButtonEndsTheDialogThenSendsTheEventThenTellsThePagesButTheStylePresets)
{
    struct Case
    {
        QDialogButtonBox::StandardButton button;
        int code;
        const char* dialog;
        const char* page;
        const char* event;
    };
    const Case cases[] = {{QDialogButtonBox::Ok, 1, "dialog accepted", "accept", "preferences_apply"},
                          {QDialogButtonBox::Cancel, 0, "dialog rejected", "reject", "preferences_cancel"}};
    for (const Case& c : cases) {
        log.clear();
        // Each case gets a new service so that its events are counted from zero. With the old one,
        // the wait for two events would be met by those of the first case. It has to be installed
        // before the dialog is built, because the opening event is sent by the constructor.
        service = std::make_shared<VLDialogTest::RecordingService>(QStringLiteral("preferences_"));
        VLStatisticsService::Install(service);
        SettingsDialog dialog(nullptr);
        EXPECT_EQ(RunPressing(dialog, c.button), c.code);
        QStringList expected{QLatin1String(c.dialog)};
        // Index 3, the style presets, is left out: that page is told of neither OK nor Cancel. The
        // others are called in ascending order, and each entry reads like "accept 2 after
        // preferences_apply".
        for (int index : {0, 1, 2, 4, 5, 6})
            expected << QStringLiteral("%1 %2 after %3").arg(QLatin1String(c.page)).arg(index).arg(c.event);
        EXPECT_EQ(log, expected);
        EXPECT_EQ(service->Events(), QStringList({"preferences_open", c.event}));
    }
}

TEST_F(Preferences, EveryOpeningSendsOneEvent)
{
    {
        // The event comes from construction alone, as neither dialog is run. The first is
        // destroyed at the end of the block and adds nothing between the two openings.
        SettingsDialog first(nullptr);
    }
    SettingsDialog second(nullptr);
    ASSERT_TRUE(service->WaitFor(2));
    EXPECT_EQ(service->Events(), QStringList({"preferences_open", "preferences_open"}));
}

TEST_F(Preferences, SevenTitledPagesOpeningOnAppearanceInAWindowOfFixedSize)
{
    SettingsDialog dialog(nullptr);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("m_pListWidget"));
    auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("m_pStackedWidget"));
    ASSERT_TRUE(list && stack);

    struct Row
    {
        const char* title;
        bool expands;
    };
    // The order of the rows is the order of the pages, and the row number is also the index that
    // the page maker receives. The flag marks pages that take up spare room in both directions.
    const Row rows[] = {{"Appearance", false},
                        {"Messages and confirmations", false},
                        {"Color management settings", true},
                        {"Style preset management", false},
                        {"Batch processing policies", false},
                        {"Export and share", true},
                        {"Miscellaneous", true}};
    ASSERT_EQ(list->count(), 7);
    ASSERT_EQ(stack->count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(list->item(i)->text(), rows[i].title);
        QWidget* container = stack->widget(i);
        auto* title = container->findChild<QLabel*>(QStringLiteral("SETTINGSPAGETITLE"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), rows[i].title);
        auto* page = container->findChild<QWidget*>(QStringLiteral("page%1").arg(i));
        ASSERT_TRUE(page) << i;
        // The page must sit directly inside a group box, since its immediate parent is tested and
        // not some ancestor.
        EXPECT_TRUE(qobject_cast<QGroupBox*>(page->parentWidget())) << i;
        const bool expands = page->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding
                             && page->sizePolicy().verticalPolicy() == QSizePolicy::Expanding;
        EXPECT_EQ(expands, rows[i].expands) << rows[i].title;
    }

    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(stack->currentIndex(), 0);
    list->setCurrentRow(4);
    EXPECT_EQ(stack->currentIndex(), 4);

    EXPECT_EQ(list->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
    // The dialog is never shown here, so the layout has to be activated by hand before the fixed
    // size constraint reaches the minimum and maximum size.
    dialog.layout()->activate();
    EXPECT_EQ(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    // Every event of a test arrives before the next test's service is in.
    EXPECT_TRUE(service->WaitFor(1));
}

TEST_F(Preferences, TheRealPagesStandInTheirPlaces)
{
    // An empty maker makes the dialog build its real pages in place of the stubs from SetUp. Index
    // 5 is the "Export and share" row.
    SettingsDialog::SetPageMaker({});
    SettingsDialog dialog(nullptr);
    auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("m_pStackedWidget"));
    ASSERT_TRUE(stack);
    EXPECT_TRUE(stack->widget(5)->findChild<KTExportAndShareSettingsWidget*>());
    KTKernelTesting::AnswerDialog([](KTDialog* running) {
        running->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        return -1;
    });
    EXPECT_EQ(dialog.Exec(true), 0);
    EXPECT_TRUE(service->WaitFor(2));
}

// The real pages, edited on pages that were never shown: Cancel, the title
// bar's close button and Escape leave every stored value and the running
// program as they were, and OK stores exactly the edits.
TEST_F(Preferences, OnlyOkStoresTheEditsOfThePages)
{
    SettingsDialog::SetPageMaker({});
    VLApplication* app = VLApplication::GetInstance();
    ASSERT_TRUE(app);
    const QString durationKey = QStringLiteral("CreateBackupDuration");
    VLApplication::SetUserValue(durationKey, 7);
    VLApplication::SetPNGCompressionVisible(true);
    const VLTheme theme = VLApplication::GetApplicationTheme();
    // The opposite of the stored theme is picked, so the click on the theme button is a real
    // change whichever theme the test starts with.
    const VLTheme other = theme == Light ? Dark : Light;
    // The theme takes effect at the next start.
    const VLTheme running = VLApplication::GetTheme();
    QList<int> announced;
    const QMetaObject::Connection watch =
        QObject::connect(app, &VLApplication::BackupDurationChanged, [&announced](int m) { announced << m; });

    enum Ending { CancelButton, TitleBar, Escape, OkButton };
    // OK comes last because it changes the stored values. The three cancelling ways before it
    // compare against the starting values 7, true and the old theme, and each begins a new dialog
    // from them.
    for (Ending ending : {CancelButton, TitleBar, Escape, OkButton}) {
        SettingsDialog dialog(nullptr);
        // Clicking the other theme raises a restart notice while the dialog runs, so an answer is
        // prepared anew for every opening.
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        KTKernelTesting::AnswerDialog([ending, other](KTDialog* running) {
            running->findChild<QSpinBox*>(QStringLiteral("m_pBackupDuration"))->setValue(12);
            running->findChild<QCheckBox*>(QStringLiteral("m_pPNGOptions"))->setChecked(false);
            running->findChild<QToolButton*>(other == Light ? QStringLiteral("m_pLightTheme")
                                                              : QStringLiteral("m_pDarkTheme"))
                ->click();
            auto* buttons = running->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            switch (ending) {
            case CancelButton: buttons->button(QDialogButtonBox::Cancel)->click(); break;
            case TitleBar: running->close(); break;
            case Escape: QTest::keyClick(running, Qt::Key_Escape); break;
            case OkButton: buttons->button(QDialogButtonBox::Ok)->click(); break;
            }
            return -1;
        });
        const int code = dialog.Exec(true);
        EXPECT_EQ(code, ending == OkButton ? 1 : 0) << ending;
        const bool stored = ending == OkButton;
        EXPECT_EQ(VLApplication::GetUserValue(durationKey, 0).toInt(), stored ? 12 : 7) << ending;
        EXPECT_EQ(VLApplication::IsPNGCompressionVisible(), !stored) << ending;
        EXPECT_EQ(VLApplication::GetApplicationTheme(), stored ? other : theme) << ending;
        // The list is shared by all four rounds. It has to stay empty through the three cancelled
        // ones and hold a single 12 after OK, so an announcement made too early would show up as
        // well.
        EXPECT_EQ(announced, stored ? QList<int>{12} : QList<int>()) << ending;
        EXPECT_EQ(VLApplication::GetTheme(), running) << ending;
    }
    // The connection ends here because its lambda holds a reference to the local list, and the
    // stored duration is changed again further down.
    QObject::disconnect(watch);
    // One restart notice per opening, for the theme alone.
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 4);
    for (const KTKernelTesting::MessageBoxCall& call : KTKernelTesting::MessageBoxCalls())
        EXPECT_EQ(call.text, QStringLiteral("New theme will be applied after Velmora restarted."));

    // A second opening shows what was stored.
    SettingsDialog again(nullptr);
    EXPECT_EQ(again.findChild<QSpinBox*>(QStringLiteral("m_pBackupDuration"))->value(), 12);
    EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("m_pPNGOptions"))->isChecked());
    // These values belong to the whole application and not to the fixture, so the test puts them
    // back itself.
    VLApplication::SetApplicationTheme(theme);
    VLApplication::SetUserValue(durationKey, QVariant());
    VLApplication::SetPNGCompressionVisible(true);
    // Five openings, one Cancel and one OK account for the seven events waited for, so none of
    // them strays into the next test's service.
    EXPECT_TRUE(service->WaitFor(7));
}
